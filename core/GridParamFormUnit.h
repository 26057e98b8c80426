#pragma once
// The grid-column chooser: a record window without a frame that lists a data
// grid's columns with a check mark for each visible one; saving shows and hides
// the columns accordingly (the choice is not stored).
#include "BaseEditFormUnit.h"

#include <QPointer>

class QListWidget;

namespace ui {
class DataGrid;
}

class TGridParamForm : public TBaseEditForm {
    Q_OBJECT
public:
    explicit TGridParamForm(QWidget* parent = nullptr);

    QListWidget* GridColumnList;

    // Keeps the grid and lists its columns in order: the title, checked when visible.
    void SetColumns(ui::DataGrid* columns);

    // The inherited creation handler, any failure of it ignored.
    void FormCreate() override;
    // The inherited save (nothing: no frame), then column i visible := item i checked.
    void Save() override;

private:
    QPointer<ui::DataGrid> Columns;
};
