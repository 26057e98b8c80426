// Prints, in one run on a copy of the demo database:
//  1. opening a new passport of the culture branch (the branch with the most
//     sections) as the passport editor does: every section frame of its tabs
//     created, opened on the passport (each indicator row inserted and posted,
//     each section's rows committed) and refreshed; building the frames and
//     freeing them afterwards (closing the passport) are printed apart;
//  2. the floors: a minimal client (the Firebird OO API alone) sending the frames'
//     own statements in the frames' order and transactions (each frame's rows in a
//     read transaction of its own, its lists on one kept from round to round as the
//     data module's, the section's metadata, the new rows' keys and inserts in a
//     write transaction per section, section 5's article codes, every frame read
//     again): prepared for the passport as a new window's frames prepare theirs,
//     and prepared once per process (the ratio the program is held to); and,
//     cheaper than any window can be, the same statements in one transaction.
// Each round checks, by the engine's counts (records of the database's tables
// read, inserted, updated, deleted; transactions started), that both floors in
// the frames' transactions did what the program did; a floor that did less or
// more fails the run.
#include "bench/ProgramBench.h"
#include "bench/EngineCounts.h"
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "passport/sections/ObjectList.h"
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
// own statements, their texts read from the frames before anything is timed, in
// the frames' order and transactions. Per section frame: its rows read in a read
// transaction of its own; its lists on a read transaction kept from round to round
// (as the data module's), an object list's owners before its rows; the section's
// columns and, unless rows come per object, its indicators; the new rows' keys
// drawn in one generator call and one insert per row (the update object's
// statement) in a write transaction committed; the title's organisation read
// again after its rows are saved; section 5's article codes in a transaction of
// their own, its rows read again. Then every frame's rows read again in a new
// read transaction, its old one committed; the last ones are committed apart (as
// the frames' freeing is).
struct FloorRead {
    db::fb::ParsedSql sql;
    std::unique_ptr<bench::Prepared> kept;
};

struct FloorSection {
    QString table;
    db::fb::ParsedSql selectSql, insertSql;
    QString drawSql;
    std::unique_ptr<bench::Prepared> select, draw, insert; // kept from round to round
    std::vector<FloorRead> owners, lists; // the frame's lists: owners before its rows, the rest after
    int orgAgain = -1;                    // the list read again after the rows are saved
    bool refreshOwners = false;           // an object list that reads its owners again on a refresh
    std::vector<FloorRead> metadata;      // the section's columns (and indicators), kept by the read transaction
    QList<QByteArray> meta;               // their parameters: the section's name (and its table version)
    std::unique_ptr<FloorRead> articleCodes; // section 5's update of its rows' codes
    std::vector<QList<QByteArray>> rows;     // the rows the frames made, as texts
    QStringList columns;
};

struct Floor {
    bench::RawClient client;
    std::vector<FloorSection> sections;
    Firebird::ITransaction* kept = nullptr; // the lists' read transaction, as the data module's
    explicit Floor(const QString& path)
        : client(path)
    {
    }
    ~Floor()
    {
        if (kept)
            kept->commit(&client.status());
    }
};

// Reads the frames' statements and the rows they made for the passport source.
void prepareFloor(Floor& floor, int source)
{
    {
        QWidget host;
        for (const QString& cls : kFrames) {
            std::unique_ptr<TBaseFrame> f(CreateSectionFrame(cls, &host));
            f->Open(source);
            const int rows = value(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2").arg(f->GetSectionName()).arg(source)).toInt();
            auto* grid = static_cast<TFRGridBaseFrame*>(f.get());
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
                if (ds == f->Query || !sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                    continue;
                const bool owners = ds->objectName() == QLatin1String("MasterQuery");
                if (ds->objectName() == QLatin1String("OrgQuery"))
                    section.orgAgain = int(section.lists.size());
                (owners ? section.owners : section.lists).push_back(FloorRead{db::fb::parseNamedParams(sql), nullptr});
            }
            const bool byTable = grid->MetaTableVersion() != 0;
            section.meta = {bench::toConnectionText(grid->MetaSectionName())};
            if (byTable)
                section.meta << QByteArray::number(grid->MetaTableVersion());
            section.metadata.push_back(FloorRead{db::fb::parseNamedParams(bench::sectionColumnsSql(byTable)), nullptr});
            if (auto* objects = qobject_cast<TObjectListFrame*>(grid))
                section.refreshOwners = objects->Policy().RefreshReloadsList;
            else // rows per object come with the objects
                section.metadata.push_back(FloorRead{db::fb::parseNamedParams(bench::sectionIndicatorsSql(byTable)), nullptr});
            if (section.table == QLatin1String("S5"))
                section.articleCodes = std::make_unique<FloorRead>(FloorRead{db::fb::parseNamedParams(bench::articleCodesSql()), nullptr});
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
        // Section 5's frame makes its rows without the articles' codes and writes
        // them after (the rows read here carry them already).
        if (const int code = int(f.columns.indexOf(QStringLiteral("ARTICLE_CODE"))); code >= 0 && f.articleCodes)
            for (QList<QByteArray>& row : f.rows)
                row[code] = QByteArray();
        for (auto* reads : {&f.owners, &f.lists, &f.metadata})
            for (FloorRead& r : *reads)
                r.kept = std::make_unique<bench::Prepared>(floor.client, tra, r.sql.text);
        if (f.articleCodes)
            f.articleCodes->kept = std::make_unique<bench::Prepared>(floor.client, tra, f.articleCodes->sql.text);
        if (!f.drawSql.isEmpty() && !f.rows.empty()) {
            f.draw = std::make_unique<bench::Prepared>(floor.client, tra, f.drawSql);
            f.insert = std::make_unique<bench::Prepared>(floor.client, tra, f.insertSql.text);
        } else {
            f.drawSql.clear();
        }
    }
    tra->commit(&floor.client.status());
    floor.kept = floor.client.start(true);
}

// The passport target written by the floor. asFrames: in the frames' transactions
// (otherwise all in one transaction, cheaper than any window can be); prepareEach:
// the frames' own statements prepared for the passport, as a new window's frames
// prepare theirs (the section metadata and the dictionary lists stay kept by the
// read transaction, as the program keeps them). *rows: the rows inserted. The
// time taken.
double floorRound(Floor& floor, int target, bool asFrames, bool prepareEach, int* rows)
{
    using Firebird::ITransaction;
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    *rows = 0;
    QElapsedTimer timer;
    timer.start();
    const QByteArray id = QByteArray::number(target);
    const auto paramsOf = [&](const QStringList& markers) {
        QList<QByteArray> params;
        for (const QString& name : markers)
            params << (name == QLatin1String("ID") || name == QLatin1String("PASSPORT_ID") ? id : QByteArray());
        return params;
    };
    std::vector<std::unique_ptr<bench::Prepared>> fresh; // this passport's statements, freed with it
    const auto use = [&](std::unique_ptr<bench::Prepared>& kept, ITransaction* tra, const QString& sql) {
        if (!prepareEach)
            return kept.get();
        fresh.push_back(std::make_unique<bench::Prepared>(floor.client, tra, sql));
        return fresh.back().get();
    };
    ITransaction* one = asFrames ? nullptr : floor.client.start(false);
    ITransaction* lists = asFrames ? floor.kept : one;
    const auto begin = [&](bool readOnly) { return asFrames ? floor.client.start(readOnly) : one; };
    const auto end = [&](ITransaction* t) {
        if (asFrames)
            t->commit(&st);
    };
    std::vector<bench::Prepared*> selects;
    std::vector<std::vector<bench::Prepared*>> owners;
    std::vector<ITransaction*> reading; // each frame's read transaction
    for (FloorSection& f : floor.sections) {
        std::vector<bench::Prepared*> listsUsed;
        owners.emplace_back();
        for (FloorRead& r : f.owners) {
            owners.back().push_back(use(r.kept, lists, r.sql.text));
            owners.back().back()->rows(lists, paramsOf(r.sql.markers));
        }
        ITransaction* read = begin(true);
        bench::Prepared* select = use(f.select, read, f.selectSql.text);
        selects.push_back(select);
        select->rows(read, paramsOf(f.selectSql.markers));
        for (FloorRead& r : f.lists) {
            // A dictionary list (no parameters) is kept by the read transaction.
            listsUsed.push_back(r.sql.markers.isEmpty() ? r.kept.get() : use(r.kept, lists, r.sql.text));
            listsUsed.back()->rows(lists, paramsOf(r.sql.markers));
        }
        for (FloorRead& r : f.metadata)
            r.kept->rows(lists, f.meta);
        if (f.insert) {
            ITransaction* tra = begin(false);
            const qlonglong last = use(f.draw, tra, f.drawSql)->rows(tra).at(0).value(0).toLongLong();
            bench::Prepared* insert = use(f.insert, tra, f.insertSql.text);
            const int key = int(f.columns.indexOf(f.table + QStringLiteral("_ID")));
            for (size_t n = 0; n < f.rows.size(); ++n) {
                QList<QByteArray> row = f.rows[n];
                row[key] = QByteArray::number(last - qlonglong(f.rows.size() - 1 - n));
                QList<QByteArray> params;
                for (const QString& name : std::as_const(f.insertSql.markers))
                    params << (name == QLatin1String("PASSPORT_ID") ? id : row.value(int(f.columns.indexOf(name))));
                insert->execute(tra, params);
                ++*rows;
            }
            end(tra);
        }
        if (f.orgAgain >= 0)
            listsUsed[size_t(f.orgAgain)]->rows(lists, paramsOf(f.lists[size_t(f.orgAgain)].sql.markers));
        if (f.articleCodes) {
            ITransaction* tra = begin(false);
            use(f.articleCodes->kept, tra, f.articleCodes->sql.text)->execute(tra, paramsOf(f.articleCodes->sql.markers));
            end(tra);
            end(read);
            read = begin(true);
            select->rows(read, paramsOf(f.selectSql.markers));
        }
        reading.push_back(read);
    }
    // Every section shown again, as the editor refreshes each frame.
    for (size_t i = 0; i < floor.sections.size(); ++i) {
        if (floor.sections[i].refreshOwners)
            for (size_t k = 0; k < owners[i].size(); ++k)
                owners[i][k]->rows(lists, paramsOf(floor.sections[i].owners[k].sql.markers));
        end(reading[i]);
        reading[i] = begin(true);
        selects[i]->rows(reading[i], paramsOf(floor.sections[i].selectSql.markers));
    }
    if (one)
        one->commit(&st);
    const double ms = timer.nsecsElapsed() / 1e6;
    // Apart, as the frames' freeing is: their read transactions end, their statements go.
    if (asFrames)
        for (ITransaction* t : reading)
            t->commit(&st);
    fresh.clear();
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
    int stored = 0, storedByScript = 0, storedPerSection = 0, storedPerWindow = 0;
    int rows = 0, scriptRows = 0, perSectionRows = 0, perWindowRows = 0;
    std::unique_ptr<Floor> floor;
    for (int round = 0; round < kRounds; ++round) {
        const int passport = newPassport();
        const bench::EngineCounts programBefore = bench::programCounts();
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
        const bench::EngineCounts programSide = bench::programCounts() - programBefore;
        stored = storedRows(passport);

        if (!floor) {
            // The frames' statements and rows, read from the first passport they made.
            floor = std::make_unique<Floor>(program.dbPath);
            prepareFloor(*floor, passport);
        }
        // What a new passport window must send: its statements prepared for the
        // passport (frames keep theirs while they show it and free them with it)
        // and a commit per section save.
        // Each of the two checked against the program's round: the engine's counts of
        // records read and written and of transactions started.
        const int perWindowTarget = newPassport();
        bench::EngineCounts floorBefore = bench::clientCounts(floor->client);
        perWindow.push_back(floorRound(*floor, perWindowTarget, true, true, &perWindowRows));
        const bench::EngineCounts perWindowSide = bench::clientCounts(floor->client) - floorBefore;
        storedPerWindow = storedRows(perWindowTarget);
        // Cheaper than any window can be: statements prepared once per process,
        // all in one transaction, and apart with a commit per section.
        const int target = newPassport();
        scripted.push_back(floorRound(*floor, target, false, false, &scriptRows));
        storedByScript = storedRows(target);
        const int perSectionTarget = newPassport();
        floorBefore = bench::clientCounts(floor->client);
        perSection.push_back(floorRound(*floor, perSectionTarget, true, false, &perSectionRows));
        const bench::EngineCounts perSectionSide = bench::clientCounts(floor->client) - floorBefore;
        storedPerSection = storedRows(perSectionTarget);
        if (round == 0)
            std::printf("  round 0: the program %s\n", qPrintable(programSide.text()));
        bench::checkSameWork(QStringLiteral("round %1, the floor with its statements prepared for the passport").arg(round),
                             programSide, perWindowSide);
        bench::checkSameWork(QStringLiteral("round %1, the floor prepared once per process").arg(round), programSide,
                             perSectionSide);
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
    std::printf("    in the frames' transactions, prepared for the passport: min %8.1f ms  median %8.1f ms  (what a new window "
                "must send)\n",
                p.min, p.median);
    std::printf("    in the frames' transactions, prepared once per process: min %8.1f ms  median %8.1f ms\n", c.min, c.median);
    std::printf("    prepared once per process, 1 commit : min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  ratio (median) to the window's floor : %.1f x  (%.1f x without building frames)\n",
                ratio(a.median, p.median), ratio(o.median, p.median));
    std::printf("  ratio to prepared once, the frames' transactions: %.1f x  (%.1f x without building frames)\n",
                ratio(a.median, c.median), ratio(o.median, c.median));
    std::printf("  ratio to prepared once, 1 commit     : %.1f x  (%.1f x without building frames)\n",
                ratio(a.median, b.median), ratio(o.median, b.median));
    std::printf("  rows stored: %d by the frames, %d, %d and %d by the floors\n", stored, storedPerWindow, storedPerSection,
                storedByScript);
    // The work that was timed: the frames made and stored every row, and each floor the same number.
    for (const int n : {stored, storedByScript, scriptRows, storedPerSection, perSectionRows, storedPerWindow, perWindowRows})
        bench::check(rows > 0 && n == rows, QStringLiteral("the frames and every floor stored the %1 rows").arg(rows));
    return bench::exitStatus();
}
