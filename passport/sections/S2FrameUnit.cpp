#include "S2FrameUnit.h"

#include "core/DataUnit.h"

TS2Frame::TS2Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = {FixedColumn(),
                      HiddenColumn(QStringLiteral("POK_UNIT")),
                      NameColumn(200, false),
                      NumRowColumn(),
                      ListColumn(QStringLiteral("POK_UNIT"), Data ? Data->UNITSQuery : nullptr, QStringLiteral("ID"),
                                 QStringLiteral("NAME"), QString(), 200),
                      ValueColumn(QStringLiteral("POK_PLAN")),
                      ValueColumn(QStringLiteral("POK_FACT"))};
    layout.ColumnNames = {{4, QStringLiteral("UNIT_NAME")}};
    layout.AddedRowIndicators = {AddedRowIndicator};
    layout.RowHeightFollowsText = false;
    layout.InfoNote = QStringLiteral("Внимание! Ячейки, подсвеченные красным цветом, обязательны для заполнения! "
                                     "В контестной справке(F1) имеются комментарии по заполнению данного раздела");
    SetUpSection(layout);
}
