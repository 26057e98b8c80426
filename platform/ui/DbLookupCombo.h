#pragma once
// A lookup box over datasets: the drop-down offers the rows of a list dataset
// (key and text field), and a value that the list lacks is shown by its text in
// a second dataset (key to text), as when a picker chose it. The value is a key
// or null. Optional edit buttons sit beside the box, each with a hint and a
// shortcut; their clicks are signalled.
#include <QKeySequence>
#include <QVariant>
#include <QWidget>

class QComboBox;
class QToolButton;

namespace db {
class Dataset;
}

namespace ui {

class DbLookupCombo : public QWidget {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);

    // The drop-down rows; reloaded whenever the dataset opens or changes.
    void setListSource(db::Dataset* list, const QString& keyField, const QString& textField);
    // Key to text for values that the drop-down lacks (none: the list only).
    void setTextSource(db::Dataset* all, const QString& keyField, const QString& textField);
    void setDropDownRows(int rows);

    // The key, null when empty.
    QVariant value() const;
    // Shows the value; valueChanged when it differs from the current one.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    // The text shown for the value.
    QString text() const;

    // A button at the right end of the box; its index is the order of adding.
    QToolButton* addEditButton(const QString& hint, const QKeySequence& shortcut);
    QToolButton* editButton(int index) const;

    QComboBox* comboBox() const { return combo_; }

signals:
    void valueChanged(const QVariant& value);
    void editButtonClicked(int index);

private:
    void reload();
    void display();
    QString textOf(const QVariant& key) const;

    QComboBox* combo_;
    QList<QToolButton*> buttons_;
    db::Dataset* list_ = nullptr;
    db::Dataset* all_ = nullptr;
    QString listKey_, listText_, allKey_, allText_;
    QVariant value_;
};

} // namespace ui
