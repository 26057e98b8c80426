// Prints, each beside its floor measured in the same run:
//  1. opening every dictionary query of the data module on a copy of the demo
//     database, against the same statements run by a minimal client (raw OO API:
//     prepare, execute, fetch every row, each in the transaction its dataset uses),
//     both preparing them again each round;
//     each round of the floor must read and start what the program's did (the
//     engine's counts of each side's attachment), else the run fails;
//  2. loading a dictionary data file of 20,000 rows (per-table and per-row
//     commits), against inserting the same rows in one transaction.
#include "bench/BenchSupport.h"
#include "bench/EngineCounts.h"
#include "bench/RawClient.h"
#include "core/DataUnit.h"
#include "core/DictionaryPackUnit.h"
#include "core/appUtil.h"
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
#include <optional>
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

    // 2. Loading a dictionary data file.
    const std::vector<QStringList> rows = okpoRows();
    auto loadOnce = [&](const QString& version, bool commitEachRow) {
        writeFile(LoadDictDataFile, okpoPack(version, rows));
        DictionaryPackOptions options;
        options.CommitEachRow = commitEachRow;
        QElapsedTimer t;
        t.start();
        LoadDictionaryPack(&data, options);
        return t.nsecsElapsed() / 1e6;
    };
    long long rawLoaded = 0;
    auto rawOnce = [&] {
        // Another attachment that has read a table keeps it from being dropped.
        data.Db->close();
        std::optional<RawClient> raw(std::in_place, dbPath);
        QElapsedTimer t;
        t.start();
        ITransaction* ddl = raw->start(false);
        raw->execute(ddl, QStringLiteral("drop table TBL_OKPO"));
        ddl->commit(&raw->status());
        ddl = raw->start(false);
        QStringList defs, names, params;
        for (int i = 0; i < 8; ++i) {
            defs << QStringLiteral("\"%1\" %2").arg(QLatin1String(kOkpoColumns[i]), QLatin1String(kOkpoTypes[i]))
                        + (i == 0 ? QStringLiteral(" NOT NULL PRIMARY KEY") : QString());
            names << QStringLiteral("\"%1\"").arg(QLatin1String(kOkpoColumns[i]));
            params << QStringLiteral("?");
        }
        raw->execute(ddl, QStringLiteral("create table TBL_OKPO (%1)").arg(defs.join(QStringLiteral(", "))));
        ddl->commit(&raw->status());
        ITransaction* tra = raw->start(false);
        raw->insertAll(tra, QStringLiteral("insert into TBL_OKPO (%1) values (%2)").arg(names.join(u','), params.join(u',')),
                      rows, 8);
        tra->commit(&raw->status());
        const double ms = t.nsecsElapsed() / 1e6;
        ITransaction* check = raw->start(true);
        rawLoaded = raw->fetchAll(check, QStringLiteral("select ID from TBL_OKPO"));
        check->commit(&raw->status());
        raw.reset();
        data.Db->open();
        data.ReopenDictionaries();
        return ms;
    };

    std::vector<double> perTable, perRow, rawLoad;
    const auto okpoRowsNow = [&] {
        const long long n = db::selectValue(data.Db, data.SelectTran, QStringLiteral("select count(*) from TBL_OKPO")).toLongLong();
        data.SelectTran->commit();
        return n;
    };
    for (int round = 0; round < 3; ++round) {
        perTable.push_back(loadOnce(QStringLiteral("t%1").arg(round), false));
        bench::checkSame(QStringLiteral("rows loaded, one transaction per table"), okpoRowsNow(), kRows);
        rawLoad.push_back(rawOnce());
        bench::checkSame(QStringLiteral("rows loaded by the floor"), rawLoaded, kRows);
    }
    perRow.push_back(loadOnce(QStringLiteral("r"), true));
    bench::checkSame(QStringLiteral("rows loaded, every row committed"), okpoRowsNow(), kRows);
    const QVariant count = db::selectValue(data.Db, data.SelectTran, QStringLiteral("select count(*) from TBL_OKPO"));
    std::printf("Dictionary data file: %d rows of TBL_OKPO (%lld in the table after the last load), forced writes %s\n",
                kRows, count.toLongLong(),
                db::selectValue(data.Db, data.SelectTran, QStringLiteral("select mon$forced_writes from mon$database"))
                        .toInt()
                    ? "on"
                    : "off");
    printBeside("load, one transaction per table", summarize(perTable), summarize(rawLoad));
    {
        // Parts of the load that the floor does not do.
        std::vector<double> parse, reopen;
        for (int round = 0; round < 3; ++round) {
            xml::Document doc;
            QElapsedTimer t;
            t.start();
            doc.loadFromFile(LoadDictDataFile);
            parse.push_back(t.nsecsElapsed() / 1e6);
            data.CloseDictionaries();
            t.restart();
            data.ReopenDictionaries();
            reopen.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  of which reading the file %.1f ms, reopening the dictionaries (20,000 more rows) %.1f ms\n",
                    summarize(parse).min, summarize(reopen).min);
    }
    printBeside("load, every row committed on its own (1 run)", summarize(perRow), summarize(rawLoad));
    return bench::exitStatus();
}
