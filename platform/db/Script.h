#pragma once
// Runs a script of several statements: a settable terminator, "SET TERM" lines,
// comments and string literals honoured; COMMIT and ROLLBACK statements act on the
// script's transaction.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class Connection;
class Transaction;
class EngineError;

class Script : public QObject {
    Q_OBJECT
public:
    Script(Connection* db, Transaction* tran, QObject* parent = nullptr);

    void setTerminator(const QString& t); // default ";"
    QString terminator() const;
    void setScript(const QString& text);

    // Splits the script into its statements (no execution).
    QStringList statements() const;

    // Runs every statement in order. Without onError the first failure is thrown.
    // onError returns true to go on with the next statement.
    std::function<bool(const QString& statement, const EngineError& error)> onError;
    void execute();

private:
    Connection* db_;
    Transaction* tran_;
    QString term_ = QStringLiteral(";");
    QString text_;
};

} // namespace db
