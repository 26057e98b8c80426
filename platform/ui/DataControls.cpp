/*
 * Implements controls bound to one field of a db::Dataset (a line edit, an editable combo and an
 * integer spin edit), plus a masked date line edit with a calendar popup and a converter from
 * designer masks to Qt input masks. A bound control keeps a FieldLink and shows the field again
 * through display() on each dataset signal wired by watchDataset. On the user's first keystroke it
 * puts the dataset into edit state and marks itself modified. Typed text reaches the field only
 * through commitPending, called on focus loss, which runs it through the optional updateData hook;
 * a refusal or an error keeps the focus on the control. The displaying_ flag keeps the control's
 * own text changes, and the dataset's echoes, from counting as typing.
 */
#include "DataControls.h"

#include "Dialogs.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

namespace ui {

// Replaces the size hint's room for 17 'x' characters with the room this text needs, measured in
// the edit's font.
int LineEditWidthFor(const QLineEdit* edit, const QString& text)
{
    const QFontMetrics fm(edit->font());
    return edit->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x')) + fm.horizontalAdvance(text);
}


// ---------------------------------------------------------------- masks

QString QtInputMask(const QString& designerMask)
{
    // An empty designer mask gives no Qt mask.
    if (designerMask.isEmpty())
        return {};
    QString body = designerMask;
    QChar blank = QLatin1Char(' ');
    // The mask reads body;save;blank. With three or more parts, the first character of the last
    // part is the blank character. With two parts only the body is taken, and the blank stays a
    // space.
    const QStringList parts = designerMask.split(QLatin1Char(';'));
    if (parts.size() >= 3) {
        body = parts.first();
        if (!parts.last().isEmpty())
            blank = parts.last().at(0);
    } else if (parts.size() == 2) {
        body = parts.first();
    }
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case '!': // leading blanks are kept: nothing to say in Qt's mask
            break;
        // In Qt, '0' permits a digit and '9' requires one, so these two swap. Upper-case letters
        // here become Qt's required classes and lower-case ones its permitted classes.
        case '9': out += QLatin1Char('0'); break;
        case '0': out += QLatin1Char('9'); break;
        case 'L': out += QLatin1Char('A'); break;
        case 'l': out += QLatin1Char('a'); break;
        case 'A': out += QLatin1Char('N'); break;
        case 'a': out += QLatin1Char('n'); break;
        case 'C': out += QLatin1Char('X'); break;
        case 'c': out += QLatin1Char('x'); break;
        case '#': out += QLatin1Char('#'); break;
        case '>': out += QLatin1Char('>'); break;
        case '<': out += QLatin1Char('<'); break;
        // An escape and the character after it are copied as they are; a trailing backslash stays
        // on its own.
        case '\\':
            out += QLatin1Char('\\');
            if (i + 1 < body.size())
                out += body.at(++i);
            break;
        default:
            // A literal; Qt's mask characters need the escape.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]").contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    // Example: "!99.99.9999;1; " gives "00.00.0000; ", where the suffix after ';' names Qt's blank
    // character.
    return out + QLatin1Char(';') + blank;
}

// ---------------------------------------------------------------- the link

db::Field* FieldLink::field() const
{
    // Null without a dataset, with an inactive one, or with no field name.
    if (!ds_ || !ds_->active() || field_.isEmpty())
        return nullptr;
    return ds_->findField(field_);
}

bool FieldLink::canModify() const
{
    db::Field* f = field();
    // Editable only when the field exists and neither the dataset nor the field is read-only.
    return f && !ds_->readOnly() && !f->readOnly();
}

void FieldLink::startEdit()
{
    // Only a browsing dataset is switched to edit; one already editing or inserting keeps its
    // state.
    if (ds_ && ds_->active() && ds_->state() == db::DataState::Browse)
        ds_->edit();
}

namespace detail {

// The connections use context, so they end with the control; setField removes them by
// disconnecting the old dataset from the control.
void watchDataset(QObject* context, db::Dataset* ds, const std::function<void()>& refresh)
{
    QObject::connect(ds, &db::Dataset::layoutReset, context, refresh);
    QObject::connect(ds, &db::Dataset::currentChanged, context, refresh);
    QObject::connect(ds, &db::Dataset::stateChanged, context, refresh);
    // A change to any other row leaves the shown value alone.
    QObject::connect(ds, &db::Dataset::rowChanged, context, [ds, refresh](int row) {
        if (row == ds->recNo())
            refresh();
    });
}

// The hook may rewrite text in place or refuse it by returning false. With no field there is
// nothing to store, and the result is true.
bool storeText(FieldLink& link, const std::function<bool(QString&)>& hook, QString text)
{
    try {
        if (hook && !hook(text))
            return false;
        db::Field* f = link.field();
        if (!f)
            return true;
        link.startEdit();
        // Also writes when the text's emptiness and the field's null state disagree, so an empty
        // text still goes to a non-null field.
        if (f->asString() != text || (text.isEmpty() != f->isNull()))
            f->setAsString(text);
        return true;
    } catch (const db::SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        MessageBox(nullptr, UserText(e), QStringLiteral("Внимание!"), MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
}

void keepFocus(QWidget* w)
{
    QPointer<QWidget> guard(w);
    // Deferred to the event loop, so the focus comes back once the current focus change has
    // finished; the guard skips a widget deleted in the meantime.
    QTimer::singleShot(0, w, [guard] {
        if (guard)
            guard->setFocus(Qt::OtherFocusReason);
    });
}

void paintBackground(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    // Only the Base role changes, which is the background of the text area.
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

} // namespace detail

// ---------------------------------------------------------------- the edit

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // textEdited fires only for user edits, not for setText in display(), so showing a value never
    // counts as typing.
    connect(this, &QLineEdit::textEdited, this, [this] { textWasEdited(); });
}

void DbEdit::setField(db::Dataset* dataset, const QString& fieldName)
{
    // Drops every connection from the old dataset to this edit, including those made by
    // watchDataset.
    if (link_.ds_)
        disconnect(link_.ds_, nullptr, this, nullptr);
    link_.ds_ = dataset;
    link_.field_ = fieldName;
    if (dataset)
        detail::watchDataset(this, dataset, [this] { display(); });
    modified_ = false;
    display();
}

void DbEdit::setDesignerMask(const QString& mask)
{
    // Setting a mask can reformat the text, so the value is shown again.
    setInputMask(QtInputMask(mask));
    display();
}

void DbEdit::display()
{
    // Re-entry from dataset signals raised while showing is ignored.
    if (displaying_)
        return;
    db::Field* f = link_.field();
    const QString value = f ? f->asString() : QString();
    // Typed text survives a change of another field of the same row.
    if (modified_ && value == shown_)
        return;
    if (f && inputMask().isEmpty()) {
        // Set only without a mask, since a mask fixes its own length: a string field's positive
        // size, otherwise 32767, which is QLineEdit's default.
        const int length = f->type() == db::FieldType::String && f->size() > 0 ? f->size() : 32767;
        if (length != maxLength())
            setMaxLength(length);
    }
    // Right after the user's text was stored it stays as typed.
    const bool afterStore = shown_ == QStringLiteral("\x01");
    // From here on, any typed text is dropped, because either the field changed under it or
    // nothing was typed.
    modified_ = false;
    // displayText formats the value for showing, but it is skipped right after a store.
    const QString shownText = displayText && !afterStore ? displayText(value) : value;
    // Computed before shown_ is replaced. After a store, shown_ holds the marker, so changed is
    // always emitted then.
    const bool differs = value != shown_ || text() != shownText;
    shown_ = value;
    displaying_ = true;
    setText(shownText);
    displaying_ = false;
    if (differs || !f)
        emit changed();
}

void DbEdit::reset()
{
    // Clearing modified_ first discards typed text, and the field is shown again.
    modified_ = false;
    shown_.clear();
    display();
}

bool BoundText::startTyping(QWidget* control)
{
    // setText during display, and the dataset's echoes of startEdit, are not typing.
    if (displaying_)
        return false;
    // On a field that cannot be modified, the keystroke is undone by showing the field again.
    if (!link_.canModify()) {
        if (link_.field()) {
            modified_ = false;
            shown_.clear();
            display();
        }
        return false;
    }
    // modified_ is set before startEdit and displaying_ is held during it. The stateChanged
    // refresh raised by edit() therefore returns early and keeps the typed text.
    modified_ = true;
    displaying_ = true;
    try {
        link_.startEdit();
    } catch (...) {
        displaying_ = false;
        // The failure is reported and the keystroke does not count as typing.
        HandleCurrentException(control);
        return false;
    }
    displaying_ = false;
    return true;
}

bool BoundText::storeTyped(QWidget* control, const std::function<bool(QString&)>& updateData, const QString& text)
{
    // With nothing typed there is nothing to store, which counts as success.
    if (!modified_)
        return true;
    // The hook's message box takes the focus from the control while it is shown:
    // the focus-out that causes is no second hand-over, and no second message.
    if (storing_)
        return false;
    bool stored = false;
    storing_ = true;
    try {
        stored = detail::storeText(link_, updateData, text);
    } catch (...) {
        storing_ = false;
        throw;
    }
    storing_ = false;
    // A refused text stays in the control, still modified, and the focus is given back to it.
    if (!stored) {
        detail::keepFocus(control);
        return false;
    }
    modified_ = false;
    shown_ = QStringLiteral("\x01"); // show the stored value whatever it is
    display();
    return true;
}

void DbEdit::textWasEdited()
{
    // changed is emitted only for typing the field accepted.
    if (startTyping(this))
        emit changed();
}

bool DbEdit::commitPending()
{
    return storeTyped(this, updateData, text());
}

void DbEdit::setColor(const QColor& color)
{
    detail::paintBackground(this, color);
}

QColor DbEdit::color() const
{
    return palette().color(QPalette::Base);
}

QAction* DbEdit::addEditButton(const QString& hint, const QKeySequence& shortcut, const QIcon& icon)
{
    // Without an icon, the standard contents-view icon is used. A button's index is its position
    // among the buttons, and that is the index editButtonClicked reports.
    auto* action = new QAction(icon.isNull() ? style()->standardIcon(QStyle::SP_FileDialogContentsView) : icon, hint, this);
    action->setObjectName(QStringLiteral("EditButton%1").arg(buttons_.size()));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    const int index = int(buttons_.size());
    buttons_ << action;
    // shortcuts_ runs parallel to buttons_, index for index.
    shortcuts_ << shortcut;
    addAction(action, QLineEdit::TrailingPosition);
    connect(action, &QAction::triggered, this, [this, index] { emit editButtonClicked(index); });
    return action;
}

QAction* DbEdit::editButton(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void DbEdit::setEditButtonsVisible(bool visible)
{
    for (QAction* a : buttons_)
        a->setVisible(visible);
}

int DbEdit::buttonFor(const QKeyEvent* e) const
{
    // The first visible, enabled button whose non-empty shortcut equals the pressed combination
    // wins; -1 when none matches.
    const QKeySequence pressed(e->keyCombination());
    for (int i = 0; i < shortcuts_.size(); ++i)
        if (!shortcuts_[i].isEmpty() && shortcuts_[i] == pressed && buttons_[i]->isVisible()
            && buttons_[i]->isEnabled())
            return i;
    return -1;
}

bool DbEdit::event(QEvent* e)
{
    // A button's shortcut belongs to this edit while it has the focus: it wins over
    // the edit's own keys and over window shortcuts.
    if (e->type() == QEvent::ShortcutOverride && buttonFor(static_cast<QKeyEvent*>(e)) >= 0) {
        // Accepting the override makes Qt deliver the key to keyPressEvent as a normal press
        // instead of firing a shortcut.
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void DbEdit::keyPressEvent(QKeyEvent* e)
{
    if (const int i = buttonFor(e); i >= 0) {
        buttons_[i]->trigger();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DbEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    emit entered();
}

void DbEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A popup (a menu, the completer) takes the focus for a moment only.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    // A refused text keeps the focus, and no exited is emitted.
    if (!commitPending())
        return;
    emit exited();
}

// ---------------------------------------------------------------- free-text combo

DbComboBox::DbComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // With NoInsert, Enter does not add the typed text to the list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { textWasEdited(); });
    // Picking a list item puts its text in the edit and counts as typing. It is ignored while
    // read-only or while a value is being shown.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (readOnly_ || displaying_)
            return;
        setEditText(itemText(index));
        textWasEdited();
    });
}

void DbComboBox::setField(db::Dataset* dataset, const QString& fieldName)
{
    if (link_.ds_)
        disconnect(link_.ds_, nullptr, this, nullptr);
    link_.ds_ = dataset;
    link_.field_ = fieldName;
    if (dataset)
        detail::watchDataset(this, dataset, [this] { display(); });
    modified_ = false;
    display();
}

void DbComboBox::setReadOnly(bool value)
{
    readOnly_ = value;
    // The flag also blocks the popup, the navigation keys and the wheel, which could otherwise
    // change the text through the list.
    lineEdit()->setReadOnly(value);
}

void DbComboBox::display()
{
    if (displaying_)
        return;
    db::Field* f = link_.field();
    const QString value = f ? f->asString() : QString();
    if (modified_ && value == shown_)
        return;
    // Unlike DbEdit, the length is set only for a string field with a positive size; otherwise it
    // is left as it was.
    if (f && f->type() == db::FieldType::String && f->size() > 0)
        lineEdit()->setMaxLength(f->size());
    modified_ = false;
    const bool differs = value != shown_ || currentText() != value;
    shown_ = value;
    displaying_ = true;
    setEditText(value);
    displaying_ = false;
    if (differs || !f)
        emit changed();
}

void DbComboBox::textWasEdited()
{
    if (startTyping(this))
        emit changed();
}

bool DbComboBox::commitPending()
{
    return storeTyped(this, updateData, currentText());
}

void DbComboBox::setColor(const QColor& color)
{
    detail::paintBackground(this, color);
}

QColor DbComboBox::color() const
{
    return palette().color(QPalette::Base);
}

void DbComboBox::showPopup()
{
    if (!readOnly_)
        QComboBox::showPopup();
}

void DbComboBox::keyPressEvent(QKeyEvent* e)
{
    // F4 would open the list, and these navigation keys would step through its items.
    if (readOnly_ && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp
                      || e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Home || e->key() == Qt::Key_End
                      || e->key() == Qt::Key_F4)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DbComboBox::wheelEvent(QWheelEvent* e)
{
    if (readOnly_)
        return;
    QComboBox::wheelEvent(e);
}

void DbComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // Coming back from the list popup is not a new entry.
    if (e->reason() != Qt::PopupFocusReason)
        emit entered();
}

void DbComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        return;
    // exited follows only a successful store.
    if (commitPending())
        emit exited();
}

// ---------------------------------------------------------------- spin edit

DbSpinEdit::DbSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { textWasEdited(); });
}

void DbSpinEdit::setField(db::Dataset* dataset, const QString& fieldName)
{
    if (link_.ds_)
        disconnect(link_.ds_, nullptr, this, nullptr);
    link_.ds_ = dataset;
    link_.field_ = fieldName;
    if (dataset)
        detail::watchDataset(this, dataset, [this] { display(); });
    modified_ = false;
    display();
}

void DbSpinEdit::setRange(qlonglong minimum, qlonglong maximum)
{
    // max never falls below min: setRange(5, 1) gives 5..5.
    min_ = minimum;
    max_ = qMax(minimum, maximum);
}

QString DbSpinEdit::text() const
{
    return lineEdit()->text().trimmed();
}

QVariant DbSpinEdit::value() const
{
    // Null for an empty or non-numeric text.
    bool ok = false;
    const qlonglong v = text().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

void DbSpinEdit::showText(const QString& text)
{
    // displaying_ marks this change of the line edit as not typed.
    displaying_ = true;
    lineEdit()->setText(text);
    displaying_ = false;
}

void DbSpinEdit::setValue(const QVariant& value)
{
    // Used without a dataset: it shows the number, or nothing for an invalid or null value, and
    // forgets any typing.
    modified_ = false;
    const QString t = value.isValid() && !value.isNull() ? QString::number(value.toLongLong()) : QString();
    shown_ = t;
    const bool differs = t != text();
    showText(t);
    if (differs)
        emit changed();
}

void DbSpinEdit::display()
{
    // Unbound, the control keeps the value given by setValue, and no refresh overwrites it.
    if (displaying_ || !link_.ds_)
        return;
    db::Field* f = link_.field();
    const QString value = f ? f->asString() : QString();
    // Typed text survives a change of another field of the same row.
    if (modified_ && value == shown_)
        return;
    modified_ = false;
    const bool differs = value != shown_ || text() != value;
    shown_ = value;
    showText(value);
    if (differs || !f)
        emit changed();
}

void DbSpinEdit::reset()
{
    // Unbound, reset clears the value.
    if (!link_.ds_) {
        setValue(QVariant());
        return;
    }
    modified_ = false;
    shown_.clear();
    display();
}

void DbSpinEdit::textWasEdited()
{
    if (displaying_)
        return;
    // Unbound typing is only marked; commitPending handles it later.
    if (!link_.ds_) {
        modified_ = true;
        emit changed();
        return;
    }
    if (startTyping(this))
        emit changed();
}

bool DbSpinEdit::commitPending()
{
    if (!modified_)
        return true;
    const QVariant v = value();
    // An empty text is null and passes. An out-of-range number is reported and keeps the focus,
    // for example 120 in 0..99.
    if (!v.isNull() && (v.toLongLong() < min_ || v.toLongLong() > max_)) {
        MessageBox(nullptr, QStringLiteral("Значение должно быть в диапазоне от %1 до %2").arg(min_).arg(max_),
                   QStringLiteral("Внимание!"), MsgIcon::Error, MsgButtons::Ok);
        detail::keepFocus(this);
        return false;
    }
    if (!link_.ds_) {
        // Unbound, the hook may rewrite or refuse the text; SilentAbort refuses quietly, and other
        // errors are shown. The accepted text becomes the shown value.
        QString t = text();
        try {
            if (updateData && !updateData(t)) {
                detail::keepFocus(this);
                return false;
            }
        } catch (const db::SilentAbort&) {
            detail::keepFocus(this);
            return false;
        } catch (const std::exception& e) {
            MessageBox(nullptr, UserText(e), QStringLiteral("Внимание!"), MsgIcon::Error, MsgButtons::Ok);
            detail::keepFocus(this);
            return false;
        }
        modified_ = false;
        shown_ = t;
        return true;
    }
    return storeTyped(this, updateData, text());
}

void DbSpinEdit::stepBy(int steps)
{
    if (isReadOnly() || steps == 0)
        return;
    const QVariant v = value();
    // From an empty text, the step lands on 0 pulled into the range: in 5..10 it gives 5, and in
    // -10..-1 it gives -1. At a bound, a step changes nothing and returns.
    const qlonglong next = v.isNull() ? qBound(min_, qlonglong(0), max_) : qBound(min_, v.toLongLong() + steps, max_);
    if (!v.isNull() && next == v.toLongLong())
        return;
    if (link_.ds_) {
        // On a field that cannot be modified, the step is ignored.
        if (!link_.canModify())
            return;
        // modified_ is set first, so storeTyped stores the step instead of returning at once.
        modified_ = true;
        showText(QString::number(next));
        // A step is a choice: it goes to the field at once.
        commitPending();
    } else {
        showText(QString::number(next));
        modified_ = true;
    }
    lineEdit()->selectAll();
    emit changed();
}

QAbstractSpinBox::StepEnabled DbSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const QVariant v = value();
    // An empty value can step either way, since stepBy starts from 0.
    if (v.isNull())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (v.toLongLong() > min_)
        e |= StepDownEnabled;
    if (v.toLongLong() < max_)
        e |= StepUpEnabled;
    return e;
}

QValidator::State DbSpinEdit::validate(QString& input, int&) const
{
    const QString t = input.trimmed();
    // Empty stands for a null value and is acceptable.
    if (t.isEmpty())
        return QValidator::Acceptable;
    if (t == QLatin1String("-"))
        return min_ < 0 ? QValidator::Intermediate : QValidator::Invalid;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || t.startsWith(QLatin1Char('+')) || (t.startsWith(QLatin1Char('-')) && min_ >= 0))
        return QValidator::Invalid;
    // isDigit also accepts digits from other scripts, so only ASCII digits pass here.
    for (qsizetype i = t.startsWith(QLatin1Char('-')) ? 1 : 0; i < t.size(); ++i)
        if (!t.at(i).isDigit() || t.at(i).unicode() > 127)
            return QValidator::Invalid;
    // More typing only makes a number longer: above the range it never comes back.
    if ((v > max_ && v >= 0) || (v < min_ && v < 0))
        return QValidator::Invalid;
    // A positive number below the minimum stays Intermediate, because more digits can reach the
    // range: in 10..99, "1" is Intermediate, "50" Acceptable and "100" Invalid.
    return v < min_ || v > max_ ? QValidator::Intermediate : QValidator::Acceptable;
}

void DbSpinEdit::setColor(const QColor& color)
{
    detail::paintBackground(this, color);
    // The line edit paints the text area itself, so it gets the colour too, and color() reads the
    // colour back from there.
    detail::paintBackground(lineEdit(), color);
}

QColor DbSpinEdit::color() const
{
    return lineEdit()->palette().color(QPalette::Base);
}

void DbSpinEdit::focusInEvent(QFocusEvent* e)
{
    QAbstractSpinBox::focusInEvent(e);
    if (e->reason() != Qt::PopupFocusReason)
        emit entered();
}

void DbSpinEdit::focusOutEvent(QFocusEvent* e)
{
    QAbstractSpinBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        return;
    if (commitPending())
        emit exited();
}

// ---------------------------------------------------------------- date edit

DateEdit::DateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Becomes Qt's "00.00.0000; ": every digit optional, the dots fixed and blanks shown as
    // spaces.
    setInputMask(QtInputMask(QStringLiteral("!99.99.9999;1; ")));
    button_ = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    button_->setObjectName(QStringLiteral("CalendarButton"));
    connect(button_, &QAction::triggered, this, [this] { showCalendar(); });
}

QDate DateEdit::date() const
{
    // Parses the masked text; a blank or partial date gives an invalid QDate.
    return QDate::fromString(displayText(), QStringLiteral("dd.MM.yyyy"));
}

void DateEdit::setDate(const QDate& date)
{
    // An invalid date empties the edit, and the new text counts as unmodified.
    setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    setModified(false);
}

bool DateEdit::isBlank() const
{
    // True when no digit has been typed and only the mask's dots and blanks remain.
    for (const QChar c : displayText())
        if (c.isDigit())
            return false;
    return true;
}

void DateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    // A popup owned by the edit and deleted when closed. It opens on today's date when the edit
    // holds no valid date.
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("Calendar"));
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    // Choosing a date writes it as modified text, closes the popup and returns the focus with
    // PopupFocusReason.
    connect(calendar, &QCalendarWidget::activated, this, [this, calendar](const QDate& d) {
        setText(d.toString(QStringLiteral("dd.MM.yyyy")));
        setModified(true);
        calendar->close();
        setFocus(Qt::PopupFocusReason);
    });
    // Shown just below the edit.
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    // Alt+Down opens the calendar, as the button does.
    if (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace ui
