#include "OfficeHelper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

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
    while (!process_->canReadLine()) {
        if (process_->state() != QProcess::Running || !process_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (process_->canReadLine())
                break;
            const bool ended = process_->state() != QProcess::Running;
            shutdown();
            throw Error(ended ? QStringLiteral("Офисный пакет недоступен: помощник завершился")
                              : QStringLiteral("Офисный пакет не ответил вовремя"));
        }
    }
    const QStringList reply = splitReply(QString::fromUtf8(process_->readLine()));
    if (reply.first() == QLatin1String("ok"))
        return reply.mid(1);
    throw Error(reply.size() > 1 ? reply.mid(1).join(QLatin1Char(' ')) : QStringLiteral("Ошибка офисного пакета"));
}

void Helper::shutdown()
{
    if (!process_)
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
