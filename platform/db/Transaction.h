#pragma once
// An explicit transaction on one connection. Still active when destroyed, it commits
// (its default ending; errors are swallowed): the passport editor and the import rely on that.
#include "DbError.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace Firebird { class ITransaction; }

namespace db {

class Connection;
class Dataset;
namespace fb { class Statement; class Status; class Xpb; }

class Transaction : public QObject {
    Q_OBJECT
public:
    // params: any of "read_committed", "rec_version", "no_rec_version", "nowait",
    // "wait", "read", "write", "concurrency", "consistency", and "lock_timeout=N"
    // (seconds; ClientError for others). Empty: the server's default (concurrency,
    // wait, write). A transaction that waits for locks (every one without
    // "nowait") waits at most its lock_timeout, lockTimeout() when not given; the
    // statement that waited longer fails as a conflict (EngineError::isConflict).
    explicit Transaction(Connection* db, const QStringList& params = {}, QObject* parent = nullptr);
    ~Transaction() override; // commits when active; errors are swallowed

    Connection* connection() const;
    void setParams(const QStringList& params); // takes effect at the next start
    QStringList params() const;

    // ClientError when already active or not connected. A read-committed
    // transaction begins on the server at its first statement (active() is true
    // from here on); one that ran none ends without a call to the server.
    void start();
    void commit();           // closes the datasets opened in this transaction first
    void commitRetaining();  // keeps the datasets open
    void rollback();         // closes the datasets opened in this transaction first
    bool active() const;     // commit, commitRetaining and rollback need an active transaction

    // Starts the transaction when it is not active.
    void ensureStarted();

    // The lock timeout of waiting transactions that give none, in seconds
    // (process-wide; 10 by default). Takes effect at their next start.
    static void setLockTimeout(int seconds);
    static int lockTimeout();

    // Internal.
    Firebird::ITransaction* handle(); // starts on demand
    void attachDataset(Dataset* ds);
    void detachDataset(Dataset* ds);
    void connectionClosing(); // the connection goes: ends the transaction quietly (rollback when still active)
    // The attachment was lost: the transaction ends without closing its datasets
    // (their rows stay as they are) and lets its statements go.
    void connectionLost();
    void releaseDatasets();   // closes the datasets read in it without running their event handlers
    // A dataset wrote rows through its update object in this transaction: when
    // it commits (or rolls back) they are settled; when the connection is lost
    // they are written again into this transaction's next start.
    void noteWriter(Dataset* ds);
    // Rows were posted into it through an update object since it last ended.
    bool hasWrites() const;
    // Grows with every row posted into it through an update object, over all its
    // starts and ends: whether anything was written since an earlier reading.
    quint64 writeCount() const;
    // Statements prepared here, kept across its commits while this object lives
    // (platform/db/Statements.h): at most kKeptStatements, the least recently run
    // giving way first. The data module's read transaction runs the report
    // module's 41 queries for every report beside the lists' and editors' reads;
    // the bound keeps them all prepared while a transaction whose texts carry
    // their values still holds a bounded number on the server.
    static constexpr size_t kKeptStatements = 128;
    std::shared_ptr<fb::Statement> keptStatement(const QString& text) const;
    void keepStatement(const QString& text, std::shared_ptr<fb::Statement> statement);
    bool readOnly() const;

    // The parameter block of params (Internal: also used for one-off transactions).
    static void fillTpb(fb::Status& st, fb::Xpb& tpb, const QStringList& params);

private:
    bool readCommitted() const;
    void begin(); // starts the transaction on the server
    struct Impl;
    std::unique_ptr<Impl> d;
};

// RAII helper for one-off writes: starts a transaction, commits on commit(),
// rolls back when left without commit.
class ScopedTransaction {
public:
    explicit ScopedTransaction(Connection* db, const QStringList& params = {"read_committed", "rec_version", "nowait"});
    ~ScopedTransaction();
    Transaction* get() { return &t_; }
    void commit() { t_.commit(); }

private:
    Transaction t_;
};

} // namespace db
