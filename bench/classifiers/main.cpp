// Prints, each beside its floor measured in the same run:
//  1. opening the municipal-territory viewer (its statement, the grid and the
//     tree) on a copy of the demo database with 20,000 generated territories;
//  2. making the shared place-of-location picker (its viewer's statement, the
//     tree opened and closed again, the window);
// against the floors: a minimal client (the Firebird OO API alone) sending the
// same statement with the same parameter, fetched whole in a fresh read
// transaction; prepared for each opening, as a new viewer's frame must (the ratio
// that counts), and prepared once per process, cheaper than any new viewer can be.
// Each round checks, by the engine's counts (records of the database's tables
// read, inserted, updated, deleted; transactions started), that both floors did
// what the viewer did; a floor that did less or more fails the run.
#include "bench/BenchSupport.h"
#include "bench/EngineCounts.h"
#include "bench/RawClient.h"
#include "core/BaseFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "organisations/DictFindFormUnit.h"
#include "organisations/OKTMOViewFrameUnit.h"
#include "organisations/OrganisationsModule.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;

constexpr int kRounds = 9;
constexpr int kDistricts = 200;
constexpr int kPerDistrict = 99; // 200 districts with 99 settlements each: 20,000 rows

using bench::printBeside;

// The floor of one viewer: its statement on the minimal client.
class Floor {
public:
    Floor(bench::RawClient& client, const QString& sql)
        : client_(client)
    {
        const db::fb::ParsedSql parsed = db::fb::parseNamedParams(sql);
        text_ = parsed.text;
        Firebird::ITransaction* tra = client_.start(true);
        statement_ = std::make_unique<bench::Prepared>(client_, tra, text_);
        tra->commit(&client_.status());
        params_ = bench::paramTexts(parsed.markers, {{QStringLiteral("ID"), -1}}); // the frame's Id, no record
    }

    // A read transaction, every row fetched, by the kept statement or (prepareEach)
    // by one prepared for this opening and freed after the time is taken, as the
    // viewer's frame frees it when it closes.
    double round(bool prepareEach, int& rows)
    {
        std::unique_ptr<bench::Prepared> fresh;
        QElapsedTimer t;
        t.start();
        Firebird::ITransaction* tra = client_.start(true);
        if (prepareEach)
            fresh = std::make_unique<bench::Prepared>(client_, tra, text_);
        rows = (prepareEach ? fresh : statement_)->count(tra, params_);
        tra->commit(&client_.status());
        const double ms = t.nsecsElapsed() / 1e6;
        fresh.reset();
        return ms;
    }

private:
    bench::RawClient& client_;
    QString text_; // with "?" markers
    std::unique_ptr<bench::Prepared> statement_;
    QList<QByteArray> params_;
};

// The rows the picker's viewer fetched.
int pickerRows(QWidget* form)
{
    auto* picker = dynamic_cast<TDictFindForm*>(form);
    return picker && picker->ViewFrame() && picker->ViewFrame()->Query->active() ? picker->ViewFrame()->Query->recordCount()
                                                                                 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        QTemporaryDir tmp;
        const QString dbPath = bench::useTemplateCopy(tmp);
        if (dbPath.isEmpty())
            qFatal("cannot copy the template database");
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        {
            db::Connection c;
            const auto s = TData::ConnectionParams(QString(), dbPath, QString(), QString(), DbAdminPass);
            c.setDatabaseName(s.DatabaseName);
            c.params() = s.Params;
            c.open();
            c.executeImmediate(QStringLiteral(
                                   "execute block as\n"
                                   " declare d integer = 1;\n"
                                   " declare s integer;\n"
                                   "begin\n"
                                   " while (d <= %1) do begin\n"
                                   "  insert into TBL_OKTMO (ID, NAME, OWNER) values (47000000 + :d * 1000,\n"
                                   "   'Муниципальный район № ' || :d, 46);\n"
                                   "  s = 1;\n"
                                   "  while (s <= %2) do begin\n"
                                   "   insert into TBL_OKTMO (ID, NAME, OWNER) values (47000000 + :d * 1000 + :s,\n"
                                   "    'сельское поселение № ' || :s || ' района № ' || :d, 47000000 + :d * 1000);\n"
                                   "   s = s + 1;\n"
                                   "  end\n"
                                   "  d = d + 1;\n"
                                   " end\n"
                                   "end")
                                   .arg(kDistricts)
                                   .arg(kPerDistrict));
            c.close();
        }

        RegisterOrganisationsModule();
        TData::DictFindFormFactory = nullptr; // made below, once per round
        TData data;
        data.DataModuleCreate();

        bench::RawClient client(dbPath);
        Floor viewerRaw(client, TOKTMOViewFrame::ViewSql(false)), pickerRaw(client, TOKTMOViewFrame::ViewSql(true));
        std::vector<double> viewer, viewerFloor, viewerKept, picker, pickerFloor, pickerKept;
        int rows = 0, rowsFloor = 0, rowsKept = 0, nodes = 0, fpRows = 0, fpRowsFloor = 0, fpRowsKept = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Each side's work by the engine's counts: read before and after it.
            const auto floorWork = [&](Floor& f, bool prepareEach, int& n, std::vector<double>& ms) {
                const bench::EngineCounts before = bench::clientCounts(client);
                ms.push_back(f.round(prepareEach, n));
                return bench::clientCounts(client) - before;
            };
            const auto compare = [&](const QString& what, const bench::EngineCounts& ours, const bench::EngineCounts& opening,
                                     const bench::EngineCounts& kept) {
                if (round == 0)
                    std::printf("  %s, round 0: the program %s\n", qPrintable(what), qPrintable(ours.text()));
                bench::checkSameWork(QStringLiteral("%1, round %2, the floor preparing for the opening").arg(what).arg(round),
                                     ours, opening);
                bench::checkSameWork(QStringLiteral("%1, round %2, the floor prepared once per process").arg(what).arg(round),
                                     ours, kept);
            };
            bench::EngineCounts before = bench::programCounts();
            {
                QElapsedTimer t;
                t.start();
                auto frame = std::make_unique<TOKTMOViewFrame>();
                frame->OpenQuery();
                viewer.push_back(t.nsecsElapsed() / 1e6);
                rows = frame->Query->recordCount();
                nodes = frame->TerrTreeView->nodeCount();
            }
            const bench::EngineCounts viewerWork = bench::programCounts() - before;
            const bench::EngineCounts viewerOpening = floorWork(viewerRaw, true, rowsFloor, viewerFloor);
            compare(QStringLiteral("OKTMO viewer"), viewerWork, viewerOpening, floorWork(viewerRaw, false, rowsKept, viewerKept));
            before = bench::programCounts();
            {
                QElapsedTimer t;
                t.start();
                std::unique_ptr<QWidget> form(CreateSharedDictFindForm());
                picker.push_back(t.nsecsElapsed() / 1e6);
                fpRows = pickerRows(form.get());
            }
            const bench::EngineCounts pickerWork = bench::programCounts() - before;
            const bench::EngineCounts pickerOpening = floorWork(pickerRaw, true, fpRowsFloor, pickerFloor);
            compare(QStringLiteral("place picker"), pickerWork, pickerOpening, floorWork(pickerRaw, false, fpRowsKept, pickerKept));
        }
        std::printf("Municipal territories: %d rows in the viewer (%d by the floor), %d tree nodes; "
                    "place picker %d rows (%d by the floor); %d rounds\n",
                    rows, rowsFloor, nodes, fpRows, fpRowsFloor, kRounds);
        printBeside("OKTMO viewer: statement, grid and tree", summarize(viewer), summarize(viewerFloor));
        printBeside("  against its statement prepared once", summarize(viewer), summarize(viewerKept));
        printBeside("place picker: statement, tree, expand and collapse", summarize(picker), summarize(pickerFloor));
        printBeside("  against its statement prepared once", summarize(picker), summarize(pickerKept));
        // The work that was timed: both sides fetched the same rows, and some.
        if (rows == 0 || fpRows == 0 || nodes == 0 || rowsFloor != rows || fpRowsFloor != fpRows || rowsKept != rows
            || fpRowsKept != fpRows) {
            std::fprintf(stderr, "FAILED: a viewer or the floor did less than they should\n");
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
