#include "S12EDUXFrameUnit.h"

TS12_EDUXFrame::TS12_EDUXFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    SetUpSection(layout);
}
