#pragma once
// The column table of a DataGrid: one struct per column, declared as a list by the
// frame that owns the grid, plus the arguments its hooks receive.
#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>
#include <QVariant>
#include <functional>

class QPainter;

namespace db {
class Dataset;
}

namespace ui {

class DataGrid;

enum class ColumnKind {
    Text,     // the field's display text, edited as text
    CheckBox, // a check box: checkedValue / uncheckedValue
    Lookup,   // a drop-down over lookupList: shows lookupDisplayField, stores lookupKeyField
};

enum class FooterKind { None, Text, Sum, Count };

// A titled column of a drop-down list (a lookup column's or a lookup box's).
struct DropDownColumn {
    QString field;
    QString title;
    // Pixels; 0: fitted to the contents. A user's resize stays within min and
    // max (0: no limit).
    int width = 0;
    int minWidth = 0;
    int maxWidth = 0;
};

// What a column's update-data hook receives when a typed value is about to be
// stored in its field. The hook may change the text or value, or refuse it.
struct UpdateDataArgs {
    DataGrid* grid = nullptr;
    int column = -1;       // grid column position
    int row = -1;          // dataset row
    QString text;          // the typed text (check box, lookup: the value as text)
    QVariant value;        // the value to store when useText is false
    bool useText = true;   // true: the field gets text (setAsString), false: value
    bool accept = true;    // false: refused, the field keeps its old value
};

// Colours and font of one cell, asked before it is painted.
struct CellParams {
    const DataGrid* grid = nullptr;
    int row = -1;          // dataset row
    int column = -1;       // grid column position
    QString text;          // the text to paint
    QColor background;
    QColor foreground;
    QFont font;
    Qt::Alignment alignment;
    bool selected = false;
    bool focused = false;  // the grid's current cell
    // A field of the painted row (the dataset's cursor does not move).
    QVariant value(const QString& field) const;
    QString displayText(const QString& field) const;
};

// Arguments of the draw hook, called after the grid painted a cell its own way.
struct DrawCellArgs {
    QPainter* painter = nullptr;
    QRect rect;            // the cell
    int row = -1;          // dataset row
    int column = -1;       // grid column position
    const DataGrid* grid = nullptr;
    QStyleOptionViewItem option;
    bool selected = false;
    bool focused = false;
    QVariant value(const QString& field) const;
    QString displayText(const QString& field) const;
    // The row across all visible columns, in the same coordinates as rect.
    QRect rowRect() const;
};

// One grid column. Declare a frame's columns as an initializer list:
//   grid->setColumns({
//       {.field = "FIXED", .visible = false},
//       {.field = "POK_NAME", .title = "Наименование показателя| 1", .width = 200,
//        .minWidth = 200, .maxWidth = 450, .readOnly = true, .toolTips = true},
//   });
struct GridColumn {
    QString field{};                 // the dataset field shown
    QString title{};                 // levels separated by "|" ("Group|Sub|3")
    int width = 64;
    int minWidth = 0;              // 0: no minimum
    int maxWidth = 0;              // 0: no maximum
    QString minWidthText{};          // the column is never narrower than this text in the grid's font
    Qt::Alignment alignment = {};  // 0: numbers right, other values left
    bool visible = true;
    bool readOnly = false;
    bool toolTips = false;         // the cell's whole text as tool tip
    bool wordWrap = false;
    ColumnKind kind = ColumnKind::Text;
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    db::Dataset* lookupList = nullptr; // Lookup: the list of choices
    QString lookupKeyField{};        // Lookup: key field of the list
    QString lookupDisplayField{};    // Lookup: text field of the list
    QList<DropDownColumn> lookupColumns{}; // Lookup: the drop-down's titled columns (none: the text alone)
    int lookupListWidth = 0;         // Lookup: the drop-down's least width (0: as its columns)
    int lookupRows = 0;              // Lookup: rows shown at a time (0: the box's default)
    bool lookupSortable = false;     // Lookup: a click on a title sorts the drop-down
    bool lookupOpensOnEdit = false;  // Lookup: the drop-down opens as soon as the cell is edited
    bool editButton = false;       // a "..." button in the cell editor runs onEditButtonClick
    QKeySequence editButtonShortcut{}; // the same from the keyboard in this column
    FooterKind footerKind = FooterKind::None;
    QString footerText{};            // FooterKind::Text
    QString titleHint{};             // tool tip of the title
    std::function<void(UpdateDataArgs&)> onUpdateData{};
    std::function<void(CellParams&)> onGetCellParams{};
    std::function<void(DataGrid&)> onEditButtonClick{};
};

} // namespace ui
