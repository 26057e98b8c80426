/*
 * Tests the stand-alone helpers of appUtil: INN check digits and validity, phone formatting,
 * file-name cleaning, program path and version lookup, and ClearDir with its refusal rules. The
 * ClearDir tests share a fixture that points the global DbFile and LogFile into a temporary tree
 * and makes its work folder current, so the folders the refusal guards are known paths. TearDown
 * puts all three back. The tests that count log lines call dropLogger first, so the refusals go to
 * this fixture's LogFile and each refused call adds exactly one line.
 */
#include "core/appUtil.h"
#include "tests/core/FreshLogger.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testing_support::TempDir;

TEST(Inn, CheckDigitsOfTenAndTwelveDigitNumbers)
{
    // The first argument picks which check digit to compute: digit 10 of a ten-digit number, or
    // digit 11 or 12 of a twelve-digit one. Each expected value is the digit that number actually
    // carries in that place.
    EXPECT_EQ(InnCheckDigit(10, QStringLiteral("1234567894")), 4);
    EXPECT_EQ(InnCheckDigit(11, QStringLiteral("123456789047")), 4);
    EXPECT_EQ(InnCheckDigit(12, QStringLiteral("123456789047")), 7);

    EXPECT_TRUE(IsValidInn(QStringLiteral("1234567894")));
    // Only the true last digit makes the ten-digit number valid. Each of the other nine digits is
    // tried and refused, and the streamed character names the one that failed.
    for (char last = '0'; last <= '9'; ++last) {
        if (last != '4') {
            EXPECT_FALSE(IsValidInn(QStringLiteral("123456789") + QChar(last))) << last;
        }
    }

    const struct {
        const char* number;
        bool valid;
    } cases[] = {
        {"123456789047", true},
        {"123456789057", false}, // eleventh digit wrong
        {"123456789048", false}, // twelfth digit wrong
        {"12345678904", false},  // 11 digits
        {"123456789", false},    // 9 digits
        {"12345678941234567894", false},
        {"", false},
        {"abcdefghijk", false}, // a length that is never converted
    };
    // Wrong lengths come back false rather than throwing, even for letters, as the eleven-letter
    // case shows. The length is therefore settled before any digit is read, and only 10 or 12
    // digits with matching check digits pass.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidInn(QString::fromLatin1(c.number)), c.valid) << c.number;
}

TEST(Inn, ANonDigitRaisesAConversionError)
{
    // Once the length is 10 or 12, a character that is not a digit raises AppError instead of
    // returning false. The third text has 12 characters, one of them a blank. A text too short for
    // the requested check digit also throws.
    EXPECT_THROW(IsValidInn(QStringLiteral("12345678a4")), AppError);
    EXPECT_THROW(IsValidInn(QStringLiteral("123456789x")), AppError);
    EXPECT_THROW(IsValidInn(QStringLiteral("1234567890 2")), AppError);
    EXPECT_THROW(InnCheckDigit(10, QStringLiteral("12")), AppError);
}

// Every result is either +7(XXX)XXX-XX-XX or empty. A leading 8 or 7 gives the same number as the
// bare ten digits, and an extension after the number does not shift the digits taken. With fewer
// than ten digits, each group that starts before the first digit reads from the first digit. For
// 12345, the last four digits give -23-45 and both three-digit groups read 123.
TEST(FormatPhoneTest, TakesTheLastTenDigitsOrRepeatsTheFirstOnes)
{
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"8 (999) 123-45-67", "+7(999)123-45-67"},
        {"89991234567", "+7(999)123-45-67"},
        {"9991234567", "+7(999)123-45-67"},
        {"7-999-123-45-67", "+7(999)123-45-67"},
        {"8 (999) 123-45-67 доб. 12", "+7(999)123-45-67"},
        {"1234567", "+7(123)123-45-67"}, // start positions below 1 count as 1
        {"12345", "+7(123)123-23-45"},
        {"1234", "+7(123)123-12-34"},
        {"123", ""},
        {"abc", ""},
        {"", ""},
        {"+7 999 123 45 67", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPhone(QString::fromUtf8(c.text)), QString::fromUtf8(c.formatted)) << c.text;
}

TEST(CleanFileNameTest, RemovesTheTableCharactersAndKeepsTheRest)
{
    // Quotes, semicolons, points, colons, both kinds of slash and * ? < > | are dropped with no
    // replacement, so their neighbours close up: 1/2\3 becomes 123. Cyrillic letters, blanks and №
    // are kept.
    EXPECT_EQ(CleanFileName(QStringLiteral("ООО \"Ромашка\"; г. Москва: 1/2\\3*?<>|")),
              QStringLiteral("ООО Ромашка г Москва 123"));
    EXPECT_EQ(CleanFileName(QStringLiteral("МБОУ СОШ № 5")), QStringLiteral("МБОУ СОШ № 5"));
}

// ProgramPath is the running test binary, which must carry version 1.0.0.1. An empty file without
// version information and a missing file both give an empty string rather than an error. The host
// name must be non-empty and at most 256 characters.
TEST(Programs, VersionAndComputerName)
{
    EXPECT_TRUE(QFileInfo(ProgramPath()).isExecutable());
    EXPECT_EQ(ProgramDir(), QFileInfo(ProgramPath()).absolutePath());
    EXPECT_EQ(GetFileVersion(ProgramPath()), QStringLiteral("1.0.0.1"));
    TempDir dir;
    QFile other(dir.file(QStringLiteral("other")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_EQ(GetFileVersion(other.fileName()), QString());
    EXPECT_EQ(GetFileVersion(dir.file(QStringLiteral("missing"))), QString());
    const QString host = GetComputerNameStr();
    EXPECT_FALSE(host.isEmpty());
    EXPECT_LE(host.size(), 256);
}

// ---- ClearDir ----

void touch(const QString& path)
{
    // Parent folders are created first so a file deep in the tree can be made in one call. The
    // single byte keeps the file from being empty.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// dir is built with the fixture, before SetUp runs, and is removed only when the fixture is
// destroyed after TearDown.
class ClearDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The work folder becomes current, so relative folders such as . and ./Temp resolve inside
        // the temporary tree. The previous current folder is kept so TearDown can restore it.
        previous = QDir::currentPath();
        QDir().mkpath(dir.file(QStringLiteral("work")));
        ASSERT_TRUE(QDir::setCurrent(dir.file(QStringLiteral("work"))));
        // DbFile and LogFile are program-wide. Saving them here and restoring them in TearDown
        // keeps this fixture's paths from reaching later tests. The database file itself is never
        // created: the refusal works from its path alone.
        savedDb = DbFile;
        savedLog = LogFile;
        DbFile = dir.file(QStringLiteral("db/data/Data.fdb"));
        LogFile = dir.file(QStringLiteral("logs/Tessaro.log"));
        // Only the logs folder is made, so the logger can open its file there when a refusal is
        // logged.
        QDir().mkpath(dir.file(QStringLiteral("logs")));
    }
    void TearDown() override
    {
        // The current folder lies inside dir, which is deleted after TearDown. Restoring the
        // previous folder first keeps later relative paths from pointing into a removed tree.
        QDir::setCurrent(previous);
        DbFile = savedDb;
        LogFile = savedLog;
    }

    TempDir dir;
    QString previous, savedDb, savedLog;
};

TEST_F(ClearDirTest, RefusesFoldersThatHoldTheProgramItsSettingsDataOrLog)
{
    // A folder is refused when it is blank, the root or the home folder, the current folder, or
    // when it holds or lies above the program, the database or the log. Paths are resolved before
    // comparing, so /.. counts as the root and a trailing slash changes nothing. A folder below
    // the database's folder, or an unrelated one, may be cleared.
    const struct {
        QString folder;
        bool refused;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("  "), true},
        {QStringLiteral("/"), true},
        {QStringLiteral("/.."), true},
        {QDir::homePath(), true},
        {QDir::homePath() + QStringLiteral("/"), true},
        {ProgramDir(), true},
        {ProgramDir() + QStringLiteral("/.."), true},
        {dir.path(), true},                                // above all three
        {dir.file(QStringLiteral("db")), true},            // above the database
        {dir.file(QStringLiteral("db/data")), true},       // the database's folder
        {dir.file(QStringLiteral("logs")), true},          // the log's folder
        {QStringLiteral("."), true},                       // the settings file's folder
        {dir.file(QStringLiteral("work")), true},
        {dir.file(QStringLiteral("db/data/sub")), false},  // below is fine
        {QStringLiteral("./Temp"), false},
        {dir.file(QStringLiteral("other")), false},
    };
    // ClearDirRefusal returns the reason as text. An empty string means the folder may be cleared.
    for (const auto& c : cases)
        EXPECT_EQ(!ClearDirRefusal(c.folder).isEmpty(), c.refused) << c.folder.toStdString();
}

// The system's own folders are refused, also through a link; a work folder
// below /tmp or /var/tmp is not.
TEST_F(ClearDirTest, RefusesTheSystemFolders)
{
    const struct {
        const char* folder;
        bool refused;
    } cases[] = {
        {"/etc", true},      {"/etc/ssl", true},  {"/usr", true},  {"/usr/local/share", true}, {"/var", true},
        {"/var/lib", true},  {"/boot", true},     {"/home", true}, {"/home/", true},           {"/tmp", true},
        {"/tmp/", true},     {"/tmp/..", true},   {"/var/tmp", true}, {"/proc/self", true},     {"/dev", true},
        {"/opt", true},      {"/root", true},     {"/bin", true},  {"/lib", true},
        {"/tmp/tessaro-work", false},             {"/var/tmp/tessaro-work", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!ClearDirRefusal(QString::fromLatin1(c.folder)).isEmpty(), c.refused) << c.folder;

    testing_support::dropLogger();
    // The link in the work folder points at /etc. Refusing ./etc-link shows that the target is
    // compared, not the link's own path. /etc/passwd still existing shows that nothing was removed
    // through it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), dir.file(QStringLiteral("work/etc-link"))));
    ClearDir(QStringLiteral("./etc-link"));
    ClearDir(QStringLiteral("/usr"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/etc/passwd")).exists());
    QFile log(LogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each refused call writes one line, so the two calls leave exactly two line feeds.
    EXPECT_EQ(log.readAll().count('\n'), 2);
}

TEST_F(ClearDirTest, ARefusedFolderKeepsItsFilesAndTheRefusalIsLogged)
{
    testing_support::dropLogger(); // a logger that opens this test's LogFile
    // Data.fdb is the file named by DbFile, and Tessaro.ini lies in the current folder. All three
    // files therefore sit in folders the refusal guards.
    touch(dir.file(QStringLiteral("db/data/Data.fdb")));
    touch(dir.file(QStringLiteral("db/data/other.txt")));
    touch(dir.file(QStringLiteral("work/Tessaro.ini")));
    // Through a symbolic link the database's folder is still recognised.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("db")), dir.file(QStringLiteral("alias"))));
    // Four refused calls: the database's folder, a link to its parent, the current folder and an
    // empty path. None removes a file, and each logs one line, hence the count of four below.
    for (const QString& folder : {dir.file(QStringLiteral("db/data")), dir.file(QStringLiteral("alias")),
                                  QStringLiteral("."), QString()}) {
        ClearDir(folder);
    }
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("db/data/Data.fdb"))));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("db/data/other.txt"))));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("work/Tessaro.ini"))));
    // LogFile must be unchanged so the count reads the file the refusals went to, not some
    // fallback place.
    ASSERT_EQ(LogFile, dir.file(QStringLiteral("logs/Tessaro.log")));
    QFile log(LogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 4);
}

TEST_F(ClearDirTest, EmptiesATreeWithoutFollowingLinks)
{
    // The tree mixes a hidden file, nested folders, an empty folder and three kinds of link: to a
    // folder outside, to a file outside, and to nothing.
    const QString target = dir.file(QStringLiteral("work/Temp"));
    const QString outside = dir.file(QStringLiteral("outside"));
    touch(outside + QStringLiteral("/keep.txt"));
    touch(outside + QStringLiteral("/keepfile"));
    touch(target + QStringLiteral("/a.txt"));
    touch(target + QStringLiteral("/.hidden"));
    touch(target + QStringLiteral("/sub/b.txt"));
    touch(target + QStringLiteral("/sub/deeper/c.txt"));
    QDir().mkpath(target + QStringLiteral("/empty"));
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/sub/linkToDir")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keepfile"), target + QStringLiteral("/linkToFile")));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("nowhere")), target + QStringLiteral("/broken")));

    // ./Temp resolves against the work folder made current in SetUp.
    ClearDir(QStringLiteral("./Temp"));

    // The folder itself survives, emptied of every entry, hidden and system ones included. The
    // outside files still existing show that the links were removed as links, not followed.
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keepfile")));
}

TEST_F(ClearDirTest, AMissingFolderIsNoError)
{
    // A folder that does not exist is neither created nor reported as an error.
    ClearDir(dir.file(QStringLiteral("missing")));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("missing"))));
}

} // namespace
