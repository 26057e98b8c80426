/*
 * Tests for LoadConfig and SaveConfig, which read and write the settings file "./Tessaro.ini" and
 * the global settings variables (Server, SchemaId, OrgId and the rest). ConfigTest moves the
 * process into a temporary folder so the relative name resolves there, and each test writes the
 * file's raw bytes before calling anything. The usual order is: write the file, call LoadConfig,
 * change globals, call SaveConfig, then read back bytes or reload. Globals are shared process
 * state, so failure tests set them to marker values first and check afterwards that nothing
 * changed.
 */
#include "core/appUtil.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1251.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Encodes text as Windows-1251 bytes, so the Cyrillic in the test files and in the expected bytes
// is in the single-byte encoding the settings file is compared in.
QByteArray cp(const QString& s) { return text::toCp1251(s); }

using testing_support::readBytes;
using testing_support::writeBytes;

// Runs the test inside a temporary working directory, where "./Tessaro.ini" lives.
class ConfigTest : public ::testing::Test {
protected:
    // Changing the working directory is what points "./Tessaro.ini" into the temporary folder; the
    // ASSERT stops the test before any call could touch a settings file in the real working
    // directory.
    void SetUp() override
    {
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    // The working directory is process-wide, so it must be restored or the next test's SetUp would
    // save the temporary folder as the one to return to.
    void TearDown() override { QDir::setCurrent(previous); }

    // Raw bytes are written and read unchanged, so CRLF line ends and the encoding are exactly
    // those given.
    void writeIni(const QByteArray& bytes) { writeBytes(dir.file(QStringLiteral("Tessaro.ini")), bytes); }
    QByteArray iniBytes() const { return readBytes(dir.file(QStringLiteral("Tessaro.ini"))); }

    testing_support::TempDir dir;
    QString previous;
};

TEST_F(ConfigTest, AMissingFileRaisesAndChangesNothing)
{
    // Marker values that differ from the defaults; the checks after the loop prove the failing
    // calls left the globals alone.
    SchemaId = 1;
    Server = QStringLiteral("kept");
    // LoadConfig and SaveConfig must both raise the same missing-file message; the loop calls each
    // through a function pointer.
    for (const auto& call : {&LoadConfig, &SaveConfig}) {
        try {
            call();
            FAIL() << "no exception";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Не найден файл настроек (./Tessaro.ini)!!!"));
        }
    }
    EXPECT_EQ(SchemaId, 1);
    EXPECT_EQ(Server, QStringLiteral("kept"));
    // SaveConfig does not create the file when it is missing.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Tessaro.ini"))));
}

// A settings file larger than any real one is refused with a word on why, and
// nothing is taken from it.
TEST_F(ConfigTest, ASettingsFileLargerThanAnyRealOneIsRefused)
{
    writeIni("[Dict]\r\nServer=big\r\n");
    QFile f(dir.file(QStringLiteral("Tessaro.ini")));
    // The content starts with a valid section and key, so only the size, one byte past
    // ini::MaxIniFileBytes, can cause the refusal; resize pads the rest with zero bytes.
    ASSERT_TRUE(f.resize(ini::MaxIniFileBytes + 1));
    Server = QStringLiteral("kept");
    try {
        LoadConfig();
        FAIL() << "no exception";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Файл настроек не прочитан: "))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("слишком большой"))) << e.message().toStdString();
    }
    EXPECT_EQ(Server, QStringLiteral("kept"));
}

// A settings name that is there but is no file (a folder, a pipe, a device) is
// not "missing": reading and saving say what it is, and nothing changes.
TEST_F(ConfigTest, ASettingsNameThatIsNoFileSaysWhatItIs)
{
    const QString path = dir.file(QStringLiteral("Tessaro.ini"));
    // Each case makes a different non-file at the settings path; the device case is a symbolic
    // link to /dev/null, so the name resolves to a character device.
    struct Case {
        const char* name;
        std::function<bool()> make;
        std::function<void()> unmake;
    } cases[] = {
        {"folder", [&] { return QDir().mkdir(path); }, [&] { QDir().rmdir(path); }},
        {"pipe", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         [&] { QFile::remove(path); }},
        {"device", [&] { return QFile::link(QStringLiteral("/dev/null"), path); }, [&] { QFile::remove(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // If the kind cannot be made here, the loop stops rather than testing a plain missing
        // file.
        ASSERT_TRUE(c.make());
        Server = QStringLiteral("kept");
        SchemaId = 1;
        for (const auto& call : {&LoadConfig, &SaveConfig}) {
            try {
                call();
                // ADD_FAILURE rather than FAIL, so the other call still runs and unmake still
                // clears the path for the next case.
                ADD_FAILURE() << "no exception";
            } catch (const AppError& e) {
                EXPECT_FALSE(e.message().startsWith(QStringLiteral("Не найден файл настроек"))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("это не файл, а устройство, канал или папка")))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("./Tessaro.ini"))) << e.message().toStdString();
            }
        }
        EXPECT_EQ(Server, QStringLiteral("kept"));
        EXPECT_EQ(SchemaId, 1);
        // The path must be empty again, or the next case's make would fail on the leftover folder,
        // pipe or link.
        c.unmake();
    }
}

TEST_F(ConfigTest, AFileWithOnlyDictYieldsEveryDefault)
{
    writeIni("[Dict]\r\n");
    // Cleared beforehand so the check of 100 below proves LoadConfig sets DefaultOOScale.
    DefaultOOScale = 0;
    LoadConfig();
    const QFileInfo program(ProgramPath());
    // The expected log name is the program name plus ".log"; with no dot in the name, the check
    // does not depend on how an existing suffix would be handled.
    ASSERT_FALSE(program.fileName().contains(u'.'));
    EXPECT_EQ(LogFile, ProgramDir() + u'/' + program.fileName() + QStringLiteral(".log"));
    EXPECT_EQ(Server, QString());
    EXPECT_EQ(DbFile, ProgramDir() + QStringLiteral("/data/Data.fdb"));
    EXPECT_EQ(LoadDictDataFile, QString());
    EXPECT_EQ(TmpDir, QStringLiteral("./Temp"));
    EXPECT_EQ(BkpDir, QStringLiteral("./Backup"));
    EXPECT_EQ(OutSchemaFile, QStringLiteral("./templates/passport.xsd"));
    EXPECT_EQ(OutXmlFile, QStringLiteral("./out/export.xml"));
    EXPECT_EQ(OutPackFile, QStringLiteral("./out/export.vx"));
    EXPECT_EQ(SchemaId, 6805);
    EXPECT_EQ(SocSystemId, -1);
    EXPECT_EQ(FontInc, 0);
    // The default year is the previous calendar year but never below 2012; a current year of 2012
    // gives max(2011, 2012) = 2012.
    EXPECT_EQ(PresentYear, std::max(QDate::currentDate().year() - 1, 2012));
    EXPECT_EQ(OrgId, -1);
    EXPECT_EQ(PassportId, -1);
    EXPECT_EQ(ReportViewerType, QStringLiteral("MS Excel"));
    EXPECT_EQ(OOScale, 100);
    EXPECT_EQ(DefaultOOScale, 100);
    EXPECT_FALSE(UpdateServCheck);
    EXPECT_EQ(UpdateServURI, QString());
    EXPECT_EQ(UpdateServPort, 80);
    EXPECT_FALSE(UpdateServIsProxy);
    EXPECT_EQ(UpdateServProxyURI, QString());
    EXPECT_EQ(UpdateServProxyPort, 8080);
    EXPECT_FALSE(UpdateServProxyBaseAuth);
    EXPECT_EQ(UpdateServProxyUser, QString());
    EXPECT_EQ(UpdateServProxyPass, QString());
    EXPECT_EQ(DbAdminPass, QStringLiteral("plumbwick"));
    EXPECT_EQ(UpdateServCryptPhrase, QStringLiteral("qR!&@tZ7^"));
    EXPECT_EQ(ExchangePass, QStringLiteral("Kw719Ve#3"));
}

// Every key with a value that differs from its default, Cyrillic where it is text.
const QByteArray FullFile = cp(QStringLiteral(
    "; рабочие настройки\r\n"
    "[Log]\r\nLogFile=/var/журнал/Tessaro.log\r\n"
    "[Dict]\r\nServer=сервер\r\nDbFile=/данные/Data.fdb\r\nLoadDictDataFile=/данные/dict.xml\r\n"
    "DbAdminPass=секрет\r\n"
    "[Data]\r\nTmpDir=./Врем\r\nBkpDir=./Копии\r\nOutSchemaFile=s.xsd\r\nOutXmlFile=x.xml\r\nOutPackFile=p.vx\r\n"
    "ExchangePass=обмен\r\n"
    "\r\n"
    "[Common]\r\nSchemaId=7\r\nSocSystemId=3\r\nFontInc=2\r\nPresentYear=2020\r\nReportViewerType=OO Calc\r\n"
    "OOScale=75\r\n"
    "[Passport]\r\nOrgId=15\r\n"
    "[UpdateSrv]\r\nUpdateServCheck=1\r\nUpdateServURI=http://обновления/\r\nUpdateServPort=81\r\n"
    "UpdateServIsProxy=1\r\nUpdateServProxyURI=прокси\r\nUpdateServProxyPort=3128\r\n"
    "UpdateServProxyBaseAuth=1\r\nUpdateServProxyUser=ABCD\r\nUpdateServProxyPass=EF01\r\n"
    "UpdateServCryptPhrase=фраза\r\n"));

TEST_F(ConfigTest, ReadsEveryKeyOfTheFile)
{
    writeIni(FullFile);
    LoadConfig();
    EXPECT_EQ(LogFile, QStringLiteral("/var/журнал/Tessaro.log"));
    EXPECT_EQ(Server, QStringLiteral("сервер"));
    EXPECT_EQ(DbFile, QStringLiteral("/данные/Data.fdb"));
    EXPECT_EQ(LoadDictDataFile, QStringLiteral("/данные/dict.xml"));
    EXPECT_EQ(TmpDir, QStringLiteral("./Врем"));
    EXPECT_EQ(BkpDir, QStringLiteral("./Копии"));
    EXPECT_EQ(OutSchemaFile, QStringLiteral("s.xsd"));
    EXPECT_EQ(OutXmlFile, QStringLiteral("x.xml"));
    EXPECT_EQ(OutPackFile, QStringLiteral("p.vx"));
    EXPECT_EQ(SchemaId, 7);
    EXPECT_EQ(SocSystemId, 3);
    EXPECT_EQ(FontInc, 2);
    EXPECT_EQ(PresentYear, 2020);
    EXPECT_EQ(OrgId, 15);
    // FullFile has no PassportId key; LoadConfig gives it the value read for OrgId.
    EXPECT_EQ(PassportId, 15);
    EXPECT_EQ(ReportViewerType, QStringLiteral("OO Calc"));
    EXPECT_EQ(OOScale, 75);
    // OOScale=75 in the file does not change DefaultOOScale, which stays 100.
    EXPECT_EQ(DefaultOOScale, 100);
    EXPECT_TRUE(UpdateServCheck);
    EXPECT_EQ(UpdateServURI, QStringLiteral("http://обновления/"));
    EXPECT_EQ(UpdateServPort, 81);
    EXPECT_TRUE(UpdateServIsProxy);
    EXPECT_EQ(UpdateServProxyURI, QStringLiteral("прокси"));
    EXPECT_EQ(UpdateServProxyPort, 3128);
    EXPECT_TRUE(UpdateServProxyBaseAuth);
    EXPECT_EQ(UpdateServProxyUser, QStringLiteral("ABCD"));
    EXPECT_EQ(UpdateServProxyPass, QStringLiteral("EF01"));
    EXPECT_EQ(DbAdminPass, QStringLiteral("секрет"));
    EXPECT_EQ(UpdateServCryptPhrase, QStringLiteral("фраза"));
    EXPECT_EQ(ExchangePass, QStringLiteral("обмен"));
}

TEST_F(ConfigTest, EmptyAndMalformedValues)
{
    // Each case is one line under one section; holds checks only the global that line names, and
    // what says why the value is expected.
    struct Case {
        const char* section;
        const char* line;
        std::function<bool()> holds;
        const char* what;
    };
    // Computed once: the default database path is relative to the program folder, not the working
    // directory.
    const QString programDb = ProgramDir() + QStringLiteral("/data/Data.fdb");
    const Case cases[] = {
        {"Dict", "DbFile=", [&] { return DbFile == programDb; }, "empty DbFile takes the default"},
        {"Dict", "Server=", [] { return Server.isEmpty(); }, "empty Server stays empty"},
        {"Dict", "Server= ", [] { return Server.isEmpty(); }, "a blank value reads as empty"},
        {"Data", "TmpDir=", [] { return TmpDir.isEmpty(); }, "empty text key reads as empty"},
        {"Dict", "DbAdminPass=", [] { return DbAdminPass.isEmpty(); }, "empty password reads as empty"},
        {"Common", "SchemaId=", [] { return SchemaId == 6805; }, "empty integer takes the default"},
        {"Common", "SchemaId=abc", [] { return SchemaId == 6805; }, "non-numeric integer takes the default"},
        {"Common", "SocSystemId=1.5", [] { return SocSystemId == -1; }, "a fraction takes the default"},
        {"Common", "FontInc=99999999999", [] { return FontInc == 0; }, "out of range takes the default"},
        {"Common", "PresentYear=2005", [] { return PresentYear == 2012; }, "a year below 2012 becomes 2012"},
        {"Common", "PresentYear=x", [] { return PresentYear == std::max(QDate::currentDate().year() - 1, 2012); },
         "a malformed year takes the previous year"},
        {"Common", "OOScale=-5", [] { return OOScale == -5; }, "negative integers are whole numbers"},
        {"UpdateSrv", "UpdateServCheck=yes", [] { return !UpdateServCheck; }, "yes is not a number: false"},
        {"UpdateSrv", "UpdateServCheck=2", [] { return UpdateServCheck; }, "any integer but 0 is true"},
        {"UpdateSrv", "UpdateServIsProxy=0", [] { return !UpdateServIsProxy; }, "0 is false"},
        {"UpdateSrv", "UpdateServPort=", [] { return UpdateServPort == 80; }, "empty port takes the default"},
    };
    // Each pass overwrites the whole file, so every case reads a file holding only its own line
    // and never the previous case's.
    for (const Case& c : cases) {
        // Section header and key line use CRLF, as FullFile does.
        writeIni(QByteArray("[") + c.section + "]\r\n" + c.line + "\r\n");
        LoadConfig();
        EXPECT_TRUE(c.holds()) << c.what << " (" << c.line << ")";
    }
}

TEST_F(ConfigTest, SaveWritesOnlyItsOwnKeysAndKeepsEverythingElseByteForByte)
{
    writeIni(FullFile);
    LoadConfig();
    // Values that SaveConfig must not write back.
    Server = QStringLiteral("other");
    DbFile = QStringLiteral("/other.fdb");
    LoadDictDataFile = QStringLiteral("/other.xml");
    OutSchemaFile = OutXmlFile = OutPackFile = QStringLiteral("other");
    OOScale = 50;
    DbAdminPass = UpdateServCryptPhrase = ExchangePass = QStringLiteral("other");
    // PassportId belongs to the group SaveConfig leaves out, even though OrgId, which it follows
    // on load, is written.
    PassportId = 99;
    // Values that it writes.
    SchemaId = 8;
    SocSystemId = -1;
    PresentYear = 2030;
    ReportViewerType = QStringLiteral("MS Excel");
    FontInc = 0;
    OrgId = 16;
    LogFile = QStringLiteral("/журналы/Tessaro.log");
    TmpDir = QStringLiteral("./Временные");
    BkpDir = QStringLiteral("./Архив");
    UpdateServCheck = false;
    UpdateServURI = QStringLiteral("http://новый/");
    UpdateServPort = 8081;
    UpdateServIsProxy = false;
    UpdateServProxyURI = QString();
    UpdateServProxyPort = 8080;
    UpdateServProxyBaseAuth = false;
    UpdateServProxyUser = QStringLiteral("1234");
    UpdateServProxyPass = QStringLiteral("5678");
    SaveConfig();

    // The expected bytes start from the original file and each change swaps exactly one whole
    // line, so the comment line, the blank line and every unwritten key must come back byte for
    // byte.
    QByteArray expected = FullFile;
    const auto change = [&](const char* from, const QString& to) {
        const QByteArray f = cp(QString::fromUtf8(from) + QStringLiteral("\r\n"));
        // The old line must occur exactly once, or replace would alter more than the one key; an
        // ASSERT here only returns from the lambda, not from the test.
        ASSERT_EQ(expected.count(f), 1) << from;
        expected.replace(f, cp(to + QStringLiteral("\r\n")));
    };
    change("LogFile=/var/журнал/Tessaro.log", QStringLiteral("LogFile=/журналы/Tessaro.log"));
    change("TmpDir=./Врем", QStringLiteral("TmpDir=./Временные"));
    change("BkpDir=./Копии", QStringLiteral("BkpDir=./Архив"));
    change("SchemaId=7", QStringLiteral("SchemaId=8"));
    change("SocSystemId=3", QStringLiteral("SocSystemId=-1"));
    change("FontInc=2", QStringLiteral("FontInc=0"));
    change("PresentYear=2020", QStringLiteral("PresentYear=2030"));
    change("ReportViewerType=OO Calc", QStringLiteral("ReportViewerType=MS Excel"));
    change("OrgId=15", QStringLiteral("OrgId=16"));
    change("UpdateServCheck=1", QStringLiteral("UpdateServCheck=0"));
    change("UpdateServURI=http://обновления/", QStringLiteral("UpdateServURI=http://новый/"));
    change("UpdateServPort=81", QStringLiteral("UpdateServPort=8081"));
    change("UpdateServIsProxy=1", QStringLiteral("UpdateServIsProxy=0"));
    // An empty value is written as the key and "=" with nothing after it.
    change("UpdateServProxyURI=прокси", QStringLiteral("UpdateServProxyURI="));
    change("UpdateServProxyPort=3128", QStringLiteral("UpdateServProxyPort=8080"));
    change("UpdateServProxyBaseAuth=1", QStringLiteral("UpdateServProxyBaseAuth=0"));
    change("UpdateServProxyUser=ABCD", QStringLiteral("UpdateServProxyUser=1234"));
    change("UpdateServProxyPass=EF01", QStringLiteral("UpdateServProxyPass=5678"));
    // Compared as std::string so a mismatch prints both whole files.
    EXPECT_EQ(iniBytes().toStdString(), expected.toStdString());
}

TEST_F(ConfigTest, SaveAddsMissingKeysAndSectionsAndLoadReadsThemBack)
{
    // OOScale sits under [Dict] here, and the check below shows SaveConfig keeps that line where
    // it is.
    writeIni(cp(QStringLiteral("[Dict]\r\nServer=сервер\r\nOOScale=1\r\n")));
    LoadConfig();
    SchemaId = 11;
    OrgId = 12;
    UpdateServProxyPass = QStringLiteral("зашифровано");
    UpdateServIsProxy = true;
    SaveConfig();
    const QByteArray bytes = iniBytes();
    // Missing sections and keys are appended after the existing lines; [Common] with SchemaId
    // comes first, and only that start is checked.
    EXPECT_TRUE(bytes.startsWith(cp(QStringLiteral("[Dict]\r\nServer=сервер\r\nOOScale=1\r\n[Common]\r\nSchemaId=11\r\n"))));
    // Cleared so the values after the reload can only have come from the saved file.
    SchemaId = OrgId = 0;
    UpdateServProxyPass.clear();
    UpdateServIsProxy = false;
    LoadConfig();
    EXPECT_EQ(SchemaId, 11);
    EXPECT_EQ(OrgId, 12);
    // PassportId again follows OrgId on load.
    EXPECT_EQ(PassportId, 12);
    EXPECT_EQ(UpdateServProxyPass, QStringLiteral("зашифровано"));
    // A true flag written as a number reads back as true.
    EXPECT_TRUE(UpdateServIsProxy);
    EXPECT_EQ(Server, QStringLiteral("сервер"));
}

} // namespace
