/*
 * Widgets that draw and drive a DataGrid: a multi-level title header, a row indicator, a cell
 * delegate, the table view with optional frozen columns, and a footer. The header builds its
 * layout from the visible titles through buildTitleLayout and caches its geometry until its inputs
 * change. The delegate paints cells through the grid's cell hooks and tracks the one open editor,
 * which the view commits before the current cell may move. The view keeps the dataset's record and
 * the current cell in step. A user's move sets the dataset's row, and a dataset move arrives
 * through setCurrentFromDataset with syncing_ set, so it is not sent back. Frozen columns are a
 * second QTableView over the same model and selection, laid over the left edge and kept in step by
 * updateFrozen.
 */
#include "GridView.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "DbLookupCombo.h"
#include "Dialogs.h"
#include "TitleLayout.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>
#include <unordered_map>

namespace ui {

namespace {

// The width of the "…" button at the right of the focused cell. Painting, text clipping and click
// detection all use this value, so the three agree on where the button is.
constexpr int EditButtonWidth = 16;

// Heights of texts laid out at a width, kept per process by the font, the font's
// height on the device, the width, the layout flags and the text.
struct WrapKey {
    QFont font;
    int fontHeight;
    int width;
    int flags;
    QString text;
    bool operator==(const WrapKey& o) const
    {
        // The integer members are compared first, and the font, the costliest, last.
        return width == o.width && flags == o.flags && fontHeight == o.fontHeight && text == o.text && font == o.font;
    }
};
struct WrapKeyHash {
    // The hash covers the same five members that operator== compares, so equal keys always hash
    // alike.
    size_t operator()(const WrapKey& k) const { return qHashMulti(0, k.font, k.fontHeight, k.width, k.flags, k.text); }
};

int wrappedHeight(const QFontMetrics& fm, WrapKey&& key, size_t bound)
{
    // One map for the whole process, filled on demand, mapping each key to a pixel height.
    static std::unordered_map<WrapKey, int, WrapKeyHash> heights;
    const auto it = heights.find(key);
    if (it != heights.end())
        return it->second;
    // At the bound the map is emptied whole rather than trimmed, and later misses simply measure
    // again. Both callers pass 20000, so the 20000th distinct key clears the map before it is
    // stored.
    if (heights.size() >= bound)
        heights.clear();
    // The 100000-pixel height leaves the wrapped text, not the rectangle, to decide the measured
    // height.
    const int h = fm.boundingRect(QRect(0, 0, key.width, 100000), key.flags, key.text).height();
    heights.emplace(std::move(key), h);
    return h;
}

// The height a title takes wrapped at a width. Every grid of a section lays out
// the same titles at the same widths again (each frame, each reopening).
int wrappedTitleHeight(const QFont& font, const QFontMetrics& fm, int width, const QString& text)
{
    // The layout flags are part of the key, so the same words in the same font and width are
    // stored apart as a centred title and as a cell text.
    return wrappedHeight(fm, {font, fm.height(), width, Qt::AlignCenter | Qt::TextWordWrap, text}, 20000);
}

// The height of a cell's text wrapped at a width. The rows of a grid are measured
// again at each read, and a section's indicator names repeat from read to read
// and from passport to passport.
int wrappedTextHeight(const QFont& font, int width, const QString& text)
{
    const QFontMetrics fm(font);
    return wrappedHeight(fm, {font, fm.height(), width, Qt::TextWordWrap, text}, 20000);
}

QIcon ellipsisIcon()
{
    // Draws three small dots at x 3, 7 and 11 on row 11 of a transparent 16×16 pixmap, in the
    // palette's button-text colour as it is at the time of the call.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QApplication::palette().color(QPalette::ButtonText));
    for (int i = 0; i < 3; ++i)
        p.drawRect(3 + i * 4, 11, 1, 1);
    return QIcon(pm);
}

bool matches(const QKeyEvent* e, const QKeySequence& seq)
{
    // An empty shortcut matches no key, so a column without editButtonShortcut is never opened
    // from the keyboard.
    if (seq.isEmpty())
        return false;
    // The key and its modifiers are compared as one combination, so a shortcut of several chords
    // never equals a single key press.
    return QKeySequence(e->keyCombination()) == seq;
}

// Calls a hook of the grid; a silent abort counts as swallowed, other errors are
// reported. Returns the hook's answer.
template <typename F>
bool guarded(const DataGrid* grid, F&& f)
{
    try {
        return f();
    } catch (const db::SilentAbort&) {
        // A silent abort counts as handled: the caller treats the event as taken by the hook, and
        // no message appears.
        return true;
    } catch (const std::exception& e) {
        // After the error box is shown, true is still returned, so the key or click that ran the
        // hook goes no further.
        ShowErrorBox(const_cast<DataGrid*>(grid), UserText(e));
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Titles

GridHeader::GridHeader(DataGrid* grid, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), grid_(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
    // A minimum of 4 pixels lets the user narrow a column almost to nothing.
    setMinimumSectionSize(4);
    // Any section resize changes the width at which titles wrap, so the view is made to ask for
    // the header's height again.
    connect(this, &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
}

void GridHeader::setMinimumTitleHeight(int h)
{
    minHeight_ = h;
    // updateGeometry makes the view read sizeHint again, and the viewport update repaints the
    // titles at the new height.
    updateGeometry();
    viewport()->update();
}

// Gathers everything geometry() depends on, so equal Inputs mean the cached Geometry still holds.
// sections holds three integers per visual position: the logical index, the hidden flag and the
// size.
GridHeader::Inputs GridHeader::inputs() const
{
    Inputs in;
    in.model = model();
    in.style = style();
    in.font = font();
    in.minHeight = minHeight_;
    in.sortShown = isSortIndicatorShown();
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        in.sections << logical << int(isSectionHidden(logical)) << sectionSize(logical);
        in.titles << (model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString());
    }
    return in;
}

GridHeader::Geometry GridHeader::geometry() const
{
    Inputs in = inputs();
    // Comparing inputs costs one walk over the sections, but saves the layout and the wrapping on
    // every paint and size hint.
    if (cached_ && in == cachedFor_)
        return cachedGeometry_;
    cachedFor_ = std::move(in);
    cached_ = true;
    Geometry& g = cachedGeometry_;
    g = Geometry();
    QStringList titles;
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        // Hidden sections are left out, so layout column i stands for g.logical[i], not for header
        // position i.
        if (isSectionHidden(logical))
            continue;
        g.logical.append(logical);
        titles.append(model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString());
    }
    const TitleLayout layout = buildTitleLayout(titles);
    const QFontMetrics fm(font());
    // Each title row starts at one text line plus 4 pixels of padding, and grows only if a title
    // needs more.
    const int line = fm.height() + 4;
    const int rows = std::max(1, layout.rows);
    QList<int> h(rows, line);
    // A cell wraps at the total size of the sections it spans, less 4 for margins, and at least 8.
    // Spanning sections of 60 and 40 pixels, it wraps at 96.
    auto spanWidth = [&](const TitleCell& c) {
        int w = 0;
        for (int i = c.column; i < c.column + c.columnSpan; ++i)
            w += sectionSize(g.logical[i]);
        return std::max(8, w - 4);
    };
    auto wrapped = [&](const TitleCell& c) {
        return wrappedTitleHeight(font(), fm, spanWidth(c), c.text) + 4;
    };
    // First pass: group titles (non-leaf cells) set the height of their own row.
    for (const TitleCell& c : layout.cells)
        if (!c.leaf)
            h[c.row] = std::max(h[c.row], wrapped(c));
    // Second pass: a leaf runs from its row to the bottom, so it gets the sum of those rows, and
    // any shortfall goes to the last row. With rows of 24 and 24, a leaf in row 0 that needs 60
    // adds 12 to row 1.
    for (const TitleCell& c : layout.cells) {
        if (!c.leaf)
            continue;
        int have = 0;
        for (int r = c.row; r < rows; ++r)
            have += h[r];
        const int need = wrapped(c);
        if (need > have)
            h[rows - 1] += need - have;
    }
    int total = 0;
    for (int r = 0; r < rows; ++r)
        total += h[r];
    // Extra height for the minimum also goes to the last row, where the leaves sit; updateFrozen
    // uses this to match the frozen titles to the main header.
    if (total < minHeight_) {
        h[rows - 1] += minHeight_ - total;
        total = minHeight_;
    }
    int top = 0;
    // rowTop is the running sum of the row heights: heights 24 and 36 give tops 0 and 24.
    for (int r = 0; r < rows; ++r) {
        g.rowTop.append(top);
        top += h[r];
    }
    g.rowHeight = h;
    g.height = total;
    return g;
}

QSize GridHeader::sizeHint() const
{
    // The view takes only the height of a horizontal header's hint; the width is
    // the sections' length rather than the base's measure of every title.
    return QSize(length(), geometry().height);
}

void GridHeader::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    // The layout is built from the same visible titles that geometry() used, so c.column indexes
    // g.logical the same way in both.
    const Geometry g = geometry();
    QStringList titles;
    for (int logical : g.logical)
        titles.append(model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString());
    const TitleLayout layout = buildTitleLayout(titles);
    const int rows = std::max(1, layout.rows);
    // Each pair names a logical column; its bool chooses whether the triangle points up (true) or
    // down.
    const QList<QPair<int, bool>> sort = grid_->sortOrder();
    for (const TitleCell& c : layout.cells) {
        const int first = g.logical[c.column];
        const int last = g.logical[c.column + c.columnSpan - 1];
        // A cell runs from the left of its first spanned section to the right of its last; cells
        // wholly outside the viewport are skipped.
        const int x0 = sectionViewportPosition(first);
        const int x1 = sectionViewportPosition(last) + sectionSize(last);
        if (x1 < 0 || x0 > viewport()->width())
            continue;
        // A group title's height is the sum of its spanned rows, clipped to the row count. A leaf
        // instead stretches to the bottom, as in geometry()'s second pass.
        int height = 0;
        for (int r = c.row; r < c.row + c.rowSpan && r < rows; ++r)
            height += g.rowHeight[r];
        if (c.leaf)
            height = g.height - g.rowTop[c.row];
        const QRect rect(x0, g.rowTop[c.row], x1 - x0, height);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = first;
        // The text is cleared so the style draws only the section's frame; the title is drawn
        // afterwards with word wrap.
        opt.text.clear();
        // Every piece takes the middle position, so the style draws no special first or last edge
        // inside a multi-level title.
        opt.position = QStyleOptionHeader::Middle;
        opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
        if (isEnabled())
            opt.state |= QStyle::State_Active;
        p.save();
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        p.restore();
        QRect textRect = rect.adjusted(2, 1, -2, -1);
        if (c.leaf) {
            // Each matching sort key draws its triangle 7 pixels from the right and takes 12
            // pixels off the title's text area.
            for (int i = 0; i < sort.size(); ++i) {
                if (sort[i].first != first)
                    continue;
                // A small triangle (with the key's number when sorting by several columns).
                const int cx = rect.right() - 7, cy = rect.center().y();
                QPolygon tri;
                if (sort[i].second)
                    tri << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
                else
                    tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(palette().color(QPalette::ButtonText));
                p.setPen(Qt::NoPen);
                p.drawPolygon(tri);
                p.restore();
                // The key's place in the order (1, 2, …) is drawn above the triangle only when
                // there are two or more keys.
                if (sort.size() > 1)
                    p.drawText(QRect(cx - 6, rect.top(), 12, cy - 3 - rect.top()), Qt::AlignCenter,
                               QString::number(i + 1));
                textRect.setRight(textRect.right() - 12);
            }
        }
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, c.text);
    }
}

// ---------------------------------------------------------------------------
// Row indicator

IndicatorHeader::IndicatorHeader(DataGrid* grid, QWidget* parent)
    : QHeaderView(Qt::Vertical, parent), grid_(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setHighlightSections(false);
}

QSize IndicatorHeader::sizeHint() const
{
    // The view takes only the width of a vertical header's hint: no row's
    // contents are measured for the height.
    return QSize(12, defaultSectionSize());
}

void IndicatorHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
    // Only the current row's section gets a marker; other rows get just the frame.
    if (grid_->view()->currentIndex().row() != logicalIndex)
        return;
    db::Dataset* ds = grid_->dataset();
    // Without a dataset the state counts as Inactive, so the plain triangle is drawn.
    const db::DataState state = ds ? ds->state() : db::DataState::Inactive;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(palette().color(QPalette::ButtonText));
    p->setBrush(palette().color(QPalette::ButtonText));
    const QPoint c = rect.center();
    // In Edit state an I-beam is drawn, in Insert state a "*", and in any other state a triangle
    // pointing right.
    if (state == db::DataState::Edit) { // an I-beam
        p->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        p->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
        p->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
    } else if (state == db::DataState::Insert) {
        p->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
    } else {
        QPolygon tri;
        tri << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() + 3, c.y()) << QPoint(c.x() - 2, c.y() + 4);
        p->drawPolygon(tri);
    }
    p->restore();
}

// ---------------------------------------------------------------------------
// Cells

GridDelegate::GridDelegate(DataGrid* grid)
    : QStyledItemDelegate(grid), grid_(grid)
{
}

void GridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // initStyleOption fills the text, font, alignment and state from the model's roles for this
    // index.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int column = index.column();
    const GridColumn& col = grid_->column(column);
    const QAbstractItemView* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QModelIndex current = grid_->view()->currentIndex();
    const bool selected = opt.state & QStyle::State_Selected;
    const bool focused = current.row() == index.row() && current.column() == column;
    const QPalette::ColorGroup cg = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                    : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                         : QPalette::Inactive;

    CellParams cp;
    cp.grid = grid_;
    // Hooks get the dataset's row number, mapped from the view row, not the row on screen.
    cp.row = grid_->model()->datasetRow(index.row());
    cp.column = column;
    // Check-box cells carry no text; their mark comes from CheckStateRole.
    cp.text = col.kind == ColumnKind::CheckBox ? QString() : opt.text;
    cp.font = opt.font;
    cp.alignment = opt.displayAlignment;
    cp.background = selected ? opt.palette.color(cg, QPalette::Highlight) : opt.palette.color(cg, QPalette::Base);
    cp.foreground = selected ? opt.palette.color(cg, QPalette::HighlightedText) : opt.palette.color(cg, QPalette::Text);
    cp.selected = selected;
    cp.focused = focused;
    // The column's hook runs before the grid's, so the grid's hook can override it. A throw in the
    // column's hook skips the grid's hook.
    try {
        if (col.onGetCellParams)
            col.onGetCellParams(cp);
        if (grid_->onGetCellParams)
            grid_->onGetCellParams(cp);
    } catch (...) {
        // painting goes on with what the hooks set so far
    }

    p->save();
    // The background comes from cp, so colours set by the hooks apply to selected cells as well.
    p->fillRect(opt.rect, cp.background);
    if (col.kind == ColumnKind::CheckBox) {
        QStyleOptionViewItem co = opt;
        const QStyle* st = option.widget ? option.widget->style() : QApplication::style();
        const int w = st->pixelMetric(QStyle::PM_IndicatorWidth, &opt, option.widget);
        const int h = st->pixelMetric(QStyle::PM_IndicatorHeight, &opt, option.widget);
        // The check indicator is centred in the cell at the style's indicator size.
        co.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
        co.state = QStyle::State_Enabled
                   | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        st->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &co, p, option.widget);
    } else {
        p->setFont(cp.font);
        p->setPen(cp.foreground);
        QRect tr = opt.rect.adjusted(2, 1, -2, -1);
        // Room for the button is kept only where the button is drawn: in the focused cell of a
        // column with editButton.
        if (focused && col.editButton)
            tr.setRight(tr.right() - EditButtonWidth);
        if (col.wordWrap) {
            p->drawText(tr, int(cp.alignment) | Qt::TextWordWrap, cp.text);
        } else {
            QString text = cp.text;
            // In a single-line cell, line breaks become spaces and carriage returns are dropped;
            // then the text is cut to the width, ending in "…".
            text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
            text = QFontMetrics(cp.font).elidedText(text, Qt::ElideRight, tr.width());
            p->drawText(tr, int(cp.alignment) | Qt::TextSingleLine, text);
        }
    }
    if (focused && col.editButton) {
        const QRect b(opt.rect.right() - EditButtonWidth, opt.rect.top(), EditButtonWidth, opt.rect.height());
        QStyleOptionButton bo;
        bo.rect = b;
        bo.state = QStyle::State_Enabled | QStyle::State_Raised;
        bo.text = QStringLiteral("…");
        QApplication::style()->drawControl(QStyle::CE_PushButton, &bo, p, option.widget);
    }
    // The focus frame is drawn only while the view has focus, and never in row-select mode.
    if (focused && view && view->hasFocus() && !grid_->options().rowSelect) {
        QStyleOptionFocusRect fo;
        fo.rect = opt.rect.adjusted(1, 1, -1, -1);
        fo.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        fo.backgroundColor = cp.background;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, p, option.widget);
    }
    p->restore();

    // The drawing hook runs after the standard painting, with its own saved painter state, so it
    // draws over the cell. Anything it throws is dropped.
    if (grid_->onDrawColumnCell) {
        DrawCellArgs a;
        a.painter = p;
        a.rect = opt.rect;
        a.row = cp.row;
        a.column = column;
        a.grid = grid_;
        a.option = opt;
        a.selected = selected;
        a.focused = focused;
        p->save();
        try {
            grid_->onDrawColumnCell(a);
        } catch (...) {
        }
        p->restore();
    }
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridColumn& col = grid_->column(index.column());
    // Every row is at least the grid's row height, and the width is always the column's configured
    // width.
    const int base = grid_->rowHeight();
    if (!col.wordWrap)
        return QSize(col.width, base);
    // Wraps at the live column width less 4, the same text area paint uses: a column 104 pixels
    // wide wraps at 100.
    const int w = std::max(8, grid_->view()->columnWidth(index.column()) - 4);
    const int h = wrappedTextHeight(option.font, w, index.data(Qt::DisplayRole).toString()) + 4;
    return QSize(col.width, std::max(base, h));
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const int column = index.column();
    const GridColumn& col = grid_->column(column);
    // Check boxes never get an editor; editorEvent toggles them instead.
    if (col.kind == ColumnKind::CheckBox)
        return nullptr;
    // A lookup column gets a combo only while its list is active; otherwise it falls through to a
    // plain line edit.
    if (col.kind == ColumnKind::Lookup && col.lookupList && col.lookupList->active()) {
        auto* combo = new QComboBox(parent);
        combo->setFrame(false);
        FillDropDown(combo, col.lookupList, col.lookupKeyField, col.lookupDisplayField, col.lookupColumns,
                     col.lookupSortable, col.lookupListWidth);
        if (col.lookupRows > 0)
            combo->setMaxVisibleItems(col.lookupRows);
        // Queued, so the list opens only after the view has placed and shown the editor.
        if (col.lookupOpensOnEdit)
            QMetaObject::invokeMethod(combo, &QComboBox::showPopup, Qt::QueuedConnection);
        auto* self = const_cast<GridDelegate*>(this);
        // Choosing an item commits it at once, unless the view has already let go of this combo.
        connect(combo, &QComboBox::activated, self, [self, combo] {
            if (self->editor_ == combo)
                emit self->commitData(combo);
        });
        // editor_ tracks the single open editor; destroyEditor clears it when the view releases
        // it.
        editor_ = combo;
        return combo;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    if (col.editButton) {
        QAction* a = edit->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
        // The pointer turns null if the grid is destroyed, and the action's handler checks it
        // before calling the hook.
        QPointer<DataGrid> grid = grid_;
        auto* self = const_cast<GridDelegate*>(this);
        connect(a, &QAction::triggered, self, [self, grid, edit, column] {
            // The editor is closed with its typed text dropped before the hook runs, so the hook
            // works from the stored value.
            if (self->editor_ == edit)
                emit self->closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
            if (grid && grid->column(column).onEditButtonClick)
                guarded(grid, [&] {
                    grid->column(column).onEditButtonClick(*grid);
                    return true;
                });
        });
    }
    editor_ = edit;
    return edit;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The view lets go of the editor (it closed it, or its row went away): from now
    // on nothing is handed to the view in its name.
    if (editor_ == editor)
        editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The key is compared as a string with each item's data. An invalid key matches nothing
        // and leaves the combo at -1, with no item chosen.
        const QVariant key = index.data(DataGridModel::FieldValueRole);
        int found = -1;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toString() == key.toString() && key.isValid()) {
                found = i;
                break;
            }
        }
        combo->setCurrentIndex(found);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // The view opens an editor on a key press and then sends the key to it.
        edit->setText(index.data(Qt::EditRole).toString());
        // Selecting all lets the key the view sends next replace the old value instead of being
        // added to it.
        edit->selectAll();
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // With no item chosen (-1), the stored value is left untouched.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The editor covers the whole cell, button area included.
    editor->setGeometry(option.rect);
}

namespace {

// The text compared with a refused text, to tell whether the user has changed it since the
// refusal.
QString editorText(const QWidget* editor)
{
    if (auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    if (auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    return {};
}

} // namespace

bool GridDelegate::commitOpenEditor()
{
    QWidget* editor = editor_;
    // With no open editor there is nothing to refuse, so the call succeeds.
    if (!editor)
        return true;
    // The same editor still holding the refused text is not committed again; clearing the mark
    // lets the next call try a fresh commit.
    if (refusedEditor_ == editor && refusedText_ == editorText(editor)) {
        refusedEditor_ = nullptr;
        return false;
    }
    refusedEditor_ = nullptr;
    // The commit counts as accepted only if the model's refusal count did not grow while
    // commitData passed the text to the model.
    const int refusals = grid_->model()->refusals();
    emit commitData(editor);
    return grid_->model()->refusals() == refusals;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    // Leaving the editor for another control hands its text to the cell; a text
    // the column refuses stays in the open editor, so that it is neither lost nor
    // taken for the old value by a save that follows. Losing the focus to another
    // window or a popup leaves the editor as it is.
    if (editor && editor == editor_ && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        // The editor's own drop-down is a window of its own, still the editor's.
        bool inside = false;
        // Walks up from the new focus widget to see whether it lies inside the editor.
        for (QWidget* w = now; w && !inside; w = w->parentWidget())
            inside = w == editor;
        // Returning false lets the focus-out pass without touching the editor, which stays open
        // with its text.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || inside)
            return false;
        // A refused text is remembered with its editor, and the focus-out is swallowed, so the
        // editor stays open over its cell.
        if (!commitOpenEditor()) {
            refusedEditor_ = editor;
            refusedText_ = editorText(editor);
            return true;
        }
        // Only after an accepted commit is the editor closed, with no hint to move on.
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }
    if (editor && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Every key typed into an editor goes to onKeyDown first; true means the hook has handled
        // it.
        if (grid_->onKeyDown && guarded(grid_, [&] { return grid_->onKeyDown(ke); }))
            return true;
        // The hook may have taken the focus out of the grid, which handed the text
        // over and closed the editor: the view holds it no longer.
        const bool held = editor == editor_;
        const int column = grid_->selectedColumn();
        if (column >= 0) {
            const GridColumn& col = grid_->column(column);
            // The edit-button shortcut drops the editor's typed text before the hook runs, as the
            // button itself does.
            if (col.onEditButtonClick && matches(ke, col.editButtonShortcut)) {
                if (held)
                    emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                guarded(grid_, [&] {
                    grid_->column(column).onEditButtonClick(*grid_);
                    return true;
                });
                return true;
            }
        }
        const GridOptions& o = grid_->options();
        auto* combo = qobject_cast<QComboBox*>(editor);
        // While a combo's list is open, Enter belongs to the list and does not move on.
        const bool popup = combo && combo->view() && combo->view()->isVisible();
        const bool tab = o.tabs && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab);
        const bool enter = o.enterAsTab && !popup && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter);
        if (tab || enter) {
            // The move goes backward on Backtab or with Shift held, forward otherwise.
            const bool forward = ke->key() != Qt::Key_Backtab && !(ke->modifiers() & Qt::ShiftModifier);
            if (held) {
                // A refused text stays in its open editor, in its cell, to be corrected.
                if (!commitOpenEditor())
                    return true;
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            grid_->moveToNextCell(forward);
            return true;
        }
        // A key reaching an editor the view no longer holds is swallowed.
        if (!held)
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    const GridColumn& col = grid_->column(index.column());
    // Only check-box columns handle events here; every other kind gets the base behaviour.
    if (col.kind != ColumnKind::CheckBox)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // A cell that is not checkable takes no event.
    if (!(model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    auto toggle = [&] {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    };
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A left-button release inside the cell toggles the mark.
        if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint()))
            return toggle();
        return false;
    }
    // A double click is taken without toggling, so nothing else acts on it; the releases around it
    // toggle as usual.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Space with no modifier toggles, as a click does.
        if (ke->key() == Qt::Key_Space && ke->modifiers() == Qt::NoModifier)
            return toggle();
        return false;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// The view

GridView::GridView(DataGrid* grid)
    : QTableView(grid), grid_(grid)
{
    setHorizontalHeader(new GridHeader(grid, this));
    setVerticalHeader(new IndicatorHeader(grid, this));
    setItemDelegate(new GridDelegate(grid));
    // Horizontal scrolling is per pixel and vertical per row; the frozen overlay copies the
    // vertical mode.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Any key press opens an editor, and setEditorData's select-all makes that first key replace
    // the value.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The grid answers customContextMenuRequested; the overlay forwards its own requests here.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

int GridView::frozenWidth() const
{
    if (!frozen_)
        return 0;
    int w = 0;
    // Sums the visible widths among the first frozenCount_ columns: frozen 2 with widths 80 and
    // 50, the second hidden, gives 80. Without an overlay it is 0.
    for (int c = 0; c < frozenCount_ && c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            w += columnWidth(c);
    return w;
}

void GridView::setFrozenColumns(int count)
{
    // A negative count is taken as 0, and 0 removes the overlay entirely.
    frozenCount_ = std::max(0, count);
    if (frozenCount_ == 0) {
        delete frozen_;
        frozen_ = nullptr;
        return;
    }
    if (!frozen_) {
        frozen_ = new QTableView(this);
        frozen_->setObjectName(QStringLiteral("FrozenColumns"));
        frozen_->setHorizontalHeader(new GridHeader(grid_, frozen_));
        frozen_->verticalHeader()->hide();
        // The overlay never takes the focus, so keys and editors always stay in the main view.
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(verticalScrollMode());
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen_->setFrameShape(QFrame::NoFrame);
        frozen_->setWordWrap(false);
        frozen_->setCornerButtonEnabled(false);
        frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
        frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // The main viewport is put under the overlay, so the frozen columns cover the cells
        // scrolled beneath them.
        viewport()->stackUnder(frozen_);
        // The two scroll bars follow each other both ways. setValue with an unchanged value emits
        // nothing, so the pair does not loop.
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // Clicks on the overlay come out as the main view's signals, with indexes of the same
        // model.
        connect(frozen_, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
        connect(frozen_, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
        // The point is mapped from the overlay's viewport into the main viewport's coordinates.
        connect(frozen_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            emit customContextMenuRequested(viewport()->mapFromGlobal(frozen_->viewport()->mapToGlobal(p)));
        });
        // Resizing a frozen column in the main header resizes it in the overlay too, and moves the
        // overlay's edge.
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (frozen_ && logical < frozenCount_) {
                frozen_->setColumnWidth(logical, size);
                updateFrozen();
            }
        });
        connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (frozen_)
                frozen_->setRowHeight(logical, size);
        });
    }
    // The overlay shares the model, the selection model and the delegate, so highlight and cell
    // look are the same in both.
    if (frozen_->model() != model()) {
        frozen_->setModel(model());
        frozen_->setSelectionModel(selectionModel());
        frozen_->setItemDelegate(itemDelegate());
        // The frozen columns are painted by the grid's delegate but never edited
        // there: the editors belong to the grid's own view, and only it is told
        // of their texts and their closing.
        disconnect(itemDelegate(), SIGNAL(commitData(QWidget*)), frozen_, SLOT(commitData(QWidget*)));
        disconnect(itemDelegate(), SIGNAL(closeEditor(QWidget*,QAbstractItemDelegate::EndEditHint)), frozen_,
                   SLOT(closeEditor(QWidget*,QAbstractItemDelegate::EndEditHint)));
    }
    updateFrozen();
}

void GridView::updateFrozen()
{
    if (!frozen_)
        return;
    // The look is copied from the main view on every update, so later changes to it reach the
    // overlay.
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setShowGrid(showGrid());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
    const int n = model() ? model()->columnCount() : 0;
    for (int c = 0; c < n; ++c) {
        // The overlay hides every column from frozenCount_ on, plus any column hidden in the main
        // view.
        frozen_->setColumnHidden(c, c >= frozenCount_ || isColumnHidden(c));
        if (c < frozenCount_)
            frozen_->setColumnWidth(c, columnWidth(c));
    }
    const int rows = model() ? model()->rowCount() : 0;
    // Row heights are copied one by one, and only where they differ, because word-wrapped rows
    // vary in height.
    for (int r = 0; r < rows; ++r)
        if (frozen_->rowHeight(r) != rowHeight(r))
            frozen_->setRowHeight(r, rowHeight(r));
    // The frozen columns' titles take the whole height of the grid's title area
    // (their own levels may be fewer than those of the other columns).
    auto* frozenHeader = static_cast<GridHeader*>(frozen_->horizontalHeader());
    // The minimum is set only when it changes. Setting it relays out the header, and updateFrozen
    // itself runs from updateGeometries.
    if (frozenHeader->minimumTitleHeight() != horizontalHeader()->height())
        frozenHeader->setMinimumTitleHeight(horizontalHeader()->height());
    frozenHeader->setFixedHeight(horizontalHeader()->height());
    // The overlay starts after the frame and the row indicator. It covers the title area plus the
    // viewport, but not the scroll bar.
    frozen_->setGeometry(verticalHeader()->isVisible() ? verticalHeader()->width() + frameWidth() : frameWidth(),
                         frameWidth(), frozenWidth(), viewport()->height() + horizontalHeader()->height());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    // If every frozen column is hidden the width is 0 and the overlay hides.
    frozen_->setVisible(frozenWidth() > 0);
    frozen_->viewport()->update();
    frozen_->horizontalHeader()->viewport()->update();
}

bool GridView::closeOpenEditor(bool commit)
{
    QWidget* editor = static_cast<GridDelegate*>(itemDelegate())->openEditor();
    // With no open editor, or a view that is not editing, there is nothing to close, and the call
    // succeeds.
    if (!editor || !isEditing())
        return true;
    // A refused commit leaves the editor open and reports false.
    if (commit && !static_cast<GridDelegate*>(itemDelegate())->commitOpenEditor())
        return false;
    closeEditor(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    return true;
}

// Stops at two rows, since callers only need to know whether more than one row is selected.
int GridView::selectedRowCount() const
{
    QSet<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            rows.insert(r);
            if (rows.size() > 1)
                return int(rows.size());
        }
    }
    return int(rows.size());
}

void GridView::setCurrentFromDataset(int viewRow, int column)
{
    // A row out of range is ignored, and a bad column falls back to column 0.
    if (!model() || viewRow < 0 || viewRow >= model()->rowCount())
        return;
    if (column < 0 || column >= model()->columnCount())
        column = 0;
    const QModelIndex target = model()->index(viewRow, column);
    if (currentIndex() == target)
        return;
    // The dataset moved by itself: a text typed into the old cell would land in
    // the wrong row, so the editor is dropped.
    if (target.row() != currentIndex().row())
        closeOpenEditor(false);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        flags |= QItemSelectionModel::Rows;
    // Several selected rows stay selected while the program walks the rows; a
    // single highlighted row follows the current row, so that the highlight and
    // the row marker never part.
    if (selectionMode() == QAbstractItemView::ExtendedSelection && selectedRowCount() > 1)
        flags = QItemSelectionModel::NoUpdate;
    // syncing_ is saved and restored rather than cleared, so a nested call leaves it as it found
    // it. While it is set, currentChanged neither commits nor moves the dataset.
    const bool was = syncing_;
    syncing_ = true;
    selectionModel()->setCurrentIndex(target, flags);
    syncing_ = was;
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Setting the current index back to the refused cell must not commit the editor or move the
    // dataset a second time.
    if (reverting_) {
        QTableView::currentChanged(current, previous);
        verticalHeader()->viewport()->update();
        return;
    }
    // Leaving a cell (by a key, a click or the program) hands its open editor's text
    // over first; a refused text keeps the editor, and the current cell goes back to
    // it, so that neither the text nor the stored value is lost.
    auto* delegate = static_cast<GridDelegate*>(itemDelegate());
    if (!syncing_ && previous.isValid() && current != previous && isEditing() && delegate->openEditor()) {
        QWidget* editor = delegate->openEditor();
        if (!delegate->commitOpenEditor()) {
            // Tells mousePressEvent that the selection its click made must be undone.
            moveRefused_ = true;
            QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
            if (selectionBehavior() == QAbstractItemView::SelectRows)
                flags |= QItemSelectionModel::Rows;
            reverting_ = true;
            selectionModel()->setCurrentIndex(previous, flags);
            reverting_ = false;
            if (editor)
                editor->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QTableView::currentChanged(current, previous); // commits an open editor into the old row
    verticalHeader()->viewport()->update();
    if (frozen_)
        frozen_->viewport()->update();
    if (!current.isValid())
        return;
    if (!syncing_) {
        db::Dataset* ds = grid_->dataset();
        // The new view row is mapped to its dataset row before the dataset is moved.
        const int target = grid_->model()->datasetRow(current.row());
        if (ds && ds->active() && target >= 0 && ds->recNo() != target) {
            // setRecNo may throw, for example when a check stops the post; guarded shows the error
            // box.
            guarded(grid_, [&] {
                ds->setRecNo(target);
                return true;
            });
            if (ds->recNo() != target) {
                // The move was refused (a check stopped the post): stay on the dataset's row,
                // in the column the check chose when it chose one, else in the one left.
                const int stay = grid_->model()->viewRow(ds->recNo());
                const QModelIndex now = currentIndex();
                // If the current column is no longer the one clicked, a check changed it while
                // refusing the move.
                const bool checkChoseColumn = now.column() != current.column();
                if (now.row() != stay && stay >= 0)
                    setCurrentFromDataset(stay, now.row() == current.row() && previous.isValid() && !checkChoseColumn
                                                    ? previous.column()
                                                    : now.column());
            }
        }
    }
    // Emitted only when the column changed, after the dataset has been moved.
    if (current.column() != previous.column())
        emit grid_->currentColumnChanged(current.column());
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    // onKeyDown sees each key first, and a key it handles goes no further.
    if (grid_->onKeyDown && guarded(grid_, [&] { return grid_->onKeyDown(e); })) {
        e->accept();
        return;
    }
    const int column = currentIndex().column();
    if (column >= 0) {
        const GridColumn& col = grid_->column(column);
        // Outside an editor, the edit-button shortcut calls the hook directly.
        if (col.onEditButtonClick && matches(e, col.editButtonShortcut)) {
            guarded(grid_, [&] {
                grid_->column(column).onEditButtonClick(*grid_);
                return true;
            });
            e->accept();
            return;
        }
    }
    const GridOptions& o = grid_->options();
    // The platform's standard Find keys open the find dialog when the grid allows it.
    if (o.findDialog && e->matches(QKeySequence::Find)) {
        grid_->showFindDialog();
        e->accept();
        return;
    }
    if ((o.tabs && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab))
        || (o.enterAsTab && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))) {
        // The same Tab, Backtab, Shift and Enter rules as inside an editor, without the combo-list
        // check.
        grid_->moveToNextCell(e->key() != Qt::Key_Backtab && !(e->modifiers() & Qt::ShiftModifier));
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void GridView::mousePressEvent(QMouseEvent* e)
{
    // Cleared before the base handler, so only a refusal during this press counts.
    moveRefused_ = false;
    QTableView::mousePressEvent(e);
    if (moveRefused_) {
        // The click selected the cell it could not move to: the selection goes back
        // to the cell whose editor holds the refused text.
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == QAbstractItemView::SelectRows)
            flags |= QItemSelectionModel::Rows;
        // currentIndex is still the old cell, so reselecting it restores the highlight there.
        selectionModel()->select(currentIndex(), flags);
        if (QWidget* editor = static_cast<GridDelegate*>(itemDelegate())->openEditor())
            editor->setFocus(Qt::OtherFocusReason);
        moveRefused_ = false;
    }
}

void GridView::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    // The overlay's size depends on the viewport's, so it is laid out again after every resize.
    updateFrozen();
}

bool GridView::viewportEvent(QEvent* e)
{
    // fitColumns changes column widths, which can resize the viewport again; inGeometry_ stops it
    // from running inside itself.
    if (e->type() == QEvent::Resize && grid_->options().fitColumns && !inGeometry_) {
        inGeometry_ = true;
        grid_->fitColumns();
        inGeometry_ = false;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        // The "..." button of the current cell.
        auto* me = static_cast<QMouseEvent*>(e);
        const QModelIndex index = indexAt(me->position().toPoint());
        // Only a left click in the current cell's last EditButtonWidth pixels counts. The event is
        // taken, so the click neither selects nor opens an editor.
        if (index.isValid() && index == currentIndex() && me->button() == Qt::LeftButton) {
            const GridColumn& col = grid_->column(index.column());
            const QRect r = visualRect(index);
            if (col.editButton && col.onEditButtonClick && me->position().x() >= r.right() - EditButtonWidth) {
                const int column = index.column();
                guarded(grid_, [&] {
                    grid_->column(column).onEditButtonClick(*grid_);
                    return true;
                });
                return true;
            }
        }
    }
    return QTableView::viewportEvent(e);
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Moving left into a column hidden behind the overlay scrolls it back into view: with x at 30
    // and a frozen width of 80, the scroll value drops by 50, which brings the cell's left edge to
    // the overlay's right edge.
    if (frozen_ && action == MoveLeft && current.column() >= frozenCount_) {
        const int x = visualRect(current).topLeft().x();
        if (x < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth());
    }
    return current;
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // For an unfrozen cell, scroll as usual, then uncover the cell if the overlay still covers its
    // left edge.
    if (!frozen_ || index.column() >= frozenCount_) {
        QTableView::scrollTo(index, hint);
        if (frozen_ && index.isValid()) {
            const int x = visualRect(index).left();
            if (x < frozenWidth())
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth());
        }
        return;
    }
    // A frozen cell is always in sight: only the row needs scrolling.
    const int col = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(col);
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    // updateFrozen changes header sizes, which can bring updateGeometries back; the flag keeps it
    // from re-entering.
    if (!inGeometry_) {
        inGeometry_ = true;
        updateFrozen();
        inGeometry_ = false;
    }
}

// ---------------------------------------------------------------------------
// Footer

GridFooter::GridFooter(DataGrid* grid)
    : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("Footer"));
}

QSize GridFooter::sizeHint() const
{
    // One text line plus 6 pixels; the width is left to the layout.
    return QSize(100, fontMetrics().height() + 6);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QTableView* view = grid_->view();
    p.fillRect(rect(), palette().color(QPalette::Button));
    // Column positions are mapped from the viewport into the footer, so the footer follows the
    // horizontal scroll.
    const QPoint origin = view->viewport()->mapTo(this, QPoint(0, 0));
    for (int c = 0; c < grid_->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const int x = view->columnViewportPosition(c) + origin.x();
        const QRect r(x, 0, view->columnWidth(c), height());
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        const QString text = grid_->footerText(c);
        if (text.isEmpty())
            continue;
        // The footer uses the column's own horizontal alignment. Without one, Text footers go left
        // and the others go right.
        Qt::Alignment a = grid_->column(c).alignment & Qt::AlignHorizontal_Mask;
        if (!a)
            a = grid_->column(c).footerKind == FooterKind::Text ? Qt::AlignLeft : Qt::AlignRight;
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(3, 0, -3, 0), int(a | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    }
}

} // namespace ui
