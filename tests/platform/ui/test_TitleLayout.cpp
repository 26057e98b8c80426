// Multi-level titles: "|" splits a title into levels; neighbours that begin with
// the same levels share a spanning cell; a leaf reaches down to the bottom row.
#include "platform/ui/TitleLayout.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// One expected cell as "row,column,rowSpan,columnSpan:text".
QString describe(const TitleCell& c)
{
    return QStringLiteral("%1,%2,%3,%4:%5").arg(c.row).arg(c.column).arg(c.rowSpan).arg(c.columnSpan).arg(c.text);
}

// Cells are listed in the layout's own order, so comparing the lists checks that order as well as
// each cell.
QStringList describe(const TitleLayout& l)
{
    QStringList out;
    for (const TitleCell& c : l.cells)
        out << describe(c);
    return out;
}

struct Case {
    const char* name;
    QStringList titles;
    int rows;
    // The expected cells, in order, each written as describe gives it.
    QStringList cells;
};

TEST(TitleLayout, LevelsSpansAndLeaves)
{
    // In the third case "Расходы" heads the first two columns, so its cell spans two columns;
    // "Номер строки| 3" has only two levels in a three-row layout, so its leaf "3" starts on row 1
    // and spans rows 1 and 2.
    const QList<Case> cases = {
        {"single level titles stay side by side", {"A", "A"}, 1, {"0,0,1,1:A", "0,1,1,1:A"}},
        {"levels are trimmed", {"Наименование показателя| 1"}, 2,
         {"0,0,1,1:Наименование показателя", "1,0,1,1:1"}},
        {"shared first level spans, different second levels do not",
         {"Расходы|Всего|4", "Расходы|Бюджет|5", "Номер строки| 3"}, 3,
         {"0,0,1,2:Расходы", "0,2,1,1:Номер строки", "1,0,1,1:Всего", "1,1,1,1:Бюджет", "1,2,2,1:3", "2,0,1,1:4",
          "2,1,1,1:5"}},
        {"the same text apart does not join", {"A|1", "B|2", "A|3"}, 2,
         {"0,0,1,1:A", "0,1,1,1:B", "0,2,1,1:A", "1,0,1,1:1", "1,1,1,1:2", "1,2,1,1:3"}},
        {"a shallower title's leaf fills the rows below it", {"Поле", "Группа|Подгруппа|7"}, 3,
         {"0,0,3,1:Поле", "0,1,1,1:Группа", "1,1,1,1:Подгруппа", "2,1,1,1:7"}},
        {"a leaf never joins a group of the same text", {"A|B", "A|B|C"}, 3,
         {"0,0,1,2:A", "1,0,2,1:B", "1,1,1,1:B", "2,1,1,1:C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TitleLayout l = buildTitleLayout(c.titles);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(describe(l), c.cells);
    }
}

TEST(TitleLayout, CellAtFindsTheCoveringCell)
{
    // "Итого" is shared by columns 0 and 1; the third title has two levels, so its leaf covers
    // rows 1 and 2 of column 2.
    const TitleLayout l = buildTitleLayout({"Итого|Год|1", "Итого|Квартал|2", "Номер| 3"});
    ASSERT_NE(l.cellAt(0, 1), nullptr);
    EXPECT_EQ(l.cellAt(0, 1)->text, QStringLiteral("Итого"));
    EXPECT_EQ(l.cellAt(2, 2)->text, QStringLiteral("3")); // the leaf reaches the bottom
    // The layout has rows 0 to 2 only, so row 3 has no cell.
    EXPECT_EQ(l.cellAt(3, 0), nullptr);
}

} // namespace
