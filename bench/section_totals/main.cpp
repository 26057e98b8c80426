// Prints, in one run on a copy of the demo database filled with 2,000 passports
// whose sections 4 and 5 hold their rows and values:
//  1. the save of sections 4 and 5 of one passport by their frames (Ctrl+S: a
//     typed value posted, the totals once, the commit, the reopening);
//  2. the floor: the frames' own statements (the typed row's update by its key,
//     the savepoint and one totals run of each section), each prepared once, by a
//     minimal client in a transaction per section, each section read again after
//     its commit;
//  3. the totals' statements six times in one transaction (what a save asked of
//     the engine when it ran the totals six times);
//  4. the reopening of each grid alone;
// and the ratio of 1 to 2. Fails when the saves did not store the typed values
// and their totals, or when the floor's round read, wrote or started other than
// the frames' save (the engine's counts of each side's attachment).
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "passport/SectionTotals.h"
#include "passport/sections/S4_UNIVERSALFrameUnit.h"
#include "passport/sections/S5FrameUnit.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;
using bench::elapsedMs;

constexpr int kPassports = 2000;
constexpr int kRounds = 7;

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

// The floor of a save: a minimal client sending the frames' own statements, each
// prepared once: per section, as each frame's save does, the typed row's update
// by its key (the update object's statement, every column), the savepoint and one
// totals run in a transaction of its own, committed; then the section read again
// in a read transaction of its own, as the frame reopens its grid.
struct FloorSection {
    QString field;
    std::unique_ptr<bench::Prepared> modify, savepoint, select;
    std::vector<std::unique_ptr<bench::Prepared>> totals;
    QList<int> totalMarkers;
    QStringList modifyParams, columns;
    QList<QByteArray> row; // the row of ORDR 7 as the frame read it
};

std::vector<FloorSection> prepareFloor(bench::RawClient& client, const std::vector<TFRGridBaseFrame*>& frames,
                                       const QStringList& fields, int passport)
{
    std::vector<FloorSection> sections;
    Firebird::ITransaction* tra = client.start(true);
    for (size_t i = 0; i < frames.size(); ++i) {
        TFRGridBaseFrame* f = frames[i];
        FloorSection s;
        s.field = fields[int(i)];
        const db::fb::ParsedSql modify = db::fb::parseNamedParams(f->UpdSQL->modifySQL);
        s.modify = std::make_unique<bench::Prepared>(client, tra, modify.text);
        s.modifyParams = modify.markers;
        s.savepoint = std::make_unique<bench::Prepared>(client, tra, QStringLiteral("savepoint SAVE_TOTALS"));
        const QString table = f->GetSectionName();
        const QStringList totals = table == QLatin1String("S5")
                                       ? TotalsStatements(table, TS5Frame::Roles(), TS5Frame::Totals())
                                       : TotalsStatements(table, TS4_UNIVERSALFrame::Roles(), TS4_UNIVERSALFrame::Totals());
        for (const QString& sql : totals) {
            const db::fb::ParsedSql parsed = db::fb::parseNamedParams(sql);
            s.totals.push_back(std::make_unique<bench::Prepared>(client, tra, parsed.text));
            s.totalMarkers << int(parsed.markers.size());
        }
        const db::fb::ParsedSql select = db::fb::parseNamedParams(f->Query->sql());
        s.select = std::make_unique<bench::Prepared>(client, tra, select.text);
        s.columns = s.select->columns();
        for (const QList<QByteArray>& r : s.select->rows(tra, {QByteArray::number(passport)}))
            if (r.value(int(s.columns.indexOf(QStringLiteral("ORDR")))) == "7")
                s.row = r;
        sections.push_back(std::move(s));
    }
    tra->commit(&client.status());
    return sections;
}

double floorSave(bench::RawClient& client, std::vector<FloorSection>& sections, int passport, int value)
{
    const QByteArray id = QByteArray::number(passport);
    QElapsedTimer t;
    t.start();
    for (FloorSection& s : sections) {
        Firebird::ITransaction* tra = client.start(false);
        const QList<QByteArray> old = s.row;
        s.row[s.columns.indexOf(s.field)] = QByteArray::number(value);
        QList<QByteArray> params;
        for (const QString& name : std::as_const(s.modifyParams)) {
            const bool isOld = name.startsWith(QLatin1String("OLD_"));
            const int c = int(s.columns.indexOf(isOld ? name.mid(4) : name));
            params << (c < 0 ? QByteArray() : isOld ? old.value(c) : s.row.value(c));
        }
        s.modify->execute(tra, params);
        s.savepoint->execute(tra);
        for (size_t k = 0; k < s.totals.size(); ++k)
            s.totals[k]->execute(tra, QList<QByteArray>(s.totalMarkers[int(k)], id));
        tra->commit(&client.status());
        // The frame reads its section again in a read transaction of its own.
        Firebird::ITransaction* read = client.start(true);
        s.select->count(read, {id});
        read->commit(&client.status());
    }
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
    Data->Db->executeImmediate(bench::sectionsFourAndFiveFill(kPassports, org));
    const int passport = db::selectValue(Data->Db, Data->SelectTran, QStringLiteral("select max(PASSPORT_ID) from PASSPORTS")).toInt();

    TS5Frame s5;
    TS4_UNIVERSALFrame s4;
    s5.Open(passport);
    s4.Open(passport);
    bench::RawClient client(program.dbPath);
    std::vector<FloorSection> floorSections =
        prepareFloor(client, {&s5, &s4}, {QStringLiteral("SPEND_RB"), QStringLiteral("POST_COUNT")}, passport);
    std::vector<double> saving, floor, six, reopening;
    bool ok = true;
    // Round -1 warms both sides and brings the totals of the filled rows up to
    // date (its first save rewrites every total); it is neither timed nor compared.
    for (int round = -1; round < kRounds; ++round) {
        const bench::EngineCounts programBefore = bench::programCounts();
        QElapsedTimer t;
        t.start();
        for (TFRGridBaseFrame* f : {static_cast<TFRGridBaseFrame*>(&s5), static_cast<TFRGridBaseFrame*>(&s4)}) {
            f->Query->locate(QStringLiteral("ORDR"), {7});
            f->Query->edit();
            const QString field = f == &s5 ? QStringLiteral("SPEND_RB") : QStringLiteral("POST_COUNT");
            f->Query->field(field).setAsString(QString::number(round + 1));
            f->SaveActionExecute();
        }
        const double savingMs = elapsedMs(t);
        const bench::EngineCounts programSide = bench::programCounts() - programBefore;
        ok = stored(passport, round + 1) && ok;
        // The reopening of each grid alone, as the save does it once.
        t.restart();
        s5.OpenQuery();
        s4.OpenQuery();
        const double reopeningMs = elapsedMs(t);
        const bench::EngineCounts floorBefore = bench::clientCounts(client);
        const double floorMs = floorSave(client, floorSections, passport, 100 + round);
        const bench::EngineCounts floorSide = bench::clientCounts(client) - floorBefore;
        ok = stored(passport, 100 + round) && ok;
        const double sixMs = script(passport, 6);
        if (round < 0)
            continue;
        saving.push_back(savingMs);
        reopening.push_back(reopeningMs);
        floor.push_back(floorMs);
        six.push_back(sixMs);
        if (round == 0)
            std::printf("  round 0: the program %s\n", qPrintable(programSide.text()));
        bench::checkSameWork(QStringLiteral("round %1, the floor of the save").arg(round), programSide, floorSide);
    }
    const Figures a = summarize(saving), b = summarize(floor), c = summarize(six), d = summarize(reopening);
    std::printf("Sections 4 and 5 of one passport among %d, %d rounds after one warm-up\n", kPassports, kRounds);
    std::printf("  save by the frames (Ctrl+S, totals once)   : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("  floor: the statements once, as the frames  : min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  the totals six times, one transaction     : min %8.1f ms  median %8.1f ms\n", c.min, c.median);
    std::printf("  the reopening of both grids alone         : min %8.1f ms  median %8.1f ms\n", d.min, d.median);
    std::printf("  saves checked                             : %d of %d stored with their totals\n", ok ? kRounds : 0, kRounds);
    std::printf("  ratio save / floor (median)               : %8.1f\n", b.median > 0 ? a.median / b.median : 0.0);
    bench::check(ok, QStringLiteral("the saves stored the typed values with their totals"));
    return bench::exitStatus();
}
