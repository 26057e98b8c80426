#include "S13CULTFrameUnit.h"

TS13_CULTFrame::TS13_CULTFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    SetUpSection(layout);
}
