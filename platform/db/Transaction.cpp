#include "Transaction.h"

#include "Connection.h"
#include "Dataset.h"
#include "FbInternal.h"
#include "JoinedTransaction.h"

#include <ibase.h>

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <atomic>

using namespace Firebird;

namespace db {

namespace {

// "lock_timeout=N": how many seconds a waiting transaction waits for a lock.
bool lockTimeoutParam(const QString& param, int* seconds = nullptr)
{
    const QString p = param.trimmed().toLower();
    if (!p.startsWith(QLatin1String("lock_timeout")))
        return false;
    const qsizetype eq = p.indexOf(u'=');
    bool ok = false;
    const int n = eq < 0 ? 0 : p.mid(eq + 1).trimmed().toInt(&ok);
    if (eq < 0 || p.left(eq).trimmed() != QLatin1String("lock_timeout") || !ok || n < 1)
        throw ClientError(QStringLiteral("Invalid transaction parameter \"%1\"").arg(param));
    if (seconds)
        *seconds = n;
    return true;
}

unsigned char tpbTag(const QString& param)
{
    static const struct {
        const char* name;
        unsigned char tag;
    } tags[] = {
        {"read_committed", isc_tpb_read_committed}, {"rec_version", isc_tpb_rec_version},
        {"no_rec_version", isc_tpb_no_rec_version}, {"nowait", isc_tpb_nowait},
        {"wait", isc_tpb_wait}, {"read", isc_tpb_read}, {"write", isc_tpb_write},
        {"concurrency", isc_tpb_concurrency}, {"consistency", isc_tpb_consistency},
    };
    const QString p = param.trimmed().toLower();
    for (const auto& t : tags)
        if (p == QLatin1String(t.name))
            return t.tag;
    throw ClientError(QStringLiteral("Unknown transaction parameter \"%1\"").arg(param));
}

void checkParam(const QString& param)
{
    if (!lockTimeoutParam(param))
        tpbTag(param);
}

std::atomic<int> defaultLockTimeout{10};

// The outer transaction of each connection while a JoinedScope is in place.
QHash<const Connection*, QPointer<Transaction>>& joinTargets()
{
    static QHash<const Connection*, QPointer<Transaction>> targets;
    return targets;
}

// The name of a joined transaction's savepoint: the number is the lowest free
// in its outer transaction, so the names recur and their statements stay prepared.
QString savepointName(int number)
{
    return QStringLiteral("TX_JOINED_%1").arg(number);
}

} // namespace

JoinedScope::JoinedScope(Connection* db, Transaction* outer)
    : db_(db)
{
    joinTargets().insert(db_, outer);
}

JoinedScope::~JoinedScope()
{
    joinTargets().remove(db_);
}

Transaction* JoinTarget(const Connection* db)
{
    return joinTargets().value(db).data();
}

struct Transaction::Impl {
    Transaction* q = nullptr;
    QPointer<Connection> db;
    QStringList params;
    // What params say, read once when they are set: asked on every statement.
    bool readOnly = false;
    bool readCommitted = false;

    void setParams(const QStringList& given)
    {
        const auto has = [&](QLatin1String word) {
            for (const QString& p : given)
                if (p.trimmed().compare(word, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        params = given;
        readOnly = has(QLatin1String("read"));
        readCommitted = has(QLatin1String("read_committed"));
    }
    ITransaction* tra = nullptr;
    // Started but not yet begun on the server: a read-committed transaction
    // begins at its first statement, so that one that never runs any (a frame's
    // write transaction when nothing is written) costs the server nothing. Its
    // statements see the same rows either way: each reads what is committed
    // when it runs.
    bool deferred = false;
    QList<QPointer<Dataset>> datasets;
    QList<QPointer<Dataset>> writers;
    quint64 writeCount = 0;

    void settleWriters()
    {
        for (const QPointer<Dataset>& w : std::as_const(writers))
            if (w)
                w->writesConfirmed();
        writers.clear();
    }
    // Rows written before a lost connection go into the transaction again.
    void rewriteLost()
    {
        const auto list = writers;
        for (const QPointer<Dataset>& w : list)
            if (w)
                w->rewriteLostWrites();
    }
    // Prepared statements by text, most recently run last. They outlive the
    // transaction's commits and rollbacks (a statement is not tied to one
    // transaction): a frame prepares what it runs again and again once. A
    // prepared statement keeps its tables in use, so they go with this object
    // (its frame closes), when the connection closes or attaches again, and
    // with db::dropStatements (the metadata changed).
    std::vector<std::pair<QString, std::shared_ptr<fb::Statement>>> statements;

    // A write transaction started while a JoinedScope is in place: the outer
    // transaction it runs in until it ends, and its savepoint there.
    QPointer<Transaction> outer;
    bool joined = false;
    int savepoint = 0; // the number of its savepoint there; 0 while none is set
    // As an outer transaction: the numbers of the joined savepoints open in it on
    // the server. A number is free again once its savepoint is released, and all
    // are when it begins anew; one left by a scope that ended without releasing
    // it stays taken, so a name is never set twice while its savepoint is open.
    QList<int> openSavepoints;

    void endJoined()
    {
        outer = nullptr;
        joined = false;
        savepoint = 0;
    }
    bool joinedLive() const
    {
        return outer && JoinTarget(db.data()) == outer.data();
    }

    // Runs a savepoint statement in the outer transaction, kept prepared here
    // like the transaction's own statements.
    void runInOuter(const QString& sql)
    {
        std::shared_ptr<fb::Statement> st = q->keptStatement(sql);
        if (st && st->alive()) {
            st->setTransaction(outer);
        } else {
            st = std::make_shared<fb::Statement>(db, outer, sql);
            q->keepStatement(sql, st);
        }
        st->execute();
    }

    void setSavepoint()
    {
        const QList<int>& open = outer->d->openSavepoints;
        int n = 1;
        while (open.contains(n))
            ++n;
        runInOuter(QStringLiteral("SAVEPOINT ") + savepointName(n));
        outer->d->openSavepoints << n;
        savepoint = n;
    }

    // Releases the savepoint, going back to it first when rollingBack.
    void releaseSavepoint(bool rollingBack)
    {
        const int n = std::exchange(savepoint, 0);
        if (!n)
            return;
        if (rollingBack)
            runInOuter(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(n));
        runInOuter(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(n) + QStringLiteral(" ONLY"));
        outer->d->openSavepoints.removeOne(n);
    }

    bool endJoinedCycle(bool commit)
    {
        if (!joined)
            return false;
        const bool live = joinedLive();
        // The kept statements stay: each run binds its statement to the
        // transaction it runs in, so the next outer transaction reuses them.
        closeDatasets(live);
        if (!live) {
            // The scope is over: nothing more goes to the server for it.
            writers.clear();
            endJoined();
            return true;
        }
        if (commit) {
            for (const QPointer<Dataset>& w : std::as_const(writers))
                if (w)
                    outer->noteWriter(w);
            writers.clear();
        } else {
            settleWriters();
        }
        try {
            releaseSavepoint(!commit);
        } catch (...) {
            endJoined();
            throw;
        }
        endJoined();
        return true;
    }

    // Datasets read in this transaction close when it ends: with their events
    // on commit and rollback, without them when things are torn down.
    void closeDatasets(bool withEvents)
    {
        const auto list = datasets;
        for (const QPointer<Dataset>& ds : list) {
            if (!ds)
                continue;
            if (withEvents)
                ds->close();
            else
                ds->closeWithoutEvents();
        }
        datasets.clear();
    }
};

Transaction::Transaction(Connection* db, const QStringList& params, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    d->q = this;
    for (const QString& p : params)
        checkParam(p);
    d->db = db;
    d->setParams(params);
    if (db)
        db->registerTransaction(this);
}

Transaction::~Transaction()
{
    if (d->joined) {
        // The outer transaction decides what it wrote.
        d->closeDatasets(false);
        d->statements.clear();
        d->writers.clear();
        d->endJoined();
    }
    if (active()) {
        d->closeDatasets(false);
        try {
            commit();
        } catch (...) {
        }
        connectionClosing();
    }
    if (d->db)
        d->db->unregisterTransaction(this);
}

Connection* Transaction::connection() const { return d->db; }

void Transaction::setParams(const QStringList& params)
{
    for (const QString& p : params)
        checkParam(p);
    d->setParams(params);
}

QStringList Transaction::params() const { return d->params; }
bool Transaction::active() const
{
    return d->tra != nullptr || d->deferred || (d->joined && d->joinedLive());
}



bool Transaction::readCommitted() const
{
    return d->readCommitted;
}

void Transaction::start()
{
    if (d->db)
        d->db->recoverIfLost();
    if (active())
        throw ClientError(QStringLiteral("The transaction is already active"));
    if (!d->db || !d->db->connected())
        throw ClientError(QStringLiteral("The database is not connected"));
    if (d->joined)
        d->endJoined(); // a cycle left behind by a scope that is over
    if (Transaction* target = JoinTarget(d->db); target && target != this && !readOnly()) {
        d->outer = target;
        d->joined = true;
        return;
    }
    if (readCommitted()) {
        d->deferred = true;
        return;
    }
    begin();
}

void Transaction::begin()
{
    if (!d->db || !d->db->connected())
        throw ClientError(QStringLiteral("The database is not connected"));
    d->deferred = false;
    const auto attempt = [&] {
        fb::Status st;
        fb::guarded([&] {
            IAttachment* att = d->db->attachment();
            fb::Xpb tpb(IXpbBuilder::TPB);
            fillTpb(st, tpb, d->params);
            d->tra = att->startTransaction(&st, tpb.length(st), tpb.buffer(st));
        });
        d->openSavepoints.clear(); // a new transaction on the server holds none
    };
    try {
        attempt();
    } catch (const EngineError& e) {
        // The first word to a server that was restarted while the program was
        // idle finds the connection gone: nothing was done in the transaction
        // yet, so it begins again on a new attachment (or fails as lost when the
        // server is still away).
        // A server that did not answer within the bound is not asked again here.
        if (!e.isConnectionLost() || e.serverSilent())
            throw;
        d->db->recoverIfLost();
        attempt();
    }
    d->rewriteLost();
}

void Transaction::setLockTimeout(int seconds)
{
    defaultLockTimeout.store(qMax(1, seconds));
}

int Transaction::lockTimeout()
{
    return defaultLockTimeout.load();
}

void Transaction::fillTpb(fb::Status& st, fb::Xpb& tpb, const QStringList& params)
{
    // No parameters: the server's default (concurrency, wait, write), spelt out
    // so that the wait gets its bound.
    const QStringList given = params.isEmpty()
        ? QStringList{QStringLiteral("concurrency"), QStringLiteral("wait"), QStringLiteral("write")}
        : params;
    int timeout = 0;
    bool nowait = false;
    for (const QString& p : given) {
        if (lockTimeoutParam(p, &timeout))
            continue;
        const unsigned char tag = tpbTag(p);
        nowait = nowait || tag == isc_tpb_nowait;
        tpb->insertTag(&st, tag);
    }
    // A transaction that waits for locks waits a bounded time: the lock timeout
    // ends its statement with a lock conflict instead of freezing the window.
    if (!nowait)
        tpb->insertInt(&st, isc_tpb_lock_timeout, timeout > 0 ? timeout : defaultLockTimeout.load());
}

void Transaction::ensureStarted()
{
    if (d->db)
        d->db->recoverIfLost();
    if (!active())
        start();
}

void Transaction::commit()
{
    if (!active())
        throw ClientError(QStringLiteral("The transaction is not active"));
    if (d->endJoinedCycle(true))
        return;
    d->rewriteLost();
    d->closeDatasets(true);
    if (!d->tra) {
        d->deferred = false; // nothing ran: nothing to end on the server
        return;
    }
    fb::Status st;
    fb::guarded([&] { d->tra->commit(&st); });
    d->tra = nullptr; // released by the successful commit
    d->settleWriters();
}

void Transaction::commitRetaining()
{
    if (!active())
        throw ClientError(QStringLiteral("The transaction is not active"));
    if (d->joined) {
        if (d->savepoint) {
            for (const QPointer<Dataset>& w : std::as_const(d->writers))
                if (w)
                    d->outer->noteWriter(w);
            d->writers.clear();
            d->releaseSavepoint(false);
        }
        return;
    }
    if (!d->tra)
        return;
    fb::Status st;
    fb::guarded([&] { d->tra->commitRetaining(&st); });
    d->settleWriters();
}

void Transaction::rollback()
{
    if (!active())
        throw ClientError(QStringLiteral("The transaction is not active"));
    if (d->endJoinedCycle(false))
        return;
    d->closeDatasets(true);
    if (!d->tra) {
        d->deferred = false;
        return;
    }
    fb::Status st;
    fb::guarded([&] { d->tra->rollback(&st); });
    d->tra = nullptr;
    d->settleWriters();
}

ITransaction* Transaction::handle()
{
    if (d->joined && !d->joinedLive())
        d->endJoinedCycle(false); // the scope is over: the cycle ends quietly
    ensureStarted();
    if (d->joined) {
        if (!d->savepoint)
            d->setSavepoint();
        return d->outer->handle();
    }
    // A read-only transaction reads in the outer transaction of a scope.
    if (readOnly())
        if (Transaction* target = JoinTarget(d->db); target && target != this)
            return target->handle();
    if (!d->tra)
        begin();
    return d->tra;
}

void Transaction::attachDataset(Dataset* ds)
{
    if (!d->datasets.contains(ds))
        d->datasets << ds;
}

void Transaction::detachDataset(Dataset* ds)
{
    d->datasets.removeAll(ds);
}

std::shared_ptr<fb::Statement> Transaction::keptStatement(const QString& text) const
{
    auto& kept = d->statements;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->first == text) {
            // Run again: it goes last, the least recently run first.
            auto found = std::next(it).base();
            std::rotate(found, found + 1, kept.end());
            return kept.back().second;
        }
    return nullptr;
}

void Transaction::keepStatement(const QString& text, std::shared_ptr<fb::Statement> statement)
{
    // One entry per text: a statement let go by db::dropStatements gives way to its successor.
    std::erase_if(d->statements, [&](const auto& kept) { return kept.first == text; });
    if (d->statements.size() >= kKeptStatements)
        d->statements.erase(d->statements.begin());
    fb::track(statement);
    d->statements.emplace_back(text, std::move(statement));
}

bool Transaction::readOnly() const
{
    return d->readOnly;
}

void Transaction::releaseDatasets()
{
    d->closeDatasets(false);
}

void Transaction::noteWriter(Dataset* ds)
{
    ++d->writeCount;
    if (!d->writers.contains(ds))
        d->writers << ds;
}

bool Transaction::hasWrites() const
{
    return !d->writers.isEmpty();
}

quint64 Transaction::writeCount() const
{
    return d->writeCount;
}

void Transaction::connectionLost()
{
    if (d->joined) {
        // The outer transaction is lost with it; nothing is written again.
        d->statements.clear();
        d->writers.clear();
        d->endJoined();
        return;
    }
    for (const QPointer<Dataset>& w : std::as_const(d->writers))
        if (w)
            w->writesLost();
    d->statements.clear();
    d->deferred = false;
    if (d->tra) {
        fb::Ref<ITransaction> t(std::exchange(d->tra, nullptr));
        fb::rollbackQuietly(t);
    }
}

void Transaction::connectionClosing()
{
    if (d->joined) {
        d->closeDatasets(false);
        d->statements.clear();
        d->writers.clear();
        d->endJoined();
        return;
    }
    d->settleWriters();
    d->closeDatasets(false);
    d->statements.clear();
    d->deferred = false;
    if (d->tra) {
        fb::Ref<ITransaction> t(std::exchange(d->tra, nullptr));
        fb::rollbackQuietly(t);
    }
}

ScopedTransaction::ScopedTransaction(Connection* db, const QStringList& params)
    : t_(db, params)
{
    t_.start();
}

ScopedTransaction::~ScopedTransaction()
{
    if (t_.active())
        t_.connectionClosing();
}

} // namespace db
