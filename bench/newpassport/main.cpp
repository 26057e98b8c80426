// Prints, in one run on a copy of the demo database:
//  1. opening a new passport of the culture branch (the branch with the most
//     sections) as the passport editor does: every section frame of its tabs
//     created, opened on the passport (each indicator row inserted and posted,
//     each section's rows committed) and refreshed; building the frames and
//     freeing them afterwards (closing the passport) are printed apart;
//  2. the floor: a minimal client (the Firebird OO API alone) sending the frames'
//     own statements, each prepared once per process: per section the rows read,
//     the new rows' keys drawn, one insert per row, all in one transaction (and
//     apart with a commit per section, as the frames commit), then every section
//     read again.
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;
using bench::value;

// 7 rounds unless the command line names another count (a longer run to profile).
int kRounds = 7;
constexpr int kBranch = 4; // culture

const QStringList kFrames = {"TS1Frame",       "TS2Frame",       "TS3Frame",       "TS4_UNIVERSALFrame", "TS5Frame",
                             "TS6Frame",       "TS7Frame",       "TS8Frame",       "TS9Frame",           "TS10_1Frame",
                             "TS10_2Frame",    "TS11_CULTFrame", "TS12_CULTFrame", "TS13_CULTFrame",     "TS14_CULTFrame",
                             "TS15_CULTFrame", "TS16_CULTFrame"};

int newPassport()
{
    const int org = value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    const int id = value(QStringLiteral("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database")).toInt();
    db::ScopedTransaction t(Data->Db);
    db::Dataset q(Data->Db, t.get());
    q.setSQL(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (:ORG, 'Bench', 1, :BRANCH)"));
    q.setParam(QStringLiteral("ORG"), org);
    q.setParam(QStringLiteral("BRANCH"), kBranch);
    q.execSQL();
    q.setSQL(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (:ID, :ORG, 2013, 1)"));
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("ORG"), org);
    q.execSQL();
    t.commit();
    return id;
}

// The passport opened as the editor opens it, into frames the caller frees
// afterwards (closing the passport, timed apart).
// widgetsMs: the part spent building the frames (their widgets, before any
// statement runs), which the script does not do.
int openPassport(int passport, QWidget& host, std::vector<std::unique_ptr<TBaseFrame>>& frames, double* widgetsMs)
{
    int rows = 0;
    QElapsedTimer building;
    *widgetsMs = 0;
    for (const QString& cls : kFrames) {
        building.start();
        frames.emplace_back(CreateSectionFrame(cls, &host));
        *widgetsMs += building.nsecsElapsed() / 1e6;
        frames.back()->Open(passport);
    }
    for (auto& f : frames) {
        auto* grid = static_cast<TFRGridBaseFrame*>(f.get());
        grid->RefreshActionExecute();
        rows += grid->Query->recordCount();
    }
    return rows;
}

// The rows of the passport in the section tables, as stored.
int storedRows(int passport)
{
    int n = 0;
    for (const QString& cls : kFrames)
        n += value(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2")
                       .arg(TFRGridBaseFrame::SectionNameOf(cls))
                       .arg(passport))
                 .toInt();
    return n;
}

// The floor: a minimal client (the Firebird OO API alone) that sends the frames'
// own statements, their texts read from the frames before anything is timed, each
// prepared once per process: per section the rows read, the keys of the new rows
// drawn in one generator call, one insert per row (the update object's statement),
// and the rows read again once the passport is written.
struct FloorSection {
    QString table;
    std::unique_ptr<bench::Prepared> select, draw, insert;
    QStringList selectParams, insertParams;
    std::vector<QList<QByteArray>> rows; // the rows the frames made, as texts
    QStringList columns;
};

struct Floor {
    bench::RawClient client;
    std::vector<FloorSection> sections;
    explicit Floor(const QString& path)
        : client(path)
    {
    }
};

// Reads the frames' statements and the rows they made for the passport source.
void prepareFloor(Floor& floor, int source)
{
    struct Texts {
        QString table;
        db::fb::ParsedSql select, insert;
        QString draw;
    };
    QList<Texts> texts;
    {
        QWidget host;
        for (const QString& cls : kFrames) {
            std::unique_ptr<TBaseFrame> f(CreateSectionFrame(cls, &host));
            f->Open(source);
            const int rows = value(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2").arg(f->GetSectionName()).arg(source)).toInt();
            Texts t{f->GetSectionName(), db::fb::parseNamedParams(f->Query->sql()), db::fb::parseNamedParams(f->UpdSQL->insertSQL), {}};
            // The key draw as the fill sends it: the name and the count written into the text.
            if (rows > 0 && !f->UpdSQL->generatorName().isEmpty())
                t.draw = QStringLiteral("select gen_id(%1, %2) from rdb$database")
                             .arg(f->UpdSQL->generatorName())
                             .arg(qlonglong(f->UpdSQL->generatorIncrement()) * rows);
            texts << t;
        }
    }
    Firebird::ITransaction* tra = floor.client.start(true);
    for (const Texts& t : texts) {
        FloorSection f;
        f.table = t.table;
        f.select = std::make_unique<bench::Prepared>(floor.client, tra, t.select.text);
        f.selectParams = t.select.markers;
        QList<QByteArray> params;
        for (const QString& name : std::as_const(f.selectParams))
            params << (name == QLatin1String("ID") ? QByteArray::number(source) : QByteArray());
        f.rows = f.select->rows(tra, params);
        f.columns = f.select->columns();
        if (!t.draw.isEmpty() && !f.rows.empty()) {
            f.draw = std::make_unique<bench::Prepared>(floor.client, tra, t.draw);
            f.insert = std::make_unique<bench::Prepared>(floor.client, tra, t.insert.text);
            f.insertParams = t.insert.markers;
        }
        floor.sections.push_back(std::move(f));
    }
    tra->commit(&floor.client.status());
}

// The passport target written by the floor, with a commit per section or one for
// all; *rows: the rows inserted. The time taken.
double floorRound(Floor& floor, int target, bool commitEach, int* rows)
{
    using Firebird::ITransaction;
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    *rows = 0;
    QElapsedTimer timer;
    timer.start();
    const auto selectParams = [&](const FloorSection& f) {
        QList<QByteArray> params;
        for (const QString& name : f.selectParams)
            params << (name == QLatin1String("ID") ? QByteArray::number(target) : QByteArray());
        return params;
    };
    ITransaction* all = floor.client.start(commitEach); // commitEach: the reads of sections that write nothing
    for (FloorSection& f : floor.sections) {
        ITransaction* tra = commitEach && f.insert ? floor.client.start(false) : all;
        f.select->rows(tra, selectParams(f));
        if (f.insert) {
            const qlonglong last = f.draw->rows(tra).at(0).value(0).toLongLong();
            const int key = int(f.columns.indexOf(f.table + QStringLiteral("_ID")));
            for (size_t n = 0; n < f.rows.size(); ++n) {
                QList<QByteArray> row = f.rows[n];
                row[key] = QByteArray::number(last - qlonglong(f.rows.size() - 1 - n));
                QList<QByteArray> params;
                for (const QString& name : std::as_const(f.insertParams))
                    params << (name == QLatin1String("PASSPORT_ID") ? QByteArray::number(target)
                                                                   : row.value(int(f.columns.indexOf(name))));
                f.insert->execute(tra, params);
                ++*rows;
            }
        }
        if (tra != all)
            tra->commit(&st);
    }
    all->commit(&st);
    // Every section shown again, as the editor refreshes each frame.
    ITransaction* read = floor.client.start(true);
    for (FloorSection& f : floor.sections)
        f.select->rows(read, selectParams(f));
    read->commit(&st);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int run(int argc, char** argv);

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const Firebird::FbException& e) {
        char buf[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
        std::fprintf(stderr, "floor: %s\n", buf);
        return 1;
    }
}

int run(int argc, char** argv)
{
    if (argc > 1)
        kRounds = std::max(1, std::atoi(argv[1]));
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;

    std::vector<double> opening, scripted, perSection, widgets, withoutWidgets, freeing;
    int commits = 0, stored = 0, storedByScript = 0, storedPerSection = 0;
    int rows = 0, scriptRows = 0, perSectionRows = 0;
    std::unique_ptr<Floor> floor;
    for (int round = 0; round < kRounds; ++round) {
        const int passport = newPassport();
        QElapsedTimer timer;
        timer.start();
        double widgetsMs = 0;
        {
            QWidget host;
            std::vector<std::unique_ptr<TBaseFrame>> frames;
            rows = openPassport(passport, host, frames, &widgetsMs);
            opening.push_back(timer.nsecsElapsed() / 1e6);
            widgets.push_back(widgetsMs);
            withoutWidgets.push_back(opening.back() - widgetsMs);
            timer.restart();
            frames.clear();
        }
        freeing.push_back(timer.nsecsElapsed() / 1e6);
        stored = storedRows(passport);

        if (!floor) {
            // The frames' statements and rows, read from the first passport they made.
            floor = std::make_unique<Floor>(program.dbPath);
            prepareFloor(*floor, passport);
            for (const FloorSection& f : floor->sections)
                commits += f.insert ? 1 : 0;
        }
        const int target = newPassport();
        scripted.push_back(floorRound(*floor, target, false, &scriptRows));
        storedByScript = storedRows(target);
        // The same statements committed section by section, as the frames commit
        // them: the difference is the cost of the commits.
        const int perSectionTarget = newPassport();
        perSection.push_back(floorRound(*floor, perSectionTarget, true, &perSectionRows));
        storedPerSection = storedRows(perSectionTarget);
    }
    const Figures a = summarize(opening), b = summarize(scripted), w = summarize(widgets), o = summarize(withoutWidgets),
                  f = summarize(freeing), c = summarize(perSection);
    const double commitsMs = std::max(0.0, c.median - b.median);
    std::printf("New culture passport: %d section frames, %d rows created (%d rows by the floor), %d rounds\n",
                int(kFrames.size()), rows, scriptRows, kRounds);
    std::printf("  opening with the section frames : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("    of which building the frames  : min %8.1f ms  median %8.1f ms  (widgets, no statement)\n", w.min,
                w.median);
    std::printf("    the rest (queries, rows, grid): min %8.1f ms  median %8.1f ms\n", o.min, o.median);
    std::printf("  closing: freeing the frames     : min %8.1f ms  median %8.1f ms  (apart, after the opening)\n", f.min,
                f.median);
    std::printf("  floor, one transaction          : min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  ratio (median)                  : %.1f x\n", b.median > 0 ? a.median / b.median : 0.0);
    std::printf("  ratio without building frames   : %.1f x\n", b.median > 0 ? o.median / b.median : 0.0);
    std::printf("  the floor in %2d transactions    : min %8.1f ms  median %8.1f ms  (one per section, as the frames commit)\n",
                commits, c.min, c.median);
    std::printf("    so committing each section    : %8.1f ms  (median difference, apart)\n", commitsMs);
    std::printf("  ratio without frames or commits : %.1f x\n",
                b.median > 0 ? std::max(0.0, o.median - commitsMs) / b.median : 0.0);
    std::printf("  rows stored: %d by the frames, %d and %d by the floor\n", stored, storedByScript, storedPerSection);
    // The work that was timed: the frames made and stored every row, and the floor the same number.
    if (rows == 0 || stored != rows || storedByScript != rows || scriptRows != rows || storedPerSection != rows
        || perSectionRows != rows) {
        std::fprintf(stderr, "FAILED: the frames or the floor stored fewer rows than they should\n");
        return 1;
    }
    return 0;
}
