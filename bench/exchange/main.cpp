// Prints, in one run on a copy of the demo database, for a culture passport
// (the branch with the most sections) with a value in every numeric column:
//  1. writing its exchange file with the passport editor (every frame's totals,
//     rows read afresh, metadata and cells, the file written);
//  2. loading the file's cells into the passport (the document read and checked,
//     every cell handed to its section, the frames' transactions committed as the
//     editor closes);
// each beside its floor: a minimal client (the Firebird OO API alone) sending the
// editor's own statements, each prepared once per process, in the frames'
// transactions (for the load, the rows the editor posts, recorded from one load
// before anything is timed, by the frames' update statements). Each round opens a
// new editor on both sides, not timed: the floor sends what the editor's opening
// sends (the editor's and the title's reads, each frame's rows, lists and
// metadata, section 5's article codes, every frame read again). Beside it a
// per-opening floor: the editor's own statements prepared again each round where
// the editor prepares them (at the opening, in the export, at the load's first
// post), what the data module's read transaction keeps (metadata, look-ups, ids)
// kept. Each round compares, by the engine's counts, the opening, the export and
// the load of both floors with the program's (records of the database's tables
// read, inserted, updated, deleted; transactions started), and the second round
// the statements held after the export; the run fails when they differ. The file
// kept is printed last.
#include "bench/EditorOpening.h"
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "core/DataUnit.h"
#include "core/WorkFolder.h"
#include "core/appUtil.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/PassportXmlReader.h"
#include "passport/SectionTotals.h"
#include "passport/sections/AddedRowList.h"
#include "passport/sections/ObjectList.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataGrid.h"
#include "platform/db/Transaction.h"
#include "platform/xml/XmlDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <functional>
#include <deque>
#include <memory>
#include <vector>

namespace {

using bench::exec;
using bench::column;

using bench::Figures;
using bench::summarize;
using bench::value;

constexpr int kRounds = 5;

using opening::Floor;
using opening::FloorSection;
using opening::LayoutOf;
using opening::text;
using opening::floorOpen;
using opening::Pending;

// The statements' texts: the frames' queries, totals and update statements read
// from an editor open on the passport, the others as the frames build them; the
// rows each frame posts when the file is loaded, recorded from one load by the
// editor before anything is timed.
void prepareFloor(Floor& floor, int passport, const QString& file)
{
    const auto perGrid = [&floor](FloorSection& f, TFRGridBaseFrame& grid) {
        const SectionLayout& layout = LayoutOf::of(grid);
        for (const QString& sql : TotalsStatements(f.table, layout.Roles, layout.Totals))
            f.totals.push_back(floor.prepare(sql));
        if (!grid.UpdSQL->modifySQL.isEmpty()) {
            const db::fb::ParsedSql modify = db::fb::parseNamedParams(grid.UpdSQL->modifySQL);
            f.modify = floor.prepare(modify.text);
            f.modifyParams = modify.markers;
            // Each row the load posts, with the update's parameters as the update object takes them.
            db::Dataset* q = grid.Query;
            const db::Dataset::Handler before = q->afterPost;
            const QString table = f.table;
            const QStringList params = f.modifyParams;
            q->afterPost = [&floor, q, before, table, params](db::Dataset& ds) {
                QList<QByteArray> row;
                for (const QString& name : params) {
                    const db::Field* field = ds.findField(name.startsWith(QLatin1String("OLD_")) ? name.mid(4) : name);
                    row << (field ? text(field->value()) : QByteArray());
                }
                floor.posted[table].push_back(row);
                if (before)
                    before(ds);
            };
        }
    };
    const auto loadFile = [&file](TPassportEditFrame& editor) {
        xml::Document doc;
        LoadPassportXmlFile(doc, file);
        editor.ImportPassportCells(doc.root());
    };
    const std::vector<Pending> pending = opening::recordOpening(floor, passport, perGrid, loadFile);
    floor.address = floor.prepare(QStringLiteral("Select * from ADDRESS where ADDRESS_ID=:ID"));
    floor.cell = floor.prepare(QStringLiteral("select CELL_VERSION, \"TYPE\", SPRAV_CODE from TBL_TABLE_CELLS "
                                              "where POK_VERSION = :POK_ID and COLUMN_VERSION = :COL_ID order by CELL_VERSION"));
    floor.drawAddit = floor.prepare(QStringLiteral("select gen_id(GEN_ADDIT_POK_ID, 1) from rdb$database"));
    floor.drawTable = floor.prepare(QStringLiteral("SELECT GEN_ID(GEN_TABLE_EX_ID, 1) as ID FROM RDB$DATABASE"));
    floor.routes = floor.prepare(QStringLiteral(
        "select cell.CELL_VERSION, r.NAME_SYS, col.TABLE_VER, cell.POK_VERSION, col.\"ORDER\" from tbl_table_columns col "
        "join tbl_table_cells cell on cell.column_version = col.column_ver join tbl_razdel_tables t on t.table_version = col.table_ver "
        "join tbl_razdel r on r.razdel_ver = t.razdel_ver"));

    // Each statement prepared where the editor prepares it: the frames' queries,
    // the object lists' owners and the organisation read at the opening; the
    // export's queries, totals and the title's address read in the export; the
    // update statement of a frame that takes imported values at its first post.
    for (FloorSection& f : floor.sections) {
        floor.atOpening.push_back({&f.select, floor.texts.value(f.select.get())});
        if (f.ownerList)
            floor.atOpening.push_back({&f.ownerList, floor.texts.value(f.ownerList.get())});
        for (auto* p : {&f.again, &f.allRows, &f.owners})
            if (*p && !(p == &f.again && f.kind == FloorSection::Kind::Objects)) // the object lists read by allRows
                floor.inWork.push_back({p, floor.texts.value(p->get())});
        for (auto& t : f.totals)
            floor.inWork.push_back({&t, floor.texts.value(t.get())});
        if (f.modify && floor.posted.contains(f.table))
            floor.atLoad.push_back({&f.modify, floor.texts.value(f.modify.get())});
    }
    floor.inWork.push_back({&floor.address, floor.texts.value(floor.address.get())});
    floor.atOpening.push_back({&floor.org, floor.texts.value(floor.org.get())});

    // What an opened editor holds after an export beyond what the data module keeps.
    const auto held = [] {
        db::ScopedTransaction t(Data->Db);
        db::Dataset q(Data->Db, t.get());
        q.setSQL(QStringLiteral("select cast(s.MON$SQL_TEXT as varchar(16000)) from MON$STATEMENTS s "
                                "where s.MON$ATTACHMENT_ID = current_connection"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        q.close();
        t.commit();
        return out;
    };
    const QStringList before = held();
    QStringList extra;
    {
        TPassportEditFrame e;
        e.Open(passport);
        e.ExportXml();
        extra = bench::heldSince(held(), before);
    }
    for (const Floor::Slot& slot : floor.atOpening)
        extra.removeOne(slot.text);
    for (const Floor::Slot& slot : floor.inWork)
        extra.removeOne(slot.text);
    // The opening's statements: those the editor holds are its own (prepared
    // again by the per-opening floor), the others the data module keeps.
    for (const Pending& p : pending) {
        *p.statement = std::make_unique<bench::Prepared>(floor.client, floor.longRead, p.text);
        if (extra.removeOne(p.text))
            floor.atOpening.push_back({p.statement, p.text});
    }
    // Every statement the editor holds is one the floor sends.
    for (const QString& text : std::as_const(extra))
        bench::check(false, QStringLiteral("the editor holds a statement the floor does not send: %1").arg(text.left(160)));
}

std::vector<QList<QByteArray>> selectRows(FloorSection& f, const QByteArray& id)
{
    QList<QByteArray> params;
    for (const QString& name : std::as_const(f.selectParams))
        params << (name == QLatin1String("ID") ? id : QByteArrayLiteral("0")); // no owner shown: 0
    return f.select->rows(f.read, params);
}

void reread(Floor& floor, FloorSection& f, const QByteArray& id)
{
    f.read->commit(&floor.client.status());
    f.read = floor.client.start(true);
    selectRows(f, id);
}

// The export by the floor: per frame its totals (where it has them) and its rows
// read afresh, its metadata, its rows read by the export's own query, and the
// look-ups and ids the frame draws. The fields read.
int floorExport(Floor& floor, int passport)
{
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    const QByteArray id = QByteArray::number(passport);
    int fields = 0;
    const auto count = [&](const std::vector<QList<QByteArray>>& rows) {
        for (const QList<QByteArray>& r : rows)
            fields += int(r.size());
        return rows;
    };
    for (FloorSection& f : floor.sections) {
        if (f.kind == FloorSection::Kind::Title) {
            f.read->commit(&st);
            f.read = floor.client.start(true);
            count(selectRows(f, id));
            for (int i = 0; i < 2; ++i)
                floor.address->rows(floor.orgRead, {QByteArray()});
            continue;
        }
        if (!f.totals.empty()) {
            Firebird::ITransaction* write = floor.client.start(false);
            for (auto& q : f.totals)
                q->execute(write, {id, id, id, id});
            write->commit(&st);
            reread(floor, f, id);
        }
        reread(floor, f, id);
        if (f.table == QLatin1String("S1"))
            floor.org->rows(floor.longRead, {id});
        const std::vector<QList<QByteArray>> columns = f.valueColumns->rows(floor.longRead, f.meta);
        if (f.kind == FloorSection::Kind::AddedRows) {
            const std::vector<QList<QByteArray>> rows = count(f.again->rows(f.read, {id}));
            const int pok = int(f.again->columns().indexOf(QStringLiteral("POK_VERSION")));
            QSet<QPair<QByteArray, QByteArray>> seen;
            for (const QList<QByteArray>& r : rows) {
                if (r.value(pok).toInt() == f.addedIndicator)
                    floor.drawAddit->rows(floor.longRead);
                for (const QList<QByteArray>& c : columns)
                    if (!seen.contains({r.value(pok), c.value(0)})) {
                        seen.insert({r.value(pok), c.value(0)});
                        floor.cell->rows(floor.longRead, {r.value(pok), c.value(0)});
                    }
            }
            continue;
        }
        f.cells->rows(floor.longRead, f.meta);
        if (f.kind == FloorSection::Kind::Objects) {
            count(f.allRows->rows(f.read, {id}));
            const std::vector<QList<QByteArray>> owners = f.owners->rows(f.read, {id});
            if (!owners.empty()) {
                Firebird::ITransaction* write = floor.client.start(false);
                for (size_t i = 0; i < owners.size(); ++i)
                    floor.drawTable->rows(write);
                write->commit(&st);
            }
            continue;
        }
        count(f.again->rows(f.read, {id}));
    }
    return fields;
}

// The load by the floor: the file read by QXmlStreamReader, the cells' routes, the
// object lists and their shown rows, and the rows the editor posts, each by its
// frame's update statement in its frame's write transaction, all committed at the
// end as the editor's frames commit when it closes (its read transactions too;
// the next opening starts new ones). The cells read.

int floorImport(Floor& floor, int passport, const QString& path)
{
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    const QByteArray id = QByteArray::number(passport);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&file);
    int cells = 0;
    // The object sections the file brings an object of (a TABLE with its TABLE_VERSION
    // and a numeric ORD): only their lists are read again, as the frames do.
    QSet<int> objectTables;
    int tableVersion = 0;
    bool tableOrd = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("CELL_VERSION"))
            ++cells;
        else if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("TABLE"))
            tableVersion = 0, tableOrd = false;
        else if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("TABLE_VERSION"))
            tableVersion = r.readElementText().trimmed().toInt();
        else if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("ORD"))
            r.readElementText().trimmed().toInt(&tableOrd);
        else if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("TABLE") && tableOrd)
            objectTables.insert(tableVersion);
    }
    floor.routes->rows(floor.longRead);
    for (FloorSection& f : floor.sections)
        if (f.kind == FloorSection::Kind::Objects && objectTables.contains(f.objectTable)) {
            f.ownerList->rows(floor.longRead, {id});
            reread(floor, f, id);
        }
    for (FloorSection& f : floor.sections) {
        const auto posted = floor.posted.constFind(f.table);
        if (posted == floor.posted.constEnd())
            continue;
        f.write = floor.client.start(false);
        for (const QList<QByteArray>& params : posted.value())
            f.modify->execute(f.write, params);
    }
    for (FloorSection& f : floor.sections) {
        if (f.write)
            f.write->commit(&st);
        f.write = nullptr;
    }
    floor.endReads();
    return cells;
}

} // namespace

int run(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const QString keep = QDir::tempPath() + QStringLiteral("/tessaro_bench_exchange");
    QDir().mkpath(keep);
    TmpDir = keep;
    SchemaId = 1;

    exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, INN) values (901, 'Bench', 1, 4, 1234567890)"));
    exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (601, 901, 2013, 1)"));
    QStringList tables;
    {
        auto editor = std::make_unique<TPassportEditFrame>();
        editor->Open(601);
        for (TBaseFrame* frame : editor->SectionFrames())
            if (auto* grid = qobject_cast<TFRGridBaseFrame*>(frame); grid && !tables.contains(grid->GetSectionName()))
                tables << grid->GetSectionName();
    }
    // A value in every numeric column of every section row.
    for (const QString& table : std::as_const(tables))
        for (const QString& c : column(QStringLiteral(
                 "select rf.RDB$FIELD_NAME from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                 "where rf.RDB$RELATION_NAME = '%1' and f.RDB$FIELD_TYPE in (7, 8, 16) and f.RDB$FIELD_SCALE < 0").arg(table)))
            exec(QStringLiteral("update %1 set %2 = mod(POK_VERSION, 97) + 0.25 where PASSPORT_ID = 601").arg(table, c));

    const QString code = value(QStringLiteral("select replace(uuid_to_char(PASSPORT_UUID), '-', '') from PASSPORTS where PASSPORT_ID = 601")).toString();
    const QString file = ResolveTmpDir(TmpDir) + QLatin1Char('/') + code + QStringLiteral("/Passport.xml");
    {
        TPassportEditFrame e; // the file the floor's load reads and the rows the editor posts from it
        e.Open(601);
        e.ExportXml();
    }
    Floor floor(program.dbPath);
    prepareFloor(floor, 601, file);
    int posted = 0;
    for (const auto& rows : std::as_const(floor.posted))
        posted += int(rows.size());

    std::vector<double> exporting, totalling, floorExporting, importing, floorImporting;
    int cells = 0, floorFields = 0, imported = 0, floorCells = 0;
    std::vector<double> perOpeningExport, perOpeningImport;
    for (int round = 0; round < kRounds; ++round) {
        bench::EngineCounts programBefore, programExported, programLoaded;
        // The program's work by the engine's counts: each opening (not timed), the export, the load.
        bench::EngineCounts exportOpening, exportWork, loadOpening, loadWork;
        QStringList programHeldBefore, programHeld;
        {
            programBefore = bench::programHeldCounts();
            if (round == 1)
                programHeldBefore = bench::programHeldTexts();
            const bench::EngineCounts start = bench::programCounts();
            TPassportEditFrame e;
            e.Open(601);
            const bench::EngineCounts opened = bench::programCounts();
            exportOpening = opened - start;
            QElapsedTimer timer;
            timer.start();
            e.ExportXml();
            exporting.push_back(timer.nsecsElapsed() / 1e6);
            exportWork = bench::programCounts() - opened;
            programExported = bench::programHeldCounts(); // the editor still open
            if (round == 1)
                programHeld = bench::heldSince(bench::programHeldTexts(), programHeldBefore);
            cells = e.XMLDoc->root()->firstElement(QStringLiteral("POK_VAL"))->elementCount();
            // The part the format asks of every export: each frame totals twice and
            // is read afresh.
            timer.restart();
            for (TBaseFrame* frame : e.SectionFrames()) {
                frame->Calculate();
                frame->Calculate();
                frame->OpenQuery();
            }
            totalling.push_back(timer.nsecsElapsed() / 1e6);
        }
        // The floor's editor opened, not timed, as the program's; its work checked too.
        const auto openFloor = [&](const QString& what, const bench::EngineCounts& program) {
            const bench::EngineCounts start = bench::clientCounts(floor.client);
            floorOpen(floor, 601);
            bench::checkSameWork(QStringLiteral("round %1, %2").arg(round).arg(what), program,
                                 bench::clientCounts(floor.client) - start);
        };
        openFloor(QStringLiteral("the export's opening, the floor prepared once"), exportOpening);
        bench::EngineCounts before = bench::clientCounts(floor.client);
        QElapsedTimer timer;
        timer.start();
        floorFields = floorExport(floor, 601);
        floorExporting.push_back(timer.nsecsElapsed() / 1e6);
        bench::checkSameWork(QStringLiteral("round %1, the export, the floor prepared once").arg(round), exportWork,
                             bench::clientCounts(floor.client) - before);
        floor.endReads();

        bench::EngineCounts programBeforeLoad;
        {
            programBeforeLoad = bench::programHeldCounts();
            const bench::EngineCounts start = bench::programCounts();
            auto e = std::make_unique<TPassportEditFrame>();
            e->Open(601);
            const bench::EngineCounts opened = bench::programCounts();
            loadOpening = opened - start;
            timer.restart();
            xml::Document doc;
            LoadPassportXmlFile(doc, file);
            imported = int(ReadPassportCells(doc.root()).size());
            e->ImportPassportCells(doc.root());
            e.reset(); // the frames' transactions commit
            importing.push_back(timer.nsecsElapsed() / 1e6);
            loadWork = bench::programCounts() - opened;
        }
        programLoaded = bench::programHeldCounts();
        openFloor(QStringLiteral("the load's opening, the floor prepared once"), loadOpening);
        before = bench::clientCounts(floor.client);
        timer.restart();
        floorCells = floorImport(floor, 601, file);
        floorImporting.push_back(timer.nsecsElapsed() / 1e6);
        bench::checkSameWork(QStringLiteral("round %1, the load, the floor prepared once").arg(round), loadWork,
                             bench::clientCounts(floor.client) - before);

        // The per-opening floor: the frames' statements prepared again, their
        // queries at the (untimed) opening, the rest in the timed work.
        floor.closeFrames();
        const bench::EngineCounts floorBefore = bench::floorHeldCounts(floor.client);
        const QStringList floorHeldBefore = round == 1 ? bench::floorHeldTexts(floor.client) : QStringList();
        floor.prepareAgain(floor.atOpening);
        openFloor(QStringLiteral("the export's opening, the per-opening floor"), exportOpening);
        before = bench::clientCounts(floor.client);
        timer.restart();
        floor.prepareAgain(floor.inWork);
        floorExport(floor, 601);
        perOpeningExport.push_back(timer.nsecsElapsed() / 1e6);
        bench::checkSameWork(QStringLiteral("round %1, the export, the per-opening floor").arg(round), exportWork,
                             bench::clientCounts(floor.client) - before);
        const bench::EngineCounts floorExported = bench::floorHeldCounts(floor.client);
        const QStringList floorHeld = round == 1 ? bench::heldSince(bench::floorHeldTexts(floor.client), floorHeldBefore) : QStringList();
        floor.endReads();
        floor.closeFrames();
        const bench::EngineCounts floorBeforeLoad = bench::floorHeldCounts(floor.client);
        floor.prepareAgain(floor.atOpening);
        openFloor(QStringLiteral("the load's opening, the per-opening floor"), loadOpening);
        before = bench::clientCounts(floor.client);
        timer.restart();
        floor.prepareAgain(floor.atLoad);
        floorImport(floor, 601, file);
        perOpeningImport.push_back(timer.nsecsElapsed() / 1e6);
        bench::checkSameWork(QStringLiteral("round %1, the load, the per-opening floor").arg(round), loadWork,
                             bench::clientCounts(floor.client) - before);
        const bench::EngineCounts floorLoaded = bench::floorHeldCounts(floor.client);
        floor.prepareAgain(floor.inWork); // the export's, for the next round's floor prepared once
        if (round == 0) {
            std::printf("  the program's opening: %s\n", qPrintable(exportOpening.text()));
            std::printf("  the program's export: %s\n", qPrintable(exportWork.text()));
            std::printf("  the program's load:   %s\n", qPrintable(loadWork.text()));
        }
        if (round == 1) { // the data module's read transaction has prepared what it keeps
            bench::compareEngineCounts(QStringLiteral("the export, second round, per-opening floor"), programExported - programBefore,
                                       floorExported - floorBefore);
            bench::printHeldDifference(programHeld, floorHeld);
            bench::EngineCounts loadOurs = programLoaded - programBeforeLoad, loadFloor = floorLoaded - floorBeforeLoad;
            loadOurs.statements = loadFloor.statements = 0; // the editor is gone: its statements with it
            bench::compareEngineCounts(QStringLiteral("the load, second round, per-opening floor"), loadOurs, loadFloor);
        }
    }
    const Figures t = summarize(totalling);
    const Figures a = summarize(exporting), b = summarize(floorExporting), c = summarize(importing), d = summarize(floorImporting);
    std::printf("Exchange file of a culture passport: %d cells written (%d fields read by the floor), %d cells loaded "
                "(%d read and %d rows posted by the floor), %d rounds\n", cells, floorFields, imported, floorCells, posted, kRounds);
    std::printf("  writing with the passport editor       : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("  floor: the editor's statements         : min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  ratio (median)                         : %.1f x\n", b.median > 0 ? a.median / b.median : 0.0);
    std::printf("  of which totals twice and re-reading   : min %8.1f ms  median %8.1f ms  (apart, after the export)\n", t.min, t.median);
    std::printf("  loading the cells into the passport    : min %8.1f ms  median %8.1f ms\n", c.min, c.median);
    std::printf("  floor: the editor's statements         : min %8.1f ms  median %8.1f ms\n", d.min, d.median);
    std::printf("  ratio (median)                         : %.1f x\n", d.median > 0 ? c.median / d.median : 0.0);
    std::printf("  floor: a minimal client, each statement prepared once, in the frames' transactions\n");
    const Figures pe = summarize(perOpeningExport), pl = summarize(perOpeningImport);
    std::printf("  per-opening floor, writing                : min %8.1f ms  median %8.1f ms  ratio (median) %.1f x\n", pe.min,
                pe.median, pe.median > 0 ? a.median / pe.median : 0.0);
    std::printf("  per-opening floor, loading                : min %8.1f ms  median %8.1f ms  ratio (median) %.1f x\n", pl.min,
                pl.median, pl.median > 0 ? c.median / pl.median : 0.0);
    std::printf("  file kept: %s\n", qPrintable(file));
    // The work that was timed: the cells written and loaded on both sides.
    if (cells == 0 || floorFields == 0 || imported == 0 || floorCells < imported || posted == 0) {
        std::fprintf(stderr, "FAILED: the editor or the floor did less than they should\n");
        return 1;
    }
    return bench::exitStatus();
}

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}
