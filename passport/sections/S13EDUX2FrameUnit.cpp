#include "S13EDUX2FrameUnit.h"

#include "S11FKSFrameUnit.h"

#include "core/appUtil.h"

TS13_EDUX_2Frame::TS13_EDUX_2Frame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    SectionLayout layout = TS11_FKSFrame::FacilityLayout(AddedRowIndicator, TotalRowOrdr);
    layout.Columns.last().width = 250;
    layout.Columns.last().minWidth = 150;
    layout.MetaSection = QStringLiteral("S13_EDUX");
    layout.MetaTable = MetaTable;
    layout.InfoNote = QStringLiteral("Спортсооружения");
    // The checks of section 11 of sport; the hours typed may end with the separator.
    layout.Rules = TS11_FKSFrame::FacilityRules(OptDecimal2Regex);
    SetUpAddedRows(layout, TS11_FKSFrame::FacilityPolicy(AddedRowIndicator, TotalRowIndicator));
}
