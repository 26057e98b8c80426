/*
 * Implements the XML tree, its reader and its writer. Loading goes from bytes to a detected
 * encoding, then to a decoded string, then to Builder. Builder drives a QXmlStreamReader with
 * namespace processing off, builds Nodes and enforces the ReadLimits; regular expressions then
 * pick version, standalone and encoding out of the declaration. Writing walks the tree with an
 * explicit stack, escaping text and attributes and always declaring UTF-8, which toBytes prefixes
 * with a byte-order mark. Each Node owns its children through unique_ptr, and parent pointers are
 * plain back-links.
 */
#include "XmlDocument.h"

#include "platform/text/Cp1251.h"
#include "platform/text/FileRead.h"

#include <QFile>
#include <limits>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace xml {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

ParseError::ParseError(const QString& message, qint64 line, qint64 column)
    : Error(line > 0 ? QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column) : message),
      line_(line), column_(column)
{
}

// ---------------------------------------------------------------------------
// Node

// Descendants are freed from a work list, not by recursion, so a document of any
// depth can go.
Node::~Node()
{
    // Moving the children out first means each node popped later already has an empty list, so its
    // own destructor does no further work.
    std::vector<std::unique_ptr<Node>> pending = std::move(children_);
    children_.clear();
    while (!pending.empty()) {
        std::unique_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->children_)
            pending.push_back(std::move(c));
        n->children_.clear();
    }
}

bool Node::hasAttribute(const QString& name) const
{
    for (const Attribute& a : attributes_)
        if (a.name == name)
            return true;
    return false;
}

QString Node::attribute(const QString& name, const QString& defaultValue) const
{
    for (const Attribute& a : attributes_)
        if (a.name == name)
            return a.value;
    return defaultValue;
}

// A new name goes to the end, so the order of first setting is the order attributes are written
// in.
void Node::setAttribute(const QString& name, const QString& value)
{
    for (Attribute& a : attributes_)
        if (a.name == name) {
            a.value = value;
            return;
        }
    attributes_.push_back({name, value});
}

void Node::removeAttribute(const QString& name)
{
    // Removes every attribute of that name, not only the first.
    attributes_.removeIf([&](const Attribute& a) { return a.name == name; });
}

// The returned pointers are owned by this node and become invalid once their child is removed or
// the node is cleared.
QList<Node*> Node::elements() const
{
    QList<Node*> result;
    for (const auto& c : children_)
        if (c->isElement())
            result.push_back(c.get());
    return result;
}

int Node::elementCount() const
{
    int n = 0;
    for (const auto& c : children_)
        if (c->isElement())
            ++n;
    return n;
}

// Counts down over element children only, because index-- is reached just for elements: with
// children text, a, text, b, elementAt(1) returns b.
Node* Node::elementAt(int index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& c : children_)
        if (c->isElement() && index-- == 0)
            return c.get();
    return nullptr;
}

// An empty name matches any element, so firstElement() is simply the first element child.
Node* Node::firstElement(const QString& name) const
{
    for (const auto& c : children_)
        if (c->isElement() && (name.isEmpty() || c->name_ == name))
            return c.get();
    return nullptr;
}

// Sets the back-link before taking ownership; the Node itself does not move when the vector grows,
// so the returned pointer stays valid until the child is removed.
Node* Node::append(std::unique_ptr<Node> child)
{
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

Node* Node::addElement(const QString& name)
{
    // The constructor is private, so it is called with new here rather than through make_unique,
    // which could not reach it.
    auto n = std::unique_ptr<Node>(new Node(NodeKind::Element, this));
    n->name_ = name;
    return append(std::move(n));
}

Node* Node::addText(const QString& text)
{
    auto n = std::unique_ptr<Node>(new Node(NodeKind::Text, this));
    n->text_ = text;
    return append(std::move(n));
}

Node* Node::addCData(const QString& text)
{
    auto n = std::unique_ptr<Node>(new Node(NodeKind::CData, this));
    n->text_ = text;
    return append(std::move(n));
}

void Node::removeChild(Node* child)
{
    // Destroys the child and its whole subtree, after which the pointer passed in dangles; a node
    // that is not a direct child leaves the list unchanged.
    std::erase_if(children_, [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
}

void Node::clear()
{
    attributes_.clear();
    // Clearing children_ destroys each child through the work-list destructor.
    children_.clear();
    text_.clear();
}

QString Node::text() const
{
    // An element joins only its direct text and character-data children: <a>x<b>y</b>z</a> gives
    // "xz".
    if (!isElement())
        return text_;
    QString result;
    for (const auto& c : children_)
        if (!c->isElement())
            result += c->text_;
    return result;
}

void Node::setText(const QString& text)
{
    if (!isElement()) {
        text_ = text;
        return;
    }
    // Every text and character-data child goes, wherever it sat. The new text node is placed
    // first, so <a>x<b/>z</a> with setText("t") becomes <a>t<b/></a>.
    std::erase_if(children_, [](const std::unique_ptr<Node>& c) { return !c->isElement(); });
    if (!text.isEmpty()) {
        auto n = std::unique_ptr<Node>(new Node(NodeKind::Text, this));
        n->text_ = text;
        children_.insert(children_.begin(), std::move(n));
    }
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Only the four XML whitespace characters count, and an empty string counts as blank.
bool isBlank(const QString& s)
{
    for (QChar c : s)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    return true;
}

// The pseudo-attributes of the declaration at the start of text, if any.
QString declarationValue(const QString& declaration, const QString& name)
{
    // Accepts double or single quotes. Group 1 is null when the single-quoted alternative matched,
    // and group 2 is taken then. The \b keeps "xencoding" from matching "encoding". No match gives
    // an empty string.
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')").arg(name));
    const auto m = re.match(declaration);
    if (!m.hasMatch())
        return {};
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}

QString declarationOf(const QString& text)
{
    // Only a declaration at the very start, after optional whitespace, is found. Group 1 is its
    // inside up to the first "?", e.g. version="1.0" encoding="UTF-8".
    static const QRegularExpression re(QStringLiteral("\\A\\s*<\\?xml\\s([^?]*)\\?>"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// As a friend of Node, Builder fills name_, attributes_ and children_ directly while reading.
struct Builder {
    static std::unique_ptr<Node> parse(const QString& text, const ReadLimits& limits)
    {
        QXmlStreamReader r(text);
        // Prefixes and their declarations stay as written: the declarations come
        // as ordinary attributes.
        r.setNamespaceProcessing(false);
        std::unique_ptr<Node> root;
        Node* current = nullptr;
        int depth = 0;
        // QXmlStreamReader counts columns from 0, hence the + 1 so that ParseError's line and
        // column both count from 1.
        const auto fail = [&](const QString& message) {
            throw ParseError(message, r.lineNumber(), r.columnNumber() + 1);
        };
        while (!r.atEnd()) {
            switch (r.readNext()) {
            // With refuseDoctype off, the declaration is passed over like the other tokens that
            // the switch ignores.
            case QXmlStreamReader::DTD:
                if (limits.refuseDoctype)
                    fail(QStringLiteral("A document type declaration (DOCTYPE) is not allowed"));
                break;
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("Unknown entity \"&%1;\"").arg(r.name().toString()));
                break;
            case QXmlStreamReader::StartElement: {
                // depth counts the elements open at this moment, so the root is level 1; with
                // maxDepth 4096, a 4097th nested level throws.
                if (++depth > limits.maxDepth)
                    fail(QStringLiteral("Elements are nested deeper than %1 levels").arg(limits.maxDepth));
                Node* n;
                // With no open element, the new element becomes the root; otherwise it is appended
                // to the open one.
                if (!current) {
                    root.reset(new Node(NodeKind::Element, nullptr));
                    n = root.get();
                } else {
                    n = current->append(std::unique_ptr<Node>(new Node(NodeKind::Element, current)));
                }
                // Qualified names keep their prefixes, e.g. "p:item", and are written back the
                // same way.
                n->name_ = r.qualifiedName().toString();
                for (const QXmlStreamAttribute& a : r.attributes())
                    n->attributes_.push_back({a.qualifiedName().toString(), a.value().toString()});
                current = n;
                break;
            }
            case QXmlStreamReader::EndElement:
                --depth;
                if (current) {
                    // Indentation between child elements carries no meaning.
                    if (current->elementCount() > 0)
                        std::erase_if(current->children_, [](const std::unique_ptr<Node>& c) {
                            return c->kind_ == NodeKind::Text && isBlank(c->text_);
                        });
                    // The root's parent is null, so current is null again once the root closes.
                    current = current->parent_;
                }
                break;
            case QXmlStreamReader::Characters:
                // Characters outside any element, such as whitespace after the root, are skipped.
                if (current) {
                    const NodeKind kind = r.isCDATA() ? NodeKind::CData : NodeKind::Text;
                    // Consecutive plain-text events join into one node, so a run delivered in
                    // pieces reads back as one. Character data always gets its own node, and text
                    // that follows it starts a new one.
                    if (kind == NodeKind::Text && !current->children_.empty()
                        && current->children_.back()->kind_ == NodeKind::Text)
                        current->children_.back()->text_ += r.text();
                    else
                        current->append(std::unique_ptr<Node>(new Node(kind, current)))->text_ = r.text().toString();
                }
                break;
            default: // declaration, comments, processing instructions, DTD
                break;
            }
        }
        // QXmlStreamReader ends the loop on an error, so errors are only checked here, after the
        // loop.
        if (r.hasError())
            throw ParseError(r.errorString(), r.lineNumber(), r.columnNumber() + 1);
        if (!root)
            throw ParseError(QStringLiteral("The document has no root element"), r.lineNumber(), r.columnNumber() + 1);
        return root;
    }
};

QString Document::detectEncoding(const QByteArray& data)
{
    // b(i) gives 0x100 past the end, a value no byte can equal, so short inputs fail each test
    // instead of reading out of range.
    const auto b = [&](int i) { return i < data.size() ? uchar(data[i]) : 0x100; };
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
        return QStringLiteral("UTF-8");
    // The UTF-32LE mark begins with the UTF-16LE mark, so it must be tested first: FF FE 00 00 is
    // UTF-32LE, while FF FE 3C 00 is UTF-16LE.
    if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0)
        return QStringLiteral("UTF-32LE");
    if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF)
        return QStringLiteral("UTF-32BE");
    if (b(0) == 0xFF && b(1) == 0xFE)
        return QStringLiteral("UTF-16LE");
    if (b(0) == 0xFE && b(1) == 0xFF)
        return QStringLiteral("UTF-16BE");
    // Without a mark, "<?" tells the width and byte order.
    if (b(0) == '<' && b(1) == 0 && b(2) == '?' && b(3) == 0)
        return QStringLiteral("UTF-16LE");
    if (b(0) == 0 && b(1) == '<' && b(2) == 0 && b(3) == '?')
        return QStringLiteral("UTF-16BE");
    // An ASCII-compatible encoding: the declaration names it.
    const QString head = QString::fromLatin1(data.left(512));
    const QString declared = declarationValue(declarationOf(head), QStringLiteral("encoding"));
    // Without a mark or the 16-bit "<?" pattern, a UTF-16 or UTF-32 declaration cannot match the
    // bytes, so it is read as UTF-8, as is input with no declaration.
    if (declared.isEmpty() || declared.startsWith(QStringLiteral("UTF-16"), Qt::CaseInsensitive)
        || declared.startsWith(QStringLiteral("UTF-32"), Qt::CaseInsensitive))
        return QStringLiteral("UTF-8");
    return declared;
}

namespace {

// Windows-1251 goes through the program's own table, so reading it does not
// depend on how Qt was built.
bool isCp1251(const QString& encoding)
{
    // Lowercasing and stripping everything but letters and digits makes "Windows-1251", "CP-1251"
    // and "x-cp1251" all match.
    QString key = encoding.toLower();
    key.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    return key == u"windows1251" || key == u"cp1251" || key == u"win1251" || key == u"xcp1251";
}

} // namespace

namespace {

void checkSize(qint64 size, const ReadLimits& limits)
{
    // maxBytes 0 turns the check off; line and column 0 keep any position out of the message.
    if (limits.maxBytes > 0 && size > limits.maxBytes)
        throw ParseError(QStringLiteral("The document is larger than %1 bytes").arg(limits.maxBytes), 0, 0);
}

} // namespace

void Document::loadFromBytes(const QByteArray& data)
{
    // The raw byte count is checked here; loadFromString checks again, this time on the count of
    // decoded UTF-16 units.
    checkSize(data.size(), limits_);
    const QString encoding = detectEncoding(data);
    if (isCp1251(encoding)) {
        loadFromString(text::fromCp1251(data));
        // loadFromString has just set encoding_ from the declaration, or to empty, so it is
        // overwritten afterwards with the encoding actually used.
        encoding_ = encoding;
        return;
    }
    // An encoding name that QStringDecoder does not know gives an invalid decoder, and the load
    // fails rather than guessing.
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!decoder.isValid())
        throw ParseError(QStringLiteral("Unsupported encoding \"%1\"").arg(encoding), 0, 0);
    const QString text = decoder.decode(data);
    // Any malformed sequence fails the whole load, e.g. a lone 0xC3 byte in UTF-8 input.
    if (decoder.hasError())
        throw ParseError(QStringLiteral("The text is not valid %1").arg(encoding), 0, 0);
    loadFromString(text);
    encoding_ = encoding;
}


void Document::loadFromString(const QString& text)
{
    QString body = text;
    // A leading U+FEFF, whether left by a decoder or passed in by the caller, is removed before
    // the size check and the parse.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    checkSize(qint64(body.size()), limits_);
    // If parsing throws, root_ and the declaration fields keep their previous values. On success
    // the old tree, with any Node pointers into it, is destroyed.
    root_ = Builder::parse(body, limits_);
    const QString decl = declarationOf(body);
    // A missing version falls back to 1.0. Standalone and encoding stay empty when not declared,
    // so a loaded file without standalone writes none back.
    version_ = declarationValue(decl, QStringLiteral("version"));
    if (version_.isEmpty())
        version_ = QStringLiteral("1.0");
    standalone_ = declarationValue(decl, QStringLiteral("standalone"));
    encoding_ = declarationValue(decl, QStringLiteral("encoding"));
}

void Document::loadFromFile(const QString& path)
{
    QByteArray data;
    try {
        // The read is capped at maxBytes, and a limit of 0 becomes the largest qint64.
        data = text::ReadWholeFile(path, limits_.maxBytes > 0 ? limits_.maxBytes : std::numeric_limits<qint64>::max());
    } catch (const text::FileReadError& e) {
        // When a limit is set, checkSize with maxBytes + 1 always throws, so a file that is too
        // large gives the same ParseError as an oversized buffer. Every other read failure, and
        // TooLarge without a limit, becomes a FileError.
        if (e.kind() == text::FileReadError::Kind::TooLarge)
            checkSize(limits_.maxBytes + 1, limits_);
        throw FileError(e.message());
    }
    loadFromBytes(data);
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Every line the writer ends, including the declaration's, ends with CR LF.
const QString kEol = QStringLiteral("\r\n");

// Allows tab, LF and CR and excludes every other control, the surrogate range and FFFE and FFFF.
bool validXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether a text goes out as it is: no markup character, no control character,
// no surrogate and nothing XML cannot carry (most values of an exchange file).
bool plainText(const QString& s)
{
    // Works on UTF-16 units, so any surrogate half, even of a valid pair, sends the string to the
    // slow path, which handles characters above U+FFFF by code point.
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u == '<' || u == '>' || u == '&' || u == '"' || u == '\'' || (u >= 0xD800 && u <= 0xDFFF) ||
            u > 0xFFFD)
            return false;
    }
    return true;
}

// Characters XML 1.0 cannot carry at all are left out.
QString escape(const QString& s, bool attribute)
{
    // Most values leave here unchanged, with no new string built.
    if (plainText(s))
        return s;
    QString out;
    out.reserve(s.size() + 16);
    for (char32_t c : s.toUcs4()) {
        switch (c) {
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&apos;"); break;
        case '\r': out += QStringLiteral("&#13;"); break; // a reader would turn CR LF into LF
        // In attributes, newline and tab become character references because a reader turns
        // literal ones into spaces there; in text they stay literal.
        case '\n': out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
        case '\t': out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
        default:
            if (!validXmlChar(c))
                break;
            // Above U+FFFF, the code point is split back into a surrogate pair, e.g. U+1F600
            // becomes D83D DE00.
            if (c <= 0xFFFF) {
                out += QChar(char16_t(c));
            } else {
                out += QChar(QChar::highSurrogate(c));
                out += QChar(QChar::lowSurrogate(c));
            }
        }
    }
    return out;
}

QString cdata(const QString& s)
{
    QString body = s;
    // A "]]>" inside would end the section early, so it is split across two sections: "a]]>b"
    // becomes <![CDATA[a]]]]><![CDATA[>b]]>, whose two sections together hold a]]>b.
    body.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + body + QStringLiteral("]]>");
}

void appendStartTag(const Node* n, QString& out)
{
    // Leaves the tag open so that the caller can add "/>" or ">".
    out += QLatin1Char('<');
    out += n->name();
    for (const Attribute& a : n->attributes()) {
        out += QLatin1Char(' ');
        out += a.name;
        out += QLatin1String("=\"");
        out += escape(a.value, true);
        out += QLatin1Char('"');
    }
}

void appendIndent(int level, QString& out)
{
    // Two spaces per level: level 3 gives six spaces.
    for (int i = 0; i < level * 2; ++i)
        out += QLatin1Char(' ');
}

// An element with only element children gets one line per child; one with any
// text keeps its content on its own line untouched, so reading it back gives it
// unchanged. Walked with a stack of its own, so any depth can be written.
void writeElement(const Node* top, QString& out)
{
    struct Step {
        const Node* node;
        // The indentation depth; children are opened at level + 1.
        int level;
        // The index of the next child to write; the step is finished when it reaches childCount.
        int next;
        bool inlined;   // written inside its line, not on lines of its own
        bool lineStart; // the first element of its line: the line ends after it
    };
    std::vector<Step> stack;
    const auto open = [&](const Node* n, int level, bool insideLine) {
        // An element is inlined when its parent is inlined, when it is empty, or when any child is
        // text or character data (fewer elements than children). Inlined content gets no added
        // breaks or indentation, so mixed text reads back unchanged.
        const bool inlined = insideLine || n->childCount() == 0 || n->elementCount() < n->childCount();
        if (!insideLine)
            appendIndent(level, out);
        appendStartTag(n, out);
        // Empty elements are self-closed and never pushed, so the stack holds only elements whose
        // closing tag is still due.
        if (inlined && n->childCount() == 0) {
            out += QLatin1String("/>");
            if (!insideLine)
                out += kEol;
            return;
        }
        out += QLatin1Char('>');
        if (!inlined)
            out += kEol;
        // lineStart is set for an element that began its own line, so its closing tag ends that
        // line; elements nested inside a line leave the line open.
        stack.push_back({n, level, 0, inlined, !insideLine});
    };
    // E.g. <r><a>x</a><b/></r> comes out as "<r>", then "  <a>x</a>", "  <b/>" and "</r>", each
    // line ended by CR LF, because a holds text and is inlined.
    open(top, 0, false);
    while (!stack.empty()) {
        Step& step = stack.back();
        // step is not touched after open() runs, because push_back can reallocate the vector and
        // leave the reference dangling.
        if (step.next < step.node->childCount()) {
            const Node* c = step.node->childAt(step.next++);
            switch (c->kind()) {
            case NodeKind::Element: open(c, step.level + 1, step.inlined); break;
            case NodeKind::Text: out += escape(c->text(), false); break;
            case NodeKind::CData: out += cdata(c->text()); break;
            }
            continue;
        }
        // Copied before pop_back, which destroys the element that step refers to.
        const Step done = step;
        stack.pop_back();
        // A block element's closing tag gets its own indented line, while an inlined one follows
        // its content directly.
        if (!done.inlined)
            appendIndent(done.level, out);
        out += QLatin1String("</");
        out += done.node->name();
        out += QLatin1Char('>');
        if (done.lineStart)
            out += kEol;
    }
}

} // namespace

QString Document::toString() const
{
    // The declaration always names UTF-8, whatever encoding_ holds, because toBytes always encodes
    // UTF-8; an empty version falls back to 1.0.
    QString out = QStringLiteral("<?xml version=\"%1\" encoding=\"UTF-8\"").arg(version_.isEmpty() ? QStringLiteral("1.0") : version_);
    if (!standalone_.isEmpty())
        out += QStringLiteral(" standalone=\"%1\"").arg(standalone_);
    out += QStringLiteral("?>") + kEol;
    writeElement(root_.get(), out);
    return out;
}

QByteArray Document::toBytes() const
{
    QByteArray bytes = toString().toUtf8();
    // EF BB BF is the UTF-8 byte-order mark, which detectEncoding recognises when reading.
    bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

void Document::saveToFile(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any earlier file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file \"%1\": %2").arg(path, f.errorString()));
    f.write(toBytes());
    if (!f.commit())
        throw FileError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, f.errorString()));
}

void Document::writeWorkFile(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QStringLiteral("Cannot create file \"%1\": %2").arg(path, f.errorString()));
    const QByteArray bytes = toBytes();
    // Both the byte count and flush are checked, because write can store fewer bytes than asked.
    // The error text is taken before close and remove can change it.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        const QString error = f.errorString();
        f.close();
        f.remove();
        throw FileError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, error));
    }
    f.close();
}

// ---------------------------------------------------------------------------

Document::Document() : root_(new Node(NodeKind::Element, nullptr)) {}

Document::~Document() = default;

Node* Document::resetRoot(const QString& name)
{
    // The old tree, and every Node pointer taken from it, goes away here; the declaration fields
    // and read limits stay as they were.
    root_.reset(new Node(NodeKind::Element, nullptr));
    root_->setName(name);
    return root_.get();
}

} // namespace xml
