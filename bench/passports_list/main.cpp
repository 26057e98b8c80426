// Prints, in one run on a copy of the demo database holding 5,000 passports of
// 5,000 organisations (codes, addresses and dictionary names filled in):
//  1. opening the passports list (TPassportsFrame::OpenQuery: the count, the
//     locate query and the list with every row fetched), unfiltered and filtered
//     by a year and a territory;
//  2. the floor: a minimal client (the Firebird OO API alone) sending the frame's
//     own statements with the same parameters, each prepared once per process:
//     the count in a read transaction kept open (as the data module's), then the
//     locate query and the list fetched whole in a fresh read transaction (the
//     frame prepares its count again at every opening, as a single value read in
//     the data module's read transaction is; the floor does not);
// and the ratio of the medians. Each round checks, by the engine's counts
// (records of the database's tables read, inserted, updated, deleted;
// transactions started), that the floor did what the frame did; a floor that did
// less or more fails the run.
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DbLookupCombo.h"
#include "register/PassportsFrameUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;
using bench::elapsedMs;

constexpr int kPassports = 5000;
constexpr int kRounds = 7;

// The total the frame counts at every opening, as it sends it.
const QString kCountSql = QStringLiteral("select COUNT(*) as cnt \nfrom PASSPORTS\n"
                                         "inner join ORG on ORG.ORG_ID=PASSPORTS.ORG_ID\n where (1=1)");

// The floor: the frame's statements on a minimal client, each prepared once (a
// text met for the first time is prepared then, in a read transaction of its
// own, and kept), before the rounds that time it.
class Floor {
public:
    explicit Floor(const QString& path)
        : client_(path), counting_(client_.start(true))
    {
    }
    ~Floor() { counting_->commit(&client_.status()); }

    bench::RawClient& client() { return client_; }

    // The frame's statements prepared before they are timed, as the frame's are
    // by its opening before the rounds.
    void prepare(const QString& locateSql, const QString& listSql)
    {
        statement(kCountSql);
        statement(locateSql);
        statement(listSql);
    }

    // The count, then the locate query and the list (sql with named parameters)
    // fetched whole in a read transaction of their own; *rows: the list's rows.
    double round(const QString& locateSql, const QString& listSql, const QVariantMap& params, int* rows)
    {
        QElapsedTimer timer;
        timer.start();
        statement(kCountSql).count(counting_);
        Firebird::ITransaction* tra = client_.start(true);
        statement(locateSql).count(tra);
        const db::fb::ParsedSql list = db::fb::parseNamedParams(listSql);
        *rows = statement(listSql).count(tra, bench::paramTexts(list.markers, params));
        tra->commit(&client_.status());
        return elapsedMs(timer);
    }

private:
    bench::Prepared& statement(const QString& sql)
    {
        std::unique_ptr<bench::Prepared>& p = prepared_[sql];
        if (!p) {
            Firebird::ITransaction* tra = client_.start(true);
            p = std::make_unique<bench::Prepared>(client_, tra, db::fb::parseNamedParams(sql).text);
            tra->commit(&client_.status());
        }
        return *p;
    }

    bench::RawClient client_;
    Firebird::ITransaction* counting_;
    std::map<QString, std::unique_ptr<bench::Prepared>> prepared_;
};

} // namespace

int run(int argc, char** argv);

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}

int run(int argc, char** argv)
{
    bench::ProgramBench bench(argc, argv);
    if (!bench.start())
        return 1;
    SchemaId = 1;
    PresentYear = 2013;

    // Organisations of every branch with the dictionaries' first codes and two
    // addresses each, one passport each.
    Data->Db->executeImmediate(QStringLiteral(
        "execute block as\n"
        "  declare i integer = 1;\n"
        "  declare t bigint; declare k bigint; declare f bigint; declare v bigint; declare s bigint;\n"
        "  declare o bigint; declare m bigint; declare h bigint;\n"
        "begin\n"
        "  select first 1 ID from TBL_TYPE_ORG into :t; select first 1 ID from TBL_KIND_ORG into :k;\n"
        "  select first 1 ID from TBL_LEGAL_FORM into :f; select first 1 ID from TBL_OKVED into :v;\n"
        "  select first 1 ID from TBL_FORM_SOB into :s; select first 1 ID from TBL_OKATO into :o;\n"
        "  select first 1 ID from TBL_OKTMO where OWNER = 46 into :m; select first 1 ID from TBL_REG_PASP_HOLDER into :h;\n"
        "  while (i <= %1) do begin\n"
        "    insert into ADDRESS (ADDRESS_ID, ADDRESS_ADDRESS) values (2 * :i, 'г. Город, ул. Первая, д. ' || :i);\n"
        "    insert into ADDRESS (ADDRESS_ID, ADDRESS_ADDRESS) values (2 * :i + 1, 'г. Город, ул. Вторая, д. ' || :i);\n"
        "    insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID, OPF_ID, OKVED_ID,\n"
        "      OKFS_ID, OKATO_ID, OKTMO_ID, INN, KPP, J_ADDRESS_ID, F_ADDRESS_ID)\n"
        "    values (:i, 'Организация № ' || :i, 1, mod(:i, 7) + 1, :t, :k, :f, :v, :s, :o, :m, 7700000000 + :i,\n"
        "      770001001, 2 * :i, 2 * :i + 1);\n"
        "    insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID, REG_PASP_HOLDER_ID)\n"
        "    values (:i, :i, 2012 + mod(:i, 3), 1, :h);\n"
        "    i = i + 1;\n"
        "  end\n"
        "end")
                                   .arg(kPassports));

    TPassportsFrame frame;
    frame.resize(1200, 700);
    frame.OpenQuery(); // the lookups and the first fetch, as at the window's first activation

    Floor raw(bench.dbPath);
    std::vector<double> program, floor, programFiltered, floorFiltered;
    int listed = 0, alone = 0, listedFiltered = 0, aloneFiltered = 0;
    // kRounds openings by the frame, each beside the floor's and checked against it
    // by the engine's counts; *listed and *alone: the rows of the last round.
    const auto series = [&](const char* what, std::vector<double>& programMs, std::vector<double>& floorMs, int* listed,
                            int* alone) {
        raw.prepare(frame.Query->sql(), frame.PassportMemTable->sql());
        for (int round = 0; round < kRounds; ++round) {
            const bench::EngineCounts programBefore = bench::programCounts();
            QElapsedTimer timer;
            timer.start();
            frame.OpenQuery();
            programMs.push_back(elapsedMs(timer));
            const bench::EngineCounts programSide = bench::programCounts() - programBefore;
            *listed = frame.PassportMemTable->recordCount();
            const bench::EngineCounts floorBefore = bench::clientCounts(raw.client());
            floorMs.push_back(raw.round(frame.Query->sql(), frame.PassportMemTable->sql(), frame.FilterParams(), alone));
            const bench::EngineCounts floorSide = bench::clientCounts(raw.client()) - floorBefore;
            if (round == 0)
                std::printf("  %s, round 0: the program %s\n", what, qPrintable(programSide.text()));
            bench::checkSameWork(QStringLiteral("%1, round %2").arg(QLatin1String(what)).arg(round), programSide, floorSide);
        }
    };
    series("unfiltered", program, floor, &listed, &alone);
    // A territory: the first n characters of the codes compared.
    {
        const QSignalBlocker quiet(frame.TerrLookup);
        frame.TerrLookup->setValue(46);
    }
    frame.NotYearCheck->setChecked(false); // filters (year 2013 and territory 46) and opens
    series("filtered", programFiltered, floorFiltered, &listedFiltered, &aloneFiltered);

    const Figures p = summarize(program), f = summarize(floor);
    const Figures pf = summarize(programFiltered), ff = summarize(floorFiltered);
    std::printf("Passports list over %d passports, %d rounds\n", kPassports, kRounds);
    std::printf("  unfiltered: list opening  min %8.1f ms  median %8.1f ms  (%d rows)\n", p.min, p.median, listed);
    std::printf("              floor         min %8.1f ms  median %8.1f ms  (%d rows)\n", f.min, f.median, alone);
    std::printf("              ratio (medians) %.2f\n", p.median / f.median);
    std::printf("  year 2013, territory 46: list opening  min %8.1f ms  median %8.1f ms  (%d rows)\n", pf.min,
                pf.median, listedFiltered);
    std::printf("                           floor         min %8.1f ms  median %8.1f ms  (%d rows)\n", ff.min,
                ff.median, aloneFiltered);
    std::printf("                           ratio (medians) %.2f\n", pf.median / ff.median);
    // The work that was timed: both sides listed the same rows, and some.
    if (listed == 0 || listedFiltered == 0 || alone != listed || aloneFiltered != listedFiltered) {
        std::fprintf(stderr, "FAILED: the list or the floor fetched other rows than they should\n");
        return 1;
    }
    return bench::exitStatus();
}
