/*
 * Turns an ExportTable into a BIFF8 workbook, an RTF document or an HTML page and writes it to
 * disk. All three lay out the multi-level titles through buildTitleLayout, then add one row per
 * data row, falling back to 64 pixels and default alignment when the width or alignment lists are
 * shorter than the titles. The workbook's sheet stream is built before its globals, because the
 * shared string table that the globals carry only fills while cells are written. writeExportFile
 * picks the format and writeBytes stores the bytes.
 */
#include "GridExport.h"

#include "CompoundFile.h"
#include "TitleLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

namespace ui {

namespace {

// ---------------------------------------------------------------------------
// BIFF8 records

constexpr int MaxRecordBody = 8224;

// Accumulates a record stream: each record is a little-endian 16-bit type and 16-bit body length
// followed by the body.
class Biff {
public:
    QByteArray data;

    void record(quint16 type, const QByteArray& body)
    {
        add16(data, type);
        add16(data, quint16(body.size()));
        data.append(body);
    }

    static void add8(QByteArray& b, quint8 v) { b.append(char(v)); }
    // A body of 16-bit fields, in order.
    static QByteArray words(std::initializer_list<quint16> values)
    {
        QByteArray b;
        for (quint16 v : values)
            add16(b, v);
        return b;
    }
    static void add16(QByteArray& b, quint16 v)
    {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    }
    static void add32(QByteArray& b, quint32 v)
    {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    }
    static void addDouble(QByteArray& b, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char c[8];
        qToLittleEndian(bits, c);
        b.append(c, 8);
    }
    static void addUtf16(QByteArray& b, const QString& s)
    {
        for (QChar ch : s)
            add16(b, ch.unicode());
    }
    // ShortXLUnicodeString: 8-bit length, flags, UTF-16 characters.
    static void addShortString(QByteArray& b, const QString& s)
    {
        // The length byte counts UTF-16 units; flags 1 marks the characters as uncompressed
        // 16-bit.
        add8(b, quint8(s.size()));
        add8(b, 1);
        addUtf16(b, s);
    }
};

QByteArray bof(quint16 kind)
{
    QByteArray b;
    Biff::add16(b, 0x0600); // BIFF8
    Biff::add16(b, kind);
    Biff::add16(b, 0x0DBB);
    Biff::add16(b, 0x07CC);
    Biff::add32(b, 0);
    Biff::add32(b, 6);
    return b;
}

QByteArray font(bool bold)
{
    QByteArray b;
    Biff::add16(b, 200);            // 10 points
    Biff::add16(b, 0);
    Biff::add16(b, 0x7FFF);         // automatic colour
    Biff::add16(b, bold ? 700 : 400);
    Biff::add16(b, 0);
    Biff::add8(b, 0);
    Biff::add8(b, 0);
    Biff::add8(b, 204);             // Cyrillic character set
    Biff::add8(b, 0);
    Biff::addShortString(b, QStringLiteral("Arial"));
    return b;
}

// A cell format body; style selects between two fixed flag words, and alignment and used are
// single bytes.
QByteArray xf(quint16 fontIndex, bool style, quint8 alignment, quint8 used)
{
    QByteArray b;
    Biff::add16(b, fontIndex);
    Biff::add16(b, 0);              // General
    Biff::add16(b, style ? 0xFFF5 : 0x0001);
    Biff::add8(b, alignment);
    Biff::add8(b, 0);
    Biff::add8(b, 0);
    Biff::add8(b, used);
    Biff::add32(b, 0);
    Biff::add32(b, 0);
    Biff::add16(b, 0x20C0);         // default pattern colours
    return b;
}

// Cell formats written after the 15 style formats and the default cell format 15.
enum : quint16 { XfGeneral = 15, XfTitle = 16, XfLeft = 17, XfCenter = 18, XfRight = 19 };

// Right wins over centre, centre over left; e.g. AlignRight|AlignHCenter gives XfRight, and no
// horizontal flag gives XfGeneral.
quint16 xfFor(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return XfRight;
    if (a & Qt::AlignHCenter)
        return XfCenter;
    if (a & Qt::AlignLeft)
        return XfLeft;
    return XfGeneral;
}

// Empty names become Sheet1, each forbidden character becomes an underscore and the result is cut
// to 31 characters; e.g. "a/b" gives "a_b".
QString sheetNameOf(const QString& name)
{
    QString s = name.isEmpty() ? QStringLiteral("Sheet1") : name;
    for (QChar& ch : s) {
        if (QStringLiteral("[]:*?/\\").contains(ch))
            ch = QLatin1Char('_');
    }
    return s.left(31);
}

// The shared string table with its CONTINUE records, and the EXTSST index.
void writeSst(Biff& out, const QStringList& strings, int total)
{
    QList<QByteArray> records;
    QByteArray cur;
    // The first count is every reference to a string, duplicates included; the second is the
    // number of distinct strings.
    Biff::add32(cur, quint32(total));
    Biff::add32(cur, quint32(strings.size()));
    // At least 8 strings per index bucket, more for large tables; e.g. 2000 strings give
    // (2000+127)/128 = 16 per bucket.
    const int perBucket = std::max(8, int((strings.size() + 127) / 128));
    QList<QPair<quint32, quint16>> buckets; // stream offset, offset in record
    auto flush = [&] {
        records.append(cur);
        cur.clear();
    };
    // Where cur will start in the stream: all of out plus each flushed record with its 4-byte
    // header; the globals come first in the stream.
    auto recordStart = [&]() {
        qint64 pos = out.data.size();
        for (const QByteArray& r : records)
            pos += 4 + r.size();
        return pos;
    };
    for (int i = 0; i < strings.size(); ++i) {
        const QString& s = strings[i];
        // A string's 3-byte header (length and flags) is never split across records.
        if (cur.size() + 3 > MaxRecordBody)
            flush();
        if (i % perBucket == 0)
            buckets.append({quint32(recordStart() + 4 + cur.size()), quint16(4 + cur.size())});
        Biff::add16(cur, quint16(s.size()));
        Biff::add8(cur, 1);
        int done = 0;
        while (done < s.size()) {
            // Room is counted in whole characters; when the record is full the string goes on in a
            // new record that starts with a fresh flags byte.
            const int room = (MaxRecordBody - int(cur.size())) / 2;
            if (room <= 0) {
                flush();
                Biff::add8(cur, 1); // a continued string repeats its flags
                continue;
            }
            const int n = std::min(room, int(s.size()) - done);
            Biff::addUtf16(cur, s.mid(done, n));
            done += n;
        }
    }
    // The final flush writes the last partial record; with no strings it holds just the two
    // counts.
    flush();
    for (int i = 0; i < records.size(); ++i)
        out.record(i == 0 ? 0x00FC : 0x003C, records[i]);
    QByteArray ext;
    Biff::add16(ext, quint16(perBucket));
    for (const auto& [pos, inRecord] : buckets) {
        Biff::add32(ext, pos);
        Biff::add16(ext, inRecord);
        Biff::add16(ext, 0);
    }
    out.record(0x00FF, ext);
}

// ---------------------------------------------------------------------------
// RTF and HTML text

QByteArray rtfText(const QString& s)
{
    QByteArray out;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out.append('\\');
            out.append(char(u));
        } else if (u == '\n') {
            out.append("\\line ");
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out.append("\\tab ");
        } else if (u >= 32 && u < 128) {
            out.append(char(u));
        } else if (u >= 32) {
            out.append("\\u");
            out.append(QByteArray::number(qint16(u)));
            out.append('?');
        }
    }
    return out;
}

// Escaping comes first so the inserted <br> stays markup; CRLF is replaced before lone LF so the
// pair gives one <br>.
QString htmlText(const QString& s)
{
    QString t = s.toHtmlEscaped();
    t.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    t.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    t.remove(QLatin1Char('\r'));
    return t;
}

const char* htmlAlign(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return "right";
    if (a & Qt::AlignHCenter)
        return "center";
    return "left";
}

// QSaveFile replaces the target only on commit, so a failed write leaves any existing file
// untouched; the error carries the path and Qt's error text.
void writeBytes(const QByteArray& bytes, const QString& path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("Cannot write the file %1: %2").arg(path, f.errorString()).toStdString());
}

} // namespace

QByteArray xlsWorkbook(const ExportTable& table, const QString& sheetName)
{
    const int cols = int(table.titles.size());
    const TitleLayout layout = buildTitleLayout(table.titles);
    const int titleRows = layout.rows;
    // A BIFF8 sheet holds at most 65536 rows and 256 columns; title rows count against the row
    // limit.
    if (titleRows + table.rows.size() > 65536 || cols > 256)
        throw std::runtime_error("The table is too large for an Excel 97 sheet");

    // Shared strings: every text cell, titles first.
    QStringList strings;
    QHash<QString, int> stringIndex;
    int totalRefs = 0;
    // Returns a string's index in the shared table, adding it on first use; every call counts
    // toward the total references.
    auto sst = [&](const QString& s) {
        ++totalRefs;
        auto it = stringIndex.find(s);
        if (it != stringIndex.end())
            return *it;
        const int i = int(strings.size());
        strings.append(s);
        stringIndex.insert(s, i);
        return i;
    };

    // The sheet.
    Biff sheet;
    sheet.record(0x0809, bof(0x0010));
    {
        QByteArray d;
        Biff::add32(d, 0);
        Biff::add32(d, quint32(titleRows + table.rows.size()));
        Biff::add16(d, 0);
        Biff::add16(d, quint16(cols));
        Biff::add16(d, 0);
        sheet.record(0x0200, d);
    }
    for (int c = 0; c < cols; ++c) {
        const int px = c < table.widths.size() ? table.widths[c] : 64;
        // Pixel widths are scaled by 256/7 and clamped to 256..65280; e.g. a 64-pixel column gives
        // 2340.
        sheet.record(0x007D, Biff::words({quint16(c), quint16(c), quint16(std::clamp(px * 256 / 7, 256, 255 * 256)),
                                          XfGeneral, 0, 0}));
    }
    sheet.record(0x023E, Biff::words({0x06B6, 0, 0, 64, 0, 0, 0, 0, 0}));
    auto label = [&](int row, int col, quint16 xfIndex, const QString& text) {
        QByteArray d;
        Biff::add16(d, quint16(row));
        Biff::add16(d, quint16(col));
        Biff::add16(d, xfIndex);
        Biff::add32(d, quint32(sst(text)));
        sheet.record(0x00FD, d);
    };
    // Title cells are labels in the bold centred format at their layout positions; positions
    // covered by a span get no cell.
    for (const TitleCell& cell : layout.cells)
        label(cell.row, cell.column, XfTitle, cell.text);
    for (int r = 0; r < table.rows.size(); ++r) {
        const QList<ExportCell>& row = table.rows[r];
        // Cells past the title count are ignored and short rows leave their last columns empty.
        for (int c = 0; c < cols && c < row.size(); ++c) {
            const ExportCell& cell = row[c];
            const quint16 x = xfFor(c < table.alignments.size() ? table.alignments[c] : Qt::Alignment());
            // Numbers are stored as doubles; empty text cells are skipped rather than written as
            // empty labels.
            if (cell.isNumber) {
                QByteArray d;
                Biff::add16(d, quint16(titleRows + r));
                Biff::add16(d, quint16(c));
                Biff::add16(d, x);
                Biff::addDouble(d, cell.number);
                sheet.record(0x0203, d);
            } else if (!cell.text.isEmpty()) {
                label(titleRows + r, c, x, cell.text);
            }
        }
    }
    QList<const TitleCell*> merged;
    for (const TitleCell& cell : layout.cells)
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            merged.append(&cell);
    // Merged ranges go out 1026 per record, since 2 + 1026 × 8 = 8210 bytes stays within
    // MaxRecordBody.
    for (int first = 0; first < merged.size(); first += 1026) {
        QByteArray d;
        const int n = std::min(1026, int(merged.size()) - first);
        Biff::add16(d, quint16(n));
        for (int i = first; i < first + n; ++i) {
            Biff::add16(d, quint16(merged[i]->row));
            Biff::add16(d, quint16(merged[i]->row + merged[i]->rowSpan - 1));
            Biff::add16(d, quint16(merged[i]->column));
            Biff::add16(d, quint16(merged[i]->column + merged[i]->columnSpan - 1));
        }
        sheet.record(0x00E5, d);
    }
    sheet.record(0x000A, {});

    // The workbook globals.
    Biff g;
    g.record(0x0809, bof(0x0005));
    g.record(0x0042, Biff::words({1200})); // UTF-16
    g.record(0x003D, Biff::words({0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258}));
    // Four regular fonts and then the bold one, which the title format refers to as font 5.
    for (int i = 0; i < 4; ++i)
        g.record(0x0031, font(false));
    g.record(0x0031, font(true)); // font index 5 (index 4 does not exist)
    // The 15 style formats come first, so the cell formats written next get the indices 15 to 19
    // that the enum names.
    for (int i = 0; i < 15; ++i)
        g.record(0x00E0, xf(0, true, 0x20, i == 0 ? 0x00 : 0xF4));
    g.record(0x00E0, xf(0, false, 0x20, 0x00));                       // 15 general
    g.record(0x00E0, xf(5, false, 0x02 | 0x08 | 0x10, 0x18));        // 16 title: bold, centred, wrapped
    g.record(0x00E0, xf(0, false, 0x01 | 0x10, 0x10));               // 17 left
    g.record(0x00E0, xf(0, false, 0x02 | 0x10, 0x10));               // 18 centre
    g.record(0x00E0, xf(0, false, 0x03 | 0x10, 0x10));               // 19 right
    {
        QByteArray d;
        Biff::add16(d, 0x8000);
        Biff::add8(d, 0);
        Biff::add8(d, 0xFF);
        g.record(0x0293, d);
    }
    // Offset of the sheet-position field inside the globals: past the 4-byte header of the record
    // about to be written.
    const int boundSheetAt = int(g.data.size()) + 4;
    {
        QByteArray d;
        Biff::add32(d, 0); // the sheet's offset, set below
        Biff::add8(d, 0);
        Biff::add8(d, 0);
        Biff::addShortString(d, sheetNameOf(sheetName));
        g.record(0x0085, d);
    }
    // The string table is written only now, after the sheet loop has filled strings and totalRefs.
    writeSst(g, strings, totalRefs);
    g.record(0x000A, {});
    // The sheet stream follows the globals directly, so its offset is the final size of the
    // globals.
    qToLittleEndian(quint32(g.data.size()), g.data.data() + boundSheetAt);

    return compoundFile({{QStringLiteral("Workbook"), g.data + sheet.data}});
}

QByteArray rtfDocument(const ExportTable& table)
{
    const int cols = int(table.titles.size());
    const TitleLayout layout = buildTitleLayout(table.titles);
    QList<int> right; // cell right edges in twips
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        // Pixels become twips at 15 per pixel, accumulated into right edges; e.g. widths 64 and
        // 100 give 960 and 2460.
        x += (c < table.widths.size() ? table.widths[c] : 64) * 15;
        right.append(x);
    }
    const QByteArray border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n\\f0\\fs18\n";
    for (int r = 0; r < layout.rows; ++r) {
        out.append("\\trowd\\trgaph40\\trleft0\\trhdr");
        QByteArray cells;
        for (int c = 0; c < cols; ++c) {
            // The first row or column of a span starts the merge and later ones continue it; text
            // goes only in the top-left position.
            const TitleCell* cell = layout.cellAt(r, c);
            out.append(border);
            out.append("\\clvertalc");
            QByteArray text;
            if (cell) {
                if (cell->rowSpan > 1)
                    out.append(cell->row == r ? "\\clvmgf" : "\\clvmrg");
                if (cell->columnSpan > 1)
                    out.append(cell->column == c ? "\\clmgf" : "\\clmrg");
                if (cell->row == r && cell->column == c)
                    text = rtfText(cell->text);
            }
            out.append("\\cellx" + QByteArray::number(right[c]));
            // Every cell definition of a row must precede the row's paragraphs, so definitions go
            // to out and paragraphs collect in cells.
            cells.append("\\pard\\intbl\\qc\\b " + text + "\\b0\\cell ");
        }
        out.append("\n" + cells + "\\row\n");
    }
    for (const QList<ExportCell>& row : table.rows) {
        out.append("\\trowd\\trgaph40\\trleft0");
        QByteArray cells;
        for (int c = 0; c < cols; ++c) {
            out.append(border);
            out.append("\\cellx" + QByteArray::number(right[c]));
            const Qt::Alignment a = c < table.alignments.size() ? table.alignments[c] : Qt::Alignment();
            const char* q = (a & Qt::AlignRight) ? "\\qr" : (a & Qt::AlignHCenter) ? "\\qc" : "\\ql";
            // Data cells always use their text, numbers included, aligned by the column's
            // alignment.
            cells.append(QByteArray("\\pard\\intbl") + q + " " + rtfText(c < row.size() ? row[c].text : QString())
                         + "\\cell ");
        }
        out.append("\n" + cells + "\\row\n");
    }
    out.append("\\pard\\par\n}\n");
    return out;
}

QByteArray htmlDocument(const ExportTable& table)
{
    const int cols = int(table.titles.size());
    const TitleLayout layout = buildTitleLayout(table.titles);
    QString h = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title></title>\n"
        "<style>table{border-collapse:collapse;font-family:Arial,sans-serif;font-size:10pt}"
        "th,td{border:1px solid #808080;padding:2px 4px}th{background:#e0e0e0}</style>\n"
        "</head>\n<body>\n<table>\n<colgroup>");
    for (int c = 0; c < cols; ++c)
        h += QStringLiteral("<col style=\"width:%1px\">").arg(c < table.widths.size() ? table.widths[c] : 64);
    h += QStringLiteral("</colgroup>\n<thead>\n");
    for (int r = 0; r < layout.rows; ++r) {
        h += QStringLiteral("<tr>");
        // Each title cell goes into the row where it starts, in layout order, with colspan and
        // rowspan; positions it covers get no th of their own.
        for (const TitleCell& cell : layout.cells) {
            if (cell.row != r)
                continue;
            h += QStringLiteral("<th");
            if (cell.columnSpan > 1)
                h += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan);
            if (cell.rowSpan > 1)
                h += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan);
            h += QLatin1Char('>') + htmlText(cell.text) + QStringLiteral("</th>");
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</thead>\n<tbody>\n");
    for (const QList<ExportCell>& row : table.rows) {
        h += QStringLiteral("<tr>");
        for (int c = 0; c < cols; ++c) {
            const Qt::Alignment a = c < table.alignments.size() ? table.alignments[c] : Qt::Alignment();
            // Every column gets a td, blank when the row is short, so rows stay aligned under the
            // header.
            h += QStringLiteral("<td align=\"%1\">").arg(QLatin1String(htmlAlign(a)))
                 + htmlText(c < row.size() ? row[c].text : QString()) + QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return h.toUtf8();
}

void writeXlsFile(const ExportTable& table, const QString& path, const QString& sheetName)
{
    writeBytes(xlsWorkbook(table, sheetName), path);
}

void writeRtfFile(const ExportTable& table, const QString& path)
{
    writeBytes(rtfDocument(table), path);
}

void writeHtmlFile(const ExportTable& table, const QString& path)
{
    writeBytes(htmlDocument(table), path);
}

void writeExportFile(ExportFormat format, const ExportTable& table, const QString& path)
{
    switch (format) {
    case ExportFormat::Xls: {
        // The sheet is named after the file name without its last extension, e.g. a.b.xls gives
        // a.b, and sheetNameOf then cleans it.
        const QString base = QFileInfo(path).completeBaseName();
        writeXlsFile(table, path, base);
        return;
    }
    case ExportFormat::Rtf: writeRtfFile(table, path); return;
    case ExportFormat::Html: writeHtmlFile(table, path); return;
    }
}

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls: return QStringLiteral("xls");
    case ExportFormat::Rtf: return QStringLiteral("rtf");
    case ExportFormat::Html: return QStringLiteral("html");
    }
    return {};
}

} // namespace ui
