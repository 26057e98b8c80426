#include "S10_2FrameUnit.h"

#include "core/DataUnit.h"
#include "platform/ui/DataGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QTabWidget>

TS10_2Frame::TS10_2Frame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    SectionLayout layout;
    ui::GridColumn name = NameColumn(200, false);
    name.title = QStringLiteral("Наименование организации, осуществляющей обслуживание учреждения по отпуску "
                                "энергоресурсов и водоснабжению| 1");
    ui::GridColumn kind = ListColumn(QStringLiteral("POK_VAL"), Data ? Data->RESOURCEKINDQuery : nullptr,
                                     QStringLiteral("ID"), QStringLiteral("NAME"), QString(), 250);
    kind.minWidth = 200;
    kind.lookupColumns = {{.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование")}};
    kind.lookupSortable = true;
    kind.lookupRows = 12;
    layout.Columns = {FixedColumn(), name, NumRowColumn(), kind, HiddenColumn(QStringLiteral("POK_VAL"))};
    layout.ColumnNames = {{3, QStringLiteral("CODE_NAME")}};
    layout.MetaSection = QStringLiteral("S10");
    layout.MetaTable = MetaTable;
    layout.AddedRowIndicators = {AddedRowIndicator};

    AddedRowPolicy policy;
    policy.Indicator = AddedRowIndicator;
    policy.NewName = QStringLiteral("Новая организация");
    policy.FirstOrdr = 1;
    policy.RenumberFromRow = 1;
    // The hidden POK_VAL column is the resource kind's own field, not a cell of its own.
    policy.UnexportedColumns = 1;
    SetUpAddedRows(layout, policy);
}

void TS10_2Frame::DataGridKeyDown(QKeyEvent* event, bool& swallow)
{
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) && Query->active() && !Query->isEmpty()
        && Query->recNo() + 1 == Query->recordCount() && DataGrid->selectedColumn() == 3) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                tabs->setFocus(Qt::TabFocusReason);
                swallow = true;
                return;
            }
    }
    // The frame's own shortcuts (Insert, Ctrl+Del, Ctrl+S ...) as in every grid;
    // nothing else of the base key handling: a typed key opens the cell's editor
    // with what was typed, F2 and the arrows work as in any grid.
    if (event->type() == QEvent::KeyPress)
        if (QAction* a = OwnShortcut(event)) {
            a->trigger();
            swallow = true;
        }
}
