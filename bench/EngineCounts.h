#pragma once
// What the engine counts for an attachment, read by each side on its own
// attachment in a transaction of its own (the monitoring tables are a snapshot
// per transaction): the statements it holds prepared now (MON$STATEMENTS, the
// reading statement itself included on both sides alike) and the rows it has
// written so far (MON$RECORD_STATS).
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"

#include <QString>
#include <QStringList>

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
