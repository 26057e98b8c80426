// Prints, for the program's start-up and for a minimal Qt program beside it:
//  - the time from the process start to its main window being shown;
//  - the process's peak memory (VmHWM).
// The minimal program opens the same connection (local file, embedded engine)
// and the same dictionary queries, then shows an empty main window. Each round
// runs both as child processes on fresh copies of the demo database; the
// program's figure includes the wait for its splash, which fades for about 350 ms.
#include "core/DataUnit.h"
#include "core/MainFormFactory.h"
#include "core/Startup.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRounds = 7;

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Reports once, when the watched window is shown, then closes it from the loop.
class ShownWatch : public QObject {
public:
    ShownWatch(QWidget* window, qint64 spawnNs)
        : QObject(window)
        , spawnNs_(spawnNs)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !done_) {
            done_ = true;
            std::printf("shown_ms=%.1f peak_kb=%lld\n", (monotonicNs() - spawnNs_) / 1e6, peakKb());
            std::fflush(stdout);
            auto* w = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, w, [w] { w->close(); });
        }
        return false;
    }

private:
    qint64 spawnNs_;
    bool done_ = false;
};

int runProgram(int argc, char** argv, qint64 spawnNs)
{
    StartupModules modules = DefaultModules();
    modules.CreateMainForm = [spawnNs]() -> QWidget* {
        QWidget* w = CreateMainForm();
        new ShownWatch(w, spawnNs);
        return w;
    };
    return RunApplication(argc, argv, modules);
}

int runMinimal(int argc, char** argv, qint64 spawnNs)
{
    QApplication app(argc, argv);
    QFile list(QStringLiteral("queries.sql"));
    if (!list.open(QIODevice::ReadOnly))
        return 2;
    const QStringList queries = QString::fromUtf8(list.readAll()).split(QStringLiteral("\n;;\n"), Qt::SkipEmptyParts);
    const auto s = TData::ConnectionParams(QString(), QStringLiteral("data/Data.fdb"), QString(), QString(),
                                           QStringLiteral("masterkey"));
    db::Connection connection;
    connection.setDatabaseName(s.DatabaseName);
    connection.params() = s.Params;
    connection.open();
    db::Transaction tran(&connection, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                       QStringLiteral("nowait"), QStringLiteral("read")});
    std::vector<std::unique_ptr<db::Dataset>> datasets;
    for (const QString& sql : queries) {
        datasets.push_back(std::make_unique<db::Dataset>(&connection, &tran));
        datasets.back()->setSQL(sql);
        datasets.back()->open();
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tessaro"));
    new ShownWatch(&window, spawnNs);
    window.show();
    return QApplication::exec();
}

// A runtime folder as the run command lays it out, on a fresh copy of the demo database.
bool prepare(const QString& dir, const QString& queries)
{
    QDir(dir).mkpath(QStringLiteral("data"));
    QDir(dir).mkpath(QStringLiteral("log"));
    QDir(dir).mkpath(QStringLiteral("docs"));
    QFile::remove(dir + QStringLiteral("/data/Data.fdb"));
    if (!QFile::copy(QStringLiteral(TESSARO_TEMPLATE_DB), dir + QStringLiteral("/data/Data.fdb")))
        return false;
    QFile::setPermissions(dir + QStringLiteral("/data/Data.fdb"), QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(dir + QStringLiteral("/Tessaro.ini"));
    QFile::copy(QStringLiteral(TESSARO_SOURCE_DIR "/db/Tessaro.ini"), dir + QStringLiteral("/Tessaro.ini"));
    QFile::copy(QStringLiteral(TESSARO_SOURCE_DIR "/db/DictPack.xml"), dir + QStringLiteral("/data/DictPack.xml"));
    QFile::copy(QStringLiteral(TESSARO_SOURCE_DIR "/docs/Splash.htm"), dir + QStringLiteral("/docs/Splash.htm"));
    QFile f(dir + QStringLiteral("/queries.sql"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(queries.toUtf8());
    return true;
}

struct Sample {
    double ms = 0;
    qint64 kb = 0;
};

bool runChild(const QString& self, const QString& mode, const QString& dir, Sample& out)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {mode, QString::number(monotonicNs())});
    if (!p.waitForFinished(120000))
        return false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("shown_ms="))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        out.ms = parts.value(0).mid(9).toDouble();
        out.kb = parts.value(1).mid(8).toLongLong();
        return true;
    }
    return false;
}

template <class T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && qstrcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv, QByteArray(argv[2]).toLongLong());
    if (argc >= 3 && qstrcmp(argv[1], "--minimal") == 0)
        return runMinimal(argc, argv, QByteArray(argv[2]).toLongLong());

    QCoreApplication app(argc, argv);
    QString queries;
    {
        TData probe; // unconnected: only the SQL texts of its dictionary queries
        for (db::Dataset* ds : probe.Components())
            if (!ds->sql().trimmed().isEmpty())
                queries += ds->sql() + QStringLiteral("\n;;\n");
    }
    QTemporaryDir tmp;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> programMs, minimalMs;
    std::vector<qint64> programKb, minimalKb;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* mode : {"--program", "--minimal"}) {
            const QString dir = tmp.filePath(QString::fromLatin1(mode + 2));
            Sample s;
            if (!prepare(dir, queries) || !runChild(self, QString::fromLatin1(mode), dir, s)) {
                std::fprintf(stderr, "round %d %s failed\n", round, mode);
                return 1;
            }
            if (qstrcmp(mode, "--program") == 0) {
                programMs.push_back(s.ms);
                programKb.push_back(s.kb);
            } else {
                minimalMs.push_back(s.ms);
                minimalKb.push_back(s.kb);
            }
        }
    }
    std::printf("start-up to main window shown, %d rounds (median; min)\n", kRounds);
    std::printf("  Tessaro start-up:   %8.1f ms; %8.1f ms\n", median(programMs),
                *std::min_element(programMs.begin(), programMs.end()));
    std::printf("  minimal Qt program: %8.1f ms; %8.1f ms\n", median(minimalMs),
                *std::min_element(minimalMs.begin(), minimalMs.end()));
    std::printf("peak memory VmHWM (median)\n");
    std::printf("  Tessaro start-up:   %8lld kB\n", median(programKb));
    std::printf("  minimal Qt program: %8lld kB\n", median(minimalKb));
    std::printf("(the start-up's time includes the splash fading in: 6 ticks of 50 ms before it hides)\n");
    return 0;
}
