// The section metadata and section tables of the template database: the
// identifiers the program knows by number, the rows whose editors, checks and
// report decoding depend on their order or row number, the consistency of
// sections, tables, columns and cells, and the section tables themselves.
#include "tests/platform/db/DbTestSupport.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// Cells of one indicator: "TYPE" and SPRAV_CODE (0 for null) per column order.
struct Cell {
    qint64 id = 0;
    int columnOrder = 0;
    qint64 tableVersion = 0;
    int type = 0;
    qint64 code = 0;
};

struct Indicator {
    qint64 version = 0;
    qint64 tableVersion = 0;
    QString section;
    QString num;
    int title = 0;
    int order = 0;
};

class MetadataTest : public DbTest {
protected:
    QList<QVariantList> rows(const QString& sql, const QVariantMap& params = {})
    {
        db::ScopedTransaction t(&conn);
        db::Dataset ds(&conn, t.get());
        ds.setSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            ds.setParam(it.key(), it.value());
        ds.open();
        QList<QVariantList> out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QVariantList row;
            for (int i = 0; i < ds.fieldCount(); ++i)
                row << ds.field(i).value();
            out << row;
        }
        return out;
    }

    // The first column of the first row (null when there is none).
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        const auto r = rows(sql, params);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

    static QString str(const QVariant& v) { return v.toString().trimmed(); }

    // Every indicator, with its section.
    QList<Indicator> indicators()
    {
        QList<Indicator> out;
        for (const auto& r : rows("select p.\"VERSION\", p.table_ver, rz.name_sys, p.str_num, p.title, p.\"ORDER\" "
                                  "from tbl_pok p join tbl_razdel_tables t on t.table_version = p.table_ver "
                                  "join tbl_razdel rz on rz.razdel_ver = t.razdel_ver order by p.table_ver, p.\"ORDER\""))
            out << Indicator{r[0].toLongLong(), r[1].toLongLong(), str(r[2]), str(r[3]), r[4].toInt(), r[5].toInt()};
        return out;
    }

    std::optional<Indicator> indicator(qint64 version)
    {
        for (const auto& i : indicators())
            if (i.version == version)
                return i;
        return std::nullopt;
    }

    // The indicator of a section at an "ORDER" (unique within a section).
    std::optional<Indicator> indicatorAt(const QString& section, int order)
    {
        for (const auto& i : indicators())
            if (i.section == section && i.order == order)
                return i;
        return std::nullopt;
    }

    std::optional<Indicator> indicatorNumbered(const QString& section, const QString& num, qint64 table = 0)
    {
        for (const auto& i : indicators())
            if (i.section == section && i.num == num && (table == 0 || i.tableVersion == table))
                return i;
        return std::nullopt;
    }

    QList<Cell> cellsOf(qint64 pokVersion)
    {
        QList<Cell> out;
        for (const auto& r : rows("select c.cell_version, col.\"ORDER\", col.table_ver, c.\"TYPE\", c.sprav_code "
                                  "from tbl_table_cells c join tbl_table_columns col on col.column_ver = c.column_version "
                                  "where c.pok_version = :P order by col.\"ORDER\"",
                                  {{"P", pokVersion}}))
            out << Cell{r[0].toLongLong(), r[1].toInt(), r[2].toLongLong(), r[3].toInt(), r[4].toLongLong()};
        return out;
    }

    int columnCount(qint64 tableVersion)
    {
        return value("select count(*) from tbl_table_columns where table_ver = :T", {{"T", tableVersion}}).toInt();
    }

};

// ---------------------------------------------------------- sections by branch

// The section names of the tabs of each branch and the section tables behind them.
const QMap<int, QStringList> kBranchSections = {
    {1, {"S11_HEAL", "S12_HEAL", "S13_HEAL", "S14_HEAL"}},
    {2, {"S11_EDUX", "S12_EDUX", "S13_EDUX"}},
    {3, {"S11_WELF", "S12_WELF"}},
    {4, {"S11_CULT", "S12_CULT", "S13_CULT", "S14_CULT", "S15_CULT", "S16_CULT"}},
    {5, {"S11_FKS"}},
    {6, {"S11_RDM"}},
    {7, {"S11_TUR", "S12_TUR", "S13_TUR"}},
};
const QStringList kSharedSections = {"S1", "S2", "S3", "S4_UNIVERSAL", "S5", "S6", "S7", "S8", "S9", "S10"};

const QStringList kSectionTables = {
    "S1", "S2", "S3", "S4_UNIVERSAL", "S4_EDUX", "S4_CULT", "S4_HEAL", "S4_WELF", "S4_RDM", "S4_FKS",
    "S5", "S6", "S7", "S8", "S9", "S10_1", "S10_2",
    "S11_HEAL", "S11_EDUX", "S11_WELF", "S11_CULT", "S11_FKS", "S11_RDM", "S11_TUR",
    "S12_HEAL", "S12_EDUX", "S12_WELF", "S12_CULT", "S12_TUR",
    "S13_HEAL", "S13_EDUX_1", "S13_EDUX_2", "S13_CULT", "S13_TUR", "S14_HEAL", "S14_CULT", "S15_CULT", "S16_CULT"};

TEST_F(MetadataTest, EverySectionOfEveryBranchHasItsTablesColumnsAndIndicators)
{
    QStringList all = kSharedSections;
    for (const auto& list : kBranchSections)
        all += list;
    const auto inds = indicators();
    for (const QString& s : all) {
        SCOPED_TRACE(s.toStdString());
        const auto tables = rows("select t.table_version from tbl_razdel_tables t join tbl_razdel r on r.razdel_ver = t.razdel_ver "
                                 "where r.name_sys = :S",
                                 {{"S", s}});
        ASSERT_EQ(tables.size(), (s == "S10" || s == "S13_EDUX") ? 2 : 1);
        int indicatorsOrAdded = 0;
        for (const auto& t : tables) {
            const qint64 tv = t[0].toLongLong();
            // Column orders run 0, 1, 2, ... without gaps: the n-th value column of the grid.
            const auto orders = rows("select \"ORDER\" from tbl_table_columns where table_ver = :T order by \"ORDER\"", {{"T", tv}});
            ASSERT_FALSE(orders.isEmpty()) << tv;
            for (int i = 0; i < orders.size(); ++i)
                EXPECT_EQ(orders[i][0].toInt(), i) << tv;
            for (const auto& i : inds)
                indicatorsOrAdded += i.tableVersion == tv;
            indicatorsOrAdded += value("select count(*) from tbl_table_cells c join tbl_table_columns col on col.column_ver = c.column_version "
                                       "where col.table_ver = :T and not exists (select 1 from tbl_pok p where p.\"VERSION\" = c.pok_version)",
                                       {{"T", tv}})
                                     .toInt();
        }
        EXPECT_GT(indicatorsOrAdded, 0);
    }
    // Every section of the metadata is one of those (or a staff table that only the reports read).
    for (const auto& r : rows("select name_sys from tbl_razdel"))
        EXPECT_TRUE(all.contains(str(r[0])) || kSectionTables.contains(str(r[0]))) << str(r[0]).toStdString();
}

TEST_F(MetadataTest, ValueColumnsMatchTheGridsOfTheFrames)
{
    const struct {
        const char* section;
        qint64 table; // 0: the section's one table
        int columns;
    } cases[] = {
        {"S1", 0, 1}, {"S2", 0, 3}, {"S3", 0, 5}, {"S4_UNIVERSAL", 0, 7}, {"S5", 0, 10}, {"S6", 0, 4},
        {"S7", 0, 1}, {"S8", 0, 1}, {"S9", 0, 10}, {"S10", 12622, 2}, {"S10", 12694, 1},
        {"S11_FKS", 0, 8}, {"S13_EDUX", 17972, 1}, {"S13_EDUX", 18018, 8}, {"S11_CULT", 0, 1},
        {"S11_HEAL", 0, 1}, {"S12_TUR", 0, 1}, {"S13_TUR", 0, 1}, {"S16_CULT", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const qint64 table = c.table ? c.table
                                     : value("select t.table_version from tbl_razdel_tables t join tbl_razdel r on r.razdel_ver = t.razdel_ver "
                                             "where r.name_sys = :S",
                                             {{"S", QString(c.section)}})
                                           .toLongLong();
        EXPECT_EQ(columnCount(table), c.columns) << table;
    }
    // Column titles split their levels at ":"; a title never starts or ends with it.
    for (const auto& r : rows("select name from tbl_table_columns")) {
        const QString name = str(r[0]);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.startsWith(':') || name.endsWith(':')) << name.toStdString();
    }
}

TEST_F(MetadataTest, OrderIsUniqueWithinASectionAndEveryIndicatorIsNamed)
{
    QMap<QString, QSet<int>> seen;
    for (const auto& i : indicators()) {
        EXPECT_FALSE(seen[i.section].contains(i.order)) << i.section.toStdString() << " order " << i.order;
        seen[i.section].insert(i.order);
        EXPECT_TRUE(i.num.size() <= 2);
        EXPECT_TRUE(i.title == 0 || i.title == 1);
        if (i.title == 1) {
            EXPECT_TRUE(i.num.isEmpty()) << i.version;
        }
    }
    EXPECT_EQ(value("select count(*) from tbl_pok where name is null or trim(name) = ''").toInt(), 0);
}

// ------------------------------------------------------- identifiers by number

TEST_F(MetadataTest, MetadataTablesKnownByNumberBelongToTheirSections)
{
    const struct {
        qint64 table;
        const char* section;
    } cases[] = {
        {12622, "S10"}, {12694, "S10"}, {17972, "S13_EDUX"}, {18018, "S13_EDUX"},
        {14856, "S11_FKS"}, {11212, "S7"}, {11420, "S8"}, {7976, "S3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(value("select r.name_sys from tbl_razdel_tables t join tbl_razdel r on r.razdel_ver = t.razdel_ver "
                            "where t.table_version = :T",
                            {{"T", c.table}})),
                  QString(c.section))
            << c.table;
}

TEST_F(MetadataTest, IndicatorsKnownByNumberSitInTheirRowsWithTheirCells)
{
    // type 0 and code -1: not checked; code 0: no dictionary.
    const struct {
        qint64 version;
        const char* section;
        qint64 table;
        int order;    // -100: not checked
        const char* num;
        int type;
        qint64 code;
    } cases[] = {
        {7372, "S1", 0, 0, "01", 5, 3},       // yes/no editor of row 0, decoded yes/no by the report
        {7376, "S1", 0, 1, "02", 5, 19},      // settlement type
        {7590, "S1", 0, 3, "04", 3, 0},       // licence date: a date, normalised by the export
        {7392, "S1", 0, 5, "06", 5, 17},      // organisation type, copied from the card
        {7396, "S1", 0, 6, "07", 5, 18},      // organisation kind
        {41701, "S1", 0, 18, "19", 5, 3},     // yes/no editor of row 18, decoded yes/no by the report
        {11230, "S7", 11212, 2, "03", 2, 0},  // three-decimal value of a land plot
        {11442, "S8", 11420, 3, "04", 3, 0},  // year rows of the year editor
        {11446, "S8", 11420, 4, "05", 3, 0},
        {11450, "S8", 11420, 5, "06", 2, 0},  // two-decimal rows: checked by version, typed by number 6, 9, 10
        {11462, "S8", 11420, 8, "09", 2, 0},
        {11466, "S8", 11420, 9, "10", 2, 0},
        {11474, "S8", 11420, -100, "", 2, 0}, // one-decimal rows
        {11478, "S8", 11420, -100, "", 2, 0},
        {11482, "S8", 11420, -100, "", 2, 0},
        {11486, "S8", 11420, -100, "", 2, 0},
        {11490, "S8", 11420, -100, "", 2, 0},
        {15982, "S11_RDM", 0, -100, "02", 2, 0}, // two-decimal rows, typed by number 2 and 3
        {15986, "S11_RDM", 0, -100, "03", 2, 0},
        {14610, "S11_WELF", 0, -100, "02", 2, 0}, // two-decimal row, typed by number "02"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const auto i = indicator(c.version);
        ASSERT_TRUE(i.has_value());
        EXPECT_EQ(i->section, QString(c.section));
        if (c.table) {
            EXPECT_EQ(i->tableVersion, c.table);
        }
        if (c.order != -100) {
            EXPECT_EQ(i->order, c.order);
        }
        if (*c.num) {
            EXPECT_EQ(i->num, QString(c.num));
        }
        EXPECT_EQ(i->title, 0);
        const auto cells = cellsOf(c.version);
        ASSERT_EQ(cells.size(), 1);
        EXPECT_EQ(cells[0].type, c.type);
        EXPECT_EQ(cells[0].code, c.code);
    }
    // The one-decimal rows of a building follow the two-decimal ones: none is numbered 6, 9 or 10.
    for (qint64 v : {11474, 11478, 11482, 11486, 11490}) {
        const int n = indicator(v)->num.toInt();
        EXPECT_TRUE(n != 6 && n != 9 && n != 10) << v;
    }
}

TEST_F(MetadataTest, CellsKnownByNumber)
{
    // The organisation's type and kind travel in the cells of section 1's rows 5 and 6.
    const struct {
        qint64 cell;
        qint64 pok;
    } cases[] = {{7394, 7392}, {7398, 7396}, {12706, 12704}};
    for (const auto& c : cases)
        EXPECT_EQ(value("select pok_version from tbl_table_cells where cell_version = :C", {{"C", c.cell}}).toLongLong(), c.pok) << c.cell;
    // 12706 is the only cell of the suppliers' table: every other cell of "S10" reaches the upper grid.
    EXPECT_EQ(value("select list(c.cell_version) from tbl_table_cells c join tbl_table_columns col on col.column_ver = c.column_version "
                    "where col.table_ver = 12694")
                  .toString(),
              "12706");
}

TEST_F(MetadataTest, TotalRowsOfTheFacilityTablesComeFirst)
{
    // The total rows: created by the fill with kind 9001, never renumbered, so first in row order.
    for (const auto& [total, added, table] : {std::tuple{42736, 14880, 14856}, std::tuple{42620, 18042, 18018}}) {
        SCOPED_TRACE(total);
        const auto t = indicator(total);
        const auto a = indicator(added);
        ASSERT_TRUE(t.has_value());
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(t->tableVersion, table);
        EXPECT_EQ(a->tableVersion, table);
        EXPECT_EQ(t->title, 0);
        EXPECT_TRUE(t->num.isEmpty());
        EXPECT_EQ(value("select min(\"ORDER\") from tbl_pok where table_ver = :T and \"VERSION\" <> :A", {{"T", table}, {"A", added}}).toInt(),
                  t->order);
        EXPECT_LT(t->order, 1); // added rows are numbered from 1
        // Exported cells: one per value column for the total and for the added rows.
        EXPECT_EQ(cellsOf(total).size(), 8);
        EXPECT_EQ(cellsOf(added).size(), 8);
    }
    EXPECT_EQ(str(value("select name from tbl_kind_org where id = 9001")), QString::fromUtf8("Суммарно"));
}

TEST_F(MetadataTest, AddedRowIndicatorsHaveACellInEveryColumnAndAreNotFilledIn)
{
    const struct {
        qint64 pok;
        const char* section;
        int orderInPok; // -1: not an indicator row of the section (the fill would create it)
        int leadingRows; // indicator rows before the added rows
    } cases[] = {
        {7720, "S2", 2, 2}, {11062, "S6", 2, 2}, {8006, "S3", -1, 1}, {12704, "S10", -1, 0}, {41668, "S13_TUR", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pok);
        const auto cells = cellsOf(c.pok);
        ASSERT_FALSE(cells.isEmpty());
        const qint64 table = cells[0].tableVersion;
        EXPECT_EQ(cells.size(), columnCount(table));
        EXPECT_EQ(str(value("select r.name_sys from tbl_razdel_tables t join tbl_razdel r on r.razdel_ver = t.razdel_ver "
                            "where t.table_version = :T",
                            {{"T", table}})),
                  QString(c.section));
        const auto i = indicator(c.pok);
        if (c.orderInPok < 0) {
            EXPECT_FALSE(i.has_value());
        } else {
            ASSERT_TRUE(i.has_value());
            EXPECT_EQ(i->order, c.orderInPok);
        }
        // The rows a new passport starts with (sections 2 and 6 never create "ORDER" 2).
        EXPECT_EQ(value("select count(*) from tbl_pok where table_ver = :T and \"VERSION\" <> :P and \"ORDER\" <> 2",
                        {{"T", table}, {"P", c.pok}})
                      .toInt(),
                  c.leadingRows);
    }
    // With its one indicator row in place the first licence is "01": that row is the title "Вид деятельности".
    const auto s3 = indicatorAt("S3", 0);
    ASSERT_TRUE(s3.has_value());
    EXPECT_EQ(s3->title, 1);
}

// ------------------------------------------------ rows chosen by order or number

TEST_F(MetadataTest, DictionaryRowsMatchTheirEditorsAndTheReports)
{
    // section, "ORDER", printed number read by the report, dictionary code of the row's cell.
    const struct {
        const char* section;
        int order;
        const char* num;
        qint64 code;
    } cases[] = {
        {"S7", 0, "01", 5}, {"S7", 1, "02", 6},
        {"S8", 1, "02", 7}, {"S8", 2, "03", 20}, {"S8", 6, "07", 5}, {"S8", 7, "08", 6},
        {"S8", 16, "17", 3}, {"S8", 17, "18", 3}, {"S8", 18, "19", 3}, {"S8", 19, "20", 3}, {"S8", 20, "21", 3},
        {"S8", 21, "22", 3}, {"S8", 22, "23", 3}, {"S8", 23, "24", 3}, {"S8", 24, "25", 3}, {"S8", 27, "28", 3},
        {"S8", 25, "26", 8}, {"S8", 26, "27", 8},
        {"S11_CULT", 5, "06", 3}, {"S11_CULT", 6, "07", 3}, {"S11_CULT", 10, "11", 3},
        {"S11_EDUX", 6, "07", 3},
        {"S11_TUR", 2, "03", 3},
        {"S11_RDM", 3, "04", 3}, {"S11_RDM", 18, "18", 3}, {"S11_RDM", 19, "19", 3}, {"S11_RDM", 20, "20", 3},
        {"S11_RDM", 21, "21", 3}, {"S11_RDM", 22, "22", 3},
        {"S12_CULT", 10, "11", 3},
        {"S12_TUR", 6, "07", 21},
        {"S13_EDUX", 5, "06", 3}, {"S13_EDUX", 7, "08", 3},
        {"S13_CULT", 4, "05", 3}, {"S14_CULT", 4, "05", 3}, {"S16_CULT", 7, "08", 3},
    };
    QMap<QString, QSet<int>> listed;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + std::to_string(c.order));
        listed[c.section].insert(c.order);
        const auto i = indicatorAt(c.section, c.order);
        ASSERT_TRUE(i.has_value());
        EXPECT_EQ(i->num, QString(c.num));
        EXPECT_EQ(i->title, 0);
        const auto cells = cellsOf(i->version);
        ASSERT_EQ(cells.size(), 1);
        EXPECT_EQ(cells[0].type, 5); // dictionary only
        EXPECT_EQ(cells[0].code, c.code);
    }
    // In these sections no other row carries a dictionary: it would show an empty cell.
    for (auto it = listed.begin(); it != listed.end(); ++it) {
        for (const auto& i : indicators()) {
            if (i.section != it.key() || i.title || it.value().contains(i.order) || (i.section == "S13_EDUX" && i.tableVersion != 17972))
                continue;
            for (const auto& cell : cellsOf(i.version))
                EXPECT_EQ(cell.code, 0) << i.section.toStdString() << " order " << i.order;
        }
    }
}

TEST_F(MetadataTest, RowsWithTheirOwnChecksExistAsValueRows)
{
    // Rows that the frames type-check or treat by printed number: a number (2) or free text (4).
    const struct {
        const char* section;
        const char* num;
        int type;
    } cases[] = {
        {"S7", "03", 2},
        {"S8", "01", 4},
        {"S11_HEAL", "03", 2}, {"S12_HEAL", "03", 2}, {"S13_HEAL", "01", 2}, {"S13_HEAL", "04", 2}, {"S13_HEAL", "05", 2},
        {"S14_HEAL", "05", 2}, {"S15_CULT", "03", 2}, {"S12_EDUX", "07", 2}, {"S12_EDUX", "08", 2},
        {"S11_WELF", "02", 2}, {"S11_EDUX", "04", 2}, {"S13_EDUX", "03", 2}, {"S13_EDUX", "05", 2}, {"S16_CULT", "07", 2},
        {"S11_RDM", "02", 2}, {"S11_RDM", "03", 2},
        {"S11_TUR", "01", 4}, {"S11_TUR", "04", 4}, {"S11_TUR", "05", 4}, {"S11_TUR", "14", 4},
        {"S11_TUR", "06", 2}, {"S11_TUR", "07", 2}, {"S11_TUR", "08", 2}, {"S11_TUR", "12", 2},
        {"S12_TUR", "01", 4}, {"S12_TUR", "02", 4}, {"S12_TUR", "03", 4}, {"S12_TUR", "16", 4},
        {"S12_TUR", "04", 2}, {"S12_TUR", "05", 2}, {"S12_TUR", "06", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.num);
        const auto i = indicatorNumbered(c.section, c.num, QString(c.section) == "S13_EDUX" ? 17972 : 0);
        ASSERT_TRUE(i.has_value());
        EXPECT_EQ(i->title, 0);
        const auto cells = cellsOf(i->version);
        ASSERT_EQ(cells.size(), 1);
        EXPECT_EQ(cells[0].type, c.type);
    }
    // Accommodation rows checked by order: whole numbers and two-decimal numbers.
    for (int order : {1, 8, 9, 12, 5, 6, 7, 11}) {
        const auto i = indicatorAt("S11_TUR", order);
        ASSERT_TRUE(i.has_value()) << order;
        EXPECT_EQ(cellsOf(i->version).value(0).type, 2) << order;
    }
}

TEST_F(MetadataTest, GroupRowsAndTheirMembersExist)
{
    // Rows summed by the totals, and the rows locked or stepped over: they must exist, and
    // the summed ones must be value rows.
    const struct {
        const char* section;
        QList<int> valueRows;
        QList<int> otherRows; // locked or stepped over; may be titles
    } cases[] = {
        {"S5", {0, 2, 8, 25, 4, 5, 7, 10, 12, 13, 14, 15, 19, 22, 23, 27, 32, 33, 34, 40}, {1, 3, 9, 26}},
        {"S4_UNIVERSAL", {0, 2, 5, 20, 30, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 32},
         {1, 3, 6, 21, 31}},
        {"S12_TUR", {9, 11, 12, 14, 15}, {10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        for (int o : c.valueRows) {
            const auto i = indicatorAt(c.section, o);
            ASSERT_TRUE(i.has_value()) << o;
            EXPECT_EQ(i->title, 0) << o;
            EXPECT_EQ(cellsOf(i->version).size(), columnCount(i->tableVersion)) << o;
        }
        for (int o : c.otherRows)
            EXPECT_TRUE(indicatorAt(c.section, o).has_value()) << o;
    }
    // Section 5 shows the budget article code of its printed row number: the group rows and the
    // last one carry the codes of their budget lines.
    for (const auto& [order, code] :
         std::initializer_list<std::pair<int, const char*>>{{0, "200"}, {2, "210"}, {8, "220"}, {25, "300"}, {27, "310"}, {40, "290"}})
        EXPECT_EQ(str(value("select a.article_code from tbl_pok p join tbl_razdel_tables t on t.table_version = p.table_ver "
                            "join tbl_razdel r on r.razdel_ver = t.razdel_ver join tbl_article_codes a on a.str_num = p.str_num "
                            "where r.name_sys = 'S5' and p.\"ORDER\" = :O",
                            {{"O", order}})),
                  QString(code))
            << order;
}

// ------------------------------------------------------------------- cells

TEST_F(MetadataTest, EveryCellNamesAColumnAndAnIndicatorOfTheSameTable)
{
    // A cell of an indicator row lies in the indicator's own table; a cell of an
    // added-row indicator (no TBL_POK row) in its section's table.
    EXPECT_EQ(value("select count(*) from tbl_table_cells c left join tbl_table_columns col on col.column_ver = c.column_version "
                    "where col.column_ver is null")
                  .toInt(),
              0);
    EXPECT_EQ(value("select count(*) from tbl_table_cells c join tbl_table_columns col on col.column_ver = c.column_version "
                    "join tbl_pok p on p.\"VERSION\" = c.pok_version where p.table_ver <> col.table_ver")
                  .toInt(),
              0);
    const auto orphans = rows("select distinct c.pok_version from tbl_table_cells c "
                              "where not exists (select 1 from tbl_pok p where p.\"VERSION\" = c.pok_version) order by 1");
    QList<qint64> added;
    for (const auto& r : orphans)
        added << r[0].toLongLong();
    EXPECT_EQ(added, (QList<qint64>{8006, 12704, 41668}));
    // Title rows have no cells; an indicator has at most one cell per column.
    EXPECT_EQ(value("select count(*) from tbl_table_cells c join tbl_pok p on p.\"VERSION\" = c.pok_version where p.title = 1").toInt(), 0);
    EXPECT_EQ(value("select count(*) from (select pok_version, column_version from tbl_table_cells "
                    "group by 1, 2 having count(*) > 1)")
                  .toInt(),
              0);
    // Every value row of a one-column table has its cell: the value lists join one cell per row.
    EXPECT_EQ(value("select count(*) from tbl_pok p where p.title = 0 "
                    "and (select count(*) from tbl_table_columns col where col.table_ver = p.table_ver) = 1 "
                    "and not exists (select 1 from tbl_table_cells c where c.pok_version = p.\"VERSION\")")
                  .toInt(),
              0);
}

TEST_F(MetadataTest, CellTypesAndDictionaryCodesAreConsistent)
{
    EXPECT_EQ(value("select count(*) from tbl_table_cells where \"TYPE\" not in (2, 3, 4, 5)").toInt(), 0);
    // Dictionary codes only on dictionary-only cells, and only codes that the sections know.
    EXPECT_EQ(value("select count(*) from tbl_table_cells where (\"TYPE\" = 5) <> (sprav_code is not null)").toInt(), 0);
    EXPECT_EQ(value("select count(*) from tbl_table_cells where sprav_code not in (3, 5, 6, 7, 8, 17, 18, 19, 20, 21)").toInt(), 0);
    // A row is dictionary-only by the first cell of its indicator: an indicator's cells are
    // either all dictionary-only or none, or typing into its other columns would be refused.
    EXPECT_EQ(value("select count(*) from (select pok_version from tbl_table_cells group by 1 "
                    "having min(case when \"TYPE\" = 5 then 1 else 0 end) <> max(case when \"TYPE\" = 5 then 1 else 0 end))")
                  .toInt(),
              0);
    // Identifiers of sections, tables, columns, indicators and cells are all distinct.
    EXPECT_EQ(value("select count(*) - count(distinct id) from ("
                    "select razdel_ver id from tbl_razdel union all select table_version from tbl_razdel_tables "
                    "union all select column_ver from tbl_table_columns union all select \"VERSION\" from tbl_pok "
                    "union all select cell_version from tbl_table_cells)")
                  .toInt(),
              0);
}

// ----------------------------------------------------------- section tables

TEST_F(MetadataTest, SectionTablesHaveTheirKeysGeneratorsAndForeignKeys)
{
    const QStringList noName = {"S3", "S11_FKS", "S13_EDUX_2"};
    QStringList tables = kSectionTables;
    tables << "LANDS" << "BUILDINGS";
    for (const QString& t : tables) {
        SCOPED_TRACE(t.toStdString());
        const bool owned = t == "LANDS" || t == "BUILDINGS";
        const QString key = t == "LANDS" ? "LAND_ID" : t == "BUILDINGS" ? "BUILDING_ID" : t + "_ID";
        const QString gen = t == "LANDS" ? "GEN_LAND_ID" : t == "BUILDINGS" ? "GEN_BULDINGS_ID" : "GEN_" + t + "_ID";
        QSet<QString> columns;
        for (const auto& r : rows("select rdb$field_name from rdb$relation_fields where rdb$relation_name = :T", {{"T", t}}))
            columns << str(r[0]);
        ASSERT_FALSE(columns.isEmpty());
        QStringList expected = {key, "PASSPORT_ID"};
        if (!owned) {
            expected << "NUM_ROW" << "ORDR" << "FIXED" << "POK_VERSION" << "TABLE_VERSION";
            if (!noName.contains(t))
                expected << "POK_NAME";
        }
        for (const QString& c : expected)
            EXPECT_TRUE(columns.contains(c)) << c.toStdString();
        EXPECT_EQ(columns.contains("POK_NAME"), !noName.contains(t) && !owned);
        EXPECT_EQ(value("select count(*) from rdb$generators where rdb$generator_name = :G", {{"G", gen}}).toInt(), 1);
        // The primary key is the key column alone.
        EXPECT_EQ(str(value("select list(trim(s.rdb$field_name)) from rdb$relation_constraints c "
                            "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                            "where c.rdb$relation_name = :T and c.rdb$constraint_type = 'PRIMARY KEY'",
                            {{"T", t}})),
                  key);
        // One foreign key to PASSPORTS, on PASSPORT_ID alone, that does not cascade.
        const auto fks = rows("select trim(s.rdb$field_name), trim(ref.rdb$delete_rule), "
                              "(select count(*) from rdb$index_segments s2 where s2.rdb$index_name = c.rdb$index_name) "
                              "from rdb$relation_constraints c "
                              "join rdb$ref_constraints ref on ref.rdb$constraint_name = c.rdb$constraint_name "
                              "join rdb$relation_constraints pk on pk.rdb$constraint_name = ref.rdb$const_name_uq "
                              "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                              "where c.rdb$relation_name = :T and c.rdb$constraint_type = 'FOREIGN KEY' "
                              "and pk.rdb$relation_name = 'PASSPORTS'",
                              {{"T", t}});
        ASSERT_EQ(fks.size(), 1);
        EXPECT_EQ(str(fks[0][0]), QString("PASSPORT_ID"));
        EXPECT_EQ(str(fks[0][1]), QString("RESTRICT"));
        EXPECT_EQ(fks[0][2].toInt(), 1);
        // Rights of the role USERS: read and write on the table, use of its generator.
        EXPECT_EQ(str(value("select list(trim(rdb$privilege), '') from (select distinct rdb$privilege from rdb$user_privileges "
                            "where rdb$user = 'USERS' and rdb$relation_name = :T order by 1)",
                            {{"T", t}})),
                  QString("DISU"));
        EXPECT_EQ(value("select count(*) from rdb$user_privileges where rdb$user = 'USERS' and rdb$relation_name = :G "
                        "and rdb$privilege = 'G'",
                        {{"G", gen}})
                      .toInt(),
                  1);
    }
    for (const char* t : {"TBL_RAZDEL", "TBL_RAZDEL_TABLES", "TBL_POK", "TBL_TABLE_COLUMNS", "TBL_TABLE_CELLS", "IMP_TABLE_ATTR"})
        EXPECT_EQ(str(value("select list(trim(rdb$privilege), '') from rdb$user_privileges where rdb$user = 'USERS' and rdb$relation_name = :T",
                            {{"T", QString(t)}})),
                  QString("S"))
            << t;
    // The data module reads the cell types as they are.
    EXPECT_GT(rows("select pok_version,type from  tbl_table_cells").size(), 0);
}

TEST_F(MetadataTest, APassportIsDeletedTableByTableWhateverTheOrder)
{
    // The passport editor deletes the rows of every table that refers to PASSPORTS, one
    // table per transaction in the order the system tables give, then the passport.
    conn.executeImmediate("insert into org (org_id, org_name, soc_system_id) values (1, 'Org', 1)");
    const auto refTables = rows("select trim(c.rdb$relation_name), trim(s.rdb$field_name) from rdb$relation_constraints c "
                                "join rdb$ref_constraints ref on ref.rdb$constraint_name = c.rdb$constraint_name "
                                "join rdb$relation_constraints pk on pk.rdb$constraint_name = ref.rdb$const_name_uq "
                                "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                                "where c.rdb$constraint_type = 'FOREIGN KEY' and pk.rdb$relation_name = 'PASSPORTS'");
    ASSERT_GE(refTables.size(), kSectionTables.size() + 2);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as given");
        const qint64 id = reversed ? 2 : 1;
        conn.executeImmediate(QString("insert into passports (passport_id, org_id, present_year, schema_id) values (%1, 1, 2013, 1)").arg(id));
        // A land plot and a building with an indicator row each, one row in every section table.
        conn.executeImmediate(QString("insert into lands (passport_id, land_name, ordr) values (%1, 'L', 0)").arg(id));
        conn.executeImmediate(QString("insert into buildings (passport_id, building_name, ordr) values (%1, 'B', 0)").arg(id));
        for (const QString& t : kSectionTables) {
            if (t == "S7")
                conn.executeImmediate(QString("insert into s7 (passport_id, land_id, ordr) select %1, land_id, 0 from lands where passport_id = %1").arg(id));
            else if (t == "S8")
                conn.executeImmediate(
                    QString("insert into s8 (passport_id, building_id, ordr) select %1, building_id, 0 from buildings where passport_id = %1").arg(id));
            else
                conn.executeImmediate(QString("insert into %1 (passport_id, ordr) values (%2, 0)").arg(t).arg(id));
        }
        auto order = refTables;
        if (reversed)
            std::reverse(order.begin(), order.end());
        for (const auto& r : order) {
            db::ScopedTransaction t(&conn);
            db::Dataset del(&conn, t.get());
            del.setSQL(QString("delete from %1 where %2 = :ID").arg(str(r[0]), str(r[1])));
            del.setParam("ID", id);
            del.execSQL();
            t.commit();
        }
        conn.executeImmediate(QString("delete from passports where passport_id = %1").arg(id));
        EXPECT_EQ(value("select count(*) from passports where passport_id = :ID", {{"ID", id}}).toInt(), 0);
        for (const QString& t : kSectionTables)
            EXPECT_EQ(value(QString("select count(*) from %1").arg(t)).toInt(), 0) << t.toStdString();
    }
}

TEST_F(MetadataTest, TheImportMapsEveryAttributeOfTheExchangeFile)
{
    // 23 attributes per branch: the title section's two and the organisation card's 21.
    EXPECT_EQ(value("select count(*) from imp_table_attr").toInt(), 7 * 23);
    EXPECT_EQ(value("select count(distinct \"VERSION\") from imp_table_attr").toInt(), 7 * 23);
    const struct {
        int version;
        const char* table;
        const char* field;
    } cases[] = {
        {7088, "PASSPORTS", "REG_PASP_HOLDER_ID"}, {7080, "ORG", "SOC_SYSTEM_ID"}, {41493, "ORG", "SOC_SYSTEM_ID"},
        {6906, "ADDRESS", "J_STREET"}, {6904, "ADDRESS", "J_HOUSE"}, {7066, "ADDRESS", "F_ZIP"}, {41503, "ORG", "OKPO_CODE"},
    };
    for (const auto& c : cases) {
        const auto r = rows("select table_name, field_name from imp_table_attr where \"VERSION\" = :V", {{"V", c.version}});
        ASSERT_EQ(r.size(), 1) << c.version;
        EXPECT_EQ(str(r[0][0]), QString(c.table)) << c.version;
        EXPECT_EQ(str(r[0][1]), QString(c.field)) << c.version;
    }
}

} // namespace
