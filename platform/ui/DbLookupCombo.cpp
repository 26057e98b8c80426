/*
 * Holds one key in value_ and shows that key's text in a combo box. FillDropDown fills the inner
 * box from a list dataset, with each row's key in the first column's Qt::UserRole and optional
 * extra columns in a QTreeView drop-down; reload() refills it whenever the list resets or a row
 * changes. display() selects the entry matching value_, or else shows textOf() as placeholder
 * text, which can look in a second dataset. Once setField() binds a dataset field, choices pass
 * through choose() into the field and showField() reads them back, so the field is the value's
 * source.
 */
#include "DbLookupCombo.h"

#include "Dialogs.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace ui {

namespace {

// Null and invalid values equal each other and nothing else; two values that both convert to
// integers compare as numbers, so the text "007" and the number 7 match; any other pair compares
// as text.
bool sameKey(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

// The box itself: read-only keeps it from dropping down or stepping.
class LookupBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // While readOnly is set the box opens no drop-down, swallows every key but Tab and Backtab so
    // focus can still move on, and ignores the wheel.
    bool readOnly = false;
    bool arrowVisible = true;
    void showPopup() override
    {
        if (!readOnly)
            QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (readOnly && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
            e->accept();
            return;
        }
        QComboBox::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        if (!readOnly)
            QComboBox::wheelEvent(e);
    }
    // Some styles shade the button colour of a box that is not editable: the text
    // area gets the plain colour, so that the required and read-only colours show.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        if (!arrowVisible)
            opt.subControls &= ~QStyle::SC_ComboBoxArrow;
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        // The edit field is filled with the Button colour, which followInputColour() sets to the
        // widget's Base colour, before the label is drawn over it.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        painter.fillRect(field, palette().color(QPalette::Button));
        // With no current entry the placeholder, which display() sets to the value's looked-up
        // text, is drawn as the label.
        if (currentIndex() < 0 && !placeholderText().isEmpty())
            opt.currentText = placeholderText();
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

} // namespace

namespace {

// The drop-down's table; made once per box.
QTreeView* columnView(QComboBox* box)
{
    if (auto* tree = qobject_cast<QTreeView*>(box->view()))
        return tree;
    auto* tree = new QTreeView;
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->header()->setStretchLastSection(true);
    box->setView(tree);
    return tree;
}

} // namespace

void FillDropDown(QComboBox* box, const db::Dataset* list, const QString& keyField, const QString& textField,
                  const QList<DropDownColumn>& columns, bool sortable, int listWidth)
{
    // An existing QStandardItemModel is reused and cleared, so each call lists the rows afresh.
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (!model) {
        model = new QStandardItemModel(0, 1, box);
        box->setModel(model);
    }
    model->clear();
    model->setColumnCount(1 + int(columns.size()));
    QStringList titles{QString()};
    for (const DropDownColumn& c : columns)
        titles << c.title;
    model->setHorizontalHeaderLabels(titles);
    if (list && list->active()) {
        const db::Field* key = list->findField(keyField);
        const db::Field* text = list->findField(textField);
        QList<const db::Field*> shown;
        for (const DropDownColumn& c : columns)
            shown << list->findField(c.field);
        // With no key or text field the drop-down stays empty, though the column titles are set.
        if (key && text)
            for (int row = 0; row < list->recordCount(); ++row) {
                QList<QStandardItem*> items;
                auto* first = new QStandardItem(list->rowDisplayText(row, text->index()));
                // The key sits in Qt::UserRole, the role QComboBox::itemData reads by default,
                // where display() and the activated handler look for it.
                first->setData(list->rowValue(row, key->index()), Qt::UserRole);
                items << first;
                for (const db::Field* f : shown)
                    items << new QStandardItem(f ? list->rowDisplayText(row, f->index()) : QString());
                model->appendRow(items);
            }
    }
    // A plain list keeps the box's own view, which the box makes when it first
    // needs it; asking for the view here would make it for every box at once.
    if (columns.isEmpty() && !box->findChild<QTreeView*>())
        return;
    QTreeView* tree = columnView(box);
    QHeaderView* header = tree->header();
    // A column resized by the user stays within its limits.
    QObject::disconnect(header, &QHeaderView::sectionResized, nullptr, nullptr);
    QObject::connect(header, &QHeaderView::sectionResized, header, [header, columns](int section, int, int size) {
        if (section < 1 || section > columns.size())
            return;
        const DropDownColumn& c = columns[section - 1];
        // With minWidth 40 and maxWidth 120 a drag to 200 pixels becomes 120 and a drag to 20
        // becomes 40; a maxWidth of 0 sets no upper bound. The resizeSection call emits
        // sectionResized again with a size already bounded, which then stops.
        const int bounded = qMax(c.minWidth, c.maxWidth > 0 ? qMin(size, c.maxWidth) : size);
        if (bounded != size)
            header->resizeSection(section, bounded);
    });
    // Sorting and clickable titles change only when the wanted setting differs from the tree's.
    if (tree->isSortingEnabled() != sortable) {
        // Rows stay in the list's order until a title is clicked.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        tree->setSortingEnabled(sortable);
        header->setSectionsClickable(sortable);
    }
    // Only the columns without a width of their own are fitted (fitting reads every row).
    bool fixed = !columns.isEmpty();
    for (const DropDownColumn& c : columns)
        fixed = fixed && c.width > 0;
    if (!fixed)
        header->resizeSections(QHeaderView::ResizeToContents);
    // The shown text's own column takes no room but stays a column: the box measures
    // its drop-down by that column's rows, and a hidden column's rows measure nothing.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setMinimumSectionSize(0);
    header->resizeSection(0, 0);
    // total sums the shown widths of the extra columns: with columns of 100 and 150 pixels, a
    // 1-pixel frame and a 16-pixel scroll bar the drop-down is at least 268 pixels wide, or
    // listWidth when larger.
    int total = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].width > 0)
            header->resizeSection(i + 1, columns[i].width);
        total += header->sectionSize(i + 1);
    }
    // The drop-down shows every column, however narrow the box.
    tree->setMinimumWidth(qMax(listWidth, total + tree->frameWidth() * 2
                                              + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
}

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : QWidget(parent)
{
    combo_ = new LookupBox(this);
    combo_->setObjectName(QStringLiteral("Combo"));
    combo_->setModel(new QStandardItemModel(0, 1, combo_));
    // The filter on the inner box carries the edit buttons' focus shortcuts, the typing that opens
    // the list, and the entered and exited signals.
    combo_->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(combo_, 1);
    setFocusProxy(combo_);
    followInputColour();
    // A choice in a read-only widget only restores the shown entry; otherwise the chosen row's key
    // goes through setValue().
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (readOnly_) {
            display();
            return;
        }
        setValue(combo_->itemData(index));
    });
}

void DbLookupCombo::setListSource(db::Dataset* list, const QString& keyField, const QString& textField)
{
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    listKey_ = keyField;
    listText_ = textField;
    if (list_) {
        connect(list_, &db::Dataset::layoutReset, this, [this] { reload(); });
        connect(list_, &db::Dataset::rowChanged, this, [this] { reload(); });
    }
    reload();
}

void DbLookupCombo::setTextSource(db::Dataset* all, const QString& keyField, const QString& textField)
{
    if (all_)
        disconnect(all_, nullptr, this, nullptr);
    all_ = all;
    allKey_ = keyField;
    allText_ = textField;
    if (all_)
        connect(all_, &db::Dataset::layoutReset, this, [this] { display(); });
    display();
}

void DbLookupCombo::setDropDownRows(int rows)
{
    combo_->setMaxVisibleItems(rows);
}

void DbLookupCombo::reload()
{
    {
        // The inner box's signals are blocked while its model is cleared and refilled; display()
        // then selects the value's entry again.
        const QSignalBlocker block(combo_);
        FillDropDown(combo_, list_ && list_->active() ? list_ : nullptr, listKey_, listText_, columns_, sortable_);
    }
    if (fitsLongestChoice_)
        fitLongestChoice();
    display();
}

void DbLookupCombo::setFitsLongestChoice(bool value)
{
    fitsLongestChoice_ = value;
    if (value)
        fitLongestChoice();
    else
        combo_->setMinimumWidth(0);
}

void DbLookupCombo::fitLongestChoice()
{
    const QFontMetrics fm(combo_->font());
    int text = 0;
    for (int i = 0; i < combo_->count(); ++i)
        text = std::max(text, fm.horizontalAdvance(combo_->itemText(i)));
    // The box around a text of that width, as the style draws it (a little air
    // beside the text, as the box's own size hint leaves).
    QStyleOptionComboBox opt;
    opt.initFrom(combo_);
    opt.editable = combo_->isEditable();
    // The widest item text plus one space's width is the contents size; the style's combo-box size
    // for those contents becomes the minimum width.
    const QSize contents(text + fm.horizontalAdvance(QLatin1Char(' ')), fm.height());
    combo_->setMinimumWidth(combo_->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, contents, combo_).width());
}

void DbLookupCombo::setColumnsSortable(bool value)
{
    sortable_ = value;
    reload();
}

QString DbLookupCombo::textOf(const QVariant& key) const
{
    // Order of search: a null key gives no text; then the drop-down's entries, then the text
    // source's lookup by key, then the key itself when the list's key and text fields share a name
    // (case ignored); otherwise empty text.
    if (!key.isValid() || key.isNull())
        return {};
    for (int i = 0; i < combo_->count(); ++i)
        if (sameKey(combo_->itemData(i), key))
            return combo_->itemText(i);
    if (all_ && all_->active()) {
        const QVariant t = all_->lookup(allKey_, {key}, allText_);
        if (t.isValid())
            return t.toString();
    }
    // A key the lists lack stays shown when the box shows keys.
    if (!listKey_.isEmpty() && listKey_.compare(listText_, Qt::CaseInsensitive) == 0)
        return key.toString();
    return {};
}

void DbLookupCombo::display()
{
    const QSignalBlocker block(combo_);
    int at = -1;
    // The first entry whose key matches is selected; a null value or no match leaves index -1, and
    // the placeholder shows textOf() instead.
    if (value_.isValid() && !value_.isNull())
        for (int i = 0; i < combo_->count() && at < 0; ++i)
            if (sameKey(combo_->itemData(i), value_))
                at = i;
    combo_->setCurrentIndex(at);
    // A value the drop-down lacks shows its text in place of an entry.
    combo_->setPlaceholderText(at < 0 ? textOf(value_) : QString());
}

QVariant DbLookupCombo::value() const
{
    return value_;
}

void DbLookupCombo::setValue(const QVariant& value)
{
    // With a bound dataset every value goes through choose(), so the field, not value_, decides
    // what is shown.
    if (link_.ds_) {
        choose(value);
        return;
    }
    // changed uses sameKey, so replacing 5 by "5" emits nothing; null and invalid inputs are both
    // stored as an invalid QVariant.
    const bool changed = !sameKey(value_, value);
    value_ = (value.isValid() && !value.isNull()) ? value : QVariant();
    display();
    if (changed) {
        emit valueChanged(value_);
        emit this->changed();
    }
}

void DbLookupCombo::choose(const QVariant& value)
{
    QVariant key = (value.isValid() && !value.isNull()) ? value : QVariant();
    // Choosing the key already shown writes nothing to a resolvable field, only redisplays;
    // without one, updateData still runs.
    if (sameKey(key, value_) && link_.field()) {
        display();
        return;
    }
    try {
        // updateData refuses a key by returning false: the old value is shown again and
        // detail::keepFocus is called on the box.
        if (updateData && !updateData(key)) {
            display();
            detail::keepFocus(combo_);
            return;
        }
        if (db::Field* f = link_.field()) {
            link_.startEdit();
            f->setValue(key);
        }
    } catch (const db::SilentAbort&) {
        display();
        detail::keepFocus(combo_);
        return;
    } catch (const std::exception& e) {
        MessageBox(nullptr, UserText(e), QStringLiteral("Внимание!"), MsgIcon::Error, MsgButtons::Ok);
        display();
        detail::keepFocus(combo_);
        return;
    }
    // On success the value is read back from the field rather than taken from the choice, so
    // value_ holds whatever the field stored.
    showField();
}

void DbLookupCombo::setField(db::Dataset* dataset, const QString& fieldName)
{
    if (link_.ds_)
        disconnect(link_.ds_, nullptr, this, nullptr);
    link_.ds_ = dataset;
    link_.field_ = fieldName;
    if (dataset)
        detail::watchDataset(this, dataset, [this] { showField(); });
    showField();
}

// The field's value of the current row.
void DbLookupCombo::showField()
{
    db::Field* f = link_.field();
    const QVariant v = f ? f->value() : QVariant();
    // valueChanged is emitted only when the key differs, but changed on every call.
    const bool differs = !sameKey(value_, v);
    value_ = (v.isValid() && !v.isNull()) ? v : QVariant();
    display();
    if (differs)
        emit valueChanged(value_);
    emit changed();
}

void DbLookupCombo::setColumns(const QList<Column>& columns)
{
    columns_ = columns;
    reload();
}

void DbLookupCombo::setReadOnly(bool value)
{
    readOnly_ = value;
    // The cast holds because the constructor always creates combo_ as a LookupBox.
    static_cast<LookupBox*>(combo_)->readOnly = value;
}

void DbLookupCombo::setColor(const QColor& color)
{
    detail::paintBackground(this, color);
}

QColor DbLookupCombo::color() const
{
    return palette().color(QPalette::Base);
}

void DbLookupCombo::changeEvent(QEvent* e)
{
    // A box that is not editable is painted in the button colour: it follows the
    // input background, so that the required and read-only colours show.
    if (e->type() == QEvent::PaletteChange)
        followInputColour();
    QWidget::changeEvent(e);
}

void DbLookupCombo::followInputColour()
{
    // From the start, not only after a colour was set: an editable box is never
    // shaded like a disabled one.
    QPalette p = combo_->palette();
    // The inner box's Base and Button colours both take this widget's Base colour, the one
    // LookupBox fills its text area with.
    const QColor base = palette().color(QPalette::Base);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Button, base);
    combo_->setPalette(p);
}

int DbLookupCombo::buttonFor(const QKeyEvent* e) const
{
    // Window-scoped buttons store an empty sequence and never match, and a hidden or disabled
    // button is skipped; indexes line up with buttons_ because addEditButton() appends to both
    // lists together.
    const QKeySequence pressed(e->keyCombination());
    for (int i = 0; i < focusShortcuts_.size(); ++i)
        if (!focusShortcuts_[i].isEmpty() && focusShortcuts_[i] == pressed && !buttons_[i]->isHidden()
            && buttons_[i]->isEnabled())
            return i;
    return -1;
}

bool DbLookupCombo::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == combo_) {
        switch (e->type()) {
        case QEvent::ShortcutOverride:
            // Accepting ShortcutOverride keeps window-wide shortcuts with the same keys from
            // taking the press, which then arrives as a KeyPress and clicks the button.
            if (buttonFor(static_cast<QKeyEvent*>(e)) >= 0) {
                e->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (const int i = buttonFor(static_cast<QKeyEvent*>(e)); i >= 0) {
                buttons_[i]->click();
                return true;
            }
            if (dropDownOnTyping_ && !readOnly_) {
                const QString typed = static_cast<QKeyEvent*>(e)->text();
                // A printable key opens the closed drop-down, jumps to a matching entry through
                // keyboardSearch, and is consumed.
                if (!typed.isEmpty() && typed.at(0).isPrint() && !combo_->view()->isVisible()) {
                    combo_->showPopup();
                    combo_->view()->keyboardSearch(typed);
                    return true;
                }
            }
            break;
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
                emit entered();
            break;
        case QEvent::FocusOut: {
            // Its own drop-down (a window of its own) taking the focus is no leaving.
            bool toList = false;
            for (QWidget* w = QApplication::focusWidget(); w && !toList; w = w->parentWidget())
                toList = w == combo_;
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && !toList)
                emit exited();
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

QString DbLookupCombo::text() const
{
    return combo_->currentIndex() >= 0 ? combo_->currentText() : combo_->placeholderText();
}

QToolButton* DbLookupCombo::addEditButton(const QString& hint, const QKeySequence& shortcut, ShortcutScope scope)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("EditButton%1").arg(buttons_.size()));
    b->setText(QStringLiteral("..."));
    b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    // A Window-scoped shortcut becomes the button's own shortcut; a Focus-scoped one is kept in
    // focusShortcuts_ and handled by eventFilter() on the inner box.
    if (!shortcut.isEmpty() && scope == ShortcutScope::Window)
        b->setShortcut(shortcut);
    // The index is taken before the append, so editButtonClicked reports the button's position in
    // buttons_.
    const int index = int(buttons_.size());
    buttons_ << b;
    focusShortcuts_ << (scope == ShortcutScope::Focus ? shortcut : QKeySequence());
    static_cast<QHBoxLayout*>(layout())->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, index] { emit editButtonClicked(index); });
    return b;
}

QToolButton* DbLookupCombo::editButton(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

} // namespace ui

namespace ui {

void DbLookupCombo::setEditButtonsVisible(bool visible)
{
    // Hidden buttons are also skipped by buttonFor(), so their focus shortcuts stop working too.
    for (QToolButton* b : buttons_)
        b->setVisible(visible);
}

} // namespace ui

namespace ui {

void DbLookupCombo::setDropDownButtonVisible(bool visible)
{
    static_cast<LookupBox*>(combo_)->arrowVisible = visible;
    // The repaint is needed because paintEvent reads arrowVisible to drop the arrow sub-control.
    combo_->update();
}

bool DbLookupCombo::isDropDownButtonVisible() const
{
    return static_cast<LookupBox*>(combo_)->arrowVisible;
}

} // namespace ui
