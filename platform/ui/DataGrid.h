#pragma once
// The data grid of every list and section of the program: a db::Dataset shown
// through a column table (GridColumn), with multi-level titles, frozen columns,
// fitting to the width, per-cell colour/font and draw hooks, Tab and Enter moving
// between cells, a read-only switch, update-data hooks that can refuse a typed
// value, check-box and lookup columns, several selected rows, footers, a find
// dialog, a context menu and export as XLS, RTF or HTML.
//
// Rows are the dataset's rows; the grid's current row is the dataset's current row
// (moving in the grid moves the dataset, which posts a pending edit by its own
// rule). A post stopped by db::SilentAbort keeps the grid on its row.
#include "GridColumn.h"
#include "GridExport.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QWidget>
#include <functional>

class QMenu;
class QTableView;
class QKeyEvent;

namespace db {
class Dataset;
}

namespace ui {

class DataGridModel;
class GridView;
class GridFooter;
class GridFindDialog;

struct GridOptions {
    bool readOnly = false;         // no cell can be edited
    bool tabs = true;              // Tab / Shift+Tab move between cells
    bool enterAsTab = true;        // Enter moves like Tab
    bool rowSelect = false;        // the whole row is highlighted
    bool multiSelect = false;      // several rows can be selected
    bool fitColumns = false;       // column widths follow the grid's width
    int frozenColumns = 0;         // leftmost columns (hidden ones counted) that stay when scrolling sideways
    bool indicator = true;         // the row indicator at the left
    bool rowHeightFollowsText = false; // rows grow with word-wrapped text
    bool sortOnTitleClick = false; // a title click sorts the rows in memory (Ctrl: several columns)
    bool showFooter = false;       // the footer row under the grid
    bool findDialog = true;        // Ctrl+F opens the find dialog (a column's edit-button shortcut wins)
    bool cancelOnExit = true;      // leaving the grid cancels an untouched inserted row
    int titleHeight = 0;           // minimum height of the title area, 0: by the text
    int rowHeight = 0;             // 0: by the font
    bool columnLines = true;
    bool rowLines = true;
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const;

    // The column table, in grid positions (hidden columns count).
    void setColumns(const QList<GridColumn>& columns);
    int columnCount() const;
    GridColumn& column(int position);
    const GridColumn& column(int position) const;
    int columnIndex(const QString& field) const;   // -1 when no column shows the field
    // After changing columns through column(): titles, widths, visibility, lookups.
    void columnsChanged();
    void setColumnTitle(int position, const QString& title);
    // Several titles (position -> title) with the header laid out once.
    void setColumnTitles(const QMap<int, QString>& titles);
    void setColumnVisible(int position, bool visible);

    void setOptions(const GridOptions& options);
    const GridOptions& options() const { return options_; }

    void setReadOnly(bool v);
    bool readOnly() const;

    // The focused column and its field.
    int selectedColumn() const;
    void setSelectedColumn(int position);
    QString selectedField() const;
    void setSelectedField(const QString& field);

    // Selected rows (dataset rows, ascending); with multiSelect off, the current row.
    QList<int> selectedRows() const;
    void selectRows(const QList<int>& datasetRows);
    void clearSelection();

    // Dataset rows in the order the grid shows them (sorted or not).
    QList<int> rowOrder() const;
    // The text a cell shows, by dataset row.
    QString cellText(int datasetRow, int position) const;
    // The text a cell is painted with: cellText as the column's and the grid's
    // onGetCellParams hooks leave it (given text: the cell's own).
    QString shownText(int datasetRow, int position, const QString& text) const;
    QVariant cellValue(int datasetRow, int position) const;

    // Sorting in memory: (position, ascending); empty: the dataset's order.
    void setSortOrder(const QList<QPair<int, bool>>& order);
    QList<QPair<int, bool>> sortOrder() const;

    // Footer text of a column (FooterKind Text, Sum or Count).
    QString footerText(int position) const;

    // Hooks. onGetCellParams runs for every painted cell after the column's own.
    std::function<void(CellParams&)> onGetCellParams;
    // Runs after the grid painted a cell its own way (paint over it, e.g. a title row).
    std::function<void(DrawCellArgs&)> onDrawColumnCell;
    // A key pressed in the grid or its cell editor; true swallows it.
    std::function<bool(QKeyEvent*)> onKeyDown;
    // Heading rows (by dataset row): each is one cell across the visible columns, so
    // that its text is drawn whole, with no column line through it. Unset: none.
    // The grid asks again whenever its rows or columns change; updateRowSpans asks
    // at once.
    std::function<bool(int row)> rowSpansColumns;
    void updateRowSpans();
    // Whether one cell (dataset row, grid column) may be edited, asked after the
    // grid's and the column's own read-only settings; false: no editor opens and a
    // typed value is not stored. Unset: every editable column's cells are editable.
    // A rule of the grid only: the program's own writes through the dataset never meet it.
    std::function<bool(int row, int column)> onCellEditable;

    // The grid's context menu (the owner's actions); nullptr: none.
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const { return contextMenu_; }

    // Find: moves to the next cell (after the current one) whose text contains
    // (or equals) text; column -1 searches every visible column.
    bool findNext(const QString& text, int column = -1, bool wholeCell = false, bool caseSensitive = false,
                  bool backwards = false);
    void showFindDialog();

    // Export of all rows and visible columns, each cell as shown (throws
    // std::runtime_error when the file cannot be written).
    ExportTable exportTable() const;
    void exportToFile(ExportFormat format, const QString& path) const;
    // Asks for a file (proposedName with the format's extension) through the
    // dialog seam and writes it; false when cancelled.
    bool exportWithDialog(ExportFormat format, const QString& proposedName);

    // Width of all visible columns, and each visible column's width in order.
    int visibleColumnsWidth() const;
    QList<int> visibleColumnWidths() const;
    // The cell rectangle of the current cell in the grid's coordinates, and a row's height.
    QRect currentCellRect() const;
    int rowHeight() const;

    // Moves the focus to the next (or previous) cell as Tab does.
    void moveToNextCell(bool forward = true);
    // Opens the editor of the current cell; closes it (keeping the typed text).
    // commitEditor hands the open editor's text to the field through the column's
    // checks; a refused text leaves the editor open on it and gives false.
    void editCurrentCell();
    bool commitEditor();
    // Closes the open editor without handing its text to the field.
    void cancelEditor();
    bool editing() const;
    void refreshView();      // repaints every cell

    QTableView* view() const;
    DataGridModel* model() const { return model_; }

signals:
    void entered();                 // the grid got the focus
    void exited();                  // the grid lost the focus
    void doubleClicked();
    void cellClicked(int position);
    void titleClicked(int position);
    void currentColumnChanged(int position);

private:
    friend class GridView;
    friend class GridDelegate;
    void applyColumns();
    // Per column: the least width that shows each word of the title levels standing
    // over that column alone whole (a title never cuts a word), and its minWidthText.
    QList<int> titleWordWidths() const;
    void setSort(int position, bool add);
    void applyOptions();
    void fitColumns();
    void syncToDataset();
    friend class GridFindDialog;
    void reportError(const QString& text) const;
    void titleSectionClicked(int logical);

    GridOptions options_;
    DataGridModel* model_ = nullptr;
    GridView* view_ = nullptr;
    GridFooter* footer_ = nullptr;
    GridFindDialog* find_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    bool hadFocus_ = false;
    bool applying_ = false;
    bool spans_ = false; // the view holds row spans
    // Row heights that follow the text: every row measured again (fitRowHeights),
    // or only when a word-wrapped column's width differs from the last measure.
    void fitRowHeights();
    void refitRowHeights();
    QList<int> wrappedWidths() const;
    QList<int> measuredWidths_;
    bool resetting_ = false;
};

} // namespace ui
