#include "S13EDUX2FrameUnit.h"

#include "core/DataUnit.h"

TS13_EDUX_2Frame::TS13_EDUX_2Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    ui::GridColumn kind = ListColumn(QStringLiteral("KIND_ORG_ID"), Data ? Data->KINDORGQuery : nullptr, QStringLiteral("ID"),
                                     QStringLiteral("NAME"), QStringLiteral("Вид спортивного сооружения| 1"), 200);
    kind.minWidth = 200;
    kind.maxWidth = 450;
    layout.Columns = {FixedColumn(), kind, NumRowColumn()};
    for (const char* f : {"NUMBER_MEST", "POTOK", "NUMBER_VISIT", "TIME_VISIT", "NUMBER_HOURS", "NUMBER_SECTION",
                          "NUMBER_PEOPLE", "NUMBER_MEROP"})
        layout.Columns << ValueColumn(QLatin1String(f), 100, 75);
    layout.ColumnNames = {{1, QStringLiteral("POK_NAME")}};
    layout.AddedRowIndicators = {AddedRowIndicator};
    layout.Columns.last().width = 250;
    layout.Columns.last().minWidth = 150;
    layout.MetaSection = QStringLiteral("S13_EDUX");
    layout.MetaTable = MetaTable;
    layout.InfoNote = QStringLiteral("Спортсооружения");
    SetUpSection(layout);
}
