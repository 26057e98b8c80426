/*
 * Pads stored numeric codes back to their digit counts, both in C++ for display and as SQL for
 * queries. Both paths use the same length lists, taking the first length a value does not exceed.
 */
#include "OrgCodes.h"

namespace {

QString textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

} // namespace

QString PaddedCode(const QString& digits, const QList<int>& lengths)
{
    const QString code = digits.trimmed();
    // An empty or non-digit value comes back exactly as given, untrimmed. For example, "  " stays
    // "  ".
    if (code.isEmpty())
        return digits;
    for (QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return digits;
    // Traced with OKPO's lengths {8, 10}: 12345 becomes 00012345, a 9-digit code becomes 10
    // digits, and an 11-digit code comes back unchanged.
    for (int length : lengths)
        if (code.size() <= length)
            return code.rightJustified(length, QLatin1Char('0'));
    return code;
}

QString InnText(const QVariant& value)
{
    return PaddedCode(textOf(value), InnLengths);
}

QString KppText(const QVariant& value)
{
    return PaddedCode(textOf(value), KppLengths);
}

QString OkpoText(const QVariant& value)
{
    return PaddedCode(textOf(value), OkpoLengths);
}

QString PaddedCodeSql(const QString& column, const QList<int>& lengths)
{
    // For KPP {9} this builds: case when KPP is null then null when char_length(cast(KPP as
    // varchar(20))) <= 9 then lpad(cast(KPP as varchar(20)), 9, '0') else cast(KPP as varchar(20))
    // end.
    const QString text = QStringLiteral("cast(%1 as varchar(20))").arg(column);
    QString sql = QStringLiteral("case when %1 is null then null").arg(column);
    for (int length : lengths)
        sql += QStringLiteral(" when char_length(%1) <= %2 then lpad(%1, %2, '0')").arg(text).arg(length);
    return sql + QStringLiteral(" else %1 end").arg(text);
}
