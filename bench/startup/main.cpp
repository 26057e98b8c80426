// Prints, for the program's start-up and for a minimal Qt program beside it:
//  - the time from the process start to its main window being shown;
//  - the process's peak memory (VmHWM).
// The minimal program opens the same connection (local file, embedded engine),
// the data module's dictionary queries in its transactions (the long read
// transaction, and the in-memory territory copy's read transaction of its own)
// and reads the dictionary data file's stored version as the data module does,
// then shows an empty main window. Each round runs both as child processes on
// fresh copies of the demo database; the program's figure includes the wait for
// its splash, which fades for about 350 ms. Each round checks, by the engine's
// counts read when the window is shown (records of the database's tables read,
// inserted, updated, deleted; transactions started), that the minimal program
// did what the program's start-up did; one that did less or more fails the run.
#include "bench/EngineCounts.h"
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
#include <functional>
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
    ShownWatch(QWidget* window, qint64 spawnNs, std::function<db::Connection*()> connection)
        : QObject(window)
        , spawnNs_(spawnNs)
        , connection_(std::move(connection))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !done_) {
            done_ = true;
            const double ms = (monotonicNs() - spawnNs_) / 1e6;
            const qint64 kb = peakKb();
            const bench::EngineCounts c = bench::connectionCounts(connection_());
            std::printf("shown_ms=%.1f peak_kb=%lld counts=%lld,%lld,%lld,%lld,%lld\n", ms, kb, c.reads, c.inserts, c.updates,
                        c.deletes, c.transactions);
            std::fflush(stdout);
            auto* w = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, w, [w] { w->close(); });
        }
        return false;
    }

private:
    qint64 spawnNs_;
    std::function<db::Connection*()> connection_;
    bool done_ = false;
};

int runProgram(int argc, char** argv, qint64 spawnNs)
{
    StartupModules modules = DefaultModules();
    modules.CreateMainForm = [spawnNs]() -> QWidget* {
        QWidget* w = CreateMainForm();
        new ShownWatch(w, spawnNs, [] { return Data->Db; });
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
    // The data module's read transaction and the in-memory copy's own one, each
    // started by its first statement.
    const QStringList readOnly = {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"),
                                  QStringLiteral("read")};
    db::Transaction tran(&connection, readOnly), own(&connection, readOnly);
    std::vector<std::unique_ptr<db::Dataset>> datasets;
    for (const QString& entry : queries) {
        const qsizetype eol = entry.indexOf(QLatin1Char('\n'));
        datasets.push_back(
            std::make_unique<db::Dataset>(&connection, entry.left(eol) == QLatin1String("own") ? &own : &tran));
        datasets.back()->setSQL(entry.mid(eol + 1));
        datasets.back()->open();
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tessaro"));
    new ShownWatch(&window, spawnNs, [&connection] { return &connection; });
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
    bench::EngineCounts work; // the attachment's, and the transactions the database has started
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
        const QList<QByteArray> c = parts.value(2).mid(7).split(',');
        out.work = {c.value(0).toLongLong(), c.value(1).toLongLong(), c.value(2).toLongLong(), c.value(3).toLongLong(),
                    c.value(4).toLongLong()};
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
    // The minimal program's statements, each after a line naming its transaction.
    QString queries;
    {
        TData probe; // unconnected: only the SQL texts of its dictionary queries
        for (db::Dataset* ds : probe.Components())
            if (!ds->sql().trimmed().isEmpty())
                queries += (ds->transaction() == probe.SelectTran ? QStringLiteral("data\n") : QStringLiteral("own\n")) + ds->sql()
                           + QStringLiteral("\n;;\n");
    }
    // The dictionary data file's version as stored, which the data module reads
    // before it compares the file's.
    queries += QStringLiteral("data\nselect version from schemaversion where schema='DictionaryPack'\n;;\n");
    QTemporaryDir tmp;
    const QString self = QCoreApplication::applicationFilePath();
    // The counts a fresh copy starts from: a child's reading less this one is the
    // child's work (the transactions it started before its reading).
    bench::EngineCounts fresh;
    {
        const QString copy = tmp.filePath(QStringLiteral("fresh.fdb"));
        if (!QFile::copy(QStringLiteral(TESSARO_TEMPLATE_DB), copy))
            return 1;
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        const auto s = TData::ConnectionParams(QString(), copy, QString(), QString(), QStringLiteral("masterkey"));
        db::Connection connection;
        connection.setDatabaseName(s.DatabaseName);
        connection.params() = s.Params;
        connection.open();
        fresh = bench::connectionCounts(&connection);
        connection.close();
    }
    std::vector<double> programMs, minimalMs;
    std::vector<qint64> programKb, minimalKb;
    bench::EngineCounts programWork;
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
                programWork = s.work - fresh;
                if (round == 0)
                    std::printf("  round 0: the program %s\n", qPrintable(programWork.text()));
            } else {
                minimalMs.push_back(s.ms);
                minimalKb.push_back(s.kb);
                bench::checkSameWork(QStringLiteral("round %1").arg(round), programWork, s.work - fresh);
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
    return bench::exitStatus();
}
