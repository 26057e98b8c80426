#include "FirebirdServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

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

int runProcess(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               const QString& input, QString* output)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error("cannot start " + program.toStdString());
    if (!input.isEmpty())
        p.write(input.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        throw std::runtime_error(program.toStdString() + " did not finish");
    }
    const QString out = QString::fromUtf8(p.readAll());
    if (output)
        *output = out;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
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
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(QLatin1String(kServer), {});
    if (!process_->waitForStarted(10000))
        throw std::runtime_error("cannot start the Firebird server");
    QElapsedTimer t;
    t.start();
    while (!accepts(port_)) {
        if (process_->state() != QProcess::Running || t.elapsed() > 15000) {
            const std::string out = process_->readAll().toStdString();
            stop();
            throw std::runtime_error("the Firebird server did not come up: " + out);
        }
        QThread::msleep(5);
    }
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

void FirebirdServer::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        ::kill(pid_t(process_->processId()), SIGCONT); // a frozen server could not end
        // A server that served connections takes seconds to shut down cleanly;
        // its files are thrown away, so it gets a moment and is then killed.
        process_->terminate();
        if (!process_->waitForFinished(250)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
    process_.reset();
}

void FirebirdServer::pause()
{
    if (running())
        ::kill(pid_t(process_->processId()), SIGSTOP);
}

void FirebirdServer::resume()
{
    if (running())
        ::kill(pid_t(process_->processId()), SIGCONT);
}

bool FirebirdServer::running() const
{
    return process_ && process_->state() == QProcess::Running;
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
