// Prints, beside its floors measured in the same run: opening the organisation
// card (its record, its ten lists, the drop-downs filled, the colours and name
// boxes) on a copy of the demo database with 20,000 generated territories within
// the region and 40,000 addresses, against a minimal client (the Firebird OO API
// alone) sending the card's eleven statements with the same parameters in the
// card's order, every row fetched: the record in a read transaction of its own, the
// lists in a read transaction kept open (as the card reads its record in its own
// and its lists in the data module's), the addresses run first with no ids as the
// card runs them. The record's and the addresses' statements prepared for each
// opening, as a new card prepares them, the other lists' kept as the data module's
// read transaction keeps them (the ratio that counts), and each prepared once per
// process, cheaper than any new card can be. Each round checks, by the engine's
// counts (records of the database's tables read, inserted, updated, deleted;
// transactions started), that both floors did what the card did; a floor that did
// less or more fails the run.
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "organisations/OrgEditFrameUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/FbInternal.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"

#include <cstdlib>
#include <vector>

namespace {

using bench::elapsedMs;
using bench::Figures;
using bench::summarize;

// 9 rounds unless the command line names another count.
int kRounds = 9;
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

// The floor: the card's statements, their texts and parameters read from a card
// opened before anything is timed, kept prepared on the minimal client.
class Floor {
public:
    Floor(const QString& path, const TOrgEditFrame& card)
        : client_(path), lists_(client_.start(true))
    {
        const QVariant branch = card.Query->field(QStringLiteral("SOC_SYSTEM_ID")).value();
        const QVariant type = card.Query->field(QStringLiteral("TYPE_ORG_ID")).value();
        const QVariant j = card.Query->field(QStringLiteral("J_ADDRESS_ID")).value();
        const QVariant f = card.Query->field(QStringLiteral("F_ADDRESS_ID")).value();
        // In the card's order: the record, the branch's types and the type's kinds
        // (reopened on the record's values), the other lists, the addresses.
        add(card.Query->sql(), {{QStringLiteral("ID"), kOrg}});
        add(card.TypeOrgQuery->sql(), {{QStringLiteral("ID"), branch}});
        add(card.KindOrgQuery->sql(), {{QStringLiteral("ID"), type}});
        add(card.SocSystemQuery->sql(), {});
        add(card.OPFQuery->sql(), {});
        add(card.OKVEDQuery->sql(), {});
        add(card.OKFSQuery->sql(), {});
        add(card.OKTMOQuery->sql(), {});
        add(card.OKTMOFrQuery->sql(), {});
        add(card.OKPOQuery->sql(), {});
        add(card.AddressQuery->sql(), {{QStringLiteral("J_ID"), j}, {QStringLiteral("F_ID"), f}});
    }
    ~Floor()
    {
        statements_.clear();
        lists_->commit(&client_.status());
    }

    // The record in a fresh read transaction, then every list in the data
    // module's read transaction, the addresses first with no ids (as the card
    // opens its lists before it shows the record's addresses) and then with the
    // record's two; the record's transaction ends after them, as the card's. With
    // the kept statements or (prepareEach) the record's and the addresses'
    // statements prepared for this opening and freed after the time is taken, as a
    // card prepares them and frees them when it closes; the other lists' the data
    // module's read transaction keeps from one card to the next. rows: all fetched
    // with the record's ids.
    double round(bool prepareEach, int& rows)
    {
        std::vector<std::unique_ptr<bench::Prepared>> fresh;
        const auto use = [&](const Statement& s, Firebird::ITransaction* tra) {
            if (!prepareEach || (&s != &statements_.front() && &s != &statements_.back()))
                return s.statement.get();
            fresh.push_back(std::make_unique<bench::Prepared>(client_, tra, s.text));
            return fresh.back().get();
        };
        QElapsedTimer t;
        t.start();
        Firebird::ITransaction* record = client_.start(true);
        rows = use(statements_.front(), record)->count(record, statements_.front().params);
        for (size_t i = 1; i + 1 < statements_.size(); ++i)
            rows += use(statements_[i], lists_)->count(lists_, statements_[i].params);
        const Statement& addresses = statements_.back();
        bench::Prepared* address = use(addresses, lists_);
        address->count(lists_, QList<QByteArray>(addresses.params.size()));
        rows += address->count(lists_, addresses.params);
        record->commit(&client_.status());
        const double ms = elapsedMs(t);
        fresh.clear();
        return ms;
    }

    bench::RawClient& client() { return client_; }

private:
    void add(const QString& sql, const QVariantMap& params)
    {
        const db::fb::ParsedSql parsed = db::fb::parseNamedParams(sql);
        statements_.push_back({parsed.text, std::make_unique<bench::Prepared>(client_, lists_, parsed.text),
                               bench::paramTexts(parsed.markers, params)});
    }

    struct Statement {
        QString text; // with "?" markers
        std::unique_ptr<bench::Prepared> statement;
        QList<QByteArray> params;
    };
    bench::RawClient client_;
    Firebird::ITransaction* lists_;
    std::vector<Statement> statements_;
};

// The rows the card fetched in its eleven datasets.
int cardRows(const TOrgEditFrame& card)
{
    int rows = 0;
    for (const db::Dataset* ds : {card.Query, card.SocSystemQuery, card.TypeOrgQuery, card.KindOrgQuery, card.OPFQuery,
                                  card.OKVEDQuery, card.OKFSQuery, card.OKTMOQuery, card.OKTMOFrQuery, card.OKPOQuery,
                                  card.AddressQuery})
        rows += ds->active() ? ds->recordCount() : 0;
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        kRounds = std::max(1, std::atoi(argv[1]));
    bench::ProgramBench program(argc, argv);
    try {
        // The copy is filled before the data module opens on it.
        program.dbPath = bench::useTemplateCopy(program.tmp);
        if (program.dbPath.isEmpty())
            qFatal("cannot copy the template database");
        fill(program.dbPath);
        program.data = std::make_unique<TData>();
        program.data->DataModuleCreate();

        std::unique_ptr<Floor> raw;
        {
            TOrgEditFrame first;
            first.Open(kOrg);
            raw = std::make_unique<Floor>(program.dbPath, first);
        }
        std::vector<double> card, floor, floorKept;
        int listRows = 0, rows = 0, floorRows = 0, floorKeptRows = 0;
        QString shown;
        for (int round = 0; round < kRounds; ++round) {
            const bench::EngineCounts programBefore = bench::programCounts();
            {
                QElapsedTimer t;
                t.start();
                TOrgEditFrame frame;
                frame.Open(kOrg);
                card.push_back(elapsedMs(t));
                listRows = frame.OKTMOQuery->recordCount() + frame.OKTMOFrQuery->recordCount()
                           + frame.AddressQuery->recordCount();
                rows = cardRows(frame);
                shown = frame.JAddressEdit->text();
            }
            const bench::EngineCounts programSide = bench::programCounts() - programBefore;
            // Both floors checked against the program's card by the engine's counts.
            bench::EngineCounts floorBefore = bench::clientCounts(raw->client());
            floor.push_back(raw->round(true, floorRows));
            const bench::EngineCounts floorSide = bench::clientCounts(raw->client()) - floorBefore;
            floorBefore = bench::clientCounts(raw->client());
            floorKept.push_back(raw->round(false, floorKeptRows));
            const bench::EngineCounts keptSide = bench::clientCounts(raw->client()) - floorBefore;
            if (round == 0)
                std::printf("  round 0: the program %s\n", qPrintable(programSide.text()));
            bench::checkSameWork(QStringLiteral("round %1, the floor preparing per card").arg(round), programSide, floorSide);
            bench::checkSameWork(QStringLiteral("round %1, the floor prepared once").arg(round), programSide, keptSide);
        }
        std::printf("Organisation card: %d territory and address rows in its lists, %d rows in all (%d and %d rows by "
                    "the floors); legal address \"%s\"; %d rounds\n",
                    listRows, rows, floorRows, floorKeptRows, qPrintable(shown), kRounds);
        printBeside("opening the card (floor prepares per card)", summarize(card), summarize(floor));
        printBeside("opening the card (floor prepared once)", summarize(card), summarize(floorKept));
        // The work that was timed: both sides fetched the same rows, and the card showed its address.
        if (rows == 0 || floorRows != rows || floorKeptRows != rows || shown.isEmpty()) {
            std::fprintf(stderr, "FAILED: the card or the floor did less than they should\n");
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
