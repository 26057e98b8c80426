#include "S12TURFrameUnit.h"

TS12_TURFrame::TS12_TURFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    SetUpSection(layout);
}
