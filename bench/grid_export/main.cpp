// Prints how long the grid takes to collect and write its contents for tables of
// growing size: collecting the cells, then each of the three file formats.
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%8s %10s %10s %10s %10s %12s\n", "rows", "collect,ms", "xls,ms", "rtf,ms", "html,ms", "xls bytes");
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
        const qint64 collect = t.restart();
        const QString xls = dir.filePath(QStringLiteral("g.xls"));
        ui::writeXlsFile(table, xls);
        const qint64 xlsMs = t.restart();
        ui::writeRtfFile(table, dir.filePath(QStringLiteral("g.rtf")));
        const qint64 rtfMs = t.restart();
        ui::writeHtmlFile(table, dir.filePath(QStringLiteral("g.html")));
        const qint64 htmlMs = t.restart();
        std::printf("%8d %10lld %10lld %10lld %10lld %12lld\n", rows, collect, xlsMs, rtfMs, htmlMs,
                    QFileInfo(xls).size());
    }
    return 0;
}
