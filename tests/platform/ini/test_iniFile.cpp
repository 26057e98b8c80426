/*
 * Tests for ini::IniFile and ini::ReadIniString. Each test writes known bytes to a temporary file,
 * opens an IniFile on that path, and compares what it reads or writes with the expected values or
 * bytes. Reads are checked row by row against one sample file holding comments, orphan keys,
 * duplicate keys and sections, quotes and Windows-1251 text. Writes are checked by comparing the
 * whole file afterwards, so a change outside the written line also fails. Later tests check that
 * writes reach disk at once and keep other edits, that an unreachable path throws IniError, and
 * that reading from bytes matches reading from disk.
 */
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1251.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

namespace {

using testing_support::TempDir;

// Turns a UTF-8 literal into Windows-1251 bytes, so sample and expected files hold Cyrillic as a
// Windows-1251 settings file would, with one byte per letter.
QByteArray cp(const char* utf8) { return text::toCp1251(QString::fromUtf8(utf8)); }

using testing_support::readBytes;
using testing_support::writeBytes;

// Each test gets a fresh temporary directory; path can use dir in its initializer because members
// are built in declaration order.
class IniFileTest : public ::testing::Test {
protected:
    TempDir dir;
    QString path = dir.file(QStringLiteral("Test.ini"));
};

// A file that holds the shapes found in hand-edited settings files.
QByteArray sampleFile()
{
    // Dict appears twice, Twice and twice differ only in case, Orphan comes before any header, and
    // the Common header has blanks inside its brackets: each shape is probed by a row of the read
    // tests.
    return "; settings\r\n"
           "Orphan=before any section\r\n"
           "[Dict]\r\n"
           "Server=\r\n"
           "  DbFile =  C:\\data\\Data.fdb  \r\n"
           "Quoted=\"  padded  \"\r\n"
           "Single='x'\r\n"
           "Half=\"open\r\n"
           ";Commented=1\r\n"
           "NoEquals\r\n"
           "Twice=first\r\n"
           "twice=second\r\n"
           + cp("Name=ООО «Ромашка»\r\n")
           + "\r\n"
             "[ common ]\r\n"
             "SchemaId=6805\r\n"
             "Sign=+3\r\n"
             "Neg=-1\r\n"
             "Big=99999999999\r\n"
             "Frac=1.5\r\n"
             "Word=yes\r\n"
             "Two=2\r\n"
             "Zero=0\r\n"
             "Blank=\r\n"
             "[Dict]\r\n"
             "Later=in a second Dict section\r\n";
}

TEST_F(IniFileTest, ReadsStringsAsTheProfileFunctionsDo)
{
    writeBytes(path, sampleFile());
    const ini::IniFile f(path);
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    };
    const QString def = QStringLiteral("<default>");
    // Every read passes "<default>", so a row expecting def means the key was not found or not
    // seen, while a row expecting an empty QString means the key was found with an empty value.
    const Case cases[] = {
        {"Dict", "Server", QString()},                            // present and empty
        {"Dict", "DbFile", QStringLiteral("C:\\data\\Data.fdb")}, // blanks around name and value dropped
        {"DICT", "dbfile", QStringLiteral("C:\\data\\Data.fdb")}, // names without regard to case
        {"Dict", "Quoted", QStringLiteral("  padded  ")},         // one pair of quotes removed
        {"Dict", "Single", QStringLiteral("x")},
        {"Dict", "Half", QStringLiteral("\"open")},               // unmatched quote kept
        {"Dict", "Commented", def},
        {"Dict", ";Commented", def},
        {"Dict", "NoEquals", def},
        {"Dict", "Twice", QStringLiteral("first")},               // the first key counts
        {"Dict", "Name", QStringLiteral("ООО «Ромашка»")},        // Windows-1251 decoded
        {"Dict", "Orphan", def},
        {"Dict", "Later", def},                                   // the first section counts
        {"Dict", "SchemaId", def},                                // keys of other sections are not seen
        {"Common", "SchemaId", QStringLiteral("6805")},           // blanks inside brackets dropped
        {"Missing", "SchemaId", def},
    };
    // The section and key are streamed into the failure message so a failing row can be
    // identified.
    for (const Case& c : cases)
        EXPECT_EQ(f.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), def), c.expected)
            << c.section << "/" << c.key;
}

TEST_F(IniFileTest, ReadsIntegersAndBooleansWithDefaultsForAnythingElse)
{
    writeBytes(path, sampleFile());
    const ini::IniFile f(path);
    struct Case {
        const char* key;
        int integer; // with default 77
        bool boolean; // with default true
    };
    // Big does not fit in an int, and Frac and Word are not integers, so all three give the
    // default 77. Zero is the only row whose boolean differs from the default true.
    const Case cases[] = {
        {"SchemaId", 6805, true}, {"Sign", 3, true},  {"Neg", -1, true},   {"Big", 77, true},
        {"Frac", 77, true},       {"Word", 77, true}, {"Two", 2, true},    {"Zero", 0, false},
        {"Blank", 77, true},      {"Missing", 77, true},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(f.readInteger(QStringLiteral("Common"), key, 77), c.integer) << c.key;
        EXPECT_EQ(f.readBool(QStringLiteral("Common"), key, true), c.boolean) << c.key;
    }
    // With the default flipped to false, Word reads as false too, so "yes" is not taken as true
    // and falls back to the default.
    EXPECT_FALSE(f.readBool(QStringLiteral("Common"), QStringLiteral("Word"), false));
}

TEST_F(IniFileTest, AMissingFileReadsAsDefaults)
{
    // Neither read throws for a file that does not exist; both give the default.
    const ini::IniFile f(dir.file(QStringLiteral("none.ini")));
    EXPECT_EQ(f.readString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(f.readInteger(QStringLiteral("A"), QStringLiteral("B"), 5), 5);
}

// An empty before means no file exists; after is the full expected content of the file, byte for
// byte.
struct WriteCase {
    const char* name;
    QByteArray before;
    std::function<void(ini::IniFile&)> write;
    QByteArray after;
};

TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLine)
{
    // head and tail surround most cases, so their Windows-1251 bytes, comments and other sections
    // must survive every write unchanged.
    const QByteArray head = cp("; Настройки\r\n[Log]\r\nLogFile=C:\\Журнал\\Tessaro.log\r\n\r\n");
    const QByteArray tail = cp("\r\n; про обновления\r\n[UpdateSrv]\r\nUpdateServURI=http://пример/\r\n");
    const WriteCase cases[] = {
        {"existing key keeps the text before its equals sign",
         head + "[Common]\r\n  SchemaId = 6805\r\nFontInc=0\r\n" + tail,
         [](ini::IniFile& f) { f.writeInteger(QStringLiteral("common"), QStringLiteral("schemaid"), 42); },
         head + "[Common]\r\n  SchemaId =42\r\nFontInc=0\r\n" + tail},
        {"missing key goes after the last key of its section",
         head + "[Common]\r\nSchemaId=6805\r\n; note\r\n" + tail,
         [](ini::IniFile& f) { f.writeBool(QStringLiteral("Common"), QStringLiteral("Flag"), true); },
         head + "[Common]\r\nSchemaId=6805\r\nFlag=1\r\n; note\r\n" + tail},
        {"missing key of an empty section goes under its header",
         head + "[Common]\r\n" + tail,
         [](ini::IniFile& f) { f.writeBool(QStringLiteral("Common"), QStringLiteral("Flag"), false); },
         head + "[Common]\r\nFlag=0\r\n" + tail},
        {"missing section goes at the end",
         head + tail,
         [](ini::IniFile& f) { f.writeString(QStringLiteral("Data"), QStringLiteral("TmpDir"), QStringLiteral("./Временная")); },
         head + tail + cp("[Data]\r\nTmpDir=./Временная\r\n")},
        {"Cyrillic value written in Windows-1251",
         head + tail,
         [](ini::IniFile& f) { f.writeString(QStringLiteral("Log"), QStringLiteral("LogFile"), QStringLiteral("/журнал/Tessaro.log")); },
         cp("; Настройки\r\n[Log]\r\nLogFile=/журнал/Tessaro.log\r\n\r\n") + tail},
        {"LF line ends stay LF",
         "[A]\nx=1\n\n[B]\ny=2\n",
         [](ini::IniFile& f) {
             // z goes after x, before the blank line that ends section A. The missing section C is
             // added at the end with LF, matching the rest of the file.
             f.writeString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
             f.writeString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"));
         },
         "[A]\nx=1\nz=3\n\n[B]\ny=2\n[C]\nw=4\n"},
        {"mixed line ends are kept per line",
         "[A]\r\nx=1\n[B]\r\n",
         [](ini::IniFile& f) { f.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")); },
         "[A]\r\nx=2\n[B]\r\n"},
        {"a last line without line end gets one before an added line",
         "[A]\r\nx=1",
         [](ini::IniFile& f) { f.writeString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2")); },
         "[A]\r\nx=1\r\ny=2\r\n"},
        {"a changed last line keeps having no line end",
         "[A]\nx=1",
         [](ini::IniFile& f) { f.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")); },
         "[A]\nx=2"},
        {"line breaks inside a value cannot add lines",
         "[A]\r\nx=1\r\n",
         [](ini::IniFile& f) { f.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("a\r\n[B]\nb")); },
         "[A]\r\nx=a[B]b\r\n"},
        {"a missing file is created with CR LF",
         QByteArray(),
         [](ini::IniFile& f) { f.writeInteger(QStringLiteral("Common"), QStringLiteral("FontInc"), -2); },
         "[Common]\r\nFontInc=-2\r\n"},
    };
    for (const WriteCase& c : cases) {
        // Removing the file first lets each case start clean, and leaves no file when before is
        // empty.
        QFile::remove(path);
        if (!c.before.isEmpty())
            writeBytes(path, c.before);
        ini::IniFile f(path);
        c.write(f);
        EXPECT_EQ(readBytes(path).toStdString(), c.after.toStdString()) << c.name;
    }
}

// The reader is built before the write but still sees 2, so reads go to the file rather than to a
// copy taken at construction.
TEST_F(IniFileTest, EachWriteReachesTheFileAtOnce)
{
    writeBytes(path, "[A]\r\nx=1\r\n");
    ini::IniFile writer(path);
    const ini::IniFile reader(path);
    writer.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"));
    EXPECT_EQ(reader.readInteger(QStringLiteral("A"), QStringLiteral("x"), 0), 2);
    // A change made by someone else in between is kept by the next write.
    writeBytes(path, "[A]\r\nx=2\r\ny=hand edit\r\n");
    writer.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("3"));
    EXPECT_EQ(readBytes(path), QByteArray("[A]\r\nx=3\r\ny=hand edit\r\n"));
}

TEST_F(IniFileTest, AWriteThatCannotReachTheFileThrows)
{
    // The folder does not exist, so the file cannot be created; the write must throw rather than
    // fail silently.
    ini::IniFile f(dir.file(QStringLiteral("no such folder/Test.ini")));
    EXPECT_THROW(f.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")), ini::IniError);
}

} // namespace

namespace {

TEST(IniBytes, TextInMemoryReadsByTheFileRules)
{
    const QByteArray body = sampleFile();
    // The lambda runs at once to make the file. Its TempDir is static so the directory still
    // exists when onDisk reads from it later.
    const ini::IniFile onDisk([&] {
        static TempDir d;
        const QString p = d.file(QStringLiteral("Same.ini"));
        writeBytes(p, body);
        return p;
    }());
    // The keys cover an empty value, trimmed and quoted values, a duplicate, Cyrillic text, a key
    // from the second Dict section and a missing key. The section is given in lower case for both
    // sides.
    for (const char* key : {"Server", "DbFile", "Quoted", "Twice", "Name", "Later", "Missing"})
        EXPECT_EQ(ini::ReadIniString(body, QStringLiteral("dict"), QString::fromLatin1(key), QStringLiteral("def")),
                  onDisk.readString(QStringLiteral("dict"), QString::fromLatin1(key), QStringLiteral("def")))
            << key;
    // Empty bytes give the default, as a missing file does.
    EXPECT_EQ(ini::ReadIniString(QByteArray(), QStringLiteral("Dict"), QStringLiteral("Server"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(IniBytes, AUtf8ByteOrderMarkSwitchesTheEncoding)
{
    const QString message = QStringLiteral("Доступна версия «2.0»");
    // The same message, stored as UTF-8 after a byte order mark and as Windows-1251 without one,
    // must decode to the same QString.
    const QByteArray utf8 = "\xEF\xBB\xBF[Tessaro]\r\nMessage=" + message.toUtf8() + "\r\n";
    const QByteArray cp1251 = "[Tessaro]\r\nMessage=" + text::toCp1251(message) + "\r\n";
    EXPECT_EQ(ini::ReadIniString(utf8, QStringLiteral("Tessaro"), QStringLiteral("Message"), {}), message);
    EXPECT_EQ(ini::ReadIniString(cp1251, QStringLiteral("Tessaro"), QStringLiteral("Message"), {}), message);
}

} // namespace
