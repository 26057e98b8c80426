#include "S13HEALFrameUnit.h"

TS13_HEALFrame::TS13_HEALFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    SetUpSection(layout);
}
