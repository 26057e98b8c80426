#include "FirebirdServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

const char* const kServer = "/usr/sbin/firebird";
const char* const kFirebirdLib = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// A port nobody listens on right now: the kernel's choice for port 0.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        throw std::runtime_error("socket() failed");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    if (!port)
        throw std::runtime_error("no free port");
    return port;
}

bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

QString isql()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    return p.isEmpty() ? QStringLiteral("isql") : p;
}

QString sqlQuoted(const QString& s)
{
    QString r = s;
    r.replace(u'\'', QLatin1String("''"));
    return u'\'' + r + u'\'';
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The processes are started with fork and exec rather than QProcess: Qt starts
// its children with clone(CLONE_VM | CLONE_VFORK), and the child, running in the
// parent's memory until its exec, passes through the thread sanitizer's
// interceptors with the parent's thread state; afterwards the sanitizer no longer
// sees the locks the parent's main thread takes, and reports every variable that
// thread shares with another under a lock as a data race (scripts/tsan.sh).

// argv or envp for execve, made before the fork (the child may only exec).
class CStrings {
public:
    explicit CStrings(const QStringList& items)
    {
        for (const QString& s : items)
            bytes_ << s.toLocal8Bit();
        for (QByteArray& b : bytes_)
            pointers_.push_back(b.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

private:
    QList<QByteArray> bytes_;
    std::vector<char*> pointers_;
};

// Starts program with args and env; its standard input is the file inputPath (or
// /dev/null) and its output and errors go to the file outputPath. Returns its pid.
pid_t spawn(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& inputPath,
            const QString& outputPath)
{
    CStrings argv(QStringList{program} + args);
    CStrings envp(env.toStringList());
    const QByteArray exe = QFile::encodeName(program);
    const int in = ::open(inputPath.isEmpty() ? "/dev/null" : QFile::encodeName(inputPath).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(outputPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) {
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        throw std::runtime_error("cannot open the files of " + program.toStdString());
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // Nothing else of the parent's: a server that inherited the test's open
        // database and lock files would share their locks.
        ::closefrom(3);
        ::execve(exe.constData(), argv.get(), envp.get());
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    if (pid < 0)
        throw std::runtime_error("cannot start " + program.toStdString());
    return pid;
}

// Waits at most ms for the process to end; its exit code (-1 for a signal), or
// nothing when it still runs.
std::optional<int> waitFor(pid_t pid, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR)
            return -1; // not our child any more
        if (t.elapsed() >= ms)
            return std::nullopt;
        QThread::msleep(2);
    }
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int runProcess(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               const QString& input, QString* output)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString in = dir.filePath(QStringLiteral("input")), out = dir.filePath(QStringLiteral("output"));
    writeFile(in, input.toUtf8());
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        throw std::runtime_error("cannot start " + program.toStdString());
    const pid_t pid = spawn(path, args, env, in, out);
    std::optional<int> code = waitFor(pid, 60000);
    if (!code) {
        ::kill(pid, SIGKILL);
        waitFor(pid, 10000);
        throw std::runtime_error(program.toStdString() + " did not finish");
    }
    if (output)
        *output = QString::fromUtf8(readFile(out));
    return *code;
}

} // namespace

FirebirdServer::FirebirdServer()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    password_ = QStringLiteral("T") + QString::number(QRandomGenerator::global()->generate(), 16);
    const QDir root(dir_.filePath(QStringLiteral("root")));
    QDir(dir_.path()).mkpath(QStringLiteral("root"));
    QDir(dir_.path()).mkpath(QStringLiteral("lock"));
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    // The installed files, except the configuration, which is our own. The
    // character sets' module is copied: the engine refuses it when its real path
    // is not the one under the root.
    for (const QFileInfo& fi : QDir(QLatin1String(kFirebirdLib)).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (fi.fileName() == QLatin1String("firebird.conf") || fi.fileName() == QLatin1String("databases.conf"))
            continue;
        if (fi.fileName() == QLatin1String("intl")) {
            root.mkpath(QStringLiteral("intl"));
            for (const QFileInfo& f : QDir(fi.absoluteFilePath()).entryInfoList(QDir::Files))
                if (!QFile::copy(f.absoluteFilePath(), root.filePath(QStringLiteral("intl/") + f.fileName())))
                    throw std::runtime_error("cannot copy " + f.fileName().toStdString());
            continue;
        }
        if (!QFile::link(fi.absoluteFilePath(), root.filePath(fi.fileName())))
            throw std::runtime_error("cannot link " + fi.fileName().toStdString());
    }
    writeFile(root.filePath(QStringLiteral("databases.conf")), {});

    // The security database, created through the embedded engine with our configuration.
    port_ = freePort();
    writeFile(root.filePath(QStringLiteral("firebird.conf")),
              QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n")
                  .arg(port_)
                  .arg(dir_.filePath(QStringLiteral("security3.fdb")))
                  .toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir_.filePath(QStringLiteral("lock")));
    QString out;
    const QString script = QStringLiteral("CREATE DATABASE %1;\nCREATE USER SYSDBA PASSWORD %2 USING PLUGIN Srp;\nCOMMIT;\n")
                               .arg(sqlQuoted(dir_.filePath(QStringLiteral("security3.fdb"))), sqlQuoted(password_));
    if (runProcess(isql(), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA")},
                   env, script, &out) != 0 || out.contains(QLatin1String("failed")))
        throw std::runtime_error("cannot create the security database: " + out.toStdString());
    start();
}

void FirebirdServer::start()
{
    if (running())
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), dir_.filePath(QStringLiteral("root")));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir_.filePath(QStringLiteral("lock")));
    pid_ = spawn(QLatin1String(kServer), {}, env, {}, dir_.filePath(QStringLiteral("server.log")));
    QElapsedTimer t;
    t.start();
    while (!accepts(port_)) {
        if (!running() || t.elapsed() > 15000) {
            const std::string out = readFile(dir_.filePath(QStringLiteral("server.log"))).toStdString();
            stop();
            throw std::runtime_error("the Firebird server did not come up: " + out);
        }
        QThread::msleep(5);
    }
    awaitConnections();
}

void FirebirdServer::awaitConnections()
{
    // A server that listens may still be far from serving an attachment on a busy
    // machine (it loads its engine and the authentication, opens the security
    // database): the test waits for one here, with no bound of the program's.
    QElapsedTimer t;
    t.start();
    QString out;
    for (;;) {
        int rc = -1;
        try {
            rc = runTool(isql(), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), QStringLiteral("-password"), password_,
                                        connectionString(dir_.filePath(QStringLiteral("security3.fdb")))},
                         QStringLiteral("select 1 from RDB$DATABASE;\n"), &out);
        } catch (const std::runtime_error& e) {
            out = QString::fromUtf8(e.what()); // the client did not finish: tried again
        }
        if (rc == 0 && !out.contains(QLatin1String("failed")))
            return;
        if (!running() || t.elapsed() > 120000) {
            stop();
            throw std::runtime_error("the Firebird server does not take connections: " + out.toStdString());
        }
        QThread::msleep(50);
    }
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

void FirebirdServer::stop()
{
    if (pid_ <= 0)
        return;
    if (running()) {
        ::kill(pid_, SIGCONT); // a frozen server could not end
        // A server that served connections takes seconds to shut down cleanly;
        // its files are thrown away, so it gets a moment and is then killed.
        ::kill(pid_, SIGTERM);
        if (!waitFor(pid_, 250)) {
            ::kill(pid_, SIGKILL);
            waitFor(pid_, 3000);
        }
    }
    pid_ = -1;
}

void FirebirdServer::pause()
{
    if (running())
        ::kill(pid_, SIGSTOP);
}

void FirebirdServer::resume()
{
    if (!running())
        return;
    ::kill(pid_, SIGCONT);
    awaitConnections();
}

bool FirebirdServer::running() const
{
    if (pid_ <= 0)
        return false;
    // A stopped (frozen) server still runs; one that ended is reaped here.
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        pid_ = -1;
        return false;
    }
    return true;
}

QString FirebirdServer::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}

QString FirebirdServer::connectionString(const QString& path) const
{
    return host() + u':' + path;
}

QString FirebirdServer::dataDir() const
{
    return dir_.filePath(QStringLiteral("data"));
}

void FirebirdServer::createUser(const QString& name, const QString& password)
{
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            throw std::invalid_argument("not a plain user name: " + name.toStdString());
    QString out;
    const QString script = QStringLiteral("CREATE USER %1 PASSWORD %2 USING PLUGIN Srp;\nCOMMIT;\n")
                               .arg(name, sqlQuoted(password));
    const int rc = runTool(isql(), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                    QStringLiteral("-password"), password_,
                                    connectionString(dir_.filePath(QStringLiteral("security3.fdb")))},
                           script, &out);
    if (rc != 0 || out.contains(QLatin1String("failed")))
        throw std::runtime_error("cannot create user " + name.toStdString() + ": " + out.toStdString());
}

int FirebirdServer::runTool(const QString& program, const QStringList& args, const QString& input, QString* output) const
{
    return runProcess(program, args, QProcessEnvironment::systemEnvironment(), input, output);
}

} // namespace testing_support
