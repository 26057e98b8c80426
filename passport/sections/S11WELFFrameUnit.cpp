#include "S11WELFFrameUnit.h"

TS11_WELFFrame::TS11_WELFFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    layout.DictionaryCheckOnUpdate = true;
    SetUpSection(layout);
}
