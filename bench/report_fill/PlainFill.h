/*
 * Runs the report's statements on the bare client and builds the workbook's content by byte
 * concatenation. Template reads the template XML twice: first for the band named ranges, then to
 * replay every element through a QXmlStreamWriter, putting "@@C", "@@B", "@@E" and "@@R" markers
 * where cells, band rows, band ends and range ends go; split then cuts that text into pieces.
 * While compiling, each tag marks its column as used in the shared Query list, so the Template
 * must be built before Query::run is called, or those columns come back undecoded. After that,
 * fill takes one Rows per Query, in the same order as the queries, and walks the pieces.
 */
#pragma once
// The report workbook's floor: the same statements run by the minimal client
// (each prepared once, its key a parameter, only the columns the template names
// decoded) and the same workbook made from the same template by plain string
// building. The template is read once per process, as the program keeps its
// parsed tree: its own text as the program writes it (through the same XML
// writer), cut around the cells that take values, the band rows repeated per
// record and the band ranges' last rows. Each report then only strings the
// pieces and the values together.
//
// It knows the layout of the program's templates (one-row bands as the last
// row of their sheets, no repeated rows, no markers, no formulas); anything
// else stops it with a message, and the bench compares its bytes with the
// program's workbook, so a difference in what is written fails the run.
#include "bench/RawClient.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <stdexcept>

namespace plainfill {

using namespace Firebird;
using Attrs = QVector<QPair<QString, QString>>;

// The rows of one statement: values by column, null where the template needs none.
struct Rows {
    // Each inner vector has one slot per output column of the statement, so column() indexes it
    // directly; columns that no tag uses stay as invalid QVariants.
    std::vector<std::vector<QVariant>> rows;
};

// One statement prepared once, its parameters texts, its columns fetched in
// their own types.
class Query {
public:
    // Prepares with SQL dialect 3 and reads the metadata once; name_ is upper-cased so queryOf can
    // match dataset names without regard to case.
    Query(bench::RawClient& client, ITransaction* tra, const QString& name, const QString& sql)
        : client_(client), name_(name.toUpper())
    {
        ThrowStatusWrapper& st = client_.status();
        const QByteArray text = bench::toConnectionText(sql);
        stmt_ = client_.attachment()->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* in = stmt_->getInputMetadata(&st);
        params_ = in->getCount(&st);
        in->release();
        // Only the parameter count is taken from the statement's own input message; the message
        // actually sent is the one bench::textMetadata builds for that many parameters, which run
        // fills as length-prefixed text.
        in_ = bench::textMetadata(client_.master(), st, params_);
        out_ = stmt_->getOutputMetadata(&st);
        // A single output buffer is reused for every fetch, so decode always reads the row fetched
        // last.
        buf_.resize(out_->getMessageLength(&st));
        for (unsigned i = 0; i < out_->getCount(&st); ++i)
            columns_ << QString::fromLatin1(out_->getAlias(&st, i)).toUpper();
        // All columns start unused: tagOf turns on only those the template names, and run decodes
        // nothing else.
        used_.assign(size_t(columns_.size()), false);
    }
    ~Query()
    {
        // If free throws, release is called instead, so the statement's reference is still
        // dropped.
        try {
            stmt_->free(&client_.status());
        } catch (const FbException&) {
            stmt_->release();
        }
        in_->release();
        out_->release();
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& name() const { return name_; }
    // Returns -1 for an unknown name, which tagOf turns into an unsupported-template error.
    int column(const QString& upperName) const { return int(columns_.indexOf(upperName)); }
    void use(int column) { used_[size_t(column)] = true; }

    // Runs with every parameter the key; the rows, the used columns decoded.
    int run(ITransaction* tra, const QByteArray& key, Rows& into)
    {
        ThrowStatusWrapper& st = client_.status();
        // The message is zero-filled, then every parameter gets a zero null flag, a 2-byte length
        // and the key's bytes; key "42" is written as length 2 followed by '4','2' in each slot.
        std::vector<unsigned char> in(in_->getMessageLength(&st), 0);
        for (unsigned i = 0; i < params_; ++i) {
            *reinterpret_cast<short*>(in.data() + in_->getNullOffset(&st, i)) = 0;
            const auto len = static_cast<unsigned short>(key.size());
            std::memcpy(in.data() + in_->getOffset(&st, i), &len, 2);
            std::memcpy(in.data() + in_->getOffset(&st, i) + 2, key.constData(), len);
        }
        // The same Rows can be reused across reports, because it holds only this run's rows.
        into.rows.clear();
        IResultSet* rs = stmt_->openCursor(&st, tra, in_, in.data(), out_, 0);
        while (rs->fetchNext(&st, buf_.data()) == IStatus::RESULT_OK) {
            // The row is sized to all columns, not just the used ones, so column indexes from the
            // template stay valid.
            std::vector<QVariant> row(used_.size());
            for (unsigned c = 0; c < used_.size(); ++c)
                if (used_[c])
                    row[c] = decode(tra, c);
            into.rows.push_back(std::move(row));
        }
        rs->close(&st);
        return int(into.rows.size());
    }

private:
    // A nonzero null flag gives an invalid QVariant, which displayText and appendCell treat as an
    // empty cell.
    QVariant decode(ITransaction* tra, unsigned c)
    {
        ThrowStatusWrapper& st = client_.status();
        if (*reinterpret_cast<const short*>(buf_.data() + out_->getNullOffset(&st, c)))
            return {};
        const unsigned char* at = buf_.data() + out_->getOffset(&st, c);
        const int scale = out_->getScale(&st, c);
        // The low bit of the type only says whether the column can be null, so it is masked off
        // before the switch.
        switch (out_->getType(&st, c) & ~1u) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const char* p = reinterpret_cast<const char*>(at);
            int len = int(out_->getLength(&st, c));
            // A VARYING value starts with a 2-byte length; its text follows, and the declared
            // length is ignored.
            if ((out_->getType(&st, c) & ~1u) == SQL_VARYING) {
                quint16 l;
                std::memcpy(&l, at, 2);
                len = l;
                p += 2;
            }
            // Columns in character set 1 are returned as raw bytes with no conversion or trimming.
            if (out_->getCharSet(&st, c) == 1)
                return QByteArray(p, len);
            QString s = bench::fromConnectionText(QByteArray(p, len));
            // CHAR values are padded to their declared length, so trailing blanks are removed:
            // 'abc  ' becomes "abc".
            if ((out_->getType(&st, c) & ~1u) == SQL_TEXT)
                while (s.endsWith(u' '))
                    s.chop(1);
            return s;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 x = 0;
            if (out_->getLength(&st, c) == 2) {
                qint16 v;
                std::memcpy(&v, at, 2);
                x = v;
            } else if (out_->getLength(&st, c) == 4) {
                qint32 v;
                std::memcpy(&v, at, 4);
                x = v;
            } else {
                std::memcpy(&x, at, 8);
            }
            // A negative scale gives a double: 12345 with scale -2 is 123.45. Scale 0 keeps the
            // integer as it is.
            if (scale < 0)
                return double(x) / std::pow(10.0, -scale);
            return qlonglong(x * qint64(std::pow(10.0, scale)));
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, at, 4);
            return double(f);
        }
        case SQL_DOUBLE: {
            double f;
            std::memcpy(&f, at, 8);
            return f;
        }
        case SQL_TYPE_DATE: {
            qint32 d;
            std::memcpy(&d, at, 4);
            // The stored day number plus 2400001 is passed to QDate as a Julian day; d = 0 gives
            // Julian day 2400001.
            return QDate::fromJulianDay(d + 2400001);
        }
        case SQL_TIMESTAMP: {
            qint32 d;
            quint32 t;
            std::memcpy(&d, at, 4);
            std::memcpy(&t, at + 4, 4);
            // The time part counts ten-thousandths of a second, so dividing by 10 gives the
            // milliseconds QTime expects.
            return QDateTime(QDate::fromJulianDay(d + 2400001), QTime::fromMSecsSinceStartOfDay(int(t / 10)));
        }
        case SQL_BOOLEAN:
            return *at != 0;
        case SQL_BLOB: {
            // The blob is read in 32 KiB segments until a result comes back that is neither a
            // whole nor a partial segment. Sub type 1 is converted to text; any other sub type
            // stays bytes.
            IBlob* blob = client_.attachment()->openBlob(&st, tra, reinterpret_cast<ISC_QUAD*>(const_cast<unsigned char*>(at)), 0, nullptr);
            QByteArray data;
            char chunk[32768];
            for (;;) {
                unsigned got = 0;
                const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
                if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                    break;
                data.append(chunk, got);
            }
            blob->close(&st);
            if (out_->getSubType(&st, c) == 1)
                return bench::fromConnectionText(data);
            return data;
        }
        default:
            // Any other column type stops the report with an exception.
            throw std::runtime_error("the floor reads no column of this type");
        }
    }

    bench::RawClient& client_;
    QString name_;
    IStatement* stmt_ = nullptr;
    unsigned params_ = 0;
    IMessageMetadata* in_ = nullptr;
    IMessageMetadata* out_ = nullptr;
    QStringList columns_;
    std::vector<bool> used_;
    std::vector<unsigned char> buf_;
};

// ---- Values as the workbook shows them.

inline bool isNumber(const QVariant& v)
{
    // Only the types decode produces for numbers count: Int, LongLong and Double. These get a
    // float cell.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

inline QString numberText(const QVariant& v)
{
    // Doubles use the shortest text that reads back to the same value: 123.45 gives "123.45" and
    // 1e20 gives "1e+20".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

// Date-times at midnight show only the date, e.g. "01.05.2013"; others add H:mm:ss, as in
// "01.05.2013 9:05:00". Null or invalid values give empty text.
inline QString displayText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (isNumber(v))
        return numberText(v);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    return v.toString();
}

// Text as the XML writer escapes it, in UTF-8.
inline void appendEscaped(QByteArray& out, const QString& text)
{
    // Only these four characters are escaped, so the apostrophe passes through unchanged. Text
    // containing none of them skips the rebuild.
    const auto special = [](QChar c) { return c == u'<' || c == u'>' || c == u'&' || c == u'"'; };
    if (std::none_of(text.begin(), text.end(), special)) {
        out += text.toUtf8();
        return;
    }
    QString s;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<': s += QLatin1String("&lt;"); break;
        case '>': s += QLatin1String("&gt;"); break;
        case '&': s += QLatin1String("&amp;"); break;
        case '"': s += QLatin1String("&quot;"); break;
        default: s += c;
        }
    }
    out += s.toUtf8();
}

// ---- The compiled template.

struct Tag {
    // Indexes into the Query list and into that query's columns; -1 means not yet resolved.
    int query = -1, column = -1;
};

// A compiled template cell that holds at least one tag. open keeps the cell's own attributes but
// not its value attributes, since appendCell writes those from the value.
struct Cell {
    QByteArray open, paraOpen; // "<table:table-cell a=..." and "<text:p a=...", both without their ">"
    QString closeName;         // the cell element's name
    bool whole = false;        // the text is one tag and nothing else
    Tag tag;                   // whole
    QStringList literals;      // otherwise: text around the tags, one more than tags
    QVector<Tag> tags;
};

// Text bytes are copied as they are; CellValue refers to cells_, Band to bands_ (whose pieces
// repeat once per record), and RangeEnd writes the band range's last row number.
struct Piece {
    enum Kind { Text, CellValue, Band, RangeEnd } kind = Text;
    QByteArray text;
    int index = 0; // the cell, the band
};

// One named range "__DATASET__" covering a single row; pieces stays empty until split finds that
// row's markers.
struct BandDef {
    QString sheet, dataset;
    int row = 0; // 0-based
    int query = -1;
    std::vector<Piece> pieces;
};

// Compiled once and reused for every report; each fill only puts the pieces and values together.
class Template {
public:
    // Reads the template; names: the statements' datasets by upper-case name.
    Template(const QByteArray& xml, std::vector<std::unique_ptr<Query>>& queries)
        : queries_(queries)
    {
        // findBands has to run first, because compile looks up band rows with bandAt.
        findBands(xml);
        compile(xml);
    }

    // The number of cells that received a value in the last fill; self-closed empty cells are not
    // counted.
    int cellsFilled() const { return filledCells_; }

    // The workbook's bytes for the rows of each statement (in the statements' order).
    QByteArray fill(const std::vector<Rows>& rows)
    {
        QByteArray out;
        out.reserve(reserve_);
        filledCells_ = 0;
        for (const Piece& p : pieces_) {
            switch (p.kind) {
            case Piece::Text:
                out += p.text;
                break;
            case Piece::CellValue:
                appendCell(out, cells_[size_t(p.index)], rows, -1, 0);
                break;
            case Piece::Band: {
                const BandDef& b = bands_[size_t(p.index)];
                // A band with no records still writes one row, and its cells come out empty
                // because valueOf finds no row: 0 records gives 1 row.
                const int records = std::max<int>(int(rows[size_t(b.query)].rows.size()), 1);
                for (int r = 0; r < records; ++r)
                    for (const Piece& q : b.pieces) {
                        if (q.kind == Piece::Text)
                            out += q.text;
                        else
                            appendCell(out, cells_[size_t(q.index)], rows, b.query, r);
                    }
                break;
            }
            case Piece::RangeEnd: {
                const BandDef& b = bands_[size_t(p.index)];
                // Sheet rows start at 1, so the last row is the 0-based band row plus the record
                // count: band row 2 (sheet row 3) with 5 records covers rows 3 to 7 and writes 7.
                out += QByteArray::number(b.row + std::max<int>(int(rows[size_t(b.query)].rows.size()), 1));
                break;
            }
            }
        }
        // reserve_ only grows, so the next fill reserves the largest size seen so far.
        reserve_ = std::max(reserve_, out.size());
        return out;
    }

private:
    static const QRegularExpression& tagPattern()
    {
        // Matches tags such as "<#DATASET.COLUMN>", where both parts are identifiers; case is
        // resolved later by queryOf and column.
        static const QRegularExpression re(QStringLiteral("<#([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)>"));
        return re;
    }

    [[noreturn]] static void unsupported(const QString& what)
    {
        throw std::runtime_error(("the floor does not know this template: " + what).toStdString());
    }

    // Compares the upper-cased dataset name with each Query's upper-cased name; an unknown dataset
    // throws instead of returning.
    int queryOf(const QString& dataset) const
    {
        for (size_t i = 0; i < queries_.size(); ++i)
            if (queries_[i]->name() == dataset.toUpper())
                return int(i);
        unsupported(QStringLiteral("no dataset ") + dataset);
    }

    // Marking the column as used here is what makes Query::run decode it later.
    Tag tagOf(const QString& dataset, const QString& column)
    {
        Tag t;
        t.query = queryOf(dataset);
        t.column = queries_[size_t(t.query)]->column(column.toUpper());
        if (t.column < 0)
            unsupported(QStringLiteral("no column %1.%2").arg(dataset, column));
        queries_[size_t(t.query)]->use(t.column);
        return t;
    }

    // "$'Sheet'.$A$3:.$M$3": the sheet and both rows (1-based).
    static void parseRange(const QString& addr, QString& sheet, int& first, int& last)
    {
        // Example: "$Data.$A$3:.$M$3" gives sheet "Data", first 3, last 3. A quoted sheet name has
        // its doubled apostrophes reduced to single ones.
        static const QRegularExpression re(QStringLiteral("^\\$?'?(.*?)'?\\.\\$?[A-Z]+\\$?([0-9]+):\\.\\$?[A-Z]+\\$?([0-9]+)$"));
        const QRegularExpressionMatch m = re.match(addr);
        if (!m.hasMatch())
            unsupported(QStringLiteral("band range ") + addr);
        sheet = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
        first = m.captured(2).toInt();
        last = m.captured(3).toInt();
    }

    // Only named ranges called "__NAME__" are bands, NAME being the dataset. A range that covers
    // more than one row stops the run.
    void findBands(const QByteArray& xml)
    {
        QXmlStreamReader r(xml);
        r.setNamespaceProcessing(false);
        static const QRegularExpression bandName(QStringLiteral("^__(.+)__$"));
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement || r.qualifiedName() != QLatin1String("table:named-range"))
                continue;
            const QRegularExpressionMatch m = bandName.match(r.attributes().value(QLatin1String("table:name")).toString());
            if (!m.hasMatch())
                continue;
            BandDef b;
            b.dataset = m.captured(1);
            b.query = queryOf(b.dataset);
            int first = 0, last = 0;
            parseRange(r.attributes().value(QLatin1String("table:cell-range-address")).toString(), b.sheet, first, last);
            if (first != last)
                unsupported(QStringLiteral("a band of several rows"));
            // Stored 0-based, which matches the row counter compile keeps for each sheet.
            b.row = first - 1;
            bands_.push_back(std::move(b));
        }
    }

    int bandAt(const QString& sheet, int row) const
    {
        for (size_t i = 0; i < bands_.size(); ++i)
            if (bands_[i].sheet == sheet && bands_[i].row == row)
                return int(i);
        return -1;
    }

    // One token recorded inside a cell, kept so the cell can be replayed unchanged or compiled.
    struct Event {
        QXmlStreamReader::TokenType type;
        QString name, text;
        Attrs attrs;
    };

    // Namespace declarations come first, then each attribute whose qualified name is not already
    // listed, so an xmlns that appears in both lists is written only once.
    static Attrs attributesOf(const QXmlStreamReader& r)
    {
        Attrs attrs;
        for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations())
            attrs.append({ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString(),
                          ns.namespaceUri().toString()});
        for (const QXmlStreamAttribute& a : r.attributes()) {
            const QString n = a.qualifiedName().toString();
            if (std::none_of(attrs.begin(), attrs.end(), [&](const auto& x) { return x.first == n; }))
                attrs.append({n, a.value().toString()});
        }
        return attrs;
    }

    // A start tag as the writer writes it, without its ">".
    static QByteArray openTag(const QString& name, const Attrs& attrs)
    {
        // The writer does not close a start tag until its next token, so the buffer holds "<name
        // attrs" without ">", escaped just as the writer escapes attributes.
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buf);
        w.writeStartElement(name);
        for (const auto& a : attrs)
            w.writeAttribute(a.first, a.second);
        return bytes;
    }

    // The text of a cell's events as the program reads it.
    static QString cellText(const std::vector<Event>& ev)
    {
        // Depth 1 is the cell and depth 2 its children. Only text:p at depth 2 contributes, with
        // paragraphs joined by '\n'. Other children and annotations are skipped along with
        // everything nested inside them, which skip keeps count of. text:s text:c="3" adds three
        // blanks; a missing or invalid count adds one.
        QString out;
        int paras = 0, depth = 0, skip = 0;
        for (const Event& e : ev) {
            if (e.type == QXmlStreamReader::StartElement) {
                ++depth;
                if (skip) {
                    ++skip;
                } else if (depth == 2 && e.name != QLatin1String("text:p")) {
                    skip = 1;
                } else if (depth == 2) {
                    if (paras++)
                        out += QLatin1Char('\n');
                } else if (e.name == QLatin1String("office:annotation")) {
                    skip = 1;
                } else if (e.name == QLatin1String("text:s")) {
                    bool ok = false;
                    const int c = std::find_if(e.attrs.begin(), e.attrs.end(), [](const auto& a) { return a.first == QLatin1String("text:c"); })
                                      ->second.toInt(&ok);
                    out += QString(ok && c > 0 ? c : 1, QLatin1Char(' '));
                } else if (e.name == QLatin1String("text:tab")) {
                    out += QLatin1Char('\t');
                } else if (e.name == QLatin1String("text:line-break")) {
                    out += QLatin1Char('\n');
                }
            } else if (e.type == QXmlStreamReader::EndElement) {
                --depth;
                if (skip)
                    --skip;
            } else if (!skip && depth >= 2) {
                out += e.text;
            }
        }
        return out;
    }

    void compile(const QByteArray& xml)
    {
        // Writes the whole template into body. Cells without tags are replayed as read; cells with
        // tags become "@@Cn@@"; a band row gets "@@Bn@@" before it and "@@En@@" after its end; a
        // band range's last row number becomes "@@Rn@@".
        QByteArray body;
        QBuffer buf(&body);
        buf.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buf);
        w.setAutoFormatting(false);
        // The document starts with the same declaration the program's writer emits, so the prefix
        // bytes match.
        w.writeStartDocument(QStringLiteral("1.0"));
        QXmlStreamReader r(xml);
        r.setNamespaceProcessing(false);
        QString sheet;
        // depth counts open elements; bandDepth is the depth at which the open band row started,
        // and -1 means no band row is open.
        int row = 0, depth = 0, openBand = -1, bandDepth = -1;
        std::vector<Event> cell;
        int cellDepth = 0;
        auto replay = [&](const Event& e) {
            if (e.type == QXmlStreamReader::StartElement) {
                w.writeStartElement(e.name);
                for (const auto& a : e.attrs)
                    w.writeAttribute(a.first, a.second);
            } else if (e.type == QXmlStreamReader::EndElement) {
                w.writeEndElement();
            } else {
                w.writeCharacters(e.text);
            }
        };
        auto cellDone = [&] {
            const QString text = cellText(cell);
            // The program acts on these markers, and the floor cannot reproduce that, so they stop
            // the run.
            if (text.contains(QLatin1String("...delete row...")) || text.contains(QLatin1String("...page break...")))
                unsupported(QStringLiteral("row markers"));
            // The cheap substring test runs before the regex; text with "<#" that is not a valid
            // tag stays plain.
            if (!text.contains(QLatin1String("<#")) || !tagPattern().match(text).hasMatch()) {
                for (const Event& e : cell)
                    replay(e);
                return;
            }
            Cell c;
            c.closeName = cell.front().name;
            Attrs attrs;
            // These attributes come from the template's own value, so they are dropped; appendCell
            // writes new ones from the filled value.
            static const QStringList valueAttrs = {QStringLiteral("office:value-type"),   QStringLiteral("office:value"),
                                                   QStringLiteral("office:date-value"),   QStringLiteral("office:time-value"),
                                                   QStringLiteral("office:boolean-value"), QStringLiteral("office:string-value"),
                                                   QStringLiteral("office:currency"),     QStringLiteral("calcext:value-type")};
            for (const auto& a : cell.front().attrs)
                if (!valueAttrs.contains(a.first))
                    attrs << a;
            c.open = openTag(c.closeName, attrs);
            bool para = false;
            int d = 0;
            for (const Event& e : cell) {
                if (e.type == QXmlStreamReader::StartElement && ++d == 2) {
                    if (e.name != QLatin1String("text:p"))
                        unsupported(QStringLiteral("a cell with more than paragraphs"));
                    // Only the first paragraph's start tag is kept, and every output line uses it.
                    if (!para)
                        c.paraOpen = openTag(e.name, e.attrs);
                    para = true;
                } else if (e.type == QXmlStreamReader::EndElement) {
                    --d;
                }
            }
            const QString trimmed = text.trimmed();
            const QRegularExpressionMatch whole = tagPattern().match(trimmed);
            // A cell that is nothing but one tag, apart from surrounding blanks, gets a typed
            // value; any other text is filled as a string.
            if (whole.hasMatch() && whole.capturedLength(0) == trimmed.size()) {
                c.whole = true;
                c.tag = tagOf(whole.captured(1), whole.captured(2));
            } else {
                int at = 0;
                for (auto it = tagPattern().globalMatch(text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    c.literals << text.mid(at, m.capturedStart(0) - at);
                    c.tags << tagOf(m.captured(1), m.captured(2));
                    at = m.capturedEnd(0);
                }
                c.literals << text.mid(at);
            }
            cells_.push_back(std::move(c));
            // The marker contains nothing the writer escapes, so split finds it byte for byte.
            w.writeCharacters(QStringLiteral("@@C%1@@").arg(cells_.size() - 1));
        };
        while (!r.atEnd()) {
            const QXmlStreamReader::TokenType t = r.readNext();
            if (t != QXmlStreamReader::StartElement && t != QXmlStreamReader::EndElement && t != QXmlStreamReader::Characters)
                continue;
            // Text outside the root element is dropped.
            if (t == QXmlStreamReader::Characters && depth == 0)
                continue;
            // Tokens inside a cell are only recorded; nothing is written until the cell closes and
            // cellDone decides how to handle it.
            if (!cell.empty()) { // inside a cell: kept until its end
                cell.push_back({t, r.qualifiedName().toString(), r.text().toString(),
                                t == QXmlStreamReader::StartElement ? attributesOf(r) : Attrs()});
                if (t == QXmlStreamReader::StartElement) {
                    ++cellDepth;
                    ++depth;
                } else if (t == QXmlStreamReader::EndElement) {
                    --depth;
                    if (--cellDepth == 0) {
                        cellDone();
                        cell.clear();
                    }
                }
                continue;
            }
            if (t == QXmlStreamReader::Characters) {
                w.writeCharacters(r.text().toString());
                continue;
            }
            if (t == QXmlStreamReader::EndElement) {
                w.writeEndElement();
                // The band row closes when depth returns to the value recorded at its start. The
                // end tag is written first, so "@@E" follows "</table:table-row>".
                if (--depth == bandDepth) {
                    w.writeCharacters(QStringLiteral("@@E%1@@").arg(openBand));
                    openBand = bandDepth = -1;
                }
                continue;
            }
            const QString name = r.qualifiedName().toString();
            Attrs attrs = attributesOf(r);
            if (name == QLatin1String("table:table")) {
                sheet = r.attributes().value(QLatin1String("table:name")).toString();
                row = 0;
            } else if (name == QLatin1String("table:table-row")) {
                if (r.attributes().hasAttribute(QLatin1String("table:number-rows-repeated")))
                    unsupported(QStringLiteral("repeated rows"));
                const int b = bandAt(sheet, row++);
                if (b >= 0) {
                    w.writeCharacters(QStringLiteral("@@B%1@@").arg(b));
                    openBand = b;
                    // depth has not been incremented yet, since that happens below, so bandDepth
                    // equals the depth the row's end brings back.
                    bandDepth = depth;
                }
            } else if (name == QLatin1String("table:table-cell") || name == QLatin1String("table:covered-table-cell")) {
                // The cell's start tag is not written here; replay or appendCell writes it later.
                cell.push_back({t, name, QString(), attrs});
                cellDepth = 1;
                ++depth;
                continue;
            } else if (name == QLatin1String("table:named-range")) {
                // For a band range, the digits of the last row are cut off and replaced:
                // "$Data.$A$3:.$M$3" becomes "$Data.$A$3:.$M$@@R0@@", which fill replaces with the
                // row computed from the record count.
                for (auto& a : attrs)
                    if (a.first == QLatin1String("table:cell-range-address")) {
                        QString s;
                        int first = 0, last = 0;
                        const QString table = r.attributes().value(QLatin1String("table:name")).toString();
                        if (table.startsWith(QLatin1String("__")) && table.endsWith(QLatin1String("__"))) {
                            parseRange(a.second, s, first, last);
                            const int b = bandAt(s, first - 1);
                            a.second.chop(QString::number(last).size());
                            a.second += QStringLiteral("@@R%1@@").arg(b);
                        }
                    }
            } else if (name == QLatin1String("table:table-header-rows") || name == QLatin1String("table:table-row-group")
                       || name == QLatin1String("table:table-rows")) {
                // rows inside count as the table's
            } else if (r.attributes().hasAttribute(QLatin1String("table:formula"))) {
                unsupported(QStringLiteral("formulas"));
            }
            w.writeStartElement(name);
            for (const auto& a : attrs)
                w.writeAttribute(a.first, a.second);
            ++depth;
        }
        // A malformed template stops the run with the reader's message.
        if (r.hasError())
            unsupported(r.errorString());
        w.writeEndDocument();
        buf.close();
        split(body);
        // split fills a band's pieces only when it finds the band's row markers; a band still
        // empty here had no row on its sheet.
        for (const BandDef& b : bands_) {
            // The band's row is the last of its sheet: the records' rows go in after it.
            if (b.pieces.empty())
                unsupported(QStringLiteral("a band range without its row"));
        }
    }

    void split(const QByteArray& body)
    {
        // into points either to the top-level pieces or to an open band's pieces. Example:
        // "x@@B0@@<row>@@C3@@</row>@@E0@@</table:table>" gives top Text, Band 0, Text, and band 0
        // gets Text, CellValue 3, Text.
        std::vector<Piece>* into = &pieces_;
        qsizetype at = 0;
        for (;;) {
            const qsizetype open = body.indexOf("@@", at);
            if (open < 0)
                break;
            const qsizetype close = body.indexOf("@@", open + 2);
            if (close < 0)
                unsupported(QStringLiteral("a text with @@"));
            if (open > at)
                into->push_back({Piece::Text, body.mid(at, open - at), 0});
            // The letter after "@@" gives the marker's kind, and the digits up to the closing "@@"
            // give its index.
            const char kind = body.at(open + 2);
            const int index = body.mid(open + 3, close - open - 3).toInt();
            switch (kind) {
            case 'C': into->push_back({Piece::CellValue, {}, index}); break;
            case 'R': into->push_back({Piece::RangeEnd, {}, index}); break;
            case 'B':
                pieces_.push_back({Piece::Band, {}, index});
                into = &bands_[size_t(index)].pieces;
                break;
            case 'E': {
                into = &pieces_;
                // After the band's row comes the end of its table: nothing below it to keep room for.
                const qsizetype next = body.indexOf('<', close + 2);
                if (body.mid(next, 14) != "</table:table>")
                    unsupported(QStringLiteral("rows below a band"));
                break;
            }
            default: unsupported(QStringLiteral("a text with @@"));
            }
            at = close + 2;
        }
        // The text after the last marker always becomes the final piece.
        pieces_.push_back({Piece::Text, body.mid(at), 0});
    }

    // A tag on the band's own query reads the current record; a tag on any other query reads that
    // query's first row; a missing row gives an invalid value.
    QVariant valueOf(const Tag& t, const std::vector<Rows>& rows, int bandQuery, int record) const
    {
        const Rows& r = rows[size_t(t.query)];
        const int rec = t.query == bandQuery ? record : 0;
        return rec < int(r.rows.size()) ? r.rows[size_t(rec)][size_t(t.column)] : QVariant();
    }

    void appendCell(QByteArray& out, const Cell& c, const std::vector<Rows>& rows, int bandQuery, int record)
    {
        out += c.open;
        QString text;
        if (c.whole) {
            const QVariant v = valueOf(c.tag, rows, bandQuery, record);
            // An invalid or null value, or an empty string, produces a self-closed cell with no
            // value type and no paragraph.
            if (!v.isValid() || v.isNull() || (!isNumber(v) && v.typeId() != QMetaType::QDate
                                               && v.typeId() != QMetaType::QDateTime && v.toString().isEmpty())) {
                out += "/>";
                return;
            }
            if (isNumber(v)) {
                out += " office:value-type=\"float\" office:value=\"";
                out += numberText(v).toLatin1();
                out += '"';
            } else if (v.typeId() == QMetaType::QDate) {
                out += " office:value-type=\"date\" office:date-value=\"";
                // Dates are written as ISO yyyy-MM-dd; date-times without milliseconds.
                out += v.toDate().toString(Qt::ISODate).toLatin1();
                out += '"';
            } else if (v.typeId() == QMetaType::QDateTime) {
                out += " office:value-type=\"date\" office:date-value=\"";
                out += v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
                out += '"';
            } else {
                out += " office:value-type=\"string\"";
            }
            text = displayText(v);
        } else {
            // Mixed cells are always strings: literals "Total: " and "" around a tag with value 5
            // give "Total: 5".
            for (int i = 0; i < c.tags.size(); ++i)
                text += c.literals[i] + displayText(valueOf(c.tags[i], rows, bandQuery, record));
            text += c.literals.back();
            // If the literals and the values are all empty, the cell is self-closed like an empty
            // typed cell.
            if (text.isEmpty()) {
                out += "/>";
                return;
            }
            out += " office:value-type=\"string\"";
        }
        out += '>';
        appendParagraphs(out, c.paraOpen, text);
        out += "</";
        out += c.closeName.toLatin1();
        out += '>';
        ++filledCells_;
    }

    // The text's lines as paragraphs; runs of blanks and tabs as the format writes them.
    static void appendParagraphs(QByteArray& out, const QByteArray& paraOpen, const QString& text)
    {
        // Each '\n' starts a new paragraph with the same start tag; an empty line becomes a
        // self-closed paragraph.
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            out += paraOpen;
            if (line.isEmpty()) {
                out += "/>";
                continue;
            }
            out += '>';
            // A line with no leading blank, no tab and no double blank needs no text:s or text:tab
            // elements, so it is written as escaped text only.
            if (!line.startsWith(QLatin1Char(' ')) && !line.contains(QLatin1Char('\t')) && !line.contains(QLatin1String("  "))) {
                appendEscaped(out, line);
                out += "</text:p>";
                continue;
            }
            for (int i = 0; i < line.size();) {
                const QChar c = line.at(i);
                if (c == QLatin1Char('\t')) {
                    out += "<text:tab/>";
                    ++i;
                } else if (c == QLatin1Char(' ')) {
                    int j = i;
                    while (j < line.size() && line.at(j) == QLatin1Char(' '))
                        ++j;
                    int blanks = j - i;
                    // After any character other than a tab, the first blank of a run stays literal
                    // and the rest become text:s. At the start of a line or after a tab, every
                    // blank becomes text:s: "a   b" gives "a <text:s text:c=\"2\"/>b", and "  x"
                    // gives "<text:s text:c=\"2\"/>x".
                    if (i > 0 && line.at(i - 1) != QLatin1Char('\t')) {
                        out += ' ';
                        --blanks;
                    }
                    if (blanks == 1)
                        out += "<text:s/>";
                    else if (blanks > 1)
                        out += "<text:s text:c=\"" + QByteArray::number(blanks) + "\"/>";
                    i = j;
                } else {
                    int j = i;
                    while (j < line.size() && line.at(j) != QLatin1Char(' ') && line.at(j) != QLatin1Char('\t'))
                        ++j;
                    appendEscaped(out, line.mid(i, j - i));
                    i = j;
                }
            }
            out += "</text:p>";
        }
    }

    // A reference to the caller's Query list: the list must outlive the Template, and its order
    // defines the indexes of the Rows passed to fill.
    std::vector<std::unique_ptr<Query>>& queries_;
    std::vector<BandDef> bands_;
    std::vector<Cell> cells_;
    std::vector<Piece> pieces_;
    qsizetype reserve_ = 0;
    int filledCells_ = 0;
};

} // namespace plainfill
