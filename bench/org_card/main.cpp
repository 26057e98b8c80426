// Prints, beside its floor measured in the same run: opening the organisation
// card (its record, its ten lists, the drop-downs filled, the colours and name
// boxes) on a copy of the demo database with 20,000 generated territories within
// the region and 40,000 addresses, against the card's eleven statements opened
// alone by bare datasets in one read transaction.
#include "bench/ProgramBench.h"
#include "organisations/OrgEditFrameUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"

#include <vector>

namespace {

using bench::elapsedMs;
using bench::Figures;
using bench::summarize;

constexpr int kRounds = 9;
constexpr int kDistricts = 200;
constexpr int kPerDistrict = 99; // 200 districts with 99 settlements each: 20,000 rows
constexpr int kAddresses = 40000;
constexpr int kOrg = 900001;

using bench::printBeside;

void fill(const QString& dbPath)
{
    db::Connection c;
    const auto s = TData::ConnectionParams(QString(), dbPath, QString(), QString(), DbAdminPass);
    c.setDatabaseName(s.DatabaseName);
    c.params() = s.Params;
    c.open();
    // Districts of the region (46 9dd d00) with settlements: both territory lists grow.
    c.executeImmediate(QStringLiteral("execute block as\n"
                                      " declare d integer = 1;\n"
                                      " declare s integer;\n"
                                      "begin\n"
                                      " while (d <= %1) do begin\n"
                                      "  insert into TBL_OKTMO (ID, NAME, OWNER) values (46900000 + :d * 500,\n"
                                      "   'Муниципальный район № ' || :d, 46);\n"
                                      "  s = 1;\n"
                                      "  while (s <= %2) do begin\n"
                                      "   insert into TBL_OKTMO (ID, NAME, OWNER) values (46900000 + :d * 500 + :s,\n"
                                      "    'сельское поселение № ' || :s || ' района № ' || :d, 46900000 + :d * 500);\n"
                                      "   s = s + 1;\n"
                                      "  end\n"
                                      "  d = d + 1;\n"
                                      " end\n"
                                      "end")
                           .arg(kDistricts)
                           .arg(kPerDistrict));
    c.executeImmediate(QStringLiteral("execute block as\n"
                                      " declare i integer = 1;\n"
                                      "begin\n"
                                      " while (i <= %1) do begin\n"
                                      "  insert into ADDRESS (ADDRESS_ID, ZIP, REGION, TOWN, STREET, HOUSE, ADDRESS_ADDRESS)\n"
                                      "  values (gen_id(GEN_ADDRESS_ID, 1), '143100', 35, 'Ивановка', 'Улица ' || :i, :i,\n"
                                      "   '143100; Верхнеградская область; ; Ивановка; Улица ' || :i || '; ' || :i || ' ');\n"
                                      "  i = i + 1;\n"
                                      " end\n"
                                      "end")
                           .arg(kAddresses));
    c.executeImmediate(QStringLiteral(
        "insert into ORG (ORG_ID, ORG_NAME, SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID, OPF_ID, INN, KPP, OKVED_ID,\n"
        " OKFS_ID, OKATO_ID, OKTMO_ID, OKPO_CODE, J_ADDRESS_ID, F_ADDRESS_ID)\n"
        "values (%1, 'Больница', 1, 10100, 1001, 5, 274062111, 12345678, 37, 5, 46603151, 46606000, 1928374,\n"
        " (select min(ADDRESS_ID) from ADDRESS), (select max(ADDRESS_ID) from ADDRESS))")
                           .arg(kOrg));
    c.close();
}

// The card's statements alone, each fetched whole by a bare dataset.
double statementsAlone(const TOrgEditFrame& card, int& rows)
{
    const QVariant branch = card.Query->field(QStringLiteral("SOC_SYSTEM_ID")).value();
    const QVariant type = card.Query->field(QStringLiteral("TYPE_ORG_ID")).value();
    const QVariant j = card.Query->field(QStringLiteral("J_ADDRESS_ID")).value();
    const QVariant f = card.Query->field(QStringLiteral("F_ADDRESS_ID")).value();
    struct Statement {
        QString sql;
        QVariantMap params;
    };
    const std::vector<Statement> statements{
        {card.Query->sql(), {{QStringLiteral("ID"), kOrg}}},
        {card.SocSystemQuery->sql(), {}},
        {card.TypeOrgQuery->sql(), {{QStringLiteral("ID"), branch}}},
        {card.KindOrgQuery->sql(), {{QStringLiteral("ID"), type}}},
        {card.OPFQuery->sql(), {}},
        {card.OKVEDQuery->sql(), {}},
        {card.OKFSQuery->sql(), {}},
        {card.OKTMOQuery->sql(), {}},
        {card.OKTMOFrQuery->sql(), {}},
        {card.OKPOQuery->sql(), {}},
        {card.AddressQuery->sql(), {{QStringLiteral("J_ID"), j}, {QStringLiteral("F_ID"), f}}},
    };
    QElapsedTimer t;
    t.start();
    rows = 0;
    db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                    QStringLiteral("nowait"), QStringLiteral("read")});
    for (const Statement& s : statements) {
        db::Dataset ds(Data->Db, &tran);
        ds.setSQL(s.sql);
        for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
            ds.setParam(it.key(), it.value());
        ds.open();
        rows += ds.recordCount();
        ds.close();
    }
    tran.commit();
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

        std::vector<double> card, floor;
        int listRows = 0, floorRows = 0;
        QString shown;
        for (int round = 0; round < kRounds; ++round) {
            {
                QElapsedTimer t;
                t.start();
                TOrgEditFrame frame;
                frame.Open(kOrg);
                card.push_back(elapsedMs(t));
                listRows = frame.OKTMOQuery->recordCount() + frame.OKTMOFrQuery->recordCount()
                           + frame.AddressQuery->recordCount();
                shown = frame.JAddressEdit->text();
                floor.push_back(statementsAlone(frame, floorRows));
            }
        }
        std::printf("Organisation card: %d territory and address rows in its lists (%d rows by the bare datasets); "
                    "legal address \"%s\"; %d rounds\n",
                    listRows, floorRows, qPrintable(shown), kRounds);
        printBeside("opening the card", summarize(card), summarize(floor));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }
    return 1;
}
