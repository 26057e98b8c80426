#pragma once
// What the engine counts for an attachment, read by each side on its own
// attachment in a transaction of its own (the monitoring tables are a snapshot
// per transaction): the statements it holds prepared now (MON$STATEMENTS, the
// reading statement itself included on both sides alike) and the rows it has
// written so far (MON$RECORD_STATS).
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"

#include <QString>

namespace bench {

struct EngineCounts {
    long long statements = 0, inserts = 0, updates = 0, deletes = 0;
    EngineCounts operator-(const EngineCounts& o) const
    {
        return {statements - o.statements, inserts - o.inserts, updates - o.updates, deletes - o.deletes};
    }
};

inline const char* engineCountsSql()
{
    return "select (select count(*) from MON$STATEMENTS s where s.MON$ATTACHMENT_ID = current_connection), "
           "r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES from MON$ATTACHMENTS a "
           "join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID where a.MON$ATTACHMENT_ID = current_connection";
}

// The program's attachment (the data module's), in a read transaction of its own.
inline EngineCounts programEngineCounts()
{
    db::ScopedTransaction t(Data->Db);
    db::Dataset q(Data->Db, t.get());
    q.setSQL(QString::fromLatin1(engineCountsSql()));
    q.open();
    const EngineCounts c{q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(), q.field(3).asInteger()};
    q.close();
    t.commit();
    return c;
}

// A minimal client's attachment, in a read transaction of its own.
inline EngineCounts floorEngineCounts(RawClient& client)
{
    Firebird::ITransaction* t = client.start(true);
    const std::vector<QList<QByteArray>> rows = Prepared(client, t, QString::fromLatin1(engineCountsSql())).rows(t);
    t->commit(&client.status());
    const QList<QByteArray> r = rows.empty() ? QList<QByteArray>() : rows.front();
    return {r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toLongLong(), r.value(3).toLongLong()};
}

// Both sides' counts over the same work, printed; the run fails when the rows
// written differ, or the statements held differ.
inline void compareEngineCounts(const QString& what, const EngineCounts& ours, const EngineCounts& floor)
{
    std::printf("  %-46s statements held %4lld / %4lld, rows inserted %5lld / %5lld, updated %5lld / %5lld, deleted %4lld / %4lld "
                "(program / floor)\n",
                what.toLocal8Bit().constData(), ours.statements, floor.statements, ours.inserts, floor.inserts, ours.updates,
                floor.updates, ours.deletes, floor.deletes);
    check(ours.inserts == floor.inserts && ours.updates == floor.updates && ours.deletes == floor.deletes,
          QStringLiteral("%1: both sides write the same rows").arg(what));
    check(ours.statements == floor.statements, QStringLiteral("%1: both sides hold the same statements prepared").arg(what));
}

} // namespace bench
