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
    bool connected() const;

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

// Access to the process's client library objects.
Firebird::IMaster* master();
Firebird::IUtil* util();
// Turns a failed status into an EngineError (a ClientError when it holds no
// engine code). The message is the engine's text as formatted by the client library.
[[noreturn]] void raise(Firebird::IStatus* status);

} // namespace db
