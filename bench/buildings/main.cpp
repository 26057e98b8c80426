// Prints, in one run on a copy of the demo database whose OKOF dictionary is
// filled up to 20,000 entries and whose passport has one building with all its
// rows, the code row naming one of the new entries and the other dictionary rows
// filled:
//  1. the program: the buildings section opened on the passport (the frame with
//     its eight editors, the building's rows with their dictionary codes, the
//     display texts from the open dictionaries) and every display text read;
//  2. the floor: the same rows with their dictionary names read by one script in
//     one transaction (one select joining the six dictionaries);
// and the ratio of 1 to 2.
#include "bench/ProgramBench.h"
#include "core/DataUnit.h"
#include "passport/sections/S8FrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using bench::Figures;
using bench::elapsedMs;
using bench::summarize;

constexpr int kOkof = 20000;
constexpr int kRounds = 9;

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

// The same rows with their names by one script in one transaction.
double script(int passport, qsizetype& shown)
{
    QElapsedTimer t;
    t.start();
    db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"),
                                    QStringLiteral("read")});
    tran.start();
    db::Dataset q(Data->Db, &tran);
    q.setSQL(QStringLiteral(
        "select s.POK_NAME, s.NUM_ROW, coalesce(case c.SPRAV_CODE when 3 then (case when s.POK_VAL = '0' then 'Нет' else 'Да' end) "
        "when 5 then d.NAME when 6 then k.NAME when 7 then b.NAME when 8 then r.NAME when 20 then o.NAME end, s.POK_VAL) "
        "from S8 s join BUILDINGS bl on bl.BUILDING_ID = s.BUILDING_ID "
        "left join TBL_TABLE_CELLS c on c.CELL_VERSION = (select min(x.CELL_VERSION) from TBL_TABLE_CELLS x "
        "where x.POK_VERSION = s.POK_VERSION) "
        "left join TBL_TITLE_DEED d on d.ID = case when c.SPRAV_CODE = 5 then s.POK_VAL end "
        "left join TBL_TITLE_KIND k on k.ID = case when c.SPRAV_CODE = 6 then s.POK_VAL end "
        "left join TBL_BUILDING_TYPE b on b.ID = case when c.SPRAV_CODE = 7 then s.POK_VAL end "
        "left join TBL_RESOURCE_KIND r on r.ID = case when c.SPRAV_CODE = 8 then s.POK_VAL end "
        "left join TBL_OKOF o on o.ID = case when c.SPRAV_CODE = 20 then s.POK_VAL end "
        "where s.PASSPORT_ID = :ID and bl.ORDR = (select min(ORDR) from BUILDINGS where PASSPORT_ID = :ID) order by s.ORDR"));
    q.setParam(QStringLiteral("ID"), passport);
    q.open();
    for (q.first(); !q.eof(); q.next())
        shown += q.field(2).asString().trimmed().size(); // CHAR results come padded
    q.close();
    tran.commit();
    return elapsedMs(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int passport = fill();

    std::vector<double> programMs, floorMs;
    qsizetype programShown = 0, floorShown = 0;
    for (int round = 0; round < kRounds; ++round) {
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
        }
        programMs.push_back(elapsedMs(t));
        programShown = shown;
        floorShown = 0;
        floorMs.push_back(script(passport, floorShown));
    }
    if (programShown != floorShown)
        std::printf("(the program showed %lld characters, the script %lld)\n", qlonglong(programShown), qlonglong(floorShown));
    std::printf("One building of the buildings section, OKOF dictionary of %d entries, %d rounds\n", kOkof, kRounds);
    bench::printBeside("show a building (frame, rows, display texts)", summarize(programMs), summarize(floorMs));
    return 0;
}
