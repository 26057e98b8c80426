// Prints, beside its floor measured in the same run: reopening the organisation
// list (its grid shown) of 20,000 organisations, each with two addresses, and
// returning to the organisation that was current, against the floor: a minimal
// client (the Firebird OO API alone) sending the list's own statement, prepared
// once per process, fetched whole in a fresh read transaction. Each round checks,
// by the engine's counts (records of the database's tables read, inserted,
// updated, deleted; transactions started), that the floor did what the list did;
// a floor that did less or more fails the run.
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "organisations/SelectOrgFrameUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <vector>

namespace {

using bench::elapsedMs;
using bench::Figures;
using bench::summarize;

constexpr int kRounds = 9;
constexpr int kOrgs = 20000;

using bench::printBeside;

void fill(const QString& dbPath)
{
    db::Connection c;
    const auto s = TData::ConnectionParams(QString(), dbPath, QString(), QString(), DbAdminPass);
    c.setDatabaseName(s.DatabaseName);
    c.params() = s.Params;
    c.open();
    c.executeImmediate(QStringLiteral("execute block as\n"
                                      " declare i integer = 1;\n"
                                      " declare j bigint;\n"
                                      " declare f bigint;\n"
                                      "begin\n"
                                      " while (i <= %1) do begin\n"
                                      "  j = gen_id(GEN_ADDRESS_ID, 1);\n"
                                      "  f = gen_id(GEN_ADDRESS_ID, 1);\n"
                                      "  insert into ADDRESS (ADDRESS_ID, STREET, ADDRESS_ADDRESS) values (:j, 'Улица ' || :i,\n"
                                      "   '; ; ; ; Улица ' || :i || ';  ');\n"
                                      "  insert into ADDRESS (ADDRESS_ID, STREET, ADDRESS_ADDRESS) values (:f, 'Проезд ' || :i,\n"
                                      "   '; ; ; ; Проезд ' || :i || ';  ');\n"
                                      "  insert into ORG (ORG_ID, ORG_NAME, SOC_SYSTEM_ID, INN, KPP, OKPO_CODE, J_ADDRESS_ID, F_ADDRESS_ID)\n"
                                      "  values (gen_id(GEN_ORG_ID, 1), 'Организация № ' || :i, 1, 7700000000 + :i, 770101001,\n"
                                      "   1000000 + :i, :j, :f);\n"
                                      "  i = i + 1;\n"
                                      " end\n"
                                      "end")
                           .arg(kOrgs));
    c.close();
}

// The list's statement by the floor: a read transaction, every row fetched.
double statementAlone(bench::RawClient& client, bench::Prepared& statement, int& rows)
{
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction* tra = client.start(true);
    rows = statement.count(tra);
    tra->commit(&client.status());
    return elapsedMs(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    try {
        // The copy is filled before the data module opens on it.
        program.dbPath = bench::useTemplateCopy(program.tmp);
        if (program.dbPath.isEmpty())
            qFatal("cannot copy the template database");
        fill(program.dbPath);
        program.data = std::make_unique<TData>();
        program.data->DataModuleCreate();

        TSelectOrgFrame list;
        list.resize(800, 600);
        list.show();
        list.OpenQuery();
        list.Query->setRecNo(kOrgs * 3 / 4);
        const qlonglong current = list.Query->field(QStringLiteral("ORG_ID")).asInteger();
        bench::RawClient client(program.dbPath);
        Firebird::ITransaction* preparing = client.start(true);
        bench::Prepared statement(client, preparing, list.Query->sql());
        preparing->commit(&client.status());
        std::vector<double> ours, floor;
        int rows = 0, floorRows = 0;
        bool back = true;
        for (int round = 0; round < kRounds; ++round) {
            const bench::EngineCounts programBefore = bench::programCounts();
            QElapsedTimer t;
            t.start();
            list.OpenQuery();
            QApplication::processEvents();
            ours.push_back(elapsedMs(t));
            const bench::EngineCounts programSide = bench::programCounts() - programBefore;
            rows = list.Query->recordCount();
            back = back && list.Query->field(QStringLiteral("ORG_ID")).asInteger() == current;
            const bench::EngineCounts floorBefore = bench::clientCounts(client);
            floor.push_back(statementAlone(client, statement, floorRows));
            const bench::EngineCounts floorSide = bench::clientCounts(client) - floorBefore;
            if (round == 0)
                std::printf("  round 0: the program %s\n", qPrintable(programSide.text()));
            bench::checkSameWork(QStringLiteral("round %1").arg(round), programSide, floorSide);
        }
        std::printf("Organisation list: %d rows (%d by the floor), back on the same organisation: %s; %d rounds\n",
                    rows, floorRows, back ? "yes" : "NO", kRounds);
        printBeside("reopening the list and returning to the row", summarize(ours), summarize(floor));
        // The work that was timed: both sides fetched the same rows, and some.
        if (rows == 0 || floorRows != rows || !back) {
            std::fprintf(stderr, "FAILED: the list or the floor did less than they should\n");
            return 1;
        }
        return bench::exitStatus();
    } catch (const Firebird::FbException& e) {
        char text[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        std::fprintf(stderr, "floor: %s\n", text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }
    return 1;
}
