#pragma once
// A lookup box over datasets: the drop-down offers the rows of a list dataset
// (key and shown field, optionally one or two titled columns), and a value that
// the list lacks is shown by its text in a second dataset (key to text), or by
// the key itself when the key is the shown field, as when a picker chose it. The
// value is a key or null. Optional edit buttons sit beside the box, each with a
// hint and a shortcut; their clicks are signalled.
//
// Bound to a field (setField) it is a data-aware control (see DataControls.h):
// it shows the field of the current row, a choice is written to the field through
// the updateData hook (which may refuse: the field keeps its value and the box
// the focus), and read-only blocks choosing.
#include "DataControls.h"
#include "GridColumn.h"

#include <QKeySequence>
#include <QVariant>
#include <QWidget>

class QComboBox;
class QToolButton;

namespace db {
class Dataset;
}

namespace ui {

// Fills a combo box with the rows of a list dataset: each item shows the text
// field and carries the key (Qt::UserRole). With columns, the drop-down is a
// titled table of those fields, as wide as they are (at least listWidth), with
// its rows readable; sortable lets a click on a title sort it. A box whose list
// is filled anew keeps its table.
void FillDropDown(QComboBox* box, const db::Dataset* list, const QString& keyField, const QString& textField,
                  const QList<DropDownColumn>& columns = {}, bool sortable = false, int listWidth = 0);

class DbLookupCombo : public QWidget, public DataControl {
    Q_OBJECT
    Q_CLASSINFO("DataAware", "true")
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);

    // The drop-down rows; reloaded whenever the dataset opens or changes.
    // textField is the field the box shows for a chosen row.
    void setListSource(db::Dataset* list, const QString& keyField, const QString& textField);
    // Key to text for values that the drop-down lacks (none: the list only).
    void setTextSource(db::Dataset* all, const QString& keyField, const QString& textField);
    void setDropDownRows(int rows);
    // The drop-down shows these fields of the list under their titles (empty:
    // the shown field alone, without titles).
    using Column = DropDownColumn;
    void setColumns(const QList<Column>& columns);
    // Clicking a column's title sorts the drop-down by it.
    void setColumnsSortable(bool value);
    // A typed character opens the drop-down and finds the first row whose shown
    // text starts with what was typed.
    void setDropDownOnTyping(bool value) { dropDownOnTyping_ = value; }

    // Binds the box to a field of a dataset's current row.
    void setField(db::Dataset* dataset, const QString& fieldName);
    db::Dataset* dataset() const { return link_.ds_; }

    // The key, null when empty.
    QVariant value() const;
    // Shows the value; valueChanged when it differs from the current one. Bound to
    // a field, the value goes to the field through updateData first (a refused
    // value changes nothing).
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    // The text shown for the value.
    QString text() const;

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool value);

    // Nothing is ever pending: a choice is written at once.
    bool commitPending() override { return true; }

    void setColor(const QColor& color);
    QColor color() const;

    // Window: the button's own shortcut, anywhere in the window. Focus: only while
    // this box has the focus, so that boxes of one window may share a shortcut.
    enum class ShortcutScope { Window, Focus };
    // A button at the right end of the box; its index is the order of adding.
    QToolButton* addEditButton(const QString& hint, const QKeySequence& shortcut,
                               ShortcutScope scope = ShortcutScope::Window);
    QToolButton* editButton(int index) const;
    void setEditButtonsVisible(bool visible);
    // Shows or hides the box's own drop-down arrow (the list still opens by key
    // unless the box is read-only).
    void setDropDownButtonVisible(bool visible);
    bool isDropDownButtonVisible() const;

    QComboBox* comboBox() const { return combo_; }

    // The box is kept at least as wide as its longest choice needs (recomputed
    // whenever the list is loaded), so that no value it shows is cut: for codes.
    void setFitsLongestChoice(bool value);

    // Runs before a chosen key is stored in the field; false (or db::SilentAbort) refuses it.
    std::function<bool(QVariant& key)> updateData;

signals:
    void valueChanged(const QVariant& value);
    void editButtonClicked(int index);
    // Data-aware events: the shown value changed (also when a record is shown),
    // the box got or lost the focus.
    void changed();
    void entered();
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void reload();
    void fitLongestChoice();
    // The box's text area in the input background (see changeEvent).
    void followInputColour();
    void display();
    void showField();
    void choose(const QVariant& key);
    QString textOf(const QVariant& key) const;
    int buttonFor(const QKeyEvent* e) const;

    QComboBox* combo_;
    QList<QToolButton*> buttons_;
    QList<QKeySequence> focusShortcuts_;
    db::Dataset* list_ = nullptr;
    db::Dataset* all_ = nullptr;
    QString listKey_, listText_, allKey_, allText_;
    QList<Column> columns_;
    QVariant value_;
    FieldLink link_;
    bool readOnly_ = false;
    bool sortable_ = false;
    bool dropDownOnTyping_ = false;
    bool fitsLongestChoice_ = false;
};

} // namespace ui
