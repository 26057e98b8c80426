/*
 * Describes section 4 to the grid base. It builds standard columns for three position counts and
 * four wage funds, plus the row roles, totals and one format rule, and passes them all to
 * SetUpSection during construction.
 */
#include "S4_UNIVERSALFrameUnit.h"

#include "core/appUtil.h"

RowRoles TS4_UNIVERSALFrame::Roles()
{
    RowRoles roles;
    roles.Groups = {
        {0, Orders({2, 30})},
        {2, Orders({4, 5, 20})},
        {5, {{6, 19}}},
        {20, {{21, 29}}},
        {30, {{31, INT_MAX}}},
    };
    // Every shaded group row is also locked. Rows 1, 3, 6, 21 and 31 are locked without shading.
    roles.Locked = {0, 1, 2, 3, 5, 6, 20, 21, 30, 31};
    roles.Shaded = {0, 2, 5, 20, 30};
    return roles;
}

SectionTotals TS4_UNIVERSALFrame::Totals()
{
    SectionTotals totals;
    for (const char* c : {"POST_COUNT", "POST_COUNT_FACT", "POST_COUNT_FACT_GOV"})
        totals.Columns << TotalColumn{QLatin1String(c), 2, true};
    for (const char* c : {"WAGE_FUND_ALL", "WAGE_FUND_BUDGET", "WAGE_FUND_NOT_BUDGET", "WAGE_FUND_PAY"})
        totals.Columns << TotalColumn{QLatin1String(c), 1, true};
    return totals;
}

TS4_UNIVERSALFrame::TS4_UNIVERSALFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POST_COUNT"), QStringLiteral("POST_COUNT_FACT"),
                                      QStringLiteral("POST_COUNT_FACT_GOV"), QStringLiteral("WAGE_FUND_ALL"),
                                      QStringLiteral("WAGE_FUND_BUDGET"), QStringLiteral("WAGE_FUND_NOT_BUDGET"),
                                      QStringLiteral("WAGE_FUND_PAY")});
    // Long indicator names wrap rather than being cut at the column's edge.
    layout.Columns[1].wordWrap = true;
    layout.DictionaryCheckOnUpdate = true;
    layout.Roles = Roles();
    layout.Totals = Totals();
    // Only POST_COUNT gets the two-decimal format rule. The other six columns have no rule.
    layout.Rules = {{QStringLiteral("POST_COUNT"), &Decimal2Regex, Decimal2FormatMsg, RowKey::Any, {}, RulePost}};
    SetUpSection(layout);
}
