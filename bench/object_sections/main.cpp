// Prints, in one run on a copy of the template database, for a passport whose
// section 7 holds 200 land plots, each with its indicator rows and values:
//  1. opening the section's frame (the plot list and the first plot's rows);
//  2. adding the 201st plot with its rows (Add, the list reopened on it);
//  3. writing the section into the exchange document (a TABLE per plot, a CELL per row);
//  4. copying the section to another passport (every plot with its rows);
// each beside its floor: a minimal client (the Firebird OO API alone) sending the
// frame's own statements, each prepared once per process, in the same
// transactions, on another passport seeded alike; and the ratios of the medians;
// and beside a per-opening floor: the same, with the frame's own statements
// prepared again in each round (the metadata, which the data module's read
// transaction keeps, stays prepared), as the program's new frame prepares its
// own. Each round compares both floors' work with the program's by the engine's
// counts (records of the database's tables read, inserted, updated, deleted;
// transactions started), and the second round the statements held at its end;
// the run fails when they differ.
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "core/appUtil.h"
#include "passport/PassportXml.h"
#include "passport/sections/S7FrameUnit.h"
#include "platform/db/FbInternal.h"
#include "platform/xml/XmlDocument.h"

#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::elapsedMs;
using bench::Figures;
using bench::summarize;

constexpr int kRounds = 3;
constexpr int kPlots = 200;

int newPassport(int org)
{
    const int id = bench::value(QStringLiteral("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database")).toInt();
    bench::exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (%1, %2, 2013, 1)")
                    .arg(id)
                    .arg(org));
    return id;
}

// The passport's plots with their rows and values (not timed).
void seed(int passport)
{
    Data->Db->executeImmediate(QStringLiteral(
        "execute block as declare i integer = 0; declare land bigint; begin "
        "while (i < %1) do begin "
        "  land = gen_id(GEN_LAND_ID, 1); "
        "  insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (:land, %2, 'Участок ' || :i, :i); "
        "  insert into S7 (PASSPORT_ID, LAND_ID, POK_NAME, NUM_ROW, ORDR, FIXED, POK_VERSION, TABLE_VERSION, POK_VAL) "
        "    select %2, :land, NAME, STR_NUM, \"ORDER\", TITLE, \"VERSION\", TABLE_VER, "
        "    case \"ORDER\" when 0 then '2' when 1 then '4' when 2 then '12,5' else 'значение ' || :i end "
        "    from TBL_POK where TABLE_VER = 11212; "
        "  i = i + 1; end end")
                                   .arg(kPlots)
                                   .arg(passport));
}

// The floor: a minimal client (the Firebird OO API alone) sending the frame's own
// statements, each prepared once per process, in the transactions the frame uses:
// the data module's long read transaction (the plot list, the section's metadata),
// a read transaction per shown plot, a write transaction for the new plot, and one
// for the export's table ids and the copy.
struct Floor {
    bench::RawClient client;
    Firebird::ITransaction* longRead = nullptr;
    std::unique_ptr<bench::Prepared> list, rows, columns, largest, drawLand, insertLand, insertRows, valueColumns, cells,
        allRows, owners, drawTable, copyOwners, copyRows;
    QString newName;
    // The frame's own statements: the per-opening floor prepares them again each round.
    struct Slot {
        std::unique_ptr<bench::Prepared>* statement;
        QString text;
    };
    std::vector<Slot> frameOwn;
    void closeFrame()
    {
        for (Slot& s : frameOwn)
            s.statement->reset();
    }
    void openFrame()
    {
        for (Slot& s : frameOwn)
            *s.statement = std::make_unique<bench::Prepared>(client, longRead, s.text);
    }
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

// The statements' texts: the frame's queries read from a frame, the others as the
// frame builds them.
void prepareFloor(Floor& floor, int passport)
{
    QString listSql, rowsSql;
    {
        TS7Frame frame;
        frame.Open(passport);
        listSql = frame.MasterQuery->sql();
        rowsSql = frame.Query->sql();
    }
    const ObjectListPolicy p = TS7Frame::LandPolicy();
    floor.newName = p.NewName;
    floor.longRead = floor.client.start(true);
    QHash<const bench::Prepared*, QString> texts;
    const auto prepare = [&](const QString& sql) {
        const QString text = db::fb::parseNamedParams(sql).text;
        auto p = std::make_unique<bench::Prepared>(floor.client, floor.longRead, text);
        texts.insert(p.get(), text);
        return p;
    };
    floor.list = prepare(listSql);
    floor.rows = prepare(rowsSql);
    floor.columns = prepare(bench::sectionColumnsSql());
    floor.largest = prepare(QStringLiteral("select max(ORDR) from %1 where PASSPORT_ID = :ID").arg(p.OwnerTable));
    floor.drawLand = prepare(QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(p.OwnerGenerator));
    floor.insertLand = prepare(QStringLiteral("insert into %1 (%2, PASSPORT_ID, %3, ORDR) values (:KEY, :ID, :NAME, :ORDR)")
                                   .arg(p.OwnerTable, p.OwnerKey, p.OwnerName));
    floor.insertRows = prepare(QStringLiteral(
        "insert into S7 (PASSPORT_ID, LAND_ID, POK_NAME, NUM_ROW, ORDR, FIXED, POK_VERSION, TABLE_VERSION) "
        "select cast(:ID as bigint), cast(:KEY as bigint), p.NAME, p.STR_NUM, p.\"ORDER\", p.TITLE, p.\"VERSION\", p.TABLE_VER "
        "from tbl_pok p join tbl_razdel_tables t on t.table_version = p.table_ver join tbl_razdel r on r.razdel_ver = t.razdel_ver "
        "where r.NAME_SYS = :NAME_SYS"));
    floor.valueColumns = prepare(bench::sectionValueColumnsSql());
    floor.cells = prepare(bench::sectionCellsSql());
    floor.allRows = prepare(QStringLiteral("select * from S7 where PASSPORT_ID = :ID order by LAND_ID, ORDR, S7_ID"));
    floor.owners = prepare(QStringLiteral("select LAND_ID, LAND_NAME from LANDS where PASSPORT_ID = :ID order by ORDR, LAND_ID"));
    floor.drawTable = prepare(QStringLiteral("SELECT GEN_ID(GEN_TABLE_EX_ID, 1) as ID FROM RDB$DATABASE"));
    floor.copyOwners = prepare(QStringLiteral("select * from LANDS where PASSPORT_ID = :ID order by ORDR, LAND_ID"));
    floor.copyRows = prepare(QStringLiteral(
        "insert into S7 (PASSPORT_ID, LAND_ID, POK_NAME, NUM_ROW, POK_VAL, ORDR, FIXED, POK_VERSION, TABLE_VERSION) "
        "select cast(:NEW_ID as bigint), cast(:NEW_KEY as bigint), POK_NAME, NUM_ROW, POK_VAL, ORDR, FIXED, POK_VERSION, TABLE_VERSION "
        "from S7 where PASSPORT_ID = :ID and LAND_ID = :KEY order by ORDR, S7_ID"));
    for (auto* p : {&floor.list, &floor.rows, &floor.largest, &floor.drawLand, &floor.insertLand, &floor.insertRows, &floor.allRows,
                    &floor.owners, &floor.drawTable, &floor.copyOwners, &floor.copyRows})
        floor.frameOwn.push_back({p, texts.value(p->get())});
}

// The four steps by the floor on the passport, the section copied to copy; each
// step's time into ms, the export's rows and table ids into *rows and *tables.
// perOpening: the frame's own statements prepared in the round (and freed by the
// caller after it), as a new frame prepares its own.
void floorRound(Floor& floor, int passport, int copy, double ms[4], int* rows, int* tables, bool perOpening = false)
{
    using Firebird::ITransaction;
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    const QByteArray id = QByteArray::number(passport), section = QByteArrayLiteral("S7");
    QElapsedTimer t;
    t.start();
    if (perOpening)
        floor.openFrame();
    // opening: the plot list, the first plot's rows, the columns
    std::vector<QList<QByteArray>> plots = floor.list->rows(floor.longRead, {id});
    ITransaction* read = floor.client.start(true);
    floor.rows->rows(read, {id, plots.at(0).value(0)});
    floor.columns->rows(floor.longRead, {section});
    ms[0] = elapsedMs(t);

    // adding: the plot with its rows in a transaction of its own, the list read
    // again and the new plot shown in a new read transaction
    t.restart();
    ITransaction* write = floor.client.start(false);
    const QByteArray largest = floor.largest->rows(write, {id}).at(0).value(0);
    const QByteArray land = floor.drawLand->rows(write).at(0).value(0);
    floor.insertLand->execute(write, {land, id, bench::toConnectionText(floor.newName),
                                      QByteArray::number(largest.isNull() ? 0 : largest.toInt() + 1)});
    floor.insertRows->execute(write, {id, land, section});
    write->commit(&st);
    plots = floor.list->rows(floor.longRead, {id});
    read->commit(&st);
    read = floor.client.start(true);
    floor.rows->rows(read, {id, land});
    ms[1] = elapsedMs(t);

    // the export: the shown plot read afresh, the metadata, every row and plot,
    // a table id per plot
    t.restart();
    read->commit(&st);
    read = floor.client.start(true);
    floor.rows->rows(read, {id, land});
    floor.valueColumns->rows(floor.longRead, {section});
    floor.cells->rows(floor.longRead, {section});
    *rows = int(floor.allRows->rows(read, {id}).size());
    const std::vector<QList<QByteArray>> owners = floor.owners->rows(read, {id});
    write = floor.client.start(false);
    *tables = 0;
    for (size_t i = 0; i < owners.size(); ++i)
        *tables += int(floor.drawTable->rows(write).size());
    ms[2] = elapsedMs(t);

    // the copy: every plot with its rows, in the export's write transaction
    t.restart();
    const QByteArray target = QByteArray::number(copy);
    const std::vector<QList<QByteArray>> copied = floor.copyOwners->rows(write, {id});
    const QStringList& columns = floor.copyOwners->columns();
    const int key = int(columns.indexOf(QStringLiteral("LAND_ID"))), name = int(columns.indexOf(QStringLiteral("LAND_NAME"))),
              ordr = int(columns.indexOf(QStringLiteral("ORDR")));
    for (const QList<QByteArray>& plot : copied) {
        const QByteArray other = floor.drawLand->rows(write).at(0).value(0);
        floor.insertLand->execute(write, {other, target, plot.value(name), plot.value(ordr)});
        floor.copyRows->execute(write, {target, other, id, plot.value(key)});
    }
    write->commit(&st);
    ms[3] = elapsedMs(t);
    read->commit(&st);
}

int storedRows(int passport)
{
    return bench::value(QStringLiteral("select count(*) from S7 where PASSPORT_ID = %1").arg(passport)).toInt();
}

void startDocument(xml::Document& doc)
{
    PassportXml = &doc;
    PassportNode = doc.resetRoot(QStringLiteral("PASSPORT"));
    AttrValNode = PassportNode->addElement(QStringLiteral("ATTR_VAL"));
    PokValNode = PassportNode->addElement(QStringLiteral("POK_VAL"));
    AdditPokNode = PassportNode->addElement(QStringLiteral("ADDIT_POK"));
    TableExNode = PassportNode->addElement(QStringLiteral("TABLE_EX"));
}

} // namespace

int run(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int org = bench::value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    bench::exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 4)").arg(org));

    std::unique_ptr<Floor> floor;
    std::vector<double> steps[4], floorSteps[4], total, floorTotal, perOpening[4], perOpeningTotal;
    int tables = 0, cells = 0, copied = 0, floorRows = 0, floorTables = 0, floorCopied = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int passport = newPassport(org);
        seed(passport);
        if (!floor) {
            floor = std::make_unique<Floor>(program.dbPath);
            prepareFloor(*floor, passport);
        }
        const int copy = newPassport(org);
        const bench::EngineCounts programBefore = bench::programHeldCounts();
        const QStringList programHeldBefore = round == 1 ? bench::programHeldTexts() : QStringList();
        const bench::EngineCounts programStart = bench::programCounts();
        TS7Frame frame;
        frame.resize(900, 600);
        QElapsedTimer t;
        t.start();
        frame.Open(passport);
        steps[0].push_back(elapsedMs(t));

        t.restart();
        frame.AddActionExecute();
        steps[1].push_back(elapsedMs(t));

        t.restart();
        xml::Document doc;
        startDocument(doc);
        frame.Calculate();
        frame.Calculate();
        frame.OpenQuery();
        frame.ExportXml();
        steps[2].push_back(elapsedMs(t));
        tables = int(TableExNode->elements().size());
        cells = int(PokValNode->elements().size());
        PassportXml = nullptr;
        PassportNode = AttrValNode = PokValNode = AdditPokNode = TableExNode = nullptr;

        t.restart();
        frame.CloneData(copy);
        steps[3].push_back(elapsedMs(t));
        total.push_back(steps[0].back() + steps[1].back() + steps[2].back() + steps[3].back());
        const bench::EngineCounts programWork = bench::programCounts() - programStart; // the frame still open
        const bench::EngineCounts programAfter = bench::programHeldCounts(); // the frame still open
        const QStringList programHeld = round == 1 ? bench::heldSince(bench::programHeldTexts(), programHeldBefore) : QStringList();
        copied = storedRows(copy);

        const int other = newPassport(org), otherCopy = newPassport(org);
        seed(other);
        double ms[4];
        bench::EngineCounts floorStart = bench::clientCounts(floor->client);
        floorRound(*floor, other, otherCopy, ms, &floorRows, &floorTables);
        bench::checkSameWork(QStringLiteral("round %1, the floor prepared once").arg(round), programWork,
                             bench::clientCounts(floor->client) - floorStart);
        for (int i = 0; i < 4; ++i)
            floorSteps[i].push_back(ms[i]);
        floorTotal.push_back(ms[0] + ms[1] + ms[2] + ms[3]);
        floorCopied = storedRows(otherCopy);

        // The per-opening floor: the frame's statements prepared in the round, freed after it.
        const int third = newPassport(org), thirdCopy = newPassport(org);
        seed(third);
        floor->closeFrame();
        const bench::EngineCounts floorBefore = bench::floorHeldCounts(floor->client);
        const QStringList floorHeldBefore = round == 1 ? bench::floorHeldTexts(floor->client) : QStringList();
        int perRows = 0, perTables = 0;
        floorStart = bench::clientCounts(floor->client);
        floorRound(*floor, third, thirdCopy, ms, &perRows, &perTables, true);
        bench::checkSameWork(QStringLiteral("round %1, the per-opening floor").arg(round), programWork,
                             bench::clientCounts(floor->client) - floorStart);
        if (round == 0)
            std::printf("  the program's round: %s\n", qPrintable(programWork.text()));
        const bench::EngineCounts floorAfter = bench::floorHeldCounts(floor->client);
        const QStringList floorHeld = round == 1 ? bench::heldSince(bench::floorHeldTexts(floor->client), floorHeldBefore) : QStringList();
        for (int i = 0; i < 4; ++i)
            perOpening[i].push_back(ms[i]);
        perOpeningTotal.push_back(ms[0] + ms[1] + ms[2] + ms[3]);
        bench::checkSame(QStringLiteral("rows copied by the per-opening floor"), copied, storedRows(thirdCopy));
        bench::checkSame(QStringLiteral("table ids drawn by the per-opening floor"), tables, perTables);
        if (round == 1) { // the data module's read transaction has prepared what it keeps
            bench::compareEngineCounts(QStringLiteral("the second round, the per-opening floor"), programAfter - programBefore,
                                       floorAfter - floorBefore);
            bench::printHeldDifference(programHeld, floorHeld);
        }
    }
    std::printf("Section 7 with %d land plots, %d rounds; the export wrote %d tables and %d cells\n", kPlots, kRounds, tables, cells);
    const char* names[] = {"  opening the section (list and first plot's rows)", "  adding the 201st plot with its rows",
                           "  export of the section", "  copy of the section to another passport"};
    const auto line = [](const char* what, const Figures& a, const Figures& b) {
        std::printf("%-52s %9.1f ms (median %9.1f)   floor %9.1f ms (median %9.1f)   ratio %.2f (medians)\n", what, a.min,
                    a.median, b.min, b.median, b.median > 0 ? a.median / b.median : 0.0);
    };
    for (int i = 0; i < 4; ++i)
        line(names[i], summarize(steps[i]), summarize(floorSteps[i]));
    line("  all four", summarize(total), summarize(floorTotal));
    std::printf("  beside the per-opening floor (the frame's own statements prepared each round, the metadata kept):\n");
    for (int i = 0; i < 4; ++i)
        line(names[i], summarize(steps[i]), summarize(perOpening[i]));
    line("  all four", summarize(total), summarize(perOpeningTotal));
    std::printf("  floor: the frame's statements, each prepared once, a minimal client; it read %d rows and drew %d table "
                "ids; rows copied: %d by the frame, %d by the floor\n",
                floorRows, floorTables, copied, floorCopied);
    // The work that was timed: a table per plot and every row copied, on both sides.
    if (tables != kPlots + 1 || floorTables != tables || copied == 0 || floorCopied != copied || floorRows != copied) {
        std::fprintf(stderr, "FAILED: the frame or the floor did less than they should\n");
        return 1;
    }
    return bench::exitStatus();
}

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}
