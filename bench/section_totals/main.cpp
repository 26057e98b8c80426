// Prints, in one run on a copy of the demo database filled with 2,000 passports
// whose sections 4 and 5 hold their rows and values:
//  1. the save of sections 4 and 5 of one passport by their frames (Ctrl+S: a
//     typed value posted, the totals once, the commit, the reopening);
//  2. the floor: the same statements (the typed value's update and one totals
//     run of each section) once by a minimal client in one transaction;
//  3. the totals' statements six times in one transaction (what a save asked of
//     the engine when it ran the totals six times);
//  4. the reopening of each grid alone;
// and the ratio of 1 to 2. Fails when the saves did not store the typed values
// and their totals.
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "passport/SectionTotals.h"
#include "passport/sections/S4_UNIVERSALFrameUnit.h"
#include "passport/sections/S5FrameUnit.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;
using bench::elapsedMs;

constexpr int kPassports = 2000;
constexpr int kRounds = 7;

void fill(int org)
{
    Data->Db->executeImmediate(QStringLiteral(
        "execute block as declare i integer = 0; declare pid bigint; begin "
        "while (i < %1) do begin "
        "  pid = gen_id(GEN_PASSPORTS_ID, 1); "
        "  insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (:pid, %2, 2013, 1); "
        "  insert into S5 (S5_ID, POK_NAME, NUM_ROW, PASSPORT_ID, FIXED, ORDR, POK_VERSION, TABLE_VERSION, SPEND_RF, PRIB_PLAT) "
        "    select gen_id(GEN_S5_ID, 1), p.NAME, p.STR_NUM, :pid, p.TITLE, p.\"ORDER\", p.\"VERSION\", p.TABLE_VER, 1.5, 0.5 "
        "    from TBL_POK p where p.TABLE_VER = 8702; "
        "  insert into S4_UNIVERSAL (S4_UNIVERSAL_ID, POK_NAME, NUM_ROW, PASSPORT_ID, FIXED, ORDR, POK_VERSION, TABLE_VERSION, "
        "    POST_COUNT, WAGE_FUND_ALL) "
        "    select gen_id(GEN_S4_UNIVERSAL_ID, 1), p.NAME, p.STR_NUM, :pid, p.TITLE, p.\"ORDER\", p.\"VERSION\", p.TABLE_VER, 1, 10.25 "
        "    from TBL_POK p where p.TABLE_VER = 8102; "
        "  i = i + 1; "
        "end end")
                                   .arg(kPassports)
                                   .arg(org));
}

// Every statement of one totals run of both sections, repeated, in one transaction.
double script(int passport, int repeat)
{
    const QStringList s5 = TotalsStatements(QStringLiteral("S5"), TS5Frame::Roles(), TS5Frame::Totals());
    const QStringList s4 = TotalsStatements(QStringLiteral("S4_UNIVERSAL"), TS4_UNIVERSALFrame::Roles(), TS4_UNIVERSALFrame::Totals());
    QElapsedTimer t;
    t.start();
    db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    tran.start();
    for (int r = 0; r < repeat; ++r)
        for (const QString& sql : s5 + s4) {
            db::Dataset q(Data->Db, &tran);
            q.setSQL(sql);
            q.setParam(QStringLiteral("ID"), passport);
            q.execSQL();
        }
    tran.commit();
    return elapsedMs(t);
}

// The floor of a save: the typed values' updates and one totals run of each
// section by the minimal client, in one transaction, committed.
double floorSave(bench::RawClient& client, int passport, int value)
{
    const QString id = QString::number(passport);
    QStringList statements = {
        QStringLiteral("update S5 set SPEND_RB = %1 where PASSPORT_ID = %2 and ORDR = 7").arg(value).arg(id),
        QStringLiteral("update S4_UNIVERSAL set POST_COUNT = %1 where PASSPORT_ID = %2 and ORDR = 7").arg(value).arg(id),
    };
    for (const QString& sql : TotalsStatements(QStringLiteral("S5"), TS5Frame::Roles(), TS5Frame::Totals())
                                  + TotalsStatements(QStringLiteral("S4_UNIVERSAL"), TS4_UNIVERSALFrame::Roles(),
                                                     TS4_UNIVERSALFrame::Totals()))
        statements << QString(sql).replace(QStringLiteral(":ID"), id);
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction* tra = client.start(false);
    for (const QString& sql : statements)
        client.execute(tra, sql);
    tra->commit(&client.status());
    return elapsedMs(t);
}

// What the saves must have stored: the typed value in row 7 of both sections and
// the totals over it (group 2 of section 5 holds only row 7's value of its
// column; group 5 of section 4 the sum of its members).
bool stored(int passport, int value)
{
    const auto number = [&](const QString& sql) { return bench::value(sql.arg(passport)).toDouble(); };
    const bool ok = number(QStringLiteral("select SPEND_RB from S5 where PASSPORT_ID = %1 and ORDR = 7")) == value
                    && number(QStringLiteral("select SPEND_RB from S5 where PASSPORT_ID = %1 and ORDR = 2")) == value
                    && number(QStringLiteral("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = 7")) == value
                    && number(QStringLiteral("select g.POST_COUNT - (select sum(m.POST_COUNT) from S4_UNIVERSAL m where "
                                             "m.PASSPORT_ID = g.PASSPORT_ID and m.ORDR between 6 and 19) from S4_UNIVERSAL g "
                                             "where g.PASSPORT_ID = %1 and g.ORDR = 5"))
                               == 0;
    if (!ok)
        std::fprintf(stderr, "the saves did not store the value %d with its totals\n", value);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int org = db::selectValue(Data->Db, Data->SelectTran, QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 1)").arg(org));
    fill(org);
    const int passport = db::selectValue(Data->Db, Data->SelectTran, QStringLiteral("select max(PASSPORT_ID) from PASSPORTS")).toInt();

    TS5Frame s5;
    TS4_UNIVERSALFrame s4;
    s5.Open(passport);
    s4.Open(passport);
    bench::RawClient client(program.dbPath);
    std::vector<double> saving, floor, six, reopening;
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        for (TFRGridBaseFrame* f : {static_cast<TFRGridBaseFrame*>(&s5), static_cast<TFRGridBaseFrame*>(&s4)}) {
            f->Query->locate(QStringLiteral("ORDR"), {7});
            f->Query->edit();
            const QString field = f == &s5 ? QStringLiteral("SPEND_RB") : QStringLiteral("POST_COUNT");
            f->Query->field(field).setAsString(QString::number(round + 1));
            f->SaveActionExecute();
        }
        saving.push_back(elapsedMs(t));
        ok = stored(passport, round + 1) && ok;
        // The reopening of each grid alone, as the save does it once.
        t.restart();
        s5.OpenQuery();
        s4.OpenQuery();
        reopening.push_back(elapsedMs(t));
        floor.push_back(floorSave(client, passport, 100 + round));
        ok = stored(passport, 100 + round) && ok;
        six.push_back(script(passport, 6));
    }
    const Figures a = summarize(saving), b = summarize(floor), c = summarize(six), d = summarize(reopening);
    std::printf("Sections 4 and 5 of one passport among %d, %d rounds\n", kPassports, kRounds);
    std::printf("  save by the frames (Ctrl+S, totals once)   : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("  floor: the statements once, one transaction: min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  the totals six times, one transaction     : min %8.1f ms  median %8.1f ms\n", c.min, c.median);
    std::printf("  the reopening of both grids alone         : min %8.1f ms  median %8.1f ms\n", d.min, d.median);
    std::printf("  saves checked                             : %d of %d stored with their totals\n", ok ? kRounds : 0, kRounds);
    std::printf("  ratio save / floor (median)               : %8.1f\n", b.median > 0 ? a.median / b.median : 0.0);
    return ok ? 0 : 1;
}
