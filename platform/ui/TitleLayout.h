#pragma once
// Multi-level column titles: "Group|Sub|3" has three levels. Neighbouring columns
// whose titles begin with the same levels share one spanning cell for them; the
// last level of a title (its leaf) is never shared and reaches down to the bottom
// row. Used by the grid's title painting and by the exports.
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

struct TitleCell {
    int row = 0;      // level, from 0 at the top
    int column = 0;   // first column (index into the titles given)
    int rowSpan = 1;
    int columnSpan = 1;
    QString text;     // the level's text, trimmed
    bool leaf = false;
};

struct TitleLayout {
    int rows = 0;              // number of levels of the deepest title
    QList<TitleCell> cells;    // top to bottom, left to right
    // The cell that covers (row, column), or nullptr.
    const TitleCell* cellAt(int row, int column) const;
};

// Splits a title into its levels at "|", each trimmed.
QStringList titleLevels(const QString& title);

// Lays out the titles of the columns shown, in their order.
TitleLayout buildTitleLayout(const QStringList& titles);

} // namespace ui
