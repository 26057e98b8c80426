// Prints, in one run on a copy of the demo database filled with 2,000 culture
// passports whose five value-list sections hold their rows and values:
//  1. the program: the five section frames of one passport opened (the rows with
//     their dictionary codes, the yes/no list, the display texts), every display
//     text read, one value posted in each and each section saved;
//  2. the floor: the same selects (each section's rows with the codes, the yes/no
//     list) and one update per section by a minimal client in one transaction;
// and the ratio of 1 to 2.
#include "bench/ProgramBench.h"
#include "core/DataUnit.h"
#include "passport/DisplayResolver.h"
#include "passport/sections/SectionFactory.h"
#include "passport/sections/ValueList.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Figures;
using bench::elapsedMs;
using bench::summarize;

constexpr int kPassports = 2000;
constexpr int kRounds = 7;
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

// The same work by a minimal client: the selects, every row's display text from
// the list, one update per section, in one transaction; *shownOut: the characters shown.
double script(int passport, int round, qsizetype* shownOut)
{
    QElapsedTimer t;
    t.start();
    db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    tran.start();
    db::Dataset list(Data->Db, &tran);
    list.setSQL(QStringLiteral("select ID, case when id=0 then 'Нет' else 'Да' end  as Name from TBL_YES_NO"));
    list.open();
    QHash<QString, QString> names;
    for (list.first(); !list.eof(); list.next())
        names.insert(list.field(0).asString(), list.field(1).asString());
    qsizetype shown = 0;
    for (const QString& cls : kFrames) {
        const QString table = TFRGridBaseFrame::SectionNameOf(cls);
        db::Dataset q(Data->Db, &tran);
        q.setSQL(DisplayResolver::SectionQuerySql(table, TValueListFrame::TableColumns(table)));
        q.setParam(QStringLiteral("ID"), passport);
        q.open();
        for (q.first(); !q.eof(); q.next())
            shown += (q.field(QStringLiteral("SPRAV_CODE")).isNull() ? q.field(QStringLiteral("POK_VAL")).asString()
                                                                     : names.value(q.field(QStringLiteral("POK_VAL")).asString()))
                         .size();
        db::Dataset u(Data->Db, &tran);
        u.setSQL(QStringLiteral("update %1 set POK_VAL = :V where PASSPORT_ID = :ID and ORDR = 0").arg(table));
        u.setParam(QStringLiteral("V"), QString::number(round + 1));
        u.setParam(QStringLiteral("ID"), passport);
        u.execSQL();
    }
    tran.commit();
    *shownOut = shown;
    return elapsedMs(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int org = bench::value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 4)").arg(org));
    fill(org);
    const int passport = bench::value(QStringLiteral("select max(PASSPORT_ID) from PASSPORTS")).toInt();
    int savedSections = 0;

    std::vector<double> programMs, floorMs;
    qsizetype programShown = 0, floorShown = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        qsizetype shown = 0;
        {
            QWidget window;
            std::vector<TFRGridBaseFrame*> frames;
            for (const QString& cls : kFrames) {
                auto* f = static_cast<TFRGridBaseFrame*>(CreateSectionFrame(cls, &window));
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
        programShown = shown;
        // What the frames saved is there before the floor writes the same value.
        for (const QString& cls : kFrames)
            if (bench::value(QStringLiteral("select POK_VAL from %1 where PASSPORT_ID = %2 and ORDR = 0")
                                 .arg(TFRGridBaseFrame::SectionNameOf(cls))
                                 .arg(passport))
                    .toString() == QString::number(round + 1))
                ++savedSections;
        floorMs.push_back(script(passport, round, &floorShown));
    }
    const Figures a = summarize(programMs), b = summarize(floorMs);
    std::printf("Five value-list sections of one culture passport among %d, %d rounds\n", kPassports, kRounds);
    std::printf("  open, show and save by the frames          : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("  floor: the same selects and updates, script: min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  ratio program / floor (median)             : %8.1f\n", b.median > 0 ? a.median / b.median : 0.0);
    std::printf("  shown: %lld characters by the frames, %lld by the floor; %d of %d section saves stored\n",
                static_cast<long long>(programShown), static_cast<long long>(floorShown), savedSections,
                int(kRounds * kFrames.size()));
    // The work that was timed: every display text shown by both, every save stored.
    if (programShown == 0 || floorShown == 0 || savedSections != kRounds * kFrames.size()) {
        std::fprintf(stderr, "FAILED: the frames or the floor did less than they should\n");
        return 1;
    }
    return 0;
}
