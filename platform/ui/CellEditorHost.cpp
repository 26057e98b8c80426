#include "CellEditorHost.h"

#include "DataControls.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "DbLookupCombo.h"
#include "GridColumn.h"

#include "platform/db/Dataset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTableView>

namespace ui {

namespace {

bool popupOpen(QObject* o)
{
    auto* combo = qobject_cast<QComboBox*>(o);
    return combo && combo->view() && combo->view()->isVisible();
}

bool isEscape(const QEvent* e)
{
    const auto* ke = static_cast<const QKeyEvent*>(e);
    return ke->key() == Qt::Key_Escape && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

CellEditorHost::CellEditorHost(DataGrid* grid, const QString& field, QWidget* owner)
    : QObject(owner)
    , grid_(grid)
    , field_(field)
    , owner_(owner)
{
    if (db::Dataset* ds = grid->dataset()) {
        connect(ds, &db::Dataset::currentChanged, this, [this](int) { rowMoved(); });
        connect(ds, &db::Dataset::layoutReset, this, [this] { rowMoved(); });
    }
    // Leaving the column leaves its cell without an editor.
    connect(grid, &DataGrid::currentColumnChanged, this, [this](int position) {
        if (grid_ && (position < 0 || grid_->column(position).field.compare(field_, Qt::CaseInsensitive) != 0))
            hideEditors();
    });
}

CellEditorHost::~CellEditorHost()
{
    for (const QPointer<QWidget>& e : editors_)
        if (e)
            e->removeEventFilter(this);
}

void CellEditorHost::addEditor(QWidget* editor)
{
    if (!editor)
        return;
    if (owner_ && editor->parentWidget() != owner_)
        editor->setParent(owner_);
    editor->hide();
    editors_ << editor;
    editor->installEventFilter(this);
    if (QWidget* proxy = editor->focusProxy())
        proxy->installEventFilter(this);
    // Data-aware controls report leaving after their text was handed over.
    if (auto* edit = qobject_cast<DbEdit*>(editor)) {
        connect(edit, &DbEdit::exited, this, [this, edit] { editorLeft(edit); });
        // Every keystroke goes to the field at once: the dataset posts the text with
        // its own row whenever the cursor leaves it, and no text waits in the edit
        // for a row that is no longer current.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            if (!edit->isModified() || (grid_ && grid_->dataset() && grid_->dataset()->recNo() != row_))
                return;
            const int cursor = edit->cursorPosition();
            if (edit->commitPending())
                edit->setCursorPosition(cursor);
        });
    }
    else if (auto* combo = qobject_cast<DbLookupCombo*>(editor))
        connect(combo, &DbLookupCombo::exited, this, [this, combo] { editorLeft(combo); });
    else if (auto* spin = qobject_cast<DbSpinEdit*>(editor))
        connect(spin, &DbSpinEdit::exited, this, [this, spin] { editorLeft(spin); });
}

QList<QWidget*> CellEditorHost::editors() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& e : editors_)
        if (e)
            list << e.data();
    return list;
}

void CellEditorHost::setReadOnly(bool value)
{
    readOnly_ = value;
    if (QWidget* e = visibleEditor())
        applyReadOnly(e, row_);
}

QWidget* CellEditorHost::visibleEditor() const
{
    for (const QPointer<QWidget>& e : editors_)
        if (e && e->isVisible())
            return e;
    // Not shown on screen yet (a hidden window): the editor placed last.
    for (const QPointer<QWidget>& e : editors_)
        if (e && !e->isHidden())
            return e;
    return nullptr;
}

bool CellEditorHost::isEditorPart(QObject* o, QWidget** editor) const
{
    for (const QPointer<QWidget>& e : editors_) {
        if (!e)
            continue;
        if (o == e.data() || (e->focusProxy() && o == e->focusProxy()) || e->isAncestorOf(qobject_cast<QWidget*>(o))) {
            if (editor)
                *editor = e;
            return true;
        }
    }
    return false;
}

void CellEditorHost::applyReadOnly(QWidget* editor, int row)
{
    const bool rowLocked = rowReadOnly && row >= 0 && rowReadOnly(row);
    if (editor->metaObject()->indexOfProperty("readOnly") >= 0)
        editor->setProperty("readOnly", readOnly_ || rowLocked);
    // A locked row's editor looks like the grid's locked cell; the frame's
    // read-only colour is left as the frame painted it.
    const QColor colour = rowLocked ? editor->palette().color(QPalette::Window)
                                    : (readOnly_ ? QColor() : QApplication::palette(editor).color(QPalette::Base));
    if (!colour.isValid())
        return;
    if (auto* edit = qobject_cast<DbEdit*>(editor))
        edit->setColor(colour);
    else if (auto* combo = qobject_cast<DbLookupCombo*>(editor))
        combo->setColor(colour);
}

QWidget* CellEditorHost::place(int row)
{
    if (!grid_ || !owner_ || !editorFor)
        return nullptr;
    QWidget* chosen = row >= 0 ? editorFor(row) : nullptr;
    // Every other editor goes first.
    for (const QPointer<QWidget>& e : editors_)
        if (e && e != chosen && !e->isHidden()) {
            if (!commit(e))
                return nullptr;
            hiding_ = true;
            e->hide();
            hiding_ = false;
        }
    if (!chosen) {
        row_ = -1;
        return nullptr;
    }
    const int position = grid_->columnIndex(field_);
    QTableView* view = grid_->view();
    const QModelIndex index = grid_->model()->index(grid_->model()->viewRow(row), position);
    const QRect cell = view->visualRect(index);
    if (position < 0 || !cell.isValid())
        return nullptr;
    const QPoint topLeft = view->viewport()->mapTo(owner_, cell.topLeft());
    const QRect target(topLeft, QSize(cell.width() + 2, chosen->height()));
    if (chosen->geometry() != target)
        chosen->setGeometry(target);
    if (row_ != row || chosen->isHidden()) {
        applyReadOnly(chosen, row);
        if (onPlace)
            onPlace(chosen, row);
    }
    row_ = row;
    if (chosen->isHidden()) {
        chosen->raise();
        chosen->show();
    }
    return chosen;
}

void CellEditorHost::cellPainted(const DrawCellArgs& args)
{
    if (!args.focused || !grid_ || args.column < 0 || args.column >= grid_->columnCount()
        || grid_->column(args.column).field.compare(field_, Qt::CaseInsensitive) != 0)
        return;
    if (hiding_)
        return;
    place(args.row);
}

bool CellEditorHost::keyDown(const QKeyEvent* event)
{
    if (!grid_ || event->type() != QEvent::KeyPress)
        return false;
    // Alt alone: no other modifier held. (The event of the Alt key itself reports
    // its own modifier toggled, so that bit says nothing.)
    const bool alt = event->key() == Qt::Key_Alt
                     && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier));
    if (!alt && event->key() != Qt::Key_F2)
        return false;
    if (grid_->selectedField().compare(field_, Qt::CaseInsensitive) != 0)
        return false;
    return openEditor();
}

bool CellEditorHost::openEditor()
{
    if (!grid_ || grid_->selectedField().compare(field_, Qt::CaseInsensitive) != 0)
        return false;
    db::Dataset* ds = grid_->dataset();
    if (!ds || !ds->active() || ds->isEmpty())
        return false;
    QWidget* editor = place(ds->recNo());
    if (!editor)
        return false;
    editor->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool CellEditorHost::commit(QWidget* editor)
{
    db::Dataset* ds = grid_ ? grid_->dataset() : nullptr;
    // Text typed for one row never goes into another.
    if (ds && row_ >= 0 && ds->active() && ds->recNo() != row_) {
        if (auto* edit = qobject_cast<DbEdit*>(editor))
            edit->reset();
        else if (auto* spin = qobject_cast<DbSpinEdit*>(editor))
            spin->reset();
        return true;
    }
    // A read-only editor has nothing to hand over.
    if (editor->property("readOnly").toBool())
        return true;
    // One gesture (a click on another row: the editor loses the focus, the row and
    // the column change) hands the same text over several times: a text refused
    // once is refused again without a second message until the events of that
    // gesture are done.
    const QVariant text = editor->property("text");
    if (refusedEditor_ == editor && refusedText_ == text)
        return false;
    bool stored = true;
    if (auto* control = dynamic_cast<DataControl*>(editor))
        stored = control->commitPending();
    else if (onCommit)
        stored = onCommit(editor, row_);
    if (!stored && refusedEditor_ != editor) {
        refusedEditor_ = editor;
        refusedText_ = text;
        QMetaObject::invokeMethod(
            this, [this] { refusedEditor_ = nullptr; }, Qt::QueuedConnection);
    }
    return stored;
}

bool CellEditorHost::hideEditors()
{
    if (hiding_)
        return true;
    QWidget* focus = QApplication::focusWidget();
    bool hadFocus = false;
    for (const QPointer<QWidget>& e : editors_) {
        if (!e || e->isHidden())
            continue;
        if (!commit(e))
            return false;
        hadFocus = hadFocus || (focus && (focus == e || e->isAncestorOf(focus)));
        hiding_ = true;
        e->hide();
        hiding_ = false;
    }
    row_ = -1;
    if (hadFocus && grid_)
        grid_->view()->setFocus(Qt::OtherFocusReason);
    return true;
}

void CellEditorHost::editorLeft(QWidget* editor)
{
    if (hiding_ || !editor || editor->isHidden())
        return;
    // Another window (the message that tells why a character was not typed) takes
    // the focus for a while only: the editor stays open on its text.
    if (leftForWindow_)
        return;
    hiding_ = true;
    editor->hide();
    hiding_ = false;
    row_ = -1;
    // The grid takes the focus unless the user gave it to another control.
    QWidget* focus = QApplication::focusWidget();
    if (grid_ && (!focus || isEditorPart(focus)))
        grid_->view()->setFocus(Qt::OtherFocusReason);
}

void CellEditorHost::closeEditor(QWidget* editor)
{
    // What was typed and not handed over is dropped; a choice already stored stays.
    if (auto* edit = qobject_cast<DbEdit*>(editor))
        edit->reset();
    else if (auto* spin = qobject_cast<DbSpinEdit*>(editor))
        spin->reset();
    hiding_ = true;
    if (grid_)
        grid_->view()->setFocus(Qt::OtherFocusReason);
    editor->hide();
    hiding_ = false;
    row_ = -1;
}

void CellEditorHost::rowMoved()
{
    QWidget* editor = visibleEditor();
    if (!editor || hiding_)
        return;
    db::Dataset* ds = grid_ ? grid_->dataset() : nullptr;
    if (ds && ds->active() && ds->recNo() == row_)
        return;
    // The row changed under the editor without a hand-over: its text is dropped.
    if (auto* edit = qobject_cast<DbEdit*>(editor))
        edit->reset();
    else if (auto* spin = qobject_cast<DbSpinEdit*>(editor))
        spin->reset();
    const bool hadFocus = editor->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == editor;
    hiding_ = true;
    editor->hide();
    hiding_ = false;
    row_ = -1;
    if (hadFocus && grid_)
        grid_->view()->setFocus(Qt::OtherFocusReason);
}

bool CellEditorHost::eventFilter(QObject* watched, QEvent* e)
{
    QWidget* editor = nullptr;
    if (!isEditorPart(watched, &editor))
        return QObject::eventFilter(watched, e);
    // Esc closes the open editor only: the window's own Esc (its cancel) must not
    // run while an editor is open.
    if (e->type() == QEvent::ShortcutOverride && isEscape(e) && !popupOpen(watched)) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress && isEscape(e) && !popupOpen(watched) && grid_) {
        closeEditor(editor);
        return true;
    }
    if (e->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        leftForWindow_ = reason == Qt::ActiveWindowFocusReason;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !popupOpen(watched) && grid_) {
            // The text goes to its row; then the grid moves on as after its own Enter.
            if (!commit(editor))
                return true;
            QTableView* view = grid_->view();
            hiding_ = true;
            view->setFocus(Qt::OtherFocusReason);
            editor->hide();
            hiding_ = false;
            row_ = -1;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(view, &enter);
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && !dynamic_cast<DataControl*>(editor)) {
        // A plain widget hands its text over on leaving, as the data-aware ones do.
        // A popup or another window (the message that tells why a text was
        // refused) takes the focus for a while only: the editor stays as it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !hiding_ && commit(editor))
            editorLeft(editor);
    }
    return QObject::eventFilter(watched, e);
}

} // namespace ui
