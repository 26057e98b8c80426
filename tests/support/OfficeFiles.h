#pragma once
// Small spreadsheet files for the office tests: a hand-written flat ODF workbook
// (text, numbers, a formula without a stored result, a Cyrillic name) and the
// values of a workbook read back through the private office as UTF-8 CSV.
#include "platform/office/uOpenOffice.h"

#include <QFile>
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
