#include "OfficeHelper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

namespace office {

namespace {

QString programOverride;
int requestTimeout = 120;

QString escapeField(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QStringList splitReply(const QString& line)
{
    QStringList fields(QString{});
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\t')) {
            fields.append(QString());
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar n = line[++i];
            fields.last() += n == QLatin1Char('t') ? QChar('\t') : n == QLatin1Char('n') ? QChar('\n')
                           : n == QLatin1Char('r') ? QChar('\r') : n;
        } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            fields.last() += c;
        }
    }
    return fields;
}

void stopAtExit()
{
    Helper::instance().shutdown();
}

// While the program waits for the office, the windows keep being painted and
// timers keep running, but the user's input and requests to close a window are
// dropped, as a modal wait drops them.
class InputBlocker : public QObject {
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        case QEvent::Close:
            // The window system's request (the close box); the program's own closing goes on.
            if (!e->spontaneous())
                return false;
            e->ignore();
            return true;
        default:
            return false;
        }
    }
};

// Waits for the process's next reply line or its end, until the deadline. On
// the application's own thread the events are served meanwhile (see
// InputBlocker); elsewhere the thread simply blocks.
void waitForLine(QProcess* p, const QDeadlineTimer& deadline)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || p->thread() != QThread::currentThread()) {
        while (!p->canReadLine() && p->state() == QProcess::Running && !deadline.hasExpired())
            p->waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(1000))));
        return;
    }
    InputBlocker blocker;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(p, &QProcess::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    while (!p->canReadLine() && p->state() == QProcess::Running && !deadline.hasExpired()) {
        const int step = int(qBound(qint64(1), deadline.remainingTime(), qint64(1000)));
        limit.start(step);
        // Once the application has been told to quit a loop returns at once
        // without serving anything: the process is then awaited directly.
        if (loop.exec() < 0)
            p->waitForReadyRead(step);
    }
}

} // namespace

Error::Error(const QString& message) : std::runtime_error(message.toUtf8().toStdString()), message_(message) {}

Helper& Helper::instance()
{
    static Helper h;
    return h;
}

void Helper::setProgram(const QString& path)
{
    programOverride = path;
}

QString Helper::program()
{
    if (!programOverride.isEmpty())
        return programOverride;
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tessaro-office"));
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
#ifdef TESSARO_OFFICE_HELPER_BUILD
    return QStringLiteral(TESSARO_OFFICE_HELPER_BUILD);
#else
    return QStringLiteral("tessaro-office");
#endif
}

void Helper::setRequestTimeout(int seconds)
{
    requestTimeout = qMax(1, seconds);
}

void Helper::start()
{
    if (abandoned_)
        throw Error(QStringLiteral("Программа завершается: офисный пакет не запускается"));
    static bool exitHooked = false;
    if (!exitHooked && QCoreApplication::instance()) {
        exitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &stopAtExit);
        qAddPostRoutine(&stopAtExit);
    }
    delete process_;
    process_ = new QProcess;
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(program(), {QStringLiteral("--timeout"), QString::number(requestTimeout)});
    if (!process_->waitForStarted(30000)) {
        const QString why = process_->errorString();
        delete process_;
        process_ = nullptr;
        throw Error(QStringLiteral("Не удалось запустить офисный пакет (%1): %2").arg(program(), why));
    }
}

QStringList Helper::call(const QStringList& request)
{
    // A request made while another waits (from an event served meanwhile) would
    // read the other's reply.
    if (busy_)
        throw Error(QStringLiteral("Офисный пакет занят другим запросом"));
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(busy_);
    if (!process_ || process_->state() != QProcess::Running)
        start();
    QStringList fields;
    for (const QString& f : request)
        fields << escapeField(f);
    process_->write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    // The helper keeps its own limits (a request; the office's start, 180 s, and a
    // first document retried once); this one only guards against a helper that
    // hangs itself.
    QDeadlineTimer deadline((qint64(requestTimeout) * 2 + 180 + 60) * 1000);
    waitForLine(process_, deadline);
    if (!process_->canReadLine()) {
        const bool ended = process_->state() != QProcess::Running;
        busy_ = false;
        shutdown();
        throw Error(abandoned_ ? QStringLiteral("Программа завершается: работа офисного пакета прервана")
                    : ended    ? QStringLiteral("Офисный пакет недоступен: помощник завершился")
                               : QStringLiteral("Офисный пакет не ответил вовремя"));
    }
    const QStringList reply = splitReply(QString::fromUtf8(process_->readLine()));
    if (reply.first() == QLatin1String("ok"))
        return reply.mid(1);
    throw Error(reply.size() > 1 ? reply.mid(1).join(QLatin1Char(' ')) : QStringLiteral("Ошибка офисного пакета"));
}

void Helper::shutdown()
{
    // Not under a request that waits (an event served meanwhile): it ends on its own.
    if (!process_ || busy_)
        return;
    QProcess* p = process_;
    process_ = nullptr;
    if (p->state() == QProcess::Running) {
        p->write("quit\n");
        p->closeWriteChannel();
        if (!p->waitForFinished(60000)) {
            // Its office follows it down (it dies with its parent).
            p->kill();
            p->waitForFinished(5000);
        }
    }
    delete p;
}

void Helper::abandon()
{
    abandoned_ = true;
    if (!process_)
        return;
    QProcess* p = process_;
    if (p->state() == QProcess::Running) {
        // The helper takes the signal in a thread of its own, also while a
        // request runs: its office goes, then the helper ends.
        ::kill(pid_t(p->processId()), SIGTERM);
        if (!p->waitForFinished(15000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    // A request that waits keeps the process until it has seen its end.
    if (!busy_) {
        process_ = nullptr;
        delete p;
    }
}

qint64 Helper::officePid()
{
    if (!process_ || process_->state() != QProcess::Running)
        return 0;
    return call({QStringLiteral("status")}).value(0).toLongLong();
}

QString Helper::officeProfile()
{
    if (!process_ || process_->state() != QProcess::Running)
        return {};
    return call({QStringLiteral("status")}).value(1);
}

} // namespace office
