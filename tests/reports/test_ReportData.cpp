// The report data module over a database copy: the queries' decoding and order,
// the object blocks of land plots, the template by branch, and the workbook
// written from the shipped templates (or nothing, for a branch without one).
#include "reports/ReportDataModule.h"
#include "reports/ReportDataUnit.h"
#include "core/Startup.h"
#include "tests/passport/PassportFixture.h"

#include "platform/db/Dataset.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Each test gets its own TReportData, built after PassportFixture::SetUp because it is given
// data.get() from the base. TearDown resets it before PassportFixture::TearDown, so the module
// never outlives the data module it was built on. TemplateDir points at the source tree's
// templates and ends in "/", as the other assignment in these tests does.
class ReportDataTest : public PassportFixture {
protected:
    void SetUp() override
    {
        PassportFixture::SetUp();
        rd = std::make_unique<TReportData>(data.get());
        rd->TemplateDir = QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/");
    }
    void TearDown() override
    {
        rd.reset();
        PassportFixture::TearDown();
    }

    // The organisation of a passport, from the first column of the first row. With no row,
    // value(0) is an empty string and toInt gives 0.
    int orgOf(int passport) { return rows(QStringLiteral("select ORG_ID from PASSPORTS where PASSPORT_ID = %1").arg(passport)).value(0).toInt(); }

    // The query's rows as texts of the given columns joined by "|" (null: "<null>").
    QStringList read(const QString& dataset, const QStringList& columns)
    {
        // A query missing by that name is recorded as a failure through EXPECT_NE, but the helper
        // still returns an empty list so the test can go on. Each value is read by row and field
        // index. For columns {"POK_NAME", "POK_VAL"}, a row holding p2 and a null value reads
        // "p2|<null>".
        db::Dataset* q = rd->Query(dataset);
        EXPECT_NE(q, nullptr) << dataset.toStdString();
        QStringList out;
        if (!q)
            return out;
        for (int r = 0; r < q->recordCount(); ++r) {
            QStringList f;
            for (const QString& c : columns) {
                const QVariant v = q->rowValue(r, q->field(c).index());
                f << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }

    // Looks for the wait window among the top-level widgets by its object name. It counts only
    // while the window is visible, so a window hidden after Run does not count.
    bool waitWindowShown() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("WaitForm") && w->isVisible())
                return true;
        return false;
    }

    std::unique_ptr<TReportData> rd;
};

} // namespace

// There are 42 queries in a fixed order, from PASSPORTS to S4. After SetPassportId every query
// must be active, even on a passport with no section rows. The ORG row carries SOC_SYSTEM_ID 2,
// the branch newPassport was given.
TEST_F(ReportDataTest, FortyTwoQueriesWithTheTemplatesNames)
{
    const std::vector<db::Dataset*>& qs = rd->Queries();
    ASSERT_EQ(qs.size(), 42u);
    EXPECT_EQ(qs.front()->objectName(), "PASSPORTS");
    EXPECT_EQ(qs.back()->objectName(), "S4");
    // Every query runs on an empty passport of every branch's tables.
    const int p = newPassport(2);
    rd->SetPassportId(p);
    for (db::Dataset* q : qs)
        EXPECT_TRUE(q->active()) << q->objectName().toStdString();
    EXPECT_EQ(read("ORG", {"SOC_SYSTEM_ID"}), QStringList{"2"});
}

// Each case stores a POK_VAL under one POK_VERSION and gives the text the S1 query should return.
// 7372 turns 0/1 into Нет/Да, 7376 turns 0/1 into rural/urban settlement, 7392 and 7396 are looked
// up in dictionaries, and 7400 passes through. Value 7 under 41701 has no yes/no row, so it reads
// as null, like a stored null.
TEST_F(ReportDataTest, SectionOneDecodesItsValuesInRowOrder)
{
    const int p = newPassport(1);
    struct Case {
        int pokVersion;
        const char* stored; // nullptr: null
        QString shown;
    };
    const QVector<Case> cases = {
        {7372, "0", "Нет"},
        {7372, "1", "Да"},
        {41701, "7", "<null>"}, // no yes/no row of that identifier
        {41701, nullptr, "<null>"},
        {7376, "0", "сельский населенный пункт"},
        {7376, "1", "городской населенный пункт"},
        {7392, "10100", "Больничные учреждения"},
        {7396, "1002", "Центральная районная больница"},
        {7400, "12,5", "12,5"},
    };
    // Two rows of one indicator, as a database made before the rows' key may hold.
    exec(QStringLiteral("alter index UX_S1_INDICATOR inactive"));
    // Case i gets S1_ID 900+i, NUM_ROW i as two digits ('03' for i = 3) and ORDR cases.size()-i.
    // With 9 cases, case 0 gets ORDR 9 and so must come back last, at got[8].
    for (int i = 0; i < cases.size(); ++i)
        exec(QStringLiteral("insert into S1 (S1_ID, PASSPORT_ID, POK_NAME, NUM_ROW, POK_VAL, ORDR, POK_VERSION) values "
                            "(%1, %2, 'p%3', '%4', %5, %6, %7)")
                 .arg(900 + i)
                 .arg(p)
                 .arg(i)
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(cases[i].stored ? QStringLiteral("'%1'").arg(cases[i].stored) : QStringLiteral("null"))
                 .arg(cases.size() - i) // stored in reverse: the query orders by ORDR
                 .arg(cases[i].pokVersion));
    rd->SetPassportId(p);
    const QStringList got = read("S1", {"POK_NAME", "POK_VAL"});
    ASSERT_EQ(got.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[cases.size() - 1 - i], QStringLiteral("p%1|%2").arg(i).arg(cases[i].shown)) << i;
}

// An address with REGION null keeps it null, and SUBREGION 3 is decoded to a district's name.
// OKFS_ID 4 is shown as code 13, and OPF_ID 8 as its name. No actual address is set, so FADDRESS
// has no row. The licence with a null OKVED_ID is missing from S3, leaving only "80|А-1".
TEST_F(ReportDataTest, CardCodesAddressesAndLicences)
{
    const int p = newPassport(5);
    const int org = orgOf(p);
    exec("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE) values (9001, '390000', null, 3, 'Город', 'Ленина', '5')");
    exec(QStringLiteral("update ORG set OKFS_ID = 4, INN = 7701234567, KPP = 770101001, J_ADDRESS_ID = 9001, OPF_ID = 8 where ORG_ID = %1").arg(org));
    exec(QStringLiteral("insert into S3 (S3_ID, PASSPORT_ID, NUM_ROW, LIC_SN, OKVED_ID, ORDR) values (801, %1, '01', 'А-1', 10, 1)").arg(p));
    exec(QStringLiteral("insert into S3 (S3_ID, PASSPORT_ID, NUM_ROW, LIC_SN, OKVED_ID, ORDR) values (802, %1, '02', 'без кода', null, 2)").arg(p));
    rd->SetPassportId(p);
    EXPECT_EQ(read("ORG", {"OKFS_CODE", "INN", "KPP", "OPF_NAME", "REGPASPHOLDER"}),
              QStringList{"13|7701234567|770101001|Муниципальные бюджетные учреждения|"});
    EXPECT_EQ(read("JADDRESS", {"ZIP", "REGION", "SUBREGION", "TOWN", "STREET", "HOUSE"}),
              QStringList{"390000|<null>|Озерный муниципальный район|Город|Ленина|5"});
    EXPECT_TRUE(read("FADDRESS", {"ZIP"}).isEmpty());
    EXPECT_EQ(read("S3", {"OKVED_CODE", "LIC_SN"}), QStringList{"80|А-1"});
    EXPECT_TRUE(read("PASSPORTS", {"PRESENT_YEAR", "SOCSYSTEM_DESCR"}).value(0).startsWith("2013|Юридические лица, их"));
}

// Land 72 has ORDR 1 and land 71 has ORDR 2, yet the expected rows put Участок А (71) first. Land
// 73 has no S7 rows and yields no block. Each block is a name row with an empty NUM_ROW and a null
// value, then its rows by NUM_ROW (land 72's rows were inserted 03, 02 and read 02, 03), then a "
// " row. Value 1 of Вид права is decoded, and 999 of Документ reads null.
TEST_F(ReportDataTest, LandPlotsReadAsNameRowsBlankInObjectOrder)
{
    const int p = newPassport(3);
    exec(QStringLiteral("insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (72, %1, 'Участок Б', 1)").arg(p));
    exec(QStringLiteral("insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (71, %1, 'Участок А', 2)").arg(p));
    exec(QStringLiteral("insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (73, %1, 'Без строк', 3)").arg(p));
    // Inserts one S7 row; its ORDR is the same number as its S7_ID.
    auto s7 = [&](int id, int land, const char* row, const char* name, const char* val) {
        exec(QStringLiteral("insert into S7 (S7_ID, PASSPORT_ID, LAND_ID, NUM_ROW, POK_NAME, POK_VAL, ORDR) values (%1, %2, %3, '%4', '%5', '%6', %1)")
                 .arg(id)
                 .arg(p)
                 .arg(land)
                 .arg(row, name, val));
    };
    s7(1, 72, "03", "Площадь", "120");
    s7(2, 72, "02", "Вид права", "1");
    s7(3, 71, "01", "Документ", "999");
    s7(4, 71, "03", "Площадь", "80");
    rd->SetPassportId(p);
    EXPECT_EQ(read("S7", {"POK_NAME", "NUM_ROW", "POK_VAL"}),
              (QStringList{"Участок А||<null>", "Документ|01|<null>", "Площадь|03|80", " ||<null>",
                           "Участок Б||<null>", "Вид права|02|Оперативное управление", "Площадь|03|120", " ||<null>"}));
}

// Branches 1 to 7 each give a workbook. Branches 0 and 8 and a null branch give no file, and the
// error names the branch, or "не задана" when it is null. Each case uses a new passport and a file
// named after it, so no case finds an earlier file in place.
TEST_F(ReportDataTest, WorkbookFromTheBranchTemplateOrNothingForAnUnknownBranch)
{
    struct Case {
        QVariant branch; // null: none
        bool built;
    };
    const QVector<Case> cases = {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true},
                                 {0, false}, {8, false}, {QVariant(), false}};
    for (const Case& c : cases) {
        const int p = newPassport(1);
        // The organisation's name holds & and < so the check below can see it escaped in the
        // written XML. A null branch is written as the SQL literal null.
        exec(QStringLiteral("update ORG set ORG_NAME = 'Учреждение & <Ко>', SOC_SYSTEM_ID = %1 where ORG_ID = %2")
                 .arg(c.branch.isNull() ? QStringLiteral("null") : c.branch.toString())
                 .arg(orgOf(p)));
        const QString out = dir.file(QStringLiteral("report%1.fods").arg(p));
        QString error;
        const bool ok = rd->Run(p, out, &error);
        const std::string label = c.branch.isNull() ? "null" : c.branch.toString().toStdString();
        EXPECT_EQ(ok, c.built) << label << " " << error.toStdString();
        EXPECT_EQ(QFileInfo::exists(out), c.built) << label;
        EXPECT_FALSE(waitWindowShown()) << label;
        if (!c.built) {
            EXPECT_TRUE(error.contains(c.branch.isNull() ? QStringLiteral("не задана") : c.branch.toString())) << error.toStdString();
            continue;
        }
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        // Both the escaped name and the "__S4__" check follow what the branch template puts into
        // the .fods XML. Only branch 7's workbook lacks "__S4__".
        EXPECT_TRUE(xml.contains("Учреждение &amp; &lt;Ко&gt;")) << label;
        EXPECT_FALSE(xml.contains("&lt;#")) << label; // every tag filled
        EXPECT_EQ(xml.contains("__S4__"), c.branch.toInt() != 7) << label;
    }
}

TEST_F(ReportDataTest, RunKeepsAnExistingFileAndAMissingTemplateFails)
{
    const int p = newPassport(2);
    const QString out = dir.file("exists.fods");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    QString error;
    EXPECT_FALSE(rd->Run(p, out, &error));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");

    rd->TemplateDir = dir.file("nowhere/");
    EXPECT_FALSE(rd->Run(p, dir.file("new.fods"), &error));
    EXPECT_TRUE(error.contains("TemplateEDUX.fods")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("new.fods")));
    EXPECT_FALSE(waitWindowShown());
}

// RegisterReportDataModule fills CreateReportData, and the object it creates is the process-wide
// ReportData. Destroying that object sets ReportData back to nullptr. That module looks for
// templates under ProgramDir()/TemplateReports rather than the fixture's folder.
TEST_F(ReportDataTest, StartUpCreatesTheProcessWideModuleOnTheDataModule)
{
    StartupModules modules;
    RegisterReportDataModule(modules);
    ASSERT_TRUE(bool(modules.CreateReportData));
    std::unique_ptr<QObject> created(modules.CreateReportData());
    ASSERT_EQ(created.get(), ReportData);
    const int p = newPassport(6);
    ReportData->SetPassportId(p);
    EXPECT_EQ(ReportData->Query("PASSPORTS")->field("PASSPORT_ID").asInteger(), p);
    EXPECT_EQ(ReportData->TemplateFor(6), ProgramDir() + "/TemplateReports/TemplateRDM.fods");
    created.reset();
    EXPECT_EQ(ReportData, nullptr);
}
