/*
 * Implements the organisation card's checks over plain QVariant values, with no window involved.
 * CheckLines turns a CardValues into the texts of the failed rules, and CheckText joins them into
 * one message. OwnerWarnings, PlaceNotAllowed, CheckInn and KppIsValid make the single decisions
 * that the card's editors ask for while typing, and CheckLines reuses OwnerWarnings so both paths
 * agree. Territory names and the place rule arrive as callbacks, and an empty callback is simply
 * skipped.
 */
#include "OrgChecks.h"

#include "core/appUtil.h"
#include "platform/db/Dataset.h"

namespace orgcheck {

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// A null value, or one that does not convert to an integer, becomes 0. This is why a null form
// matches neither 4 nor 5.
qlonglong asInt(const QVariant& v)
{
    if (isNull(v))
        return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? n : 0;
}

// Numeric ids go through QString::number, so 46 and the text "46" both give "46". Any other value
// falls back to its trimmed text, and null gives empty text.
QString idText(const QVariant& id)
{
    if (isNull(id))
        return {};
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
    return ok ? QString::number(n) : id.toString().trimmed();
}

} // namespace

// LF comes before CR. The split calls in CheckLines use the same sequence to break a message into
// its lines.
const QString LineBreak = QStringLiteral("\n\r");

const QString InnFormatText = QStringLiteral("Неправильно заполнено обязательное к заполнению поле ИНН") + LineBreak
                              + QStringLiteral("ИНН должен состоять из 10 или 12 цифр");
const QString InnChecksumText =
    QStringLiteral("Неправильная контрольная сумма ИНН! Удостоверьтесь что введен корректный номер");
const QString KppFormatText =
    QStringLiteral("Неправильно заполнено поле КПП") + LineBreak + QStringLiteral("КПП должен состоять из 9 знаков");
const QString OwnerMunicipalText =
    QStringLiteral("Учреждения с кодом формы собственности \"Муниципальная собственность\" могут иметь только "
                   "следующие коды собственника:")
    + LineBreak
    + QStringLiteral("городские округа Верхнеградской области, муниципальные районы Верхнеградской области, "
                     "поселения, входящие в муниципальные районы Верхнеградской области.");
const QString OwnerSubjectText =
    QStringLiteral("Учреждения с кодом формы собственности \"Государственная собственность субъектов РФ\" могут "
                   "иметь только следующие коды собственника:")
    + LineBreak + QStringLiteral("г.Верхнеград, Верхнеградская область либо иные субъекты Российской Федерации!");
const QString PlaceText = QStringLiteral("Уточните место фактического расположения!") + LineBreak
                          + QStringLiteral("Код места фактического расположения организации может быть следующим:")
                          + LineBreak
                          + QStringLiteral("г.Верхнеград, городские округа Верхнеградской области, поселения "
                                           "муниципальных районов Верхнеградской области");

bool WithinRegion(const QVariant& id)
{
    const QString text = idText(id);
    // Traced: 46 gives "46" (2 characters), so false. 461 and 4601000 give true, and 45 gives
    // false. The made-up rows 460 and 461 therefore count as within the region.
    return text.size() > 2 && text.startsWith(QLatin1String("46"));
}

QList<OwnerWarning> OwnerWarnings(const QVariant& form, const QVariant& owner)
{
    QList<OwnerWarning> out;
    const qlonglong f = asInt(form);
    // Both tests can never fire together, since each needs a different form. Any other form, null
    // included, yields an empty list.
    if (f == 5 && !WithinRegion(owner))
        out << OwnerWarning::Municipal;
    if (f == 4 && WithinRegion(owner))
        out << OwnerWarning::Subject;
    return out;
}

QStringList CheckLines(const CardValues& v, const NameOf& territoryName, const PlaceRefused& placeRefused)
{
    QStringList lines;
    // Without a callback, the owner and place lines end in an empty name.
    const auto name = [&](const QVariant& id) { return territoryName ? territoryName(id) : QString(); };
    if (isNull(v.name))
        lines << QStringLiteral("Не заполнено название организации");
    // A type that its branch's list does not show counts as missing, just like a null type.
    if (isNull(v.type) || !v.typeShown)
        lines << QStringLiteral("Не заполнен тип организации");
    if (isNull(v.kind) || !v.kindShown)
        lines << QStringLiteral("Не заполнен вид организации");
    if (isNull(v.opf))
        lines << QStringLiteral("Не заполнена ОПФ организации");
    if (isNull(v.form))
        lines << QStringLiteral("Не заполнен код формы собственности по ОКФС");
    if (isNull(v.branch))
        lines << QStringLiteral("Не выбрана система соц.сферы");
    if (isNull(v.inn) || v.inn.toString().trimmed().isEmpty())
        lines << QStringLiteral("Не заполнен ИНН");
    if (isNull(v.place))
        lines << QStringLiteral("Не заполнен код места фактического расположения организации");
    const qlonglong form = asInt(v.form);
    // Forms 4 and 5 need an owner. The owner warnings below may add more lines for the same
    // fields.
    if ((form == 4 || form == 5) && isNull(v.owner))
        lines << QStringLiteral("Для организаций находящихся в муниципальной собственности или собственности "
                                "субъекта РФ обязательно указание кода собственника организации");
    for (OwnerWarning w : OwnerWarnings(v.form, v.owner)) {
        // Each warning adds its message split at LineBreak, followed by the owner's name.
        lines << (w == OwnerWarning::Municipal ? OwnerMunicipalText : OwnerSubjectText).split(LineBreak);
        lines << QStringLiteral("Код собственника: ") + name(v.owner);
    }
    // Without a placeRefused callback, the place is never reported.
    if (!isNull(v.place) && placeRefused && placeRefused(v.place)) {
        lines << PlaceText.split(LineBreak);
        lines << QStringLiteral("Место фактического расположения: ") + name(v.place);
    }
    return lines;
}

QString CheckText(const QStringList& lines)
{
    QString text;
    // Every line, the last included, gets LineBreak after it. An empty list gives an empty text.
    for (const QString& line : lines)
        text += line + LineBreak;
    return text;
}

bool PlaceNotAllowed(const QVariant& place, db::Dataset* regionalTable)
{
    if (isNull(place))
        return false;
    // 46 is refused without looking at the table, so it is refused even when the table is closed.
    if (asInt(place) == 46)
        return true;
    if (!regionalTable || !regionalTable->active())
        return false;
    // The shared table's cursor is moved by this check: first to its first row, then wherever
    // locate leaves it.
    regionalTable->first();
    return regionalTable->locate(QStringLiteral("ID"), {asInt(place)});
}

InnVerdict CheckInn(const QString& raw)
{
    const QString text = raw.trimmed();
    // An empty or all-blank INN is not judged here. The completeness check reports it instead.
    if (text.isEmpty())
        return InnVerdict::Ok;
    if (!MatchesPattern(InnRegex, text))
        return InnVerdict::Format;
    // An exception from IsValidInn is reported as a format error instead of leaving this function.
    try {
        if (!IsValidInn(text))
            return InnVerdict::Checksum;
    } catch (...) {
        return InnVerdict::Format;
    }
    return InnVerdict::Ok;
}

bool KppIsValid(const QString& text)
{
    // Blanks around the text are dropped before matching, so blanks left by a mask do not matter.
    return MatchesPattern(KppRegex, text.trimmed());
}

} // namespace orgcheck
