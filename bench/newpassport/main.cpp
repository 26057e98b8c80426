// Prints, in one run on a copy of the demo database:
//  1. opening a new passport of the culture branch (the branch with the most
//     sections) as the passport editor does: every section frame of its tabs
//     created, opened on the passport (each indicator row inserted and posted,
//     each section's rows committed) and refreshed; building the frames and
//     freeing them afterwards (closing the passport) are printed apart;
//  2. the floors: a minimal client (the Firebird OO API alone) sending the
//     frames' own statements: per section the frame's lookup lists (each distinct
//     one once), its rows read, the new rows' keys drawn, one insert per row, then
//     every section read again; first as a new window must (its statements
//     prepared for the passport, a commit per section save: the ratio that
//     counts), then cheaper than any window can be (each statement prepared once
//     per process, with a commit per section and in one transaction).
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
#include <QSet>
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
struct FloorRead {
    db::fb::ParsedSql sql;
    std::unique_ptr<bench::Prepared> kept;
};

struct FloorSection {
    QString table;
    db::fb::ParsedSql selectSql, insertSql;
    QString drawSql;
    std::unique_ptr<bench::Prepared> select, draw, insert; // kept from round to round
    std::vector<FloorRead> reads; // the frame's own lists (lookups, owners), each read once per passport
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
// Besides each section's own select and insert, the selects of the frames' other
// datasets (their lookup lists, the organisation's branch, the plots and
// buildings), each distinct text once, at its first frame.
void prepareFloor(Floor& floor, int source)
{
    QSet<QString> seen;
    {
        QWidget host;
        for (const QString& cls : kFrames) {
            std::unique_ptr<TBaseFrame> f(CreateSectionFrame(cls, &host));
            f->Open(source);
            const int rows = value(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2").arg(f->GetSectionName()).arg(source)).toInt();
            FloorSection section;
            section.table = f->GetSectionName();
            section.selectSql = db::fb::parseNamedParams(f->Query->sql());
            section.insertSql = db::fb::parseNamedParams(f->UpdSQL->insertSQL);
            // The key draw as the fill sends it: the name and the count written into the text.
            if (rows > 0 && !f->UpdSQL->generatorName().isEmpty())
                section.drawSql = QStringLiteral("select gen_id(%1, %2) from rdb$database")
                                      .arg(f->UpdSQL->generatorName())
                                      .arg(qlonglong(f->UpdSQL->generatorIncrement()) * rows);
            for (db::Dataset* ds : f->findChildren<db::Dataset*>()) {
                const QString sql = ds->sql().trimmed();
                if (ds == f->Query || !sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive) || seen.contains(sql))
                    continue;
                seen.insert(sql);
                section.reads.push_back(FloorRead{db::fb::parseNamedParams(sql), nullptr});
            }
            floor.sections.push_back(std::move(section));
        }
    }
    Firebird::ITransaction* tra = floor.client.start(true);
    for (FloorSection& f : floor.sections) {
        f.select = std::make_unique<bench::Prepared>(floor.client, tra, f.selectSql.text);
        QList<QByteArray> params;
        for (const QString& name : std::as_const(f.selectSql.markers))
            params << (name == QLatin1String("ID") ? QByteArray::number(source) : QByteArray());
        f.rows = f.select->rows(tra, params);
        f.columns = f.select->columns();
        for (FloorRead& r : f.reads)
            r.kept = std::make_unique<bench::Prepared>(floor.client, tra, r.sql.text);
        if (!f.drawSql.isEmpty() && !f.rows.empty()) {
            f.draw = std::make_unique<bench::Prepared>(floor.client, tra, f.drawSql);
            f.insert = std::make_unique<bench::Prepared>(floor.client, tra, f.insertSql.text);
        } else {
            f.drawSql.clear();
        }
    }
    tra->commit(&floor.client.status());
}

// The passport target written by the floor, with a commit per section or one for
// all, its statements kept from earlier rounds or prepared for this passport (as a
// new passport window's frames prepare theirs); *rows: the rows inserted. The time
// taken.
double floorRound(Floor& floor, int target, bool commitEach, bool prepareEach, int* rows)
{
    using Firebird::ITransaction;
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    *rows = 0;
    QElapsedTimer timer;
    timer.start();
    const auto paramsOf = [&](const QStringList& markers) {
        QList<QByteArray> params;
        for (const QString& name : markers)
            params << (name == QLatin1String("ID") || name == QLatin1String("PASSPORT_ID") ? QByteArray::number(target)
                                                                                         : QByteArray());
        return params;
    };
    std::vector<std::unique_ptr<bench::Prepared>> fresh; // this passport's statements, freed with it
    const auto use = [&](std::unique_ptr<bench::Prepared>& kept, ITransaction* tra, const QString& sql) {
        if (!prepareEach)
            return kept.get();
        fresh.push_back(std::make_unique<bench::Prepared>(floor.client, tra, sql));
        return fresh.back().get();
    };
    std::vector<bench::Prepared*> selects;
    ITransaction* all = floor.client.start(commitEach); // commitEach: the reads of sections that write nothing
    for (FloorSection& f : floor.sections) {
        ITransaction* tra = commitEach && f.insert ? floor.client.start(false) : all;
        for (FloorRead& r : f.reads)
            use(r.kept, all, r.sql.text)->rows(all, paramsOf(r.sql.markers));
        bench::Prepared* select = use(f.select, tra, f.selectSql.text);
        selects.push_back(select);
        select->rows(tra, paramsOf(f.selectSql.markers));
        if (f.insert) {
            const qlonglong last = use(f.draw, tra, f.drawSql)->rows(tra).at(0).value(0).toLongLong();
            bench::Prepared* insert = use(f.insert, tra, f.insertSql.text);
            const int key = int(f.columns.indexOf(f.table + QStringLiteral("_ID")));
            for (size_t n = 0; n < f.rows.size(); ++n) {
                QList<QByteArray> row = f.rows[n];
                row[key] = QByteArray::number(last - qlonglong(f.rows.size() - 1 - n));
                QList<QByteArray> params;
                for (const QString& name : std::as_const(f.insertSql.markers))
                    params << (name == QLatin1String("PASSPORT_ID") ? QByteArray::number(target)
                                                                   : row.value(int(f.columns.indexOf(name))));
                insert->execute(tra, params);
                ++*rows;
            }
        }
        if (tra != all)
            tra->commit(&st);
    }
    all->commit(&st);
    // Every section shown again, as the editor refreshes each frame.
    ITransaction* read = floor.client.start(true);
    for (size_t i = 0; i < floor.sections.size(); ++i)
        selects[i]->rows(read, paramsOf(floor.sections[i].selectSql.markers));
    read->commit(&st);
    const double ms = timer.nsecsElapsed() / 1e6;
    fresh.clear(); // apart, as the frames' freeing is
    return ms;
}

} // namespace

int run(int argc, char** argv);

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}

int run(int argc, char** argv)
{
    if (argc > 1)
        kRounds = std::max(1, std::atoi(argv[1]));
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;

    std::vector<double> opening, scripted, perSection, perWindow, widgets, withoutWidgets, freeing;
    int commits = 0, stored = 0, storedByScript = 0, storedPerSection = 0, storedPerWindow = 0;
    int rows = 0, scriptRows = 0, perSectionRows = 0, perWindowRows = 0;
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
        // What a new passport window must send: its statements prepared for the
        // passport (frames keep theirs while they show it and free them with it)
        // and a commit per section save.
        const int perWindowTarget = newPassport();
        perWindow.push_back(floorRound(*floor, perWindowTarget, true, true, &perWindowRows));
        storedPerWindow = storedRows(perWindowTarget);
        // Cheaper than any window can be: statements prepared once per process,
        // all in one transaction, and apart with a commit per section.
        const int target = newPassport();
        scripted.push_back(floorRound(*floor, target, false, false, &scriptRows));
        storedByScript = storedRows(target);
        const int perSectionTarget = newPassport();
        perSection.push_back(floorRound(*floor, perSectionTarget, true, false, &perSectionRows));
        storedPerSection = storedRows(perSectionTarget);
    }
    const Figures a = summarize(opening), b = summarize(scripted), w = summarize(widgets), o = summarize(withoutWidgets),
                  f = summarize(freeing), c = summarize(perSection), p = summarize(perWindow);
    const auto ratio = [](double program, double floor) { return floor > 0 ? program / floor : 0.0; };
    std::printf("New culture passport: %d section frames, %d rows created (%d rows by the floor), %d rounds\n",
                int(kFrames.size()), rows, scriptRows, kRounds);
    std::printf("  opening with the section frames   : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("    of which building the frames    : min %8.1f ms  median %8.1f ms  (widgets, no statement)\n", w.min,
                w.median);
    std::printf("    the rest (queries, rows, grid)  : min %8.1f ms  median %8.1f ms\n", o.min, o.median);
    std::printf("  closing: freeing the frames       : min %8.1f ms  median %8.1f ms  (apart, after the opening)\n", f.min,
                f.median);
    std::printf("  floor: the frames' statements and lookups by a minimal client,\n");
    std::printf("    prepared for the passport, %2d commits: min %8.1f ms  median %8.1f ms  (what a new window must send)\n",
                commits, p.min, p.median);
    std::printf("    prepared once per process, %2d commits: min %8.1f ms  median %8.1f ms\n", commits, c.min, c.median);
    std::printf("    prepared once per process, 1 commit : min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  ratio (median) to the window's floor : %.1f x  (%.1f x without building frames)\n",
                ratio(a.median, p.median), ratio(o.median, p.median));
    std::printf("  ratio to prepared once, %2d commits   : %.1f x  (%.1f x without building frames)\n", commits,
                ratio(a.median, c.median), ratio(o.median, c.median));
    std::printf("  ratio to prepared once, 1 commit     : %.1f x  (%.1f x without building frames)\n",
                ratio(a.median, b.median), ratio(o.median, b.median));
    std::printf("  rows stored: %d by the frames, %d, %d and %d by the floors\n", stored, storedPerWindow, storedPerSection,
                storedByScript);
    // The work that was timed: the frames made and stored every row, and each floor the same number.
    for (const int n : {stored, storedByScript, scriptRows, storedPerSection, perSectionRows, storedPerWindow, perWindowRows})
        if (rows == 0 || n != rows) {
            std::fprintf(stderr, "FAILED: the frames or a floor stored fewer rows than they should\n");
            return 1;
        }
    return 0;
}
