// The padding of INN, KPP and OKPO: zeros in front up to the code's length,
// never a digit cut; the C++ rule and its SQL form give the same texts.
#include "OrgFixture.h"

#include "organisations/OrgCodes.h"

namespace {

class OrgCodesTest : public OrgFixture {};

struct Case {
    const char* value; // a stored number, or null
    const char* inn;
    const char* kpp;
    const char* okpo;
};

const QList<Case> kCases{
    {"1", "0000000001", "000000001", "00000001"},
    {"1234567", "0001234567", "001234567", "01234567"},
    {"12301033", "0012301033", "012301033", "12301033"},
    {"123456789", "0123456789", "123456789", "0123456789"},
    {"1234567890", "1234567890", "1234567890", "1234567890"},
    {"12345678901", "012345678901", "12345678901", "12345678901"},
    {"1234567890123", "1234567890123", "1234567890123", "1234567890123"},
    {"123456789012345678", "123456789012345678", "123456789012345678", "123456789012345678"},
    {nullptr, "", "", ""},
};

TEST_F(OrgCodesTest, ShorterCodesArePaddedLongerOnesKeptWhole)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value ? c.value : "null");
        const QVariant value = c.value ? QVariant(QByteArray(c.value).toLongLong()) : QVariant();
        EXPECT_EQ(InnText(value), QLatin1String(c.inn));
        EXPECT_EQ(KppText(value), QLatin1String(c.kpp));
        EXPECT_EQ(OkpoText(value), QLatin1String(c.okpo));
    }
    // Text that is no number stays as it is; blanks around digits go.
    EXPECT_EQ(KppText(QStringLiteral("12a")), QStringLiteral("12a"));
    EXPECT_EQ(InnText(QStringLiteral("7701234567  ")), QStringLiteral("7701234567"));
}

TEST_F(OrgCodesTest, TheSqlFormGivesTheSameTexts)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value ? c.value : "null");
        const QString number = c.value ? QStringLiteral("cast(%1 as bigint)").arg(QLatin1String(c.value))
                                       : QStringLiteral("cast(null as bigint)");
        const QString sql = QStringLiteral("select %1, %2, %3 from RDB$DATABASE")
                                .arg(PaddedCodeSql(number, InnLengths), PaddedCodeSql(number, KppLengths),
                                     PaddedCodeSql(number, OkpoLengths));
        const auto shown = [](const char* text) { return *text ? QString::fromLatin1(text) : QStringLiteral("<null>"); };
        EXPECT_EQ(rows(sql).value(0), QStringList({shown(c.inn), shown(c.kpp), shown(c.okpo)}).join(QLatin1Char('|')));
    }
}

} // namespace
