/*
 * Tests for xml::Document: loading from bytes, strings or files builds a tree of Node reached
 * through root(), and toBytes, toString, saveToFile and writeWorkFile turn that tree back into
 * bytes. The tests cover detection of the encoding from a byte order mark or the declaration, the
 * order of attributes and child nodes, and the exact written form: UTF-8 with a mark, CRLF line
 * ends, two-blank indentation and escaping. Round trips must keep every value byte for byte.
 * Failures raise ParseError with a line or FileError. setReadLimits changes how later loads on the
 * same document treat nesting depth, input size and DOCTYPE.
 */
#include "platform/xml/XmlDocument.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

using xml::Document;
using xml::Node;
using xml::NodeKind;

namespace {

// Every character here exists in windows-1251 as well as in UTF-8 and UTF-16, so each encoding
// case can carry the whole text, and any wrong decoding of the Cyrillic, the guillemets or ё and Ё
// shows as a mismatch.
const QString kCyrillic = QString::fromUtf8("Справочник «ОКТМО» ёЁ");

QByteArray encode(const char* encoding, const QString& text)
{
    QStringEncoder enc(encoding);
    // The encoder writes no byte order mark by default, so the cases that need one prepend it
    // themselves.
    return enc.encode(text);
}

} // namespace

// Each encoding a dictionary or exchange file may come in reads to the same text.
TEST(XmlDocument, ReadsTheEncodingOfTheMarkOrTheDeclaration)
{
    // The same text appears both as an attribute value and as element text, so both decoding paths
    // are checked.
    const QString body = QStringLiteral("<Root schemaVersion=\"%1\"><Name>%1</Name></Root>").arg(kCyrillic);
    struct Case {
        const char* label;
        QByteArray bytes;
        const char* expectedEncoding;
    };
    const QString declUtf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // This declaration also carries standalone and ends with a newline, so the encoding must be
    // found among other pseudo-attributes.
    const QString decl1251 = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n");
    const QString declUtf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    // The expected name is the spelling written in the declaration ("cp1251" stays "cp1251"), or
    // the one given by the mark when there is one. UTF-16LE without a mark must be recognised from
    // the bytes themselves. In the last case the UTF-8 mark overrides a declaration that claims
    // windows-1251.
    const Case cases[] = {
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + (declUtf8 + body).toUtf8(), "UTF-8"},
        {"UTF-8 without declaration", body.toUtf8(), "UTF-8"},
        {"windows-1251 declared", encode("windows-1251", decl1251 + body), "windows-1251"},
        {"cp1251 declared with apostrophes",
         encode("windows-1251", QStringLiteral("<?xml version='1.0' encoding='cp1251'?>") + body), "cp1251"},
        {"UTF-16LE with mark", QByteArray("\xFF\xFE") + encode("UTF-16LE", declUtf16 + body), "UTF-16LE"},
        {"UTF-16BE with mark", QByteArray("\xFE\xFF") + encode("UTF-16BE", declUtf16 + body), "UTF-16BE"},
        {"UTF-16LE without mark", encode("UTF-16LE", declUtf16 + body), "UTF-16LE"},
        {"UTF-8 mark wins over a wrong declaration",
         QByteArray("\xEF\xBB\xBF") + (decl1251 + body).toUtf8(), "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Document doc;
        doc.loadFromBytes(c.bytes);
        EXPECT_EQ(doc.encoding(), QString::fromLatin1(c.expectedEncoding));
        EXPECT_EQ(doc.root()->name(), QStringLiteral("Root"));
        EXPECT_EQ(doc.root()->attribute(QStringLiteral("schemaVersion")), kCyrillic);
        ASSERT_NE(doc.root()->firstElement(QStringLiteral("Name")), nullptr);
        EXPECT_EQ(doc.root()->firstElement(QStringLiteral("Name"))->text(), kCyrillic);
    }
}

TEST(XmlDocument, KeepsAttributesAndChildrenInOrder)
{
    Document doc;
    doc.loadFromString(QStringLiteral(
        "<r>\n"
        "  <col b=\"ID\" a=\"INTEGER\" z=\"true\"/>\n"
        "  <!-- a comment -->\n"
        "  text one\n"
        "  <data delimiter=\"tab\"><![CDATA[1\tx<y\n2\tb]]></data>\n"
        "  <t>  blank  edges  </t>\n"
        "  <e></e>\n"
        "</r>"));
    Node* r = doc.root();
    // Four elements: col, data, t and e. The comment counts as neither an element nor a child.
    ASSERT_EQ(r->elementCount(), 4);
    Node* col = r->elementAt(0);
    ASSERT_EQ(col->attributeCount(), 3);
    // Attributes keep their source order (b, a, z) and are not sorted by name.
    EXPECT_EQ(col->attributeAt(0).name, QStringLiteral("b"));
    EXPECT_EQ(col->attributeAt(0).value, QStringLiteral("ID"));
    EXPECT_EQ(col->attributeAt(1).value, QStringLiteral("INTEGER"));
    EXPECT_EQ(col->attribute(QStringLiteral("z")), QStringLiteral("true"));
    // Lookup is case sensitive, and the second argument is returned when the attribute is missing.
    EXPECT_EQ(col->attribute(QStringLiteral("Z"), QStringLiteral("none")), QStringLiteral("none"));

    // The text between elements is a node of its own, in its place.
    ASSERT_EQ(r->childCount(), 5);
    EXPECT_EQ(r->childAt(1)->kind(), NodeKind::Text);
    EXPECT_EQ(r->childAt(1)->text().trimmed(), QStringLiteral("text one"));
    EXPECT_EQ(r->childAt(2)->name(), QStringLiteral("data"));

    Node* data = r->elementAt(1);
    ASSERT_EQ(data->childCount(), 1);
    EXPECT_EQ(data->childAt(0)->kind(), NodeKind::CData);
    // The CDATA content comes back raw: its "<", tab and newline are neither unescaped nor
    // trimmed.
    EXPECT_EQ(data->childAt(0)->text(), QStringLiteral("1\tx<y\n2\tb"));
    // Text inside an element keeps its leading and trailing blanks.
    EXPECT_EQ(r->elementAt(2)->text(), QStringLiteral("  blank  edges  "));
    EXPECT_EQ(r->elementAt(3)->childCount(), 0);
    // An index past the last element gives nullptr.
    EXPECT_EQ(r->elementAt(4), nullptr);
}

TEST(XmlDocument, WritesUtf8WithMarkDeclarationAndTwoBlankIndentation)
{
    Document doc;
    Node* root = doc.resetRoot(QStringLiteral("PASSPORT"));
    root->setAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    // A null value still writes the attribute, as PresentDate="" in the expected bytes.
    root->setAttribute(QStringLiteral("PresentDate"), QString());
    Node* attrs = root->addElement(QStringLiteral("ATTR_VAL"));
    Node* attr = attrs->addElement(QStringLiteral("ATTR"));
    attr->addElement(QStringLiteral("VAL"))->setText(QStringLiteral("a<b & \"c\" 'd' > Ж"));
    attr->addElement(QStringLiteral("TYPE"))->setText(QStringLiteral("5"));
    root->addElement(QStringLiteral("ADDIT_POK"));

    // The expected bytes are a UTF-8 mark, a declaration with standalone="no", CRLF after every
    // line, two blanks of indentation per level, attributes in the order they were set, all five
    // markup characters escaped in text, and a childless element written self-closed.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
        + QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
                         "<PASSPORT Version=\"1\" PresentDate=\"\">\r\n"
                         "  <ATTR_VAL>\r\n"
                         "    <ATTR>\r\n"
                         "      <VAL>a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt; Ж</VAL>\r\n"
                         "      <TYPE>5</TYPE>\r\n"
                         "    </ATTR>\r\n"
                         "  </ATTR_VAL>\r\n"
                         "  <ADDIT_POK/>\r\n"
                         "</PASSPORT>\r\n")
              .toUtf8();
    EXPECT_EQ(doc.toBytes(), expected);

    testing_support::TempDir dir;
    doc.saveToFile(dir.file(QStringLiteral("Passport.xml")));
    QFile f(dir.file(QStringLiteral("Passport.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);

    // A working file gets the same bytes, over a longer file left there before.
    const QString work = dir.file(QStringLiteral("Work.xml"));
    {
        QFile old(work);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is twice as long as the new content, so any leftover "x" bytes would show
        // that the work file was not truncated.
        old.write(QByteArray(expected.size() * 2, 'x'));
    }
    doc.writeWorkFile(work);
    QFile w(work);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly));
    EXPECT_EQ(w.readAll(), expected);
    // A folder that does not exist is not created; the write raises FileError instead.
    EXPECT_THROW(doc.writeWorkFile(dir.file(QStringLiteral("missing/Passport.xml"))), xml::FileError);
}

// Each character of a text or an attribute as it is written: markup characters
// and line breaks escaped, characters XML cannot carry left out, the rest as it is.
TEST(XmlDocument, WritesEveryKindOfCharacterAsItMust)
{
    // In element text only the CR becomes &#13;, while LF and tab stay as they are. In an
    // attribute all three become character references, because a reader would turn them into
    // blanks. Control characters such as U+0001 and the non-character U+FFFE are dropped. A valid
    // surrogate pair is kept, and a lone high surrogate becomes U+FFFD.
    const struct {
        QString value;
        QString text;      // as element text
        QString attribute; // as attribute value
    } cases[] = {
        {QStringLiteral("plain Ж 1,5"), QStringLiteral("plain Ж 1,5"), QStringLiteral("plain Ж 1,5")},
        {QStringLiteral("<&>\"'"), QStringLiteral("&lt;&amp;&gt;&quot;&apos;"), QStringLiteral("&lt;&amp;&gt;&quot;&apos;")},
        {QStringLiteral("\r\n\t"), QStringLiteral("&#13;\n\t"), QStringLiteral("&#13;&#10;&#9;")},
        {QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xFFFE) + QStringLiteral("c"),
         QStringLiteral("abc"), QStringLiteral("abc")},
        {QString::fromUcs4(U"x\U0001F600y"), QString::fromUcs4(U"x\U0001F600y"), QString::fromUcs4(U"x\U0001F600y")},
        {QString(QChar(0xD800)) + QStringLiteral("z"), QString(QChar(0xFFFD)) + QStringLiteral("z"),
         QString(QChar(0xFFFD)) + QStringLiteral("z")},
    };
    for (const auto& c : cases) {
        Document doc;
        Node* root = doc.resetRoot(QStringLiteral("V"));
        root->setAttribute(QStringLiteral("a"), c.value);
        root->setText(c.value);
        const QString written = doc.toString();
        // Cutting from "<V " skips the mark and the declaration line, leaving only the element
        // line and its CRLF.
        const QString element = written.mid(written.indexOf(QStringLiteral("<V ")));
        EXPECT_EQ(element, QStringLiteral("<V a=\"%1\">%2</V>\r\n").arg(c.attribute, c.text))
            << c.value.toStdString();
    }
}

// Whatever is written reads back unchanged: markup characters, line breaks in
// texts and attributes, leading and trailing blanks, character data, mixed content.
TEST(XmlDocument, RoundTripKeepsEveryValue)
{
    // The value mixes markup characters, a CRLF, a lone CR, a tab, leading and trailing blanks and
    // "]]>", each of which a careless writer could lose or break.
    const QString tricky = QStringLiteral("  <&>\"' \r\n line\ttwo \r ]]> end  ") + kCyrillic;
    Document doc;
    Node* root = doc.resetRoot(QStringLiteral("Dictionaries"));
    root->setAttribute(QStringLiteral("schemaVersion"), tricky);
    Node* dicts = root->addElement(QStringLiteral("Dicts"));
    dicts->addElement(QStringLiteral("Text"))->setText(tricky);
    // The CDATA content itself contains "]]>", which cannot stand inside one CDATA section, yet it
    // must read back whole.
    dicts->addElement(QStringLiteral("Data"))->addCData(QStringLiteral("1;a]]>b\n2;c"));
    Node* mixed = dicts->addElement(QStringLiteral("Mixed"));
    // Mixed content: its texts must read back with their blanks exact, so nothing may be added
    // between the children.
    mixed->addText(QStringLiteral(" before "));
    mixed->addElement(QStringLiteral("B"))->setText(QStringLiteral("bold"));
    mixed->addText(QStringLiteral(" after"));

    testing_support::TempDir dir;
    const QString path = dir.file(QStringLiteral("round.xml"));
    doc.saveToFile(path);
    Document back;
    back.loadFromFile(path);

    EXPECT_EQ(back.encoding(), QStringLiteral("UTF-8"));
    // The reader reports the standalone value from the declaration the writer puts out.
    EXPECT_EQ(back.standalone(), QStringLiteral("no"));
    EXPECT_EQ(back.root()->attribute(QStringLiteral("schemaVersion")), tricky);
    Node* d = back.root()->firstElement(QStringLiteral("Dicts"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->elementCount(), 3);
    EXPECT_EQ(d->elementAt(0)->text(), tricky);
    EXPECT_EQ(d->elementAt(1)->text(), QStringLiteral("1;a]]>b\n2;c"));
    Node* m = d->elementAt(2);
    ASSERT_EQ(m->childCount(), 3);
    EXPECT_EQ(m->childAt(0)->text(), QStringLiteral(" before "));
    EXPECT_EQ(m->childAt(1)->text(), QStringLiteral("bold"));
    EXPECT_EQ(m->childAt(2)->text(), QStringLiteral(" after"));
    // And a second write is byte for byte the first.
    EXPECT_EQ(back.toBytes(), doc.toBytes());
}

TEST(XmlDocument, ReportsErrorsWithTheirPosition)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        qint64 line;
    };
    const Case cases[] = {
        {"unclosed element", QByteArray("<a>\n  <b>\n</a>"), 3},
        {"two roots", QByteArray("<a/>\n<b/>"), 2},
        {"empty", QByteArray(""), 0},
        {"bad ampersand", QByteArray("<a>\n\n x & y</a>"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Document doc;
        try {
            doc.loadFromBytes(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const xml::ParseError& e) {
            if (c.line > 0) {
                EXPECT_EQ(e.line(), c.line);
                // The message must also name the line, not only line().
                EXPECT_TRUE(e.message().contains(QStringLiteral("line %1").arg(c.line))) << e.what();
            }
        }
    }
    Document doc;
    // An unknown declared encoding is an error rather than a fallback; 0xC3 followed by 0x28 is a
    // lead byte without its continuation byte.
    EXPECT_THROW(doc.loadFromBytes(QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?><a/>")), xml::ParseError);
    EXPECT_THROW(doc.loadFromBytes(QByteArray("<a>\xC3\x28</a>")), xml::ParseError); // invalid UTF-8
    EXPECT_THROW(doc.loadFromFile(QStringLiteral("/no/such/file.xml")), xml::FileError);
    // An empty path fails as a file error, like a missing file, not as a parse error.
    EXPECT_THROW(doc.loadFromFile(QString()), xml::FileError);
}

TEST(XmlDocument, EditingAttributesAndText)
{
    Document doc;
    Node* r = doc.resetRoot(QStringLiteral("r"));
    r->setAttribute(QStringLiteral("a"), QStringLiteral("1"));
    r->setAttribute(QStringLiteral("b"), QStringLiteral("2"));
    // Setting an existing name replaces the value in place, so "a" stays first and the count stays
    // at 2.
    r->setAttribute(QStringLiteral("a"), QStringLiteral("3"));
    ASSERT_EQ(r->attributeCount(), 2);
    EXPECT_EQ(r->attributeAt(0).value, QStringLiteral("3"));
    r->removeAttribute(QStringLiteral("a"));
    // Removing "a" moves "b" to position 0.
    EXPECT_EQ(r->attributeAt(0).name, QStringLiteral("b"));

    Node* child = r->addElement(QStringLiteral("c"));
    r->setText(QStringLiteral("t"));
    EXPECT_EQ(r->text(), QStringLiteral("t"));
    EXPECT_EQ(r->firstElement(), child); // setText keeps the elements
    // A null text removes the text child and leaves only element c.
    r->setText(QString());
    EXPECT_EQ(r->childCount(), 1);
    r->removeChild(child);
    EXPECT_EQ(r->childCount(), 0);
    // clear drops attributes and children but keeps the element's name.
    r->clear();
    EXPECT_EQ(r->attributeCount(), 0);
    EXPECT_EQ(r->name(), QStringLiteral("r"));
}

// Depth: a hostile file nests far beyond any real one. Reading stops at the limit
// with a clear error; a document that deep built in memory is written and freed
// without running out of stack.
TEST(XmlDocument, DeepNestingIsRefusedOnReadingAndWrittenAndFreedWithoutRecursion)
{
    // 200000 levels is far past the default depth limit of 4096 that the error message names.
    const int deep = 200000;
    {
        Document doc;
        try {
            doc.loadFromBytes(QByteArray("<a>").repeated(deep));
            ADD_FAILURE() << "no error";
        } catch (const xml::ParseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("deeper than 4096"))) << e.what();
        }
    }
    {
        // Built in memory and freed.
        Document doc;
        Node* n = doc.resetRoot(QStringLiteral("a"));
        // The document is destroyed at the closing brace; freeing a chain 200000 deep must not
        // exhaust the stack.
        for (int i = 1; i < deep; ++i)
            n = n->addElement(QStringLiteral("a"));
    }
    {
        // Written (indentation grows with the depth, so a shallower one).
        const int written = 3000;
        Document doc;
        Node* n = doc.resetRoot(QStringLiteral("a"));
        for (int i = 1; i < written; ++i)
            n = n->addElement(QStringLiteral("a"));
        n->setText(QStringLiteral("x"));
        const QByteArray bytes = doc.toBytes();
        // The declaration, the opening lines, the innermost line, the closing lines.
        EXPECT_EQ(bytes.count("\r\n"), 1 + 2 * (written - 1) + 1);
        Document back;
        back.loadFromBytes(bytes);
        EXPECT_EQ(back.toBytes(), bytes);
    }
    // A well-formed but 200000-deep document of 1,400,001 bytes: 600000 for the openings, 1 for
    // the text, 800000 for the closings.
    const QByteArray closed = QByteArray("<a>").repeated(deep) + "x" + QByteArray("</a>").repeated(deep);
    {
        Document doc;
        EXPECT_THROW(doc.loadFromBytes(closed), xml::ParseError);
        // A raised limit reads it whole, and it is freed with the document.
        doc.setReadLimits({deep, 0, false});
        doc.loadFromBytes(closed);
        const Node* n = doc.root();
        int depth = 1;
        // The depth is counted in a loop along first elements, not by recursion.
        while (const Node* c = n->firstElement()) {
            n = c;
            ++depth;
        }
        EXPECT_EQ(depth, deep);
        EXPECT_EQ(n->text(), QStringLiteral("x"));
    }
}

TEST(XmlDocument, NamespaceDeclarationsAndPrefixesAreKept)
{
    const QByteArray in("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<r:root xmlns:r=\"urn:r\" a=\"1\" xmlns=\"urn:d\"><r:item r:k=\"v\">t</r:item><plain/></r:root>");
    Document doc;
    doc.loadFromBytes(in);
    // Prefixes stay part of the names as written.
    EXPECT_EQ(doc.root()->name(), QStringLiteral("r:root"));
    QStringList attrs;
    for (const xml::Attribute& a : doc.root()->attributes())
        attrs << a.name + QLatin1Char('=') + a.value;
    // Namespace declarations are ordinary attributes, kept in source order among the others.
    EXPECT_EQ(attrs, (QStringList{"xmlns:r=urn:r", "a=1", "xmlns=urn:d"}));
    EXPECT_EQ(doc.root()->firstElement(QStringLiteral("r:item"))->attribute(QStringLiteral("r:k")), QStringLiteral("v"));
    // What is saved reads back the same.
    Document back;
    back.loadFromBytes(doc.toBytes());
    EXPECT_EQ(back.toBytes(), doc.toBytes());
    EXPECT_EQ(back.root()->attribute(QStringLiteral("xmlns:r")), QStringLiteral("urn:r"));
}

// Entity references are resolved or refused, never dropped; the narrower limits
// of an untrusted file refuse a DOCTYPE and oversized input.
TEST(XmlDocument, EntitiesAndReadLimits)
{
    Document doc;
    // &amp;quot; resolves once, to the literal "&quot;", not further to a quote; &#1046; is
    // decimal for Ж.
    doc.loadFromBytes(QByteArray("<a>&lt;&#1046;&amp;quot;&apos;</a>"));
    EXPECT_EQ(doc.root()->text(), QString::fromUtf8("<Ж&quot;'"));

    const QByteArray external("<!DOCTYPE a SYSTEM \"x.dtd\"><a>12&x;34</a>");
    // An entity that only an external DTD could define is refused, never dropped; &nbsp; is not an
    // XML entity at all.
    EXPECT_THROW(doc.loadFromBytes(external), xml::ParseError);
    EXPECT_THROW(doc.loadFromBytes(QByteArray("<a>&nbsp;</a>")), xml::ParseError);

    const QByteArray internal("<!DOCTYPE a [<!ENTITY e \"ok\">]><a>&e;</a>");
    // An entity declared in the internal subset is resolved under the default limits.
    doc.loadFromBytes(internal);
    EXPECT_EQ(doc.root()->text(), QStringLiteral("ok"));
    // The limits stay in force for every later load on this document. Under them the same DOCTYPE
    // is refused with a message naming it, and 64 "x" plus tags is oversized.
    doc.setReadLimits({8, 64, true});
    try {
        doc.loadFromBytes(internal);
        ADD_FAILURE() << "no error";
    } catch (const xml::ParseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DOCTYPE"))) << e.what();
    }
    EXPECT_THROW(doc.loadFromBytes("<a>" + QByteArray(64, 'x') + "</a>"), xml::ParseError);
    EXPECT_THROW(doc.loadFromBytes(QByteArray("<a>").repeated(9)), xml::ParseError);
    // A small, shallow document still loads under the narrow limits.
    doc.loadFromBytes(QByteArray("<a><b/></a>"));
    EXPECT_EQ(doc.root()->elementCount(), 1);
}
