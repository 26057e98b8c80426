#pragma once
// Writing a grid's contents as an Excel 97 workbook (BIFF8), an RTF document or an
// HTML page. Titles keep their levels ("|"), spanning cells merged.
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

enum class ExportFormat { Xls, Rtf, Html };

struct ExportCell {
    QString text;          // what the grid shows
    bool isNumber = false; // the XLS gets number instead of text
    double number = 0;
};

struct ExportTable {
    QStringList titles;              // multi-level titles of the columns
    QList<int> widths;               // pixels
    QList<Qt::Alignment> alignments;
    QList<QList<ExportCell>> rows;
};

// Each throws std::runtime_error when the file cannot be written.
void writeXlsFile(const ExportTable& table, const QString& path, const QString& sheetName = {});
void writeRtfFile(const ExportTable& table, const QString& path);
void writeHtmlFile(const ExportTable& table, const QString& path);
void writeExportFile(ExportFormat format, const ExportTable& table, const QString& path);

// The documents themselves.
QByteArray xlsWorkbook(const ExportTable& table, const QString& sheetName = {});
QByteArray rtfDocument(const ExportTable& table);
QByteArray htmlDocument(const ExportTable& table);

// File extension of a format ("xls", "rtf", "html").
QString exportExtension(ExportFormat format);

} // namespace ui
