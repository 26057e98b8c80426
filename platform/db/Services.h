#pragma once
// The services manager of the embedded engine ("service_mgr") or of a server
// ("host:service_mgr", "host/port:service_mgr").
#include <QObject>
#include <QString>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {

class Services : public QObject {
    Q_OBJECT
public:
    explicit Services(QObject* parent = nullptr);
    ~Services() override; // detaches

    void setServer(const QString& host); // empty: the embedded engine; "host" or "host/port"
    QString server() const;
    void setCredentials(const QString& user, const QString& password);
    void attach();   // throws EngineError; does nothing when attached
    void detach();
    bool attached() const;

    // Brings the database (path on the service's machine) online now; returns
    // when the service has finished.
    void bringOnline(const QString& database);

    // Validates the database (every page and record: the full validation that
    // Firebird 3 accepts in place of the older check-only switch). Each line of
    // the service's report goes to onOutput; a healthy database gives none.
    void validate(const QString& database);

    enum BackupOption : unsigned {
        IgnoreLimbo = 0x02,       // skip transactions in limbo
        NonTransportable = 0x20,  // the server's own format
    };
    // Backs the database up into backupFile (both paths on the service's machine).
    void backup(const QString& database, const QString& backupFile, unsigned options = 0, bool verbose = true);
    // Restores backupFile into database, replacing an existing file. Fails
    // (EngineError or ClientError) when the service reports an error, writes an
    // error line, or leaves the database shut down (a backup that ends too early).
    void restore(const QString& backupFile, const QString& database, bool verbose = true);

    // One account of the server's security database. The three name fields
    // travel in UTF-8.
    struct User {
        QString userName;
        QString firstName;
        QString middleName;
        QString lastName;
        bool admin = false;
    };
    // Every account, or only the one named (an empty list when it does not exist).
    QList<User> displayUsers(const QString& userName = {});
    // Adds an account; the password is required by the caller's rules, not here.
    void addUser(const User& user, const QString& password);
    // Changes the names (and the password when one is given) of an account.
    void modifyUser(const User& user, const QString& password = {});
    void deleteUser(const QString& userName);

    // Output of a verbose service, line by line (validation, backup, restore). A
    // line with "ERROR:" fails the action once its output has ended.
    std::function<void(const QString& line)> onOutput;

    // Asked after each output line and at least once a second while the service
    // is silent; false stops waiting for the action: the service is detached and
    // the action throws SilentAbort. The service itself may go on with its work
    // (a server's until it ends, the embedded engine's until the process ends).
    std::function<bool()> keepGoing;

private:
    // Starts one action (a service parameter block built by the caller) and waits
    // for its end, handing each output line to onOutput.
    void run(const QByteArray& spb);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
