// Prints, each beside its floor measured in the same run:
//  1. opening every dictionary query of the data module on a copy of the demo
//     database, against the same statements run by a minimal client (raw OO API:
//     prepare, execute, fetch every row, each in the transaction its dataset uses),
//     both preparing them again each round;
//     each round of the floor must read and start what the program's did (the
//     engine's counts of each side's attachment), else the run fails;
//  2. loading a dictionary data file of 20,000 rows (per-table and per-row
//     commits), against the loader's statements sent by a minimal client in the
//     loader's transactions, both from the same table state; each load of the
//     floor must read, write and start what the program's did, else the run fails.
#include "bench/BenchSupport.h"
#include "bench/EngineCounts.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "core/DictionaryPackUnit.h"
#include "core/appUtil.h"
#include "platform/db/FbInternal.h"
#include "platform/text/Cp1251.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <cstdio>
#include <vector>

using namespace Firebird;

namespace {

using bench::Figures;
using bench::RawClient;
using bench::summarize;

constexpr int kRounds = 15;
constexpr int kRows = 20000;

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
}

std::vector<QStringList> okpoRows()
{
    std::vector<QStringList> rows;
    rows.reserve(kRows);
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({QString::number(10000000 + i),
                        QStringLiteral("г. Березовка, ул. Садовая, д. %1").arg(i),
                        QStringLiteral("Муниципальное учреждение \"Организация №%1\"").arg(i),
                        QStringLiteral("46401000000"), QStringLiteral("14"), QStringLiteral("75403"),
                        QStringLiteral("46701000"), QStringLiteral("85.11")});
    return rows;
}

const char* kOkpoColumns[] = {"ID", "ADDRESS", "NAME", "OKATO", "OKFS", "OKOPF", "OKTMO", "OKVED"};
const char* kOkpoTypes[] = {"BIGINT", "VARCHAR(255)", "VARCHAR(255)", "BIGINT", "INTEGER", "INTEGER", "BIGINT", "VARCHAR(10)"};

QByteArray okpoPack(const QString& version, const std::vector<QStringList>& rows)
{
    QString fields;
    for (int i = 0; i < 8; ++i)
        fields += QStringLiteral("<F name=\"%1\" type=\"%2\" notnull=\"%3\" pk=\"%3\"/>")
                      .arg(QLatin1String(kOkpoColumns[i]), QLatin1String(kOkpoTypes[i]),
                           i == 0 ? QStringLiteral("true") : QStringLiteral("false"));
    QString data;
    for (const QStringList& r : rows)
        data += r.join(QLatin1Char('\t')) + QLatin1Char('\n');
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DictionaryPack schemaVersion=\"%1\"><Dicts>"
                                       "<Dict><TableName>TBL_OKPO</TableName><Fields>%2</Fields>"
                                       "<Data delimiter=\"tab\"><![CDATA[%3]]></Data></Dict></Dicts></DictionaryPack>")
                            .arg(version, fields, data);
    return QByteArray("\xEF\xBB\xBF") + xml.toUtf8();
}

using bench::printBeside;

} // namespace

int run();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const FbException& e) {
        char text[1024];
        fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        std::fprintf(stderr, "Firebird error: %s\n", text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }
    return 1;
}

int run()
{
    QTemporaryDir tmp;
    const QString dbPath = bench::useTemplateCopy(tmp);
    if (dbPath.isEmpty())
        qFatal("cannot copy the template database");
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);

    TData data;
    data.DataModuleCreate();
    QStringList statements;
    QList<int> transactionOf; // each statement's transaction, numbered as the module's datasets meet them
    {
        QList<db::Transaction*> seen;
        for (db::Dataset* c : data.Components()) {
            statements << c->sql();
            if (!seen.contains(c->transaction()))
                seen << c->transaction();
            transactionOf << int(seen.indexOf(c->transaction()));
        }
    }

    // 1. Opening the dictionaries.
    std::vector<double> ours, floor;
    std::vector<bench::EngineCounts> oursCounts;
    int rowsOurs = 0, rowsFloor = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bench::EngineCounts before = bench::programCounts();
        data.CloseDictionaries();
        QElapsedTimer t;
        t.start();
        data.ReopenDictionaries();
        ours.push_back(t.nsecsElapsed() / 1e6);
        oursCounts.push_back(bench::programCounts() - before);
        rowsOurs = 0;
        for (db::Dataset* c : data.Components())
            rowsOurs += c->recordCount();
    }
    {
        // The floor opens each statement in the transaction of its dataset's kind,
        // started at its first statement, and, as the program closes its
        // dictionaries before each reopening, commits them and lets its statements
        // go before the next round (untimed, as the program's closing is).
        RawClient raw(dbPath);
        std::vector<ITransaction*> open;
        std::vector<std::unique_ptr<bench::Prepared>> prepared;
        const auto close = [&] {
            prepared.clear();
            for (ITransaction* tra : open)
                if (tra)
                    tra->commit(&raw.status());
            open.clear();
        };
        for (int round = 0; round < kRounds; ++round) {
            const bench::EngineCounts before = bench::clientCounts(raw);
            close();
            QElapsedTimer t;
            t.start();
            rowsFloor = 0;
            for (qsizetype i = 0; i < statements.size(); ++i) {
                const size_t k = size_t(transactionOf[i]);
                if (open.size() <= k)
                    open.resize(k + 1, nullptr);
                if (!open[k])
                    open[k] = raw.start(true);
                prepared.push_back(std::make_unique<bench::Prepared>(raw, open[k], statements[i]));
                rowsFloor += prepared.back()->count(open[k]);
            }
            floor.push_back(t.nsecsElapsed() / 1e6);
            bench::checkSameWork(QStringLiteral("dictionaries, round %1").arg(round), oursCounts[size_t(round)],
                                 bench::clientCounts(raw) - before);
        }
        close();
    }
    std::printf("Dictionaries: %lld statements, %d rows (raw client: %d rows), %d rounds\n",
                static_cast<long long>(statements.size()), rowsOurs, rowsFloor, kRounds);
    bench::checkSame(QStringLiteral("dictionary rows fetched"), rowsOurs, rowsFloor);
    printBeside("open every dictionary query (TData)", summarize(ours), summarize(floor));

    // 2. Loading a dictionary data file. Each side loads from the same table
    // state: TBL_OKPO made anew with the rows of the previous file and no row
    // versions left by an earlier load (untimed), so that both read the same.
    const std::vector<QStringList> rows = okpoRows();
    // The table's definition as the loader writes it from the file's columns.
    QStringList okpoDefs, okpoNames, okpoMarkers;
    for (int i = 0; i < 8; ++i) {
        okpoDefs << QStringLiteral("\"%1\" %2").arg(QLatin1String(kOkpoColumns[i]), QLatin1String(kOkpoTypes[i]))
                        + (i == 0 ? QStringLiteral(" NOT NULL  PRIMARY KEY ") : QString());
        okpoNames << QStringLiteral("\"%1\"").arg(QLatin1String(kOkpoColumns[i]));
        okpoMarkers << QStringLiteral("?");
    }
    const QString okpoDefinition = okpoDefs.join(QStringLiteral(", "));
    const QString okpoInsert =
        QStringLiteral("insert into TBL_OKPO (%1) values (%2)").arg(okpoNames.join(u','), okpoMarkers.join(u','));
    // reopen: the program's connection and dictionaries opened again afterwards.
    const auto freshTable = [&](bool reopen) {
        // Another attachment that has read a table keeps it from being dropped.
        data.Db->close();
        {
            RawClient raw(dbPath);
            ITransaction* ddl = raw.start(false);
            raw.execute(ddl, QStringLiteral("drop table TBL_OKPO"));
            ddl->commit(&raw.status());
            ddl = raw.start(false);
            raw.execute(ddl, QStringLiteral("create table TBL_OKPO (%1)").arg(okpoDefinition));
            ddl->commit(&raw.status());
            ITransaction* tra = raw.start(false);
            raw.insertAll(tra, okpoInsert, rows, 8);
            tra->commit(&raw.status());
        }
        if (reopen) {
            data.Db->open();
            data.ReopenDictionaries();
        }
    };
    const auto okpoRowsNow = [&] {
        const long long n = db::selectValue(data.Db, data.SelectTran, QStringLiteral("select count(*) from TBL_OKPO")).toLongLong();
        data.SelectTran->commit();
        return n;
    };

    // The program: the file read, its version compared with the stored one, the
    // dictionaries closed, the table's definition tried on a scratch table, the
    // rows replaced, the dictionaries opened again.
    auto loadOnce = [&](const QString& version, bool commitEachRow, bench::EngineCounts* work) {
        writeFile(LoadDictDataFile, okpoPack(version, rows));
        freshTable(true);
        DictionaryPackOptions options;
        options.CommitEachRow = commitEachRow;
        const bench::EngineCounts before = bench::programCounts();
        QElapsedTimer t;
        t.start();
        LoadDictionaryPack(&data, options);
        const double ms = t.nsecsElapsed() / 1e6;
        *work = bench::programCounts() - before;
        bench::checkSame(QStringLiteral("rows loaded by the program"), okpoRowsNow(), kRows);
        return ms;
    };

    // The floor: the loader's statements in its transactions, each prepared where
    // the loader prepares it (the loader lets every kept statement go before each
    // change of the metadata): the stored version read in the dictionaries' read
    // transaction; the dictionaries closed; in the update transaction, the tables
    // looked up and the columns compared; the scratch table made and dropped, each
    // committed on its own; the rows deleted and inserted in one transaction (with
    // a savepoint after each row when every row is committed on its own); every
    // dictionary statement prepared and opened again.
    const QString tableExistsSql = db::fb::parseNamedParams(DictionaryTableLookupSql()).text;
    const QString columnsSql = db::fb::parseNamedParams(DictionaryColumnsSql()).text;
    long long floorRows = 0;
    auto floorOnce = [&](bool savepointEachRow, bench::EngineCounts* work) {
        freshTable(false); // the floor's attachment alone, as the program's own was
        double ms = 0;
        {
            RawClient raw(dbPath);
            ThrowStatusWrapper& st = raw.status();
            // The dictionaries are open, as the program's are before its load.
            std::vector<ITransaction*> open;
            for (int k : std::as_const(transactionOf)) {
                if (open.size() <= size_t(k))
                    open.resize(size_t(k) + 1, nullptr);
                if (!open[size_t(k)])
                    open[size_t(k)] = raw.start(true);
            }
            const size_t selectTran = size_t(transactionOf.value(0));
            const auto one = [&](ITransaction* tra, const QString& sql, const QList<QByteArray>& params = {}) {
                return bench::Prepared(raw, tra, sql).rows(tra, params);
            };
            const auto runAndCommit = [&](const QString& sql) {
                ITransaction* tra = raw.start(false);
                raw.execute(tra, sql);
                tra->commit(&st);
            };
            const bench::EngineCounts before = bench::clientCounts(raw);
            QElapsedTimer t;
            t.start();
            one(open[selectTran], QStringLiteral("select version from schemaversion where schema='DictionaryPack'"));
            for (ITransaction*& tra : open) {
                if (tra)
                    tra->commit(&st);
                tra = nullptr;
            }
            ITransaction* update = raw.start(false);
            bool exists = false;
            {
                // Kept by the update transaction until the first change of the metadata.
                bench::Prepared lookup(raw, update, tableExistsSql);
                exists = lookup.rows(update, {"TBL_OKPO"}).at(0).value(0) != "0";
                lookup.rows(update, {"DICTPACK$PROBE"});
            }
            runAndCommit(QStringLiteral("create table DICTPACK$PROBE (%1)").arg(okpoDefinition));
            const auto probed = one(update, columnsSql, {"DICTPACK$PROBE"});
            runAndCommit(QStringLiteral("drop table DICTPACK$PROBE"));
            const bool same = exists && probed == one(update, columnsSql, {"TBL_OKPO"});
            ITransaction* tra = raw.start(false);
            raw.execute(tra, QStringLiteral("delete from TBL_OKPO"));
            // The loader's transaction keeps the savepoint's statement from one row to the next.
            std::unique_ptr<bench::Prepared> savepoint;
            if (savepointEachRow) {
                savepoint = std::make_unique<bench::Prepared>(raw, tra, QStringLiteral("savepoint DICTPACK_ROW"));
                savepoint->execute(tra);
            }
            raw.insertAll(tra, okpoInsert, rows, 8, [&] {
                if (savepoint)
                    savepoint->execute(tra);
            });
            if (savepointEachRow)
                raw.execute(tra, QStringLiteral("release savepoint DICTPACK_ROW only"));
            tra->commit(&st);
            std::vector<std::unique_ptr<bench::Prepared>> prepared;
            for (qsizetype i = 0; i < statements.size(); ++i) {
                const size_t k = size_t(transactionOf[i]);
                if (!open[k])
                    open[k] = raw.start(true);
                prepared.push_back(std::make_unique<bench::Prepared>(raw, open[k], statements[i]));
                prepared.back()->count(open[k]);
            }
            ms = t.nsecsElapsed() / 1e6;
            *work = bench::clientCounts(raw) - before;
            bench::check(same, QStringLiteral("the floor found the table with the file's columns"));
            prepared.clear();
            for (ITransaction* o : open)
                if (o)
                    o->commit(&st);
            update->commit(&st);
            ITransaction* check = raw.start(true);
            floorRows = raw.fetchAll(check, QStringLiteral("select ID from TBL_OKPO"));
            check->commit(&st);
        }
        data.Db->open();
        data.ReopenDictionaries();
        bench::checkSame(QStringLiteral("rows loaded by the floor"), floorRows, kRows);
        return ms;
    };

    std::vector<double> perTable, perRow, rawLoad, rawPerRow;
    bench::EngineCounts programWork, floorWork;
    for (int round = 0; round < 3; ++round) {
        perTable.push_back(loadOnce(QStringLiteral("t%1").arg(round), false, &programWork));
        rawLoad.push_back(floorOnce(false, &floorWork));
        if (round == 0)
            std::printf("  load, round 0: the program %s\n", qPrintable(programWork.text()));
        bench::checkSameWork(QStringLiteral("load, one transaction per table, round %1").arg(round), programWork, floorWork);
    }
    perRow.push_back(loadOnce(QStringLiteral("r"), true, &programWork));
    rawPerRow.push_back(floorOnce(true, &floorWork));
    bench::checkSameWork(QStringLiteral("load, every row committed on its own"), programWork, floorWork);
    const QVariant count = db::selectValue(data.Db, data.SelectTran, QStringLiteral("select count(*) from TBL_OKPO"));
    std::printf("Dictionary data file: %d rows of TBL_OKPO (%lld in the table after the last load), forced writes %s\n",
                kRows, count.toLongLong(),
                db::selectValue(data.Db, data.SelectTran, QStringLiteral("select mon$forced_writes from mon$database"))
                        .toInt()
                    ? "on"
                    : "off");
    printBeside("load, one transaction per table", summarize(perTable), summarize(rawLoad));
    {
        // The program's part that sends nothing: reading the file.
        std::vector<double> parse;
        for (int round = 0; round < 3; ++round) {
            xml::Document doc;
            QElapsedTimer t;
            t.start();
            doc.loadFromFile(LoadDictDataFile);
            parse.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  of which reading the file %.1f ms\n", summarize(parse).min);
    }
    printBeside("load, every row committed on its own (1 run)", summarize(perRow), summarize(rawPerRow));
    return bench::exitStatus();
}
