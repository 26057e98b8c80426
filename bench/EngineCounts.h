#pragma once
// The engine's own counts of an attachment's work (MON$TABLE_STATS: records of the
// database's own tables read, inserted, updated, deleted; the system tables, which
// preparing a statement reads, are left out, so a side that prepares its statements
// once compares with one that prepares them per round) and the transactions the
// database started (MON$NEXT_TRANSACTION), for benchmarks that check that the
// floor sent what the program sent. Read before and after a side's round, each side on its own
// attachment, nothing else running: the difference is that side's work (each
// reading adds the same on both sides, so the sides compare).
#include "bench/Checks.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QString>

namespace bench {

struct EngineCounts {
    long long reads = 0, inserts = 0, updates = 0, deletes = 0, transactions = 0;
    EngineCounts operator-(const EngineCounts& o) const
    {
        return {reads - o.reads, inserts - o.inserts, updates - o.updates, deletes - o.deletes, transactions - o.transactions};
    }
    bool operator==(const EngineCounts&) const = default;
    QString text() const
    {
        return QStringLiteral("%1 records read, %2 inserted, %3 updated, %4 deleted, %5 transactions")
            .arg(reads)
            .arg(inserts)
            .arg(updates)
            .arg(deletes)
            .arg(transactions);
    }
};

inline const QString& engineCountsSql()
{
    static const QString sql = QStringLiteral(
        "select coalesce(sum(r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS), 0), coalesce(sum(r.MON$RECORD_INSERTS), 0), "
        "coalesce(sum(r.MON$RECORD_UPDATES), 0), coalesce(sum(r.MON$RECORD_DELETES), 0), "
        "(select MON$NEXT_TRANSACTION from MON$DATABASE) from MON$ATTACHMENTS a "
        "join MON$TABLE_STATS t on t.MON$STAT_ID = a.MON$STAT_ID join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
        "where a.MON$ATTACHMENT_ID = current_connection and t.MON$TABLE_NAME not starting with 'RDB$' "
        "and t.MON$TABLE_NAME not starting with 'MON$'");
    return sql;
}

// The program's attachment (the data module's), read in a transaction of its own.
inline EngineCounts programCounts()
{
    db::ScopedTransaction t(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    db::Dataset q(Data->Db, t.get());
    q.setSQL(engineCountsSql());
    q.open();
    const EngineCounts c{q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(), q.field(3).asInteger(),
                         q.field(4).asInteger()};
    q.close();
    t.commit();
    return c;
}

// A minimal client's attachment, read in a transaction of its own.
inline EngineCounts clientCounts(RawClient& client)
{
    ITransaction* tra = client.start(true);
    Prepared q(client, tra, engineCountsSql());
    const QList<QByteArray> row = q.rows(tra).at(0);
    tra->commit(&client.status());
    return {row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toLongLong(), row.value(3).toLongLong(),
            row.value(4).toLongLong()};
}

// Both sides' work equal, and some: fails the run otherwise.
inline bool checkSameWork(const QString& what, const EngineCounts& program, const EngineCounts& floor)
{
    return check(program == floor && program.reads > 0 && program.transactions > 0,
                 QStringLiteral("%1: the program %2; the floor %3").arg(what, program.text(), floor.text()));
}

} // namespace bench
