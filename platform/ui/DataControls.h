#pragma once
// Data-aware edit controls bound to one field of a dataset's current row.
//
// Each shows the field of the current row and follows the dataset (open, scroll,
// post, cancel, a change of the field by code), raising changed() whenever the
// shown value changes, a record being shown included. Typed text is handed to the
// field on leaving the control or by commitPending() (a frame's save calls it
// first): the updateData hook runs before the field is written and may change the
// text or refuse it (return false or throw db::SilentAbort); a refused text leaves
// the field unchanged and the focus in the control. Typing into a dataset that
// browses puts it into edit state; into an empty one, that inserts a row.
//
// Every control declares itself data-aware with a readOnly property, so that a
// frame's SetReadOnly switches it, and its colour (setColor) is the background
// of its input area, also for a drop-down that is not editable.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QIcon>
#include <QDate>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <functional>

class QToolButton;
class QAction;

namespace db {
class Dataset;
class Field;
}

namespace ui {

// What a frame asks of every data-aware control before it posts.
class DataControl {
public:
    virtual ~DataControl() = default;
    // Hands the pending text to the field through its checks; false when refused
    // (the control has shown its message and keeps the text and the focus).
    virtual bool commitPending() = 0;
    // Typed text is waiting to be handed to the field.
    virtual bool hasPending() const { return false; }
};

// The input mask of a data-aware edit written as the form designer writes it:
// "!999999999;1; ". "9" is an optional digit, "0" a required one, "L"/"l" a
// required/optional letter, "A"/"a" a required/optional letter or digit,
// "C"/"c" a required/optional character; the part after the last ";" is the blank
// character. Returns Qt's equivalent ("000000000; ").
QString QtInputMask(const QString& designerMask);

// The width a line edit needs to show text whole, with its frame, margins and
// buttons: its size hint, which the toolkit makes for 17 "x", made for text.
int LineEditWidthFor(const QLineEdit* edit, const QString& text);

// Links a control to a field: the dataset's signals, the field, starting a row.
class FieldLink {
public:
    db::Dataset* dataset() const { return ds_; }
    const QString& fieldName() const { return field_; }
    db::Field* field() const;  // null when unbound, closed or unknown
    bool canModify() const;    // bound to an open dataset that allows writing
    // Puts a browsing dataset into edit state (an empty one inserts).
    void startEdit();

    db::Dataset* ds_ = nullptr;
    QString field_;
};

// The text typed into a control bound to a field and not yet stored: the state
// and the two steps that the field-bound edit and combo box share.
class BoundText : public DataControl {
public:
    bool hasPending() const override { return modified_; }

protected:
    // A key changed the text: the row goes into edit (an empty dataset starts a
    // row). False when the text cannot be taken: the dataset takes no writes
    // (the field's value is shown again) or starting the edit failed (shown).
    bool startTyping(QWidget* control);
    // Hands text to the field through updateData when something was typed; false
    // when refused (the focus stays on the control).
    bool storeTyped(QWidget* control, const std::function<bool(QString&)>& updateData, const QString& text);
    // Shows the field's value (unless typed text is pending for it).
    virtual void display() = 0;

    FieldLink link_;
    bool modified_ = false;
    bool displaying_ = false;
    bool storing_ = false; // storeTyped runs (its hook may show a message)
    QString shown_;
};

// A line edit on a field, optionally with an input mask and with buttons inside
// its right end (each with a hint and a shortcut that acts only while this edit
// has the focus).
class DbEdit : public QLineEdit, public BoundText {
    Q_OBJECT
    Q_CLASSINFO("DataAware", "true")
public:
    explicit DbEdit(QWidget* parent = nullptr);

    // Binds the edit; the length is the mask's or else the field's size.
    void setField(db::Dataset* dataset, const QString& fieldName);
    db::Dataset* dataset() const { return link_.ds_; }
    QString fieldName() const { return link_.field_; }
    // "" removes the mask.
    void setDesignerMask(const QString& mask);

    // The text typed and not yet handed to the field.
    bool isModified() const { return modified_; }
    bool commitPending() override;
    // Shows the field's current value again, dropping typed text.
    void reset();

    // Background of the input area.
    void setColor(const QColor& color);
    QColor color() const;

    // Buttons stand left to right in the order of adding; no icon: the "browse" one.
    QAction* addEditButton(const QString& hint, const QKeySequence& shortcut, const QIcon& icon = QIcon());
    QAction* editButton(int index) const;
    int editButtonCount() const { return int(buttons_.size()); }
    void setEditButtonsVisible(bool visible);

    // Runs before the typed text is stored; false (or db::SilentAbort) refuses it.
    std::function<bool(QString& text)> updateData;
    // How the stored text is shown (none: as it is); what the user types is stored as typed.
    std::function<QString(const QString& stored)> displayText;

signals:
    void changed();
    void entered();
    void exited();
    void editButtonClicked(int index);

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void display() override;
    void textWasEdited();
    int buttonFor(const QKeyEvent* e) const;

    int fieldLength_ = 0;
    QList<QAction*> buttons_;
    QList<QKeySequence> shortcuts_;
};

// An editable drop-down on a text field: the user types freely or picks one of
// the items. read-only blocks typing and the drop-down.
class DbComboBox : public QComboBox, public BoundText {
    Q_OBJECT
    Q_CLASSINFO("DataAware", "true")
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit DbComboBox(QWidget* parent = nullptr);

    void setField(db::Dataset* dataset, const QString& fieldName);
    db::Dataset* dataset() const { return link_.ds_; }

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool value);

    bool isModified() const { return modified_; }
    bool commitPending() override;

    void setColor(const QColor& color);
    QColor color() const;

    std::function<bool(QString& text)> updateData;

    void showPopup() override;

signals:
    void changed();
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void display() override;
    void textWasEdited();

    bool readOnly_ = false;
};

// A whole-number edit with up-down buttons; an empty text is null. Typing takes
// digits (a minus only when the range goes below zero) and no number above the
// range; a number below it may be typed on the way to a valid one and is refused
// when it is handed over (a message, the focus stays). A step (the buttons, Up and
// Down, the wheel) from null shows the range's value nearest to zero, else adds
// the step within the range.
//
// Bound to a field it is data-aware as DbEdit: it shows the field, typed text goes
// to the field on leaving or by commitPending, a step goes at once. Unbound, a
// step or typed text waits until commitPending (or leaving), which hands the text
// to updateData: the owner takes it there.
class DbSpinEdit : public QAbstractSpinBox, public BoundText {
    Q_OBJECT
    Q_CLASSINFO("DataAware", "true")
public:
    explicit DbSpinEdit(QWidget* parent = nullptr);

    void setField(db::Dataset* dataset, const QString& fieldName);
    db::Dataset* dataset() const { return link_.ds_; }

    void setRange(qlonglong minimum, qlonglong maximum);
    qlonglong minimum() const { return min_; }
    qlonglong maximum() const { return max_; }

    // The number shown; null when the text is empty.
    QVariant value() const;
    // Shows a number (null: empty) and drops typed text; bound, the field keeps its value.
    void setValue(const QVariant& value);
    // The text of the edit (digits, or empty).
    QString text() const;

    bool isModified() const { return modified_; }
    bool commitPending() override;
    // Shows the field's value again (unbound: empty), dropping typed text.
    void reset();

    void setColor(const QColor& color);
    QColor color() const;

    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    using QAbstractSpinBox::lineEdit;

    // Runs before the text is stored (unbound: the owner takes it here); false (or
    // db::SilentAbort) refuses it.
    std::function<bool(QString& text)> updateData;

signals:
    void changed();
    void entered();
    void exited();

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void display() override;
    void textWasEdited();
    void showText(const QString& text);

    qlonglong min_ = 0;
    qlonglong max_ = 99;
};

// A date typed as dd.mm.yyyy into a mask, or chosen in a calendar that its button
// (or Alt+Down) opens. Unbound: the owner reads the text or the date.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The date typed; invalid when blank, incomplete or no date.
    QDate date() const;
    // Shows the date (invalid: blank); the edit is then unmodified.
    void setDate(const QDate& date);
    // Nothing typed into any position.
    bool isBlank() const;
    // Opens the calendar on the date typed (today when none).
    void showCalendar();
    QAction* calendarButton() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QAction* button_;
};

namespace detail {
// Connects the dataset's signals that can change the current row's value of a
// field to refresh (owned by context).
void watchDataset(QObject* context, db::Dataset* ds, const std::function<void()>& refresh);
// Runs the hook and stores the text; false when refused. Messages of other
// errors are shown; the silent abort is quiet.
bool storeText(FieldLink& link, const std::function<bool(QString&)>& hook, QString text);
// Gives the focus back to a control that refused its text.
void keepFocus(QWidget* w);
// Sets the background roles of a control's input area.
void paintBackground(QWidget* w, const QColor& color);
}

} // namespace ui
