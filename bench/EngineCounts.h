#pragma once
// The engine's own counts of an attachment's work (MON$TABLE_STATS: records of the
// database's own tables read, inserted, updated, deleted; the system tables, which
// preparing a statement reads, are left out, so a side that prepares its statements
// once compares with one that prepares them per round) and the transactions the
// database started (MON$NEXT_TRANSACTION), for benchmarks that check that the
// floor sent what the program sent. The second reading (programHeldCounts,
// floorHeldCounts) gives the statements an attachment holds prepared now
// (MON$STATEMENTS, the reading statement itself included on both sides alike)
// and the rows it has written so far (MON$RECORD_STATS). Read before and after
// a side's round, each side on its own attachment, nothing else running: the
// difference is that side's work (each reading adds the same on both sides, so
// the sides compare).
#include "bench/Checks.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QStringList>

namespace bench {

// Each reading below fills the counts it reads and leaves the others at zero.
struct EngineCounts {
    long long reads = 0, inserts = 0, updates = 0, deletes = 0, transactions = 0;
    long long statements = 0; // held prepared at the time of reading
    EngineCounts operator-(const EngineCounts& o) const
    {
        return {reads - o.reads,     inserts - o.inserts, updates - o.updates, deletes - o.deletes, transactions - o.transactions,
                statements - o.statements};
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

// A connection's attachment, read in a transaction of its own.
inline EngineCounts connectionCounts(db::Connection* connection)
{
    db::ScopedTransaction t(connection, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    db::Dataset q(connection, t.get());
    q.setSQL(engineCountsSql());
    q.open();
    const EngineCounts c{q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(), q.field(3).asInteger(),
                         q.field(4).asInteger()};
    q.close();
    t.commit();
    return c;
}

// The program's attachment (the data module's).
inline EngineCounts programCounts()
{
    return connectionCounts(Data->Db);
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

// The attachment's held statements and rows written.
inline const char* heldCountsSql()
{
    return "select (select count(*) from MON$STATEMENTS s where s.MON$ATTACHMENT_ID = current_connection), "
           "r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES from MON$ATTACHMENTS a "
           "join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID where a.MON$ATTACHMENT_ID = current_connection";
}

// The program's attachment (the data module's), in a read transaction of its own.
inline EngineCounts programHeldCounts()
{
    db::ScopedTransaction t(Data->Db);
    db::Dataset q(Data->Db, t.get());
    q.setSQL(QString::fromLatin1(heldCountsSql()));
    q.open();
    EngineCounts c;
    c.statements = q.field(0).asInteger();
    c.inserts = q.field(1).asInteger();
    c.updates = q.field(2).asInteger();
    c.deletes = q.field(3).asInteger();
    q.close();
    t.commit();
    return c;
}

// A minimal client's attachment, in a read transaction of its own.
inline EngineCounts floorHeldCounts(RawClient& client)
{
    Firebird::ITransaction* t = client.start(true);
    const std::vector<QList<QByteArray>> rows = Prepared(client, t, QString::fromLatin1(heldCountsSql())).rows(t);
    t->commit(&client.status());
    const QList<QByteArray> r = rows.empty() ? QList<QByteArray>() : rows.front();
    EngineCounts c;
    c.statements = r.value(0).toLongLong();
    c.inserts = r.value(1).toLongLong();
    c.updates = r.value(2).toLongLong();
    c.deletes = r.value(3).toLongLong();
    return c;
}

// The texts of the statements an attachment holds now (for telling which differ).
inline const char* heldTextsSql()
{
    return "select cast(substring(s.MON$SQL_TEXT from 1 for 200) as varchar(200)) from MON$STATEMENTS s "
           "where s.MON$ATTACHMENT_ID = current_connection";
}

inline QStringList programHeldTexts()
{
    db::ScopedTransaction t(Data->Db);
    db::Dataset q(Data->Db, t.get());
    q.setSQL(QString::fromLatin1(heldTextsSql()));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString().simplified();
    q.close();
    t.commit();
    return out;
}

inline QStringList floorHeldTexts(RawClient& client)
{
    Firebird::ITransaction* t = client.start(true);
    QStringList out;
    for (const QList<QByteArray>& r : Prepared(client, t, QString::fromLatin1(heldTextsSql())).rows(t))
        out << fromConnectionText(r.value(0)).simplified();
    t->commit(&client.status());
    return out;
}

// What after holds beyond before (as many times as it does).
inline QStringList heldSince(QStringList after, const QStringList& before)
{
    for (const QString& s : before)
        after.removeOne(s);
    return after;
}

// The statements one side came to hold over the round and the other did not.
inline void printHeldDifference(const QStringList& ours, const QStringList& floor)
{
    QStringList onlyOurs = ours, onlyFloor = floor;
    for (const QString& s : floor)
        onlyOurs.removeOne(s);
    for (const QString& s : ours)
        onlyFloor.removeOne(s);
    for (const QString& s : std::as_const(onlyOurs))
        std::fprintf(stderr, "    held by the program only: %s\n", s.left(160).toLocal8Bit().constData());
    for (const QString& s : std::as_const(onlyFloor))
        std::fprintf(stderr, "    held by the floor only:   %s\n", s.left(160).toLocal8Bit().constData());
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
