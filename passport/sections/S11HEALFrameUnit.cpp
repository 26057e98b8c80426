#include "S11HEALFrameUnit.h"

TS11_HEALFrame::TS11_HEALFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    layout.DictionaryCheckOnUpdate = true;
    SetUpSection(layout);
}
