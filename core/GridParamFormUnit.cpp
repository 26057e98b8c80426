/*
 * Builds the column chooser as a checkable list in the base edit form's client area. SetColumns
 * fills the list from the grid, one item per column in order. Save writes each item's check state
 * back as the visibility of the column at the same index.
 */
#include "GridParamFormUnit.h"

#include "platform/ui/DataGrid.h"

#include <QListWidget>
#include <QVBoxLayout>

TGridParamForm::TGridParamForm(QWidget* parent)
    : TBaseEditForm(parent)
{
    setObjectName(QStringLiteral("GridParamForm"));
    setWindowTitle(QStringLiteral("Параметры отображения таблицы"));
    resize(285, 253);
    GridColumnList = new QListWidget(this);
    GridColumnList->setObjectName(QStringLiteral("GridColumnList"));
    GridColumnList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ClientLayout()->addWidget(GridColumnList);
    CenterOnScreen(this);
}

void TGridParamForm::SetColumns(ui::DataGrid* columns)
{
    Columns = columns;
    GridColumnList->clear();
    if (!Columns)
        return;
    for (int i = 0; i < Columns->columnCount(); ++i) {
        auto* item = new QListWidgetItem(Columns->column(i).title, GridColumnList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Columns->column(i).visible ? Qt::Checked : Qt::Unchecked);
    }
}

void TGridParamForm::FormCreate()
{
    try {
        TBaseEditForm::FormCreate();
    } catch (...) {
    }
}

void TGridParamForm::Save()
{
    TBaseEditForm::Save();
    if (!Columns)
        return;
    // Items and columns are matched by position only. Bounding the loop by both counts covers a
    // grid whose column count changed after SetColumns.
    for (int i = 0; i < GridColumnList->count() && i < Columns->columnCount(); ++i)
        Columns->setColumnVisible(i, GridColumnList->item(i)->checkState() == Qt::Checked);
}
