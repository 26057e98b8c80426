#pragma once
// Inner parts of DataGrid: the table view with its frozen-column overlay, the
// multi-level title header, the row indicator, the cell delegate and the footer.
// Frames use DataGrid; these are its implementation.
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

namespace ui {

class DataGrid;
class DataGridModel;

// Horizontal header painting multi-level titles ("A|B|C") with spanning cells.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(DataGrid* grid, QWidget* parent);
    QSize sizeHint() const override;
    void setMinimumTitleHeight(int h);
    int minimumTitleHeight() const { return minHeight_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Geometry {
        QList<int> logical;       // visible sections, left to right
        QList<int> rowTop;        // top of each level row
        QList<int> rowHeight;
        int height = 0;
    };
    Geometry geometry() const;
    // What the geometry is computed from; it is kept for the last inputs, since
    // the view asks for the size hint far more often than the titles, widths or
    // font change.
    struct Inputs {
        const QAbstractItemModel* model = nullptr;
        const QStyle* style = nullptr;
        QFont font;
        int minHeight = 0;
        bool sortShown = false;
        QList<int> sections; // per visual position: logical index, hidden flag, size
        QStringList titles;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputs() const;
    DataGrid* grid_;
    int minHeight_ = 0;
    mutable Inputs cachedFor_;
    mutable bool cached_ = false;
    mutable Geometry cachedGeometry_;
};

// The row indicator: a mark on the current row (browse, edit or insert).
class IndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    IndicatorHeader(DataGrid* grid, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DataGrid* grid_;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The cell editor open now, or null.
    QWidget* openEditor() const { return editor_; }
    // Hands the open editor's text to its cell: false when the column refused it
    // (the editor then stays open on the text). A text refused when the editor
    // lost the focus is not checked a second time: the column has just said why.
    bool commitOpenEditor();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    DataGrid* grid_;
    mutable QPointer<QWidget> editor_;
    QPointer<QWidget> refusedEditor_; // the editor whose text the column refused on leaving it
    QString refusedText_;
};

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(DataGrid* grid);

    void setFrozenColumns(int count);
    QTableView* frozenView() const { return frozen_; }
    int frozenWidth() const;
    void updateFrozen();
    // Sets the current cell from the dataset's side (no move back into the dataset).
    void setCurrentFromDataset(int viewRow, int column);
    // The number of rows with a selected cell, counted up to 2.
    int selectedRowCount() const;
    bool syncing() const { return syncing_; }
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Closes the open cell editor, storing its text first when commit is true.
    // Closes the open editor, handing its text to the cell first when commit is
    // set. A text the column refuses keeps the editor open on it: false.
    bool closeOpenEditor(bool commit);
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* e) override;

private:
    DataGrid* grid_;
    QTableView* frozen_ = nullptr;
    int frozenCount_ = 0;
    bool syncing_ = false;
    bool inGeometry_ = false;
    bool reverting_ = false;    // putting the current cell back after a refused text
    bool moveRefused_ = false;  // a move was refused since the flag was cleared
};

// The footer row under the grid, aligned with the columns.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DataGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DataGrid* grid_;
};

} // namespace ui
