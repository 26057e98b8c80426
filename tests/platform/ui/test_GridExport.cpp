// A grid written as XLS (read back with libfreexl), RTF and HTML: titles with their
// levels, Cyrillic texts, numbers, hidden columns left out.
#include "GridFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridExport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <freexl.h>
#include <gtest/gtest.h>

using namespace ui;
using db::FieldType;

namespace {

using testing_support::readBytes;

// RTF text with its \uN? escapes turned back into characters.
QString rtfPlainText(const QByteArray& rtf)
{
    QString out;
    static const QRegularExpression esc(QStringLiteral("\\\\u(-?\\d+)\\?"));
    const QString s = QString::fromLatin1(rtf);
    int at = 0;
    for (auto it = esc.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(at, m.capturedStart() - at);
        out += QChar(ushort(m.captured(1).toShort()));
        at = int(m.capturedEnd());
    }
    return out + s.mid(at);
}

// The cells of the first sheet of an XLS file as text (numbers with %g).
struct Sheet {
    // biff and sheets come from the file's info. rows and columns are the first sheet's size.
    // cells holds each cell's text by row, and types holds each cell's FreeXL type at the same
    // place.
    unsigned int biff = 0, sheets = 0, rows = 0;
    unsigned short columns = 0;
    QList<QStringList> cells;
    QList<QList<int>> types;
};

// If the file cannot be opened, the failure is recorded and an empty Sheet is returned. The
// callers' ASSERTs on rows then fail rather than reading cells.
Sheet readXls(const QString& path)
{
    Sheet s;
    const void* h = nullptr;
    const QByteArray p = path.toLocal8Bit();
    EXPECT_EQ(freexl_open(p.constData(), &h), FREEXL_OK);
    if (!h)
        return s;
    freexl_get_info(h, FREEXL_BIFF_VERSION, &s.biff);
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &s.sheets);
    EXPECT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    EXPECT_EQ(freexl_worksheet_dimensions(h, &s.rows, &s.columns), FREEXL_OK);
    for (unsigned int r = 0; r < s.rows; ++r) {
        QStringList row;
        QList<int> types;
        for (unsigned short c = 0; c < s.columns; ++c) {
            FreeXL_CellValue v;
            EXPECT_EQ(freexl_get_cell_value(h, r, c, &v), FREEXL_OK);
            types << v.type;
            switch (v.type) {
            case FREEXL_CELL_INT: row << QString::number(v.value.int_value); break;
            // Twelve significant digits with 'g' write 1234.5 as "1234.5" and -7.0 as "-7". Empty
            // cells and other types become empty strings.
            case FREEXL_CELL_DOUBLE: row << QString::number(v.value.double_value, 'g', 12); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: row << QString::fromUtf8(v.value.text_value); break;
            default: row << QString(); break;
            }
        }
        s.cells << row;
        s.types << types;
    }
    freexl_close(h);
    return s;
}

class GridExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication("grid_test"); }

    void SetUp() override
    {
        // FIXED is hidden in the grid, and the second row's POK_VAL is null.
        ds = grid_test::memoryTable(
            {{"FIXED", FieldType::Integer}, {"POK_NAME", FieldType::String, 200}, {"NUM_ROW", FieldType::String, 4},
             {"POK_VAL", FieldType::Numeric, 0, 1}},
            {{0, "Площадь зданий, кв.м", "01", 1234.5}, {0, "Число мест «всего»", "02", QVariant()},
             {1, "Справочно: {скобки} и \\ черта", "03", -7.0}});
        // '|' splits a title into levels. POK_VAL's title has three levels and the others have
        // two, so the header takes three rows. In HTML, the others' last level ("1", "2") spans
        // the two lower rows.
        grid.setColumns({
            {.field = "FIXED", .visible = false},
            {.field = "POK_NAME", .title = "Наименование показателя| 1", .width = 200},
            {.field = "NUM_ROW", .title = "Номер строки| 2", .width = 50, .alignment = Qt::AlignCenter},
            {.field = "POK_VAL", .title = "Значение показателя|за отчетный год| 3", .width = 100},
        });
        grid.setDataset(ds.get());
    }

    // Members are destroyed in reverse order, so the grid goes before the dataset it was given,
    // and both go before the folder.
    testing_support::TempDir dir;
    std::unique_ptr<db::Dataset> ds;
    DataGrid grid;
};

TEST_F(GridExportTest, XlsIsAnExcel97WorkbookWithTitlesAndValues)
{
    const QString path = dir.file(QStringLiteral("S1.xls"));
    grid.exportToFile(ExportFormat::Xls, path);
    const Sheet s = readXls(path);
    EXPECT_EQ(s.biff, unsigned(FREEXL_BIFF_VER_8));
    EXPECT_EQ(s.sheets, 1u);
    // Three title rows and three data rows make six rows. The hidden FIXED column is left out,
    // which leaves three columns.
    ASSERT_EQ(s.rows, 6u); // three title levels, three rows
    ASSERT_EQ(s.columns, 3);
    EXPECT_EQ(s.cells[0], QStringList({"Наименование показателя", "Номер строки", "Значение показателя"}));
    EXPECT_EQ(s.cells[1], QStringList({"1", "2", "за отчетный год"}));
    EXPECT_EQ(s.cells[2][2], QStringLiteral("3"));
    EXPECT_EQ(s.cells[3], QStringList({"Площадь зданий, кв.м", "01", "1234.5"}));
    // The value is written as a number, not as text.
    EXPECT_EQ(s.types[3][2], FREEXL_CELL_DOUBLE);
    // The null value becomes an empty cell.
    EXPECT_EQ(s.cells[4], QStringList({"Число мест «всего»", "02", ""}));
    EXPECT_EQ(s.cells[5], QStringList({"Справочно: {скобки} и \\ черта", "03", "-7"}));
}

TEST_F(GridExportTest, LargeXlsKeepsEveryString)
{
    // Enough text to split the shared strings over CONTINUE records and to need
    // regular sectors and several FAT entries in the compound file.
    ExportTable t;
    t.titles = {QStringLiteral("Номер"), QStringLiteral("Текст|длинный")};
    t.widths = {50, 300};
    t.alignments = {Qt::AlignRight, Qt::AlignLeft};
    // Each text ends with a run of i % 50 repeated characters, so the strings differ in length and
    // are all distinct.
    for (int i = 0; i < 3000; ++i) {
        ExportCell n;
        n.isNumber = true;
        n.number = i;
        n.text = QString::number(i);
        ExportCell text;
        text.text = QStringLiteral("Строка номер %1 — ").arg(i) + QString(i % 50, QChar(0x0416));
        t.rows.append({n, text});
    }
    const QString path = dir.file(QStringLiteral("big.xls"));
    // The table is written directly, without a grid, under the sheet name given.
    writeXlsFile(t, path, QStringLiteral("Лист"));
    const Sheet s = readXls(path);
    // "Текст|длинный" gives two title rows, and 3000 data rows follow.
    ASSERT_EQ(s.rows, 3002u);
    // The first, second, a middle and the last row are checked, each offset by the two title rows.
    for (int i : {0, 1, 1234, 2999}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.cells[2 + i][0], QString::number(i));
        EXPECT_EQ(s.cells[2 + i][1], t.rows[i][1].text);
    }
}

TEST_F(GridExportTest, RtfAndHtmlCarryTheTitlesAndTexts)
{
    const QString rtfPath = dir.file(QStringLiteral("S1.rtf"));
    const QString htmlPath = dir.file(QStringLiteral("S1.html"));
    grid.exportToFile(ExportFormat::Rtf, rtfPath);
    grid.exportToFile(ExportFormat::Html, htmlPath);

    const QByteArray rtf = readBytes(rtfPath);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    const QString rtfText = rtfPlainText(rtf);
    for (const char* s : {"Наименование показателя", "за отчетный год", "Площадь зданий, кв.м", "Число мест «всего»",
                          "1234,5"})
        EXPECT_TRUE(rtfText.contains(QString::fromUtf8(s))) << s;
    // In RTF, braces and backslashes are written with a backslash before them.
    EXPECT_TRUE(rtfText.contains(QStringLiteral("Справочно: \\{скобки\\} и \\\\ черта")));
    // One table row per title level plus one per data row gives six, the same count as in XLS.
    EXPECT_EQ(rtf.count("\\row"), 6);

    const QString html = QString::fromUtf8(readBytes(htmlPath));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    for (const char* s : {"<th rowspan=\"2\">1</th>", "<th>Значение показателя</th>", "Число мест «всего»",
                          "Справочно: {скобки} и \\ черта", "<td align=\"center\">02</td>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(s))) << s;
    // The hidden column leaves no trace, not even its field name.
    EXPECT_FALSE(html.contains(QStringLiteral("FIXED")));
}

// The exports write what the grid shows: a text the column's or the grid's cell
// hook shows in place of the stored one (a name for a code the list does not
// offer) goes out as shown, in every format; the other cells keep their values.
TEST_F(GridExportTest, EveryFormatWritesTheTextTheGridShows)
{
    // Column indexes count the hidden FIXED column as 0, so 2 is NUM_ROW and 3 is POK_VAL.
    grid.column(2).onGetCellParams = [](CellParams& p) {
        if (p.value(QStringLiteral("NUM_ROW")).toString() == QLatin1String("02"))
            p.text = QStringLiteral("строка «два»");
    };
    grid.onGetCellParams = [](CellParams& p) {
        if (p.column == 3 && p.value(QStringLiteral("POK_VAL")).isNull())
            p.text = QStringLiteral("нет данных");
    };
    const QString xls = dir.file(QStringLiteral("shown.xls"));
    const QString rtf = dir.file(QStringLiteral("shown.rtf"));
    const QString html = dir.file(QStringLiteral("shown.html"));
    grid.exportToFile(ExportFormat::Xls, xls);
    grid.exportToFile(ExportFormat::Rtf, rtf);
    grid.exportToFile(ExportFormat::Html, html);

    const Sheet s = readXls(xls);
    ASSERT_EQ(s.rows, 6u);
    // Rows the hooks leave alone keep their values, and the number stays a numeric cell.
    EXPECT_EQ(s.cells[3], QStringList({"Площадь зданий, кв.м", "01", "1234.5"}));
    EXPECT_EQ(s.types[3][2], FREEXL_CELL_DOUBLE);
    // Both replacement texts land in the row whose code is "02".
    EXPECT_EQ(s.cells[4], QStringList({"Число мест «всего»", "строка «два»", "нет данных"}));
    const QString rtfText = rtfPlainText(readBytes(rtf));
    const QString htmlText = QString::fromUtf8(readBytes(html));
    for (const QString& shown : {QStringLiteral("строка «два»"), QStringLiteral("нет данных")}) {
        EXPECT_TRUE(rtfText.contains(shown)) << shown.toStdString();
        EXPECT_TRUE(htmlText.contains(shown)) << shown.toStdString();
    }
}

TEST_F(GridExportTest, ExportWithDialogWritesNothingWhenCancelled)
{
    DialogSeam::reset();
    QString proposed;
    // The answerer keeps the proposed name and answers with an empty string, which means
    // cancelled.
    DialogSeam::setFileAnswerer([&](const DialogRequest& r) {
        proposed = r.text;
        return QString();
    });
    // The proposed name is the given base plus the format's extension: "S1" becomes "S1.html". A
    // cancel gives false and writes no file.
    EXPECT_FALSE(grid.exportWithDialog(ExportFormat::Html, QStringLiteral("S1")));
    EXPECT_EQ(proposed, QStringLiteral("S1.html"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // The answer "out" has no extension, and the file is written as "out.rtf".
    DialogSeam::setFileAnswerer([&](const DialogRequest&) { return dir.file(QStringLiteral("out")); });
    EXPECT_TRUE(grid.exportWithDialog(ExportFormat::Rtf, QStringLiteral("S1")));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("out.rtf"))));
    // Resetting here keeps this answerer from reaching later tests.
    DialogSeam::reset();
}

} // namespace
