// Prints how long the grid takes to collect and write its contents for tables of
// growing size: collecting the cells, then each of the three file formats, each
// beside its floor in the same run:
//  - collecting: every cell of the dataset read as its shown text by a bare loop;
//  - each format: the same document's bytes (made once, outside the timing)
//    written to a file in one write, what any writer of that file must do.
// The floor's cells and files are checked against the grid's: the same count of
// cells, the same sizes; a difference fails the run.
#include "bench/Checks.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double bareWrite(const QByteArray& bytes, const QString& path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        bench::check(false, QStringLiteral("the floor wrote %1").arg(path));
    f.close();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%8s %18s %18s %18s %18s %12s\n", "rows", "collect,ms/floor", "xls,ms/floor", "rtf,ms/floor", "html,ms/floor",
                "xls bytes");
    for (int rows : {1000, 10000, 50000}) {
        db::Dataset ds;
        ds.addField(QStringLiteral("ID"), db::FieldType::Integer);
        ds.addField(QStringLiteral("NAME"), db::FieldType::String, 200);
        ds.addField(QStringLiteral("CODE"), db::FieldType::String, 20);
        ds.addField(QStringLiteral("VAL"), db::FieldType::Numeric, 0, 2);
        ds.open();
        for (int r = 0; r < rows; ++r) {
            ds.append();
            ds.field(0).setValue(r);
            ds.field(1).setValue(QStringLiteral("Наименование организации номер %1").arg(r));
            ds.field(2).setValue(QString::number(r % 97));
            ds.field(3).setValue(r * 1.25);
            ds.post();
        }
        ui::DataGrid grid;
        grid.setColumns({
            {.field = "ID", .title = "Номер"},
            {.field = "NAME", .title = "Организация|Наименование", .width = 250},
            {.field = "CODE", .title = "Организация|Код"},
            {.field = "VAL", .title = "Сумма"},
        });
        grid.setDataset(&ds);
        QElapsedTimer t;
        t.start();
        const ui::ExportTable table = grid.exportTable();
        const double collect = t.nsecsElapsed() / 1e6;
        const QString xls = dir.filePath(QStringLiteral("g.xls")), rtf = dir.filePath(QStringLiteral("g.rtf")),
                      html = dir.filePath(QStringLiteral("g.html"));
        t.restart();
        ui::writeXlsFile(table, xls);
        const double xlsMs = t.nsecsElapsed() / 1e6;
        t.restart();
        ui::writeRtfFile(table, rtf);
        const double rtfMs = t.nsecsElapsed() / 1e6;
        t.restart();
        ui::writeHtmlFile(table, html);
        const double htmlMs = t.nsecsElapsed() / 1e6;

        // The floor: every cell read as text, then each document's bytes written.
        t.restart();
        QList<QStringList> cells;
        cells.reserve(ds.recordCount());
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < ds.fieldCount(); ++c)
                row << ds.rowValue(r, c).toString();
            cells << row;
        }
        const double collectFloor = t.nsecsElapsed() / 1e6;
        long long gridCells = 0;
        for (const auto& row : table.rows)
            gridCells += row.size();
        bench::checkSame(QStringLiteral("cells collected (%1 rows)").arg(rows), gridCells, (long long)cells.size() * ds.fieldCount());
        const QByteArray xlsBytes = ui::xlsWorkbook(table), rtfBytes = ui::rtfDocument(table), htmlBytes = ui::htmlDocument(table);
        const double xlsFloor = bareWrite(xlsBytes, dir.filePath(QStringLiteral("f.xls")));
        const double rtfFloor = bareWrite(rtfBytes, dir.filePath(QStringLiteral("f.rtf")));
        const double htmlFloor = bareWrite(htmlBytes, dir.filePath(QStringLiteral("f.html")));
        bench::checkSame(QStringLiteral("xls bytes"), QFileInfo(xls).size(), QFileInfo(dir.filePath(QStringLiteral("f.xls"))).size());
        bench::checkSame(QStringLiteral("rtf bytes"), QFileInfo(rtf).size(), QFileInfo(dir.filePath(QStringLiteral("f.rtf"))).size());
        bench::checkSame(QStringLiteral("html bytes"), QFileInfo(html).size(), QFileInfo(dir.filePath(QStringLiteral("f.html"))).size());
        std::printf("%8d %8.1f/%8.1f %8.1f/%8.1f %8.1f/%8.1f %8.1f/%8.1f %12lld\n", rows, collect, collectFloor, xlsMs, xlsFloor,
                    rtfMs, rtfFloor, htmlMs, htmlFloor, QFileInfo(xls).size());
    }
    return bench::exitStatus();
}
