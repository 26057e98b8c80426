#pragma once
// One attachment to a Firebird database through the client library's OO API.
// A plain path opens the file through the embedded engine; "host:path" or
// "host/port:path" goes to a server.
#include "DbError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace Firebird { class IAttachment; class IStatus; class IMaster; class IUtil; }

namespace db {

class Transaction;
class Dataset;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override; // closes; transactions still active are committed first (errors swallowed)

    void setDatabaseName(const QString& name);
    QString databaseName() const;

    // Parameters in the form "name=value": user_name, password, sql_role_name,
    // lc_ctype. Without lc_ctype the connection uses UTF8 (the engine converts
    // from and to the database's own character set).
    QStringList& params();
    const QStringList& params() const;
    QString param(const QString& name) const; // empty when absent

    // Transaction that datasets use when none is given (may be null).
    void setDefaultTransaction(Transaction* t);
    Transaction* defaultTransaction() const;

    void open();             // throws EngineError; does nothing when connected
    void close();            // commits active transactions (closing their datasets), detaches
    // True once opened until closed, also while a lost attachment waits to be
    // made again (see recoverIfLost).
    bool connected() const;

    // A lost server. Once any call failed because its connection was lost (the
    // server stopped, the network gone, a wait broken off by the watchdog), the
    // next use of a connection asks its attachment whether it still answers;
    // when it does not, the attachment is dropped and made again. The
    // transactions that were active on it end (their work ended with the server's
    // end of them), and the datasets keep their rows. When the server is still
    // away the error of the new attachment is raised and the next use tries
    // again. Transactions, statements and datasets call this before they use the
    // attachment.
    void recoverIfLost();

    // The bound on every wait on a server, in seconds (process-wide; 10 by
    // default). Attaching waits at most this long for the server's answer. A
    // call on a server connection that has waited longer makes a watchdog ask
    // the server over a new attachment whether it still answers; when that is
    // not answered within the bound either, the waiting connection is broken off
    // and the call ends with a lost-connection error. A server that answers lets
    // a long call go on. The embedded engine has no such bound.
    static void setServerWaitLimit(int seconds);
    static int serverWaitLimit();
    // How many times a server did not answer within the bound (process-wide):
    // the rounds in which the watchdog broke off calls, and the new attachments
    // not answered in time. Work that saw it change met a silent server, which
    // is not asked again at once.
    static quint64 silentRounds();

    // How many times this connection has attached (opened, or attached again
    // after a loss): work that saw it change lost its transactions on the way,
    // even where a later statement went on on the new attachment.
    quint64 attachments() const;

    // Creates a new database file (embedded or on a server) with the user and
    // password of params() and leaves the connection open on it. extraDdl is
    // added to CREATE DATABASE, e.g. "DEFAULT CHARACTER SET WIN1251".
    void createDatabase(const QString& extraDdl = {});

    // Runs one statement without parameters in a transaction of its own
    // (started and committed here). For DDL and one-off updates.
    void executeImmediate(const QString& sql);

    // The character set of the connection's texts (lc_ctype), "UTF8" by default.
    QString characterSet() const;

    // Internal: used by Transaction, Dataset, UpdateSql, Script.
    Firebird::IAttachment* attachment() const;
    void registerTransaction(Transaction* t);
    void unregisterTransaction(Transaction* t);
    QByteArray encode(const QString& text) const;           // into the connection's character set
    QString decode(const char* data, int size) const;       // from it

signals:
    // Emitted by close() after the transactions have ended, before the
    // attachment goes: whatever holds a prepared statement lets it go here.
    void detaching();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The longest login name a server takes, in bytes of UTF-8 (the character set
// in which this layer sends names): Firebird 3 servers abort on a longer one,
// for every client at once. Connections and services refuse a longer name with a
// ClientError before anything is sent.
constexpr int MaxUserNameBytes = 31;
bool userNameFits(const QString& name);
void checkUserName(const QString& name); // ClientError when it does not fit

// Access to the process's client library objects.
Firebird::IMaster* master();
Firebird::IUtil* util();
// Turns a failed status into an EngineError (a ClientError when it holds no
// engine code). The message is the engine's text as formatted by the client library.
// serverSilent: the call was broken off by the watchdog (EngineError::serverSilent).
[[noreturn]] void raise(Firebird::IStatus* status, bool serverSilent = false);

} // namespace db
