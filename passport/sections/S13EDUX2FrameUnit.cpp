#include "S13EDUX2FrameUnit.h"

#include "S11FKSFrameUnit.h"

TS13_EDUX_2Frame::TS13_EDUX_2Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout = TS11_FKSFrame::FacilityLayout(AddedRowIndicator);
    layout.Columns.last().width = 250;
    layout.Columns.last().minWidth = 150;
    layout.MetaSection = QStringLiteral("S13_EDUX");
    layout.MetaTable = MetaTable;
    layout.InfoNote = QStringLiteral("Спортсооружения");
    SetUpSection(layout);
}
