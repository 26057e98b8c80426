#include "S8FrameUnit.h"

TS8Frame::TS8Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    SetUpSection(layout);
}
