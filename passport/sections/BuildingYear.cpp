/*
 * Converts between the year rows' stored "01.01."-dated value, the year editor's text and the
 * exchange file's value. YearOf finds the year by pattern and Exported builds on it, while
 * Normalised keeps a matching date exactly as stored.
 */
#include "BuildingYear.h"

#include "core/appUtil.h"

#include <QRegularExpression>

namespace building_year {

namespace {

// A dd.mm.yyyy date as the date check takes it: day 01 to 31, month 01 to 12.
bool isDate(const QString& text)
{
    return MatchesPattern(DateRegex, text);
}

const QRegularExpression& fourDigits()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}$"));
    return re;
}

} // namespace

std::optional<int> YearOf(const QString& stored)
{
    const QString text = stored.trimmed();
    // A matched date ends in its four-digit year, so "15.06.1987" gives the right four characters,
    // 1987.
    if (isDate(text))
        return text.right(4).toInt();
    if (fourDigits().match(text).hasMatch())
        return text.toInt();
    return std::nullopt;
}

QVariant StoredValueOf(const QString& editorText)
{
    bool ok = false;
    const int year = editorText.trimmed().toInt(&ok);
    // toInt fails on empty or non-numeric text; "1200" is refused, while " 1987 " stores
    // "01.01.1987".
    if (!ok || year < 1301 || year > 9999)
        return {};
    return QStringLiteral("01.01.%1").arg(year);
}

QVariant Normalised(const QVariant& stored)
{
    const QString text = stored.isValid() && !stored.isNull() ? stored.toString() : QString();
    if (isDate(text))
        return text;
    if (fourDigits().match(text).hasMatch())
        return QStringLiteral("01.01.") + text;
    return {};
}

QString Exported(const QVariant& stored)
{
    const std::optional<int> year = YearOf(stored.isValid() && !stored.isNull() ? stored.toString() : QString());
    // The year is padded back to four digits, so a stored "0042" (year 42) exports as
    // "01.01.0042".
    return year ? QStringLiteral("01.01.%1").arg(*year, 4, 10, QLatin1Char('0')) : QString();
}

} // namespace building_year
