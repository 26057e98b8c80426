// Prints, each beside its floor measured in the same run:
//  1. opening the municipal-territory viewer (its statement, the grid and the
//     tree) on a copy of the demo database with 20,000 generated territories,
//     against the same statement opened alone by a bare dataset;
//  2. making the shared place-of-location picker (its viewer's statement, the
//     tree opened and closed again, the window), against its statement alone.
#include "bench/BenchSupport.h"
#include "core/BaseFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "organisations/OKTMOViewFrameUnit.h"
#include "organisations/OrganisationsModule.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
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

// The statement alone: a dataset of its own in a read transaction, every row fetched.
double statementAlone(const QString& sql, int& rows)
{
    QElapsedTimer t;
    t.start();
    db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                    QStringLiteral("nowait"), QStringLiteral("read")});
    db::Dataset ds(Data->Db, &tran);
    ds.setSQL(sql);
    ds.setParam(QStringLiteral("ID"), -1);
    ds.open();
    rows = ds.recordCount();
    ds.close();
    tran.commit();
    return t.nsecsElapsed() / 1e6;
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

        std::vector<double> viewer, viewerFloor, picker, pickerFloor;
        int rows = 0, rowsFloor = 0, nodes = 0, fpRows = 0;
        for (int round = 0; round < kRounds; ++round) {
            {
                QElapsedTimer t;
                t.start();
                auto frame = std::make_unique<TOKTMOViewFrame>();
                frame->OpenQuery();
                viewer.push_back(t.nsecsElapsed() / 1e6);
                rows = frame->Query->recordCount();
                nodes = frame->TerrTreeView->nodeCount();
            }
            viewerFloor.push_back(statementAlone(TOKTMOViewFrame::ViewSql(false), rowsFloor));
            {
                QElapsedTimer t;
                t.start();
                std::unique_ptr<QWidget> form(CreateSharedDictFindForm());
                picker.push_back(t.nsecsElapsed() / 1e6);
            }
            pickerFloor.push_back(statementAlone(TOKTMOViewFrame::ViewSql(true), fpRows));
        }
        std::printf("Municipal territories: %d rows in the viewer (%d by the bare dataset), %d tree nodes; "
                    "place picker %d rows; %d rounds\n",
                    rows, rowsFloor, nodes, fpRows, kRounds);
        printBeside("OKTMO viewer: statement, grid and tree", summarize(viewer), summarize(viewerFloor));
        printBeside("place picker: statement, tree, expand and collapse", summarize(picker), summarize(pickerFloor));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }
    return 1;
}
