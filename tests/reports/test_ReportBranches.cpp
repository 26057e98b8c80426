// A passport of each branch through the whole report path: the report data module
// fills the branch's template, the private office writes the XLS workbook and the
// PDF document, and the workbook read back holds the passport's values.
#include "reports/ReportDataModule.h"
#include "reports/ReportDataUnit.h"
#include "reports/ReportOutput.h"

#include "core/appUtil.h"
#include "tests/passport/PassportFixture.h"
#include "tests/support/OfficeFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>

namespace {

class ReportBranchesTest : public PassportFixture {
protected:
    void SetUp() override
    {
        PassportFixture::SetUp();
        ReportData = new TReportData(data.get());
        ReportData->TemplateDir = QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/");
        TmpDir = dir.file(QStringLiteral("work"));
        QDir().mkpath(TmpDir);
    }
    void TearDown() override
    {
        delete ReportData;
        ReportData = nullptr;
        PassportFixture::TearDown();
    }
};

// The section tables of a branch: its frames' tables ("TS13_EDUX_1Frame": S13_EDUX_1).
QStringList sectionTables(int branch)
{
    QStringList t;
    for (const QString& frame : BranchFrameClasses(branch))
        t << frame.mid(1, frame.size() - 6);
    return t;
}

// The text of each page of a PDF document.
QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

// Every section table of the branch gets rows labelled "Строка <table>-<row>" whose
// values all carry the row's key 1TTRRR (table TT, row RR): money as 1TT RRR,50, counts
// 1TT RRR, texts "З1TTRRR". The wide sections get enough rows to run over a page.
TEST_F(ReportBranchesTest, EveryPdfPageHoldsTheRowLabelsOfTheValuesOnIt)
{
    const ReportProducerFor producerFor = ReportDataProducer();
    auto c = connect();
    const QString kind = rows(QStringLiteral("select min(ID) from TBL_KIND_ORG")).value(0);
    const QString okved = rows(QStringLiteral("select min(ID) from TBL_OKVED where CODE is not null")).value(0);
    int key = 900000;
    for (int branch = 1; branch <= 7; ++branch) {
        SCOPED_TRACE(branch);
        const int p = newPassport(branch);
        const QStringList tables = sectionTables(branch);
        // The keys expected, each with the label of its row.
        QMap<QString, QString> labels;
        for (int t = 0; t < tables.size(); ++t) {
            const QString& table = tables[t];
            const bool wide = QStringList{"S1", "S4_UNIVERSAL", "S5", "S9"}.contains(table);
            const int first = wide ? 10 : 60, count = wide ? 45 : 3; // the wide ones run over a page
            QString objectColumn;
            if (table == QLatin1String("S7") || table == QLatin1String("S8")) {
                const bool land = table == QLatin1String("S7");
                objectColumn = land ? QStringLiteral("LAND_ID") : QStringLiteral("BUILDING_ID");
                c->executeImmediate(QStringLiteral("insert into %1 (%2, PASSPORT_ID, %3, ORDR) values (%4, %5, 'Объект %6', 1)")
                                        .arg(land ? "LANDS" : "BUILDINGS", objectColumn, land ? "LAND_NAME" : "BUILDING_NAME")
                                        .arg(++key)
                                        .arg(p)
                                        .arg(table));
            }
            const int object = key;
            const QStringList columns = rows(QStringLiteral(
                "select trim(rf.RDB$FIELD_NAME) || ':' || f.RDB$FIELD_TYPE || ':' || coalesce(f.RDB$FIELD_SCALE, 0) "
                "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                "where rf.RDB$RELATION_NAME = '%1' order by rf.RDB$FIELD_POSITION").arg(table));
            ASSERT_FALSE(columns.isEmpty()) << table.toStdString();
            for (int r = first; r < first + count; ++r) {
                // No decoding rule of a section applies to these row numbers.
                const QString rowKey = QStringLiteral("1%1%2").arg(t + 1, 2, 10, QLatin1Char('0')).arg(r, 3, 10, QLatin1Char('0'));
                // The licences and the kinds of facilities print no indicator name: their rows
                // go by the row number.
                const bool numbered = table == QLatin1String("S3") || table.startsWith(QLatin1String("S11_FKS"))
                                      || table == QLatin1String("S13_EDUX_2");
                const QString label = numbered ? QString::number(r) : QStringLiteral("Строка %1-%2").arg(table).arg(r);
                QStringList names, values;
                for (const QString& col : columns) {
                    const QStringList f = col.split(QLatin1Char(':'));
                    const QString& name = f[0];
                    const int type = f[1].toInt(), scale = f[2].toInt();
                    QString v;
                    if (name == table + QLatin1String("_ID"))
                        v = QString::number(++key);
                    else if (name == QLatin1String("PASSPORT_ID"))
                        v = QString::number(p);
                    else if (name == QLatin1String("ORDR"))
                        v = QString::number(r);
                    else if (name == QLatin1String("NUM_ROW"))
                        v = QStringLiteral("'%1'").arg(r);
                    else if (name == QLatin1String("POK_NAME"))
                        v = QLatin1Char('\'') + label + QLatin1Char('\'');
                    else if (name == QLatin1String("POK_VERSION"))
                        v = rowKey; // one row per indicator, as the sections keep them
                    else if (name == QLatin1String("KIND_ORG_ID"))
                        v = kind;
                    else if (name == QLatin1String("OKVED_ID"))
                        v = okved;
                    else if (name == objectColumn)
                        v = QString::number(object);
                    else if (name.startsWith(QLatin1String("LIC_")) && name.endsWith(QLatin1String("DATE")))
                        v = QStringLiteral("'2013-01-01'");
                    else if (name == QLatin1String("LIC_SN") || name == QLatin1String("POK_VAL"))
                        v = QStringLiteral("'З%1'").arg(rowKey);
                    else if ((type == 16 || type == 8) && scale < 0)
                        v = rowKey + QStringLiteral(".5");
                    else if (type == 16 && name.startsWith(QLatin1String("NUMBER_")) || name == QLatin1String("POTOK"))
                        v = rowKey;
                    else
                        continue;
                    names << name;
                    values << v;
                }
                c->executeImmediate(QStringLiteral("insert into %1 (%2) values (%3)")
                                        .arg(table, names.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
                if (table != QLatin1String("S10_2")) // its only value is a dictionary's name
                    labels.insert(rowKey, label);
            }
        }
        const QString pdf = dir.file(QStringLiteral("Отчет %1.pdf").arg(branch));
        ASSERT_NO_THROW(BuildReport(producerFor(p), {}, pdf));
        const QStringList pages = pdfPages(pdf);
        ASSERT_GT(pages.size(), 1);

        // The card on the first page, whole: the title, each label on one line, both addresses.
        for (const QString& whole : {QStringLiteral("ПАСПОРТ"), QStringLiteral("Держатель ведомственного реестра"),
                                     QStringLiteral("Организационно-правовая форма"), QStringLiteral("Фактический адрес")})
            EXPECT_TRUE(pages[0].contains(whole)) << whole.toStdString() << "\n" << pages[0].toStdString();
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Раздел 1"))) << pages[1].toStdString();

        QSet<QString> seen;
        for (int page = 0; page < pages.size(); ++page) {
            const QString& text = pages[page];
            const bool anyValue = text.contains(QRegularExpression(QStringLiteral("(?<!\\d)1\\d\\d[\\s\\x{a0}\\x{202f}]?\\d{3}(?!\\d)")));
            // A page of values starts with its section's column titles, repeated on every page.
            if (anyValue)
                EXPECT_TRUE(text.contains(QStringLiteral("№"))) << "page " << page + 1 << " has no column titles:\n"
                                                                 << text.toStdString();
            for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
                // The key as printed: grouped (a blank of any kind after the third digit) or whole.
                const QString k = it.key();
                const QRegularExpression value(QStringLiteral("(?<![\\d,])З?%1[\\s\\x{a0}\\x{202f}]?%2(?!\\d)")
                                                   .arg(k.left(3), k.mid(3)));
                if (!value.match(text).hasMatch())
                    continue;
                seen << k;
                const QRegularExpression label(QStringLiteral("(?<!\\d)")
                                               + QRegularExpression::escape(it.value()).replace(QStringLiteral("\\ "), QStringLiteral("\\s+"))
                                               + QStringLiteral("(?!\\d)"));
                EXPECT_TRUE(label.match(text).hasMatch())
                    << "page " << page + 1 << " prints a value of \"" << it.value().toStdString() << "\" without its label:\n"
                    << text.toStdString();
            }
        }
        // Every row's values were found.
        for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            EXPECT_TRUE(seen.contains(it.key())) << it.value().toStdString();
    }
    c->close();
}

TEST_F(ReportBranchesTest, EachBranchGivesAWorkbookWithItsValuesAndAPdf)
{
    const ReportProducerFor producerFor = ReportDataProducer();
    for (int branch = 1; branch <= 7; ++branch) {
        const int p = newPassport(branch);
        const QString name = QStringLiteral("Учреждение № %1 «Тест»").arg(branch);
        exec(QStringLiteral("update ORG set ORG_NAME = '%1', INN = 7701000%2 where ORG_ID = "
                            "(select ORG_ID from PASSPORTS where PASSPORT_ID = %3)")
                 .arg(name).arg(100 + branch).arg(p));
        const QString xls = dir.file(QStringLiteral("Отчет %1.xls").arg(branch));
        const QString pdf = dir.file(QStringLiteral("Отчет %1.pdf").arg(branch));
        ASSERT_NO_THROW(BuildReport(producerFor(p), xls, pdf)) << branch;

        const QStringList csv = testing_support::readBackCsv(xls, dir.file(QStringLiteral("r%1.csv").arg(branch)));
        const QString text = csv.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(name)) << branch;
        EXPECT_TRUE(text.contains(QStringLiteral("7701000%1").arg(100 + branch))) << branch;
        EXPECT_TRUE(text.contains(QStringLiteral("2013"))) << branch;
        EXPECT_FALSE(text.contains(QStringLiteral("<#"))) << branch; // every tag filled

        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << branch;
        EXPECT_TRUE(f.read(5).startsWith("%PDF")) << branch;
    }
    // The producer of a passport that does not exist writes nothing.
    const QString missing = dir.file(QStringLiteral("none.xls"));
    EXPECT_ANY_THROW(BuildReport(producerFor(-5), missing, QString()));
    EXPECT_FALSE(QFile::exists(missing));
}

// Read back from the XLS workbook through the office: the codes are texts with
// their leading zeros (a longer value whole), money and measures show two decimals
// with digit grouping, counts whole numbers, and a count the section takes with a
// fraction (consumers) its decimals.
TEST_F(ReportBranchesTest, CodesAreTextsWithTheirZerosAndNumbersShowTheirFormats)
{
    const ReportProducerFor producerFor = ReportDataProducer();
    struct Case {
        const char* inn;
        const char* kpp;
        const char* okpo;
        const char* innShown;
        const char* kppShown;
        const char* okpoShown;
    };
    const Case cases[] = {
        {"123456789", "12301033", "1234567", "0123456789", "012301033", "01234567"},
        {"12345678901", "123456789", "123456789", "012345678901", "123456789", "0123456789"},
        {"1234567890123", "1234567890", "123456789012345678", "1234567890123", "1234567890", "123456789012345678"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inn);
        const int p = newPassport(5);
        exec(QStringLiteral("update ORG set INN = %1, KPP = %2, OKPO_CODE = %3, OKATO_ID = 1, OKTMO_ID = 46701000001 "
                            "where ORG_ID = (select ORG_ID from PASSPORTS where PASSPORT_ID = %4)")
                 .arg(c.inn, c.kpp, c.okpo)
                 .arg(p));
        exec(QStringLiteral("insert into S5 (S5_ID, PASSPORT_ID, ORDR, NUM_ROW, POK_NAME, SPEND_ALL, SPEND_RF) "
                            "values (%1, %1, 1, '01', 'Расходы', 100001.5, 18)").arg(p));
        exec(QStringLiteral("insert into S6 (S6_ID, PASSPORT_ID, ORDR, NUM_ROW, POK_NAME, COUNT_CONSUMERS) "
                            "values (%1, %1, 1, '01', 'Услуги', 18)").arg(p));
        // The consumers are counted to a tenth (the editor takes one decimal, the column two).
        exec(QStringLiteral("insert into S6 (S6_ID, PASSPORT_ID, ORDR, NUM_ROW, POK_NAME, COUNT_CONSUMERS) "
                            "values (%1 + 100000, %1, 2, '02', 'Экскурсии', 1234.5)").arg(p));
        exec(QStringLiteral("insert into S11_FKS (S11_FKS_ID, PASSPORT_ID, ORDR, NUM_ROW, KIND_ORG_ID, NUMBER_MEST, TIME_VISIT) "
                            "values (%1, %1, 1, '01', (select min(ID) from TBL_KIND_ORG), 1234, 2.5)").arg(p));
        const QString xls = dir.file(QStringLiteral("Коды %1.xls").arg(++n));
        ASSERT_NO_THROW(BuildReport(producerFor(p), xls, {}));

        // The card: label and value per line.
        QMap<QString, QString> card;
        for (const QString& line : testing_support::readBackShownCells(xls, 1)) {
            const QStringList f = line.split(QLatin1Char(';'));
            if (f.size() >= 2)
                card.insert(f[0], f[1]);
        }
        EXPECT_EQ(card.value(QStringLiteral("\"ИНН\"")), QStringLiteral("\"%1\"").arg(c.innShown));
        EXPECT_EQ(card.value(QStringLiteral("\"КПП\"")), QStringLiteral("\"%1\"").arg(c.kppShown));
        EXPECT_EQ(card.value(QStringLiteral("\"ОКПО\"")), QStringLiteral("\"%1\"").arg(c.okpoShown));
        EXPECT_EQ(card.value(QStringLiteral("\"ОКАТО\"")), QStringLiteral("\"45000000000\""));
        EXPECT_EQ(card.value(QStringLiteral("\"ОКТМО\"")), QStringLiteral("\"46701000001\""));

        // The row of a section's sheet that holds the text.
        auto rowOf = [&](int sheet, const QString& text) {
            for (const QString& line : testing_support::readBackShownCells(xls, sheet))
                if (line.contains(text))
                    return line.split(QLatin1Char(';'));
            return QStringList();
        };
        const QStringList s5 = rowOf(6, QStringLiteral("Расходы")); // №, name, code, all, task, budget, federal
        ASSERT_GE(s5.size(), 7);
        EXPECT_EQ(s5[3], QStringLiteral("100 001,50"));
        EXPECT_EQ(s5[6], QStringLiteral("18,00"));
        const QStringList s6 = rowOf(7, QStringLiteral("Услуги")); // ..., consumers
        ASSERT_GE(s6.size(), 6);
        EXPECT_EQ(s6[5], QStringLiteral("18,00"));
        const QStringList tenths = rowOf(7, QStringLiteral("Экскурсии"));
        ASSERT_GE(tenths.size(), 6);
        EXPECT_EQ(tenths[5], QStringLiteral("1 234,50")); // never rounded to "1 235"

        const QStringList s11 = rowOf(13, QStringLiteral("\"01\"")); // №, kind, places, ..., time of a visit
        ASSERT_GE(s11.size(), 6);
        EXPECT_EQ(s11[2], QStringLiteral("1 234"));
        EXPECT_EQ(s11[5], QStringLiteral("2,50"));
    }
}
