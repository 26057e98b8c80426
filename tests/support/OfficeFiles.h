#pragma once
// Small spreadsheet files for the office tests: a hand-written flat ODF workbook
// (text, numbers, a formula without a stored result, a Cyrillic name) and the
// values of a workbook read back through the private office as UTF-8 CSV.
#include "platform/office/uOpenOffice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

namespace testing_support {

// A workbook whose first row holds: the name, a, b and the formula a + b.
inline bool writeSmallWorkbook(const QString& path, const QString& name, double a, double b)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\""
        " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
        "<office:body><office:spreadsheet><table:table table:name=\"Паспорт\"><table:table-row>\n"
        "<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>\n"
        "<table:table-cell office:value-type=\"float\" office:value=\"%2\"><text:p>%2</text:p></table:table-cell>\n"
        "<table:table-cell office:value-type=\"float\" office:value=\"%3\"><text:p>%3</text:p></table:table-cell>\n"
        "<table:table-cell table:formula=\"of:=[.B1]+[.C1]\"/>\n"
        "</table:table-row></table:table></office:spreadsheet></office:body></office:document>\n");
    xml = xml.arg(name.toHtmlEscaped(), QString::number(a), QString::number(b));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(xml.toUtf8()) > 0;
}

// The first sheet's rows as CSV lines, read by the private office (empty on failure).
inline QStringList readBackCsv(const QString& workbook, const QString& csvPath)
{
    TOOCalc calc;
    calc.Connect(true);
    calc.Open(workbook, TOpenOffice::Hidden | TOpenOffice::ReadOnly, 0);
    calc.SaveAsCsv(csvPath);
    calc.Close();
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The rows of a sheet (1 the first) as the office shows them, its cells separated
// by ";" and texts in double quotes, every kind of blank as a plain one.
inline QStringList readBackShownCells(const QString& workbook, int sheet)
{
    QTemporaryDir dir;
    TOOCalc calc;
    calc.Connect(true);
    calc.Open(workbook, TOpenOffice::Hidden | TOpenOffice::ReadOnly, 0);
    // ";", double quote, UTF-8, from line 1, ..., texts quoted, as shown, the sheet
    // (written as "sheet-<its name>.csv").
    calc.StoreToURL(FileNameToURL(dir.filePath(QStringLiteral("sheet.csv"))), QStringLiteral("Text - txt - csv (StarCalc)"),
                    QStringLiteral("59,34,76,1,,0,true,true,true,false,false,%1").arg(sheet));
    calc.Close();
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    QFile f(dir.filePath(written.value(0)));
    if (written.size() != 1 || !f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QChar(0xA0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every sheet of a workbook, each as one text in the form of readBackShownCells.
inline QStringList readBackAllSheets(const QString& workbook)
{
    QTemporaryDir dir;
    TOOCalc calc;
    calc.Connect(true);
    calc.Open(workbook, TOpenOffice::Hidden | TOpenOffice::ReadOnly, 0);
    // Sheet -1: every sheet to a file of its own ("sheet-<its name>.csv").
    calc.StoreToURL(FileNameToURL(dir.filePath(QStringLiteral("sheet.csv"))), QStringLiteral("Text - txt - csv (StarCalc)"),
                    QStringLiteral("59,34,76,1,,0,true,true,true,false,false,-1"));
    calc.Close();
    QStringList sheets;
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            sheets << QString::fromUtf8(f.readAll());
    }
    return sheets;
}

// The page scale of a workbook's first sheet.
inline int readPageScale(const QString& workbook)
{
    TOOCalc calc;
    calc.Connect(true);
    calc.Open(workbook, TOpenOffice::Hidden | TOpenOffice::ReadOnly, 0);
    const int scale = calc.PageScale(calc.SheetPageStyle(0));
    calc.Close();
    return scale;
}

} // namespace testing_support
