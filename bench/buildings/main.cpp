// Prints, in one run on a copy of the demo database whose OKOF dictionary is
// filled up to 20,000 entries and whose passport has one building with all its
// rows, the code row naming one of the new entries and the other dictionary rows
// filled:
//  1. the program: the buildings section opened on the passport (the frame with
//     its eight editors, the building's rows with their dictionary codes, the
//     display texts from the open dictionaries) and every display text read;
//  2. the floor: a minimal client (the Firebird OO API alone) sending the frame's
//     own statements, each prepared once per process: the building list and the
//     yes/no list and the section's columns in a long read transaction (as the data
//     module's), the building's rows in a read transaction of their own, and the
//     display texts looked up in the dictionaries held in memory (read once before
//     anything is timed, as the data module holds them after start-up);
// and the ratio of 1 to 2. Each round checks, by the engine's counts (records of
// the database's tables read, inserted, updated, deleted; transactions started),
// that both floors did what the frame did; a floor that did less or more fails
// the run.
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "core/DataUnit.h"
#include "passport/sections/S8FrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/Transaction.h"
#include "platform/ui/GridTexts.h"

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

constexpr int kOkof = 20000;
// 9 rounds unless the command line names another count.
int kRounds = 9;

int fill()
{
    const int present = bench::value(QStringLiteral("select count(*) from TBL_OKOF")).toInt();
    Data->Db->executeImmediate(QStringLiteral("execute block as declare i integer = 0; begin "
                                              "while (i < %1) do begin "
                                              "  insert into TBL_OKOF (ID, NAME) values (900000000 + :i, 'Объект основных фондов ' || :i); "
                                              "  i = i + 1; "
                                              "end end")
                                   .arg(kOkof - present));
    const int org = bench::value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    const int passport = bench::value(QStringLiteral("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database")).toInt();
    const qlonglong building = bench::value(QStringLiteral("select gen_id(GEN_BULDINGS_ID, 1) from rdb$database")).toLongLong();
    Data->Db->executeImmediate(
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 2)").arg(org));
    Data->Db->executeImmediate(
        QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (%1, %2, 2013, 1)").arg(passport).arg(org));
    Data->Db->executeImmediate(
        QStringLiteral("insert into BUILDINGS (BUILDING_ID, PASSPORT_ID, BUILDING_NAME, ORDR) values (%1, %2, 'Корпус', 0)")
            .arg(building)
            .arg(passport));
    // Every row with a value its editor would store: the code row one of the new entries.
    Data->Db->executeImmediate(
        QStringLiteral("insert into S8 (S8_ID, PASSPORT_ID, BUILDING_ID, POK_NAME, NUM_ROW, ORDR, FIXED, POK_VERSION, TABLE_VERSION, POK_VAL) "
                       "select gen_id(GEN_S8_ID, 1), %1, %2, p.NAME, p.STR_NUM, p.\"ORDER\", p.TITLE, p.\"VERSION\", p.TABLE_VER, "
                       "case when p.\"ORDER\" = 2 then '%3' when p.\"ORDER\" in (3, 4) then '01.01.1985' "
                       "when p.\"ORDER\" = 0 then 'Учебный корпус' else '1' end "
                       "from TBL_POK p where p.TABLE_VER = 11420")
            .arg(passport)
            .arg(building)
            .arg(900000000 + kOkof / 2));
    // The data module's dictionary as the program holds it after start-up.
    Data->OKOFQuery->close();
    Data->OKOFQuery->open();
    return passport;
}

// The floor: the frame's statements, their texts read from a frame before anything
// is timed (the section's columns as the grid frame builds that statement), each
// prepared once on a minimal client; the dictionaries the display texts come from,
// by their code, read once into memory.
struct Floor {
    bench::RawClient client;
    Firebird::ITransaction* longRead = nullptr; // the data module's read transaction
    QString buildingsSql, rowsSql, yesNoSql, columnsSql;
    std::unique_ptr<bench::Prepared> buildings, rows, yesNo, columns;
    QHash<int, QHash<QByteArray, QByteArray>> names; // code -> (ID -> NAME)
    explicit Floor(const QString& path)
        : client(path)
    {
    }
    ~Floor()
    {
        if (longRead)
            longRead->commit(&client.status());
    }
};

void prepareFloor(Floor& floor, int passport)
{
    QString buildingsSql, rowsSql, yesNoSql;
    {
        QWidget window;
        std::unique_ptr<TS8Frame> f(static_cast<TS8Frame*>(CreateSectionFrame(QStringLiteral("TS8Frame"), &window)));
        f->Open(passport);
        buildingsSql = f->MasterQuery->sql();
        rowsSql = f->Query->sql();
        yesNoSql = f->YesNoQuery->sql();
    }
    const QString columnsSql = bench::sectionColumnsSql();
    floor.longRead = floor.client.start(true);
    const auto prepare = [&](const QString& sql) {
        return std::make_unique<bench::Prepared>(floor.client, floor.longRead, db::fb::parseNamedParams(sql).text);
    };
    floor.buildingsSql = db::fb::parseNamedParams(buildingsSql).text;
    floor.rowsSql = db::fb::parseNamedParams(rowsSql).text;
    floor.yesNoSql = db::fb::parseNamedParams(yesNoSql).text;
    floor.columnsSql = db::fb::parseNamedParams(columnsSql).text;
    floor.buildings = prepare(buildingsSql);
    floor.rows = prepare(rowsSql);
    floor.yesNo = prepare(yesNoSql);
    floor.columns = prepare(columnsSql);
    const QList<QPair<int, db::Dataset*>> lists = {{5, Data->TITLEDEEDQuery},     {6, Data->TITLEKINDQuery},
                                                   {7, Data->BUILDINGTYPEQuery},  {8, Data->RESOURCEKINDQuery},
                                                   {20, Data->OKOFQuery}};
    for (const auto& [code, list] : lists) {
        bench::Prepared q(floor.client, floor.longRead, list->sql());
        const int id = int(q.columns().indexOf(QStringLiteral("ID"))), name = int(q.columns().indexOf(QStringLiteral("NAME")));
        QHash<QByteArray, QByteArray>& map = floor.names[code];
        for (const QList<QByteArray>& r : q.rows(floor.longRead))
            if (!map.contains(r.value(id)))
                map.insert(r.value(id), r.value(name));
    }
}

// One building shown by the floor: the list, the first building's rows, the yes/no
// list and the section's columns; *shown: the characters of the display texts,
// *rowCount: the rows shown. prepareEach: the frame's own statements prepared for
// this opening and freed after it, as a new frame's are; otherwise those kept
// from the start.
// The time taken.
double floorRound(Floor& floor, int passport, bool prepareEach, qsizetype* shown, int* rowCount)
{
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<bench::Prepared>> fresh;
    const auto use = [&](std::unique_ptr<bench::Prepared>& kept, const QString& sql) {
        if (!prepareEach)
            return kept.get();
        fresh.push_back(std::make_unique<bench::Prepared>(floor.client, floor.longRead, sql));
        return fresh.back().get();
    };
    const QByteArray id = QByteArray::number(passport);
    // The yes/no list and the columns run in the data module's read transaction,
    // which keeps their statements from one opening to the next; the frame's own
    // statements (the building list, the rows) are prepared again for a new frame.
    const std::vector<QList<QByteArray>> buildings = use(floor.buildings, floor.buildingsSql)->rows(floor.longRead, {id});
    Firebird::ITransaction* read = floor.client.start(true);
    bench::Prepared* rowsQuery = use(floor.rows, floor.rowsSql);
    const std::vector<QList<QByteArray>> rows = rowsQuery->rows(read, {id, buildings.at(0).value(0)});
    QHash<QByteArray, QByteArray>& yesNo = floor.names[3];
    yesNo.clear();
    for (const QList<QByteArray>& r : floor.yesNo->rows(floor.longRead))
        yesNo.insert(r.value(0), r.value(1).trimmed()); // a CHAR of literals, shown without its padding
    floor.columns->rows(floor.longRead, {QByteArrayLiteral("S8")});
    read->commit(&st);
    const QStringList columns = rowsQuery->columns();
    const int value = int(columns.indexOf(QStringLiteral("POK_VAL"))), code = int(columns.indexOf(QStringLiteral("SPRAV_CODE")));
    *shown = 0;
    for (const QList<QByteArray>& r : rows) {
        const QByteArray v = r.value(value);
        if (r.value(code).isNull())
            *shown += ui::localeNumberText(bench::fromConnectionText(v)).size();
        else
            *shown += bench::fromConnectionText(floor.names.value(r.value(code).toInt()).value(v.trimmed())).size();
    }
    *rowCount = int(rows.size());
    fresh.clear();
    return elapsedMs(t);
}

} // namespace

int run(int argc, char** argv)
{
    if (argc > 1)
        kRounds = std::max(1, std::atoi(argv[1]));
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int passport = fill();
    Floor floor(program.dbPath);
    prepareFloor(floor, passport);

    std::vector<double> programMs, floorMs, openingFloorMs;
    qsizetype programShown = 0, floorShown = 0, openingShown = 0;
    int programRows = 0, floorRows = 0, openingRows = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bench::EngineCounts programBefore = bench::programCounts();
        QElapsedTimer t;
        t.start();
        qsizetype shown = 0;
        {
            QWidget window;
            auto* f = static_cast<TFRGridBaseFrame*>(CreateSectionFrame(QStringLiteral("TS8Frame"), &window));
            f->Open(passport);
            const db::Field& display = f->Query->field(QStringLiteral("POK_VAL_CALC"));
            for (int row = 0; row < f->Query->recordCount(); ++row)
                shown += f->Query->rowDisplayText(row, display.index()).size();
            programRows = f->Query->recordCount();
        }
        programMs.push_back(elapsedMs(t));
        const bench::EngineCounts programSide = bench::programCounts() - programBefore;
        programShown = shown;
        // Both floors checked against the program's opening by the engine's counts.
        bench::EngineCounts floorBefore = bench::clientCounts(floor.client);
        floorMs.push_back(floorRound(floor, passport, false, &floorShown, &floorRows));
        const bench::EngineCounts floorSide = bench::clientCounts(floor.client) - floorBefore;
        floorBefore = bench::clientCounts(floor.client);
        openingFloorMs.push_back(floorRound(floor, passport, true, &openingShown, &openingRows));
        const bench::EngineCounts openingSide = bench::clientCounts(floor.client) - floorBefore;
        if (round == 0)
            std::printf("  round 0: the program %s\n", qPrintable(programSide.text()));
        bench::checkSameWork(QStringLiteral("round %1, the floor prepared once per process").arg(round), programSide, floorSide);
        bench::checkSameWork(QStringLiteral("round %1, the floor preparing for the opening").arg(round), programSide, openingSide);
    }
    std::printf("One building of the buildings section, OKOF dictionary of %d entries, %d rounds\n", kOkof, kRounds);
    bench::printBeside("show a building (frame, rows, display texts)", summarize(programMs), summarize(floorMs));
    const Figures a = summarize(programMs), b = summarize(floorMs), o = summarize(openingFloorMs);
    std::printf("%-52s %.2f\n", "ratio of the medians", b.median > 0 ? a.median / b.median : 0.0);
    // A new frame prepares its statements for its opening and frees them with it.
    bench::printBeside("floor preparing its statements for each opening", summarize(programMs), o);
    std::printf("%-52s %.2f\n", "ratio of the medians to it", o.median > 0 ? a.median / o.median : 0.0);
    std::printf("shown: %d rows, %lld characters by the frame; %d rows, %lld characters by the floor\n", programRows,
                qlonglong(programShown), floorRows, qlonglong(floorShown));
    // The work that was timed: the same rows and display texts on both sides.
    if (programRows == 0 || programShown == 0 || floorRows != programRows || floorShown != programShown
        || openingRows != programRows || openingShown != programShown) {
        std::fprintf(stderr, "FAILED: the frame or the floor showed less than they should\n");
        return 1;
    }
    return bench::exitStatus();
}

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}
