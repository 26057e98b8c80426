/*
 * Tests the input patterns of appUtil through MatchesPattern against texts that must be accepted
 * or refused. It also checks the date pattern that ignores the locale, and the fixed texts and
 * colour used for format errors. The main table pairs each pattern with its name, so a failure
 * tells which pattern and text disagreed. Each pattern also has a case ending in a line feed,
 * which must be refused.
 */
#include "core/appUtil.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

namespace {

// pattern points at one of the global expressions, and name is its spelling for failure messages.
struct Case {
    const QRegularExpression* pattern;
    const char* name;
    const char* text;
    bool accepted;
};

// Expands to a pattern's address and its name as a string, filling the first two fields of Case.
#define P(x) &x, #x

const Case Cases[] = {
    {P(IntegerRegex), "", true},
    {P(IntegerRegex), "0", true},
    {P(IntegerRegex), "123456789012345", true},
    {P(IntegerRegex), "1234567890123456", false},
    {P(IntegerRegex), "12a", false},
    {P(IntegerRegex), "-1", false},
    {P(IntegerRegex), " 1", false},
    {P(IntegerRegex), "1 ", false},
    {P(IntegerRegex), "12\n", false},
    {P(IntegerRegex), "\n", false},

    {P(Decimal1Regex), "", true},
    {P(Decimal1Regex), "12", true},
    {P(Decimal1Regex), "12,5", true},
    {P(Decimal1Regex), "12.5", true},
    {P(Decimal1Regex), "12,55", false},
    {P(Decimal1Regex), "12,", false},
    {P(Decimal1Regex), ",5", false},
    {P(Decimal1Regex), "1 2", false},
    {P(Decimal1Regex), "12.5\n", false},

    {P(Decimal2Regex), "12,5", true},
    {P(Decimal2Regex), "12.50", true},
    {P(Decimal2Regex), "123456789012345,99", true},
    {P(Decimal2Regex), "12,", false},
    {P(Decimal2Regex), "12.505", false},
    {P(Decimal2Regex), "12;50", false},
    {P(Decimal2Regex), "12.50\n", false},

    {P(Decimal3Regex), "1.505", true},
    {P(Decimal3Regex), "1,5", true},
    {P(Decimal3Regex), "1.5055", false},
    {P(Decimal3Regex), "1.", false},
    {P(Decimal3Regex), "1.505\n", false},

    {P(OptDecimal1Regex), "", true},
    {P(OptDecimal1Regex), "12,", true},
    {P(OptDecimal1Regex), "12,5", true},
    {P(OptDecimal1Regex), "12,55", false},
    {P(OptDecimal1Regex), ",", false},
    {P(OptDecimal1Regex), "12,\n", false},

    {P(OptDecimal2Regex), "12,", true},
    {P(OptDecimal2Regex), "12.50", true},
    {P(OptDecimal2Regex), "12.505", false},
    {P(OptDecimal2Regex), "12.\n", false},

    {P(OptDecimal3Regex), "12.", true},
    {P(OptDecimal3Regex), "12.505", true},
    {P(OptDecimal3Regex), "12.5055", false},

    {P(DateRegex), "01.01.2024", true},
    {P(DateRegex), "31.12.1999", true},
    {P(DateRegex), "29.02.2023", true}, // the pattern checks digits, not the calendar
    {P(DateRegex), "32.01.2024", false},
    {P(DateRegex), "00.01.2024", false},
    {P(DateRegex), "15.13.2024", false},
    {P(DateRegex), "15.00.2024", false},
    {P(DateRegex), "1.1.2024", false},
    {P(DateRegex), "01/01/2024", false},
    {P(DateRegex), "01.01.24", false},
    {P(DateRegex), "01.01.20245", false},
    {P(DateRegex), "01.01.2024\n", false},

    {P(InnRegex), "1234567894", true},
    {P(InnRegex), "123456789047", true},
    {P(InnRegex), "12345678941234567894", true},
    {P(InnRegex), "1234567894123456789412", true},
    {P(InnRegex), "", false},
    {P(InnRegex), "123456789", false},
    {P(InnRegex), "12345678901", false},
    {P(InnRegex), "12345678a4", false},
    {P(InnRegex), "1234567894\n", false},

    {P(KppRegex), "", true},
    {P(KppRegex), "123456789", true},
    {P(KppRegex), "12345678", false},
    {P(KppRegex), "1234567890", false},
    {P(KppRegex), "123456789\n", false},

    {P(SignedDecimal1Regex), "", true},
    {P(SignedDecimal1Regex), "12", true},
    {P(SignedDecimal1Regex), "-12,5", true},
    {P(SignedDecimal1Regex), "+3", true},
    {P(SignedDecimal1Regex), "-", false},
    {P(SignedDecimal1Regex), "--1", false},
    {P(SignedDecimal1Regex), "-12,55", false},
    {P(SignedDecimal1Regex), "-12,5\n", false},

    {P(PointDecimal3Regex), "12.5", true},
    {P(PointDecimal3Regex), "12.505", true},
    {P(PointDecimal3Regex), "12..5", true},
    {P(PointDecimal3Regex), "12", false},
    {P(PointDecimal3Regex), "12,5", false},
    {P(PointDecimal3Regex), "12.5055", false},
    {P(PointDecimal3Regex), "12.5\n", false},

    {P(PhoneRegex), "8 (999) 123-45-67", true},
    {P(PhoneRegex), "123-45-67", true},
    {P(PhoneRegex), "1234", true},
    {P(PhoneRegex), "89991234567 доб. 12", true}, // no end anchor
    {P(PhoneRegex), "123", false},
    {P(PhoneRegex), "abc", false},
    {P(PhoneRegex), "+7 999 123 45 67", false},

    {P(NonDigitRegex), "a", true},
    {P(NonDigitRegex), "12-3", true},
    {P(NonDigitRegex), "\n", true},
    {P(NonDigitRegex), "123", false},
    {P(NonDigitRegex), "", false},
};

TEST(Patterns, AcceptAndRefuseAsTheirExpressionsSay)
{
    for (const Case& c : Cases) {
        // Validity is checked first, so a malformed expression reports its error string instead of
        // showing up as a run of mismatches.
        ASSERT_TRUE(c.pattern->isValid()) << c.name << ": " << c.pattern->errorString().toStdString();
        EXPECT_EQ(MatchesPattern(*c.pattern, QString::fromUtf8(c.text)), c.accepted)
            << c.name << " on \"" << QString::fromUtf8(c.text).toStdString() << "\"";
    }
}

// Typed dates are dd.mm.yyyy whatever the system locale: under the C locale a
// blank separator (its short date form is "d MMM yyyy") is not a date.
TEST(Patterns, LocaleDateIsDayMonthYearWithPointsWhateverTheLocale)
{
    ASSERT_TRUE(LocaleDateRegex.isValid()) << LocaleDateRegex.errorString().toStdString();
    // Day and month ranges are the same as DateRegex, and only points separate the fields.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"05.03.2024", true}, {"31.12.1999", true}, {"32.03.2024", false}, {"05.13.2024", false},
        {"05 03 2024", false}, {"05/03/2024", false}, {"05-03-2024", false}, {"05.03.2024\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesPattern(LocaleDateRegex, QString::fromUtf8(c.text)), c.accepted)
            << c.text;
}

TEST(Patterns, FormatMessagesBreakWithLfCr)
{
    // Every message starts with the same line and breaks with LF then CR, in that order, before
    // naming the kind of number.
    const QString first = QStringLiteral("Значение показателя не соотвествует формату\n\r");
    EXPECT_EQ(IntegerFormatMsg, first + QStringLiteral("целого числа"));
    EXPECT_EQ(Decimal1FormatMsg, first + QStringLiteral("целого числа с одним знаком после запятой"));
    EXPECT_EQ(Decimal2FormatMsg, first + QStringLiteral("целого числа с 2 знаками после запятой"));
    // RequiredColor is a light red, compared by exact channel values.
    EXPECT_EQ(RequiredColor, QColor(255, 220, 220));
}

} // namespace
