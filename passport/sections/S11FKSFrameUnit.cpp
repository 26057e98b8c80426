/*
 * Builds the facility grid that the schools' sports facilities of section 13 also use. Three
 * static helpers return the layout, the value checks and the added-row policy. The constructor
 * combines them with this section's own indicators, total order 0, two frozen columns and
 * Decimal2Regex as the pattern for typed hours.
 */
#include "S11FKSFrameUnit.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"

namespace {

// The eight value columns, in grid order after the kind and the row number. The helpers walk this
// list to build the grid's columns, the totals and the rules.
const char* const kValueColumns[] = {"NUMBER_MEST", "POTOK", "NUMBER_VISIT", "TIME_VISIT",
                                     "NUMBER_HOURS", "NUMBER_SECTION", "NUMBER_PEOPLE", "NUMBER_MEROP"};

} // namespace

SectionLayout TS11_FKSFrame::FacilityLayout(int addedRowIndicator, int totalOrdr)
{
    SectionLayout layout;
    ui::GridColumn kind = ListColumn(QStringLiteral("KIND_ORG_ID"), Data ? Data->KINDORGQuery : nullptr, QStringLiteral("ID"),
                                     QStringLiteral("NAME"), QStringLiteral("Вид спортивного сооружения| 1"), 200);
    kind.minWidth = 200;
    kind.maxWidth = 450;
    layout.Columns = {FixedColumn(), kind, NumRowColumn()};
    for (const char* f : kValueColumns)
        layout.Columns << ValueColumn(QLatin1String(f), 100, 75);
    layout.ColumnNames = {{1, QStringLiteral("POK_NAME")}};
    layout.AddedRowIndicators = {addedRowIndicator};
    // The total row: every other row is a member; nobody types into it.
    layout.Roles.Groups = {GroupRow{.Ordr = totalOrdr,
                                    .Members = {OrdrRange{-1000000, totalOrdr - 1}, OrdrRange{totalOrdr + 1, INT_MAX}}}};
    // With TotalRowOrdr 0 the group above takes orders -1000000 to -1 and 1 upward. The schools'
    // grid passes -1, so its members are -1000000 to -2 and 0 upward. Only the total row is
    // locked.
    layout.Roles.Locked = {totalOrdr};
    layout.Roles.Shaded = {totalOrdr};
    for (const char* f : kValueColumns) {
        TotalColumn c{.Field = QLatin1String(f), .Scale = 2, .EmptyAsZero = true};
        // TIME_VISIT alone is averaged in the total row. The other seven columns are summed, each
        // with Scale 2 and empty cells counting as zero.
        c.Average = c.Field == QLatin1String("TIME_VISIT");
        layout.Totals.Columns << c;
    }
    return layout;
}

QList<ValueRule> TS11_FKSFrame::FacilityRules(const QRegularExpression& typedHours)
{
    QList<ValueRule> rules;
    // The hours as typed are held to their own pattern; stored, to two decimals.
    rules << ValueRule{.Field = QStringLiteral("NUMBER_HOURS"), .Pattern = &typedHours, .Message = Decimal2FormatMsg,
                       .Uses = RuleClearTyped};
    // POTOK holds whole numbers: a fraction is refused like any other non-integer.
    for (const char* f : kValueColumns) {
        const QString field = QLatin1String(f);
        // TIME_VISIT and NUMBER_HOURS take two decimals and the other six take whole numbers.
        // NUMBER_HOURS therefore carries two rules: the typed one above with typedHours, and this
        // one with colour and post.
        const bool decimal = field == QLatin1String("TIME_VISIT") || field == QLatin1String("NUMBER_HOURS");
        // Only TIME_VISIT adds the typed-text rule here, because NUMBER_HOURS already has its own
        // above.
        const bool typed = field == QLatin1String("TIME_VISIT");
        rules << ValueRule{.Field = field,
                           .Pattern = decimal ? &Decimal2Regex : &IntegerRegex,
                           .Message = decimal ? Decimal2FormatMsg : IntegerFormatMsg,
                           .Uses = RuleColour | RulePost | (typed ? RuleClearTyped : 0)};
    }
    return rules;
}

AddedRowPolicy TS11_FKSFrame::FacilityPolicy(int addedRowIndicator, int totalRowIndicator)
{
    AddedRowPolicy policy;
    policy.Indicator = addedRowIndicator;
    policy.TotalIndicator = totalRowIndicator;
    policy.Names = AddedRowPolicy::NameSource::Kind;
    policy.FirstOrdr = 1;
    policy.NumberOffset = -1; // the first facility is "00"
    policy.AskBeforeDelete = false;
    policy.RenumberByTotals = true;
    policy.OpenOnLastRow = true;
    return policy;
}

TS11_FKSFrame::TS11_FKSFrame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    // The sport section's own indicators and total order 0, with the same Decimal2Regex for typed
    // hours as for the stored check.
    SectionLayout layout = FacilityLayout(AddedRowIndicator, TotalRowOrdr);
    layout.FrozenColumns = 2;
    layout.FitColumns = false;
    layout.Rules = FacilityRules(Decimal2Regex);
    SetUpAddedRows(layout, FacilityPolicy(AddedRowIndicator, TotalRowIndicator));
}
