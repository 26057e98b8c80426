#include "S10_1FrameUnit.h"

TS10_1Frame::TS10_1Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = {FixedColumn(), NameColumn(200, true, true), NumRowColumn(),
                      ValueColumn(QStringLiteral("POK_VAL_N")), ValueColumn(QStringLiteral("POK_VAL_S"))};
    layout.MetaSection = QStringLiteral("S10");
    layout.MetaTable = MetaTable;
    layout.InfoNote = QStringLiteral("Внимание! В контестной справке(F1) имеются комментарии по заполнению данного раздела");
    SetUpSection(layout);
}
