// Prints, for a filled report workbook of 40 rows by 20 columns (text, numbers
// and a totals row of formulas), the time of the program's path through the
// private office (the workbook written by the producer, opened, stored as XLS
// and as PDF, closed, both files put in place) beside the floor measured in the
// same run, apart for
// - the first report of a run: no office running yet, so the path starts the
//   helper and its office; the floor is a bare conversion of the same workbook to
//   XLS and PDF (open, store, store, close as plain requests to the helper)
//   started the same way, from no office;
// - a later report: the office already running; floors: the bare conversion to
//   XLS, and to XLS and PDF, by the same office.
// Each with the ratio. The office's own command-line conversion (a fresh office
// started for one file) is timed once, for comparison. The bench fails when a
// timed conversion left no XLS or PDF behind.
#include "bench/BenchSupport.h"
#include "core/appUtil.h"
#include "platform/office/OfficeHelper.h"
#include "platform/office/uOpenOffice.h"
#include "reports/ReportOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 40, kColumns = 20, kRounds = 7, kColdRounds = 3;

QByteArray filledWorkbook()
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\""
        " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
        "<office:body><office:spreadsheet><table:table table:name=\"Паспорт\">\n";
    for (int r = 1; r <= kRows; ++r) {
        xml += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Показатель "
            + QByteArray::number(r) + " (Школа № 5)</text:p></table:table-cell>";
        for (int c = 2; c <= kColumns; ++c) {
            const QByteArray v = QByteArray::number(r * 100 + c) + ".25";
            xml += "<table:table-cell office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" + v
                + "</text:p></table:table-cell>";
        }
        xml += "</table:table-row>\n";
    }
    xml += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Итого</text:p></table:table-cell>";
    for (int c = 2; c <= kColumns; ++c) {
        const QByteArray col(1, char('A' + c - 1));
        xml += "<table:table-cell table:formula=\"of:=SUM([." + col + "1:." + col + QByteArray::number(kRows) + "])\"/>";
    }
    xml += "</table:table-row>\n</table:table></office:spreadsheet></office:body></office:document>\n";
    return xml;
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

bench::Figures series(int rounds, const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i)
        ms.push_back(timed(f));
    return bench::summarize(ms);
}

// True when the files exist and the PDF is one; removes them for the next round.
bool didWork(const QString& xls, const QString& pdf)
{
    QFile f(pdf);
    const bool ok = QFileInfo(xls).size() > 0 && f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
    f.close();
    QFile::remove(xls);
    QFile::remove(pdf);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TmpDir = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(TmpDir);
    LogFile = dir.filePath(QStringLiteral("bench.log"));
    const QByteArray workbook = filledWorkbook();
    const QString fods = dir.filePath(QStringLiteral("filled.fods"));
    if (QFile f(fods); f.open(QIODevice::WriteOnly))
        f.write(workbook);

    office::Helper& helper = office::Helper::instance();
    bool worked = true;

    // The floor: the same office converting the same workbook, nothing else.
    const QString bareXls = dir.filePath(QStringLiteral("bare.xls")), barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    auto bare = [&](bool pdf) {
        const QString doc = helper.call({QStringLiteral("open"), FileNameToURL(fods), QStringLiteral("3"),
                                         QStringLiteral("0")})
                                .value(0);
        helper.call({QStringLiteral("store"), doc, FileNameToURL(bareXls), QStringLiteral("MS Excel 97")});
        if (pdf)
            helper.call({QStringLiteral("store"), doc, FileNameToURL(barePdf), QStringLiteral("calc_pdf_Export")});
        helper.call({QStringLiteral("close"), doc});
    };
    // The program's path: the producer writes the workbook, the office layer converts.
    const ReportProducer produce = [&](const QString& path, QString*) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(workbook) == workbook.size();
    };
    const QString xls = dir.filePath(QStringLiteral("Отчет.xls")), pdf = dir.filePath(QStringLiteral("Отчет.pdf"));

    // The first report of a run: each round from no office, taking turns.
    std::vector<double> firstBare, firstProgram;
    for (int i = 0; i < kColdRounds; ++i) {
        helper.shutdown();
        firstBare.push_back(timed([&] { bare(true); }));
        worked &= didWork(bareXls, barePdf);
        helper.shutdown();
        firstProgram.push_back(timed([&] { BuildReport(produce, xls, pdf); }));
        worked &= didWork(xls, pdf);
    }

    // Later reports: the office running.
    bare(true); // warm-up
    worked &= didWork(bareXls, barePdf);
    const bench::Figures floorXls = series(kRounds, [&] { bare(false); });
    QFile::remove(bareXls);
    const bench::Figures floorBoth = series(kRounds, [&] {
        bare(true);
        worked &= didWork(bareXls, barePdf);
    });
    const bench::Figures later = series(kRounds, [&] {
        BuildReport(produce, xls, pdf);
        worked &= didWork(xls, pdf);
    });
    helper.shutdown();

    // For comparison: the office's own command-line conversion, a fresh office per file.
    const QString profile = dir.filePath(QStringLiteral("convert-profile"));
    const double convert = timed([&] {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=") + QStringLiteral("file://") + profile,
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
                 QStringLiteral("--outdir"), dir.filePath(QStringLiteral("convert")), fods});
        p.waitForFinished(-1);
        p.readAll();
    });

    std::printf("Report of %d x %d cells through the private office\n", kRows, kColumns);
    std::printf("First report of a run (no office running; %d rounds, each from no office):\n", kColdRounds);
    bench::printBeside("  program: XLS and PDF, office started", bench::summarize(firstProgram),
                       bench::summarize(firstBare));
    std::printf("  (floor: bare conversion to XLS and PDF, office started the same way)\n");
    std::printf("Later report (office running; %d rounds):\n", kRounds);
    bench::printBeside("  program: XLS and PDF", later, floorBoth);
    std::printf("  (floor: bare conversion to XLS and PDF by the same office)\n");
    bench::printBeside("  program: XLS and PDF, beside bare XLS only", later, floorXls);
    std::printf("%-52s %9.1f ms\n", "for comparison: soffice --convert-to xls (fresh office)", convert);
    if (!worked) {
        std::printf("FAILED: a timed conversion left no XLS or PDF\n");
        return 1;
    }
    return 0;
}
