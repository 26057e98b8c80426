#pragma once
// A private Firebird server for one test: /usr/sbin/firebird started with its own
// root folder (FIREBIRD), lock folder (FIREBIRD_LOCK), configuration and security
// database, listening on 127.0.0.1 at a free port, with a SYSDBA password of its own.
// Stopped and removed by the destructor.
//
// Databases on it are named "127.0.0.1/<port>:<path>" (connectionString()); put
// their files into dataDir().
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

namespace testing_support {

class FirebirdServer {
public:
    FirebirdServer();  // starts the server and waits until it accepts connections; throws std::runtime_error
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    int port() const { return port_; }
    QString host() const;                                   // "127.0.0.1/<port>"
    QString connectionString(const QString& path) const;    // "127.0.0.1/<port>:<path>"
    QString sysdbaPassword() const { return password_; }
    QString dataDir() const;                                // a folder for the test's database files

    // Creates a server account (Srp) through SYSDBA.
    void createUser(const QString& name, const QString& password);

    // Runs a client tool (isql-fb, gfix...) against the server as a separate
    // process; returns its exit code and its output (stdout and stderr).
    int runTool(const QString& program, const QStringList& args, const QString& input = {},
                QString* output = nullptr) const;

    void stop();          // stops the server now (a server that is down)
    // Starts it again on the same port, folders and accounts, and returns once it
    // serves an attachment (a client of its own logs in, without the program's
    // bounds): a test then measures the program, not how fast a busy machine
    // brings a server up.
    void start();
    // Freezes the server process (SIGSTOP): it keeps its port but answers nothing,
    // as a hung server does; resume() lets it go on (SIGCONT) and, as start(),
    // returns once it serves an attachment. stop() also ends a frozen server.
    void pause();
    void resume();
    bool running() const;

private:
    void awaitConnections(); // until a client of its own is served; throws std::runtime_error

    QTemporaryDir dir_;
    // The server process (fork and exec, see FirebirdServer.cpp); -1 when none.
    // running() reaps a server that has ended.
    mutable pid_t pid_ = -1;
    int port_ = 0;
    QString password_;
};

} // namespace testing_support
