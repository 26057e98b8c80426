// The passport exchange file: writing it (the editor, the title section, the
// organisation card's part, the working folder) and loading its cells into a
// passport (routes, arguments, refusals), byte for byte against golden files and
// through a round trip.
#include "EditorFixture.h"

#include "core/WorkFolder.h"
#include "organisations/OrgExchangeXml.h"
#include "passport/PassportXml.h"
#include "passport/PassportXmlReader.h"
#include "platform/xml/XmlDocument.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace {

// Records every imported cell it receives, under a section name of its own.
class RecordingFrame : public TBaseFrame {
public:
    RecordingFrame(const QString& section, QWidget* parent) : TBaseFrame(parent) { SetSectionName(section); }
    void Open(int) override {}
    void Init() override {}
    void OpenQuery() override {}
    void ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                   const QString& additPokName, const QString& tableName, int tableOrd) override
    {
        if (value == QLatin1String("fail"))
            throw AppError(QStringLiteral("refused by ") + SectionName);
        calls << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(value)
                     .arg(tableVersion)
                     .arg(pokVersion)
                     .arg(columnOrder)
                     .arg(additOrd)
                     .arg(additPokName, tableName)
                     .arg(tableOrd);
    }
    QStringList calls;
};

// "TS13_EDUX_1Frame" -> "S13_EDUX_1"
QString sectionOf(const QString& className)
{
    QString s = className.mid(1);
    s.chop(5);
    return s;
}

QStringList elementTexts(const xml::Node* parent)
{
    QStringList out;
    for (const xml::Node* e : parent->elements())
        out << e->text();
    return out;
}

} // namespace

class ExchangeTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        work = dir.file(QStringLiteral("work"));
        QDir().mkpath(work);
        TmpDir = work;
        ExportedFolders.clear();
        ExchangeToday = [] { return QDate(2026, 12, 14); };
    }
    void TearDown() override
    {
        ExchangeToday = [] { return QDate::currentDate(); };
        PassportXml = nullptr;
        PassportNode = AttrValNode = PokValNode = AdditPokNode = TableExNode = nullptr;
        EditorFixture::TearDown();
    }

    QString values(const QString& sql) const { return rows(sql).join(QLatin1Char(';')); }

    // The passport's code as the database gives it.
    QString codeOf(int passport) const
    {
        return values(QStringLiteral("select replace(uuid_to_char(PASSPORT_UUID), '-', '') from PASSPORTS where PASSPORT_ID = %1")
                          .arg(passport));
    }
    QString fileOf(int passport) const { return work + QLatin1Char('/') + codeOf(passport) + QStringLiteral("/Passport.xml"); }

    // Only these classes get their real frame; the others write nothing.
    static TPassportEditFrame::FrameCreator only(const QStringList& classes)
    {
        return [classes](const QString& className, QWidget* page) -> TBaseFrame* {
            if (classes.contains(className))
                return TPassportEditFrame::CreateDefaultFrame(className, page);
            return new RecordingFrame(sectionOf(className), page);
        };
    }

    QByteArray exportPassport(int passport, const TPassportEditFrame::FrameCreator& creator = {})
    {
        TPassportEditFrame editor;
        if (creator)
            editor.CreateFrame = creator;
        editor.Open(passport);
        editor.ExportXml();
        return testing_support::readBytes(fileOf(passport));
    }

    QString work;
};

// ---------------------------------------------------------------- value forms

TEST_F(ExchangeTest, ValueFormsDoNotDependOnTheRegionalSettings)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); // point decimal, year first
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1234.5, "1234,5"}, {0.25, "0,25"}, {0.1 + 0.2, "0,3"},   {1e20, "1E20"},    {1.5e20, "1,5E20"},
        {1e-6, "1E-6"},     {1e15, "1E15"}, {-2.5, "-2,5"},       {0, "0"},          {999999999999999.9, "1000000000000000"},
        {0.00001, "0,00001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExchangeNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(ExchangeDateText(QDate(2013, 3, 1)), QStringLiteral("01.03.2013"));
    EXPECT_EQ(ExchangeDateText(QDate()), QString());
    QLocale::setDefault(saved);
}

// ---------------------------------------------------------------- the card's part

// Every branch writes the title section's two attributes and the card's 21 (15
// without a legal address, 9 without either), each id one the import maps;
// the INN keeps its two blanks, a null KPP gives an empty VAL.
TEST_F(ExchangeTest, TheTitleAndTheCardWriteTheirAttributesByBranch)
{
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE) "
                        "values (801, '123456', 46, 4601, 'Town', 'Street', '1')"));
    const QSet<QString> mapped = [&] {
        const QStringList ids = rows(QStringLiteral("select \"VERSION\" from IMP_TABLE_ATTR"));
        return QSet<QString>(ids.begin(), ids.end());
    }();
    struct Case {
        int branch; // 0: none
        const char* addresses;
        int attrs;
    };
    const Case cases[] = {{1, "801, 801", 23}, {2, "801, 801", 23}, {3, "801, null", 17}, {4, "null, null", 11},
                          {5, "801, 801", 23}, {6, "801, 801", 23}, {7, "null, 801", 17}, {0, "801, 801", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branch);
        const int org = ++lastOrg;
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, INN, KPP, OKPO_CODE, "
                            "J_ADDRESS_ID, F_ADDRESS_ID) values (%1, 'Org', 1, %2, 1234567890, null, 12345678, %3)")
                 .arg(org)
                 .arg(c.branch ? QString::number(c.branch) : QStringLiteral("null"), QLatin1String(c.addresses)));
        const int passport = addPassport(org);
        TS0Frame title;
        OrgId = org; // the editor's organisation, as the passport editor sets it
        title.Open(passport);
        xml::Document doc;
        PassportNode = doc.resetRoot(QStringLiteral("PASSPORT"));
        AttrValNode = PassportNode->addElement(QStringLiteral("ATTR_VAL"));
        title.ExportXml();

        EXPECT_EQ(PassportNode->attribute(QStringLiteral("PresentDate")), QStringLiteral("01.03.2013"));
        EXPECT_EQ(PassportNode->attribute(QStringLiteral("SocSystemId")), c.branch ? QString::number(c.branch) : QString());
        EXPECT_TRUE(PassportNode->hasAttribute(QStringLiteral("SocSystemId")));
        const QList<xml::Node*> attrs = AttrValNode->elements();
        ASSERT_EQ(attrs.size(), c.attrs);
        if (!c.branch)
            continue;
        QMap<QString, QString> byId, typeById;
        for (const xml::Node* a : attrs) {
            ASSERT_EQ(elementTexts(a).size(), 3);
            const QString id = a->firstElement(QStringLiteral("VERSION"))->text();
            EXPECT_TRUE(mapped.contains(id)) << id.toStdString();
            byId.insert(id, a->firstElement(QStringLiteral("VAL"))->text());
            typeById.insert(id, a->firstElement(QStringLiteral("TYPE"))->text());
        }
        const auto [holder, branch] = TitleAttrVersions(c.branch);
        EXPECT_EQ(elementTexts(attrs[0]), (QStringList{"3", QString::number(holder), "5"}));
        EXPECT_EQ(elementTexts(attrs[1]), (QStringList{QString::number(c.branch), QString::number(branch), "5"}));
        const QList<int> ids = OrgAttrVersions(c.branch);
        EXPECT_EQ(byId.value(QString::number(ids[2])), QStringLiteral("1234567890  ")); // INN
        EXPECT_EQ(byId.value(QString::number(ids[3])), QString());                      // KPP
        EXPECT_EQ(byId.value(QString::number(ids[20])), QStringLiteral("12345678"));     // OKPO
        EXPECT_EQ(typeById.value(QString::number(ids[20])), QStringLiteral("5"));
        if (c.attrs == 23) {
            EXPECT_EQ(byId.value(QString::number(ids[4])), QStringLiteral("123456"));
            EXPECT_EQ(typeById.value(QString::number(ids[4])), c.branch == 1 ? QStringLiteral("1") : QStringLiteral("4"));
            EXPECT_EQ(typeById.value(QString::number(ids[10])), c.branch == 1 ? QStringLiteral("1") : QStringLiteral("4"));
        }
    }
    // Branch 2 writes the legal street before the house: 6906, then 6904.
    const QList<int> edu = OrgAttrVersions(2);
    EXPECT_EQ(edu[8], 6906);
    EXPECT_EQ(edu[9], 6904);
}

// The codes go out as the card shows them: zeros in front, nothing cut.
TEST_F(ExchangeTest, CodesAreWrittenWithTheirZerosAndWhole)
{
    struct Case {
        const char* inn;
        const char* kpp;
        const char* okpo; // stored numbers
        const char* innVal;
        const char* kppVal;
        const char* okpoVal;
    };
    const Case cases[] = {
        {"123456789", "12301033", "1234567", "0123456789  ", "012301033", "01234567"},
        {"1234567890123", "1234567890", "123456789", "1234567890123", "1234567890", "0123456789"},
        {"12345678901", "770101001", "123456789012345678", "012345678901", "770101001", "123456789012345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inn);
        const int org = ++lastOrg;
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, INN, KPP, OKPO_CODE) "
                            "values (%1, 'Org', 1, 4, %2, %3, %4)")
                 .arg(org)
                 .arg(QLatin1String(c.inn), QLatin1String(c.kpp), QLatin1String(c.okpo)));
        const int passport = addPassport(org);
        TS0Frame title;
        OrgId = org;
        title.Open(passport);
        xml::Document doc;
        PassportNode = doc.resetRoot(QStringLiteral("PASSPORT"));
        AttrValNode = PassportNode->addElement(QStringLiteral("ATTR_VAL"));
        title.ExportXml();
        QMap<QString, QString> byId;
        for (const xml::Node* a : AttrValNode->elements())
            byId.insert(a->firstElement(QStringLiteral("VERSION"))->text(), a->firstElement(QStringLiteral("VAL"))->text());
        const QList<int> ids = OrgAttrVersions(4);
        EXPECT_EQ(byId.value(QString::number(ids[2])), QLatin1String(c.innVal));
        EXPECT_EQ(byId.value(QString::number(ids[3])), QLatin1String(c.kppVal));
        EXPECT_EQ(byId.value(QString::number(ids[20])), QLatin1String(c.okpoVal));
    }
}

// ---------------------------------------------------------------- the working folder

TEST_F(ExchangeTest, TheWorkingFolder)
{
    const QString before = QDir::currentPath();
    const QString code = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

    // Relative values lie in the program's folder, whatever the current folder.
    EXPECT_EQ(ResolveTmpDir(QStringLiteral("./Temp")), ProgramDir() + QStringLiteral("/Temp"));
    EXPECT_EQ(ResolveTmpDir(QStringLiteral("Temp/x")), ProgramDir() + QStringLiteral("/Temp/x"));
    EXPECT_EQ(ResolveTmpDir(work), work);

    // Twice: the second run empties the folder first.
    const QString folder = PreparePassportFolder(work, code);
    EXPECT_EQ(folder, work + QLatin1Char('/') + code);
    testing_support::writeBytes(folder + QStringLiteral("/old.txt"), "old");
    QDir().mkpath(folder + QStringLiteral("/sub/deeper"));
    EXPECT_EQ(PreparePassportFolder(work, code), folder);
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));

    // A code that is no code names no folder: nothing is emptied or made.
    testing_support::writeBytes(work + QStringLiteral("/keep.txt"), "keep");
    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral("0123456789abcdef0123456789abcdef"),
                               QStringLiteral("../0123456789ABCDEF0123456789ABCD")})
        EXPECT_THROW(PreparePassportFolder(work, bad), AppError) << bad.toStdString();
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/keep.txt")));

    // A link planted in the folder's place is replaced, never followed.
    const QString elsewhere = dir.file(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    testing_support::writeBytes(elsewhere + QStringLiteral("/precious.txt"), "x");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_EQ(PreparePassportFolder(work, code), folder);
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/precious.txt")));

    // A missing working folder: "Temp" beside the program, for the rest of the run.
    const QString fallback = ProgramDir() + QStringLiteral("/Temp");
    const bool existed = QFileInfo::exists(fallback);
    TmpDir = dir.file(QStringLiteral("missing"));
    EXPECT_EQ(ExportWorkFolder(), fallback);
    EXPECT_EQ(TmpDir, QStringLiteral("./Temp"));
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    EXPECT_EQ(ExportWorkFolder(), fallback);
    if (!existed)
        QDir(fallback).removeRecursively();
    EXPECT_EQ(QDir::currentPath(), before);
}

// A passport whose code cannot name a folder writes nothing and lists nothing;
// a section that fails leaves no file and no code either.
TEST_F(ExchangeTest, AFailedExportLeavesNoFileAndListsNoCode)
{
    const int passport = addPassport(addOrg(6));
    const QString code = codeOf(passport);
    struct Failing : RecordingFrame {
        using RecordingFrame::RecordingFrame;
        void ExportXml() override { throw AppError(QStringLiteral("section failed")); }
    };
    TPassportEditFrame editor;
    editor.CreateFrame = [](const QString& className, QWidget* page) -> TBaseFrame* {
        if (className == QLatin1String("TS3Frame"))
            return new Failing(QStringLiteral("S3"), page);
        return new RecordingFrame(sectionOf(className), page);
    };
    editor.Open(passport);
    QDir().mkpath(work + QLatin1Char('/') + code);
    testing_support::writeBytes(work + QLatin1Char('/') + code + QStringLiteral("/Passport.xml"), "old");
    EXPECT_THROW(editor.ExportXml(), AppError);
    EXPECT_FALSE(QFileInfo::exists(fileOf(passport)));
    EXPECT_TRUE(ExportedFolders.isEmpty());

    exec(QStringLiteral("update PASSPORTS set PASSPORT_UUID = char_to_uuid('00000000-0000-0000-0000-000000000000') "
                        "where PASSPORT_ID = %1").arg(passport));
    TPassportEditFrame zero;
    zero.CreateFrame = only({});
    zero.Open(passport);
    testing_support::writeBytes(work + QStringLiteral("/other.txt"), "other");
    // The null UUID is a code of zeros: it names a folder of its own, never TmpDir.
    zero.ExportXml();
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/other.txt")));
    EXPECT_EQ(ExportedFolders, QStringList{QStringLiteral("00000000000000000000000000000000")});
}

// ---------------------------------------------------------------- golden files

// Each folder of tests/passport/exchange holds setup.sql (statements, one per
// line, creating passport 601), frames.txt (the frame classes that write) and
// the expected Passport.xml. TESSARO_WRITE_GOLDEN=1 rewrites the expected files.
TEST_F(ExchangeTest, GoldenFiles)
{
    const QString root = QStringLiteral(TESSARO_SOURCE_DIR "/tests/passport/exchange");
    const QStringList cases = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(cases.isEmpty());
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = root + QLatin1Char('/') + name;
        for (const QByteArray& line : testing_support::readBytes(folder + QStringLiteral("/setup.sql")).split('\n'))
            if (!line.trimmed().isEmpty() && !line.startsWith("--"))
                exec(QString::fromUtf8(line.trimmed()));
        const QStringList frames =
            QString::fromUtf8(testing_support::readBytes(folder + QStringLiteral("/frames.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QByteArray written = exportPassport(601, only(frames));
        if (qEnvironmentVariableIsSet("TESSARO_WRITE_GOLDEN"))
            testing_support::writeBytes(folder + QStringLiteral("/Passport.xml"), written);
        EXPECT_EQ(written, testing_support::readBytes(folder + QStringLiteral("/Passport.xml")));
    }
}

// ---------------------------------------------------------------- loading cells

// Each cell reaches the frames its route names with the eight arguments; the
// type and kind of section 1 reach the card as well; unknown ids reach nobody;
// a refused hand-over is logged and the next frame still gets the cell.
TEST_F(ExchangeTest, CellsTakeTheirRoutesWithTheirArguments)
{
    const int org = addOrg(2);
    const int passport = addPassport(org);
    TPassportEditFrame editor;
    QMap<QString, RecordingFrame*> recorders;
    editor.CreateFrame = [&](const QString& className, QWidget* page) -> TBaseFrame* {
        if (className == QLatin1String("TS0Frame"))
            return new TS0Frame(page);
        auto* f = new RecordingFrame(sectionOf(className), page);
        recorders.insert(f->GetSectionName(), f);
        return f;
    };
    editor.Open(passport);

    // Cells of the metadata by section (any one of each).
    const auto anyCell = [&](const QString& where) {
        return values(QStringLiteral("select first 1 cell.CELL_VERSION || '|' || col.TABLE_VER || '|' || cell.POK_VERSION || '|' || col.\"ORDER\" "
                                     "from tbl_table_columns col join tbl_table_cells cell on cell.column_version = col.column_ver "
                                     "join tbl_razdel_tables t on t.table_version = col.table_ver "
                                     "join tbl_razdel r on r.razdel_ver = t.razdel_ver where ")
                      + where + QStringLiteral(" order by cell.CELL_VERSION"))
            .split(QLatin1Char('|'));
    };
    const QStringList s4 = anyCell(QStringLiteral("r.NAME_SYS = 'S4_UNIVERSAL'"));
    const QStringList s10 = anyCell(QStringLiteral("r.NAME_SYS = 'S10' and cell.CELL_VERSION <> 12706"));
    const QStringList s10Lower = anyCell(QStringLiteral("cell.CELL_VERSION = 12706"));
    const QStringList s13 = anyCell(QStringLiteral("r.NAME_SYS = 'S13_EDUX' and cell.POK_VERSION not in (18042, 42620)"));
    const QStringList s13Lower = anyCell(QStringLiteral("cell.POK_VERSION = 42620"));
    const QStringList type = anyCell(QStringLiteral("cell.CELL_VERSION = 7394"));
    ASSERT_EQ(s4.size(), 4);
    ASSERT_EQ(type.size(), 4);

    const auto cell = [](const QStringList& c, const QString& val, const QString& pok = "0", const QString& table = "0",
                         const QString& kind = "4") {
        return QStringLiteral("<CELL><VAL>%1</VAL><CELL_VERSION>%2</CELL_VERSION><TYPE>%3</TYPE><SPRAV_CODE/>"
                              "<ADDIT_POK>%4</ADDIT_POK><TABLE_EX>%5</TABLE_EX></CELL>")
            .arg(val, c[0], kind, pok, table);
    };
    const QString body = QStringLiteral("<PASSPORT><ATTR_VAL/><POK_VAL>") + cell(s4, "1.5", "0", "0", "2")
                         + cell(s4, "named", "7", "3") + cell(s4, "") + cell({"999999"}, "unknown") + cell(s10, "u")
                         + cell(s10Lower, "l") + cell(s13, "a") + cell(s13Lower, "b") + cell(type, "12")
                         + cell(s4, "fail") + cell(s4, "after")
                         + QStringLiteral("</POK_VAL><ADDIT_POK><POK><ID>7</ID><POK_VERSION>1</POK_VERSION><POK_NAME>Row &amp; &QUOT;x&quot;</POK_NAME>"
                                          "<ORD>21</ORD></POK></ADDIT_POK><TABLE_EX><TABLE><ID>3</ID><TABLE_NAME>Plot</TABLE_NAME>"
                                          "<TABLE_VERSION>5</TABLE_VERSION><ORD>2</ORD></TABLE></TABLE_EX></PASSPORT>");
    xml::Document doc;
    LoadPassportXml(doc, body.toUtf8());
    editor.ImportPassportCells(doc.root());

    const auto args = [](const QStringList& c, const QString& val, const QString& table = {}, const QString& rest = "0   0") {
        return QStringLiteral("%1 %2 %3 %4 %5").arg(val, table.isEmpty() ? c[1] : table, c[2], c[3], rest);
    };
    EXPECT_EQ(recorders["S4_UNIVERSAL"]->calls,
              (QStringList{args(s4, "1,5"), args(s4, "named", {}, "21 Row & \"x\" Plot 2"), args(s4, "after")}));
    EXPECT_EQ(recorders["S10_1"]->calls, QStringList{args(s10, "u", "12622")});
    EXPECT_EQ(recorders["S10_2"]->calls, QStringList{args(s10Lower, "l", "12694")});
    EXPECT_EQ(recorders["S13_EDUX_1"]->calls, QStringList{args(s13, "a", "17972")});
    EXPECT_EQ(recorders["S13_EDUX_2"]->calls, QStringList{args(s13Lower, "b", "18018")});
    EXPECT_EQ(recorders["S1"]->calls, QStringList{args(type, "12")});
    for (const QString& other : {"S2", "S3", "S5", "S6", "S7", "S8", "S9", "S11_EDUX", "S12_EDUX"})
        EXPECT_TRUE(recorders[other]->calls.isEmpty()) << other.toStdString();
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("refused by S4_UNIVERSAL")});

    // The card's organisation type: posted in the card's transaction, committed with it.
    auto* title = qobject_cast<TS0Frame*>(editor.TabFrames(0).value(0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->OrgQuery->field(QStringLiteral("TYPE_ORG_ID")).asString(), QStringLiteral("12"));
    title->OrgUpdTran->commit();
    EXPECT_EQ(values(QStringLiteral("select TYPE_ORG_ID from ORG where ORG_ID = %1").arg(org)), QStringLiteral("12"));
}

// Section 1's cells: the licence date as dd.mm.yyyy from any one-character
// separator (no date: empty), and the type and kind as the organisation has them,
// whatever the section's rows hold.
TEST_F(ExchangeTest, SectionOneWritesTheLicenceDateAndTheOrganisationsTypeAndKind)
{
    const int org = addOrg(1);
    exec(QStringLiteral("update ORG set TYPE_ORG_ID = 10100, KIND_ORG_ID = 1002 where ORG_ID = %1").arg(org));
    const int passport = addPassport(org);
    const auto cellVal = [](const QByteArray& file, int cell) {
        const QRegularExpression re(QStringLiteral("<VAL(?:/>|>([^<]*)</VAL>)\\s*<CELL_VERSION>%1</CELL_VERSION>").arg(cell));
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(file));
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<none>");
    };
    const struct {
        const char* stored;
        const char* exported;
    } cases[] = {
        {"'05/03/2012'", "05.03.2012"},
        {"'05.03.2012'", "05.03.2012"},
        {"null", ""},
        {"'2012-03-05'", ""}, // no date in those characters
        {"'31/02/2012'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        TPassportEditFrame editor;
        editor.CreateFrame = only({QStringLiteral("TS0Frame"), QStringLiteral("TS1Frame")});
        editor.Open(passport);
        exec(QStringLiteral("update S1 set POK_VAL = %1 where PASSPORT_ID = %2 and POK_VERSION = 7590").arg(QLatin1String(c.stored)).arg(passport));
        // Rows that differ from the organisation (changed behind the frame's back).
        exec(QStringLiteral("update S1 set POK_VAL = '10200' where PASSPORT_ID = %1 and POK_VERSION = 7392").arg(passport));
        exec(QStringLiteral("update S1 set POK_VAL = null where PASSPORT_ID = %1 and POK_VERSION = 7396").arg(passport));
        editor.ExportXml();
        const QByteArray file = testing_support::readBytes(fileOf(passport));
        EXPECT_EQ(cellVal(file, 7592), QString::fromUtf8(c.exported));
        EXPECT_EQ(cellVal(file, 7394), QStringLiteral("10100"));
        EXPECT_EQ(cellVal(file, 7398), QStringLiteral("1002"));
    }
}

// The type and kind cells of an imported file reach both the section's rows and the card.
TEST_F(ExchangeTest, ImportedTypeAndKindReachTheSectionAndTheCard)
{
    const int org = addOrg(2);
    const int passport = addPassport(org);
    {
        TPassportEditFrame editor;
        editor.CreateFrame = only({QStringLiteral("TS0Frame"), QStringLiteral("TS1Frame")});
        editor.Open(passport);
        const QString body = QStringLiteral(
            "<PASSPORT><ATTR_VAL/><POK_VAL>"
            "<CELL><VAL>12</VAL><CELL_VERSION>7394</CELL_VERSION><TYPE>5</TYPE><SPRAV_CODE>17</SPRAV_CODE><ADDIT_POK>0</ADDIT_POK><TABLE_EX>0</TABLE_EX></CELL>"
            "<CELL><VAL>34</VAL><CELL_VERSION>7398</CELL_VERSION><TYPE>5</TYPE><SPRAV_CODE>18</SPRAV_CODE><ADDIT_POK>0</ADDIT_POK><TABLE_EX>0</TABLE_EX></CELL>"
            "</POK_VAL><ADDIT_POK/><TABLE_EX/></PASSPORT>");
        xml::Document doc;
        LoadPassportXml(doc, body.toUtf8());
        editor.ImportPassportCells(doc.root());
        auto* title = qobject_cast<TS0Frame*>(editor.TabFrames(0).value(0));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->OrgQuery->field(QStringLiteral("TYPE_ORG_ID")).asString(), QStringLiteral("12"));
        EXPECT_EQ(title->OrgQuery->field(QStringLiteral("KIND_ORG_ID")).asString(), QStringLiteral("34"));
    } // the frames' transactions commit
    EXPECT_EQ(values(QStringLiteral("select TYPE_ORG_ID || '|' || KIND_ORG_ID from ORG where ORG_ID = %1").arg(org)),
              QStringLiteral("12|34"));
    EXPECT_EQ(values(QStringLiteral("select POK_VAL from S1 where PASSPORT_ID = %1 and POK_VERSION in (7392, 7396) order by ORDR")
                         .arg(passport)),
              QStringLiteral("12;34"));
}

// A document that does not pass the check as a whole changes nothing.
TEST_F(ExchangeTest, ARefusedDocumentHandsNothingOver)
{
    const int passport = addPassport(addOrg(6));
    TPassportEditFrame editor;
    QList<RecordingFrame*> recorders;
    editor.CreateFrame = [&](const QString& className, QWidget* page) -> TBaseFrame* {
        auto* f = new RecordingFrame(sectionOf(className), page);
        recorders << f;
        return f;
    };
    editor.Open(passport);
    const QString cellId = values(QStringLiteral("select first 1 cell_version from tbl_table_cells where pok_version in "
                                                 "(select \"VERSION\" from tbl_pok where table_ver in (select table_version from "
                                                 "tbl_razdel_tables t join tbl_razdel r on r.razdel_ver = t.razdel_ver where r.name_sys = 'S2'))"));
    xml::Document doc;
    LoadPassportXml(doc, QStringLiteral("<PASSPORT><POK_VAL><CELL><VAL>1</VAL><CELL_VERSION>%1</CELL_VERSION><ADDIT_POK>0</ADDIT_POK>"
                                        "<TABLE_EX>0</TABLE_EX></CELL></POK_VAL><ADDIT_POK><POK><ID>1</ID><ORD>x</ORD></POK>"
                                        "</ADDIT_POK></PASSPORT>")
                             .arg(cellId)
                             .toUtf8());
    EXPECT_THROW(editor.ImportPassportCells(doc.root()), PassportFileError);
    for (RecordingFrame* f : recorders)
        EXPECT_TRUE(f->calls.isEmpty());
}

// ---------------------------------------------------------------- round trip

// A filled culture passport is written, loaded into the emptied passport and into
// a fresh database that holds the same header rows, and written again: the same
// bytes each time.
TEST_F(ExchangeTest, RoundTripGivesTheSameBytes)
{
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE) "
                        "values (801, '654321', 46, 4601, 'Town', 'Street \"A\"', '2')"));
    const QString header[] = {
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, INN, KPP, J_ADDRESS_ID, F_ADDRESS_ID) "
                       "values (901, 'Museum & <Co>', 1, 4, 123456789012, 123456789, 801, null)"),
        QStringLiteral("insert into PASSPORTS (PASSPORT_ID, PASSPORT_UUID, ORG_ID, PRESENT_YEAR, PRESENT_DATE, SCHEMA_ID, "
                       "REG_PASP_HOLDER_ID) values (601, char_to_uuid('A1B2C3D4-0000-1111-2222-333344445555'), 901, 2013, "
                       "'15.02.2013', 1, 2)"),
    };
    for (const QString& sql : header)
        exec(sql);
    // Values in every value column of the sections that have rows now.
    {
        TPassportEditFrame editor;
        editor.Open(601);
    }
    int filled = 0;
    for (const QString& table : passportTables()) {
        if (table == QLatin1String("PASSPORTS"))
            continue;
        const QStringList numeric = rows(QStringLiteral(
            "select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "where rf.RDB$RELATION_NAME = '%1' and f.RDB$FIELD_TYPE in (7, 8, 16) and f.RDB$FIELD_SCALE < 0").arg(table));
        for (const QString& column : numeric) {
            // Whole numbers: every section's value rules take them (some rows allow no decimals).
            exec(QStringLiteral("update %1 set %2 = mod(POK_VERSION, 97) + 1 where PASSPORT_ID = 601").arg(table, column));
            ++filled;
        }
    }
    ASSERT_GT(filled, 10);

    // The emptied passport: its section rows go, the editor makes them anew and
    // takes the file's cells.
    xml::Document doc;
    const auto reimport = [&](const QByteArray& file) {
        for (const QString& table : passportTables())
            if (table != QLatin1String("PASSPORTS"))
                exec(QStringLiteral("delete from %1 where PASSPORT_ID = 601").arg(table));
        LoadPassportXml(doc, file);
        TPassportEditFrame editor;
        editor.Open(601);
        editor.ImportPassportCells(doc.root());
    }; // the frames' transactions commit
    // Values in rows without an exchange cell cannot travel, and a group row's
    // total counts them: one pass through a file first leaves what a file carries.
    reimport(exportPassport(601));
    const QByteArray first = exportPassport(601);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.contains("<VAL>"));

    reimport(first);
    EXPECT_EQ(exportPassport(601), first);

    // A fresh database with the same header rows.
    data.reset();
    Data = nullptr;
    dbPath = testing_support::copyTemplateDatabase(dir.path(), QStringLiteral("Fresh.fdb"));
    DbFile = dbPath;
    data = std::make_unique<TData>();
    data->DataModuleCreate();
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE) "
                        "values (801, '654321', 46, 4601, 'Town', 'Street \"A\"', '2')"));
    for (const QString& sql : header)
        exec(sql);
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    {
        TPassportEditFrame editor;
        editor.Open(601);
        editor.ImportPassportCells(doc.root());
    }
    EXPECT_EQ(exportPassport(601), first);
}
