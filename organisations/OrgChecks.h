#pragma once
// The organisation card's rules as plain functions: the completeness rules that
// give both the card's IsValid and its check lines (one list, so the two never
// disagree), and the decisions of the edit-time checks. No window is needed.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Dataset;
}

namespace orgcheck {

// Line break of the check texts and messages: LF then CR.
extern const QString LineBreak;

// Message texts (without the caption "Внимание!").
extern const QString InnFormatText, InnChecksumText, KppFormatText, OwnerMunicipalText, OwnerSubjectText, PlaceText;

// The id's decimal text lies strictly between "46" and "47" in text order: it
// starts with "46" and has at least one more character. Null is not.
bool WithinRegion(const QVariant& id);

// A card's values as its checks see them. typeShown / kindShown: the record's
// type is one of its branch and its kind one of its type (a value the card's list
// lacks is shown empty and counts as missing).
struct CardValues {
    QVariant name, type, kind, opf, form, branch, inn, place, owner;
    bool typeShown = true, kindShown = true;
};

// The NAME of a territory id (empty when none).
using NameOf = std::function<QString(const QVariant& id)>;
// True when the place of location is not allowed: 46 or one of the regional table.
using PlaceRefused = std::function<bool(const QVariant& place)>;

// The lines of the failed completeness rules in their order (each without its
// line break); empty when the card is complete and consistent.
QStringList CheckLines(const CardValues& v, const NameOf& territoryName, const PlaceRefused& placeRefused);
// The text of the check lines, each followed by LineBreak.
QString CheckText(const QStringList& lines);

// True when the place is 46 or found by ID in the table (moved to its first row).
bool PlaceNotAllowed(const QVariant& place, db::Dataset* regionalTable);

enum class InnVerdict { Ok, Format, Checksum };
// Trimmed text: empty passes; not 10 or 12 digits: Format; a wrong check digit: Checksum.
InnVerdict CheckInn(const QString& text);
// Trimmed text: nine digits or empty.
bool KppIsValid(const QString& text);

enum class OwnerWarning { None, Municipal, Subject };
// Form 5 with an owner outside the region: Municipal; form 4 with an owner within
// it: Subject. A null form counts as 0.
QList<OwnerWarning> OwnerWarnings(const QVariant& form, const QVariant& owner);

} // namespace orgcheck
