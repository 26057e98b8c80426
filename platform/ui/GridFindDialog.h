#pragma once
// The grid's find dialog: a text, the column to search (or all) and options;
// "find next" moves the grid to the next matching cell.
#include <QDialog>

class QLineEdit;
class QComboBox;
class QCheckBox;

namespace ui {

class DataGrid;

class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(DataGrid* grid);
    void refreshColumns();
    bool findNext();

    QLineEdit* textEdit() const { return text_; }

private:
    DataGrid* grid_;
    QLineEdit* text_;
    QComboBox* columns_;
    QCheckBox* case_;
    QCheckBox* whole_;
    QCheckBox* back_;
    QList<int> positions_;
};

} // namespace ui
