#include "S13EDUX2FrameUnit.h"

#include "S11FKSFrameUnit.h"

TS13_EDUX_2Frame::TS13_EDUX_2Frame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    SectionLayout layout = TS11_FKSFrame::FacilityLayout(AddedRowIndicator, TotalRowOrdr);
    layout.Columns.last().width = 250;
    layout.Columns.last().minWidth = 150;
    layout.MetaSection = QStringLiteral("S13_EDUX");
    layout.MetaTable = MetaTable;
    layout.InfoNote = QStringLiteral("Спортсооружения");
    // Only the typing check of the hours; no check before posting.
    layout.Rules = {ValueRule{.Field = QStringLiteral("NUMBER_HOURS"), .Pattern = &OptDecimal2Regex,
                              .Message = Decimal2FormatMsg, .Uses = RuleClearTyped}};
    SetUpAddedRows(layout, TS11_FKSFrame::FacilityPolicy(AddedRowIndicator, TotalRowIndicator));
}
