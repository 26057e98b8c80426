/*
 * Builds the elements of the passport exchange document and turns field values into the file's
 * fixed text forms, whatever the locale. The six node pointers are defined here and start null;
 * nothing in this file reads them, so each Add function works only on the parent it is given. Each
 * Add function appends one element, creates its children in a fixed order and returns the element.
 * ExchangeValueText picks a form by field type and hands numbers to ExchangeNumberText and dates
 * to ExchangeDateText.
 */
#include "PassportXml.h"

#include "platform/db/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

xml::Document* PassportXml = nullptr;
xml::Node* PassportNode = nullptr;
xml::Node* AttrValNode = nullptr;
xml::Node* PokValNode = nullptr;
xml::Node* AdditPokNode = nullptr;
xml::Node* TableExNode = nullptr;

xml::Node* AddCellElement(xml::Node* parent, const ExchangeCell& cell)
{
    xml::Node* node = parent->addElement(QStringLiteral("CELL"));
    node->addElement(QStringLiteral("VAL"))->setText(cell.Val);
    node->addElement(QStringLiteral("CELL_VERSION"))->setText(cell.CellVersion);
    node->addElement(QStringLiteral("TYPE"))->setText(cell.Type);
    node->addElement(QStringLiteral("SPRAV_CODE"))->setText(cell.SpravCode);
    node->addElement(QStringLiteral("ADDIT_POK"))->setText(cell.AdditPok);
    node->addElement(QStringLiteral("TABLE_EX"))->setText(cell.TableEx);
    return node;
}

xml::Node* AddAttrElement(xml::Node* parent, const QString& val, int version, const QString& type)
{
    xml::Node* node = parent->addElement(QStringLiteral("ATTR"));
    node->addElement(QStringLiteral("VAL"))->setText(val);
    node->addElement(QStringLiteral("VERSION"))->setText(QString::number(version));
    node->addElement(QStringLiteral("TYPE"))->setText(type);
    return node;
}

xml::Node* AddPokElement(xml::Node* parent, qlonglong id, int pokVersion, const QString& name, int ord)
{
    xml::Node* node = parent->addElement(QStringLiteral("POK"));
    node->addElement(QStringLiteral("ID"))->setText(QString::number(id));
    node->addElement(QStringLiteral("POK_VERSION"))->setText(QString::number(pokVersion));
    node->addElement(QStringLiteral("POK_NAME"))->setText(name);
    node->addElement(QStringLiteral("ORD"))->setText(QString::number(ord));
    return node;
}

xml::Node* AddTableElement(xml::Node* parent, qlonglong id, const QString& name, int tableVersion, int ord)
{
    xml::Node* node = parent->addElement(QStringLiteral("TABLE"));
    node->addElement(QStringLiteral("ID"))->setText(QString::number(id));
    node->addElement(QStringLiteral("TABLE_NAME"))->setText(name);
    node->addElement(QStringLiteral("TABLE_VERSION"))->setText(QString::number(tableVersion));
    node->addElement(QStringLiteral("ORD"))->setText(QString::number(ord));
    return node;
}

// A replaceable clock: the default lambda reads the system date at each call, so swapping it
// changes the export day for every caller.
std::function<QDate()> ExchangeToday = [] { return QDate::currentDate(); };

QString ExchangeDateText(const QDate& date)
{
    // A fixed pattern rather than the locale's short date: day and month are always two digits and
    // the year four, with points between them.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

namespace {

// Drops trailing zeros of a fraction, and the point when nothing follows it.
QString trimFraction(QString s)
{
    // A text without a point, such as an integer or "inf", is returned untouched, so the zeros of
    // "100" are never chopped.
    if (!s.contains(u'.'))
        return s;
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

} // namespace

QString ExchangeNumberText(double value)
{
    // NaN and infinities go out as Qt's own text, with no comma replacement.
    if (!std::isfinite(value))
        return QString::number(value);
    // Zero is handled first because log10 of it is undefined; -0.0 also compares equal here and so
    // gives "0".
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-5) {
        // "1.50000000000000E+20" -> "1,5E20"
        const QString e = QString::number(value, 'E', 14);
        const qsizetype at = e.indexOf(u'E');
        const QString mantissa = trimFraction(e.left(at)).replace(u'.', u',');
        const int exponent = e.mid(at + 1).toInt();
        return mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    // intDigits counts digits before the point, and the fraction gets the rest of 15 significant
    // digits: 123.456 has 3, so 12 decimals, trimmed to "123.456" and then "123,456". Below 1 it
    // is 0, giving 15 decimals.
    const int intDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 0;
    QString s = trimFraction(QString::number(value, 'f', qMax(0, 15 - intDigits)));
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s.replace(u'.', u',');
}

QString ExchangeValueText(const db::Field& field)
{
    const QVariant v = field.value();
    // An invalid or null value gives an empty text for every field type, before any conversion.
    if (!v.isValid() || v.isNull())
        return {};
    switch (field.type()) {
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
        // Read as long long so BigInt values beyond int keep all their digits.
        return QString::number(v.toLongLong());
    case db::FieldType::Numeric:
    case db::FieldType::Double:
        return ExchangeNumberText(v.toDouble());
    case db::FieldType::Date:
    case db::FieldType::Timestamp:
        return ExchangeDateText(v.toDate());
    default:
        // Other types use the field's own string form as stored.
        return field.asString();
    }
}
