#pragma once
// The passport exchange document while a passport is written: the process-wide
// nodes through which every frame appends its part, the CELL element of a
// section grid, and the value forms of the exchange file (decimal comma, dates
// dd.MM.yyyy) whatever the user's regional settings.
#include "platform/xml/XmlDocument.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Field;
}

// The document being written and its root PASSPORT with the four element nodes
// ATTR_VAL, POK_VAL, ADDIT_POK and TABLE_EX. Set by the passport's export before
// it walks the frames; they keep pointing at that document until the next export.
extern xml::Document* PassportXml;
extern xml::Node* PassportNode;
extern xml::Node* AttrValNode;
extern xml::Node* PokValNode;
extern xml::Node* AdditPokNode;
extern xml::Node* TableExNode;

// One CELL of a section: the children VAL, CELL_VERSION, TYPE, SPRAV_CODE,
// ADDIT_POK and TABLE_EX in this order, appended under parent (normally
// PokValNode). Returns the new element.
struct ExchangeCell {
    QString Val;
    QString CellVersion;
    QString Type;
    QString SpravCode;
    QString AdditPok = QStringLiteral("0");
    QString TableEx = QStringLiteral("0");
};
xml::Node* AddCellElement(xml::Node* parent, const ExchangeCell& cell);

// One ATTR under parent (normally AttrValNode): VAL, VERSION and TYPE.
xml::Node* AddAttrElement(xml::Node* parent, const QString& val, int version, const QString& type);
// One POK (a user-added row) under parent (normally AdditPokNode): ID,
// POK_VERSION, POK_NAME and ORD.
xml::Node* AddPokElement(xml::Node* parent, qlonglong id, int pokVersion, const QString& name, int ord);
// One TABLE (a land plot or a building) under parent (normally TableExNode):
// ID, TABLE_NAME, TABLE_VERSION and ORD.
xml::Node* AddTableElement(xml::Node* parent, qlonglong id, const QString& name, int tableVersion, int ord);

// The day of an export; tests set their own clock.
extern std::function<QDate()> ExchangeToday;
// A date of the exchange file: dd.MM.yyyy, empty for an invalid date.
QString ExchangeDateText(const QDate& date);

// The text of a field's value in the exchange file: integers as decimal digits;
// other numbers with at most 15 significant digits, a decimal comma, no
// grouping and no trailing zeros (exponent form beyond 15 digits before the
// comma and below 0,00001); dates dd.MM.yyyy; texts as stored; null empty.
QString ExchangeValueText(const db::Field& field);
// The same for a number.
QString ExchangeNumberText(double value);
