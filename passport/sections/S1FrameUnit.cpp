#include "S1FrameUnit.h"

TS1Frame::TS1Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = {FixedColumn(), NameColumn(350), NumRowColumn(), ValueColumn(QStringLiteral("POK_VAL"), 200)};
    layout.Columns[1].maxWidth = 600;
    SetUpSection(layout);
}
