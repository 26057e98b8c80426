/*
 * Builds a generic passport section frame from a frame class name. The name gives the table, the
 * system tables give its stored columns and primary key, and the constructor composes the frame's
 * select and update statements from them. CloneData copies a passport's rows with insert-select
 * statements from CopySql, run by Exec in UpdTran, copying the parent rows they refer to first.
 * Every identifier put into a statement passes isIdentifier.
 */
#include "SectionTableFrameUnit.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"

#include "platform/db/DbError.h"

#include <QRegularExpression>

namespace {

// Only plain identifiers (from the class name and the system tables) are ever
// written into a statement.
bool isIdentifier(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    return re.match(s).hasMatch();
}

// Strips one leading T and one trailing Frame, then upper-cases: "TS5Frame" gives "S5Frame", then
// "S5". A name without these affixes is only upper-cased.
QString tableOf(QString className)
{
    if (className.startsWith(QLatin1Char('T')))
        className.remove(0, 1);
    if (className.endsWith(QLatin1String("Frame")))
        className.chop(5);
    return className.toUpper();
}

const QString kPassportId = QStringLiteral("PASSPORT_ID");

} // namespace

TSectionTableFrame::TSectionTableFrame(const QString& className, QWidget* parent)
    : TBaseFrame(parent)
    , className_(className)
    , table_(tableOf(className))
{
    // Checked before the name reaches any statement. A class name that does not reduce to an
    // identifier throws AppError, and no frame is built.
    if (!isIdentifier(table_))
        throw AppError(QStringLiteral("Неверное имя раздела: ") + className);
    SetSectionName(table_);
    const Columns cols = ColumnsOf(table_);
    // The query selects by the :ID parameter, and it is sorted by ORDR only when the table has
    // that column.
    Query->setSQL(QStringLiteral("select * from %1 where PASSPORT_ID = :ID%2")
                      .arg(table_, cols.names.contains(QStringLiteral("ORDR")) ? QStringLiteral(" order by ORDR")
                                                                                : QString()));
    // One assignment per stored non-key column, each from a parameter of the same name. Key S5_ID
    // with PASSPORT_ID and ORDR gives "update S5 set PASSPORT_ID = :PASSPORT_ID, ORDR = :ORDR
    // where S5_ID = :OLD_S5_ID".
    QStringList sets;
    for (const QString& c : cols.names)
        if (c != cols.key)
            sets << QStringLiteral("%1 = :%1").arg(c);
    if (!cols.key.isEmpty() && !sets.isEmpty())
        UpdSQL->modifySQL =
            QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(table_, sets.join(QStringLiteral(", ")), cols.key);
}

// Reads stored column names in field-position order, and the primary key column, from the engine's
// system tables, trimming the padded names.
TSectionTableFrame::Columns TSectionTableFrame::ColumnsOf(const QString& table) const
{
    Columns out;
    db::Dataset q(Data->Db, Data->SelectTran);
    // Computed columns are excluded, so no statement built from this list writes one.
    q.setSQL(QStringLiteral("select trim(rf.RDB$FIELD_NAME) as NAME from RDB$RELATION_FIELDS rf "
                            "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                            "where rf.RDB$RELATION_NAME = :T and f.RDB$COMPUTED_BLR is null "
                            "order by rf.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("T"), table);
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (const QString name = q.field(0).asString(); isIdentifier(name))
            out.names << name;
    q.close();
    out.key = db::selectValue(Data->Db, Data->SelectTran,
                              QStringLiteral("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c "
                                             "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                             "where c.RDB$RELATION_NAME = :T and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                              {{QStringLiteral("T"), table}})
                  .toString();
    // A table without a primary key gives a null value and so an empty string, which fails the
    // check.
    if (!isIdentifier(out.key))
        out.key.clear();
    return out;
}

// If opening throws, Id goes back to the passport the frame showed before.
void TSectionTableFrame::Open(int id)
{
    const int oldId = Id;
    try {
        Id = id;
        OpenQuery();
    } catch (...) {
        Id = oldId;
    }
}

QVariant TSectionTableFrame::Exec(const QString& sql, const QVariantMap& params)
{
    db::Dataset q(Data->Db, UpdTran);
    q.setSQL(sql);
    // Only parameters the statement names are set, so one map with extra entries can be passed to
    // every statement of a clone.
    for (auto it = params.begin(); it != params.end(); ++it)
        if (q.paramNames().contains(it.key()))
            q.setParam(it.key(), it.value());
    q.execSQL();
    // An active dataset after execution means a row came back, as from a returning clause. Its
    // first column is the result.
    return q.active() ? q.field(0).value() : QVariant();
}

// The key column is left out of both lists. PASSPORT_ID takes :NEW_PASSPORT, and each replaced
// column takes its own parameter. For key T_ID, columns PASSPORT_ID, P_ID and V, and replaced
// {P_ID}, this gives "insert into T (PASSPORT_ID, P_ID, V) select CAST(:NEW_PASSPORT AS BIGINT),
// CAST(:P_ID AS BIGINT), V from T where W".
QString TSectionTableFrame::CopySql(const QString& table, const Columns& cols, const QString& where,
                                    const QStringList& replaced) const
{
    QStringList names, values;
    for (const QString& c : cols.names) {
        if (c == cols.key)
            continue;
        names << c;
        if (c == kPassportId)
            values << QStringLiteral("CAST(:NEW_PASSPORT AS BIGINT)");
        else if (replaced.contains(c))
            values << QStringLiteral("CAST(:%1 AS BIGINT)").arg(c);
        else
            values << c;
    }
    return QStringLiteral("insert into %1 (%2) select %3 from %1 where %4")
        .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), where);
}

void TSectionTableFrame::CloneData(int newPassportId)
{
    if (Id < 0)
        return;
    const Columns cols = ColumnsOf(table_);
    // The table whose rows these rows hang on (S7 on LANDS, S8 on BUILDINGS): a
    // foreign key to a table other than PASSPORTS that has its own PASSPORT_ID.
    QString parentField, parent;
    {
        db::Dataset q(Data->Db, Data->SelectTran);
        q.setSQL(QStringLiteral(
            "select trim(fs.RDB$FIELD_NAME) as FIELD_NAME, trim(pk.RDB$RELATION_NAME) as PARENT "
            "from RDB$RELATION_CONSTRAINTS fk "
            "join RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = fk.RDB$CONSTRAINT_NAME "
            "join RDB$RELATION_CONSTRAINTS pk on pk.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ "
            "join RDB$INDEX_SEGMENTS fs on fs.RDB$INDEX_NAME = fk.RDB$INDEX_NAME "
            "where fk.RDB$RELATION_NAME = :T and fk.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' "
            "and pk.RDB$RELATION_NAME <> 'PASSPORTS'"));
        q.setParam(QStringLiteral("T"), table_);
        q.open();
        for (q.first(); !q.eof() && parent.isEmpty(); q.next()) {
            const QString field = q.field(0).asString(), table = q.field(1).asString();
            // A referenced table counts as parent only if it has its own PASSPORT_ID. The loop
            // keeps the first such key.
            if (isIdentifier(field) && isIdentifier(table) && ColumnsOf(table).names.contains(kPassportId)) {
                parentField = field;
                parent = table;
            }
        }
        q.close();
    }

    const QVariantMap passports{{QStringLiteral("OLD_PASSPORT"), Id}, {QStringLiteral("NEW_PASSPORT"), newPassportId}};
    UpdTran->ensureStarted();
    try {
        if (parent.isEmpty()) {
            Exec(CopySql(table_, cols, QStringLiteral("PASSPORT_ID = :OLD_PASSPORT"), {}), passports);
        } else {
            const Columns parentCols = ColumnsOf(parent);
            QVariantList olds;
            {
                db::Dataset q(Data->Db, UpdTran);
                // Old parent keys are all collected before any insert, so the copies made below
                // never join the list.
                q.setSQL(QStringLiteral("select %1 from %2 where PASSPORT_ID = :OLD_PASSPORT order by %1")
                             .arg(parentCols.key, parent));
                q.setParam(QStringLiteral("OLD_PASSPORT"), Id);
                q.open();
                for (q.first(); !q.eof(); q.next())
                    olds << q.field(0).value();
                q.close();
            }
            for (const QVariant& old : olds) {
                QVariantMap p = passports;
                p.insert(QStringLiteral("OLD_KEY"), old);
                // Copies one parent row onto the new passport and returns the copy's key through
                // the returning clause.
                const QVariant copy = Exec(CopySql(parent, parentCols, parentCols.key + QStringLiteral(" = :OLD_KEY"), {})
                                               + QStringLiteral(" returning ") + parentCols.key,
                                           p);
                // Stored under the foreign key column's name, which CopySql binds as its own
                // parameter. The children of the old parent then point at the new one.
                p.insert(parentField, copy);
                Exec(CopySql(table_, cols, QStringLiteral("PASSPORT_ID = :OLD_PASSPORT and %1 = :OLD_KEY").arg(parentField),
                             {parentField}),
                     p);
            }
            Exec(CopySql(table_, cols, QStringLiteral("PASSPORT_ID = :OLD_PASSPORT and %1 is null").arg(parentField), {}),
                 passports);
        }
        UpdTran->commit();
    } catch (const db::EngineError&) {
        // Only engine errors roll back here, and they are raised again.
        if (UpdTran->active())
            UpdTran->rollback();
        throw;
    }
}
