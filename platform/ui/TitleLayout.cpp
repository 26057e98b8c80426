/*
 * Splits each column title at "|" into trimmed levels and lays the cells out row by row, scanning
 * each level left to right. A non-leaf level gives one cell spanning the run of following columns
 * that share every level up to it. A leaf gives a one-column cell that reaches down to the last
 * row. cellAt finds the cell covering a grid position by linear search.
 */
#include "TitleLayout.h"

#include <algorithm>

namespace ui {

const TitleCell* TitleLayout::cellAt(int row, int column) const
{
    for (const TitleCell& c : cells) {
        if (row >= c.row && row < c.row + c.rowSpan && column >= c.column && column < c.column + c.columnSpan)
            return &c;
    }
    return nullptr;
}

QStringList titleLevels(const QString& title)
{
    QStringList levels = title.split(QLatin1Char('|'));
    for (QString& l : levels)
        l = l.trimmed();
    return levels;
}

namespace {

// True when columns a and b share their levels 0..level (neither as a leaf).
bool sharePrefix(const QList<QStringList>& levels, int a, int b, int level)
{
    const QStringList& la = levels[a];
    const QStringList& lb = levels[b];
    // A leaf never joins a span, so "A|B" and "A" share nothing: level 0 is the leaf of the second
    // title.
    if (level >= la.size() - 1 || level >= lb.size() - 1)
        return false;
    for (int i = 0; i <= level; ++i) {
        if (la[i] != lb[i])
            return false;
    }
    return true;
}

} // namespace

TitleLayout buildTitleLayout(const QStringList& titles)
{
    TitleLayout layout;
    QList<QStringList> levels;
    for (const QString& t : titles) {
        levels.append(titleLevels(t));
        layout.rows = std::max(layout.rows, int(levels.last().size()));
    }
    const int n = int(titles.size());
    for (int level = 0; level < layout.rows; ++level) {
        int col = 0;
        while (col < n) {
            const QStringList& l = levels[col];
            if (level >= l.size()) { // covered by the leaf above
                ++col;
                continue;
            }
            TitleCell cell;
            cell.row = level;
            cell.column = col;
            cell.text = l[level];
            if (level == l.size() - 1) {
                cell.leaf = true;
                // With three rows, the leaf of "X|Y" sits at level 1 and gets rowSpan 3 - 1 = 2.
                cell.rowSpan = layout.rows - level;
                ++col;
            } else {
                int end = col + 1;
                while (end < n && sharePrefix(levels, col, end, level))
                    ++end;
                cell.columnSpan = end - col;
                col = end;
            }
            layout.cells.append(cell);
        }
    }
    return layout;
}

} // namespace ui
