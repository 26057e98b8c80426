// Prints, each beside its floor measured in the same run, for a culture passport
// (the branch with the most sections) whose section frames have created every
// indicator row, with two land plots and two buildings:
//  1. the report workbook: the 42 queries of the report data module, the fill of
//     the branch's template and the written file, against the minimal client's
//     same 42 statements (each prepared once, as the program keeps them, run with
//     its key as a parameter, the keys of the organisation and its addresses taken
//     from the rows above as the module does) and the same workbook made from the
//     same template by plain string building (PlainFill.h), written the same way;
//     both workbooks must be the same bytes, and each round of the floor must read
//     and start what the program's did (the engine's counts of each side's
//     attachment), else the run fails;
//  2. the 42 queries alone (opening the module on the passport), against the same
//     statements fetching every row and column, decoding nothing;
//  3. the whole report into XLS and PDF through the private office, against the
//     same statements plus one bare conversion of the filled workbook by the same
//     office (the office's start printed apart).
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "platform/office/OfficeHelper.h"
#include "platform/office/uOpenOffice.h"
#include "reports/ReportOutput.h"
#include "bench/RawClient.h"
#include "bench/report_fill/PlainFill.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/Transaction.h"
#include "reports/ReportDataUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <cstdio>
#include <memory>

namespace {

using bench::exec;

using bench::elapsedMs;
using bench::Figures;
using bench::summarize;
using bench::value;

constexpr int kRounds = 9;
constexpr int kBranch = 4; // culture

const QStringList kFrames = {"TS1Frame",       "TS2Frame",       "TS3Frame",       "TS4_UNIVERSALFrame", "TS5Frame",
                             "TS6Frame",       "TS7Frame",       "TS8Frame",       "TS9Frame",           "TS10_1Frame",
                             "TS10_2Frame",    "TS11_CULTFrame", "TS12_CULTFrame", "TS13_CULTFrame",     "TS14_CULTFrame",
                             "TS15_CULTFrame", "TS16_CULTFrame"};

// A culture passport with an organisation card, both addresses, every section's
// indicator rows (created by opening the section frames) and two plots and two
// buildings with a few rows each.
int demoPassport()
{
    const int org = value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    const int id = value(QStringLiteral("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database")).toInt();
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE) values (990001, '390000', null, 3, 'Березовка', 'Садовая', '5')"));
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE) values (990002, '390001', null, 3, 'Березовка', 'Лесная', '7')"));
    exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, INN, KPP, OKFS_ID, OPF_ID, OKVED_ID, J_ADDRESS_ID, F_ADDRESS_ID) "
                        "values (%1, 'Дом культуры \"Заря\"', 1, %2, 7701234567, 770101001, 5, 8, 10, 990001, 990002)")
             .arg(org)
             .arg(kBranch));
    exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, PRESENT_DATE, SCHEMA_ID) values (%1, %2, 2013, '2014-02-01', 1)")
             .arg(id)
             .arg(org));
    {
        QWidget host;
        std::vector<std::unique_ptr<TBaseFrame>> frames;
        for (const QString& cls : kFrames) {
            frames.emplace_back(CreateSectionFrame(cls, &host));
            frames.back()->Open(id);
        }
    }
    for (int i = 1; i <= 2; ++i) {
        exec(QStringLiteral("insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (%1, %2, 'Участок %3', %3)").arg(990000 + i).arg(id).arg(i));
        exec(QStringLiteral("insert into BUILDINGS (BUILDING_ID, PASSPORT_ID, BUILDING_NAME, ORDR) values (%1, %2, 'Здание %3', %3)").arg(990000 + i).arg(id).arg(i));
        for (int r = 1; r <= 12; ++r) {
            exec(QStringLiteral("insert into S7 (S7_ID, PASSPORT_ID, LAND_ID, NUM_ROW, POK_NAME, POK_VAL, ORDR) values (%1, %2, %3, '%4', 'Показатель %4', '%5', %5)")
                     .arg(990000 + i * 100 + r).arg(id).arg(990000 + i).arg(r, 2, 10, QLatin1Char('0')).arg(r));
            exec(QStringLiteral("insert into S8 (S8_ID, PASSPORT_ID, BUILDING_ID, NUM_ROW, POK_NAME, POK_VAL, ORDR) values (%1, %2, %3, '%4', 'Показатель %4', '%5', %5)")
                     .arg(990000 + i * 100 + r).arg(id).arg(990000 + i).arg(r, 2, 10, QLatin1Char('0')).arg(r));
        }
    }
    return id;
}

using bench::printBeside;

} // namespace

int run(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int passport = demoPassport();
    TReportData rd(program.data.get());
    rd.TemplateDir = QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/");

    // The floor's statements: the module's own texts, each prepared once (the
    // program keeps them prepared in its read transaction), run with its key as a
    // parameter as the module binds it.
    rd.SetPassportId(passport);
    const QByteArray orgId = QByteArray::number(rd.Query("PASSPORTS")->field("ORG_ID").asInteger());
    const QByteArray jId = QByteArray::number(rd.Query("ORG")->field("J_ADDRESS_ID").asInteger());
    const QByteArray fId = QByteArray::number(rd.Query("ORG")->field("F_ADDRESS_ID").asInteger());
    int records = 0;
    bench::RawClient raw(program.dbPath); // one attachment, its cache warmed by the first round
    std::vector<std::pair<std::unique_ptr<bench::Prepared>, QList<QByteArray>>> statements;
    {
        Firebird::ITransaction* tra = raw.start(true);
        for (db::Dataset* q : rd.Queries()) {
            const QString name = q->objectName();
            const QByteArray key = name == "ORG" ? orgId : name == "JADDRESS" ? jId : name == "FADDRESS" ? fId : QByteArray::number(passport);
            const db::fb::ParsedSql parsed = db::fb::parseNamedParams(q->sql());
            statements.emplace_back(std::make_unique<bench::Prepared>(raw, tra, parsed.text),
                                    QList<QByteArray>(parsed.markers.size(), key));
            records += q->recordCount();
        }
        tra->commit(&raw.status());
    }
    Data->SelectTran->commit();

    // The workbook's floor: the module's statements in the module's order, the
    // organisation and its addresses keyed by the rows above them.
    const QString templatePath = rd.TemplateFor(kBranch);
    std::vector<std::unique_ptr<plainfill::Query>> plain;
    {
        Firebird::ITransaction* tra = raw.start(true);
        for (db::Dataset* q : rd.Queries())
            plain.push_back(std::make_unique<plainfill::Query>(raw, tra, q->objectName(), db::fb::parseNamedParams(q->sql()).text));
        tra->commit(&raw.status());
    }
    QFile templateFile(templatePath);
    templateFile.open(QIODevice::ReadOnly);
    const QByteArray templateText = templateFile.readAll();
    templateFile.close();
    plainfill::Template plainTemplate(templateText, plain);
    const auto index = [&](const char* name) {
        for (size_t i = 0; i < plain.size(); ++i)
            if (plain[i]->name() == QLatin1String(name))
                return i;
        return plain.size();
    };
    const size_t passportsAt = index("PASSPORTS"), orgAt = index("ORG"), jAt = index("JADDRESS"), fAt = index("FADDRESS");
    const int orgIdColumn = plain[passportsAt]->column(QStringLiteral("ORG_ID"));
    const int jColumn = plain[orgAt]->column(QStringLiteral("J_ADDRESS_ID"));
    const int fColumn = plain[orgAt]->column(QStringLiteral("F_ADDRESS_ID"));
    plain[passportsAt]->use(orgIdColumn);
    plain[orgAt]->use(jColumn);
    plain[orgAt]->use(fColumn);
    std::vector<plainfill::Rows> plainRows(plain.size());
    const auto keyOf = [&](size_t at, int column) {
        const auto& rows = plainRows[at].rows;
        return rows.empty() || rows[0][size_t(column)].isNull() ? QByteArray() : rows[0][size_t(column)].toString().toLatin1();
    };
    const QByteArray passportKey = QByteArray::number(passport);
    // Returns the rows fetched; the workbook written at path.
    std::array<double, 3> floorParts{}; // the last run's queries, fill and file
    const auto runFloorWorkbook = [&](const QString& path) {
        QElapsedTimer part;
        part.start();
        Firebird::ITransaction* tra = raw.start(true);
        int fetched = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            if (i != orgAt && i != jAt && i != fAt)
                fetched += plain[i]->run(tra, passportKey, plainRows[i]);
        fetched += plain[orgAt]->run(tra, keyOf(passportsAt, orgIdColumn), plainRows[orgAt]);
        fetched += plain[jAt]->run(tra, keyOf(orgAt, jColumn), plainRows[jAt]);
        fetched += plain[fAt]->run(tra, keyOf(orgAt, fColumn), plainRows[fAt]);
        tra->commit(&raw.status());
        const double queriesMs = elapsedMs(part);
        part.start();
        // The template as it is now on disk, as the program reads it for each report.
        QFile in(templatePath);
        in.open(QIODevice::ReadOnly);
        if (in.readAll() != templateText)
            throw std::runtime_error("the template changed during the run");
        const QByteArray bytes = plainTemplate.fill(plainRows);
        const double fillMs = elapsedMs(part);
        part.start();
        QSaveFile file(path);
        if (QFileInfo::exists(path) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error("the floor's workbook was not written");
        floorParts = {queriesMs, fillMs, elapsedMs(part)};
        return fetched;
    };
    const auto fileBytes = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };

    const auto runFloorQueries = [&] {
        Firebird::ITransaction* tra = raw.start(true);
        int fetched = 0;
        for (auto& [statement, params] : statements)
            fetched += statement->count(tra, params);
        tra->commit(&raw.status());
        return fetched;
    };

    std::vector<double> build, open, floor, workbookFloor;
    std::array<std::vector<double>, 3> workbookParts;
    for (int round = -1; round < kRounds; ++round) {
        const QString out = program.tmp.filePath(QStringLiteral("report%1.fods").arg(round));
        const bench::EngineCounts programBefore = bench::programCounts();
        QElapsedTimer t;
        t.start();
        rd.Build(passport, out);
        const double buildMs = elapsedMs(t);
        Data->SelectTran->commit();
        const bench::EngineCounts programSide = bench::programCounts() - programBefore;

        const QString plainOut = program.tmp.filePath(QStringLiteral("plain%1.fods").arg(round));
        const bench::EngineCounts floorBefore = bench::clientCounts(raw);
        t.start();
        const int plainFetched = runFloorWorkbook(plainOut);
        const double plainMs = elapsedMs(t);
        const bench::EngineCounts floorSide = bench::clientCounts(raw) - floorBefore;
        if (round == 0)
            std::printf("  round 0: the program %s\n", qPrintable(programSide.text()));
        bench::checkSameWork(QStringLiteral("round %1, the workbook's floor").arg(round), programSide, floorSide);
        bench::checkSame(QStringLiteral("rows of the report's queries (workbook floor)"), plainFetched, records);
        bench::check(fileBytes(out) == fileBytes(plainOut),
                     QStringLiteral("the floor's workbook %1 is the program's %2, byte for byte").arg(plainOut, out));

        const bench::EngineCounts openBefore = bench::programCounts();
        t.start();
        rd.OpenAll();
        const double openMs = elapsedMs(t);
        for (db::Dataset* q : rd.Queries())
            q->close();
        Data->SelectTran->commit();
        const bench::EngineCounts openSide = bench::programCounts() - openBefore;

        const bench::EngineCounts queriesBefore = bench::clientCounts(raw);
        t.start();
        const int fetched = runFloorQueries();
        if (round >= 0) {
            build.push_back(buildMs);
            workbookFloor.push_back(plainMs);
            for (size_t i = 0; i < 3; ++i)
                workbookParts[i].push_back(floorParts[i]);
            open.push_back(openMs);
            floor.push_back(elapsedMs(t));
        }
        bench::checkSameWork(QStringLiteral("round %1, the queries' floor").arg(round), openSide,
                             bench::clientCounts(raw) - queriesBefore);
        bench::checkSame(QStringLiteral("rows of the report's queries"), fetched, records);
        bench::check(QFileInfo(out).size() > 0, QStringLiteral("the workbook %1 was written").arg(out));
        // TESSARO_KEEP_REPORT=<path>: keeps the first workbook there for a look in the office.
        if (round == 0 && qEnvironmentVariableIsSet("TESSARO_KEEP_REPORT"))
            QFile::copy(out, qEnvironmentVariable("TESSARO_KEEP_REPORT"));
        if (round == 0)
            std::printf("passport %d: %d records in 42 datasets, workbook %lld bytes, %d cells filled (the same bytes from the floor)\n",
                        passport, records, QFileInfo(out).size(), plainTemplate.cellsFilled());
    }
    printBeside("report workbook (42 queries, fill, file)", summarize(build), summarize(workbookFloor));
    std::printf("  the workbook floor's parts, median ms: queries %.2f, template read and fill %.2f, file %.2f\n",
                summarize(workbookParts[0]).median, summarize(workbookParts[1]).median, summarize(workbookParts[2]).median);
    printBeside("report workbook beside the queries' floor alone", summarize(build), summarize(floor));
    printBeside("the 42 queries alone (OpenAll)", summarize(open), summarize(floor));

    // The whole report as the list's XLS and PDF commands make it (the workbook,
    // both files through the private office, put in place), against the 42 queries
    // by the minimal client plus one bare conversion of the same filled workbook
    // by the same office; the office's start apart.
    TmpDir = program.tmp.filePath(QStringLiteral("work"));
    QDir().mkpath(TmpDir);
    office::Helper& helper = office::Helper::instance();
    QElapsedTimer t;
    t.start();
    helper.call({QStringLiteral("start")});
    const double startMs = elapsedMs(t);
    const QString filled = program.tmp.filePath(QStringLiteral("filled.fods"));
    rd.Build(passport, filled);
    Data->SelectTran->commit(); // each report below starts its own read transaction
    auto bare = [&] {
        const QString doc =
            helper.call({QStringLiteral("open"), FileNameToURL(filled), QStringLiteral("3"), QStringLiteral("0")}).value(0);
        helper.call({QStringLiteral("store"), doc, FileNameToURL(program.tmp.filePath(QStringLiteral("bare.xls"))),
                     QStringLiteral("MS Excel 97")});
        helper.call({QStringLiteral("store"), doc, FileNameToURL(program.tmp.filePath(QStringLiteral("bare.pdf"))),
                     QStringLiteral("calc_pdf_Export")});
        helper.call({QStringLiteral("close"), doc});
    };
    const ReportProducer produce = [&](const QString& path, QString* error) {
        try {
            rd.Build(passport, path);
            return true;
        } catch (const std::exception& e) {
            *error = QString::fromLocal8Bit(e.what());
            return false;
        }
    };
    const QString xls = program.tmp.filePath(QStringLiteral("Отчет.xls"));
    const QString pdf = program.tmp.filePath(QStringLiteral("Отчет.pdf"));
    std::vector<double> report, reportFloor;
    for (int round = -1; round < kRounds; ++round) {
        QFile::remove(xls);
        QFile::remove(pdf);
        const bench::EngineCounts reportBefore = bench::programCounts();
        t.start();
        BuildReport(produce, xls, pdf);
        const double reportMs = elapsedMs(t);
        bench::check(QFileInfo(xls).size() > 0 && QFileInfo(pdf).size() > 0, QStringLiteral("the report's XLS and PDF were made"));
        Data->SelectTran->commit();
        const bench::EngineCounts reportSide = bench::programCounts() - reportBefore;
        QFile::remove(program.tmp.filePath(QStringLiteral("bare.xls")));
        QFile::remove(program.tmp.filePath(QStringLiteral("bare.pdf")));
        const bench::EngineCounts officeFloorBefore = bench::clientCounts(raw);
        t.start();
        const int fetched = runFloorQueries();
        bare();
        const double floorMs = elapsedMs(t);
        bench::checkSameWork(QStringLiteral("round %1, the XLS and PDF report's floor").arg(round), reportSide,
                             bench::clientCounts(raw) - officeFloorBefore);
        bench::checkSame(QStringLiteral("rows of the report's queries"), fetched, records);
        bench::check(QFileInfo(program.tmp.filePath(QStringLiteral("bare.xls"))).size() > 0
                         && QFileInfo(program.tmp.filePath(QStringLiteral("bare.pdf"))).size() > 0,
                     QStringLiteral("the floor's XLS and PDF were made"));
        if (round >= 0) {
            report.push_back(reportMs);
            reportFloor.push_back(floorMs);
        }
    }
    helper.shutdown();
    std::printf("office start (once a run, apart): %.1f ms\n", startMs);
    printBeside("report to XLS and PDF (queries, fill, office)", summarize(report), summarize(reportFloor));
    return bench::exitStatus();
}

int main(int argc, char** argv)
{
    try {
        return bench::runReportingFloorErrors(run, argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor: %s\n", e.what());
        return 1;
    }
}
