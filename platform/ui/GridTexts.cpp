/*
 * One shared set of grid texts, plus two helpers that shape a column title and a decimal number
 * for messages shown to the user.
 */
#include "GridTexts.h"

#include <QRegularExpression>
#include <QStringList>

namespace ui {

GridTexts& gridTexts()
{
    // The function-local static is built on the first call and then shared, so texts replaced at
    // start-up are seen by every later caller.
    static GridTexts texts;
    return texts;
}

QString readableTitle(const QString& title, const QString& field)
{
    QStringList levels;
    for (const QString& level : title.split(QLatin1Char('|')))
        if (!level.trimmed().isEmpty())
            levels << level.trimmed();
    if (levels.isEmpty())
        return field;
    QString number;
    bool digits = false;
    // Trace with "A|B| 4": the levels are A, B and 4; "4" parses, so it is taken off, and the
    // result is "A / B (" plus columnNumber filled with 4, plus ")". A title of one numeric level
    // stays as it is.
    levels.last().toInt(&digits);
    if (digits && levels.size() > 1)
        number = levels.takeLast();
    QString text = levels.join(QStringLiteral(" / "));
    if (!number.isEmpty())
        text += QStringLiteral(" (") + gridTexts().columnNumber.arg(number) + QLatin1Char(')');
    return text;
}

QString localeNumberText(const QString& text)
{
    // Only one optional sign, digits, one separator and digits pass the check. "-12.5" becomes
    // "-12,5", while "12" and "1,234.5" come back unchanged.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+[.,]\\d+\\s*$"));
    if (!number.match(text).hasMatch())
        return text;
    static const QRegularExpression separator(QStringLiteral("[.,]"));
    // The program's decimal comma whatever the system locale.
    QString out = text;
    return out.replace(separator, QStringLiteral(","));
}

} // namespace ui
