// Prints, in one run on a private Firebird server holding a copy of the demo
// database with 200 passports whose sections 4 and 5 hold their rows:
//  1. one writer alone: a program process that saves sections 5 and 4 of its
//     passport in turn, 20 saves, each through the grid's own save (Ctrl+S: a
//     typed value, the totals, the commit, the reopening);
//  2. twenty such writers at once, each on a passport of its own, started together;
// the median and the 95th percentile of one save in each, and the ratios of 2 to
// 1. Each writer checks that its last values are stored and that no save was
// refused; the bench fails when a writer failed or fewer saves were timed than
// asked. Every writer is bounded in time: one that does not finish is ended.
#include "bench/ProgramBench.h"
#include "core/DataUnit.h"
#include "passport/sections/S4_UNIVERSALFrameUnit.h"
#include "passport/sections/S5FrameUnit.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::elapsedMs;

constexpr int kWriters = 20;
constexpr int kSaves = 20;
constexpr int kPassports = 200;
constexpr int kWriterBoundMs = 300000;

void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// One writer (a process of its own): argv = --writer host file password passport
// first-value ready go. Prints "SAVE <ms>" per save; 0 when every save was stored.
int writer(char** argv)
{
    QTemporaryDir tmp;
    bench::useTemplateCopy(tmp); // the log and the dictionary data file
    Server = QString::fromLocal8Bit(argv[2]);
    DbFile = QString::fromLocal8Bit(argv[3]);
    UserName = QStringLiteral("SYSDBA");
    Password = QString::fromLocal8Bit(argv[4]);
    const int passport = QByteArray(argv[5]).toInt();
    const int first = QByteArray(argv[6]).toInt();
    TData data;
    data.DataModuleCreate();
    int refused = 0;
    ui::DialogSeam::setMessageAnswerer([&](const ui::DialogRequest& r) {
        ++refused;
        std::fprintf(stderr, "refused: %s\n", qPrintable(r.text));
        return int(ui::mrOk);
    });
    TS5Frame s5;
    TS4_UNIVERSALFrame s4;
    s5.Open(passport);
    s4.Open(passport);
    touch(QString::fromLocal8Bit(argv[7]));
    const QString go = QString::fromLocal8Bit(argv[8]);
    for (QDeadlineTimer deadline(kWriterBoundMs); !QFile::exists(go);) {
        if (deadline.hasExpired())
            return 2;
        QThread::msleep(1);
    }
    for (int i = 0; i < kSaves; ++i) {
        TFRGridBaseFrame* f = i % 2 == 0 ? static_cast<TFRGridBaseFrame*>(&s5) : static_cast<TFRGridBaseFrame*>(&s4);
        f->Query->locate(QStringLiteral("ORDR"), {7});
        f->Query->edit();
        f->Query->field(i % 2 == 0 ? QStringLiteral("SPEND_RB") : QStringLiteral("POST_COUNT")).setAsString(QString::number(first + i));
        QElapsedTimer t;
        t.start();
        f->SaveActionExecute();
        std::printf("SAVE %.3f\n", elapsedMs(t));
    }
    const auto stored = [&](const char* sql) { return bench::value(QString::fromLatin1(sql).arg(passport)).toInt(); };
    const bool ok = stored("select SPEND_RB from S5 where PASSPORT_ID = %1 and ORDR = 7") == first + kSaves - 2
                    && stored("select SPEND_RB from S5 where PASSPORT_ID = %1 and ORDR = 2") == first + kSaves - 2
                    && stored("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = 7") == first + kSaves - 1;
    std::fflush(stdout);
    return ok && refused == 0 ? 0 : 1;
}

struct Phase {
    std::vector<double> saves;
    int failed = 0;
};

// Runs n writers on the first n passports at once; their saves' times.
Phase runWriters(const QString& program, testing_support::FirebirdServer& server, const QString& dbPath,
                 const QList<int>& passports, int n, int firstValue)
{
    Phase phase;
    QTemporaryDir sync;
    const QString go = sync.filePath(QStringLiteral("go"));
    std::vector<std::unique_ptr<QProcess>> writers;
    QStringList ready;
    for (int w = 0; w < n; ++w) {
        ready << sync.filePath(QStringLiteral("ready%1").arg(w));
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, {QStringLiteral("--writer"), server.host(), dbPath, server.sysdbaPassword(),
                           QString::number(passports[w]), QString::number(firstValue), ready.last(), go});
        writers.push_back(std::move(p));
    }
    for (QDeadlineTimer deadline(kWriterBoundMs);;) {
        bool all = true;
        for (const QString& r : ready)
            all = all && QFile::exists(r);
        if (all || deadline.hasExpired())
            break;
        QThread::msleep(5);
    }
    touch(go);
    QDeadlineTimer bound(kWriterBoundMs);
    for (auto& p : writers) {
        if (!p->waitForFinished(int(std::max<qint64>(1, bound.remainingTime())))) {
            p->kill();
            p->waitForFinished(5000);
            ++phase.failed;
            continue;
        }
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            ++phase.failed;
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("SAVE "))
                phase.saves.push_back(line.mid(5).toDouble());
    }
    return phase;
}

struct Figures {
    double median = 0, p95 = 0;
};

Figures figuresOf(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    const size_t p95 = size_t(std::ceil(0.95 * double(ms.size()))) - 1;
    return {ms[ms.size() / 2], ms[std::min(p95, ms.size() - 1)]};
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (argc >= 9 && QByteArray(argv[1]) == "--writer")
        return writer(argv);

    std::unique_ptr<testing_support::FirebirdServer> server;
    try {
        server = std::make_unique<testing_support::FirebirdServer>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no private server: %s\n", e.what());
        return 1;
    }
    const QString dbPath = testing_support::copyTemplateDatabase(server->dataDir());
    QList<int> passports;
    {
        db::Connection c;
        c.setDatabaseName(server->connectionString(dbPath));
        c.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + server->sysdbaPassword()
                   << QStringLiteral("lc_ctype=") + TData::ConnectionCharset;
        c.open();
        c.executeImmediate(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (1, 'Bench', 1, 1)"));
        c.executeImmediate(QStringLiteral(
            "execute block as declare i integer = 0; declare pid bigint; begin "
            "while (i < %1) do begin "
            "  pid = gen_id(GEN_PASSPORTS_ID, 1); "
            "  insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (:pid, 1, 2013, 1); "
            "  insert into S5 (S5_ID, POK_NAME, NUM_ROW, PASSPORT_ID, FIXED, ORDR, POK_VERSION, TABLE_VERSION, SPEND_RF, PRIB_PLAT) "
            "    select gen_id(GEN_S5_ID, 1), p.NAME, p.STR_NUM, :pid, p.TITLE, p.\"ORDER\", p.\"VERSION\", p.TABLE_VER, 1.5, 0.5 "
            "    from TBL_POK p where p.TABLE_VER = 8702; "
            "  insert into S4_UNIVERSAL (S4_UNIVERSAL_ID, POK_NAME, NUM_ROW, PASSPORT_ID, FIXED, ORDR, POK_VERSION, TABLE_VERSION, "
            "    POST_COUNT, WAGE_FUND_ALL) "
            "    select gen_id(GEN_S4_UNIVERSAL_ID, 1), p.NAME, p.STR_NUM, :pid, p.TITLE, p.\"ORDER\", p.\"VERSION\", p.TABLE_VER, 1, 10.25 "
            "    from TBL_POK p where p.TABLE_VER = 8102; "
            "  i = i + 1; "
            "end end")
                                 .arg(kPassports));
        db::Transaction t(&c, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        db::Dataset q(&c, &t);
        q.setSQL(QStringLiteral("select first %1 PASSPORT_ID from PASSPORTS order by PASSPORT_ID").arg(kWriters));
        q.open();
        for (q.first(); !q.eof(); q.next())
            passports << int(q.field(0).asInteger());
        q.close();
        t.commit();
        c.close();
    }
    if (passports.size() < kWriters) {
        std::fprintf(stderr, "the passports were not made\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const Phase alone = runWriters(self, *server, dbPath, passports, 1, 1000);
    const Phase twenty = runWriters(self, *server, dbPath, passports, kWriters, 2000);
    const Figures a = figuresOf(alone.saves), b = figuresOf(twenty.saves);
    std::printf("Saves of sections 5 and 4 (Ctrl+S), %d per writer, on one private server, %d passports\n", kSaves, kPassports);
    std::printf("  one writer alone   : %4zu saves  median %8.1f ms  p95 %8.1f ms  failed writers %d\n", alone.saves.size(),
                a.median, a.p95, alone.failed);
    std::printf("  %d writers at once : %4zu saves  median %8.1f ms  p95 %8.1f ms  failed writers %d\n", kWriters,
                twenty.saves.size(), b.median, b.p95, twenty.failed);
    std::printf("  ratio median %.2f  ratio p95 %.2f\n", a.median > 0 ? b.median / a.median : 0.0, a.p95 > 0 ? b.p95 / a.p95 : 0.0);
    const bool ok = alone.failed == 0 && twenty.failed == 0 && alone.saves.size() == size_t(kSaves)
                    && twenty.saves.size() == size_t(kSaves * kWriters);
    if (!ok)
        std::fprintf(stderr, "not every save was made and stored\n");
    return ok ? 0 : 1;
}
