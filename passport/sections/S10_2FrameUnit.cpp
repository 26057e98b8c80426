#include "S10_2FrameUnit.h"

#include "core/DataUnit.h"

TS10_2Frame::TS10_2Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    ui::GridColumn name = NameColumn(200, false);
    name.title = QStringLiteral("Наименование организации, осуществляющей обслуживание учреждения по отпуску "
                                "энергоресурсов и водоснабжению| 1");
    ui::GridColumn kind = ListColumn(QStringLiteral("POK_VAL"), Data ? Data->RESOURCEKINDQuery : nullptr,
                                     QStringLiteral("ID"), QStringLiteral("NAME"), QString(), 250);
    kind.minWidth = 200;
    layout.Columns = {FixedColumn(), name, NumRowColumn(), kind, HiddenColumn(QStringLiteral("POK_VAL"))};
    layout.ColumnNames = {{3, QStringLiteral("CODE_NAME")}};
    layout.MetaSection = QStringLiteral("S10");
    layout.MetaTable = MetaTable;
    layout.AddedRowIndicators = {AddedRowIndicator};
    SetUpSection(layout);
}
