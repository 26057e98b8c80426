#include "S12TURFrameUnit.h"

#include "platform/ui/DataGrid.h"

#include <QKeyEvent>

TS12_TURFrame::TS12_TURFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SectionLayout layout;
    layout.Roles.Groups = {GroupRow{SummedRow, Orders({11, 12, 14, 15})}};
    layout.Roles.Locked = {SummedRow};
    // The values are text: what reads as a number counts, rounded to a whole number.
    TotalColumn value{QStringLiteral("POK_VAL"), 0, true};
    value.TextNumbers = true;
    layout.Totals.Columns = {value};
    SetUpValueList(QStringLiteral("TS12_TURFrame"), layout);
    CalcAction->setEnabled(true);
    CalcAction->setVisible(true);
}

void TS12_TURFrame::DataGridKeyDown(QKeyEvent* event, bool& swallow)
{
    // The user's Up and Down step over row 10 in the direction of travel; the
    // program's own walks through the rows do not.
    const bool up = event->key() == Qt::Key_Up, down = event->key() == Qt::Key_Down;
    if (event->type() == QEvent::KeyPress && (up || down)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) && Query->active()) {
        const int step = down ? 1 : -1;
        const int target = Query->recNo() + step;
        if (OrdrOf(target) == SteppedOverRow && target + step >= 0 && target + step < Query->recordCount()) {
            Query->setRecNo(target + step);
            swallow = true;
            return;
        }
    }
    TValueListFrame::DataGridKeyDown(event, swallow);
}

void TS12_TURFrame::DataGridGetCellParams(ui::CellParams& params)
{
    TValueListFrame::DataGridGetCellParams(params);
    // The summed row's value cell in the menu-bar colour.
    if (params.column == GetFirstValueColumn() && params.value(QStringLiteral("ORDR")).toInt() == SummedRow
        && !params.value(QStringLiteral("ORDR")).isNull())
        params.background = DataGrid->palette().color(QPalette::Window);
}
