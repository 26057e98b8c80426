// The report fill engine over small flat OpenDocument templates: tags, value
// kinds, bands (with and without room), markers, formulas and namespaces.
#include "platform/report/FodsReport.h"
#include "tests/support/TempDir.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>

using report::FillError;
using report::FodsReport;
using report::TableSource;

namespace {

// Document prologue shared by templ and everyFeatureTemplate. It declares every namespace the
// tests look for and a single row style "ro1", 0.5cm high, which the page-break test derives a new
// style from. It stops inside office:spreadsheet, so callers append their tables and close the
// document.
const char* kRootOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\""
    " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
    "<office:automatic-styles><style:style style:name=\"ro1\" style:family=\"table-row\">"
    "<style:table-row-properties style:row-height=\"0.5cm\"/></style:style></office:automatic-styles>"
    "<office:body><office:spreadsheet>";

// A one-sheet template ("Sheet1") with the given rows and named ranges.
QByteArray templ(const QString& rows, const QString& ranges = {}, const QString& tableAttrs = {})
{
    // tableAttrs is spliced straight into the opening tag, so it must begin with a space, as every
    // caller passes it.
    QString s = QString::fromUtf8(kRootOpen) + QStringLiteral("<table:table table:name=\"Sheet1\"%1>").arg(tableAttrs) + rows
        + QStringLiteral("</table:table>");
    // Named ranges are written after the table, at spreadsheet level, which is where bands named
    // like __S__ are declared.
    if (!ranges.isEmpty())
        s += QStringLiteral("<table:named-expressions>") + ranges + QStringLiteral("</table:named-expressions>");
    s += QStringLiteral("</office:spreadsheet></office:body></office:document>");
    return s.toUtf8();
}

// An empty text gives a bare empty cell. Any other text gives a string cell with one paragraph.
// Texts are inserted raw, so tags must be written escaped (&lt;#DS.COL&gt;), and a text may carry
// markup such as spans.
QString row(const QStringList& cellTexts, const QString& attrs = {})
{
    // attrs is appended inside the tag and must start with a space, e.g. "
    // table:number-rows-repeated=\"2\"".
    QString r = QStringLiteral("<table:table-row table:style-name=\"ro1\"%1>").arg(attrs);
    for (const QString& t : cellTexts)
        r += t.isEmpty() ? QStringLiteral("<table:table-cell/>")
                         : QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>").arg(t);
    return r + QStringLiteral("</table:table-row>");
}

// Builds a named range over rows firstRow..lastRow, from column A to lastCol, on Sheet1. For
// example, band("__S__", 2, 2) covers $Sheet1.$A$2:.$C$2.
QString band(const QString& name, int firstRow, int lastRow, const QString& lastCol = QStringLiteral("C"))
{
    return QStringLiteral("<table:named-range table:name=\"%1\" table:base-cell-address=\"$Sheet1.$A$%2\""
                          " table:cell-range-address=\"$Sheet1.$A$%2:.$%4$%3\"/>")
        .arg(name)
        .arg(firstRow)
        .arg(lastRow)
        .arg(lastCol);
}

// One read-back cell. value holds office:date-value when present and office:value otherwise.
// rowStyle is copied from the enclosing row.
struct Cell {
    QString type, value, text, formula, rowStyle;
};

// The filled sheet as rows of cells (repeats expanded up to a small count).
QVector<QVector<Cell>> grid(const QByteArray& xml)
{
    // State for a streaming read: the repeat counts of the current row and cell, how many text:p
    // elements are open, the current row's style, and the cell being assembled.
    QVector<QVector<Cell>> rows;
    QXmlStreamReader r(xml);
    int rowRepeat = 1, cellRepeat = 1, depthP = 0;
    QString rowStyle;
    Cell cur;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto n = r.qualifiedName();
            const auto a = r.attributes();
            if (n == QLatin1String("table:table-row")) {
                rows.append(QVector<Cell>());
                // A missing attribute reads as 0, so an ordinary row gets no extra copies. The cap
                // of 40 keeps a row repeated a million times from building a huge grid, so only
                // its first 40 copies can be inspected.
                rowRepeat = std::min(a.value(QLatin1String("table:number-rows-repeated")).toInt(), 40);
                rowStyle = a.value(QLatin1String("table:style-name")).toString();
            } else if (n == QLatin1String("table:table-cell") || n == QLatin1String("table:covered-table-cell")) {
                // Each cell start replaces cur, so text from the previous cell never leaks in.
                // Covered cells are recorded too, so column indexes match the written columns.
                cur = Cell{a.value(QLatin1String("office:value-type")).toString(),
                           a.hasAttribute(QLatin1String("office:date-value")) ? a.value(QLatin1String("office:date-value")).toString()
                                                                               : a.value(QLatin1String("office:value")).toString(),
                           {}, a.value(QLatin1String("table:formula")).toString(), rowStyle};
                // Capped at 10. A missing attribute gives 0, and the append at the cell's end uses
                // max(cellRepeat, 1), so such a cell is still added once.
                cellRepeat = std::min(a.value(QLatin1String("table:number-columns-repeated")).toInt(), 10);
            } else if (n == QLatin1String("text:p")) {
                // Every paragraph after the first one in a cell is joined with a newline.
                if (depthP++ > 0 || !cur.text.isEmpty())
                    cur.text += QLatin1Char('\n');
            } else if (n == QLatin1String("text:s")) {
                // text:s stands for c spaces, one by default. A run of spaces therefore reads back
                // the same whether it was written literally or compressed.
                const int c = a.value(QLatin1String("text:c")).toInt();
                cur.text += QString(c > 0 ? c : 1, QLatin1Char(' '));
            }
        } else if (r.isCharacters() && depthP > 0) {
            // The depth counts only paragraphs, so characters inside spans nested in a paragraph
            // are collected as well.
            cur.text += r.text();
        } else if (r.isEndElement()) {
            const auto n = r.qualifiedName();
            // When a cell ends, cur is appended max(cellRepeat, 1) times. When a row ends, the
            // finished row is duplicated rowRepeat - 1 times.
            if (n == QLatin1String("text:p"))
                --depthP;
            else if (n == QLatin1String("table:table-cell") || n == QLatin1String("table:covered-table-cell"))
                for (int i = 0; i < std::max(cellRepeat, 1); ++i)
                    rows.back().append(cur);
            else if (n == QLatin1String("table:table-row"))
                for (int i = 1; i < rowRepeat; ++i)
                    rows.append(rows.back());
        }
    }
    // A parse error fails the calling test, but the rows read up to that point are still returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return rows;
}

// Returns the attribute of the first start element with that qualified name. The result is empty
// if there is no such element or it lacks the attribute.
QString attrOf(const QByteArray& xml, const QString& element, const QString& attribute)
{
    QXmlStreamReader r(xml);
    // The loop stops at the first match, so later elements of the same name are never looked at.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.qualifiedName() == element)
            return r.attributes().value(attribute).toString();
    return {};
}

// Each test gets a fresh report with dataset "org": one record holding a string, an integer, a
// double, a date and a null. Tags write it as ORG or org, so the lookup of dataset and column
// names is not case sensitive, as the "decimal" case shows.
class FodsReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        org = TableSource({"NAME", "INN", "SUM", "DAY", "NOTE"},
                          {{QStringLiteral("Школа №5"), qlonglong(7701234567), 12.5, QDate(2013, 5, 1), QVariant()}});
        rep.setDataSource("org", &org);
    }

    TableSource org;
    FodsReport rep;
};

} // namespace

TEST_F(FodsReportTest, TagsGiveTheValueKindOrTextAmidOtherText)
{
    struct Case {
        const char* name;
        QString cellText;
        QString type, value, text;
    };
    // A whole-cell tag keeps its value's kind. A number becomes float with office:value. A date
    // gets an ISO date-value and dd.MM.yyyy text. A null leaves a cell with no type and no text.
    // Once other text surrounds a tag, the cell becomes a plain string, and a null inside it adds
    // nothing.
    const QVector<Case> cases = {
        {"one text tag", "&lt;#ORG.NAME&gt;", "string", "", "Школа №5"},
        {"integer", "&lt;#ORG.INN&gt;", "float", "7701234567", "7701234567"},
        {"decimal", "&lt;#org.sum&gt;", "float", "12.5", "12.5"},
        {"date", "&lt;#ORG.DAY&gt;", "date", "2013-05-01", "01.05.2013"},
        {"null", "&lt;#ORG.NOTE&gt;", "", "", ""},
        {"two tags", "&lt;#ORG.NAME&gt; / &lt;#ORG.INN&gt;", "string", "", "Школа №5 / 7701234567"},
        {"amid text", "ИНН: &lt;#ORG.INN&gt;, &lt;#ORG.NOTE&gt;дата &lt;#ORG.DAY&gt;", "string", "",
         "ИНН: 7701234567, дата 01.05.2013"},
        {"tag split by spans", "<text:span text:style-name=\"T1\">&lt;#ORG.</text:span>NAME&gt;", "string", "", "Школа №5"},
        {"no tag", "plain  text", "string", "", "plain  text"},
    };
    // Each case fills its own one-cell template and reads the single row back.
    for (const Case& c : cases) {
        const auto g = grid(rep.fill(templ(row({c.cellText}))));
        ASSERT_EQ(g.size(), 1) << c.name;
        const Cell& cell = g[0][0];
        EXPECT_EQ(cell.type, c.type) << c.name;
        EXPECT_EQ(cell.value, c.value) << c.name;
        EXPECT_EQ(cell.text, c.text) << c.name;
    }
}

TEST_F(FodsReportTest, MarkupCharactersInValuesStayText)
{
    // The value holds every XML special character, a double space and text shaped like a tag.
    TableSource odd({"T"}, {{QStringLiteral("A & B <c> \"d\"  <#ORG.NAME>")}});
    rep.setDataSource("ODD", &odd);
    // The first cell is the value alone; in the second cell the value follows other text.
    const QByteArray out = rep.fill(templ(row({"&lt;#ODD.T&gt;", "x &lt;#ODD.T&gt;"})));
    const auto g = grid(out);
    // A tag inside a value is not filled again.
    EXPECT_EQ(g[0][0].text, "A & B <c> \"d\"  <#ORG.NAME>");
    EXPECT_EQ(g[0][1].text, "x A & B <c> \"d\"  <#ORG.NAME>");
}

TEST_F(FodsReportTest, UnknownDatasetOrColumnFailsNamingIt)
{
    // The first tag names an unknown dataset, the second an unknown column of a known one; the
    // message must name the offending part.
    for (const QString& tag : {QStringLiteral("&lt;#NOPE.NAME&gt;"), QStringLiteral("&lt;#ORG.NOPE&gt;")}) {
        try {
            rep.fill(templ(row({tag})));
            FAIL() << tag.toStdString();
        } catch (const FillError& e) {
            EXPECT_TRUE(e.message().contains("NOPE")) << e.message().toStdString();
        }
    }
    // A band range whose dataset was never registered fails the same way, naming the dataset taken
    // from between the underscores.
    try {
        rep.fill(templ(row({"x"}), band("__S9__", 1, 1)));
        FAIL();
    } catch (const FillError& e) {
        EXPECT_TRUE(e.message().contains("S9")) << e.message().toStdString();
    }
}

TEST_F(FodsReportTest, BandsFillOneRecordPerBandHeightOverTheRoomBelow)
{
    // Header, a one-row band, two empty rows of room, a footer.
    const QByteArray t = templ(row({"Раздел"}) + row({"&lt;#S.N&gt;", "&lt;#S.V&gt;", "&lt;#ORG.NAME&gt;"})
                                   + row({""}, " table:number-rows-repeated=\"2\"") + row({"Итого"}),
                               band("__S__", 2, 2));
    struct Case {
        int records;
        QStringList firstColumn; // rows 2.. up to the footer
    };
    // With 3 records the band fills rows 2, 3 and 4, using both room rows, and the footer stays on
    // row 5. With 0 records the band row is cleared.
    const QVector<Case> cases = {
        {0, {"", "", "", "Итого"}},
        {1, {"01", "", "", "Итого"}},
        {3, {"01", "02", "03", "Итого"}},
    };
    for (const Case& c : cases) {
        // N gets "01", "02", ... and V gets 10, 20, ...; each case replaces dataset S in the same
        // report.
        TableSource s({"N", "V"});
        for (int i = 1; i <= c.records; ++i)
            s.addRow({QStringLiteral("0%1").arg(i), i * 10});
        rep.setDataSource("S", &s);
        const auto g = grid(rep.fill(t));
        // Five rows in every case: no row is inserted while the records fit in the room.
        ASSERT_EQ(g.size(), 5) << c.records;
        EXPECT_EQ(g[0][0].text, "Раздел");
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(g[r + 1][0].text, c.firstColumn[r]) << c.records << " row " << r;
        for (int i = 0; i < c.records; ++i) {
            EXPECT_EQ(g[i + 1][1].value, QString::number((i + 1) * 10));
            EXPECT_EQ(g[i + 1][2].text, "Школа №5"); // another dataset's tag reads its first record
        }
        // With no records the V cell has no value type, so the band row was emptied rather than
        // left with its tags.
        if (c.records == 0)
            EXPECT_EQ(g[1][1].type, "");
    }
}

TEST_F(FodsReportTest, TwoRowBandRepeatsBothRows)
{
    // Two band rows plus 1048574 empty rows make 1048576 rows. Three records need 6 rows, which
    // take 4 of the empty rows.
    const QByteArray t = templ(row({"&lt;#S.N&gt;"}) + row({"под &lt;#S.N&gt;"}) + row({""}, " table:number-rows-repeated=\"1048574\""),
                               band("__S__", 1, 2, "A"));
    TableSource s({"N"}, {{"a"}, {"b"}, {"c"}});
    rep.setDataSource("S", &s);
    const auto g = grid(rep.fill(t));
    // Three records of two rows each, then the first of the remaining empty rows.
    const QStringList expect = {"a", "под a", "b", "под b", "c", "под c", ""};
    for (int r = 0; r < expect.size(); ++r)
        EXPECT_EQ(g[r][0].text, expect[r]) << r;
}

TEST_F(FodsReportTest, BandOverItsRoomInsertsRowsAndMovesReferencesBelow)
{
    // Rows: 1 header, 2 band, 3 total over the band, 4 a reference to the total;
    // a print range, a named cell below and a range above the band.
    const QString formulaRows =
        QStringLiteral("<table:table-row table:style-name=\"ro1\"><table:table-cell/><table:table-cell table:formula=\"of:=SUM([.B2:.B2])\" office:value-type=\"float\" office:value=\"10\"><text:p>10</text:p></table:table-cell></table:table-row>"
                       "<table:table-row table:style-name=\"ro1\"><table:table-cell/><table:table-cell table:formula=\"of:=[.B3]*2+[$Sheet1.A1]\"/></table:table-row>");
    // Total is a named cell below the band, on row 3; Head is a range above it, on row 1.
    const QString ranges = band("__S__", 2, 2)
        + QStringLiteral("<table:named-range table:name=\"Total\" table:base-cell-address=\"$Sheet1.$B$3\" table:cell-range-address=\"$Sheet1.$B$3\"/>"
                         "<table:named-range table:name=\"Head\" table:base-cell-address=\"$Sheet1.$A$1\" table:cell-range-address=\"$Sheet1.$A$1:.$B$1\"/>");
    // The print range covers all four rows. There is no empty room below the band, so four records
    // need three new rows.
    const QByteArray t = templ(row({"Раздел"}) + row({"&lt;#S.N&gt;", "&lt;#S.V&gt;"}) + formulaRows, ranges,
                               QStringLiteral(" table:print-ranges=\"Sheet1.A1:Sheet1.B4\""));
    TableSource s({"N", "V"}, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    rep.setDataSource("S", &s);
    const QByteArray out = rep.fill(t);
    const auto g = grid(out);
    // Four template rows plus three inserted rows.
    ASSERT_EQ(g.size(), 7);
    EXPECT_EQ(g[4][0].text, "d"); // no record dropped
    EXPECT_EQ(g[4][1].value, "4");
    // The total moves from row 3 to row 6. The end of its range moves from B2 to B5, so it covers
    // all four records.
    EXPECT_EQ(g[5][1].formula, "of:=SUM([.B2:.B5])");
    // The relative [.B3] follows the total to B6, while the reference to A1, above the band,
    // stays.
    EXPECT_EQ(g[6][1].formula, "of:=[.B6]*2+[$Sheet1.A1]");
    // The print range end follows the inserted rows, from B4 to B7.
    EXPECT_EQ(attrOf(out, "table:table", "table:print-ranges"), "Sheet1.A1:Sheet1.B7");
    EXPECT_TRUE(out.contains("table:name=\"Total\" table:base-cell-address=\"$Sheet1.$B$6\" table:cell-range-address=\"$Sheet1.$B$6\""));
    EXPECT_TRUE(out.contains("table:cell-range-address=\"$Sheet1.$A$1:.$B$1\""));
    // The band's own range grows from A2:C2 to A2:C5.
    EXPECT_TRUE(out.contains("table:cell-range-address=\"$Sheet1.$A$2:.$C$5\"")); // the band covers its records
}

TEST_F(FodsReportTest, RangesOverTheBandReachTheLastRecordWhenRowsAreInserted)
{
    // A band with one empty row below it, then totals over the band alone and over band and room.
    const QString totals = QStringLiteral(
        "<table:table-row><table:table-cell table:formula=\"of:=SUM([.A2:.A2])\"/><table:table-cell table:formula=\"of:=SUM([.A2:.A3])\"/>"
        "<table:table-cell table:formula=\"of:=SUM([.A1:.A2])+[.A3]\"/></table:table-row>");
    // Rows: 1 text, 2 band, 3 one empty row of room, 4 totals. Four records take rows 2–5, which
    // inserts two rows and moves the totals to row 6.
    const QByteArray t = templ(row({"x"}) + row({"&lt;#S.N&gt;"}) + row({""}) + totals, band("__S__", 2, 2, "A"));
    TableSource s({"N"}, {{1}, {2}, {3}, {4}});
    rep.setDataSource("S", &s);
    const auto g = grid(rep.fill(t));
    ASSERT_EQ(g.size(), 6);
    EXPECT_EQ(g[4][0].value, "4");
    // A range ending at the band's last row stretches to the last record.
    EXPECT_EQ(g[5][0].formula, "of:=SUM([.A2:.A5])");
    // A range ending in the room stretches to the last record as well.
    EXPECT_EQ(g[5][1].formula, "of:=SUM([.A2:.A5])");
    EXPECT_EQ(g[5][2].formula, "of:=SUM([.A1:.A5])+[.A3]"); // a single cell inside the room stays
}

TEST_F(FodsReportTest, BandThatCannotGrowFailsNamingTheDataset)
{
    // The sheet is full: the rows below the band hold text up to its last row.
    const QByteArray t = templ(row({"&lt;#S.N&gt;"}) + row({"x"}, " table:number-rows-repeated=\"1048575\""), band("__S__", 1, 1, "A"));
    // One band row plus 1048575 text rows fill all 1048576 rows. The second record needs a row,
    // and there is neither empty room nor space to insert one.
    TableSource s({"N"}, {{"a"}, {"b"}});
    rep.setDataSource("S", &s);
    try {
        rep.fill(t);
        FAIL();
    } catch (const FillError& e) {
        EXPECT_TRUE(e.message().contains("S")) << e.message().toStdString();
        // The dataset's name must appear followed by a space inside the Russian phrase, not just
        // anywhere in the message.
        EXPECT_TRUE(e.message().contains(QStringLiteral("набора данных S "))) << e.message().toStdString();
    }
}

TEST_F(FodsReportTest, RepeatedRowsAreFilledAndKeptCompressed)
{
    // A repeated row with a tag outside any band, and a band over repeated empty rows.
    const QByteArray t = templ(row({"&lt;#ORG.NAME&gt;"}, " table:number-rows-repeated=\"2\"") + row({"&lt;#S.N&gt;"})
                                   + row({""}, " table:number-rows-repeated=\"1048000\""),
                               band("__S__", 3, 3, "A"));
    TableSource s({"N"}, {{"a"}, {"b"}, {"c"}});
    rep.setDataSource("S", &s);
    const QByteArray out = rep.fill(t);
    const auto g = grid(out);
    // Both copies of the repeated row are filled.
    EXPECT_EQ(g[0][0].text, "Школа №5");
    EXPECT_EQ(g[1][0].text, "Школа №5");
    // Three records fill rows 3–5, taking two rows of room; the repeat count drops to 1048000 − 2
    // = 1047998.
    EXPECT_EQ(g[4][0].text, "c");
    EXPECT_EQ(g[5][0].text, "");
    // The empty rows stay one repeated row, the sheet keeps its size.
    EXPECT_TRUE(out.contains("table:number-rows-repeated=\"1047998\"")) << out.right(400).toStdString();
}

TEST_F(FodsReportTest, MarkersDeleteTheirRowOrStartAPage)
{
    // Rows: a, a delete marker beside "x", b, a page-break marker, c.
    const QByteArray t = templ(row({"a"}) + row({"...delete row...", "x"}) + row({"b"}) + row({"...page break..."}) + row({"c"}));
    const QByteArray out = rep.fill(t);
    const auto g = grid(out);
    // The delete marker removes its whole row, the "x" cell included, which leaves four rows.
    ASSERT_EQ(g.size(), 4);
    EXPECT_EQ(g[1][0].text, "b");
    // The page-break marker's text is removed from the cell, and its row gets a derived style; the
    // next row keeps ro1.
    EXPECT_EQ(g[2][0].text, "");
    EXPECT_EQ(g[2][0].rowStyle, "ro1_pagebreak");
    EXPECT_EQ(g[3][0].rowStyle, "ro1");
    // The derived style copies ro1's row height and adds a break before the row.
    EXPECT_TRUE(out.contains("<style:style style:name=\"ro1_pagebreak\" style:family=\"table-row\"><style:table-row-properties "
                             "style:row-height=\"0.5cm\" fo:break-before=\"page\"/></style:style>"));
}

TEST_F(FodsReportTest, FormulaCellsLoseTheirCachedResult)
{
    const QByteArray t = templ(QStringLiteral("<table:table-row><table:table-cell table:formula=\"of:=1+1\" office:value-type=\"float\""
                                              " office:value=\"0\" calcext:value-type=\"float\"><text:p>0</text:p></table:table-cell></table:table-row>"));
    const QByteArray out = rep.fill(t);
    // The cached 0, its value type and the calcext type are all dropped, so the formula is stored
    // without a result.
    EXPECT_TRUE(out.contains("<table:table-cell table:formula=\"of:=1+1\"/>")) << out.toStdString();
}

TEST_F(FodsReportTest, NamespaceDeclarationsAndPrefixesAreKept)
{
    const QByteArray t = templ(row({"&lt;#ORG.NAME&gt;"}));
    const QByteArray out = rep.fill(t);
    // Declarations the fill must write back even when no element of the template uses them.
    for (const char* decl : {"xmlns:office=", "xmlns:style=", "xmlns:text=", "xmlns:table=", "xmlns:fo=", "xmlns:of=",
                             "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"",
                             "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\""})
        EXPECT_TRUE(out.contains(decl)) << decl;
    // The output starts with the XML declaration followed directly by the root element, with no
    // newline between them as kRootOpen has.
    EXPECT_TRUE(out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "));
}

TEST_F(FodsReportTest, RunWritesTheWorkbookAndNeverOverwrites)
{
    testing_support::TempDir dir;
    const QString in = dir.file("Template.fods"), out = dir.file("Report.fods");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(templ(row({"&lt;#ORG.NAME&gt;"})));
    }
    // run reads the template from disk and writes the filled workbook to the output path.
    rep.run(in, out);
    ASSERT_TRUE(QFile::exists(out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(grid(f.readAll())[0][0].text, "Школа №5");
    f.close();
    // The output now exists, so a second run into it throws.
    EXPECT_THROW(rep.run(in, out), FillError);
    // A missing template throws, and no output file is created.
    EXPECT_THROW(rep.run(dir.file("missing.fods"), dir.file("other.fods")), FillError);
    EXPECT_FALSE(QFile::exists(dir.file("other.fods")));
    // fill alone throws FillError on malformed XML too.
    EXPECT_THROW(rep.fill("<office:document><unclosed>"), FillError);
}

// A template is filled from its text as written every time: a fill that grew a
// band leaves nothing behind for the next, and a template changed on disk is read
// as it now is.
TEST_F(FodsReportTest, EachFillStartsFromTheTemplateAsWrittenNow)
{
    // Rows: 1 band, 2 one empty row of room, 3 footer.
    const QByteArray t = templ(row({"&lt;#S.N&gt;"}) + row({""}) + row({"Итого"}), band("__S__", 1, 1, "A"));
    const auto fillWith = [&](int records) {
        TableSource s({"N"});
        for (int i = 1; i <= records; ++i)
            s.addRow({i});
        rep.setDataSource("S", &s);
        return rep.fill(t);
    };
    // One record fits, so the footer stays on row 3. Five records need five rows and have two, so
    // three rows are inserted and the footer lands on row 6.
    const QByteArray one = fillWith(1);
    const QByteArray five = fillWith(5);
    EXPECT_NE(one, five);
    EXPECT_EQ(grid(five)[5][0].text, "Итого");
    // Refilling with one record after the five-record fill gives identical bytes, so the earlier
    // growth left nothing behind in the report.
    EXPECT_EQ(fillWith(1), one);
    EXPECT_EQ(fillWith(5), five);
    EXPECT_EQ(grid(one)[2][0].text, "Итого");

    testing_support::TempDir dir;
    const QString in = dir.file("Template.fods");
    int runs = 0;
    // The template file is rewritten before each run, and "первый" comes twice, so a stale read of
    // the second text would show.
    for (const char* text : {"первый", "второй", "первый"}) {
        {
            QFile f(in);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(templ(row({QString::fromUtf8(text) + " &lt;#ORG.NAME&gt;"})));
        }
        // The run counter keeps each output name new, since run refuses an existing output and
        // "первый" repeats.
        const QString out = dir.file(QStringLiteral("Report-%1.fods").arg(QString::fromUtf8(text)) + QString::number(++runs));
        rep.run(in, out);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(grid(f.readAll())[0][0].text, QString::fromUtf8(text) + " Школа №5");
    }
}

TEST_F(FodsReportTest, FailuresSpeakRussianWithTheSystemsReasonApart)
{
    struct Case {
        const char* what;
        std::function<void()> run;
        bool detail; // the system's own reason kept apart for the log
    };
    testing_support::TempDir dir;
    const QString in = dir.file("t.fods"), out = dir.file("out.fods");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(templ(row({"x"})));
    }
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Cases whose flag is true fail in the XML parser or the file system; the others are the
    // fill's own rule failures.
    const Case cases[] = {
        {"unknown dataset", [&] { rep.fill(templ(row({"&lt;#NOPE.NAME&gt;"}))); }, false},
        {"unknown column", [&] { rep.fill(templ(row({"&lt;#ORG.NOPE&gt;"}))); }, false},
        {"band of an unknown dataset", [&] { rep.fill(templ(row({"x"}), band("__S9__", 1, 1))); }, false},
        {"not XML", [&] { rep.fill("<office:document><unclosed>"); }, true},
        {"no spreadsheet", [&] { rep.fill("<a/>"); }, false},
        {"missing template", [&] { rep.run(dir.file("missing.fods"), dir.file("o.fods")); }, true},
        {"existing output", [&] { rep.run(in, out); }, false},
        {"output in a missing folder", [&] { rep.run(in, dir.file("no/such/folder/o.fods")); }, true},
    };
    // Every message must begin with a capital Cyrillic letter.
    const QRegularExpression russianStart(QStringLiteral("^[А-Я]"));
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what;
        } catch (const FillError& e) {
            EXPECT_TRUE(russianStart.match(e.message()).hasMatch()) << c.what << ": " << e.message().toStdString();
            // A detail must be present exactly in the cases flagged true.
            EXPECT_EQ(!e.detail().isEmpty(), c.detail) << c.what << ": " << e.detail().toStdString();
        }
    }
}

namespace {

// A workbook using every part of the fill: two sheets (one name quoted), a
// two-row band with room below and records past it, formulas over and below the
// band, a print range, names written with a leading zero, a sheet's own name, a
// named expression, a band without records, a band at the end of its sheet,
// repeated rows, both markers and tags amid text.
QByteArray everyFeatureTemplate()
{
    // The two-argument arg fills attrs and text in one pass, so a % inside the text is never
    // substituted again.
    const auto cell = [](const QString& text, const QString& attrs = {}) {
        return QStringLiteral("<table:table-cell%1 office:value-type=\"string\"><text:p>%2</text:p></table:table-cell>").arg(attrs, text);
    };
    // Every formula carries a cached 0 that the fill is expected to drop.
    const auto formula = [](const QString& f) { return QStringLiteral("<table:table-cell table:formula=\"%1\" office:value-type=\"float\" office:value=\"0\"><text:p>0</text:p></table:table-cell>").arg(f); };
    const auto tableRow = [](const QString& cells, const QString& attrs = {}) {
        return QStringLiteral("<table:table-row table:style-name=\"ro1\"%1>%2</table:table-row>").arg(attrs, cells);
    };
    QString s = QString::fromUtf8(kRootOpen);
    // A sheet name containing a space, so references to it are quoted as $'Лист 1'.
    s += QStringLiteral("<table:table table:name=\"Лист 1\" table:print-ranges=\"$'Лист 1'.$A$1:.$D$12\">");
    // Row 1: tags amid text, a cell with its own style, a null tag, and a covered cell.
    s += tableRow(cell(QStringLiteral("Отчет &lt;#ORG.NAME&gt; за &lt;#ORG.DAY&gt;")) + cell("&lt;#ORG.SUM&gt;", " table:style-name=\"ce1\"")
                  + cell("&lt;#ORG.NOTE&gt;") + "<table:covered-table-cell/>");
    // Band row 2 uses four columns of S. The last cell mixes leading spaces, a tab and a tag of
    // another dataset.
    s += tableRow(cell("&lt;#S.N&gt;") + cell("&lt;#S.V&gt;") + cell("&lt;#S.D&gt;") + cell("  &lt;#S.T&gt;\tи &lt;#ORG.INN&gt;"));
    s += tableRow(cell("под &lt;#S.N&gt;") + "<table:table-cell/>" + cell("&lt;#S.W&gt;"));
    s += tableRow("<table:table-cell/>", " table:number-rows-repeated=\"2\"");
    // Row 6 holds formulas over the band rows and references into Sheet2.
    s += tableRow(formula("of:=SUM([.B2:.B3])") + formula("of:=[.B6]*2+[$Sheet2.A2]") + formula("of:=SUM([$Sheet2.A2:.A2])"));
    s += tableRow(cell("...delete row...") + cell("x"));
    s += tableRow(cell("Итого ...page break...&lt;#ORG.NAME&gt;"));
    s += tableRow("<table:table-cell/>", " table:number-rows-repeated=\"3\"");
    // A sheet-level named range whose row is written with a leading zero and whose range omits the
    // sheet name.
    s += QStringLiteral("<table:named-expressions><table:named-range table:name=\"Local\" table:base-cell-address=\"$'Лист 1'.$A$7\""
                        " table:cell-range-address=\".$A$07:.$B$7\"/></table:named-expressions>");
    s += QStringLiteral("</table:table><table:table table:name=\"Sheet2\">");
    s += tableRow(cell("Заголовок"));
    // Sheet2's last row holds the band __U__, which ends its sheet, and a tag of dataset T amid
    // text.
    s += tableRow(cell("&lt;#U.N&gt;") + cell("&lt;#T.N&gt; конец"));
    s += QStringLiteral("</table:table><table:named-expressions>");
    // __S__ covers rows 2–3 in columns A–D: four records need eight rows against the band's two
    // plus two rows of room. Total is written as B06, and Twice is a named expression rather than
    // a range.
    s += QStringLiteral("<table:named-range table:name=\"__S__\" table:base-cell-address=\"$'Лист 1'.$A$2\" table:cell-range-address=\"$'Лист 1'.$A$2:.$D$3\"/>"
                        "<table:named-range table:name=\"__U__\" table:base-cell-address=\"$Sheet2.$A$2\" table:cell-range-address=\"$Sheet2.$A$2:.$A$2\"/>"
                        "<table:named-range table:name=\"Total\" table:base-cell-address=\"$'Лист 1'.$B$06\" table:cell-range-address=\"$'Лист 1'.$B$06\"/>"
                        "<table:named-range table:name=\"Head\" table:base-cell-address=\"$'Лист 1'.$A$1\" table:cell-range-address=\"$'Лист 1'.$A$1:.$D$1\"/>"
                        "<table:named-expression table:name=\"Twice\" table:base-cell-address=\"$'Лист 1'.$A$1\" table:expression=\"of:=[$'Лист 1'.$B$6]*2\"/>");
    s += QStringLiteral("</table:named-expressions></office:spreadsheet></office:body></office:document>");
    return s.toUtf8();
}

// Deterministic values for the tags of a branch's template: the bands' datasets
// get three records (one of them none), the others one; the kinds vary by column.
struct BranchSources {
    // Derives datasets from a template's text alone, so any template gets values for each of its
    // tags without a hand-written list.
    explicit BranchSources(const QByteArray& xml)
    {
        const QString text = QString::fromUtf8(xml);
        QMap<QString, QStringList> columns;
        // Tags sit in the XML escaped, so the pattern matches the escaped form. Each column is
        // kept once, in the order it first appears.
        static const QRegularExpression tag(QStringLiteral("&lt;#([A-Za-z_0-9]+)\\.([A-Za-z_0-9]+)&gt;"));
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (!columns[m.captured(1)].contains(m.captured(2)))
                columns[m.captured(1)] << m.captured(2);
        }
        // Band datasets are the names wrapped in double underscores in a table:name attribute.
        static const QRegularExpression bandName(QStringLiteral("table:name=\"__([A-Za-z_0-9]+)__\""));
        QStringList bands;
        for (auto it = bandName.globalMatch(text); it.hasNext();)
            bands << it.next().captured(1);
        int k = 0;
        // QMap iterates its keys in sorted order, so k is the dataset's alphabetical position and
        // does not depend on where its tags appear.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++k) {
            auto& src = sources.emplace_back(std::make_unique<TableSource>(it.value()));
            // A dataset with no band gets one record. A band dataset gets three, except the one at
            // position 3, which gets none.
            const int records = !bands.contains(it.key()) ? 1 : k == 3 ? 0 : 3;
            for (int r = 0; r < records; ++r) {
                QVariantList row;
                for (int c = 0; c < it.value().size(); ++c) {
                    // The kind rotates with dataset, column and record. For example, k=1, c=2, r=0
                    // gives 3, so QDate(2013, 3, 1); case 5 gives the column number zero-padded,
                    // like "07".
                    switch ((k + c + r) % 6) {
                    case 0: row << qlonglong(1000 * k + c); break;
                    case 1: row << (k + c) * 1.25 + r / 3.0; break;
                    case 2: row << QStringLiteral("Значение %1 <%2>  и \"%3\"").arg(k).arg(c).arg(r); break;
                    case 3: row << QDate(2013, 1 + c % 12, 1 + r); break;
                    case 4: row << QVariant(); break;
                    default: row << QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0')); break;
                    }
                }
                src->addRow(row);
            }
            // names grows in step with sources, which is what lets attach pair them by index.
            names << it.key();
        }
    }
    // The report gets raw pointers, so this object must outlive the fills that use it.
    void attach(FodsReport& rep) const
    {
        for (size_t i = 0; i < sources.size(); ++i)
            rep.setDataSource(names[int(i)], sources[i].get());
    }
    QStringList names;
    std::vector<std::unique_ptr<TableSource>> sources;
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty array, which the callers reject with ASSERT_FALSE.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// What a fill writes never depends on how it gets there: the workbooks of a
// template using every part of the fill and of two branches' templates are the
// bytes recorded from the straightforward fill (tests/platform/report/workbooks/;
// TESSARO_RECORD_WORKBOOKS=1 records them anew).
TEST_F(FodsReportTest, WorkbooksAreTheRecordedBytes)
{
    const QString dir = QStringLiteral(TESSARO_SOURCE_DIR "/tests/platform/report/workbooks/");
    // S mixes markup characters, leading and trailing spaces, tab and newline, dates with and
    // without a time, 1e20, −0.0, 0.1+0.2, nulls and a negative integer.
    TableSource s({"N", "V", "D", "T", "W"},
                  {{QStringLiteral("<b>&amp; \"кавычки\" 'a'"), qlonglong(1), QDate(2013, 1, 2), QStringLiteral("  два\tтаб\nстрока"), QVariant()},
                   {QStringLiteral("  ведущие"), 2.5, QDateTime(QDate(2013, 2, 3), QTime(4, 5, 6)), QString(), 1e20},
                   {QStringLiteral("конец "), -0.0, QDateTime(QDate(2013, 3, 4), QTime(0, 0)), QStringLiteral("т"), 0.1 + 0.2},
                   {QString(), QVariant(), QVariant(), QStringLiteral("a   b"), qlonglong(-7)}});
    // T has columns but no records; U has five records.
    TableSource t({"N"});
    TableSource u({"N"}, {{1}, {2}, {3}, {4}, {5}});
    // Characters of every kind (those XML cannot hold included), and lone surrogates apart.
    QString everyChar;
    // Code points 1–0x4FF, 0xD780–0xD7FF, 0xE000–0xE07F and 0xFF81–0xFFFF. The surrogate block
    // 0xD800–0xDFFF is skipped, so every unit stands alone. A character beyond 0xFFFF is then
    // added as a proper pair.
    for (int c = 1; c <= 0xFFFF; ++c)
        if (c < 0x500 || (c >= 0xD780 && c < 0xD800) || (c > 0xDFFF && c < 0xE080) || c > 0xFF80)
            everyChar += QChar(char16_t(c));
    everyChar += QStringLiteral("\U0001F600 конец");
    // The second record holds only the first 0x30 (48) characters.
    TableSource chars({"T"}, {{everyChar}, {everyChar.left(0x30)}});
    // An unpaired high surrogate between letters, and a lone low surrogate as a whole value.
    TableSource surrogates({"T"}, {{QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")}, {QString(QChar(0xDC00))}});
    struct Case {
        QString file;
        QByteArray xml;
        std::function<void(FodsReport&)> attach;
    };
    // The branch templates' datasets come from scanning the same files that are filled below.
    const BranchSources cult(readFile(QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/TemplateCULT.fods")));
    const BranchSources heal(readFile(QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/TemplateHEAL.fods")));
    const QVector<Case> cases = {
        {"every-feature.fods", everyFeatureTemplate(),
         [&](FodsReport& r) {
             r.setDataSource("S", &s);
             r.setDataSource("T", &t);
             r.setDataSource("U", &u);
         }},
        {"every-character.fods", templ(row({"&lt;#U.T&gt;", "[&lt;#U.T&gt;]"}) + row({"&lt;#U.T&gt;"}), band("__U__", 2, 2, "A")),
         [&](FodsReport& r) { r.setDataSource("U", &chars); }},
        {"lone-surrogates.fods", templ(row({"&lt;#U.T&gt;", "[&lt;#U.T&gt;]"}) + row({"&lt;#U.T&gt;"}), band("__U__", 2, 2, "A")),
         [&](FodsReport& r) { r.setDataSource("U", &surrogates); }},
        {"culture.fods", readFile(QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/TemplateCULT.fods")),
         [&](FodsReport& r) { cult.attach(r); }},
        {"health.fods", readFile(QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/TemplateHEAL.fods")),
         [&](FodsReport& r) { heal.attach(r); }},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.xml.isEmpty()) << c.file.toStdString();
        // Every case attaches its datasets to the one shared report before filling.
        c.attach(rep);
        const QByteArray out = rep.fill(c.xml);
        EXPECT_EQ(rep.fill(c.xml), out) << c.file.toStdString(); // and again from the kept template
        // With the variable set, the output becomes the new recording and the comparison is
        // skipped.
        if (qEnvironmentVariableIsSet("TESSARO_RECORD_WORKBOOKS")) {
            QFile f(dir + c.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(out);
            continue;
        }
        const QByteArray recorded = readFile(dir + c.file);
        ASSERT_FALSE(recorded.isEmpty()) << c.file.toStdString();
        if (out != recorded) {
            // Finds the first differing byte and prints 200 bytes of both files starting 80 bytes
            // before it. For example, a difference at byte 30 prints from byte 0.
            qsizetype at = 0;
            while (at < out.size() && at < recorded.size() && out[at] == recorded[at])
                ++at;
            ADD_FAILURE() << c.file.toStdString() << " differs at byte " << at << ":\n  written:  "
                          << out.mid(std::max<qsizetype>(0, at - 80), 200).toStdString() << "\n  recorded: "
                          << recorded.mid(std::max<qsizetype>(0, at - 80), 200).toStdString();
        }
    }
}
