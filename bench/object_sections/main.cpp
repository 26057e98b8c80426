// Prints, in one run on a copy of the template database, for a passport whose
// section 7 holds 200 land plots, each with its indicator rows and values:
//  1. opening the section's frame (the plot list and the first plot's rows);
//  2. adding the 201st plot with its rows (Add, the list reopened on it);
//  3. writing the section into the exchange document (a TABLE per plot, a CELL per row);
//  4. copying the section to another passport (every plot with its rows);
//  5. the floor: the same rows read and written by one script in one transaction
//     (the list and a plot's rows read, a plot with its rows added, every row read
//     with a fresh table id per plot, every plot and row copied);
// each beside the floor, and the ratio of their sum to it.
#include "bench/ProgramBench.h"
#include "core/appUtil.h"
#include "passport/PassportXml.h"
#include "passport/sections/S7FrameUnit.h"
#include "platform/xml/XmlDocument.h"

#include <cstdio>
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

// The floor: what the four steps read and write, by one script in one transaction.
double script(int passport, int copy)
{
    QElapsedTimer t;
    t.start();
    Data->Db->executeImmediate(QStringLiteral(
        "execute block as "
        "declare land bigint; declare other bigint; declare n varchar(255); declare o integer; declare v varchar(255); "
        "declare k bigint; begin "
        // opening: the list and the first plot's rows
        "for select LAND_ID, LAND_NAME, ORDR from LANDS where PASSPORT_ID = %1 order by ORDR into :land, :n, :o do begin end "
        "select first 1 LAND_ID from LANDS where PASSPORT_ID = %1 order by ORDR into :land; "
        "for select POK_VAL, (select first 1 c.SPRAV_CODE from TBL_TABLE_CELLS c where c.POK_VERSION = s.POK_VERSION "
        "  order by c.CELL_VERSION) from S7 s where PASSPORT_ID = %1 and LAND_ID = :land order by ORDR into :v, :k do begin end "
        // adding a plot with its rows
        "select coalesce(max(ORDR) + 1, 0) from LANDS where PASSPORT_ID = %1 into :o; "
        "land = gen_id(GEN_LAND_ID, 1); "
        "insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (:land, %1, 'Новый участок', :o); "
        "insert into S7 (PASSPORT_ID, LAND_ID, POK_NAME, NUM_ROW, ORDR, FIXED, POK_VERSION, TABLE_VERSION) "
        "  select %1, :land, NAME, STR_NUM, \"ORDER\", TITLE, \"VERSION\", TABLE_VER from TBL_POK where TABLE_VER = 11212; "
        // the export's reads: a table id per plot, every row
        "for select LAND_ID, LAND_NAME from LANDS where PASSPORT_ID = %1 order by ORDR into :land, :n do "
        "  k = gen_id(GEN_TABLE_EX_ID, 1); "
        "for select POK_VAL, POK_VERSION from S7 where PASSPORT_ID = %1 order by LAND_ID, ORDR into :v, :k do begin end "
        // the copy
        "for select LAND_ID, LAND_NAME, ORDR from LANDS where PASSPORT_ID = %1 order by ORDR into :land, :n, :o do begin "
        "  other = gen_id(GEN_LAND_ID, 1); "
        "  insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (:other, %2, :n, :o); "
        "  insert into S7 (PASSPORT_ID, LAND_ID, POK_NAME, NUM_ROW, ORDR, FIXED, POK_VERSION, TABLE_VERSION, POK_VAL) "
        "    select %2, :other, POK_NAME, NUM_ROW, ORDR, FIXED, POK_VERSION, TABLE_VERSION, POK_VAL from S7 "
        "    where PASSPORT_ID = %1 and LAND_ID = :land; "
        "end end")
                                   .arg(passport)
                                   .arg(copy));
    return elapsedMs(t);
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

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int org = bench::value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    bench::exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 4)").arg(org));

    std::vector<double> opening, adding, exporting, copying, total, floor;
    int tables = 0, cells = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int passport = newPassport(org);
        seed(passport);
        TS7Frame frame;
        frame.resize(900, 600);
        QElapsedTimer t;
        t.start();
        frame.Open(passport);
        opening.push_back(elapsedMs(t));

        t.restart();
        frame.AddActionExecute();
        adding.push_back(elapsedMs(t));

        t.restart();
        xml::Document doc;
        startDocument(doc);
        frame.Calculate();
        frame.Calculate();
        frame.OpenQuery();
        frame.ExportXml();
        exporting.push_back(elapsedMs(t));
        tables = int(TableExNode->elements().size());
        cells = int(PokValNode->elements().size());
        PassportXml = nullptr;
        PassportNode = AttrValNode = PokValNode = AdditPokNode = TableExNode = nullptr;

        const int copy = newPassport(org);
        t.restart();
        frame.CloneData(copy);
        copying.push_back(elapsedMs(t));
        total.push_back(opening.back() + adding.back() + exporting.back() + copying.back());

        const int other = newPassport(org);
        seed(other);
        floor.push_back(script(other, newPassport(org)));
    }
    const Figures f = summarize(floor);
    std::printf("Section 7 with %d land plots, %d rounds; the export wrote %d tables and %d cells\n", kPlots, kRounds, tables, cells);
    bench::printBeside("  opening the section (list and first plot's rows)", summarize(opening), f);
    bench::printBeside("  adding the 201st plot with its rows", summarize(adding), f);
    bench::printBeside("  export of the section", summarize(exporting), f);
    bench::printBeside("  copy of the section to another passport", summarize(copying), f);
    bench::printBeside("  all four (against one script doing the same)", summarize(total), f);
    // The buildings' part (a building whose rows name entries of a large OKOF
    // dictionary, shown by name) is printed by the buildings section's own lines here.
    return 0;
}
