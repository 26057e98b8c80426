/*
 * Runs a dataset's insert, modify or delete statement in a write transaction, binding each
 * parameter to a field's new value or, with the OLD_ prefix, to its old value. apply picks the
 * statement by kind, checks that it and the transaction exist, starts the transaction and replays
 * lost writes. On insert it fills a null generator key, then runs the statement. After insert and
 * modify it copies Data fields back from refreshSQL. The generator settings kept by setGenerator
 * are read only by apply.
 */
#include "UpdateSql.h"

#include "Dataset.h"
#include "FbInternal.h"
#include "Transaction.h"

namespace db {

UpdateSql::UpdateSql(QObject* parent)
    : QObject(parent)
{
}

void UpdateSql::setTransaction(Transaction* t) { tran_ = t; }
Transaction* UpdateSql::transaction() const { return tran_; }

void UpdateSql::setGenerator(const QString& field, const QString& generator, int increment)
{
    // An empty generator name is accepted and switches the generator off, since apply needs both
    // field and name. Any other name is checked because it goes into the SQL text unquoted.
    if (!generator.isEmpty() && !fb::isPlainIdentifier(generator))
        throw ClientError(QStringLiteral("\"%1\" is not a generator name").arg(generator));
    genField_ = field;
    genName_ = generator;
    genIncrement_ = increment;
}

QString UpdateSql::generatorField() const { return genField_; }
QString UpdateSql::generatorName() const { return genName_; }
int UpdateSql::generatorIncrement() const { return genIncrement_; }

void UpdateSql::apply(UpdateKind kind, Dataset& ds)
{
    const QString& sql = kind == UpdateKind::Insert ? insertSQL : kind == UpdateKind::Modify ? modifySQL : deleteSQL;
    if (sql.trimmed().isEmpty())
        throw ClientError(kind == UpdateKind::Insert   ? QStringLiteral("No statement to insert the row")
                          : kind == UpdateKind::Modify ? QStringLiteral("No statement to modify the row")
                                                       : QStringLiteral("No statement to delete the row"));
    if (!tran_)
        throw ClientError(QStringLiteral("The update object has no transaction"));
    Connection* db = tran_->connection();
    tran_->ensureStarted();
    // Rows this dataset wrote before a lost connection go in first.
    ds.rewriteLostWrites();

    if (kind == UpdateKind::Insert && !genField_.isEmpty() && !genName_.isEmpty()) {
        const Field& key = ds.field(genField_);
        // false asks for the field's new value; the parameter lambda passes true only for OLD_
        // names.
        const QVariant current = ds.updateValue(key.index(), false);
        // Only an unset or null key takes a generator value, so a key the user entered is kept.
        if (!current.isValid() || current.isNull()) {
            // RDB$DATABASE holds one row, so the query gives one row with the generated value; it
            // has no parameters, hence the lambda that binds nothing.
            const auto rows = fb::run(db, tran_,
                                      QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(genName_).arg(genIncrement_),
                                      [](const QString&) { return QVariant(); });
            ds.storeValue(key.index(), rows.front().first());
        }
    }

    const auto param = [&](const QString& name) -> QVariant {
        // The exact field name is tried first, so a field really named OLD_X binds its own new
        // value. ":OLD_PRICE" without such a field gives the old value of PRICE.
        if (const Field* f = ds.findField(name))
            return ds.updateValue(f->index(), false);
        if (name.startsWith(QLatin1String("OLD_")))
            if (const Field* f = ds.findField(name.mid(4)))
                return ds.updateValue(f->index(), true);
        throw ClientError(QStringLiteral("Parameter \"%1\" names no field of the dataset").arg(name));
    };
    fb::run(db, tran_, sql, param);

    // Delete has nothing to re-read; the refresh reuses the same parameter binding as the write.
    if (kind != UpdateKind::Delete && !refreshSQL.trimmed().isEmpty()) {
        std::vector<fb::Column> columns;
        const auto rows = fb::run(db, tran_, refreshSQL, param, &columns);
        if (!rows.empty())
            for (size_t i = 0; i < columns.size(); ++i)
                if (const Field* f = ds.findField(columns[i].name); f && f->kind() == FieldKind::Data)
                    ds.storeValue(f->index(), rows.front().value(int(i)));
    }
}

} // namespace db
