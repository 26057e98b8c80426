#include "S4_UNIVERSALFrameUnit.h"

TS4_UNIVERSALFrame::TS4_UNIVERSALFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POST_COUNT"), QStringLiteral("POST_COUNT_FACT"),
                                      QStringLiteral("POST_COUNT_FACT_GOV"), QStringLiteral("WAGE_FUND_ALL"),
                                      QStringLiteral("WAGE_FUND_BUDGET"), QStringLiteral("WAGE_FUND_NOT_BUDGET"),
                                      QStringLiteral("WAGE_FUND_PAY")});
    layout.DictionaryCheckOnUpdate = true;
    SetUpSection(layout);
}
