#include "S13EDUX1FrameUnit.h"

TS13_EDUX_1Frame::TS13_EDUX_1Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    layout.MetaSection = QStringLiteral("S13_EDUX");
    layout.MetaTable = MetaTable;
    SetUpSection(layout);
}
