// Prints, in one run on a private Firebird server holding a copy of the demo
// database with 200 passports whose sections 4 and 5 hold their rows:
//  1. one writer alone: a program process that saves sections 5 and 4 of its
//     passport in turn, 20 saves, each through the grid's own save (Ctrl+S: a
//     typed value, the totals, the commit, the reopening);
//  2. twenty such writers at once, each on a passport of its own, started together;
//  3. and 4., the floor: the same two phases with a minimal client (the Firebird
//     OO API alone) that sends the program's own statements of a save (the row's
//     update, the savepoint, the totals, the commit, the reading of the section
//     again), each prepared once per process;
// both sides warmed alike: every writer makes two untimed saves before the start;
// the median and the 95th percentile of one save in each, the ratios of 2 to 1,
// and the program's against the floor's. Each writer checks that its last values
// are stored and that no save was refused; the bench fails when a writer failed
// or fewer saves were timed than asked. Every writer is bounded in time: one that
// does not finish is ended. Each phase also compares the engine's counts of both
// sides (records read, inserted, updated, deleted by the writers' timed saves, and the
// transactions the database started meanwhile): the run fails when the floor did
// less or more than the program.
#include "bench/ProgramBench.h"
#include "bench/EngineCounts.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "passport/SectionTotals.h"
#include "platform/db/FbInternal.h"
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
#include <map>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::elapsedMs;

constexpr int kWriters = 20;
constexpr int kSaves = 20;
constexpr int kPassports = 200;
constexpr int kWriterBoundMs = 300000;
// Both sides warmed alike: each writer makes this many saves (one of each
// section) before it says it is ready; they are not timed. The program's frames
// prepare their statements during them, as the floor prepares its before.
constexpr int kWarmSaves = 2;

void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// Waits (bounded) until the file is there; false when the bound ran out.
bool await(const QString& path)
{
    for (QDeadlineTimer deadline(kWriterBoundMs); !QFile::exists(path);) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// A writer's timed work: prints its attachment's counts, says it is done and waits
// until the transactions of the phase are read, so that nothing it does later counts.
bool reportWork(const bench::EngineCounts& work, char** argv)
{
    std::printf("COUNTS %lld %lld %lld %lld\n", work.reads, work.inserts, work.updates, work.deletes);
    std::fflush(stdout);
    touch(QString::fromLocal8Bit(argv[9]));
    return await(QString::fromLocal8Bit(argv[10]));
}

// One writer (a process of its own): argv = --writer host file password passport
// first-value ready go done finish. Prints "SAVE <ms>" per save and "COUNTS" of its
// timed saves; 0 when every save was stored.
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
    // Save i (negative: a warming save, not timed) of section 5 or 4 in turn.
    const auto save = [&](int i) {
        const bool five = (i + kWarmSaves) % 2 == 0;
        TFRGridBaseFrame* f = five ? static_cast<TFRGridBaseFrame*>(&s5) : static_cast<TFRGridBaseFrame*>(&s4);
        f->Query->locate(QStringLiteral("ORDR"), {7});
        f->Query->edit();
        f->Query->field(five ? QStringLiteral("SPEND_RB") : QStringLiteral("POST_COUNT")).setAsString(QString::number(first + i));
        QElapsedTimer t;
        t.start();
        f->SaveActionExecute();
        if (i >= 0)
            std::printf("SAVE %.3f\n", elapsedMs(t));
    };
    for (int i = -kWarmSaves; i < 0; ++i)
        save(i);
    const bench::EngineCounts before = bench::programCounts();
    touch(QString::fromLocal8Bit(argv[7]));
    if (!await(QString::fromLocal8Bit(argv[8])))
        return 2;
    for (int i = 0; i < kSaves; ++i)
        save(i);
    if (!reportWork(bench::programCounts() - before, argv))
        return 2;
    const auto stored = [&](const char* sql) { return bench::value(QString::fromLatin1(sql).arg(passport)).toInt(); };
    const bool ok = stored("select SPEND_RB from S5 where PASSPORT_ID = %1 and ORDR = 7") == first + kSaves - 2
                    && stored("select SPEND_RB from S5 where PASSPORT_ID = %1 and ORDR = 2") == first + kSaves - 2
                    && stored("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = 7") == first + kSaves - 1;
    std::fflush(stdout);
    return ok && refused == 0 ? 0 : 1;
}

// The floor's writer: argv = --floor host file password passport first-value
// ready go done finish, as --writer. The statement texts come from the frames' own
// declarations (read before anything is timed, the frames and their connection
// gone again); a minimal client then prepares each once and runs the saves.
struct FloorSection {
    QString table, field;
    QString select, modify;
    QStringList modifyParams; // the update's parameters, by field name (OLD_ for the key's old value)
    QStringList totals;
    QList<int> totalMarkers; // each total's number of ID markers
    Firebird::IStatement* selectSt = nullptr;
    Firebird::IStatement* modifySt = nullptr;
    std::vector<Firebird::IStatement*> totalSts;
    QStringList columns;                 // the select's columns
    std::vector<QList<QByteArray>> rows; // the section's rows as texts (null: a null QByteArray)
};

// Input or output metadata with every item as text of the connection's bytes.
Firebird::IMessageMetadata* asTexts(Firebird::IMaster* master, Firebird::ThrowStatusWrapper& st, unsigned count)
{
    Firebird::IMetadataBuilder* b = master->getMetadataBuilder(&st, count);
    for (unsigned i = 0; i < count; ++i) {
        b->setType(&st, i, SQL_VARYING + 1);
        b->setLength(&st, i, 1024);
        b->setCharSet(&st, i, 0);
    }
    Firebird::IMessageMetadata* m = b->getMetadata(&st);
    b->release();
    return m;
}

void putTexts(Firebird::IMessageMetadata* meta, Firebird::ThrowStatusWrapper& st, std::vector<unsigned char>& buf,
              const QList<QByteArray>& values)
{
    buf.assign(meta->getMessageLength(&st), 0);
    for (int i = 0; i < values.size(); ++i) {
        auto* nul = reinterpret_cast<short*>(buf.data() + meta->getNullOffset(&st, unsigned(i)));
        *nul = values[i].isNull() ? -1 : 0;
        const auto len = static_cast<unsigned short>(std::min<qsizetype>(values[i].size(), 1024));
        std::memcpy(buf.data() + meta->getOffset(&st, unsigned(i)), &len, 2);
        std::memcpy(buf.data() + meta->getOffset(&st, unsigned(i)) + 2, values[i].constData(), len);
    }
}

// The frame's section layout (its row roles and totals), read through a derived
// class as the frames' own code reads it.
struct LayoutReader : TFRGridBaseFrame {
    static const SectionLayout& of(const TFRGridBaseFrame& frame)
    {
        constexpr auto layout = &LayoutReader::Layout;
        return (frame.*layout)();
    }
};

int floorWriter(char** argv)
{
    QTemporaryDir tmp;
    bench::useTemplateCopy(tmp);
    Server = QString::fromLocal8Bit(argv[2]);
    DbFile = QString::fromLocal8Bit(argv[3]);
    UserName = QStringLiteral("SYSDBA");
    Password = QString::fromLocal8Bit(argv[4]);
    const int passport = QByteArray(argv[5]).toInt();
    const int first = QByteArray(argv[6]).toInt();
    FloorSection sections[2];
    {
        TData data;
        data.DataModuleCreate();
        TS5Frame s5;
        TS4_UNIVERSALFrame s4;
        s5.Open(passport);
        s4.Open(passport);
        const TFRGridBaseFrame* frames[2] = {&s5, &s4};
        for (int i = 0; i < 2; ++i) {
            FloorSection& f = sections[i];
            f.table = frames[i]->GetSectionName();
            f.field = i == 0 ? QStringLiteral("SPEND_RB") : QStringLiteral("POST_COUNT");
            const db::fb::ParsedSql select = db::fb::parseNamedParams(frames[i]->Query->sql());
            const db::fb::ParsedSql modify = db::fb::parseNamedParams(frames[i]->UpdSQL->modifySQL);
            f.select = select.text;
            f.modify = modify.text;
            f.modifyParams = modify.markers;
            for (const QString& sql : TotalsStatements(f.table, LayoutReader::of(*frames[i]).Roles, LayoutReader::of(*frames[i]).Totals))
            {
                const db::fb::ParsedSql parsed = db::fb::parseNamedParams(sql);
                f.totals << parsed.text;
                f.totalMarkers << int(parsed.markers.size());
            }
            for (const TotalColumn& c : LayoutReader::of(*frames[i]).Totals.Columns)
                if (c.TextNumbers)
                    std::fprintf(stderr, "the floor leaves out the check of %s's text numbers\n", qPrintable(f.table));
        }
    }
    using namespace Firebird;
    IMaster* master = Firebird::fb_get_master_interface();
    bench::RawClient client(Server + QLatin1Char(':') + DbFile, Password);
    ThrowStatusWrapper& st = client.status();
    IAttachment* att = client.attachment();
    IMessageMetadata* idMeta = asTexts(master, st, 1);
    std::vector<unsigned char> idBuf;
    putTexts(idMeta, st, idBuf, {QByteArray::number(passport)});
    IMessageMetadata* outMeta[2] = {};
    IMessageMetadata* modMeta[2] = {};
    IStatement* savepoint = nullptr;
    {
        ITransaction* tra = client.start(false);
        const auto prepare = [&](const QString& sql) {
            const QByteArray text = bench::toConnectionText(sql);
            return att->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        };
        savepoint = prepare(QStringLiteral("savepoint SAVE_TOTALS"));
        for (int i = 0; i < 2; ++i) {
            FloorSection& f = sections[i];
            f.selectSt = prepare(f.select);
            f.modifySt = prepare(f.modify);
            for (const QString& t : f.totals)
                f.totalSts.push_back(prepare(t));
            IMessageMetadata* out = f.selectSt->getOutputMetadata(&st);
            for (unsigned c = 0; c < out->getCount(&st); ++c)
                f.columns << QString::fromLatin1(out->getAlias(&st, c));
            outMeta[i] = asTexts(master, st, out->getCount(&st));
            out->release();
            modMeta[i] = asTexts(master, st, unsigned(f.modifyParams.size()));
        }
        tra->commit(&st);
    }
    // The section's rows, read as the frame reads them after each save.
    const auto readRows = [&](FloorSection& f, int i) {
        ITransaction* tra = client.start(true);
        IResultSet* rs = f.selectSt->openCursor(&st, tra, idMeta, idBuf.data(), outMeta[i], 0);
        std::vector<unsigned char> buf(outMeta[i]->getMessageLength(&st));
        f.rows.clear();
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            QList<QByteArray> row;
            for (int c = 0; c < f.columns.size(); ++c) {
                if (*reinterpret_cast<short*>(buf.data() + outMeta[i]->getNullOffset(&st, unsigned(c)))) {
                    row << QByteArray();
                    continue;
                }
                const unsigned char* p = buf.data() + outMeta[i]->getOffset(&st, unsigned(c));
                unsigned short len;
                std::memcpy(&len, p, 2);
                row << QByteArray(reinterpret_cast<const char*>(p + 2), len);
            }
            f.rows.push_back(row);
        }
        rs->close(&st);
        tra->commit(&st);
    };
    for (int i = 0; i < 2; ++i)
        readRows(sections[i], i);

    // The totals' parameters: the passport's identifier in each of their markers.
    std::map<int, IMessageMetadata*> totalMeta;
    std::map<int, std::vector<unsigned char>> totalBuf;
    for (const FloorSection& f : sections)
        for (int markers : f.totalMarkers)
            if (!totalMeta.count(markers)) {
                totalMeta[markers] = asTexts(master, st, unsigned(markers));
                QList<QByteArray> ids;
                for (int k = 0; k < markers; ++k)
                    ids << QByteArray::number(passport);
                putTexts(totalMeta[markers], st, totalBuf[markers], ids);
            }
    std::vector<unsigned char> modBuf;
    // Save n (negative: a warming save, not timed); false when the row is missing.
    const auto save = [&](int n) {
        const int i = (n + kWarmSaves) % 2;
        FloorSection& f = sections[i];
        const int ordr = int(f.columns.indexOf(QStringLiteral("ORDR")));
        const int field = int(f.columns.indexOf(f.field));
        QList<QByteArray>* row = nullptr;
        for (QList<QByteArray>& r : f.rows)
            if (r.value(ordr) == "7")
                row = &r;
        if (!row || field < 0)
            return false;
        QElapsedTimer t;
        t.start();
        QList<QByteArray> oldRow = *row;
        (*row)[field] = QByteArray::number(first + n);
        QList<QByteArray> params;
        for (const QString& name : std::as_const(f.modifyParams)) {
            const bool old = name.startsWith(QLatin1String("OLD_"));
            const int c = int(f.columns.indexOf(old ? name.mid(4) : name));
            params << (c < 0 ? QByteArray() : old ? oldRow.value(c) : row->value(c));
        }
        putTexts(modMeta[i], st, modBuf, params);
        ITransaction* tra = client.start(false);
        f.modifySt->execute(&st, tra, modMeta[i], modBuf.data(), nullptr, nullptr);
        if (!f.totalSts.empty())
            savepoint->execute(&st, tra, nullptr, nullptr, nullptr, nullptr);
        for (size_t k = 0; k < f.totalSts.size(); ++k) {
            IMessageMetadata* meta = totalMeta.at(f.totalMarkers.at(int(k)));
            f.totalSts[k]->execute(&st, tra, meta, totalBuf.at(f.totalMarkers.at(int(k))).data(), nullptr, nullptr);
        }
        tra->commit(&st);
        readRows(f, i);
        if (n >= 0)
            std::printf("SAVE %.3f\n", elapsedMs(t));
        return true;
    };
    for (int n = -kWarmSaves; n < 0; ++n)
        if (!save(n))
            return 3;
    const bench::EngineCounts before = bench::clientCounts(client);
    touch(QString::fromLocal8Bit(argv[7]));
    if (!await(QString::fromLocal8Bit(argv[8])))
        return 2;
    for (int n = 0; n < kSaves; ++n)
        if (!save(n))
            return 3;
    if (!reportWork(bench::clientCounts(client) - before, argv))
        return 2;
    for (FloorSection& f : sections) {
        f.selectSt->free(&st);
        f.modifySt->free(&st);
        for (IStatement* total : f.totalSts)
            total->free(&st);
    }
    savepoint->free(&st);
    for (int i = 0; i < 2; ++i) {
        outMeta[i]->release();
        modMeta[i]->release();
    }
    for (auto& [markers, meta] : totalMeta)
        meta->release();
    idMeta->release();
    std::fflush(stdout);
    return 0;
}

struct Phase {
    std::vector<double> saves;
    int failed = 0;
    // The writers' timed work summed; transactions: those the database started
    // between the writers' start and the last one's end.
    bench::EngineCounts work;
};

// Waits (bounded) until every file is there.
void awaitAll(const QStringList& files)
{
    for (QDeadlineTimer deadline(kWriterBoundMs);;) {
        bool all = true;
        for (const QString& r : files)
            all = all && QFile::exists(r);
        if (all || deadline.hasExpired())
            break;
        QThread::msleep(5);
    }
}

// The transactions the database has started so far, read on the bench's own connection.
long long nextTransaction(db::Connection& c)
{
    db::ScopedTransaction t(&c, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    const long long next = db::selectValue(&c, t.get(), QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")).toLongLong();
    t.commit();
    return next;
}

// Runs n writers on the first n passports at once; their saves' times and work.
Phase runWriters(const QString& program, testing_support::FirebirdServer& server, const QString& dbPath, db::Connection& counts,
                 const QList<int>& passports, int n, int firstValue, const QString& mode = QStringLiteral("--writer"))
{
    Phase phase;
    QTemporaryDir sync;
    const QString go = sync.filePath(QStringLiteral("go")), finish = sync.filePath(QStringLiteral("finish"));
    std::vector<std::unique_ptr<QProcess>> writers;
    QStringList ready, done;
    for (int w = 0; w < n; ++w) {
        ready << sync.filePath(QStringLiteral("ready%1").arg(w));
        done << sync.filePath(QStringLiteral("done%1").arg(w));
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, {mode, server.host(), dbPath, server.sysdbaPassword(), QString::number(passports[w]),
                           QString::number(firstValue), ready.last(), go, done.last(), finish});
        writers.push_back(std::move(p));
    }
    awaitAll(ready);
    const long long started = nextTransaction(counts);
    touch(go);
    awaitAll(done);
    phase.work.transactions = nextTransaction(counts) - started;
    touch(finish);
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
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            if (line.startsWith("SAVE "))
                phase.saves.push_back(line.mid(5).toDouble());
            if (line.startsWith("COUNTS ")) {
                const QList<QByteArray> n = line.mid(7).split(' ');
                phase.work.reads += n.value(0).toLongLong();
                phase.work.inserts += n.value(1).toLongLong();
                phase.work.updates += n.value(2).toLongLong();
                phase.work.deletes += n.value(3).toLongLong();
            }
        }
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
    if (argc >= 11 && QByteArray(argv[1]) == "--writer")
        return writer(argv);
    if (argc >= 11 && QByteArray(argv[1]) == "--floor") {
        try {
            return floorWriter(argv);
        } catch (const Firebird::FbException& e) {
            char buf[1024];
            Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
            std::fprintf(stderr, "floor writer: %s\n", buf);
            return 1;
        }
    }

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
        c.executeImmediate(bench::sectionsFourAndFiveFill(kPassports, 1));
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
    // The bench's own connection, which reads the transactions of each phase.
    db::Connection counts;
    counts.setDatabaseName(server->connectionString(dbPath));
    counts.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + server->sysdbaPassword()
                    << QStringLiteral("lc_ctype=") + TData::ConnectionCharset;
    counts.open();
    const Phase alone = runWriters(self, *server, dbPath, counts, passports, 1, 1000);
    const Phase twenty = runWriters(self, *server, dbPath, counts, passports, kWriters, 2000);
    const Phase floorAlone = runWriters(self, *server, dbPath, counts, passports, 1, 3000, QStringLiteral("--floor"));
    const Phase floorTwenty = runWriters(self, *server, dbPath, counts, passports, kWriters, 4000, QStringLiteral("--floor"));
    counts.close();
    std::printf("Engine counts of the timed saves:\n  one writer: program %s\n              floor   %s\n",
                qPrintable(alone.work.text()), qPrintable(floorAlone.work.text()));
    std::printf("  %d writers: program %s\n              floor   %s\n", kWriters, qPrintable(twenty.work.text()),
                qPrintable(floorTwenty.work.text()));
    const bool sameAlone = bench::checkSameWork(QStringLiteral("one writer's saves"), alone.work, floorAlone.work);
    const bool sameTwenty = bench::checkSameWork(QStringLiteral("twenty writers' saves"), twenty.work, floorTwenty.work);
    const Figures a = figuresOf(alone.saves), b = figuresOf(twenty.saves);
    const Figures fa = figuresOf(floorAlone.saves), fb = figuresOf(floorTwenty.saves);
    std::printf("Saves of sections 5 and 4 (Ctrl+S), %d per writer, on one private server, %d passports\n", kSaves, kPassports);
    std::printf("Both sides warm: each writer made %d untimed saves (one per section) before the start\n", kWarmSaves);
    std::printf("  one writer alone   : %4zu saves  median %8.1f ms  p95 %8.1f ms  failed writers %d\n", alone.saves.size(),
                a.median, a.p95, alone.failed);
    std::printf("  %d writers at once : %4zu saves  median %8.1f ms  p95 %8.1f ms  failed writers %d\n", kWriters,
                twenty.saves.size(), b.median, b.p95, twenty.failed);
    std::printf("  ratio median %.2f  ratio p95 %.2f\n", a.median > 0 ? b.median / a.median : 0.0, a.p95 > 0 ? b.p95 / a.p95 : 0.0);
    std::printf("Floor: a minimal client sending the same statements, each prepared once per process\n");
    std::printf("  one client alone   : %4zu saves  median %8.1f ms  p95 %8.1f ms  failed clients %d\n",
                floorAlone.saves.size(), fa.median, fa.p95, floorAlone.failed);
    std::printf("  %d clients at once : %4zu saves  median %8.1f ms  p95 %8.1f ms  failed clients %d\n", kWriters,
                floorTwenty.saves.size(), fb.median, fb.p95, floorTwenty.failed);
    std::printf("Program / floor: alone median %.2f  twenty median %.2f  twenty p95 %.2f\n",
                fa.median > 0 ? a.median / fa.median : 0.0, fb.median > 0 ? b.median / fb.median : 0.0,
                fb.p95 > 0 ? b.p95 / fb.p95 : 0.0);
    // The floor's last values are stored too: it did the work it timed.
    bool floorStored = true;
    {
        db::Connection c;
        c.setDatabaseName(server->connectionString(dbPath));
        c.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + server->sysdbaPassword()
                   << QStringLiteral("lc_ctype=") + TData::ConnectionCharset;
        c.open();
        db::ScopedTransaction t(&c);
        for (int w = 0; w < kWriters; ++w) {
            const auto stored = [&](const QString& sql) { return db::selectValue(&c, t.get(), sql.arg(passports[w])).toInt(); };
            floorStored = floorStored
                          && stored(QStringLiteral("select SPEND_RB from S5 where PASSPORT_ID = %1 and ORDR = 7")) == 4000 + kSaves - 2
                          && stored(QStringLiteral("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = 7"))
                                 == 4000 + kSaves - 1;
        }
    }
    const bool ok = alone.failed == 0 && twenty.failed == 0 && alone.saves.size() == size_t(kSaves)
                    && twenty.saves.size() == size_t(kSaves * kWriters) && floorAlone.failed == 0 && floorTwenty.failed == 0
                    && floorAlone.saves.size() == size_t(kSaves) && floorTwenty.saves.size() == size_t(kSaves * kWriters)
                    && floorStored && sameAlone && sameTwenty;
    if (!ok)
        std::fprintf(stderr, "not every save was made and stored\n");
    return ok ? 0 : 1;
}
