// The year rows of the buildings section: reading, the editor's value, the
// normalising at post and the exchange value, as tables.
#include "passport/sections/BuildingYear.h"

#include <gtest/gtest.h>

namespace {

using namespace building_year;

// Cases pin the accepted forms: a two-digit day and month with a four-digit year, or four digits
// alone with outer spaces ignored. "31.12.1990" gives 1990, but "31.13.1990" fails on month 13,
// and "85" fails as too short.
TEST(BuildingYearTest, TheYearIsReadByPatternOnly)
{
    const struct {
        const char* stored;
        int year; // 0: none
    } cases[] = {{"01.01.1985", 1985}, {"15.06.1990", 1990}, {"1985", 1985}, {" 1985 ", 1985}, {"", 0},
                 {"85", 0},           {"1.1.1985", 0},       {"01/01/1985", 0}, {"abc", 0}, {"01.01.", 0},
                 // a day or month out of range is no date
                 {"31.13.1990", 0},   {"32.01.1990", 0},     {"00.05.1990", 0}, {"15.00.1990", 0}, {"31.12.1990", 1990}};
    for (const auto& c : cases) {
        // value_or(0) folds an empty optional into the table's 0, so one comparison checks both a
        // year and no year.
        const std::optional<int> y = YearOf(QString::fromLatin1(c.stored));
        EXPECT_EQ(y.value_or(0), c.year) << c.stored;
    }
}

// 1301 and 9999 are the ends of the range, each stored as 1 January of that year; 1300 and 10000,
// one step outside, give null.
TEST(BuildingYearTest, TheEditorStoresAYearFrom1301To9999)
{
    const struct {
        const char* text;
        const char* stored; // nullptr: null
    } cases[] = {{"1985", "01.01.1985"}, {"1301", "01.01.1301"}, {"9999", "01.01.9999"},
                 {"1300", nullptr},      {"850", nullptr},         {"10000", nullptr},
                 {"", nullptr},          {"abc", nullptr}};
    for (const auto& c : cases) {
        const QVariant v = StoredValueOf(QString::fromLatin1(c.text));
        // A null table entry selects isNull, because a null value and an empty string would
        // otherwise compare alike.
        if (c.stored)
            EXPECT_EQ(v.toString(), QString::fromLatin1(c.stored)) << c.text;
        else
            EXPECT_TRUE(v.isNull()) << c.text;
    }
}

// "15.06.1990" keeps its day when posted but still exports as 01.01.1990, while a bare "1985"
// becomes 01.01.1985 in both.
TEST(BuildingYearTest, APostKeepsADateTurnsFourDigitsIntoOneAndClearsTheRest)
{
    const struct {
        const char* stored;
        const char* kept;     // nullptr: null
        const char* exported;
    } cases[] = {
        {"15.06.1990", "15.06.1990", "01.01.1990"},
        {"1985", "01.01.1985", "01.01.1985"},
        {"01.01.1985", "01.01.1985", "01.01.1985"},
        {"abc", nullptr, ""},
        {"", nullptr, ""},
        {"15/06/1990", nullptr, ""},
        {"31.13.1990", nullptr, ""},
        {"32.01.1990", nullptr, ""},
    };
    for (const auto& c : cases) {
        const QVariant kept = Normalised(QString::fromLatin1(c.stored));
        if (c.kept)
            EXPECT_EQ(kept.toString(), QString::fromLatin1(c.kept)) << c.stored;
        else
            EXPECT_TRUE(kept.isNull()) << c.stored;
        // Exported takes the stored text, not the posted value.
        EXPECT_EQ(Exported(QString::fromLatin1(c.stored)), QString::fromLatin1(c.exported)) << c.stored;
    }
    // A variant holding nothing exports as an empty string.
    EXPECT_EQ(Exported(QVariant()), QString());
}

} // namespace
