#pragma once
// The organisation's taxpayer number (INN), registration number (KPP) and OKPO
// code are numbers in the tables, so a leading zero is not stored. Wherever they
// are shown, written or printed they are padded back with zeros to their length;
// a value longer than that is never cut.
#include <QList>
#include <QString>
#include <QVariant>

// The lengths a code is padded to, shortest first: the value goes to the first
// length it does not exceed.
inline const QList<int> InnLengths{10, 12};
inline const QList<int> KppLengths{9};
inline const QList<int> OkpoLengths{8, 10};

// The digits padded with leading zeros to the first of lengths they do not
// exceed; a longer value, an empty one or one that is not all digits (blanks
// around it dropped) comes back unchanged.
QString PaddedCode(const QString& digits, const QList<int>& lengths);
// A stored code (number or text, null: empty) as text.
QString InnText(const QVariant& value);  // 10 or 12 digits
QString KppText(const QVariant& value);  // 9 digits
QString OkpoText(const QVariant& value); // 8 or 10 digits

// The same rule as an SQL expression over a numeric column (its decimal text;
// null stays null), for queries that read the code as text.
QString PaddedCodeSql(const QString& column, const QList<int>& lengths);
