/*
 * Fills an OpenDocument flat spreadsheet template with values from named data sources and writes
 * the result as UTF-8 XML. The template is parsed into a namespace-blind Node tree, cached per
 * template text, and each fill works on its own clone. A Filler treats named ranges called
 * __NAME__ as bands and grows each one downward to one copy of its rows per record, inserting rows
 * and moving cell addresses where needed. It replaces <#DATASET.COLUMN> tags with values, then
 * applies row-delete and page-break markers and drops stored formula results. Data sources must be
 * registered before fill or run is called.
 */
#include "FodsReport.h"

#include "platform/db/Dataset.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <memory>
#include <vector>

namespace report {

// The message is kept twice: as the std::runtime_error what() text and as a QString. The optional
// detail carries a parser or file error text.
FillError::FillError(const QString& message, const QString& detail)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , detail_(detail)
{
}

DataSource::~DataSource() = default;

int DatasetSource::recordCount() const
{
    // An inactive dataset counts as having no records, so a band bound to it is filled once with
    // nulls.
    return ds_.active() ? ds_.recordCount() : 0;
}

// Returns -1 for an unknown field, and resolve turns that into a FillError that names the tag.
int DatasetSource::columnIndex(const QString& name) const
{
    const db::Field* f = ds_.findField(name);
    return f ? f->index() : -1;
}

QVariant DatasetSource::value(int record, int column) const
{
    // Callers pass only record indices below recordCount, because valueOf checks this first.
    return ds_.rowValue(record, column);
}

int TableSource::columnIndex(const QString& name) const
{
    // Column names match without regard to case, and with duplicate names the first one wins.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TableSource::value(int record, int column) const
{
    const QVariantList& row = rows_.at(record);
    // A row shorter than the column list gives an invalid QVariant for its missing trailing
    // columns, and a fill writes that as an empty cell.
    return column < row.size() ? row.at(column) : QVariant();
}

void FodsReport::setDataSource(const QString& name, const DataSource* source)
{
    // Names are stored upper-cased and Filler::source upper-cases its lookups too, so dataset
    // names in tags match regardless of case. Registering a name again replaces the earlier
    // source. Only the pointer is kept, so the source must still exist when fill runs.
    sources_.insert(name.toUpper(), source);
}

void FodsReport::clearDataSources()
{
    // Removes every registered source; a later fill then throws for any band or tag that names a
    // dataset.
    sources_.clear();
}

namespace {

// ---- A namespace-blind XML tree: qualified names and xmlns attributes are kept
// as they are written, so nothing of the document's declarations is lost.

struct Node {
    // False for a text node, which uses only text and has no name, attributes or children.
    bool element = true;
    QString name; // qualified name
    QVector<QPair<QString, QString>> attrs;
    QString text; // text nodes
    // Children are owned here, while parent is a raw back pointer set by insert. Moving a
    // unique_ptr never relocates the Node, so raw pointers into the tree stay valid until the node
    // is erased.
    std::vector<std::unique_ptr<Node>> kids;
    Node* parent = nullptr;

    bool has(const QString& n) const
    {
        for (const auto& a : attrs)
            if (a.first == n)
                return true;
        return false;
    }
    QString attr(const QString& n, const QString& def = {}) const
    {
        for (const auto& a : attrs)
            if (a.first == n)
                return a.second;
        return def;
    }
    // An existing attribute is changed in place so the attribute order is kept; a new one is
    // appended at the end.
    void set(const QString& n, const QString& v)
    {
        for (auto& a : attrs)
            if (a.first == n) {
                a.second = v;
                return;
            }
        attrs.append(qMakePair(n, v));
    }
    void remove(const QString& n)
    {
        attrs.erase(std::remove_if(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == n; }), attrs.end());
    }
    // Gives the child's position for erase and insert at that place, or -1 when the node is not a
    // direct child.
    int indexOf(const Node* kid) const
    {
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == kid)
                return int(i);
        return -1;
    }
    // Takes ownership, fixes the child's parent pointer and returns a raw pointer to the child,
    // which callers keep.
    Node* insert(int pos, std::unique_ptr<Node> kid)
    {
        kid->parent = this;
        Node* k = kid.get();
        kids.insert(kids.begin() + pos, std::move(kid));
        return k;
    }
    Node* append(std::unique_ptr<Node> kid) { return insert(int(kids.size()), std::move(kid)); }
    Node* addElement(const QString& n)
    {
        auto e = std::make_unique<Node>();
        e->name = n;
        return append(std::move(e));
    }
    void addText(const QString& t)
    {
        auto e = std::make_unique<Node>();
        e->element = false;
        e->text = t;
        append(std::move(e));
    }
    // Deep copy whose root has a null parent until it is inserted somewhere; append sets the
    // parent of every copied child.
    std::unique_ptr<Node> clone() const
    {
        auto c = std::make_unique<Node>();
        c->element = element;
        c->name = name;
        c->attrs = attrs;
        c->text = text;
        c->kids.reserve(kids.size());
        for (const auto& k : kids)
            c->append(k->clone());
        return c;
    }
    // Looks at direct children only, never deeper.
    Node* first(const QString& n) const
    {
        for (const auto& k : kids)
            if (k->element && k->name == n)
                return k.get();
        return nullptr;
    }
};

// Namespace processing is off, so element and attribute names stay as written, prefixes included.
// Namespace declarations are added first as xmlns attributes, and an attribute already present is
// skipped, so a declaration reported both ways appears once.
std::unique_ptr<Node> parse(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(false);
    auto doc = std::make_unique<Node>();
    doc->name = QStringLiteral("#document");
    Node* cur = doc.get();
    while (!r.atEnd()) {
        // Comments, processing instructions and a DTD fall into default and are not kept, so they
        // are absent from the output.
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto n = std::make_unique<Node>();
            n->name = r.qualifiedName().toString();
            for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations())
                n->attrs.append({ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                 ns.namespaceUri().toString()});
            for (const QXmlStreamAttribute& a : r.attributes())
                if (!n->has(a.qualifiedName().toString()))
                    n->attrs.append({a.qualifiedName().toString(), a.value().toString()});
            cur = cur->append(std::move(n));
            break;
        }
        case QXmlStreamReader::EndElement:
            cur = cur->parent;
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root element is skipped. Consecutive Characters events are merged
            // into one text node so cellText and escape see a single run.
            if (cur != doc.get()) {
                if (!cur->kids.empty() && !cur->kids.back()->element)
                    cur->kids.back()->text += r.text();
                else
                    cur->addText(r.text().toString());
            }
            break;
        default:
            break;
        }
    }
    // The message gives the reader's line and column, and the reader's error text becomes the
    // detail.
    if (r.hasError())
        throw FillError(QStringLiteral("Шаблон отчета поврежден (строка %1, позиция %2)")
                            .arg(r.lineNumber())
                            .arg(r.columnNumber()),
                        r.errorString());
    // Filler takes office:document as its root and dereferences it, so a tree without it is
    // rejected here.
    if (!doc->first(QStringLiteral("office:document")))
        throw FillError(QStringLiteral("Шаблон отчета не является таблицей OpenDocument (.fods)"));
    return doc;
}

// The template's tree, parsed once per run of the program for each template
// text: every fill works on its own copy. Keyed by the whole text, so a template
// changed on disk is parsed again; a few templates are kept, one per branch.
std::unique_ptr<Node> parsedCopy(const QByteArray& xml)
{
    // The mutex guards only the cache. Parsing runs outside it, so one slow parse does not block
    // lookups of other templates.
    static QMutex mutex;
    static std::vector<std::pair<QByteArray, std::unique_ptr<Node>>> parsed;
    constexpr size_t kKept = 8;
    {
        QMutexLocker lock(&mutex);
        for (const auto& [text, tree] : parsed)
            if (text == xml)
                return tree->clone();
    }
    std::unique_ptr<Node> tree = parse(xml); // throws for a template that can't be filled: nothing kept
    std::unique_ptr<Node> copy = tree->clone();
    QMutexLocker lock(&mutex);
    // Entries leave in the order they were added; a hit does not move an entry to the back.
    if (parsed.size() >= kKept)
        parsed.erase(parsed.begin());
    parsed.emplace_back(xml, std::move(tree));
    return copy;
}

// Recursive. Text goes through writeCharacters, which does the escaping, and attributes are
// written as stored, xmlns ones included.
void writeNode(QXmlStreamWriter& w, const Node& n)
{
    if (!n.element) {
        w.writeCharacters(n.text);
        return;
    }
    w.writeStartElement(n.name);
    for (const auto& a : n.attrs)
        w.writeAttribute(a.first, a.second);
    for (const auto& k : n.kids)
        writeNode(w, *k);
    w.writeEndElement();
}

// The document through QXmlStreamWriter.
QByteArray serializeWithWriter(const Node& doc, qsizetype expected)
{
    // expected is only a reserve hint for the output buffer.
    QByteArray out;
    out.reserve(expected);
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buf);
    w.setAutoFormatting(false);
    w.writeStartDocument(QStringLiteral("1.0"));
    for (const auto& k : doc.kids)
        writeNode(w, *k);
    w.writeEndDocument();
    return out;
}

// The same bytes as QXmlStreamWriter writes without formatting, written here
// directly: names as they are; texts and attribute values with < > & " escaped
// (and tab, line feed and carriage return in values); characters XML cannot hold
// left out as the writer leaves them; an element without children closed at
// once; a line end after the document. A lone surrogate, on which the writer
// goes its own way, leaves the whole document to the writer.
class Serializer {
public:
    // expected reserves the UTF-8 output; chunk_ holds UTF-16 text until flush encodes it.
    explicit Serializer(qsizetype expected) { out_.reserve(expected); }

    // False when the writer must write the document.
    bool write(const Node& doc)
    {
        // The extra room lets an element push chunk_ past kChunk before node checks the size and
        // flushes.
        chunk_.reserve(kChunk + 1024);
        // The declaration is pure ASCII, so it goes straight to the byte output and not through
        // the encoder.
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        for (const auto& k : doc.kids)
            if (!node(*k))
                return false;
        chunk_ += QLatin1Char('\n');
        flush();
        return true;
    }
    // Valid only after write returned true; out_ is left empty.
    QByteArray take() { return std::move(out_); }

private:
    // Text is gathered in UTF-16 and encoded in batches of about this many code units, so the
    // encoder is called fewer times and the intermediate string stays bounded.
    static constexpr qsizetype kChunk = 16384;

    // A false from escape comes straight back up, and serialize then throws away the partial
    // output.
    bool node(const Node& n)
    {
        if (!n.element)
            return escape(n.text, false);
        chunk_ += QLatin1Char('<');
        chunk_ += n.name;
        for (const auto& a : n.attrs) {
            chunk_ += QLatin1Char(' ');
            chunk_ += a.first;
            chunk_ += QLatin1String("=\"");
            if (!escape(a.second, true))
                return false;
            chunk_ += QLatin1Char('"');
        }
        if (n.kids.empty()) {
            chunk_ += QLatin1String("/>");
        } else {
            chunk_ += QLatin1Char('>');
            for (const auto& k : n.kids)
                if (!node(*k))
                    return false;
            chunk_ += QLatin1String("</");
            chunk_ += n.name;
            chunk_ += QLatin1Char('>');
        }
        // The size is checked after each whole element, so chunk_ can grow past kChunk by one
        // element's content, and flush never splits a surrogate pair.
        if (chunk_.size() >= kChunk)
            flush();
        return true;
    }

    // run marks the start of a span that needs no change, and such spans are copied in one go.
    // Example: "a<b" appends "a", then "&lt;", and the final append adds "b".
    bool escape(const QString& s, bool value)
    {
        const QChar* begin = s.constData();
        const QChar* end = begin + s.size();
        const QChar* run = begin;
        for (const QChar* p = begin; p != end; ++p) {
            const char16_t c = p->unicode();
            // Fast path: ordinary characters from U+0020 below the surrogate range, other than the
            // four that must be escaped.
            if (c >= 0x20 && c < 0xD800 && c != u'<' && c != u'>' && c != u'&' && c != u'"')
                continue;
            if (c >= 0xD800 && c <= 0xDFFF) {
                // A pair passes as it is; a lone half is the writer's to handle.
                if (c <= 0xDBFF && p + 1 != end && p[1].unicode() >= 0xDC00 && p[1].unicode() <= 0xDFFF) {
                    ++p;
                    continue;
                }
                return false;
            }
            // BMP characters above the surrogates pass, except U+FFFE and U+FFFF, which fall
            // through to default and are dropped like control characters other than tab, LF and
            // CR.
            if (c > 0xDFFF && c < 0xFFFE)
                continue;
            chunk_.append(run, p - run);
            run = p + 1;
            switch (c) {
            case u'<': chunk_ += QLatin1String("&lt;"); break;
            case u'>': chunk_ += QLatin1String("&gt;"); break;
            case u'&': chunk_ += QLatin1String("&amp;"); break;
            case u'"': chunk_ += QLatin1String("&quot;"); break;
            // In attribute values these three are written as character references, because a
            // reader normalizes literal ones in values to spaces. In text they stay literal.
            case u'\t': chunk_ += value ? QLatin1String("&#9;") : QLatin1String("\t"); break;
            case u'\n': chunk_ += value ? QLatin1String("&#10;") : QLatin1String("\n"); break;
            case u'\r': chunk_ += value ? QLatin1String("&#13;") : QLatin1String("\r"); break;
            default: break; // not a character of XML: left out
            }
        }
        chunk_.append(run, end - run);
        return true;
    }

    // One UTF-16 unit needs at most 3 UTF-8 bytes, and a surrogate pair takes 4 bytes for 2 units,
    // so size*3 always holds the output. Example: 100 Cyrillic letters reserve 300 bytes, write
    // 200, and the buffer shrinks back to 200.
    void flush()
    {
        const qsizetype at = out_.size();
        out_.resize(at + chunk_.size() * 3);
        char* end = encoder_.appendToBuffer(out_.data() + at, chunk_);
        out_.resize(end - out_.constData());
        chunk_.clear();
    }

    QByteArray out_;
    QString chunk_;
    // A member, so one encoder serves every flush of the document.
    QStringEncoder encoder_{QStringEncoder::Utf8};
};

QByteArray serialize(const Node& doc, qsizetype expected)
{
    // The direct serializer is tried first; only a lone surrogate sends the whole tree to
    // QXmlStreamWriter.
    Serializer s(expected);
    if (s.write(doc))
        return s.take();
    return serializeWithWriter(doc, expected);
}

// ---- Names of the spreadsheet vocabulary.

const QString kRow = QStringLiteral("table:table-row");
const QString kCell = QStringLiteral("table:table-cell");
const QString kCovered = QStringLiteral("table:covered-table-cell");
const QString kRowsRepeated = QStringLiteral("table:number-rows-repeated");
const QString kFormula = QStringLiteral("table:formula");
const QString kPara = QStringLiteral("text:p");
// Cell text containing this marker makes applyMarkers delete the row once all bands are filled.
const QString kDeleteRow = QStringLiteral("...delete row...");
// Cell text containing this marker gives the row a style that starts a new page; the marker itself
// is removed from the text.
const QString kPageBreak = QStringLiteral("...page break...");
// The number of rows a sheet may hold; fillBand and insertRows keep each sheet's total within it.
constexpr int kMaxRows = 1048576;

// The attributes that store a cell's typed value. They are removed when a cell gets new content
// and when a formula cell loses its stored result.
const QStringList& valueAttributes()
{
    static const QStringList a = {QStringLiteral("office:value-type"),   QStringLiteral("office:value"),
                                  QStringLiteral("office:date-value"),   QStringLiteral("office:time-value"),
                                  QStringLiteral("office:boolean-value"), QStringLiteral("office:string-value"),
                                  QStringLiteral("office:currency"),     QStringLiteral("calcext:value-type")};
    return a;
}

bool isCell(const Node* n)
{
    return n->element && (n->name == kCell || n->name == kCovered);
}

int repeatOf(const Node* row)
{
    // A missing, non-numeric, zero or negative count reads as 1.
    bool ok = false;
    const int n = row->attr(kRowsRepeated).toInt(&ok);
    return ok && n > 0 ? n : 1;
}

void setRepeat(Node* row, int n)
{
    // A count of 1 is the default, so the attribute is removed instead of written as "1".
    if (n > 1)
        row->set(kRowsRepeated, QString::number(n));
    else
        row->remove(kRowsRepeated);
}

// ---- Cell text.

void gatherText(const Node* n, QString& out)
{
    // text:s gives text:c blanks (1 when missing or invalid), text:tab a tab and text:line-break a
    // line feed. Notes are skipped so their text never mixes into tags, and any other span is read
    // through. Example: <text:s text:c="3"/> adds three blanks.
    for (const auto& k : n->kids) {
        if (!k->element) {
            out += k->text;
        } else if (k->name == QLatin1String("text:s")) {
            bool ok = false;
            const int c = k->attr(QStringLiteral("text:c")).toInt(&ok);
            out += QString(ok && c > 0 ? c : 1, QLatin1Char(' '));
        } else if (k->name == QLatin1String("text:tab")) {
            out += QLatin1Char('\t');
        } else if (k->name == QLatin1String("text:line-break")) {
            out += QLatin1Char('\n');
        } else if (k->name != QLatin1String("office:annotation")) {
            gatherText(k.get(), out);
        }
    }
}

QString cellText(const Node* cell)
{
    // Only the cell's direct text:p children count, joined with line feeds; two paragraphs "a" and
    // "b" give "a\nb".
    QString out;
    bool firstPara = true;
    for (const auto& k : cell->kids) {
        if (!k->element || k->name != kPara)
            continue;
        if (!firstPara)
            out += QLatin1Char('\n');
        firstPara = false;
        gatherText(k.get(), out);
    }
    return out;
}

// Drops the cell's value and its paragraphs (notes stay); returns the first
// paragraph's attributes so new text keeps its paragraph style.
QVector<QPair<QString, QString>> clearCell(Node* cell)
{
    // Whitespace text between the cell's children is dropped along with the paragraphs; other
    // elements such as notes stay where they are.
    for (const QString& a : valueAttributes())
        cell->remove(a);
    QVector<QPair<QString, QString>> paraAttrs;
    bool found = false;
    for (auto it = cell->kids.begin(); it != cell->kids.end();) {
        if ((*it)->element && (*it)->name == kPara) {
            if (!found)
                paraAttrs = (*it)->attrs;
            found = true;
            it = cell->kids.erase(it);
        } else if (!(*it)->element) {
            it = cell->kids.erase(it);
        } else {
            ++it;
        }
    }
    return paraAttrs;
}

// Appends text as paragraphs, keeping runs of blanks and tabs as the format writes them.
void addParagraphs(Node* cell, const QString& text, const QVector<QPair<QString, QString>>& paraAttrs)
{
    // Each line becomes its own text:p carrying the saved paragraph attributes. An empty line
    // still gives an empty paragraph, so line feeds survive the round trip through cellText.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        Node* p = cell->addElement(kPara);
        p->attrs = paraAttrs;
        QString run;
        int i = 0;
        auto flush = [&] {
            if (!run.isEmpty())
                p->addText(run);
            run.clear();
        };
        while (i < line.size()) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('\t')) {
                flush();
                p->addElement(QStringLiteral("text:tab"));
                ++i;
            } else if (c == QLatin1Char(' ')) {
                int j = i;
                while (j < line.size() && line.at(j) == QLatin1Char(' '))
                    ++j;
                int blanks = j - i;
                // One blank between words is plain text; leading or repeated blanks are counted.
                if (i > 0 && line.at(i - 1) != QLatin1Char('\t')) {
                    run += QLatin1Char(' ');
                    --blanks;
                }
                if (blanks > 0) {
                    flush();
                    Node* s = p->addElement(QStringLiteral("text:s"));
                    if (blanks > 1)
                        s->set(QStringLiteral("text:c"), QString::number(blanks));
                }
                i = j;
            } else {
                run += c;
                ++i;
            }
        }
        flush();
    }
}

bool isNumber(const QVariant& v)
{
    // Only these types become float cells; bool, strings of digits and any other type are shown as
    // text.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString numberText(const QVariant& v)
{
    // A double gets its shortest round-trip digits, so 0.1 is written as "0.1". Very large or very
    // small magnitudes can come out in exponent form such as "1e+20"; integers use toString.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

// The text a value shows among other text.
QString displayText(const QVariant& v)
{
    // An invalid or null value shows as nothing, so a tag for it disappears from the surrounding
    // text.
    if (!v.isValid() || v.isNull())
        return {};
    if (isNumber(v))
        return numberText(v);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    // A date-time at exactly midnight shows as a date alone; any other time adds hours, minutes
    // and seconds.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    return v.toString();
}

const QRegularExpression& tagPattern()
{
    // Matches <#DATASET.COLUMN> with identifiers on both sides; capture 1 is the dataset and
    // capture 2 the column, as in "<#Orders.Sum>".
    static const QRegularExpression re(QStringLiteral("<#([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)>"));
    return re;
}

// ---- Sheets and their rows.

struct RowEntry {
    // The row element; with count above 1 it stands for that many identical rows.
    Node* row;
    // 0-based index on the sheet of the first row this element covers.
    int first;
    int count;
};

void collectRows(Node* parent, QVector<RowEntry>& out, int& next)
{
    // Rows in row groups, header rows and table:table-rows are walked in document order, and next
    // adds up repeat counts. Example: counts 1, 3, 1 give firsts 0, 1, 4 and a total of 5. Other
    // children such as column definitions are skipped.
    for (const auto& k : parent->kids) {
        if (!k->element)
            continue;
        if (k->name == kRow) {
            const int n = repeatOf(k.get());
            out.append({k.get(), next, n});
            next += n;
        } else if (k->name == QLatin1String("table:table-row-group") || k->name == QLatin1String("table:table-header-rows")
                   || k->name == QLatin1String("table:table-rows")) {
            collectRows(k.get(), out, next);
        }
    }
}

// rows is sorted by first because it is collected in document order, and total is the sheet's row
// count. Entries hold raw row pointers, so recollect must follow any change that adds, removes or
// splits row elements.
struct Sheet {
    Node* table = nullptr;
    QString name;
    QVector<RowEntry> rows;
    int total = 0;

    void recollect()
    {
        rows.clear();
        total = 0;
        collectRows(table, rows, total);
    }
    int entryAt(int r) const
    {
        // Binary search for the last entry whose first is not after r. Example with firsts 0, 1, 4
        // and counts 1, 3, 1: r=3 lands on the entry at 1, which covers 1..3, so it returns 1. For
        // r at or past total it returns -1.
        auto it = std::upper_bound(rows.begin(), rows.end(), r, [](int v, const RowEntry& e) { return v < e.first; });
        if (it == rows.begin())
            return -1;
        --it;
        return r < it->first + it->count ? int(it - rows.begin()) : -1;
    }
    // Splits repeated rows so that every row from..to is an element of its own.
    void isolate(int from, int to)
    {
        bool changed = false;
        // The loop runs over a copy because the elements being split are freed by the erase below.
        // Example: an entry covering rows 10..14 isolated for 12..12 becomes three elements with
        // repeats 2, 1 and 2.
        for (const RowEntry& e : QVector<RowEntry>(rows)) {
            if (e.count == 1)
                continue;
            const int a = std::max(from, e.first), b = std::min(to, e.first + e.count - 1);
            if (a > b)
                continue;
            Node* parent = e.row->parent;
            int pos = parent->indexOf(e.row);
            std::vector<std::unique_ptr<Node>> pieces;
            auto piece = [&](int n) {
                auto c = e.row->clone();
                setRepeat(c.get(), n);
                pieces.push_back(std::move(c));
            };
            if (a > e.first)
                piece(a - e.first);
            for (int r = a; r <= b; ++r)
                piece(1);
            if (b < e.first + e.count - 1)
                piece(e.first + e.count - 1 - b);
            parent->kids.erase(parent->kids.begin() + pos);
            for (auto& p : pieces)
                parent->insert(pos++, std::move(p));
            changed = true;
        }
        // Old entries now point at erased nodes, so the list is rebuilt whenever anything was
        // split.
        if (changed)
            recollect();
    }
    Node* rowAt(int r) const
    {
        const int i = entryAt(r);
        return i < 0 ? nullptr : rows[i].row;
    }
    // Requires row r to be an isolated single element, because the new node stands in for exactly
    // one row and is forced to repeat 1. The old node is destroyed. The entry's pointer is updated
    // here, so no recollect is needed.
    void replaceRow(int r, std::unique_ptr<Node> row)
    {
        const int i = entryAt(r);
        Node* old = rows[i].row;
        Node* parent = old->parent;
        const int pos = parent->indexOf(old);
        setRepeat(row.get(), 1);
        row->parent = parent;
        rows[i].row = row.get();
        parent->kids[size_t(pos)] = std::move(row);
    }
};

bool rowEmpty(const Node* row)
{
    // A row is empty when it has no covered cells, no cell with a formula, typed value or note,
    // and no paragraph text. fillBand only takes over empty rows, and insertRows only shrinks an
    // empty last row.
    for (const auto& c : row->kids) {
        if (!c->element)
            continue;
        if (c->name == kCovered)
            return false;
        if (c->name != kCell)
            continue;
        if (c->has(kFormula) || c->has(QStringLiteral("office:value-type")))
            return false;
        for (const auto& k : c->kids)
            if (k->element && (k->name == QLatin1String("office:annotation") || (k->name == kPara && !cellText(c.get()).isEmpty())))
                return false;
    }
    return true;
}

// ---- Cell addresses ("$Sheet1.$A$3:.$F$4") and their move when rows are inserted.

QString unquoteSheet(QString s)
{
    // Example: "$'A''s'" gives "A's"; a name without quotes loses only the "$".
    if (s.startsWith(QLatin1Char('$')))
        s.remove(0, 1);
    if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
        s = s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return s;
}

// Splits at the separator outside single quotes.
QStringList splitOutsideQuotes(const QString& s, QChar sep)
{
    // A quote toggles quoting, so a separator inside a quoted sheet name is kept. Example:
    // "$'a:b'.A1:.B2" splits into "$'a:b'.A1" and ".B2".
    QStringList parts;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == sep && !quoted) {
            parts << s.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << s.mid(start);
    return parts;
}

struct CellRef {
    QString sheetPart; // as written, may be empty
    QString colPart;   // "$A" or "A"
    // "$" when the row is absolute, else empty.
    QString rowDollar;
    int row = -1; // 0-based; -1 when the part is no cell address
};

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The part after the sheet is "$A$3": an optional "$", letters, an optional "$",
// digits, and at most one line end after them.
CellRef parseRef(const QString& part)
{
    // The last dot outside quotes separates sheet and cell. Example: "$Sheet1.$A$3" gives
    // sheetPart "$Sheet1", colPart "$A", rowDollar "$" and row 2. ".$F$4" has the dot at 0 and
    // therefore an empty sheetPart.
    CellRef r;
    int dot = -1;
    bool quoted = false;
    for (int i = 0; i < part.size(); ++i) {
        if (part[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (part[i] == QLatin1Char('.') && !quoted)
            dot = i;
    }
    QStringView cell = QStringView(part).mid(dot + 1);
    if (cell.endsWith(QLatin1Char('\n')))
        cell.chop(1);
    qsizetype i = 0;
    if (i < cell.size() && cell[i] == QLatin1Char('$'))
        ++i;
    const qsizetype letters = i;
    while (i < cell.size() && isAsciiLetter(cell[i]))
        ++i;
    if (i == letters)
        return r;
    const qsizetype colEnd = i;
    if (i < cell.size() && cell[i] == QLatin1Char('$'))
        ++i;
    const qsizetype digits = i;
    while (i < cell.size() && isAsciiDigit(cell[i]))
        ++i;
    // A part with no letters or no digits, such as a whole column or row, or one with anything
    // after the digits, keeps row -1.
    if (i == digits || i != cell.size())
        return r;
    r.sheetPart = dot < 0 ? QString() : part.left(dot);
    r.colPart = cell.left(colEnd).toString();
    r.rowDollar = cell.mid(colEnd, digits - colEnd).toString();
    // A row of 0, or digits too large for int (toInt gives 0), leaves -1, so the part does not
    // count as an address.
    r.row = cell.mid(digits).toInt() - 1;
    return r;
}

QString writeRef(const CellRef& r, bool hadDot)
{
    // hadDot puts back the dot after a sheet part, or the leading dot of a part without a sheet,
    // as in ".$F$4".
    return r.sheetPart + (hadDot ? QStringLiteral(".") : QString()) + r.colPart + r.rowDollar + QString::number(r.row + 1);
}

// One insertion of count rows at row at on one sheet. The ranges cache is shared by all shifts of
// a fill, so each address text is parsed only once.
struct Shift {
    QString sheet; // the sheet that gets the rows
    int at;        // first inserted row (0-based)
    int count;
    int bandStart; // a range from here or above that ends between the band's last row
    int bandEnd;   // and the row before the insertion stretches over the records
    QHash<QString, struct ParsedRange>* ranges; // the fill's addresses read so far
};

// One address or range; ownSheet is the sheet that a part without a sheet name means.
// An address or range read once: its references, the sheets they name and the
// text it is written back as when nothing in it moves.
struct ParsedRange {
    bool valid = false; // else it stays as it is
    QVector<CellRef> refs; // one or two
    bool named0 = false, named1 = false; // the parts name their sheet
    QString sheet0, sheet1;               // unquoted, when named
    bool dot0 = false, dot1 = false;
    // The range written back from its parsed parts; returned when no row moves, so the written
    // form is normalized even then.
    QString canonical;
};

ParsedRange parseRange(const QString& range)
{
    ParsedRange p;
    // More than two parts, or any part that is not a cell address, leaves valid false, and the
    // range is kept exactly as written.
    const QStringList parts = splitOutsideQuotes(range, QLatin1Char(':'));
    if (parts.size() > 2)
        return p;
    for (const QString& part : parts) {
        p.refs << parseRef(part);
        if (p.refs.back().row < 0)
            return p;
    }
    p.valid = true;
    p.named0 = !p.refs[0].sheetPart.isEmpty();
    if (p.named0)
        p.sheet0 = unquoteSheet(p.refs[0].sheetPart);
    p.dot0 = parts[0].contains(QLatin1Char('.'));
    p.canonical = writeRef(p.refs[0], p.dot0);
    if (p.refs.size() == 2) {
        p.named1 = !p.refs[1].sheetPart.isEmpty();
        if (p.named1)
            p.sheet1 = unquoteSheet(p.refs[1].sheetPart);
        p.dot1 = parts[1].contains(QLatin1Char('.'));
        p.canonical += QLatin1Char(':') + writeRef(p.refs[1], p.dot1);
    }
    return p;
}

// One address or range; ownSheet is the sheet that a part without a sheet name means.
QString shiftRange(const QString& range, const QString& ownSheet, const Shift& sh)
{
    // The cache is keyed by the exact text, so each distinct address is parsed once per fill.
    auto it = sh.ranges->constFind(range);
    if (it == sh.ranges->cend())
        it = sh.ranges->insert(range, parseRange(range));
    const ParsedRange& p = *it;
    if (!p.valid)
        return range;
    const QString& sheet0 = p.named0 ? p.sheet0 : ownSheet;
    const int a = p.refs[0].row;
    int a2 = a;
    // Example: sheet S, at=10, count=4. "A12" on S (row 11) becomes "A16"; "A9" (row 8) stays.
    if (sheet0 == sh.sheet && a >= sh.at)
        a2 += sh.count;
    if (p.refs.size() == 1) {
        if (a2 == a)
            return p.canonical;
        CellRef r = p.refs[0];
        r.row = a2;
        return writeRef(r, p.dot0);
    }
    // A second part without its own sheet name is on the first part's sheet.
    const QString& sheet1 = p.named1 ? p.sheet1 : sheet0;
    const int b = p.refs[1].row;
    int b2 = b;
    if (sheet1 == sh.sheet && b >= sh.at)
        b2 += sh.count;
    else if (sheet1 == sh.sheet && sheet0 == sh.sheet && a <= sh.bandStart && b >= sh.bandEnd)
        b2 = sh.at - 1 + sh.count;
    if (a2 == a && b2 == b)
        return p.canonical;
    CellRef r0 = p.refs[0], r1 = p.refs[1];
    r0.row = a2;
    r1.row = b2;
    return writeRef(r0, p.dot0) + QLatin1Char(':') + writeRef(r1, p.dot1);
}

// Every bracketed reference of a formula.
QString shiftFormula(const QString& formula, const QString& ownSheet, const Shift& sh)
{
    // Only addresses inside [ ], as OpenFormula writes them, are shifted. An unmatched "[" ends
    // the scan and the rest is copied unchanged. Example: "of:=SUM([.A1:.A3])" shifts ".A1:.A3".
    QString out;
    int i = 0;
    while (i < formula.size()) {
        const int open = formula.indexOf(QLatin1Char('['), i);
        if (open < 0)
            break;
        const int close = formula.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            break;
        out += formula.mid(i, open + 1 - i);
        out += shiftRange(formula.mid(open + 1, close - open - 1), ownSheet, sh);
        out += QLatin1Char(']');
        i = close + 1;
    }
    out += formula.mid(i);
    return out;
}

// One node's references; sheet comes in as the sheet the node is on and goes out
// as the one its children are on.
void shiftNode(Node* n, QString& sheet, const Shift& sh)
{
    // A table sets the sheet used for unnamed addresses in its own attributes and, through the out
    // parameter, in its children. Print ranges are separated by blanks.
    if (n->name == QLatin1String("table:table")) {
        sheet = n->attr(QStringLiteral("table:name"));
        const QString pr = n->attr(QStringLiteral("table:print-ranges"));
        if (!pr.isEmpty()) {
            QStringList ranges = pr.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (QString& r : ranges)
                r = shiftRange(r, sheet, sh);
            n->set(QStringLiteral("table:print-ranges"), ranges.join(QLatin1Char(' ')));
        }
    }
    if (n->has(kFormula))
        n->set(kFormula, shiftFormula(n->attr(kFormula), sheet, sh));
    // Named ranges outside any table see an empty sheet, so a part there without a sheet name
    // never matches the shifted sheet.
    if (n->name == QLatin1String("table:named-range") || n->name == QLatin1String("table:named-expression")) {
        if (n->has(QStringLiteral("table:cell-range-address")))
            n->set(QStringLiteral("table:cell-range-address"),
                   shiftRange(n->attr(QStringLiteral("table:cell-range-address")), sheet, sh));
        if (n->has(QStringLiteral("table:base-cell-address")))
            n->set(QStringLiteral("table:base-cell-address"),
                   shiftRange(n->attr(QStringLiteral("table:base-cell-address")), sheet, sh));
        if (n->has(QStringLiteral("table:expression")))
            n->set(QStringLiteral("table:expression"), shiftFormula(n->attr(QStringLiteral("table:expression")), sheet, sh));
    }
}

bool holdsReferences(const Node* n)
{
    // Exactly the nodes whose attributes shiftNode can change.
    return n->name == QLatin1String("table:table") || n->has(kFormula) || n->name == QLatin1String("table:named-range")
        || n->name == QLatin1String("table:named-expression");
}

void shiftReferences(Node* n, const QString& ownSheet, const Shift& sh)
{
    // Each child starts from the sheet that shiftNode left for this node, so references inside a
    // table resolve to that table's name.
    QString sheet = ownSheet;
    if (n->element)
        shiftNode(n, sheet, sh);
    for (const auto& k : n->kids)
        if (k->element)
            shiftReferences(k.get(), sheet, sh);
}

// The nodes whose references a shift can move, each with the sheet it is on.
// False when rows hold any (formulas, names): rows are cloned as bands grow, so
// the list would not stay whole, and every shift walks the document.
struct Holder {
    Node* node;
    QString sheet;
};

// Returns false at the first holder found inside a row; holders_ is then not used. The recorded
// sheet is the sheet around the node, because for a table shiftNode reads the table's own name
// itself.
bool collectHolders(Node* n, const QString& ownSheet, bool inRow, std::vector<Holder>& out)
{
    QString sheet = ownSheet;
    if (n->element && holdsReferences(n)) {
        if (inRow)
            return false;
        // A table is recorded here even when it has no print ranges, so its children learn the
        // sheet name from it.
        out.push_back({n, ownSheet});
        if (n->name == QLatin1String("table:table"))
            sheet = n->attr(QStringLiteral("table:name"));
    }
    inRow = inRow || (n->element && n->name == kRow);
    for (const auto& k : n->kids)
        if (k->element && !collectHolders(k.get(), sheet, inRow, out))
            return false;
    return true;
}

void findAll(Node* n, const QString& name, QVector<Node*>& out)
{
    // Depth first in document order; matches nested inside a match are found too.
    for (const auto& k : n->kids) {
        if (!k->element)
            continue;
        if (k->name == name)
            out << k.get();
        findAll(k.get(), name, out);
    }
}

// ---- The fill of one document.

struct Band {
    QString dataset;
    // The named-range node; its address is read again before use because insertions rewrite it.
    Node* range;
    QString sheet;
    // 0-based first and last rows of the band on its sheet.
    int start = 0, end = 0;
};

// Holds raw pointers into the document and a reference to the sources map, so it must not outlive
// either. run is meant to be called once, because it consumes the marker lists and changes the
// tree.
class Filler {
public:
    Filler(Node* doc, const QMap<QString, const DataSource*>& sources)
        : doc_(doc)
        , root_(doc->first(QStringLiteral("office:document")))
        , sources_(sources)
    {
        QVector<Node*> tables;
        findAll(root_, QStringLiteral("table:table"), tables);
        for (Node* t : tables) {
            Sheet s;
            s.table = t;
            s.name = t->attr(QStringLiteral("table:name"));
            s.recollect();
            sheets_.push_back(std::move(s));
        }
        // Decides once whether insertRows may update the collected holders or must walk the whole
        // document.
        holdersWhole_ = collectHolders(doc_, QString(), false, holders_);
    }

    void run()
    {
        QVector<Band> bands = findBands();
        // From the bottom up, so rows inserted for a band never move one still to fill.
        std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.start > b.start; });
        for (const Band& b : bands)
            fillBand(b, bands);
        // Rows not inside a band are planned without a band dataset, so every tag in them takes
        // record 0.
        for (Sheet& s : sheets_)
            for (const RowEntry& e : s.rows)
                if (!filled_.contains(e.row))
                    fillRow(e.row, planRow(e.row, QString()), 0);
        // Markers come after every band and row is filled, so deleted rows and breaks cannot
        // disturb row positions while bands grow.
        applyMarkers();
        dropCachedResults(root_);
    }

private:
    // Upper-cases like setDataSource, so lookups ignore case; unknown names give nullptr.
    const DataSource* source(const QString& name) const { return sources_.value(name.toUpper(), nullptr); }

    Sheet* sheet(const QString& name)
    {
        // Sheet names are compared exactly, with case, and the first match wins.
        for (Sheet& s : sheets_)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    QVector<Band> findBands()
    {
        QVector<Node*> ranges;
        findAll(root_, QStringLiteral("table:named-range"), ranges);
        // Example: a range named "__Orders__" is a band for dataset "Orders". An unknown dataset
        // throws before the tree changes.
        static const QRegularExpression bandName(QStringLiteral("^__(.+)__$"));
        QVector<Band> bands;
        for (Node* r : ranges) {
            const QRegularExpressionMatch m = bandName.match(r->attr(QStringLiteral("table:name")));
            if (!m.hasMatch())
                continue;
            Band b;
            b.dataset = m.captured(1);
            b.range = r;
            if (!source(b.dataset))
                throw FillError(QStringLiteral("Область %1 шаблона отчета ссылается на неизвестный набор данных %2").arg(m.captured(0), b.dataset));
            readBand(b);
            bands << b;
        }
        return bands;
    }

    void readBand(Band& b) const
    {
        // Example: "$Sheet1.$A$5:.$F$7" gives sheet "Sheet1", start 4 and end 6. A single cell
        // makes a one-row band. The first part must name its sheet, and an end above the start
        // throws.
        const QString addr = b.range->attr(QStringLiteral("table:cell-range-address"));
        const QStringList parts = splitOutsideQuotes(addr, QLatin1Char(':'));
        const CellRef first = parseRef(parts.value(0));
        const CellRef last = parts.size() > 1 ? parseRef(parts[1]) : first;
        if (first.row < 0 || last.row < first.row || first.sheetPart.isEmpty())
            throw FillError(QStringLiteral("Область набора данных %1 в шаблоне отчета задана неверно: \"%2\"").arg(b.dataset, addr));
        b.sheet = unquoteSheet(first.sheetPart);
        b.start = first.row;
        b.end = last.row;
    }

    void fillBand(Band b, const QVector<Band>& all)
    {
        // b is a copy, so re-reading updates only this local band.
        readBand(b); // a band below may have moved it
        Sheet* sh = sheet(b.sheet);
        if (!sh)
            throw FillError(QStringLiteral("Область набора данных %1 находится на отсутствующем листе %2").arg(b.dataset, b.sheet));
        const DataSource* src = source(b.dataset);
        const int height = b.end - b.start + 1;
        // Example: a band of rows 4..6 (height 3) with 5 records needs 15 rows, 4..18.
        const int records = std::max(src->recordCount(), 1); // no record: the band is filled once with nulls
        const qint64 needed = qint64(records) * height;
        if (b.start + needed > kMaxRows)
            throw FillError(QStringLiteral("В наборе данных %1 больше записей, чем строк на листе").arg(b.dataset));

        // The room: the band and the empty rows below it up to the next content or band.
        int stop = sh->total;
        // The room ends at the next band below on the same sheet, else at the sheet's end; each
        // other band is re-read because earlier insertions may have moved it.
        for (const Band& o : all) {
            Band other = o;
            readBand(other);
            if (other.sheet == b.sheet && other.start > b.end)
                stop = std::min(stop, other.start);
        }
        int roomEnd = b.end; // last row of the room
        while (roomEnd + 1 < stop && roomEnd - b.start + 1 < needed) {
            const int i = sh->entryAt(roomEnd + 1);
            if (i < 0 || !rowEmpty(sh->rows[i].row))
                break;
            const RowEntry& e = sh->rows[i];
            // Only as much of an empty repeated row is taken as the stop and the needed size
            // allow. Example: band 4..6 needing 15 rows, empty rows 7..9 and content at row 10:
            // the room ends at 9 and 9 rows are inserted at 10.
            roomEnd = std::min<qint64>({qint64(e.first) + e.count - 1, qint64(stop) - 1, b.start + needed - 1});
        }
        const int missing = int(needed - (roomEnd - b.start + 1));
        if (missing > 0)
            insertRows(*sh, roomEnd + 1, missing, b);

        // Each row the records will use becomes its own element. The template rows are cloned
        // before the first record is written into them in place, and each cell is planned once per
        // template row.
        sh->isolate(b.start, int(b.start + needed - 1));
        std::vector<std::unique_ptr<Node>> templ;
        std::vector<std::vector<CellPlan>> plans;
        for (int j = 0; j < height; ++j) {
            templ.push_back(sh->rowAt(b.start + j)->clone());
            plans.push_back(planRow(templ.back().get(), b.dataset));
        }
        for (int i = 0; i < records; ++i)
            for (int j = 0; j < height; ++j) {
                const int r = b.start + i * height + j;
                // Record 0 fills the template rows themselves; later records replace the empty or
                // inserted rows with fresh template clones.
                if (i > 0)
                    sh->replaceRow(r, templ[size_t(j)]->clone());
                Node* row = sh->rowAt(r);
                fillRow(row, plans[size_t(j)], i);
                // Keeps run from filling these rows a second time with record 0.
                filled_.insert(row);
            }
    }

    void insertRows(Sheet& sh, int at, int count, const Band& b)
    {
        // The sheet keeps its size: the empty rows at its end give way, else the band cannot grow.
        const qint64 excess = qint64(sh.total) + count - kMaxRows;
        if (excess > 0) {
            const RowEntry& lastEntry = sh.rows.back();
            if (lastEntry.first < at || !rowEmpty(lastEntry.row) || lastEntry.count <= excess)
                throw FillError(QStringLiteral("Области набора данных %1 не хватает %2 строк листа")
                                    .arg(b.dataset)
                                    .arg(count));
            setRepeat(lastEntry.row, int(lastEntry.count - excess));
        }
        Node* parent;
        int pos;
        // Rows go in before row at, which is isolated first so it has an element of its own, or
        // after the last row when at is past the end.
        if (at < sh.total) {
            sh.isolate(at, at);
            Node* before = sh.rowAt(at);
            parent = before->parent;
            pos = parent->indexOf(before);
        } else {
            Node* lastRow = sh.rows.back().row;
            parent = lastRow->parent;
            pos = parent->indexOf(lastRow) + 1;
        }
        // The blank is a clone of the band's first row. Every inserted row lies within the band's
        // records, so fillBand replaces each one with a template clone.
        auto blank = sh.rowAt(b.start)->clone();
        setRepeat(blank.get(), count);
        parent->insert(pos, std::move(blank));
        const Shift shift{b.sheet, at, count, b.start, b.end, &ranges_};
        // Both paths move the same references: the collected holders when no row holds any, else a
        // walk over the whole document.
        if (holdersWhole_) {
            for (const Holder& h : holders_) {
                QString sheet = h.sheet;
                shiftNode(h.node, sheet, shift);
            }
        } else {
            shiftReferences(root_, QString(), shift);
        }
        // Positions after at have moved, so the entries are rebuilt.
        sh.recollect();
    }

    // A tag of a cell's text, its dataset and column found.
    struct TagRef {
        QString dataset, column; // as written
        const DataSource* source = nullptr;
        int column_ = -1;
        // column_ is the index from the source, and start and end are the tag's position in the
        // cell text, used only for mixed text.
        bool band = false; // the band's own dataset: its record, else the first
        qsizetype start = 0, end = 0;
    };

    // What a row's cells hold, read once for all the rows made from it.
    struct CellPlan {
        // Index among the row's children; clones keep child order, so a plan read from a template
        // row fits every clone of it.
        int kid = 0;
        QString text;
        bool deleteRow = false, pageBreak = false, tags = false;
        // Set for a cell whose trimmed text is exactly one tag; that cell gets a typed value
        // instead of text.
        bool whole = false; // one tag and nothing else around it
        QVector<TagRef> refs;
    };

    // Throws for an unknown dataset or column, so a bad tag stops the fill before any output is
    // written. The band check ignores case.
    TagRef resolve(const QString& dataset, const QString& column, const QString& bandDataset) const
    {
        TagRef t;
        t.dataset = dataset;
        t.column = column;
        t.source = source(dataset);
        if (!t.source)
            throw FillError(QStringLiteral("Поле <#%1.%2> шаблона отчета ссылается на неизвестный набор данных %1").arg(dataset, column));
        t.column_ = t.source->columnIndex(column);
        if (t.column_ < 0)
            throw FillError(QStringLiteral("Поле <#%1.%2> шаблона отчета ссылается на неизвестный столбец набора данных %1").arg(dataset, column));
        t.band = dataset.compare(bandDataset, Qt::CaseInsensitive) == 0;
        return t;
    }

    static QVariant valueOf(const TagRef& t, int record)
    {
        // Tags of other datasets always read record 0. A record past the end, including record 0
        // of an empty source, gives an invalid value and so an empty cell.
        const int rec = t.band ? record : 0;
        return rec < t.source->recordCount() ? t.source->value(rec, t.column_) : QVariant();
    }

    std::vector<CellPlan> planRow(const Node* row, const QString& bandDataset) const
    {
        std::vector<CellPlan> plan;
        for (size_t i = 0; i < row->kids.size(); ++i) {
            const Node* c = row->kids[i].get();
            if (!isCell(c))
                continue;
            CellPlan p;
            p.kid = int(i);
            p.text = cellText(c);
            // Cells without text have nothing to plan and are left alone.
            if (p.text.isEmpty())
                continue;
            p.deleteRow = p.text.contains(kDeleteRow);
            p.pageBreak = p.text.contains(kPageBreak);
            p.tags = p.text.contains(QLatin1String("<#"));
            if (p.tags) {
                const QRegularExpression& re = tagPattern();
                const QString trimmed = p.text.trimmed();
                // Example: " <#Orders.Sum> " is whole after trimming; "Sum: <#Orders.Sum>" is
                // mixed and keeps each tag's position for replacement.
                const QRegularExpressionMatch whole = re.match(trimmed);
                if (whole.hasMatch() && whole.capturedLength(0) == trimmed.size()) {
                    p.whole = true;
                    p.refs << resolve(whole.captured(1), whole.captured(2), bandDataset);
                } else {
                    for (auto it = re.globalMatch(p.text); it.hasNext();) {
                        const QRegularExpressionMatch m = it.next();
                        TagRef t = resolve(m.captured(1), m.captured(2), bandDataset);
                        t.start = m.capturedStart(0);
                        t.end = m.capturedEnd(0);
                        p.refs << t;
                    }
                }
            }
            plan.push_back(std::move(p));
        }
        return plan;
    }

    void fillRow(Node* row, const std::vector<CellPlan>& plan, int record)
    {
        for (const CellPlan& p : plan) {
            Node* c = row->kids[size_t(p.kid)].get();
            // Markers are only recorded here, and a row is listed for deletion once even when
            // several of its cells carry the marker.
            if (p.deleteRow && !deleteRows_.contains(row))
                deleteRows_ << row;
            if (p.pageBreak)
                breaks_.append(qMakePair(row, c));
            if (p.tags)
                fillCell(c, p, record);
        }
    }

    void fillCell(Node* cell, const CellPlan& p, int record)
    {
        if (p.whole) {
            const QVariant v = valueOf(p.refs.front(), record);
            // The cell is cleared before the null check, so a null value leaves it empty, tag
            // gone.
            const auto paraAttrs = clearCell(cell);
            if (!v.isValid() || v.isNull())
                return;
            // Example: 3.5 sets value-type float, office:value "3.5" and the paragraph "3.5". A
            // date gets an ISO date-value; other values become strings, and an empty string leaves
            // the cell empty.
            if (isNumber(v)) {
                cell->set(QStringLiteral("office:value-type"), QStringLiteral("float"));
                cell->set(QStringLiteral("office:value"), numberText(v));
            } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
                const QString iso = v.typeId() == QMetaType::QDate
                    ? v.toDate().toString(Qt::ISODate)
                    : v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
                cell->set(QStringLiteral("office:value-type"), QStringLiteral("date"));
                cell->set(QStringLiteral("office:date-value"), iso);
            } else {
                if (v.toString().isEmpty())
                    return;
                cell->set(QStringLiteral("office:value-type"), QStringLiteral("string"));
            }
            addParagraphs(cell, displayText(v), paraAttrs);
            return;
        }
        if (p.refs.isEmpty())
            return;
        // Tags are replaced by their display text and the rest is kept. Example: "Sum <#O.Total>
        // of <#O.Count>" with 3.5 and 2 gives "Sum 3.5 of 2", stored as a string cell.
        QString out;
        qsizetype at = 0;
        for (const TagRef& t : p.refs) {
            out += QStringView(p.text).mid(at, t.start - at);
            out += displayText(valueOf(t, record));
            at = t.end;
        }
        out += QStringView(p.text).mid(at);
        const auto paraAttrs = clearCell(cell);
        if (out.isEmpty())
            return;
        cell->set(QStringLiteral("office:value-type"), QStringLiteral("string"));
        addParagraphs(cell, out, paraAttrs);
    }

    void applyMarkers()
    {
        for (const auto& [row, cell] : breaks_) {
            // A break in a row that is deleted anyway is skipped.
            if (deleteRows_.contains(row))
                continue;
            // The marker is cut out of the cell's current text, and any text left stays in the
            // cell.
            QString rest = cellText(cell);
            rest.remove(kPageBreak);
            const auto paraAttrs = clearCell(cell);
            if (!rest.trimmed().isEmpty()) {
                cell->set(QStringLiteral("office:value-type"), QStringLiteral("string"));
                addParagraphs(cell, rest, paraAttrs);
            }
            row->set(QStringLiteral("table:style-name"), breakStyle(row->attr(QStringLiteral("table:style-name"))));
        }
        // Rows are removed only after all breaks are applied, and the sheets are then rebuilt
        // because their entries point at freed rows.
        for (Node* row : std::as_const(deleteRows_)) {
            Node* parent = row->parent;
            parent->kids.erase(parent->kids.begin() + parent->indexOf(row));
        }
        for (Sheet& s : sheets_)
            s.recollect();
    }

    // A row style like the given one that starts a new page.
    QString breakStyle(const QString& base)
    {
        // Example: row style "ro3" gives "ro3_pagebreak", and a row without a style gives
        // "ro_pagebreak". A style of that name that already exists is reused.
        const QString name = (base.isEmpty() ? QStringLiteral("ro") : base) + QStringLiteral("_pagebreak");
        Node* styles = root_->first(QStringLiteral("office:automatic-styles"));
        if (!styles) {
            auto s = std::make_unique<Node>();
            s->name = QStringLiteral("office:automatic-styles");
            Node* body = root_->first(QStringLiteral("office:body"));
            // A missing office:automatic-styles is created just before office:body, or at the end
            // when there is no body.
            styles = root_->insert(body ? root_->indexOf(body) : int(root_->kids.size()), std::move(s));
        }
        Node* baseStyle = nullptr;
        for (const auto& k : styles->kids) {
            if (!k->element || k->name != QLatin1String("style:style"))
                continue;
            if (k->attr(QStringLiteral("style:name")) == name)
                return name;
            if (!base.isEmpty() && k->attr(QStringLiteral("style:name")) == base
                && k->attr(QStringLiteral("style:family")) == QLatin1String("table-row"))
                baseStyle = k.get();
        }
        // The new style's prefixes must be declared on the root, because output names are written
        // exactly as stored.
        if (!root_->has(QStringLiteral("xmlns:style")))
            root_->set(QStringLiteral("xmlns:style"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0"));
        if (!root_->has(QStringLiteral("xmlns:fo")))
            root_->set(QStringLiteral("xmlns:fo"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"));
        std::unique_ptr<Node> style;
        // Cloning the base table-row style keeps its other row properties, and only the page break
        // is added.
        if (baseStyle) {
            style = baseStyle->clone();
        } else {
            style = std::make_unique<Node>();
            style->name = QStringLiteral("style:style");
            style->set(QStringLiteral("style:family"), QStringLiteral("table-row"));
        }
        style->set(QStringLiteral("style:name"), name);
        Node* props = style->first(QStringLiteral("style:table-row-properties"));
        if (!props)
            props = style->addElement(QStringLiteral("style:table-row-properties"));
        props->set(QStringLiteral("fo:break-before"), QStringLiteral("page"));
        styles->append(std::move(style));
        return name;
    }

    // Formula cells lose their stored results, so the office computes them on load.
    static void dropCachedResults(Node* n)
    {
        for (const auto& k : n->kids) {
            if (!k->element)
                continue;
            // Only the typed value and the text are removed; other children such as notes stay.
            // The walk does not go on into formula cells.
            if (k->name == kCell && k->has(kFormula)) {
                for (const QString& a : valueAttributes())
                    k->remove(a);
                auto& kids = k->kids;
                kids.erase(std::remove_if(kids.begin(), kids.end(),
                                          [](const auto& p) { return !p->element || p->name == kPara; }),
                           kids.end());
            } else {
                dropCachedResults(k.get());
            }
        }
    }

    Node* doc_;
    Node* root_;
    // The report's own map; its pointers must stay valid for the whole fill.
    const QMap<QString, const DataSource*>& sources_;
    std::vector<Sheet> sheets_;
    std::vector<Holder> holders_; // what shifts move, when holdersWhole_
    bool holdersWhole_ = false;
    // Cache of parsed addresses for this fill only.
    QHash<QString, ParsedRange> ranges_; // every address a shift has read
    QSet<const Node*> filled_;
    // Rows to delete, in the order they were first met.
    QVector<Node*> deleteRows_;
    // Each pair holds a row and the cell carrying its page-break marker.
    QVector<QPair<Node*, Node*>> breaks_;
};

} // namespace

QByteArray FodsReport::fill(const QByteArray& templateXml) const
{
    // Throws FillError for a malformed template, a bad band or an unknown tag before any output
    // exists.
    std::unique_ptr<Node> doc = parsedCopy(templateXml);
    Filler(doc.get(), sources_).run();
    // The template size times 3 is only a reserve hint for the output buffer.
    return serialize(*doc, templateXml.size() * 3);
}

void FodsReport::run(const QString& templatePath, const QString& outputPath) const
{
    QFile in(templatePath);
    if (!in.open(QIODevice::ReadOnly))
        throw FillError(QStringLiteral("Не удалось открыть шаблон отчета %1").arg(templatePath), in.errorString());
    // The template is filled before the output path is checked, so template errors come first.
    const QByteArray out = fill(in.readAll());
    // An existing file is never overwritten; the call throws instead.
    if (QFileInfo::exists(outputPath))
        throw FillError(QStringLiteral("Файл %1 уже существует").arg(outputPath));
    QSaveFile file(outputPath);
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // no partial output file behind.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw FillError(QStringLiteral("Не удалось записать файл %1").arg(outputPath), file.errorString());
}

} // namespace report
