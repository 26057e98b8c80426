#include "SectionTotals.h"

#include "core/appUtil.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

namespace {

// The members of a group as a condition on the alias m.
QString memberCondition(const GroupRow& group)
{
    QStringList parts;
    QStringList singles;
    for (const OrdrRange& r : group.Members) {
        if (r.From == r.To)
            singles << QString::number(r.From);
        else if (r.To == INT_MAX)
            parts << QStringLiteral("m.ORDR >= %1").arg(r.From);
        else
            parts << QStringLiteral("m.ORDR between %1 and %2").arg(r.From).arg(r.To);
    }
    if (!singles.isEmpty())
        parts.prepend(QStringLiteral("m.ORDR in (%1)").arg(singles.join(QStringLiteral(", "))));
    if (parts.isEmpty())
        return QStringLiteral("1 = 0");
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// A member's text that reads as a number: sign, up to twelve digits, then up to
// six decimals after a comma or a point.
const char* const kNumberText = "[-+]?[0-9]{1,12}([.,][0-9]{0,6})?";

// The member's value as it is summed.
QString summand(const TotalColumn& c)
{
    if (!c.TextNumbers)
        return QStringLiteral("m.%1").arg(c.Field);
    // Each text rounded to a whole number, half away from zero, as the engine
    // converts text to an integer; any other text counts as empty.
    return QStringLiteral("case when trim(m.%1) similar to '%2' then cast(round(cast(replace(trim(m.%1), ',', '.')"
                          " as numeric(18, 6)), 0) as bigint) end")
        .arg(c.Field, QLatin1String(kNumberText));
}

// Every member of every group.
QString anyMemberCondition(const RowRoles& roles)
{
    QStringList parts;
    for (const GroupRow& g : roles.Groups)
        parts << memberCondition(g);
    return parts.isEmpty() ? QStringLiteral("1 = 0") : QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

} // namespace

QStringList TotalsStatements(const QString& table, const RowRoles& roles, const SectionTotals& totals)
{
    // Table and column names come from the frames' own declarations, never from input.
    // Only rows whose totals change are written: a row that holds its totals already
    // keeps its record as it is, so that a run over totals already right (an export
    // of saved passports, the save of an untouched section) writes nothing and locks
    // no row another workstation may be changing.
    QStringList statements;
    if (!totals.RowSums.isEmpty()) {
        QStringList sets, changes;
        for (const RowSum& s : totals.RowSums) {
            QStringList terms;
            for (const QString& source : s.Sources)
                terms << QStringLiteral("coalesce(%1, 0)").arg(source);
            const QString value = terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" + "));
            sets << QStringLiteral("%1 = %2").arg(s.Field, value);
            changes << QStringLiteral("%1 is distinct from %2").arg(s.Field, value);
        }
        statements << QStringLiteral("update %1 set %2 where PASSPORT_ID = :ID and FIXED = 0 and (%3)")
                          .arg(table, sets.join(QStringLiteral(", ")), changes.join(QStringLiteral(" or ")));
    }
    if (totals.Columns.isEmpty())
        return statements;
    // One pass over the members per group: an aggregate source of one row merged
    // into the group row. Groups run innermost first, so an enclosing group reads
    // the sums just written into the groups among its members.
    for (const GroupRow& group : roles.GroupsInnermostFirst()) {
        QStringList sums, sets, changes;
        for (int i = 0; i < totals.Columns.size(); ++i) {
            const TotalColumn& c = totals.Columns[i];
            if (c.Average) // six decimals before the rounding below, whatever the column's scale
                sums << QStringLiteral("avg(cast(%1 as numeric(18, 6))) as S%2").arg(summand(c)).arg(i);
            else
                sums << QStringLiteral("sum(%1) as S%2").arg(summand(c)).arg(i);
            QString value = QStringLiteral("x.S%1").arg(i);
            value = QStringLiteral("round(%1, %2)").arg(value).arg(c.Scale);
            if (c.EmptyAsZero)
                value = QStringLiteral("coalesce(%1, 0)").arg(value);
            sets << QStringLiteral("%1 = %2").arg(c.Field, value);
            // A text column is compared as the text the value would be stored as.
            changes << QStringLiteral("g.%1 is distinct from %2")
                           .arg(c.Field, c.TextNumbers ? QStringLiteral("cast(%1 as varchar(64))").arg(value) : value);
        }
        statements << QStringLiteral("merge into %1 g using (select %2 from %1 m where m.PASSPORT_ID = :ID and %3) x"
                                     " on g.PASSPORT_ID = :ID and g.ORDR = %4 when matched and (%5) then update set %6")
                          .arg(table, sums.join(QStringLiteral(", ")), memberCondition(group))
                          .arg(group.Ordr)
                          .arg(changes.join(QStringLiteral(" or ")), sets.join(QStringLiteral(", ")));
    }
    return statements;
}

void WriteTotals(db::Connection* db, db::Transaction* tran, const QString& table, int passportId, const RowRoles& roles,
                 const SectionTotals& totals)
{
    const QStringList statements = TotalsStatements(table, roles, totals);
    if (statements.isEmpty())
        return;
    if (!tran->active())
        tran->start();
    // Texts of summed text columns that are no numbers are left out: the log says which.
    for (const TotalColumn& c : totals.Columns) {
        if (!c.TextNumbers)
            continue;
        db::Dataset q(db, tran);
        q.setSQL(QStringLiteral("select m.NUM_ROW, m.%1 from %2 m where m.PASSPORT_ID = :ID and %3 and trim(m.%1) <> ''"
                                " and not (trim(m.%1) similar to '%4') order by m.ORDR")
                     .arg(c.Field, table, anyMemberCondition(roles), QLatin1String(kNumberText)));
        q.setParam(QStringLiteral("ID"), passportId);
        q.open();
        for (q.first(); !q.eof(); q.next())
            WriteLog(QStringLiteral("%1: строка %2: значение \"%3\" не является числом и не вошло в сумму")
                         .arg(table, q.field(0).asString(), q.field(1).asString()));
        q.close();
    }
    for (const QString& sql : statements) {
        try {
            db::Dataset q(db, tran);
            q.setSQL(sql);
            q.setParam(QStringLiteral("ID"), passportId);
            q.execSQL();
        } catch (const db::EngineError& e) {
            // A failed statement is undone by the engine alone; the transaction,
            // with the rows the user posted, goes on.
            if (!totals.LogErrors || e.isConflict() || e.isConnectionLost())
                throw;
            WriteLog(e.message());
        }
    }
}

void RunTotals(db::Connection* db, db::Transaction* tran, const QString& table, int passportId, const RowRoles& roles,
               const SectionTotals& totals)
{
    if (TotalsStatements(table, roles, totals).isEmpty())
        return;
    WriteTotals(db, tran, table, passportId, roles, totals);
    tran->commit();
}
