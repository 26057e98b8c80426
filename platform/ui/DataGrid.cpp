/*
 * Shows a dataset in a GridView through a DataGridModel, with a GridFooter under it. Column
 * settings live in the model's GridColumn list; applyColumns pushes them into the view (hidden
 * state, widths raised to the widest title word, fitting to the viewport), then spans heading rows
 * and refits the heights of wrapped rows. The view's current cell follows the dataset's current
 * record through syncToDataset. Focus moving into or out of the grid raises entered or exited and
 * may cancel an untouched inserted row. The applying_ and resetting_ flags keep widths set by code
 * from being stored as the user's, and keep a reset from measuring rows twice.
 */
#include "DataGrid.h"

#include "DataGridModel.h"
#include "Dialogs.h"
#include "GridFindDialog.h"
#include "GridView.h"
#include "TitleLayout.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ui {

namespace {

// True for the four number field types; exportTable gives only these a numeric value besides the
// text.
bool numericType(db::FieldType t)
{
    return t == db::FieldType::Integer || t == db::FieldType::BigInt || t == db::FieldType::Numeric
           || t == db::FieldType::Double;
}

// A min or max of zero or less means no limit, and the result is never below 4 pixels. Example:
// min 30 and w 20 give 30; max 50 and w 80 give 50; w 0 with no limits gives 4.
int clampWidth(const GridColumn& c, int w)
{
    if (c.minWidth > 0)
        w = std::max(w, c.minWidth);
    if (c.maxWidth > 0)
        w = std::min(w, c.maxWidth);
    return std::max(w, 4);
}

// The grid's dataset when it holds the row and the field (f: the field's position).
const db::Dataset* rowSource(const DataGrid* grid, int row, const QString& field, int& f)
{
    // The row is a dataset row, not a view row, and must lie in 0..recordCount()-1; the field must
    // be known to the model. Otherwise null is returned.
    const DataGridModel* m = grid ? grid->model() : nullptr;
    const db::Dataset* ds = m ? m->dataset() : nullptr;
    if (!ds)
        return nullptr;
    f = m->fieldIndex(field);
    return f >= 0 && row >= 0 && row < ds->recordCount() ? ds : nullptr;
}

// An invalid QVariant when rowSource finds no such row or field.
QVariant rowField(const DataGrid* grid, int row, const QString& field)
{
    int f = -1;
    const db::Dataset* ds = rowSource(grid, row, field, f);
    return ds ? ds->rowValue(row, f) : QVariant();
}

// A null string when rowSource finds no such row or field.
QString rowText(const DataGrid* grid, int row, const QString& field)
{
    int f = -1;
    const db::Dataset* ds = rowSource(grid, row, field, f);
    return ds ? ds->rowDisplayText(row, f) : QString();
}

} // namespace

// The cell hooks read other fields of the row they describe through these.
QVariant CellParams::value(const QString& field) const { return rowField(grid, row, field); }
QString CellParams::displayText(const QString& field) const { return rowText(grid, row, field); }
QVariant DrawCellArgs::value(const QString& field) const { return rowField(grid, row, field); }
QString DrawCellArgs::displayText(const QString& field) const { return rowText(grid, row, field); }

// Spans the whole row: from the left edge of the first visible column, as the painting view places
// it, over the summed width of all visible columns. Without a table view or grid, the cell's own
// rect is returned.
QRect DrawCellArgs::rowRect() const
{
    const auto* view = qobject_cast<const QTableView*>(option.widget);
    if (!view || !grid)
        return rect;
    // Stays at the cell's left when no column is visible.
    int x0 = rect.left();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!grid->view()->isColumnHidden(c)) {
            // Only the first column visible in the grid's own view counts. Its position in the
            // painting view, which may be the frozen one, is taken even when negative (scrolled
            // off to the left). The cell's left is kept only when the painting view hides that
            // column.
            const int p = view->columnViewportPosition(c);
            if (p >= 0 || !view->isColumnHidden(c))
                x0 = p;
            break;
        }
    }
    return QRect(x0, rect.top(), grid->visibleColumnsWidth(), rect.height());
}

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
{
    // The model reports its errors through reportError, an error box over the grid.
    model_ = new DataGridModel(this, this);
    model_->onError = [this](const QString& text) { reportError(text); };
    view_ = new GridView(this);
    view_->setObjectName(QStringLiteral("GridView"));
    view_->setModel(model_);
    footer_ = new GridFooter(this);
    footer_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    // Giving the grid the focus gives it to the table view.
    setFocusProxy(view_);

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleSectionClicked);
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width the user sets by hand is kept across reopenings.
        if (!applying_ && !options_.fitColumns && logical < model_->columns().size())
            model_->columns()[logical].width = size;
        // Any width change outside applyColumns and fitColumns re-measures the wrapped rows;
        // refitRowHeights does nothing when no wrapped width changed.
        if (!applying_)
            refitRowHeights();
        // The footer's cells follow the column widths.
        footer_->update();
    });
    // The footer scrolls sideways with the view.
    connect(view_->horizontalScrollBar(), &QAbstractSlider::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] { emit doubleClicked(); });
    connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.column()); });
    // Nothing pops up until setContextMenu has given a menu; the point arrives in the viewport's
    // coordinates.
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (contextMenu_)
            contextMenu_->popup(view_->viewport()->mapToGlobal(p));
    });
    // A reset comes with a new or reopened dataset. The columns are applied with resetting_ set,
    // so the refitRowHeights inside applyColumns does nothing. Then the current cell is set from
    // the dataset's record and the rows are fitted once.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        resetting_ = true; // the rows are measured once, below
        applyColumns();
        resetting_ = false;
        syncToDataset();
        if (options_.rowHeightFollowsText)
            fitRowHeights();
        view_->updateFrozen();
        footer_->update();
    });
    // Sorting moves the heading rows.
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { updateRowSpans(); });
    // A changed value may make a row a heading or stop it being one, so the spans are computed
    // again; only the changed rows are resized.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        if (rowSpansColumns)
            updateRowSpans();
        if (options_.rowHeightFollowsText)
            for (int r = tl.row(); r <= br.row(); ++r)
                view_->resizeRowToContents(r);
        footer_->update();
    });
    // The focus is inside when the widget getting it is the grid or one of its descendants.
    // Leaving counts only when another widget takes the focus (now not null), so focus leaving the
    // application keeps hadFocus_. With cancelOnExit, an inserted row that nothing has changed is
    // cancelled; a failing cancel is swallowed, so exited is still raised.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        bool inside = false;
        for (QWidget* w = now; w; w = w->parentWidget())
            if (w == this) {
                inside = true;
                break;
            }
        if (inside && !hadFocus_) {
            hadFocus_ = true;
            view_->viewport()->update();
            emit entered();
        } else if (!inside && hadFocus_ && now) {
            hadFocus_ = false;
            db::Dataset* ds = model_->dataset();
            if (options_.cancelOnExit && ds && ds->active() && ds->state() == db::DataState::Insert && !ds->modified()) {
                try {
                    ds->cancel();
                } catch (...) {
                }
            }
            view_->viewport()->update();
            emit exited();
        }
    });
    applyOptions();
}

DataGrid::~DataGrid()
{
    // Stops the focusChanged handler from running while the grid's parts are being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    // The model, the grid's first part, goes before the view and an editor still
    // open in it: that editor's loss of the focus on its way out must not reach
    // the delegate, which would hand its text to the model.
    if (auto* delegate = qobject_cast<GridDelegate*>(view_->itemDelegate()))
        if (QWidget* editor = delegate->openEditor())
            editor->removeEventFilter(delegate);
}

// The old dataset's connections to this grid are dropped first, so switching back and forth never
// connects twice. A change of record moves the current cell, and a change of state repaints the
// row indicator header. A null dataset leaves the grid unconnected.
void DataGrid::setDataset(db::Dataset* ds)
{
    if (db::Dataset* old = model_->dataset())
        disconnect(old, nullptr, this, nullptr);
    model_->setDataset(ds);
    if (ds) {
        connect(ds, &db::Dataset::currentChanged, this, [this] { syncToDataset(); });
        connect(ds, &db::Dataset::stateChanged, this, [this] { view_->verticalHeader()->viewport()->update(); });
    }
    syncToDataset();
}

db::Dataset* DataGrid::dataset() const
{
    return model_->dataset();
}

// The find dialog, once made, refreshes its list of columns.
void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    model_->setColumns(columns);
    applyColumns();
    if (find_)
        find_->refreshColumns();
}

int DataGrid::columnCount() const
{
    return int(model_->columns().size());
}

// No bounds check: position must lie in 0..columnCount()-1.
GridColumn& DataGrid::column(int position)
{
    return model_->columns()[position];
}

const GridColumn& DataGrid::column(int position) const
{
    return model_->columns()[position];
}

// Case-insensitive; the first match wins, and -1 means none.
int DataGrid::columnIndex(const QString& field) const
{
    const auto& cols = model_->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Call after changing GridColumn entries in place through column(), so that the model, the view
// and the find dialog catch up.
void DataGrid::columnsChanged()
{
    model_->columnsChanged();
    applyColumns();
    if (find_)
        find_->refreshColumns();
}

// A new title may change the header's height, so the header geometry and the frozen copy are
// updated as well.
void DataGrid::setColumnTitle(int position, const QString& title)
{
    column(position).title = title;
    applyColumns();
    emit model_->headerDataChanged(Qt::Horizontal, position, position);
    view_->horizontalHeader()->updateGeometry();
    view_->updateGeometries();
    view_->horizontalHeader()->viewport()->update();
    view_->updateFrozen();
}

// The keys of a QMap are sorted, so firstKey..lastKey covers every changed title.
void DataGrid::setColumnTitles(const QMap<int, QString>& titles)
{
    if (titles.isEmpty())
        return;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        column(it.key()).title = it.value();
    applyColumns();
    emit model_->headerDataChanged(Qt::Horizontal, titles.firstKey(), titles.lastKey());
    view_->horizontalHeader()->updateGeometry();
    view_->updateGeometries();
    view_->horizontalHeader()->viewport()->update();
    view_->updateFrozen();
}

void DataGrid::setColumnVisible(int position, bool visible)
{
    column(position).visible = visible;
    applyColumns();
}

// Returns, per model column, the least width: minWidthText in the cell font plus 8, or the widest
// single word of the column's title in the header font plus 6, whichever is larger. Titles are
// laid out over the visible columns only, and a title cell spanning several columns sets no width.
// Hidden columns get 0 unless they have a minWidthText. Example: title words of 24, 10 and 30
// pixels give 36.
QList<int> DataGrid::titleWordWidths() const
{
    const auto& cols = model_->columns();
    QList<int> least(cols.size(), 0);
    QList<int> shown;
    QStringList titles;
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].visible) {
            shown << c;
            titles << (cols[c].title.isNull() ? cols[c].field : cols[c].title);
        }
    // Measuring the words is text layout, and the grid lays its columns out at
    // every reopening of its dataset; every section frame of every passport has
    // the same titles. The widths depend only on the fonts and the columns' texts,
    // so they are measured once per distinct set of these.
    struct Key {
        QFont cells, header;
        QString texts;
        bool operator==(const Key& o) const { return texts == o.texts && cells == o.cells && header == o.header; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHashMulti(0, k.cells, k.header, k.texts); }
    };
    // Each column adds its visibility, title and minWidthText between control characters. Title
    // "ab" with text "c" and title "a" with text "bc" therefore give different keys.
    Key key{view_->font(), view_->horizontalHeader()->font(), {}};
    for (const GridColumn& c : cols) {
        key.texts += QChar(0x1e);
        key.texts += c.visible ? u'1' : u'0';
        key.texts += c.title.isNull() ? c.field : c.title;
        key.texts += QChar(0x1f);
        key.texts += c.minWidthText;
    }
    // One cache, shared by every grid.
    static std::unordered_map<Key, QList<int>, KeyHash> measured;
    if (const auto it = measured.find(key); it != measured.end())
        return it->second;
    // The cache is emptied whole once it holds 1024 entries.
    if (measured.size() >= 1024)
        measured.clear();
    const QFontMetrics cells(view_->font());
    for (int c = 0; c < cols.size(); ++c)
        if (!cols[c].minWidthText.isEmpty())
            least[c] = cells.horizontalAdvance(cols[c].minWidthText) + 8;
    const QFontMetrics fm(view_->horizontalHeader()->font());
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const TitleCell& cell : buildTitleLayout(titles).cells) {
        if (cell.columnSpan != 1)
            continue;
        // cell.column counts visible titles; shown maps it back to the model column.
        int& w = least[shown[cell.column]];
        // The title painting keeps 2 pixels each side.
        for (const QString& word : cell.text.split(blanks, Qt::SkipEmptyParts))
            w = std::max(w, fm.horizontalAdvance(word) + 6);
    }
    measured.emplace(std::move(key), least);
    return least;
}

// Hides columns the model marks invisible. Without fitColumns, each width is the clamped stored
// width, raised to the title's least width. applying_ keeps the sectionResized handler from
// storing these widths as the user's.
void DataGrid::applyColumns()
{
    applying_ = true;
    const auto& cols = model_->columns();
    const QList<int> least = titleWordWidths();
    for (int c = 0; c < cols.size(); ++c) {
        view_->setColumnHidden(c, !cols[c].visible);
        if (!options_.fitColumns)
            view_->setColumnWidth(c, std::max(least[c], clampWidth(cols[c], cols[c].width)));
    }
    if (options_.fitColumns)
        fitColumns();
    applying_ = false;
    updateRowSpans(); // a heading spans the visible columns
    refitRowHeights();
    view_->horizontalHeader()->updateGeometry();
    view_->updateGeometries();
    view_->updateFrozen();
    footer_->update();
}

// Spans set earlier are cleared only when spans_ says there are any. Then each view row for which
// rowSpansColumns, asked with the dataset row, returns true becomes one span from the first to the
// last visible column. Hidden columns between them lie inside the span. It needs at least two
// visible columns, and a predicate that throws counts as false.
void DataGrid::updateRowSpans()
{
    if (spans_) {
        view_->clearSpans();
        spans_ = false;
    }
    if (!rowSpansColumns || !model_->dataset())
        return;
    int first = -1, last = -1;
    for (int c = 0; c < columnCount(); ++c)
        if (!view_->isColumnHidden(c)) {
            if (first < 0)
                first = c;
            last = c;
        }
    if (first < 0 || last == first)
        return;
    for (int v = 0; v < model_->rowCount(); ++v) {
        bool heading = false;
        try {
            heading = rowSpansColumns(model_->datasetRow(v));
        } catch (...) {
        }
        if (heading) {
            view_->setSpan(v, first, 1, last - first + 1);
            spans_ = true;
        }
    }
}

// Shares the viewport's width among the visible columns in proportion to their stored widths,
// which stay unchanged and so keep acting as proportions. Example: widths 100 and 300 with an
// 800-pixel viewport give floor(100*800/400)=200 and 600, before clamping and the title minimum.
void DataGrid::fitColumns()
{
    const auto& cols = model_->columns();
    int total = 0;
    for (const GridColumn& c : cols)
        if (c.visible)
            total += std::max(1, c.width);
    const int avail = view_->viewport()->width();
    if (total <= 0 || avail <= 0)
        return;
    // The flag is saved because applyColumns also calls this. Only a call made on its own, such as
    // one for a resize, refits the rows.
    const bool was = applying_;
    applying_ = true;
    const QList<int> least = titleWordWidths();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].visible)
            view_->setColumnWidth(c, std::max(least[c], clampWidth(cols[c], int(std::floor(double(cols[c].width) * avail / total)))));
    applying_ = was;
    if (!was)
        refitRowHeights(); // the grid was resized: wrapped texts take more or fewer lines
}

// Per model column: the width of a visible wrapping column, else -1. Comparing two such lists
// tells whether any row height can change.
QList<int> DataGrid::wrappedWidths() const
{
    QList<int> widths;
    const auto& cols = model_->columns();
    for (int c = 0; c < cols.size(); ++c)
        widths << (cols[c].wordWrap && !view_->isColumnHidden(c) ? view_->columnWidth(c) : -1);
    return widths;
}

// The snapshot lets refitRowHeights skip later calls that change no wrapped width.
void DataGrid::fitRowHeights()
{
    measuredWidths_ = wrappedWidths();
    view_->resizeRowsToContents();
}

void DataGrid::refitRowHeights()
{
    // Skipped during a reset, when heights do not follow text, with no rows, or when no wrapping
    // column changed width or visibility.
    if (resetting_ || !options_.rowHeightFollowsText || model_->rowCount() == 0 || wrappedWidths() == measuredWidths_)
        return;
    fitRowHeights();
}

void DataGrid::setOptions(const GridOptions& options)
{
    options_ = options;
    applyOptions();
}

void DataGrid::applyOptions()
{
    const GridOptions& o = options_;
    view_->setTabKeyNavigation(o.tabs);
    view_->setSelectionBehavior(o.rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    view_->setSelectionMode(o.multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    view_->verticalHeader()->setVisible(o.indicator);
    // The view has a single grid-line setting, so either option turns it on.
    view_->setShowGrid(o.columnLines || o.rowLines);
    const int h = rowHeight();
    // The minimum section height is at most 8 pixels, so fitted rows can shrink below the default
    // height. Example: h 22 gives 8, h 5 gives 5.
    view_->verticalHeader()->setMinimumSectionSize(std::min(h, 8));
    view_->verticalHeader()->setDefaultSectionSize(h);
    static_cast<GridHeader*>(view_->horizontalHeader())->setMinimumTitleHeight(o.titleHeight);
    model_->setReadOnly(o.readOnly);
    footer_->setVisible(o.showFooter);
    // Fitted columns fill the viewport, so no horizontal scroll bar is needed.
    view_->setHorizontalScrollBarPolicy(o.fitColumns ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    view_->setFrozenColumns(o.frozenColumns);
    if (auto* f = view_->frozenView())
        static_cast<GridHeader*>(f->horizontalHeader())->setMinimumTitleHeight(o.titleHeight);
    // Widths and fitting depend on these options, so the columns are applied last.
    applyColumns();
}

void DataGrid::setReadOnly(bool v)
{
    if (v == options_.readOnly)
        return;
    // An open editor hands its text to the model while the model still takes writes.
    if (v)
        commitEditor();
    options_.readOnly = v;
    model_->setReadOnly(v);
    refreshView();
}

bool DataGrid::readOnly() const
{
    return options_.readOnly;
}

int DataGrid::selectedColumn() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.column() : -1;
}

// Out-of-range positions are ignored. The row is the current cell's, or else the dataset's current
// record mapped to its view row.
void DataGrid::setSelectedColumn(int position)
{
    if (position < 0 || position >= columnCount())
        return;
    int row = view_->currentIndex().row();
    if (row < 0 && dataset() && dataset()->active())
        row = model_->viewRow(dataset()->recNo());
    view_->setCurrentFromDataset(row, position);
    view_->scrollTo(model_->index(row, position));
}

QString DataGrid::selectedField() const
{
    const int c = selectedColumn();
    return c >= 0 ? column(c).field : QString();
}

void DataGrid::setSelectedField(const QString& field)
{
    setSelectedColumn(columnIndex(field));
}

// Returns dataset rows, not view rows. Single select gives only the current row; multi select
// gives each selected row once, in ascending dataset order.
QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    if (!options_.multiSelect) {
        const QModelIndex i = view_->currentIndex();
        if (i.isValid())
            rows.append(model_->datasetRow(i.row()));
        return rows;
    }
    for (const QModelIndex& i : view_->selectionModel()->selectedIndexes()) {
        const int r = model_->datasetRow(i.row());
        if (!rows.contains(r))
            rows.append(r);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Dataset rows that map to no view row are skipped. The selection is replaced by whole rows.
void DataGrid::selectRows(const QList<int>& datasetRows)
{
    QItemSelection sel;
    for (int r : datasetRows) {
        const int v = model_->viewRow(r);
        if (v >= 0 && v < model_->rowCount())
            sel.select(model_->index(v, 0), model_->index(v, columnCount() - 1));
    }
    view_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::clearSelection()
{
    view_->selectionModel()->clearSelection();
}

// The dataset row of each view row, top to bottom, in the order sorting has given.
QList<int> DataGrid::rowOrder() const
{
    QList<int> rows;
    for (int v = 0; v < model_->rowCount(); ++v)
        rows.append(model_->datasetRow(v));
    return rows;
}

QString DataGrid::cellText(int datasetRow, int position) const
{
    return model_->cellText(datasetRow, position);
}

QVariant DataGrid::cellValue(int datasetRow, int position) const
{
    return model_->cellValue(datasetRow, position);
}

void DataGrid::setSortOrder(const QList<QPair<int, bool>>& order)
{
    // Typed text goes to its row before sorting moves the rows.
    commitEditor();
    model_->setSortOrder(order);
    view_->horizontalHeader()->viewport()->update();
    if (auto* f = view_->frozenView())
        f->horizontalHeader()->viewport()->update();
}

QList<QPair<int, bool>> DataGrid::sortOrder() const
{
    return model_->sortOrder();
}

void DataGrid::titleSectionClicked(int logical)
{
    emit titleClicked(logical);
    if (!options_.sortOnTitleClick)
        return;
    setSort(logical, QApplication::keyboardModifiers() & Qt::ControlModifier);
}

// Pairs are (column, ascending). With add (Ctrl held on a title click), a column already in the
// order flips its direction; otherwise it is appended ascending. Without add, the sort is on this
// column alone, reversed when it was already the only key, else ascending. Example:
// [(2,asc),(3,asc)] and a plain click on 2 give [(2,asc)].
void DataGrid::setSort(int position, bool add)
{
    QList<QPair<int, bool>> order = model_->sortOrder();
    int found = -1;
    for (int i = 0; i < order.size(); ++i)
        if (order[i].first == position)
            found = i;
    if (add) {
        if (found >= 0)
            order[found].second = !order[found].second;
        else
            order.append({position, true});
    } else {
        const bool asc = found >= 0 && order.size() == 1 ? !order[found].second : true;
        order = {{position, asc}};
    }
    setSortOrder(order);
}

// Empty for an out-of-range position. Count gives the number of view rows. Sum adds the field over
// every record of the dataset, skipping null values, and shows the field's scale in decimals, else
// up to 15 significant digits. Example: scale 2 and sum 3.5 give "3.50".
QString DataGrid::footerText(int position) const
{
    if (position < 0 || position >= columnCount())
        return {};
    const GridColumn& col = column(position);
    db::Dataset* ds = dataset();
    switch (col.footerKind) {
    case FooterKind::None: return {};
    case FooterKind::Text: return col.footerText;
    case FooterKind::Count: return QString::number(model_->rowCount());
    case FooterKind::Sum: {
        const int f = model_->fieldIndex(position);
        if (!ds || !ds->active() || f < 0)
            return {};
        double sum = 0;
        for (int r = 0; r < ds->recordCount(); ++r) {
            const QVariant v = ds->rowValue(r, f);
            if (v.isValid() && !v.isNull())
                sum += v.toDouble();
        }
        const int scale = ds->field(f).scale();
        return scale > 0 ? QString::number(sum, 'f', scale) : QString::number(sum, 'g', 15);
    }
    }
    return {};
}

void DataGrid::setContextMenu(QMenu* menu)
{
    contextMenu_ = menu;
}

// Searches the visible columns, or only columnPos, cell by cell in reading order from the cell
// after the current one (before it when backwards). It compares the model's cell text, without the
// cell hooks, and does not wrap around: passing the first or last row gives false. True only when
// the view took the hit as its current cell.
bool DataGrid::findNext(const QString& text, int columnPos, bool wholeCell, bool caseSensitive, bool backwards)
{
    if (text.isEmpty() || model_->rowCount() == 0)
        return false;
    QList<int> cols;
    for (int c = 0; c < columnCount(); ++c)
        if (!view_->isColumnHidden(c) && (columnPos < 0 || c == columnPos))
            cols.append(c);
    if (cols.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QModelIndex cur = view_->currentIndex();
    int row = cur.isValid() ? cur.row() : (backwards ? model_->rowCount() : -1);
    int at = cur.isValid() ? int(cols.indexOf(cur.column())) : -1;
    // When the current column is not searched, a forward search starts at the row's first searched
    // column and a backward one at its last.
    if (at < 0)
        at = backwards ? int(cols.size()) : -1;
    // With no current cell, a forward search starts at row -1 and the last column, so its first
    // step lands on row 0 and the first column.
    if (!cur.isValid())
        at = backwards ? int(cols.size()) : int(cols.size()) - 1;
    const int rows = model_->rowCount();
    for (;;) {
        at += backwards ? -1 : 1;
        if (at >= cols.size()) {
            at = 0;
            ++row;
        } else if (at < 0) {
            at = int(cols.size()) - 1;
            --row;
        }
        if (row < 0 || row >= rows)
            return false;
        const QString t = cellText(model_->datasetRow(row), cols[at]);
        const bool hit = wholeCell ? t.compare(text, cs) == 0 : t.contains(text, cs);
        if (hit) {
            view_->setCurrentIndex(model_->index(row, cols[at]));
            return view_->currentIndex() == model_->index(row, cols[at]);
        }
    }
}

// The dialog is made once, with the grid as parent. Each opening refreshes its columns and puts
// the focus in its text field.
void DataGrid::showFindDialog()
{
    if (!find_)
        find_ = new GridFindDialog(this);
    find_->refreshColumns();
    find_->show();
    find_->raise();
    find_->activateWindow();
    find_->textEdit()->setFocus();
}

// The column's hook runs first, then the grid's, which sees what the column's hook did. Without
// either hook the text is returned as given.
QString DataGrid::shownText(int datasetRow, int position, const QString& text) const
{
    const GridColumn& col = column(position);
    if (!col.onGetCellParams && !onGetCellParams)
        return text;
    CellParams cp;
    cp.grid = this;
    cp.row = datasetRow;
    cp.column = position;
    cp.text = text;
    cp.font = font();
    cp.alignment = model_->alignment(position);
    cp.background = palette().color(QPalette::Base);
    cp.foreground = palette().color(QPalette::Text);
    try {
        if (col.onGetCellParams)
            col.onGetCellParams(cp);
        if (onGetCellParams)
            onGetCellParams(cp);
    } catch (...) {
        return text; // as painting does: the hooks' failure leaves the stored text
    }
    return cp.text;
}

// Exports the visible columns in model order, with each title (the field name when the title is
// null), current width and alignment, and the rows in view order.
ExportTable DataGrid::exportTable() const
{
    ExportTable t;
    QList<int> cols;
    for (int c = 0; c < columnCount(); ++c) {
        if (view_->isColumnHidden(c))
            continue;
        cols.append(c);
        const GridColumn& col = column(c);
        t.titles.append(col.title.isNull() ? col.field : col.title);
        t.widths.append(view_->columnWidth(c));
        t.alignments.append(model_->alignment(c));
    }
    db::Dataset* ds = dataset();
    for (int v = 0; v < model_->rowCount(); ++v) {
        const int r = model_->datasetRow(v);
        QList<ExportCell> row;
        for (int c : cols) {
            ExportCell cell;
            const GridColumn& col = column(c);
            const int f = model_->fieldIndex(c);
            if (col.kind == ColumnKind::CheckBox) {
                // A check box exports the dataset's display text, without the cell hooks.
                cell.text = f >= 0 ? ds->rowDisplayText(r, f) : QString();
            } else {
                // What the grid shows: a cell hook may show a text of its own (a
                // name for a code that the column's list does not offer).
                const QString stored = cellText(r, c);
                cell.text = shownText(r, c, stored);
                // The number is attached only when no hook changed the text, so a writer can store
                // it as a number.
                if (cell.text == stored && col.kind == ColumnKind::Text && f >= 0 && numericType(ds->field(f).type())) {
                    const QVariant value = ds->rowValue(r, f);
                    if (value.isValid() && !value.isNull()) {
                        cell.isNumber = true;
                        cell.number = value.toDouble();
                    }
                }
            }
            row.append(cell);
        }
        t.rows.append(row);
    }
    return t;
}

void DataGrid::exportToFile(ExportFormat format, const QString& path) const
{
    writeExportFile(format, exportTable(), path);
}

// False when the dialog is cancelled. A name typed without an extension gets the format's one, so
// "report" becomes "report." plus the extension.
bool DataGrid::exportWithDialog(ExportFormat format, const QString& proposedName)
{
    const QString ext = exportExtension(format);
    QString path = GetSaveFileName(this, QString(), proposedName + QLatin1Char('.') + ext,
                                   QStringLiteral("*.") + ext);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + ext;
    exportToFile(format, path);
    return true;
}

// rowRect uses this to span a heading row.
int DataGrid::visibleColumnsWidth() const
{
    int w = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            w += view_->columnWidth(c);
    return w;
}

QList<int> DataGrid::visibleColumnWidths() const
{
    QList<int> widths;
    for (int c = 0; c < columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            widths.append(view_->columnWidth(c));
    return widths;
}

// In the grid's coordinates; empty when there is no current cell.
QRect DataGrid::currentCellRect() const
{
    const QRect r = view_->visualRect(view_->currentIndex());
    if (!r.isValid())
        return {};
    return r.translated(view_->viewport()->mapTo(this, QPoint(0, 0)));
}

// Example: a font height of 16 with no rowHeight option gives 22.
int DataGrid::rowHeight() const
{
    return options_.rowHeight > 0 ? options_.rowHeight : fontMetrics().height() + 6;
}

// Moves like Tab over the visible columns: past the last column to the first column of the next
// row, and the reverse backwards. It stops at the first and last cells. With no current cell,
// forward goes to row 0's first column and backward does nothing.
void DataGrid::moveToNextCell(bool forward)
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    QList<int> cols;
    for (int c = 0; c < columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            cols.append(c);
    if (cols.isEmpty())
        return;
    const QModelIndex cur = view_->currentIndex();
    int row = cur.isValid() ? cur.row() : 0;
    int at = cur.isValid() ? int(cols.indexOf(cur.column())) : -1;
    if (forward) {
        if (at + 1 < cols.size()) {
            ++at;
        } else if (row + 1 < rows) {
            ++row;
            at = 0;
        } else {
            return;
        }
    } else {
        if (at > 0) {
            --at;
        } else if (row > 0) {
            --row;
            at = int(cols.size()) - 1;
        } else {
            return;
        }
    }
    view_->setCurrentIndex(model_->index(row, cols[at]));
}

void DataGrid::editCurrentCell()
{
    view_->edit(view_->currentIndex());
}

bool DataGrid::commitEditor()
{
    // Passes on the view's result of closing its open editor with its text kept.
    return view_->closeOpenEditor(true);
}

void DataGrid::cancelEditor()
{
    view_->closeOpenEditor(false);
}

bool DataGrid::editing() const
{
    return view_->isEditing();
}

void DataGrid::refreshView()
{
    view_->viewport()->update();
    view_->verticalHeader()->viewport()->update();
    if (auto* f = view_->frozenView())
        f->viewport()->update();
    footer_->update();
}

QTableView* DataGrid::view() const
{
    return view_;
}

// Nothing happens while the dataset is closed or empty, or when it has no current record. The
// current column is kept unless it is hidden or there is none; then it becomes the first visible
// column, or -1 when all are hidden.
void DataGrid::syncToDataset()
{
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || ds->recordCount() == 0 || ds->recNo() < 0)
        return;
    int col = view_->currentIndex().column();
    if (col < 0 || view_->isColumnHidden(col)) {
        col = -1;
        for (int c = 0; c < columnCount() && col < 0; ++c)
            if (!view_->isColumnHidden(c))
                col = c;
    }
    view_->setCurrentFromDataset(model_->viewRow(ds->recNo()), col);
}

void DataGrid::reportError(const QString& text) const
{
    // The error box needs a parent that is not const.
    ShowErrorBox(const_cast<DataGrid*>(this), text);
}

} // namespace ui
