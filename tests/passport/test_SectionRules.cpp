// The rule table and row roles as data, without a database: which rule a row
// takes, the text a keystroke would make, the grid's character filters and the
// order in which nested groups are totalled.
#include "passport/SectionRules.h"
#include "passport/SectionTotals.h"
#include "passport/sections/S4_UNIVERSALFrameUnit.h"
#include "passport/sections/S5FrameUnit.h"

#include "core/appUtil.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Turns a field map into the row reader FindRule takes. The lambda captures the map by value, so
// the reader outlives the temporary map of each case, and a field the map lacks reads as an
// invalid QVariant.
std::function<QVariant(const QString&)> rowOf(const QMap<QString, QVariant>& fields)
{
    return [fields](const QString& f) { return fields.value(f); };
}

TEST(SectionRulesTest, TheFirstRuleThatNamesTheColumnAndRowCountsForEachUse)
{
    // All five rules name column "V", and the catch-all comes last, so each case below shows which
    // earlier rule wins before the default. Reordering them changes the expected messages.
    const QList<ValueRule> rules = {
        {"V", &Decimal2Regex, "two by text", RowKey::NumRowText, {"03"}},
        {"V", &Decimal1Regex, "one by number", RowKey::NumRowNumber, {"4"}},
        {"V", &SignedDecimal1Regex, "signed by indicator", RowKey::PokVersion, {"14610"}, RuleColour},
        {"V", &OptDecimal2Regex, "by order", RowKey::Ordr, {"5"}, RuleKeystroke},
        {"V", &IntegerRegex, "default", RowKey::Any, {}},
    };
    // Each case pairs a row and a use with the message of the rule expected. A null message means
    // no rule may apply to that use.
    const struct {
        QMap<QString, QVariant> row;
        int use;
        const char* message;
    } cases[] = {
        {{{"NUM_ROW", "03"}}, RulePost, "two by text"},
        {{{"NUM_ROW", "3"}}, RulePost, "default"},         // text compares exactly
        {{{"NUM_ROW", "04"}}, RulePost, "one by number"},  // read as a number
        {{{"NUM_ROW", " 4"}}, RulePost, "one by number"},
        {{{"NUM_ROW", ""}}, RulePost, "default"},          // empty: the default, never an error
        {{{"NUM_ROW", "4а"}}, RulePost, "default"},        // not a number
        {{{"NUM_ROW", QVariant()}}, RulePost, "default"},
        {{{"POK_VERSION", 14610}}, RuleColour, "signed by indicator"},
        {{{"POK_VERSION", 14610}}, RulePost, "default"},   // that rule only colours
        {{{"ORDR", 5}}, RuleKeystroke, "by order"},
        {{{"ORDR", 5}}, RuleClearTyped, nullptr},
    };
    for (const auto& c : cases) {
        // The column is asked for as "v" while the rules name "V", so the lookup has to ignore
        // case.
        const ValueRule* rule = FindRule(rules, "v", c.use, rowOf(c.row));
        if (!c.message) {
            EXPECT_EQ(rule, nullptr);
            continue;
        }
        // ASSERT ends the case on a null rule before Message is read through it.
        ASSERT_TRUE(rule) << c.message;
        EXPECT_EQ(rule->Message, QString::fromUtf8(c.message));
    }
    // A column no rule names gets no rule at all, not the default, which is bound to "V".
    EXPECT_EQ(FindRule(rules, "W", RulePost, rowOf({})), nullptr);
}

TEST(SectionRulesTest, AKeystrokeMakesTheTextOfTheEditorWithTheCharacterTyped)
{
    // Arguments as used here: the text, the cursor, then a selection start and length, with -1 for
    // none, then the typed text. For example, "12,5" with a selection at 1 of length 2 loses "2,",
    // and "0" goes in at 1, giving "105".
    EXPECT_EQ(TextAfterTyping("12", 2, -1, 0, ","), "12,");
    EXPECT_EQ(TextAfterTyping("12,5", 4, -1, 0, "5"), "12,55");
    EXPECT_EQ(TextAfterTyping("12,5", 0, -1, 0, "7"), "712,5");
    EXPECT_EQ(TextAfterTyping("12,5", 4, 0, 4, "3"), "3");   // the selection is replaced
    EXPECT_EQ(TextAfterTyping("12,5", 2, 1, 2, "0"), "105");
    // The pattern is checked against the whole text after the keystroke. "12," passes the optional
    // two-decimal pattern, while "12,551" has three decimals and fails.
    EXPECT_TRUE(MatchesPattern(OptDecimal2Regex, TextAfterTyping("12", 2, -1, 0, ",")));
    EXPECT_FALSE(MatchesPattern(OptDecimal2Regex, TextAfterTyping("12,55", 5, -1, 0, "1")));
}

TEST(SectionRulesTest, TheGridFiltersLetDigitsAndForNumbersTheSeparatorsThrough)
{
    const struct {
        const char* text;
        bool number, digits;
    } cases[] = {
        {"5", true, true}, {",", true, false}, {".", true, false}, {"-", false, false}, {"a", false, false},
        {"ж", false, false}, {"\b", true, true}, {"\t", true, true}, {"", true, true}, {" ", false, false},
    };
    for (const auto& c : cases) {
        // Backspace, tab and an empty text pass both filters, so editing keys are not blocked. The
        // separators pass only the number filter, and space, minus and letters pass neither.
        EXPECT_EQ(KeyFilterAccepts(KeyFilter::Number, QString::fromUtf8(c.text)), c.number) << c.text;
        EXPECT_EQ(KeyFilterAccepts(KeyFilter::Digits, QString::fromUtf8(c.text)), c.digits) << c.text;
        EXPECT_TRUE(KeyFilterAccepts(KeyFilter::None, QString::fromUtf8(c.text)));
    }
}

TEST(SectionRulesTest, NestedGroupsAreTotalledInnermostFirstAndFlatOnesAsDeclared)
{
    QList<int> order;
    // Only pairs where one group holds another are checked. No full order is asserted for section
    // 4.
    for (const GroupRow& g : TS4_UNIVERSALFrame::Roles().GroupsInnermostFirst())
        order << g.Ordr;
    ASSERT_EQ(order.size(), 5);
    // Every group after the groups among its members.
    EXPECT_LT(order.indexOf(5), order.indexOf(2));
    EXPECT_LT(order.indexOf(20), order.indexOf(2));
    EXPECT_LT(order.indexOf(2), order.indexOf(0));
    EXPECT_LT(order.indexOf(30), order.indexOf(0));

    order.clear();
    for (const GroupRow& g : TS5Frame::Roles().GroupsInnermostFirst())
        order << g.Ordr;
    // Here the groups keep their declared order.
    EXPECT_EQ(order, QList<int>({0, 2, 8, 25})); // group 0 sums the member rows, not the groups

    // Two groups that list each other still both come out, so a cycle neither hangs the sort nor
    // drops a group.
    RowRoles cycle;
    cycle.Groups = {{1, Orders({2})}, {2, Orders({1})}};
    EXPECT_EQ(cycle.GroupsInnermostFirst().size(), 2);
}

TEST(SectionRulesTest, TheTotalsAreOneRowSumStatementAndOneStatementPerGroup)
{
    // The result is the row-sum statement first, then one per group: five for each section here.
    const QStringList s5 = TotalsStatements("S5", TS5Frame::Roles(), TS5Frame::Totals());
    ASSERT_EQ(s5.size(), 5);
    // SPEND_ALL adds SPEND_RF and SPEND_RB with a missing part counted as zero. SPEND_ALL_FIN_TASK
    // shares the prefix and must stay out of the sum.
    EXPECT_TRUE(s5[0].contains("SPEND_ALL = coalesce(SPEND_RF, 0) + coalesce(SPEND_RB, 0)"));
    EXPECT_FALSE(s5[0].contains("SPEND_ALL_FIN_TASK"));
    EXPECT_TRUE(s5[0].contains("FIXED = 0"));
    // Section 5 keeps an empty sum empty; section 4 stores 0 and one decimal for wage funds.
    EXPECT_FALSE(s5[1].contains("coalesce"));
    const QStringList s4 = TotalsStatements("S4_UNIVERSAL", TS4_UNIVERSALFrame::Roles(), TS4_UNIVERSALFrame::Totals());
    ASSERT_EQ(s4.size(), 5);
    // Section 4 rounds the wage fund to one decimal and stores 0 for null. Its last statement is
    // for group 0, which holds other groups.
    EXPECT_TRUE(s4[0].contains("WAGE_FUND_ALL = coalesce(round(x.S3, 1), 0)"));
    EXPECT_TRUE(s4.last().contains("g.ORDR = 0"));
}

} // namespace
