/*
 * Tests TLogger: how its single instance is handed out and forgotten, and how the first line of a
 * run moves the previous log aside under a name built from that log's DOS modification time. It
 * also checks how each message becomes one Windows-1251 line, and where the log goes when its
 * place cannot or must not be written. The fixture points the global LogFile at a temporary file,
 * and newRun gives each test a fresh logger as a new process would. setModified pins the old log's
 * time so the rotated name is predictable. The two fallback tests write the shared log folder
 * beside the program and take turns through a lock file.
 */
#include "core/appUtil.h"
#include "platform/text/Cp1251.h"
#include "tests/core/FreshLogger.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testing_support::TempDir;
using testing_support::readBytes;
using testing_support::writeBytes;

// The file is opened read-write because setFileTime acts on an open file.
void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// A new run: the logger of the previous one is gone (its file closed, as when
// that process ended).
TLogger* newRun()
{
    // The old log is moved aside only when the new logger writes its first line, not when it is
    // created.
    return testing_support::freshLogger();
}

class LoggerTest : public ::testing::Test {
protected:
    // LogFile is the program-wide path the logger opens, so every test starts from the temporary
    // file.
    void SetUp() override { LogFile = log; }

    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    TempDir dir;
    // Declared after dir, so the temporary folder exists when this path is built from it.
    const QString log = dir.file(QStringLiteral("Tessaro.log"));
    // 13 December 2026 08:25:14: DOS date 23949, time 17191.
    const QDateTime known{QDate(2026, 12, 13), QTime(8, 25, 14)};
};

TEST_F(LoggerTest, AccessInstanceRequests)
{
    // Instance creates the logger and sets the global Logger. For AccessInstance, requests 1 and 0
    // return the current logger. Request 2 forgets it and returns nullptr, after which 0 also
    // returns nullptr, and the next Instance call creates a new logger.
    TLogger* first = TLogger::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(Logger, nullptr);
    EXPECT_EQ(TLogger::AccessInstance(1), first);
    EXPECT_EQ(TLogger::AccessInstance(0), first);
    EXPECT_EQ(TLogger::AccessInstance(2), nullptr);
    EXPECT_EQ(TLogger::AccessInstance(0), nullptr);
    TLogger* second = TLogger::Instance();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(TLogger::AccessInstance(0), second);
    // Any other request, negative ones included, throws AppError whose message carries the number.
    for (const int bad : {3, -1}) {
        try {
            TLogger::AccessInstance(bad);
            FAIL() << "no exception for " << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Illegal request %1 in AccessInstance").arg(bad));
        }
    }
    // Forgotten, not freed: the forgotten logger is its caller's to free.
    if (Logger == first)
        Logger = second;
    delete first;
}

TEST_F(LoggerTest, TheFirstLineMovesThePreviousLogAsideUnderItsDosTime)
{
    writeBytes(log, "previous run\n");
    setModified(log, known);
    // The date and time are packed into one 32-bit number: 23949 × 65536 = 1569521664, plus 17191
    // gives 1569538855. The date is (46 << 9) + (12 << 5) + 13, for years since 1980, month and
    // day. The time is (8 << 11) + (25 << 5) + 7, for hours, minutes and half-seconds.
    EXPECT_EQ(TLogger::RotatedName(log), dir.file(QStringLiteral("1569538855_Tessaro.log")));
    // The old content is kept byte for byte under the new name, and the current log holds only
    // this run's line.
    newRun()->Log(QStringLiteral("started"));
    EXPECT_EQ(files(), QStringList({QStringLiteral("1569538855_Tessaro.log"), QStringLiteral("Tessaro.log")}));
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("1569538855_Tessaro.log"))), QByteArray("previous run\n"));
    EXPECT_TRUE(readBytes(log).endsWith(" : started\n"));
}

TEST_F(LoggerTest, DatesFrom2044OnAreNegativeAsSigned32Bit)
{
    writeBytes(log, "x");
    // From 2044 the year field reaches 64 and sets the top bit of the date, which becomes the sign
    // bit after the shift. Here 35874 × 65536 + 6275 = 2351044739, and subtracting 2^32 gives
    // −1943922557.
    setModified(log, QDateTime(QDate(2050, 1, 2), QTime(3, 4, 6)));
    // (70 << 9 | 1 << 5 | 2) << 16 | (3 << 11 | 4 << 5 | 3), as a signed 32-bit number.
    EXPECT_EQ(TLogger::RotatedName(log), dir.file(QStringLiteral("-1943922557_Tessaro.log")));
}

TEST_F(LoggerTest, TwoRunsInARow)
{
    newRun()->Log(QStringLiteral("first run"));
    // Pinning the time after the first run fixes the name its log is moved to when the second run
    // starts.
    setModified(log, known);
    EXPECT_EQ(files(), QStringList({QStringLiteral("Tessaro.log")}));
    TLogger* second = newRun();
    // Only the first line of a run moves the log. The second Log call appends, so the current file
    // ends with two lines.
    second->Log(QStringLiteral("second run"));
    second->Log(QStringLiteral("again"));
    EXPECT_EQ(files(), QStringList({QStringLiteral("1569538855_Tessaro.log"), QStringLiteral("Tessaro.log")}));
    const QByteArray old = readBytes(dir.file(QStringLiteral("1569538855_Tessaro.log")));
    EXPECT_TRUE(old.endsWith(" : first run\n"));
    EXPECT_EQ(old.count('\n'), 1);
    const QByteArray current = readBytes(log);
    EXPECT_EQ(current.count('\n'), 2);
    EXPECT_TRUE(current.contains(" : second run\n"));
    EXPECT_TRUE(current.endsWith(" : again\n"));
}

TEST_F(LoggerTest, ARunThatLogsNothingLeavesThePreviousLog)
{
    writeBytes(log, "previous run\n");
    setModified(log, known);
    // A run that never writes never rotates, so the previous log stays in place, unchanged.
    newRun();
    EXPECT_EQ(files(), QStringList({QStringLiteral("Tessaro.log")}));
    EXPECT_EQ(readBytes(log), QByteArray("previous run\n"));
}

TEST_F(LoggerTest, EachCallIsOneLineInWindows1251)
{
    TLogger* logger = newRun();
    struct Case {
        QString message;
        QString written;
    };
    // Line feeds become blanks and carriage returns are dropped, so CR LF yields one blank and x
    // CR y LF yields xy and a blank. An empty message still writes a line holding only the prefix.
    const Case cases[] = {
        {QStringLiteral("a\nb\nc"), QStringLiteral("a b c")},
        {QStringLiteral("a\r\nb\r\nc"), QStringLiteral("a b c")},
        {QStringLiteral("x\ry\n"), QStringLiteral("xy ")},
        {QStringLiteral("Ошибка: нет связи"), QStringLiteral("Ошибка: нет связи")},
        {QString(), QString()},
    };
    QByteArray expectedTail;
    for (const Case& c : cases) {
        logger->Log(c.message);
        // Only the part from " : " on is predictable. The expected tail is built as Windows-1251
        // bytes, the same encoding the file is written in.
        expectedTail += QByteArray(" : ") + text::toCp1251(c.written) + '\n';
    }
    const QByteArray bytes = readBytes(log);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 6); // five lines and the empty rest after the last LF
    EXPECT_FALSE(bytes.contains('\r'));
    // Prefix: the short date of the user's locale, a blank, the time.
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The date is escaped because short date formats may contain points, which the expression
    // would otherwise take as any character. The hour may have one or two digits.
    const QRegularExpression prefix(QStringLiteral("^") + QRegularExpression::escape(date)
                                    + QStringLiteral(" \\d{1,2}:\\d\\d:\\d\\d : "));
    QByteArray tails;
    // Each line is decoded only to match the prefix. Its tail is then cut from the raw bytes at
    // the match length, which works because Windows-1251 uses one byte per character.
    for (qsizetype i = 0; i < 5; ++i) {
        const QString line = text::fromCp1251(lines[i]);
        const auto m = prefix.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        tails += QByteArray(" : ") + lines[i].mid(m.capturedLength()) + '\n';
    }
    EXPECT_EQ(tails, expectedTail);
}

TEST_F(LoggerTest, AnOldLogThatCannotBeMovedIsAppendedTo)
{
    writeBytes(log, "previous run\n");
    setModified(log, known);
    // The rotated name is already taken. The logger does not overwrite that file and instead
    // appends the new line to the old log.
    writeBytes(dir.file(QStringLiteral("1569538855_Tessaro.log")), "taken\n"); // the rename target exists
    newRun()->Log(QStringLiteral("new"));
    const QByteArray bytes = readBytes(log);
    EXPECT_TRUE(bytes.startsWith("previous run\n"));
    EXPECT_TRUE(bytes.endsWith(" : new\n"));
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("1569538855_Tessaro.log"))), QByteArray("taken\n"));
}

TEST_F(LoggerTest, AnUnwritablePlaceFallsBackToTheLogFolderBesideTheProgram)
{
    const QString logDir = ProgramDir() + QStringLiteral("/log");
    // CTest runs each test as a process of its own: the tests that write the
    // shared log folder beside the program take turns.
    QLockFile turn(ProgramDir() + QStringLiteral("/log-folder-test.lock"));
    ASSERT_TRUE(turn.lock());
    // Recorded so the folder is removed afterwards only if this test created it.
    const bool hadLogDir = QDir(logDir).exists();
    // The folder named here does not exist. The logger does not create it, and it rewrites LogFile
    // to the fallback path, which the checks below read.
    LogFile = dir.file(QStringLiteral("no such folder/Tessaro.log"));
    newRun()->Log(QStringLiteral("fallback line"));
    EXPECT_EQ(LogFile, logDir + QStringLiteral("/Tessaro.log"));
    EXPECT_TRUE(readBytes(LogFile).endsWith(" : fallback line\n"));
    EXPECT_FALSE(QDir(dir.file(QStringLiteral("no such folder"))).exists());
    if (!hadLogDir)
        QDir(logDir).removeRecursively();
}

// A LogFile naming the database, the settings file or a symbolic link is neither
// moved aside nor written: the log falls back to the log folder beside the
// program, as for a place that cannot be written.
TEST_F(LoggerTest, ALogNamingTheDatabaseTheSettingsOrALinkFallsBack)
{
    const QString logDir = ProgramDir() + QStringLiteral("/log");
    // CTest runs each test as a process of its own: the tests that write the
    // shared log folder beside the program take turns.
    QLockFile turn(ProgramDir() + QStringLiteral("/log-folder-test.lock"));
    ASSERT_TRUE(turn.lock());
    const bool hadLogDir = QDir(logDir).exists();
    const QString savedDb = DbFile, previous = QDir::currentPath();
    // dir becomes current so the relative name Tessaro.ini in the cases resolves to the file
    // written there.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    DbFile = dir.file(QStringLiteral("Data.fdb"));
    writeBytes(DbFile, "database");
    writeBytes(dir.file(QStringLiteral("Tessaro.ini")), "[Log]\n");
    writeBytes(dir.file(QStringLiteral("target.txt")), "target");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("target.txt")), dir.file(QStringLiteral("link.log"))));
    // One link points at an ordinary file, the other at the database.
    ASSERT_TRUE(QFile::link(DbFile, dir.file(QStringLiteral("db.log"))));
    // The cases are: the database path, the same path spelt through a missing sub folder and ..,
    // the settings file by relative name, and the two links. The second case shows that .. is
    // resolved without the folder having to exist.
    const QString cases[] = {
        DbFile,
        dir.file(QStringLiteral("./sub/../Data.fdb")),
        QStringLiteral("Tessaro.ini"),
        dir.file(QStringLiteral("link.log")),
        dir.file(QStringLiteral("db.log")),
    };
    for (const QString& c : cases) {
        SCOPED_TRACE(c.toStdString());
        // LogFile is set again on each pass because the previous run rewrote it to the fallback
        // path.
        LogFile = c;
        newRun()->Log(QStringLiteral("fallback line"));
        EXPECT_EQ(LogFile, logDir + QStringLiteral("/Tessaro.log"));
        EXPECT_TRUE(readBytes(LogFile).endsWith(" : fallback line\n"));
    }
    // The protected files are unchanged and no rotated copy appeared in dir, so nothing was moved
    // aside or written there.
    EXPECT_EQ(readBytes(DbFile), QByteArray("database"));
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("Tessaro.ini"))), QByteArray("[Log]\n"));
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("target.txt"))), QByteArray("target"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("link.log"))).isSymLink());
    EXPECT_EQ(files(), QStringList({QStringLiteral("Data.fdb"), QStringLiteral("Tessaro.ini"), QStringLiteral("db.log"),
                                    QStringLiteral("link.log"), QStringLiteral("target.txt")}));
    QDir::setCurrent(previous);
    DbFile = savedDb;
    // The current logger holds the fallback path. It is dropped so that a later test opens its own
    // LogFile.
    testing_support::dropLogger();
    if (!hadLogDir)
        QDir(logDir).removeRecursively();
}

} // namespace
