// Prints, in one run on a copy of the template database, for a new sport passport
// whose section 2 gets 98 added rows (numbers 02 to 99, all that fit) and whose
// section 11 gets 99 facilities (numbers 00 to 98), each with values:
//  1. adding the rows through the frames' Add command (each row committed and the
//     grid reopened, as the user's Insert does) and the values posted;
//  2. the save of both sections (the totals, commit, reopening);
//  3. the export of both sections into the exchange document (a fresh id per added
//     row, a cell per row and column);
// each beside its floor: a minimal client (the Firebird OO API alone) sending the
// frames' own statements, each prepared once per process, in the same
// transactions, on another new passport; and the ratios of the medians;
// and beside a per-opening floor: the same, with the frames' own statements
// prepared again in each round (the metadata and the ids of added rows, which
// the data module's read transaction keeps, stay prepared), as the program's
// new frames prepare theirs. Each round compares both floors' work with the
// program's by the engine's counts (records of the database's tables read,
// inserted, updated, deleted; transactions started), and one round the
// statements held at its end; the run fails when they differ.
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "bench/EngineCounts.h"
#include "core/appUtil.h"
#include "passport/PassportXml.h"
#include "passport/SectionTotals.h"
#include "passport/sections/S11FKSFrameUnit.h"
#include "passport/sections/S2FrameUnit.h"
#include "platform/db/FbInternal.h"
#include "platform/db/UpdateSql.h"
#include "platform/xml/XmlDocument.h"

#include <QElapsedTimer>
#include <QSet>
#include <memory>

#include <cstdio>
#include <vector>

namespace {

using bench::elapsedMs;
using bench::Figures;
using bench::summarize;

constexpr int kRounds = 3;
constexpr int kS2Rows = 98;
constexpr int kFacilities = 99;

int newPassport(int org)
{
    const int id = bench::value(QStringLiteral("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) "
                                              "values (%1, %2, 2013, 1)").arg(id).arg(org));
    return id;
}

// The floor: a minimal client (the Firebird OO API alone) sending the frames' own
// statements, each prepared once per process, in the transactions the frames use.
// A section's statements and what it keeps of its rows:
struct FloorSection {
    QString table;
    int addedIndicator = 0;
    std::unique_ptr<bench::Prepared> select, again, pok, fill, draw, insert, modify;
    QStringList insertParams, modifyParams, columns;
    std::vector<QList<QByteArray>> rows;   // as last read
    Firebird::ITransaction* read = nullptr; // the section's read transaction
    Firebird::ITransaction* write = nullptr; // the write transaction a posted row is in
};

struct Floor {
    bench::RawClient client;
    Firebird::ITransaction* longRead = nullptr; // the data module's read transaction
    std::unique_ptr<bench::Prepared> units, columns, valueColumns, cell, drawAddit, kind, savepoint;
    std::vector<std::unique_ptr<bench::Prepared>> totals;
    FloorSection s2, fks;
    // The frames' own statements (not the metadata the data module's read
    // transaction keeps): the per-opening floor prepares them again each round.
    struct Slot {
        std::unique_ptr<bench::Prepared>* statement;
        QString text;
    };
    std::vector<Slot> frameOwn;
    QHash<const bench::Prepared*, QString> texts;
    void closeFrames()
    {
        for (Slot& s : frameOwn)
            s.statement->reset();
    }
    void openFrames()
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

std::unique_ptr<bench::Prepared> prepared(Floor& floor, const QString& sql)
{
    const QString text = db::fb::parseNamedParams(sql).text;
    auto p = std::make_unique<bench::Prepared>(floor.client, floor.longRead, text);
    floor.texts.insert(p.get(), text);
    return p;
}

void prepareSection(Floor& floor, FloorSection& f, TFRGridBaseFrame& frame, int addedIndicator)
{
    f.table = frame.GetSectionName();
    f.addedIndicator = addedIndicator;
    f.select = prepared(floor, frame.Query->sql());
    f.again = prepared(floor, frame.Query->sql()); // the export reads the rows by a query of its own
    f.pok = prepared(floor, QStringLiteral(
        "select p.\"VERSION\", p.TABLE_VER, p.NAME, p.STR_NUM, p.TITLE, p.\"ORDER\" from tbl_pok p "
        "join tbl_razdel_tables t on t.table_version = p.table_ver join tbl_razdel r on r.razdel_ver = t.razdel_ver "
        "where r.NAME_SYS = :NAME_SYS order by p.\"ORDER\", p.\"VERSION\""));
    const QString generator = frame.UpdSQL->generatorName();
    f.fill = prepared(floor, QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(generator).arg(f.table == QLatin1String("S2") ? 2 : 1));
    f.draw = prepared(floor, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator));
    const db::fb::ParsedSql insert = db::fb::parseNamedParams(frame.UpdSQL->insertSQL),
                            modify = db::fb::parseNamedParams(frame.UpdSQL->modifySQL);
    f.insert = std::make_unique<bench::Prepared>(floor.client, floor.longRead, insert.text);
    f.modify = std::make_unique<bench::Prepared>(floor.client, floor.longRead, modify.text);
    floor.texts.insert(f.insert.get(), insert.text);
    floor.texts.insert(f.modify.get(), modify.text);
    f.insertParams = insert.markers;
    f.modifyParams = modify.markers;
    f.columns = f.select->columns();
}

// The statements' texts: the frames' queries and update statements read from the
// frames, the others as the frames build them.
void prepareFloor(Floor& floor, int passport)
{
    floor.longRead = floor.client.start(true);
    TS2Frame s2;
    TS11_FKSFrame fks;
    s2.Open(passport);
    fks.Open(passport);
    floor.units = prepared(floor, s2.UnitsQuery->sql());
    floor.columns = prepared(floor, bench::sectionColumnsSql());
    floor.valueColumns = prepared(floor, bench::sectionValueColumnsSql());
    floor.cell = prepared(floor, QStringLiteral("select CELL_VERSION, \"TYPE\", SPRAV_CODE from TBL_TABLE_CELLS "
                                                "where POK_VERSION = :POK and COLUMN_VERSION = :COL order by CELL_VERSION"));
    floor.drawAddit = prepared(floor, QStringLiteral("select gen_id(GEN_ADDIT_POK_ID, 1) from rdb$database"));
    floor.kind = prepared(floor, QStringLiteral("update S11_FKS set KIND_ORG_ID = :KIND where PASSPORT_ID = :ID and POK_VERSION = :POK "
                                                "and KIND_ORG_ID is null"));
    floor.savepoint = prepared(floor, QStringLiteral("savepoint SAVE_TOTALS"));
    const SectionLayout facility = TS11_FKSFrame::FacilityLayout(TS11_FKSFrame::AddedRowIndicator, TS11_FKSFrame::TotalRowOrdr);
    for (const QString& sql : TotalsStatements(QStringLiteral("S11_FKS"), facility.Roles, facility.Totals))
        floor.totals.push_back(prepared(floor, sql));
    prepareSection(floor, floor.s2, s2, TS2Frame::AddedRowIndicator);
    prepareSection(floor, floor.fks, fks, TS11_FKSFrame::AddedRowIndicator);
    // (the added rows' POK ids are drawn by a statement the data module's read
    // transaction keeps, as is the units list, a dictionary list every frame shares)
    std::vector<std::unique_ptr<bench::Prepared>*> own = {&floor.kind, &floor.savepoint};
    for (auto& t : floor.totals)
        own.push_back(&t);
    for (FloorSection* f : {&floor.s2, &floor.fks})
        for (auto* p : {&f->select, &f->again, &f->pok, &f->fill, &f->draw, &f->insert, &f->modify})
            own.push_back(p);
    for (auto* p : own)
        floor.frameOwn.push_back({p, floor.texts.value(p->get())});
}

QByteArray valueOf(const FloorSection& f, const QList<QByteArray>& row, const QString& name)
{
    return row.value(int(f.columns.indexOf(name)));
}

// The section's rows read again in a new read transaction.
void reread(Floor& floor, FloorSection& f, const QByteArray& id)
{
    if (f.read)
        f.read->commit(&floor.client.status());
    f.read = floor.client.start(true);
    f.rows = f.select->rows(f.read, {id});
}

// Opening a new passport's section: its rows, its columns, its indicator rows
// written in a transaction of their own (their keys drawn at once).
void openSection(Floor& floor, FloorSection& f, const QByteArray& id)
{
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    const QByteArray name = bench::toConnectionText(f.table);
    f.read = floor.client.start(true);
    f.rows = f.select->rows(f.read, {id});
    if (f.table == QLatin1String("S2"))
        floor.units->rows(floor.longRead);
    floor.columns->rows(floor.longRead, {name});
    std::vector<QList<QByteArray>> indicators = f.pok->rows(floor.longRead, {name});
    std::erase_if(indicators, [&](const QList<QByteArray>& p) { return p.value(0).toInt() == f.addedIndicator; });
    Firebird::ITransaction* write = floor.client.start(false);
    qlonglong key = f.fill->rows(write).at(0).value(0).toLongLong() - qlonglong(indicators.size());
    for (const QList<QByteArray>& p : indicators) {
        QHash<QString, QByteArray> v = {{QStringLiteral("POK_NAME"), p.value(2)},  {QStringLiteral("NUM_ROW"), p.value(3)},
                                        {QStringLiteral("FIXED"), p.value(4)},     {QStringLiteral("ORDR"), p.value(5)},
                                        {QStringLiteral("POK_VERSION"), p.value(0)}, {QStringLiteral("TABLE_VERSION"), p.value(1)},
                                        {QStringLiteral("PASSPORT_ID"), id},       {f.table + QStringLiteral("_ID"), QByteArray::number(++key)}};
        if (f.table != QLatin1String("S2"))
            v.remove(QStringLiteral("POK_NAME")), v.remove(QStringLiteral("NUM_ROW"));
        QList<QByteArray> params;
        for (const QString& m : std::as_const(f.insertParams))
            params << v.value(m);
        f.insert->execute(write, params);
    }
    write->commit(&st);
    if (f.table != QLatin1String("S2")) {
        // the total row's kind, in a transaction of its own, and the rows read again
        write = floor.client.start(false);
        floor.kind->execute(write, {QByteArrayLiteral("9001"), id, QByteArray::number(TS11_FKSFrame::TotalRowIndicator)});
        write->commit(&st);
        reread(floor, f, id);
    }
}

// One Add with its values posted: the row posted before goes with the new row's
// insert in one transaction, the rows are read again, and the new row's values
// are posted by the update statement in a write transaction left open.
void addRow(Floor& floor, FloorSection& f, const QByteArray& id, int number, const QHash<QString, QByteArray>& values)
{
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    if (!f.write)
        f.write = floor.client.start(false);
    const QByteArray key = f.draw->rows(f.write).at(0).value(0);
    const bool s2 = f.table == QLatin1String("S2");
    QHash<QString, QByteArray> row = {{f.table + QStringLiteral("_ID"), key},
                                      {QStringLiteral("PASSPORT_ID"), id},
                                      {QStringLiteral("NUM_ROW"), QByteArray::number(number).rightJustified(2, '0')},
                                      {QStringLiteral("FIXED"), QByteArrayLiteral("0")},
                                      {QStringLiteral("ORDR"), QByteArray::number(s2 ? number : number + 1)},
                                      {QStringLiteral("POK_VERSION"), QByteArray::number(f.addedIndicator)},
                                      {QStringLiteral("TABLE_VERSION"), s2 ? QByteArrayLiteral("7698") : QByteArrayLiteral("14856")}};
    if (s2)
        row.insert(QStringLiteral("POK_NAME"), bench::toConnectionText(QStringLiteral("Новое подразделение")));
    QList<QByteArray> params;
    for (const QString& m : std::as_const(f.insertParams))
        params << row.value(m);
    f.insert->execute(f.write, params);
    f.write->commit(&st);
    reread(floor, f, id);
    row.insert(values);
    params.clear();
    for (const QString& m : std::as_const(f.modifyParams))
        params << row.value(m.startsWith(QLatin1String("OLD_")) ? m.mid(4) : m);
    f.write = floor.client.start(false);
    f.modify->execute(f.write, params);
}

// The section's part of the export: its value columns, its rows read by the
// export's own query, a cell look-up per indicator and column, an id per added row.
int exportSection(Floor& floor, FloorSection& f, const QByteArray& id)
{
    const std::vector<QList<QByteArray>> columns = floor.valueColumns->rows(floor.longRead, {bench::toConnectionText(f.table)});
    const std::vector<QList<QByteArray>> rows = f.again->rows(f.read, {id});
    QSet<QPair<QByteArray, QByteArray>> seen;
    int added = 0;
    for (const QList<QByteArray>& r : rows) {
        const QByteArray pok = valueOf(f, r, QStringLiteral("POK_VERSION"));
        if (pok.toInt() == f.addedIndicator) {
            floor.drawAddit->rows(floor.longRead);
            ++added;
        }
        for (const QList<QByteArray>& c : columns)
            if (!seen.contains({pok, c.value(0)})) {
                seen.insert({pok, c.value(0)});
                floor.cell->rows(floor.longRead, {pok, c.value(0)});
            }
    }
    return added;
}

// The three steps by the floor on a new passport: each step's time into ms, the
// rows the export found added into *added.
// perOpening: the frames' own statements prepared in the round (and freed by
// the caller after it), as new frames prepare theirs.
void floorRound(Floor& floor, int passport, double ms[3], int* added, bool perOpening = false)
{
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    const QByteArray id = QByteArray::number(passport);
    FloorSection& s2 = floor.s2;
    FloorSection& fks = floor.fks;
    QElapsedTimer t;
    t.start();
    if (perOpening)
        floor.openFrames();
    openSection(floor, s2, id);
    openSection(floor, fks, id);
    for (int i = 0; i < kS2Rows; ++i)
        addRow(floor, s2, id, i + 2,
               {{QStringLiteral("POK_UNIT"), "1002"}, {QStringLiteral("POK_PLAN"), "10.5"}, {QStringLiteral("POK_FACT"), "9.5"}});
    for (int i = 0; i < kFacilities; ++i)
        addRow(floor, fks, id, i,
               {{QStringLiteral("KIND_ORG_ID"), "5001"}, {QStringLiteral("NUMBER_MEST"), "10"}, {QStringLiteral("TIME_VISIT"), "1.5"}});
    ms[0] = elapsedMs(t);

    // the save: the posted rows committed, the facility totals under a savepoint,
    // the facilities read again
    t.restart();
    s2.write->commit(&st);
    s2.write = nullptr;
    floor.savepoint->execute(fks.write);
    for (auto& q : floor.totals)
        q->execute(fks.write, {id, id, id, id});
    fks.write->commit(&st);
    fks.write = nullptr;
    reread(floor, fks, id);
    ms[1] = elapsedMs(t);

    // the export: the sections read afresh (the facilities totalled twice first)
    t.restart();
    reread(floor, s2, id);
    *added = exportSection(floor, s2, id);
    for (int i = 0; i < 2; ++i) {
        Firebird::ITransaction* write = floor.client.start(false);
        for (auto& q : floor.totals)
            q->execute(write, {id, id, id, id});
        write->commit(&st);
        reread(floor, fks, id);
    }
    reread(floor, fks, id);
    *added += exportSection(floor, fks, id);
    ms[2] = elapsedMs(t);
    for (FloorSection* f : {&s2, &fks}) {
        f->read->commit(&st);
        f->read = nullptr;
    }
}

int storedRows(int passport)
{
    return bench::value(QStringLiteral("select (select count(*) from S2 where PASSPORT_ID = %1 and POK_FACT = 9.5) + "
                                       "(select count(*) from S11_FKS where PASSPORT_ID = %1 and NUMBER_MEST = 10) from rdb$database")
                            .arg(passport))
        .toInt();
}

void fillByFrames(TS2Frame& s2, TS11_FKSFrame& fks)
{
    for (int i = 0; i < kS2Rows; ++i) {
        s2.AddActionExecute();
        s2.Query->edit();
        s2.Query->field(QStringLiteral("POK_UNIT")).setValue(1002);
        s2.Query->field(QStringLiteral("POK_PLAN")).setAsString(QStringLiteral("10,5"));
        s2.Query->field(QStringLiteral("POK_FACT")).setAsString(QStringLiteral("9,5"));
        s2.Query->post();
    }
    for (int i = 0; i < kFacilities; ++i) {
        fks.AddActionExecute();
        fks.Query->edit();
        fks.Query->field(QStringLiteral("KIND_ORG_ID")).setValue(5001);
        fks.Query->field(QStringLiteral("NUMBER_MEST")).setAsString(QStringLiteral("10"));
        fks.Query->field(QStringLiteral("TIME_VISIT")).setAsString(QStringLiteral("1,5"));
        fks.Query->post();
    }
}

} // namespace

int run(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int org = bench::value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 5)").arg(org));

    Floor floor(program.dbPath);
    prepareFloor(floor, newPassport(org));
    std::vector<double> adding, saving, exporting, floorSteps[3];
    int cells = 0, stored = 0, floorStored = 0, floorAdded = 0;
    // One round of the program on a new passport: each step's time into ms.
    bench::EngineCounts programAfter;
    // The counts are read while the frames are still open (their statements held).
    // work: the engine's counts of the round (records read and written, transactions).
    const auto programRound = [&](int passport, double ms[3], bench::EngineCounts* after, bench::EngineCounts* work) {
        const bench::EngineCounts start = bench::programCounts();
        TS2Frame s2;
        TS11_FKSFrame fks;
        QElapsedTimer t;
        t.start();
        s2.Open(passport);
        fks.Open(passport);
        fillByFrames(s2, fks);
        ms[0] = elapsedMs(t);

        t.restart();
        s2.SaveData();
        fks.SaveData();
        ms[1] = elapsedMs(t);

        t.restart();
        xml::Document doc;
        PassportXml = &doc;
        PassportNode = doc.resetRoot(QStringLiteral("PASSPORT"));
        AttrValNode = PassportNode->addElement(QStringLiteral("ATTR_VAL"));
        PokValNode = PassportNode->addElement(QStringLiteral("POK_VAL"));
        AdditPokNode = PassportNode->addElement(QStringLiteral("ADDIT_POK"));
        TableExNode = PassportNode->addElement(QStringLiteral("TABLE_EX"));
        for (TFRGridBaseFrame* f : {static_cast<TFRGridBaseFrame*>(&s2), static_cast<TFRGridBaseFrame*>(&fks)}) {
            f->Calculate();
            f->Calculate();
            f->OpenQuery();
            f->ExportXml();
        }
        ms[2] = elapsedMs(t);
        *work = bench::programCounts() - start;
        *after = bench::programHeldCounts();
        cells = int(PokValNode->elements().size());
        PassportXml = nullptr;
        PassportNode = AttrValNode = PokValNode = AdditPokNode = TableExNode = nullptr;
    };

    std::vector<double> perOpening[3];
    for (int round = 0; round < kRounds; ++round) {
        const int passport = newPassport(org);
        double programMs[3];
        const bench::EngineCounts programBefore = bench::programHeldCounts();
        bench::EngineCounts programWork;
        programRound(passport, programMs, &programAfter, &programWork);
        adding.push_back(programMs[0]);
        saving.push_back(programMs[1]);
        exporting.push_back(programMs[2]);
        stored = storedRows(passport);

        const int other = newPassport(org);
        double ms[3];
        bench::EngineCounts floorStart = bench::clientCounts(floor.client);
        floorRound(floor, other, ms, &floorAdded);
        bench::checkSameWork(QStringLiteral("round %1, the floor prepared once").arg(round), programWork,
                             bench::clientCounts(floor.client) - floorStart);
        for (int i = 0; i < 3; ++i)
            floorSteps[i].push_back(ms[i]);
        floorStored = storedRows(other);

        // The per-opening floor: the frames' statements prepared in the round, freed after it.
        const int third = newPassport(org);
        floor.closeFrames();
        const bench::EngineCounts floorBefore = bench::floorHeldCounts(floor.client);
        floorStart = bench::clientCounts(floor.client);
        floorRound(floor, third, ms, &floorAdded, true);
        bench::checkSameWork(QStringLiteral("round %1, the per-opening floor").arg(round), programWork,
                             bench::clientCounts(floor.client) - floorStart);
        if (round == 0)
            std::printf("  the program's round: %s\n", qPrintable(programWork.text()));
        const bench::EngineCounts floorAfter = bench::floorHeldCounts(floor.client);
        for (int i = 0; i < 3; ++i)
            perOpening[i].push_back(ms[i]);
        bench::checkSame(QStringLiteral("rows stored by the per-opening floor"), stored, storedRows(third));
        if (round == 0)
            bench::compareEngineCounts(QStringLiteral("one round, the per-opening floor"), programAfter - programBefore,
                                       floorAfter - floorBefore);
    }
    const Figures a = summarize(adding), s = summarize(saving), e = summarize(exporting), fa = summarize(floorSteps[0]),
                  fs = summarize(floorSteps[1]), fe = summarize(floorSteps[2]);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("Sections 2 (%d added rows) and 11 (%d facilities) of a sport passport, %d rounds, %d cells written\n",
                kS2Rows, kFacilities, kRounds, cells);
    std::printf("  adding the rows by the frames, values posted : min %9.1f ms  median %9.1f ms\n", a.min, a.median);
    std::printf("    floor                                      : min %9.1f ms  median %9.1f ms   ratio %.1f\n", fa.min,
                fa.median, ratio(a.median, fa.median));
    std::printf("  save of both sections (6 totals runs each)   : min %9.1f ms  median %9.1f ms\n", s.min, s.median);
    std::printf("    floor                                      : min %9.1f ms  median %9.1f ms   ratio %.1f\n", fs.min,
                fs.median, ratio(s.median, fs.median));
    std::printf("  export of both sections (totals twice, cells): min %9.1f ms  median %9.1f ms\n", e.min, e.median);
    std::printf("    floor                                      : min %9.1f ms  median %9.1f ms   ratio %.1f\n", fe.min,
                fe.median, ratio(e.median, fe.median));
    std::printf("  floor: the frames' statements, each prepared once, a minimal client, in the frames' transactions\n");
    const Figures pa = summarize(perOpening[0]), ps = summarize(perOpening[1]), pe = summarize(perOpening[2]);
    std::printf("  per-opening floor (the frames' own statements prepared each round, the metadata kept):\n");
    std::printf("    add                                        : min %9.1f ms  median %9.1f ms   ratio %.1f\n", pa.min,
                pa.median, ratio(a.median, pa.median));
    std::printf("    save                                       : min %9.1f ms  median %9.1f ms   ratio %.1f\n", ps.min,
                ps.median, ratio(s.median, ps.median));
    std::printf("    export                                     : min %9.1f ms  median %9.1f ms   ratio %.1f\n", pe.min,
                pe.median, ratio(e.median, pe.median));
    std::printf("    ratio add + save + export (median)         : %9.1f\n",
                ratio(a.median + s.median + e.median, pa.median + ps.median + pe.median));
    std::printf("  ratio save + export / floor (median)         : %9.1f\n", ratio(s.median + e.median, fs.median + fe.median));
    std::printf("  ratio add + save + export / floor (median)   : %9.1f\n",
                ratio(a.median + s.median + e.median, fa.median + fs.median + fe.median));
    std::printf("  rows stored with their values: %d by the frames, %d by the floor; added rows exported by the floor: %d\n",
                stored, floorStored, floorAdded);
    // The work that was timed: every added row stored with its values on both sides.
    if (stored != kS2Rows + kFacilities || floorStored != stored || floorAdded != stored) {
        std::fprintf(stderr, "FAILED: the frames or the floor stored fewer rows than they should\n");
        return 1;
    }
    return bench::exitStatus();
}

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}
