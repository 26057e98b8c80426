/*
 * Turns a section row's dictionary code and stored ID into a name from a list registered for that
 * code. addList registers a list per code, and names() builds that code's ID-to-name map on first
 * need. Two caches hold the maps: one per resolver by code, and one shared by all resolvers by
 * dataset and field pair. Both are dropped when their dataset resets, changes a row or is freed.
 * text() checks the code and value before the look-up, and bind() runs text() as a query's
 * calculated-field handler.
 */
#include "DisplayResolver.h"

#include "platform/db/Dataset.h"
#include "platform/ui/GridTexts.h"

#include <QSet>
#include <QStringList>

namespace {

// The names of every list read so far, by list and by its key and name fields,
// shared by all resolvers: a section opened again (or another section on the same
// dictionary) does not read a large list again. An entry goes as soon as its list
// changes, is reopened or is freed.
using NamesByFields = QHash<QString, QHash<qlonglong, QString>>;

QHash<const db::Dataset*, NamesByFields>& sharedNames()
{
    static QHash<const db::Dataset*, NamesByFields> names;
    return names;
}

void watch(db::Dataset* list)
{
    // Each dataset is connected only once, however often names() reads it; the destroyed handler
    // forgets it, so a later dataset at the same address is watched again.
    static QSet<const db::Dataset*> watched;
    if (watched.contains(list))
        return;
    watched.insert(list);
    const auto forget = [list] { sharedNames().remove(list); };
    QObject::connect(list, &db::Dataset::layoutReset, list, forget);
    QObject::connect(list, &db::Dataset::rowChanged, list, forget);
    QObject::connect(list, &QObject::destroyed, [list] {
        sharedNames().remove(list);
        watched.remove(list);
    });
}

} // namespace

DisplayResolver::DisplayResolver(QObject* parent)
    : QObject(parent)
{
}

void DisplayResolver::addList(int code, db::Dataset* list, const QString& keyField, const QString& nameField)
{
    lists_.insert(code, List{list, keyField, nameField});
    // A code registered again with another list must not keep the names read from the old one.
    cache_.remove(code);
    // A null list still makes the code accepted: names() then gives an empty map, so text()
    // returns empty for it.
    if (!list)
        return;
    // A reopened or changed list is read again at the next look-up.
    const auto forget = [this, code] { cache_.remove(code); };
    connect(list, &db::Dataset::layoutReset, this, forget);
    connect(list, &db::Dataset::rowChanged, this, forget);
}

const QHash<qlonglong, QString>& DisplayResolver::names(int code) const
{
    const auto cached = cache_.constFind(code);
    if (cached != cache_.constEnd())
        return cached.value();
    QHash<qlonglong, QString> map;
    const List list = lists_.value(code);
    db::Dataset* ds = list.dataset;
    if (ds) {
        if (!ds->active())
            ds->open();
        watch(ds);
        // Different field pairs on one dataset get separate shared maps, e.g. "ID\nNAME" and
        // "CODE\nNAME".
        const QString fields = list.key + QLatin1Char('\n') + list.name;
        const auto shared = sharedNames().constFind(ds);
        if (shared != sharedNames().constEnd() && shared->contains(fields))
            return cache_.insert(code, shared->value(fields)).value();
        const db::Field* key = ds->findField(list.key);
        const db::Field* name = ds->findField(list.name);
        // When either field is missing the loop never runs, and an empty map is cached and shared.
        for (int row = 0; key && name && row < ds->recordCount(); ++row) {
            const QVariant k = ds->rowValue(row, key->index());
            bool ok = false;
            const qlonglong id = k.toLongLong(&ok);
            // The first row of an ID counts, as a locate finds it.
            if (ok && !k.isNull() && !map.contains(id))
                map.insert(id, ds->rowDisplayText(row, name->index()));
        }
        // Stored even when empty, so the list is not scanned again until it changes.
        sharedNames()[ds].insert(fields, map);
    }
    return cache_.insert(code, map).value();
}

QString DisplayResolver::text(const QVariant& code, const QVariant& value) const
{
    if (!code.isValid() || code.isNull())
        return value.isValid() && !value.isNull() ? ui::localeNumberText(value.toString()) : QString();
    bool ok = false;
    const qlonglong c = code.toLongLong(&ok);
    // c != int(c) refuses a code outside int's range that would otherwise truncate onto a
    // registered code.
    if (!ok || !lists_.contains(int(c)) || c != int(c))
        return {};
    // Trimmed, so " 42 " finds ID 42, while "4.5" fails the conversion and gives empty.
    const QString stored = value.toString().trimmed();
    const qlonglong id = stored.toLongLong(&ok);
    if (stored.isEmpty() || !ok)
        return {};
    return names(int(c)).value(id);
}

void DisplayResolver::bind(db::Dataset* query, const QString& displayField, const QString& codeField,
                           const QString& valueField)
{
    // Replaces any earlier handler and captures this, so the resolver has to outlive the query's
    // calculations.
    query->onCalcFields = [this, displayField, codeField, valueField](db::Dataset& ds) {
        const db::Field* code = ds.findField(codeField);
        const db::Field* value = ds.findField(valueField);
        db::Field* display = ds.findField(displayField);
        // A missing code field counts as a null code; without the display or value field nothing
        // is written.
        if (!display || !value)
            return;
        const QString shown = text(code ? code->value() : QVariant(), value->value());
        if (!shown.isEmpty())
            display->setValue(shown);
    };
}

QString DisplayResolver::SectionQuerySql(const QString& table, const QStringList& columns, const QString& ownerKey,
                                         const QString& ownerParam)
{
    // Names come from the frames' own declarations, never from input.
    QStringList selected;
    for (const QString& c : columns)
        selected << QStringLiteral("s.") + c;
    // For example, ownerKey "PLOT_ID" with ownerParam "PLOT" adds " and s.PLOT_ID = :PLOT".
    const QString owner = ownerKey.isEmpty() ? QString() : QStringLiteral(" and s.%1 = :%2").arg(ownerKey, ownerParam);
    // "first 1" ordered by CELL_VERSION takes the code of the indicator's lowest cell version, and
    // the table's %2_ID key breaks ties of ORDR.
    return QStringLiteral("select %1, (select first 1 c.SPRAV_CODE from TBL_TABLE_CELLS c where c.POK_VERSION = s.POK_VERSION"
                          " order by c.CELL_VERSION) as SPRAV_CODE from %2 s where s.PASSPORT_ID = :ID%3 order by s.ORDR, s.%2_ID")
        .arg(selected.join(QStringLiteral(", ")), table, owner);
}
