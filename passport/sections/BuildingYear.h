#pragma once
// The two year rows of the buildings section store a date "01.01." followed by
// the year. These rules read, write, normalise and export that value: the year
// is read by pattern (a dd.mm.yyyy date with a day and month in range, as the
// date check takes it, or four digits), never by position, and
// the stored dd.mm.yyyy form is accepted whatever the user's date separator.
#include <QString>
#include <QVariant>
#include <optional>

namespace building_year {

// The year of a stored value: the year of a dd.mm.yyyy date or four digits; none
// for anything else (the empty value included).
std::optional<int> YearOf(const QString& stored);
// The value the year editor stores for its text: "01.01." and the year for a
// whole number from 1301 to 9999, else null.
QVariant StoredValueOf(const QString& editorText);
// The value a year row keeps when posted: a dd.mm.yyyy date unchanged, four
// digits as "01.01." and the digits, anything else null.
QVariant Normalised(const QVariant& stored);
// The exchange file's value: "01.01." and the year when one can be read, else empty.
QString Exported(const QVariant& stored);

} // namespace building_year
