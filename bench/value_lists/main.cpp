// Prints, in one run on a copy of the demo database filled with 2,000 culture
// passports whose five value-list sections hold their rows and values:
//  1. the program: the five section frames of one passport opened (the rows with
//     their dictionary codes, the yes/no list, the display texts), every display
//     text read, one value posted in each and each section saved;
//  2. the floors: a minimal client (the Firebird OO API alone) sending the frames'
//     own statements in the frames' order and transactions: each frame's rows in
//     a read transaction of its own, the yes/no list and the section's columns
//     and indicators on a read transaction kept from round to round (as the data
//     module's), in each section the update of one row in a write transaction and
//     the rows read again in a new read transaction; the statements prepared for
//     the round (as a new window's frames prepare theirs) and prepared once per
//     process (the ratio the program is held to); and the same statements with
//     every save in one transaction;
// and the ratios of 1 to 2. Each round checks, by the engine's counts (records of
// the database's tables read, inserted, updated, deleted; transactions started),
// that both floors in the frames' transactions did what the program did; a floor
// that did less or more fails the run.
#include "bench/ProgramBench.h"
#include "bench/EngineCounts.h"
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "core/DataUnit.h"
#include "passport/DisplayResolver.h"
#include "passport/sections/SectionFactory.h"
#include "passport/sections/ValueList.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using bench::Figures;
using bench::elapsedMs;
using bench::summarize;

constexpr int kPassports = 2000;
// 7 rounds unless the command line names another count (a longer run to profile).
int kRounds = 7;
const QStringList kFrames = {"TS11_CULTFrame", "TS12_CULTFrame", "TS13_CULTFrame", "TS14_CULTFrame", "TS16_CULTFrame"};

void fill(int org)
{
    QString inserts;
    for (const QString& cls : kFrames) {
        const QString t = TFRGridBaseFrame::SectionNameOf(cls);
        inserts += QStringLiteral(
                       "  insert into %1 (%1_ID, POK_NAME, NUM_ROW, PASSPORT_ID, POK_VAL, FIXED, ORDR, POK_VERSION, TABLE_VERSION) "
                       "    select gen_id(GEN_%1_ID, 1), p.NAME, p.STR_NUM, :pid, '1', p.TITLE, p.\"ORDER\", p.\"VERSION\", p.TABLE_VER "
                       "    from TBL_POK p join TBL_RAZDEL_TABLES t on t.TABLE_VERSION = p.TABLE_VER "
                       "    join TBL_RAZDEL r on r.RAZDEL_VER = t.RAZDEL_VER where r.NAME_SYS = '%1'; ")
                       .arg(t);
    }
    Data->Db->executeImmediate(QStringLiteral("execute block as declare i integer = 0; declare pid bigint; begin "
                                              "while (i < %1) do begin "
                                              "  pid = gen_id(GEN_PASSPORTS_ID, 1); "
                                              "  insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (:pid, %2, 2013, 1); "
                                              "%3"
                                              "  i = i + 1; "
                                              "end end")
                                   .arg(kPassports)
                                   .arg(org)
                                   .arg(inserts));
}

// The floor: a minimal client that sends the frames' own statements (their texts
// read from the frames before anything is timed) in the frames' order and
// transactions. Each frame opens: its rows in a read transaction of its own, the
// yes/no list, the section's columns and indicators on a read transaction kept
// from round to round (as the data module's). Each frame saves: its row's update
// in a write transaction committed, its read transaction committed and its rows
// read in a new one. The window closes: the read transactions end.
struct FloorSection {
    QString table;
    QString selectSql, modifySql;
    std::unique_ptr<bench::Prepared> select, modify;
    QStringList modifyParams; // the update's parameters by field name (OLD_ for the key's old value)
    std::vector<std::unique_ptr<bench::Prepared>> metadata; // the section's columns and indicators
    QList<QByteArray> meta; // their parameters: the section's name (and its table version)
};

struct Floor {
    bench::RawClient client;
    QString listSql;
    std::unique_ptr<bench::Prepared> list;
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

// The statements as the frames hold them, prepared once on the client.
void prepareFloor(Floor& floor, int passport)
{
    QStringList listSql;
    QList<QPair<QString, db::fb::ParsedSql>> sections;
    QList<db::fb::ParsedSql> modifies;
    QList<QList<QByteArray>> metas;
    QList<bool> byTable;
    {
        QWidget window;
        for (const QString& cls : kFrames) {
            std::unique_ptr<TValueListFrame> f(static_cast<TValueListFrame*>(CreateSectionFrame(cls, &window)));
            f->Open(passport);
            listSql << f->ListQuery->sql();
            sections.append({f->GetSectionName(), db::fb::parseNamedParams(f->Query->sql())});
            modifies << db::fb::parseNamedParams(f->UpdSQL->modifySQL);
            byTable << (f->MetaTableVersion() != 0);
            metas << QList<QByteArray>{bench::toConnectionText(f->MetaSectionName())};
            if (byTable.back())
                metas.back() << QByteArray::number(f->MetaTableVersion());
        }
    }
    listSql.removeDuplicates();
    Firebird::ITransaction* tra = floor.client.start(true);
    floor.listSql = db::fb::parseNamedParams(listSql.value(0)).text;
    floor.list = std::make_unique<bench::Prepared>(floor.client, tra, floor.listSql);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        FloorSection f;
        f.table = sections[i].first;
        f.selectSql = sections[i].second.text;
        f.modifySql = modifies[i].text;
        f.select = std::make_unique<bench::Prepared>(floor.client, tra, f.selectSql);
        f.modify = std::make_unique<bench::Prepared>(floor.client, tra, f.modifySql);
        f.modifyParams = modifies[i].markers;
        for (const QString& sql : {bench::sectionColumnsSql(byTable[i]), bench::sectionIndicatorsSql(byTable[i])})
            f.metadata.push_back(std::make_unique<bench::Prepared>(floor.client, tra, db::fb::parseNamedParams(sql).text));
        f.meta = metas[i];
        floor.sections.push_back(std::move(f));
    }
    tra->commit(&floor.client.status());
    floor.kept = floor.client.start(true);
}

// The frames' work by the floor: every section's rows with the list's names shown,
// then in each section the row of ORDR 0 updated (every column by the key, as the
// update object writes it) and the section read again. asFrames: in the frames'
// transactions; otherwise all in one. prepareEach: the frames' own statements
// prepared for this round (as a passport window's new frames prepare theirs; the
// list and the metadata stay kept by the read transaction, as the program keeps
// them), otherwise the ones kept from the start. *shownOut: the characters shown.
double floorRound(Floor& floor, int passport, int round, bool asFrames, bool prepareEach, qsizetype* shownOut)
{
    using Firebird::ITransaction;
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    const QList<QByteArray> id = {QByteArray::number(passport)};
    QElapsedTimer t;
    t.start();
    ITransaction* one = asFrames ? nullptr : floor.client.start(false);
    ITransaction* lists = asFrames ? floor.kept : one;
    const auto begin = [&](bool readOnly) { return asFrames ? floor.client.start(readOnly) : one; };
    const auto end = [&](ITransaction* tra) {
        if (asFrames)
            tra->commit(&st);
    };
    std::vector<std::unique_ptr<bench::Prepared>> fresh; // this round's statements, freed after it
    const auto use = [&](std::unique_ptr<bench::Prepared>& kept, ITransaction* tra, const QString& sql) {
        if (!prepareEach)
            return kept.get();
        fresh.push_back(std::make_unique<bench::Prepared>(floor.client, tra, sql));
        return fresh.back().get();
    };
    QHash<QByteArray, QByteArray> names;
    qsizetype shown = 0;
    std::vector<bench::Prepared*> selects;
    std::vector<ITransaction*> reading; // each frame's read transaction
    std::vector<std::vector<QList<QByteArray>>> rows;
    for (FloorSection& f : floor.sections) {
        reading.push_back(begin(true));
        selects.push_back(use(f.select, reading.back(), f.selectSql));
        rows.push_back(selects.back()->rows(reading.back(), id));
        for (const QList<QByteArray>& r : floor.list->rows(lists))
            names.insert(r.value(0), r.value(1));
        for (auto& q : f.metadata)
            q->rows(lists, f.meta);
    }
    for (size_t i = 0; i < floor.sections.size(); ++i) {
        const QStringList& columns = selects[i]->columns();
        const int value = int(columns.indexOf(QStringLiteral("POK_VAL"))), code = int(columns.indexOf(QStringLiteral("SPRAV_CODE")));
        for (const QList<QByteArray>& r : rows[i])
            shown += QString::fromUtf8(r.value(code).isNull() ? r.value(value) : names.value(r.value(value))).size();
    }
    for (size_t i = 0; i < floor.sections.size(); ++i) {
        FloorSection& f = floor.sections[i];
        const QStringList& columns = selects[i]->columns();
        const int ordr = int(columns.indexOf(QStringLiteral("ORDR")));
        for (const QList<QByteArray>& r : rows[i]) {
            if (r.value(ordr) != "0")
                continue;
            QList<QByteArray> row = r;
            row[columns.indexOf(QStringLiteral("POK_VAL"))] = QByteArray::number(round + 1);
            QList<QByteArray> params;
            for (const QString& name : std::as_const(f.modifyParams)) {
                const bool old = name.startsWith(QLatin1String("OLD_"));
                const int c = int(columns.indexOf(old ? name.mid(4) : name));
                params << (c < 0 ? QByteArray() : old ? r.value(c) : row.value(c));
            }
            ITransaction* tra = begin(false);
            use(f.modify, tra, f.modifySql)->execute(tra, params);
            end(tra);
        }
        // Read again after the save, in a new read transaction.
        end(reading[i]);
        reading[i] = begin(true);
        selects[i]->rows(reading[i], id);
    }
    // The window closes.
    for (ITransaction* tra : reading)
        end(tra);
    if (one)
        one->commit(&st);
    fresh.clear(); // freed with the round, as the program's window frees its frames
    *shownOut = shown;
    return elapsedMs(t);
}

int storedSaves(int passport, int value)
{
    int n = 0;
    for (const QString& cls : kFrames)
        if (bench::value(QStringLiteral("select POK_VAL from %1 where PASSPORT_ID = %2 and ORDR = 0")
                             .arg(TFRGridBaseFrame::SectionNameOf(cls))
                             .arg(passport))
                .toString() == QString::number(value))
            ++n;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        kRounds = std::max(1, std::atoi(argv[1]));
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int org = bench::value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 4)").arg(org));
    fill(org);
    const int passport = bench::value(QStringLiteral("select max(PASSPORT_ID) from PASSPORTS")).toInt();
    int savedSections = 0, floorSaved = 0;
    Floor floor(program.dbPath);
    prepareFloor(floor, passport);

    std::vector<double> programMs, buildingMs, windowMs, floorMs, oneTransactionMs;
    qsizetype programShown = 0, windowShown = 0, floorShown = 0, oneTransactionShown = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bench::EngineCounts programBefore = bench::programCounts();
        QElapsedTimer t;
        t.start();
        qsizetype shown = 0;
        double building = 0;
        {
            QWidget window;
            std::vector<TFRGridBaseFrame*> frames;
            for (const QString& cls : kFrames) {
                QElapsedTimer b;
                b.start();
                auto* f = static_cast<TFRGridBaseFrame*>(CreateSectionFrame(cls, &window));
                building += elapsedMs(b);
                f->Open(passport);
                frames.push_back(f);
            }
            for (TFRGridBaseFrame* f : frames) {
                const db::Field& display = f->Query->field(QStringLiteral("POK_VAL_CALC"));
                for (int row = 0; row < f->Query->recordCount(); ++row)
                    shown += f->Query->rowDisplayText(row, display.index()).size();
                f->Query->locate(QStringLiteral("ORDR"), {0});
                f->Query->edit();
                f->Query->field(QStringLiteral("POK_VAL")).setAsString(QString::number(round + 1));
                f->SaveActionExecute();
            }
        }
        programMs.push_back(elapsedMs(t));
        const bench::EngineCounts programSide = bench::programCounts() - programBefore;
        buildingMs.push_back(building);
        programShown = shown;
        // What the frames saved is there before the floor writes its values.
        savedSections += storedSaves(passport, round + 1);
        // Both floors in the frames' transactions checked against the program's
        // round: the engine's counts of records read and written and of transactions.
        bench::EngineCounts floorBefore = bench::clientCounts(floor.client);
        windowMs.push_back(floorRound(floor, passport, 100 + round, true, true, &windowShown));
        const bench::EngineCounts windowSide = bench::clientCounts(floor.client) - floorBefore;
        floorSaved += storedSaves(passport, 101 + round);
        floorBefore = bench::clientCounts(floor.client);
        floorMs.push_back(floorRound(floor, passport, 200 + round, true, false, &floorShown));
        const bench::EngineCounts floorSide = bench::clientCounts(floor.client) - floorBefore;
        floorSaved += storedSaves(passport, 201 + round);
        if (round == 0)
            std::printf("  round 0: the program %s\n", qPrintable(programSide.text()));
        bench::checkSameWork(QStringLiteral("round %1, the floor with its statements prepared for the window").arg(round),
                             programSide, windowSide);
        bench::checkSameWork(QStringLiteral("round %1, the floor prepared once per process").arg(round), programSide, floorSide);
        oneTransactionMs.push_back(floorRound(floor, passport, 300 + round, false, false, &oneTransactionShown));
        floorSaved += storedSaves(passport, 301 + round);
    }
    const Figures a = summarize(programMs), w = summarize(buildingMs), p = summarize(windowMs), b = summarize(floorMs),
                  c = summarize(oneTransactionMs);
    const auto ratio = [](double program, double floor) { return floor > 0 ? program / floor : 0.0; };
    std::printf("Five value-list sections of one culture passport among %d, %d rounds\n", kPassports, kRounds);
    std::printf("  open, show and save by the frames          : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("    of which building the frames             : min %8.1f ms  median %8.1f ms  (widgets, no statement)\n",
                w.min, w.median);
    std::printf("  floor: the frames' statements, a minimal client, a commit per section save as the frames save:\n");
    std::printf("    prepared for the window, as new frames   : min %8.1f ms  median %8.1f ms\n", p.min, p.median);
    std::printf("    prepared once per process                : min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("    prepared once, every save in one commit  : min %8.1f ms  median %8.1f ms\n", c.min, c.median);
    std::printf("  ratio (median) to the window's floor       : %8.1f  (%.1f without building frames)\n",
                ratio(a.median, p.median), ratio(a.median - w.median, p.median));
    std::printf("  ratio to prepared once                     : %8.1f  (%.1f without building frames)\n",
                ratio(a.median, b.median), ratio(a.median - w.median, b.median));
    std::printf("  ratio to prepared once, one commit         : %8.1f  (%.1f without building frames)\n",
                ratio(a.median, c.median), ratio(a.median - w.median, c.median));
    std::printf("  shown: %lld characters by the frames, %lld, %lld and %lld by the floors; section saves stored: %d of %d by "
                "the frames, %d of %d by the floors\n",
                static_cast<long long>(programShown), static_cast<long long>(windowShown), static_cast<long long>(floorShown),
                static_cast<long long>(oneTransactionShown), savedSections, int(kRounds * kFrames.size()), floorSaved,
                int(3 * kRounds * kFrames.size()));
    // The work that was timed: every display text shown by all, every save stored.
    if (programShown == 0 || windowShown == 0 || floorShown == 0 || oneTransactionShown == 0
        || savedSections != kRounds * kFrames.size() || floorSaved != 3 * kRounds * kFrames.size()) {
        std::fprintf(stderr, "FAILED: the frames or the floor did less than they should\n");
        return 1;
    }
    return bench::exitStatus();
}
