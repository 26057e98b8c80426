#include "S11FKSFrameUnit.h"

#include "core/DataUnit.h"

SectionLayout TS11_FKSFrame::FacilityLayout(int addedRowIndicator)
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
    layout.AddedRowIndicators = {addedRowIndicator};
    return layout;
}

TS11_FKSFrame::TS11_FKSFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout = FacilityLayout(AddedRowIndicator);
    layout.FrozenColumns = 2;
    layout.FitColumns = false;
    SetUpSection(layout);
}
