#pragma once
// Runs a script of several statements: a settable terminator, "SET TERM" lines,
// comments and string literals honoured; COMMIT, COMMIT RETAINING and ROLLBACK
// statements act on the script's transaction. Statements are sent as written
// (no parameters: ":NEW.X" in a trigger stays as it is).
//
// The engine creates a table, a generator... when the transaction that ran the
// DDL commits: a script that uses an object it creates must COMMIT in between
// (COMMIT RETAINING does as well).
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
    // tran null: the script runs in a transaction of its own, committed at the end
    // (rolled back when a failure ends the script).
    Script(Connection* db, Transaction* tran, QObject* parent = nullptr);

    void setTerminator(const QString& t); // default ";"
    QString terminator() const;
    void setScript(const QString& text);

    // Splits the script into its statements (no execution); SET TERM lines and
    // empty statements are left out.
    QStringList statements() const;

    // Runs every statement in order. Without onError the first failure is thrown.
    // onError returns true to go on with the next statement. The transaction
    // stays as the script leaves it.
    std::function<bool(const QString& statement, const EngineError& error)> onError;
    void execute();

private:
    Connection* db_;
    Transaction* tran_;
    QString term_ = QStringLiteral(";");
    QString text_;
};

} // namespace db
