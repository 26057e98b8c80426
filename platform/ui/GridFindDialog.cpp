/*
 * A non-modal find dialog owned by a DataGrid, made of a text field, a combo of columns to search
 * and three option boxes. refreshColumns rebuilds the combo and positions_ together, so that combo
 * entry i stands for grid column positions_[i], and entry 0 holds -1 for all columns. findNext
 * turns the controls into one call of the grid's own findNext. The Find next button reports only a
 * failed search. refreshColumns runs once in the constructor; after that it runs only when called.
 */
#include "GridFindDialog.h"

#include "DataGrid.h"
#include "Dialogs.h"
#include "GridTexts.h"
#include "TitleLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

GridFindDialog::GridFindDialog(DataGrid* grid)
    : QDialog(grid), grid_(grid)
{
    const GridTexts& t = gridTexts();
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(t.findCaption);
    setModal(false);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("FindText"));
    columns_ = new QComboBox(this);
    columns_->setObjectName(QStringLiteral("FindColumn"));
    case_ = new QCheckBox(t.caseSensitive, this);
    whole_ = new QCheckBox(t.wholeCell, this);
    back_ = new QCheckBox(t.backwards, this);
    auto* next = new QPushButton(t.findNext, this);
    next->setObjectName(QStringLiteral("FindNextButton"));
    // Being the default button, it also answers Enter typed in the text field.
    next->setDefault(true);
    auto* close = new QPushButton(t.close, this);
    auto* form = new QFormLayout;
    form->addRow(t.findText, text_);
    form->addRow(t.findIn, columns_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(case_);
    layout->addWidget(whole_);
    layout->addWidget(back_);
    layout->addLayout(buttons);
    connect(next, &QPushButton::clicked, this, [this] {
        if (!findNext())
            MessageBox(this, gridTexts().notFound, gridTexts().findCaption, MsgIcon::Information, MsgButtons::Ok);
    });
    // The dialog is hidden rather than closed, so its text, column and options are still there at
    // the next search.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    refreshColumns();
}

void GridFindDialog::refreshColumns()
{
    // The entry is kept by position. If the list comes back shorter, entry 0 (all columns) is
    // chosen. If a column was hidden or shown, the same position may now name another column.
    const int was = columns_->currentIndex();
    columns_->clear();
    positions_.clear();
    columns_->addItem(gridTexts().allColumns);
    positions_.append(-1);
    for (int c = 0; c < grid_->columnCount(); ++c) {
        // Hidden columns get no entry, which is why combo indexes and grid columns differ and
        // positions_ maps one to the other.
        if (grid_->view()->isColumnHidden(c))
            continue;
        const GridColumn& col = grid_->column(c);
        // A column with a null title is listed under its field name, and the levels of a
        // multi-level title are joined by spaces.
        columns_->addItem(titleLevels(col.title.isNull() ? col.field : col.title).join(QLatin1Char(' ')));
        positions_.append(c);
    }
    columns_->setCurrentIndex(was >= 0 && was < columns_->count() ? was : 0);
}

bool GridFindDialog::findNext()
{
    const int i = columns_->currentIndex();
    // An index outside positions_ (-1 on an empty combo) searches all columns.
    const int column = i >= 0 && i < positions_.size() ? positions_[i] : -1;
    return grid_->findNext(text_->text(), column, whole_->isChecked(), case_->isChecked(), back_->isChecked());
}

} // namespace ui
