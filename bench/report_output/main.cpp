// Prints, for a filled report workbook of 40 rows by 20 columns (text, numbers
// and a totals row of formulas), the time of the program's path through the
// private office (the workbook written by the producer, opened, stored as XLS
// and as PDF, closed, both files put in place) beside the floor measured in the
// same run: one bare conversion of the same workbook to XLS by the same office
// (open, store, close as plain requests to the office helper), and the same bare
// conversion to XLS and PDF; and the ratios. The office's start is timed apart,
// and so, once, is the office's own command-line conversion (a fresh office
// started for one file), for comparison.
#include "bench/BenchSupport.h"
#include "core/appUtil.h"
#include "platform/office/OfficeHelper.h"
#include "platform/office/uOpenOffice.h"
#include "reports/ReportOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 40, kColumns = 20, kRounds = 7;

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

bench::Figures series(const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i)
        ms.push_back(timed(f));
    return bench::summarize(ms);
}

void print(const char* what, const bench::Figures& f)
{
    std::printf("%-58s min %8.1f ms   median %8.1f ms\n", what, f.min, f.median);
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
    const double start = timed([&] { helper.call({QStringLiteral("start")}); });

    // The floor: the same office converting the same workbook, nothing else.
    auto bare = [&](bool pdf) {
        const QString doc = helper.call({QStringLiteral("open"), FileNameToURL(fods), QStringLiteral("3"),
                                         QStringLiteral("0")})
                                .value(0);
        helper.call({QStringLiteral("store"), doc, FileNameToURL(dir.filePath(QStringLiteral("bare.xls"))),
                     QStringLiteral("MS Excel 97")});
        if (pdf)
            helper.call({QStringLiteral("store"), doc, FileNameToURL(dir.filePath(QStringLiteral("bare.pdf"))),
                         QStringLiteral("calc_pdf_Export")});
        helper.call({QStringLiteral("close"), doc});
    };
    bare(true); // warm-up
    const bench::Figures floorXls = series([&] { bare(false); });
    const bench::Figures floorBoth = series([&] { bare(true); });

    // The program's path: the producer writes the workbook, the office layer converts.
    const ReportProducer produce = [&](const QString& path, QString*) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(workbook) == workbook.size();
    };
    const QString xls = dir.filePath(QStringLiteral("Отчет.xls")), pdf = dir.filePath(QStringLiteral("Отчет.pdf"));
    BuildReport(produce, xls, pdf); // warm-up
    const bench::Figures program = series([&] { BuildReport(produce, xls, pdf); });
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

    std::printf("Report of %d x %d cells through the private office, %d rounds each\n", kRows, kColumns, kRounds);
    std::printf("%-58s %8.1f ms\n", "office start (once a run, apart)", start);
    print("floor: bare conversion to XLS by the same office", floorXls);
    print("floor: bare conversion to XLS and PDF by the same office", floorBoth);
    print("program: workbook written, XLS and PDF, closed, in place", program);
    std::printf("ratio program / bare XLS conversion (median): %.2f\n", program.median / floorXls.median);
    std::printf("ratio program / bare XLS and PDF conversion (median): %.2f\n", program.median / floorBoth.median);
    std::printf("%-58s %8.1f ms\n", "for comparison: soffice --convert-to xls (fresh office)", convert);
    return 0;
}
