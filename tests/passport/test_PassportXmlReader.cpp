// The reader of exchange files from outside: what it accepts, what it refuses
// with a clear message, and how each cell's value and references are resolved.
#include "passport/PassportXmlReader.h"

#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Wraps a body in the header every exchange file is expected to carry: a UTF-8 byte-order mark, an
// XML declaration ending in CR LF, and a PASSPORT root with Version 1. Each case then differs only
// in its body, so a refusal can only come from the part under test.
QByteArray file(const QByteArray& body)
{
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
           "<PASSPORT Version=\"1\">" + body + "</PASSPORT>";
}

// Builds one CELL with its children in a fixed order. The defaults give a type-4 cell whose
// ADDIT_POK and TABLE_EX are "0", meaning a plain cell with no added row and no plot. Cases
// override only what they exercise.
QByteArray cell(const QByteArray& val, const QByteArray& id, const QByteArray& type = "4",
                const QByteArray& pok = "0", const QByteArray& table = "0")
{
    return "<CELL><VAL>" + val + "</VAL><CELL_VERSION>" + id + "</CELL_VERSION><TYPE>" + type
           + "</TYPE><SPRAV_CODE/><ADDIT_POK>" + pok + "</ADDIT_POK><TABLE_EX>" + table + "</TABLE_EX></CELL>";
}

// Runs both stages in the order the application uses, load and then read, and returns the
// PassportFileError message from whichever stage threw. A null QString means the bytes passed both
// stages. Any other exception type is not caught here, so it fails the test instead of counting as
// a refusal.
QString refusal(const QByteArray& bytes, qint64 maxBytes = PassportFileMaxBytes)
{
    xml::Document doc;
    try {
        LoadPassportXml(doc, bytes, maxBytes);
        ReadPassportCells(doc.root());
    } catch (const PassportFileError& e) {
        return e.message();
    }
    return {};
}

} // namespace

// Each value is resolved exactly once, and the double quote's entity is taken in
// any letter case; entities outside XML's own are refused.
TEST(PassportXmlReader, EntitiesAreResolvedOnce)
{
    // One value per case, checked against the text it should resolve to.
    struct Case {
        const char* label;
        QByteArray val;
        // QString() is null while an empty literal is not, so only entries written as QString()
        // are treated as refusals.
        QString expected; // null: refused
    };
    const Case cases[] = {
        {"quote", "a&quot;b&quot;", QStringLiteral("a\"b\"")},
        {"upper-case quote", "&QUOT;x&Quot;", QStringLiteral("\"x\"")},
        {"an entity's text", "&amp;quot;", QStringLiteral("&quot;")},
        {"an upper-case entity's text", "&amp;QUOT;", QStringLiteral("&QUOT;")},
        {"the others", "&lt;&gt;&amp;&apos;", QStringLiteral("<>&'")},
        {"character reference", "&#1046;&#x416;", QString::fromUtf8("ЖЖ")},
        {"character data", "<![CDATA[&QUOT;]]>", QStringLiteral("&QUOT;")},
        {"unknown entity", "&nbsp;", QString()},
        {"upper-case amp", "&AMP;", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        xml::Document doc;
        const QByteArray bytes = file("<POK_VAL>" + cell(c.val, "1") + "</POK_VAL>");
        if (c.expected.isNull()) {
            // Refusals of entities come from LoadPassportXml alone: an unknown entity or "&AMP;"
            // stops the load before any cell is read.
            EXPECT_THROW(LoadPassportXml(doc, bytes), PassportFileError);
            continue;
        }
        LoadPassportXml(doc, bytes);
        const QList<ImportedCell> cells = ReadPassportCells(doc.root());
        ASSERT_EQ(cells.size(), 1);
        // Example: "&amp;quot;" must yield "&quot;". The text produced by &amp; is not resolved a
        // second time, even though the quote entity is otherwise accepted in any letter case.
        EXPECT_EQ(cells[0].Value, c.expected);
    }
}

TEST(PassportXmlReader, HostileFilesAreRefusedWithAClearMessage)
{
    // A well-formed cell reused by the malformed case and by the size checks at the end.
    const QByteArray ok = cell("1", "1");
    struct Case {
        const char* label;
        QByteArray bytes;
        const char* says;
    };
    // Each case must be refused with the common prefix and name what is at fault: "line" for
    // broken XML, the declared encoding, DOCTYPE, the depth limit 4, the unexpected root, or the
    // field holding a non-number or empty number. The unclosed case nests 100000 elements and
    // still expects "4", so depth is refused before the missing end of the file is reported.
    const Case cases[] = {
        {"malformed", file("<POK_VAL>" + ok), "line"},
        {"not UTF-8", file("<POK_VAL>" + cell("\xC3\x28", "1") + "</POK_VAL>"), "UTF-8"},
        {"undeclared encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><PASSPORT/>", "x-none"},
        {"DOCTYPE", "<!DOCTYPE PASSPORT [<!ENTITY e \"x\">]><PASSPORT>&e;</PASSPORT>", "DOCTYPE"},
        {"external DOCTYPE", "<!DOCTYPE PASSPORT SYSTEM \"p.dtd\"><PASSPORT>12&x;34</PASSPORT>", "DOCTYPE"},
        {"too deep", file("<POK_VAL><CELL><VAL><b>1</b></VAL></CELL></POK_VAL>"), "4"},
        {"deep and unclosed", QByteArray("<PASSPORT>") + QByteArray("<a>").repeated(100000), "4"},
        {"another root", "<ROOT/>", "ROOT"},
        {"POK ORD not a number", file("<ADDIT_POK><POK><ID>5</ID><POK_NAME>x</POK_NAME><ORD>1.5</ORD></POK></ADDIT_POK>"),
         "ORD"},
        {"TABLE ID not a number", file("<TABLE_EX><TABLE><ID>x</ID><TABLE_NAME>t</TABLE_NAME><ORD>1</ORD></TABLE></TABLE_EX>"),
         "ID"},
        {"POK ORD empty", file("<ADDIT_POK><POK><ID>5</ID></POK></ADDIT_POK>"), "ORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The read stage runs too, so the ORD and ID number checks are reached only after a
        // successful load.
        const QString why = refusal(c.bytes);
        // Every refusal shares this prefix, so a caller can show it as is.
        EXPECT_TRUE(why.startsWith(QStringLiteral("Файл обмена не прочитан: "))) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.says))) << why.toStdString();
    }
    // Oversized: refused before it is parsed.
    EXPECT_TRUE(refusal(file("<POK_VAL>" + ok + "</POK_VAL>"), 100).contains(QStringLiteral("100")));
    // Control: the same bytes under the default limit are accepted, so the refusal above is due to
    // size alone.
    EXPECT_TRUE(refusal(file("<POK_VAL>" + ok + "</POK_VAL>")).isEmpty());
}

// Each cell: the value steps, its added row and its plot resolved by ID (the first
// of an ID wins, a missing one gives an empty name and 0), empty values left out.
// An exchange file is read whole only when it is a regular file within the
// limit: a device, a pipe, a folder or a larger file is refused with a word on why.
TEST(PassportXmlReader, OnlyARegularFileWithinTheLimitIsRead)
{
    // Scratch folder for the real file and the named pipe.
    testing_support::TempDir tmp;
    const QString good = tmp.file("Passport.xml"), fifo = tmp.file("pipe.xml");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile closes at the end of this scope, so the bytes are on disk before they are read
        // back.
        f.write(file("<POK_VAL>" + cell("1", "1") + "</POK_VAL>"));
    }
    // A named pipe with no writer. Reading it would wait indefinitely, so the reader has to refuse
    // it by its kind, as the "pipe" case below expects.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    xml::Document doc;
    // The regular file within the default limit is read whole and yields its one cell.
    LoadPassportXmlFile(doc, good);
    EXPECT_EQ(ReadPassportCells(doc.root()).size(), 1);

    struct Case {
        const char* label;
        QString path;
        qint64 maxBytes;
        QString reason;
    } cases[] = {
        {"an endless device", "/dev/zero", PassportFileMaxBytes, QStringLiteral("устройство, канал или папка")},
        {"a pipe", fifo, PassportFileMaxBytes, QStringLiteral("устройство, канал или папка")},
        {"a folder", tmp.path(), PassportFileMaxBytes, QStringLiteral("устройство, канал или папка")},
        {"larger than the limit", good, 10, QStringLiteral("файл больше 10 байт")},
        {"missing", tmp.file("none.xml"), PassportFileMaxBytes, QStringLiteral("нет доступа")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            xml::Document other;
            LoadPassportXmlFile(other, c.path, c.maxBytes);
            // Reached only if nothing threw, which counts as a failure.
            ADD_FAILURE() << "read";
        } catch (const PassportFileError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Файл обмена не прочитан: "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        }
    }
}

// Covers how each cell's fields are resolved. It checks value normalising by type, dropping of
// empty values, CELL_VERSION parsing, and the lookup of ADDIT_POK and TABLE_EX by ID.
TEST(PassportXmlReader, CellsAreResolvedBeforeAnyIsHandedOver)
{
    // Six cells, traced in order. "12.5" is type 2 with id 10. The empty value with id 11 is
    // dropped. "x" has an empty id and POK 7. "y" has id "abc", POK 9 and table 3. A bare CELL
    // holds "z". "w" points to table 4. There are two POK entries with ID 7, and only table 3
    // exists.
    const QByteArray body =
        "<ATTR_VAL/><POK_VAL>" + cell("12.5", "10", "2") + cell("", "11") + cell("x", "", "4", "7") + cell("y", "abc", "4", "9", "3")
        + "<CELL><VAL>z</VAL></CELL>" + cell("w", "12", "4", "0", "4")
        + "</POK_VAL><ADDIT_POK><POK><ID>7</ID><POK_VERSION>7720</POK_VERSION><POK_NAME>Кабинет &quot;A&quot;</POK_NAME>"
          "<ORD>31</ORD></POK><POK><ID>7</ID><POK_NAME>second</POK_NAME><ORD>40</ORD></POK></ADDIT_POK>"
          "<TABLE_EX><TABLE><ID>3</ID><TABLE_NAME>Здание &QUOT;1&QUOT;</TABLE_NAME><TABLE_VERSION>1</TABLE_VERSION>"
          "<ORD>2</ORD></TABLE></TABLE_EX>";
    xml::Document doc;
    LoadPassportXml(doc, file(body));
    const QList<ImportedCell> cells = ReadPassportCells(doc.root());
    // Five, because the cell with an empty value (id 11) is left out.
    ASSERT_EQ(cells.size(), 5);
    // A type-2 value gets a decimal comma, as pinned in NumberAndDateValues.
    EXPECT_EQ(cells[0].Value, QStringLiteral("12,5"));
    EXPECT_EQ(cells[0].CellVersion, 10);
    EXPECT_EQ(cells[1].CellVersion, 0); // empty id
    // Of the two POK entries with ID 7, the first wins over "second" with ORD 40. Its &quot; is
    // resolved in the name as well.
    EXPECT_EQ(cells[1].AdditPokName, QString::fromUtf8("Кабинет \"A\""));
    EXPECT_EQ(cells[1].AdditOrd, 31);
    EXPECT_EQ(cells[2].CellVersion, -1); // no number: no cell of any section
    // POK 9 is not listed, so the name is empty and the order is 0.
    EXPECT_EQ(cells[2].AdditPokName, QString());
    EXPECT_EQ(cells[2].AdditOrd, 0);
    // The upper-case &QUOT; in a TABLE_NAME is resolved as in values.
    EXPECT_EQ(cells[2].TableName, QString::fromUtf8("Здание \"1\""));
    EXPECT_EQ(cells[2].TableOrd, 2);
    EXPECT_EQ(cells[3].Value, QStringLiteral("z")); // missing children count as empty
    // The bare cell has no TABLE_EX child, so its plot order is 0.
    EXPECT_EQ(cells[3].TableOrd, 0);
    EXPECT_EQ(cells[4].TableName, QString()); // no TABLE 4
}

// Converts a cell's raw text by its TYPE code.
TEST(PassportXmlReader, NumberAndDateValues)
{
    struct Case {
        const char* value;
        const char* type;
        const char* expected;
    };
    // Type 2 turns a dot into a comma when one to three fraction digits follow ("12.505" gives
    // "12,505"), keeps "12.5678" as is, and for "1..5" changes only the first dot. Type 3 keeps a
    // dd.mm.yyyy date and gives an empty string for any other form, including ISO order and a
    // three-digit year. Types 4 and 5 pass through unchanged.
    const Case cases[] = {
        {"12.5", "2", "12,5"},          {"12.505", "2", "12,505"},      {"12.5678", "2", "12.5678"},
        {"12,5", "2", "12,5"},          {"12", "2", "12"},              {"1..5", "2", "1,.5"},
        {"12.5", "4", "12.5"},          {"31.12.2012", "3", "31.12.2012"}, {"2012-12-31", "3", ""},
        {"31.12.201", "3", ""},         {"12.5", "5", "12.5"},
        // A long run of digits is decided at once (no backtracking).
        {"1234567890123456789012345.6789", "2", "1234567890123456789012345.6789"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportedCellValue(QString::fromLatin1(c.value), QString::fromLatin1(c.type)), QString::fromLatin1(c.expected))
            << c.value << " " << c.type;
}
