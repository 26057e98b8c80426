// The exchange archive over 7-Zip: what it writes, how it lists and extracts, and
// the archives it refuses (made with 7-Zip itself).
#include "register/ExchangeArchive.h"
#include "SevenZipTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::readFile;
using testing_support::sevenZip;
using testing_support::ToolRun;
using testing_support::writeFile;

// Each code is 32 upper-case hex digits, the only form a passport folder name may take (the
// refusal test below rejects lower case, 31 or 33 digits and a non-hex letter); kPass is the
// password most tests write with and type into 7-Zip on standard input.
const QString kA = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kB = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
const QString kC = QStringLiteral("00000000000000000000000000000001");
const QString kPass = QStringLiteral("Kw719Ve#3");

// The body mixes Cyrillic, quotes, a backslash, '<' and an entity; tests compare extracted files
// with it byte for byte and use its UTF-8 size as the expected entry size.
QByteArray passportXml(const QString& code)
{
    return QStringLiteral("<PASSPORT PassportUUID=\"%1\" Name=\"ООО «Ромашка» ' \\\" < &amp;\"/>").arg(code).toUtf8();
}

// Each test gets its own temporary folder with a "work" subfolder holding passport folders;
// archives and destinations sit beside "work", not inside it.
class ExchangeArchiveTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // setProgram is static and shared by every test, and some tests point it at a missing
        // program, so it is set back to 7zz here and again in TearDown.
        ExchangeArchive::setProgram(QStringLiteral("7zz"));
        work = tmp.filePath(QStringLiteral("work"));
        QDir().mkpath(work);
    }
    void TearDown() override { ExchangeArchive::setProgram(QStringLiteral("7zz")); }

    // Writes work/<code>/Passport.xml and returns the code, so a call can stand inline in the
    // folder list handed to write.
    QString passportFolder(const QString& code)
    {
        writeFile(work + QLatin1Char('/') + code + QStringLiteral("/Passport.xml"), passportXml(code));
        return code;
    }
    QString path(const QString& name) const { return tmp.filePath(name); }

    QTemporaryDir tmp;
    QString work;
};

// A written archive must be 7z, non-solid, stored without compression and AES-encrypted per file,
// while its headers stay readable so that listing needs no password.
TEST_F(ExchangeArchiveTest, WritesStoredUnsolidEncryptedFilesListedWithoutPassword)
{
    const QString z = path(QStringLiteral("out.z"));
    ExchangeArchive(kPass).write(z, work, {passportFolder(kA), passportFolder(kB)});

    // Another object without the right password still lists the names.
    const QList<ExchangeArchive::Entry> entries = ExchangeArchive(QStringLiteral("wrong")).list(z);
    // Only the two Passport.xml files are listed; the folders they sit in give no entry.
    ASSERT_EQ(entries.size(), 2); // no folder entries
    QStringList names;
    for (const auto& e : entries) {
        names << e.path;
        EXPECT_TRUE(e.encrypted) << e.path.toStdString();
        EXPECT_EQ(e.kind, ExchangeArchive::Kind::File);
        // left(32) recovers the code from "<code>/Passport.xml", so each listed size is checked
        // against the body written for that code.
        EXPECT_EQ(e.size, passportXml(e.path.left(32)).size());
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{kA + QStringLiteral("/Passport.xml"), kB + QStringLiteral("/Passport.xml")}));

    // -slt prints one "Method =" line for the archive and one per file, so three "Copy 7zAES"
    // lines mean both files are stored and encrypted.
    const ToolRun l = sevenZip({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-t7z"), z});
    EXPECT_EQ(l.code, 0) << l.output.toStdString();
    EXPECT_TRUE(l.output.contains(QStringLiteral("Type = 7z")));
    EXPECT_TRUE(l.output.contains(QStringLiteral("Solid = -")));
    EXPECT_EQ(l.output.count(QStringLiteral("Method = Copy 7zAES")), 3); // the archive and both files
    EXPECT_EQ(l.output.count(QStringLiteral("Encrypted = +")), 2);

    // The third argument is fed to 7-Zip as the typed password; the test fails with a wrong one
    // and passes with kPass, proving the contents are encrypted with it.
    const ToolRun wrong = sevenZip({QStringLiteral("t"), QStringLiteral("-t7z"), z}, {}, "wrong\n");
    EXPECT_NE(wrong.code, 0);
    const ToolRun right = sevenZip({QStringLiteral("t"), QStringLiteral("-t7z"), z}, {}, kPass.toUtf8() + '\n');
    EXPECT_EQ(right.code, 0) << right.output.toStdString();
}

// A second write to the same path must drop the first archive's entries (written under another
// password) rather than update the archive.
TEST_F(ExchangeArchiveTest, ReplacesAnExistingArchiveInsteadOfAddingToIt)
{
    const QString z = path(QStringLiteral("out.z"));
    ExchangeArchive(QStringLiteral("first")).write(z, work, {passportFolder(kA), passportFolder(kB)});
    QDir(work + QLatin1Char('/') + kA).removeRecursively();
    QDir(work + QLatin1Char('/') + kB).removeRecursively();
    ExchangeArchive(kPass).write(z, work, {passportFolder(kC)});

    const auto entries = ExchangeArchive(kPass).list(z);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].path, kC + QStringLiteral("/Passport.xml"));
    // Nothing left beside the target.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              (QStringList{QStringLiteral("out.z"), QStringLiteral("work")}));
}

// Folders are written as B then A, yet extract must return A then B, so the returned codes are
// sorted rather than in write order.
TEST_F(ExchangeArchiveTest, ExtractsWhatWasWrittenWithACyrillicPassword)
{
    const QString pass = QStringLiteral("Пароль обмена №1");
    const QString z = path(QStringLiteral("out.z"));
    ExchangeArchive(pass).write(z, work, {passportFolder(kB), passportFolder(kA)});

    const QString dest = path(QStringLiteral("dest"));
    const QStringList codes = ExchangeArchive(pass).extract(z, dest);
    EXPECT_EQ(codes, (QStringList{kA, kB}));
    for (const QString& code : codes)
        EXPECT_EQ(readFile(dest + QLatin1Char('/') + code + QStringLiteral("/Passport.xml")), passportXml(code));

    // 7-Zip alone opens it with the same password typed in.
    const ToolRun t = sevenZip({QStringLiteral("t"), QStringLiteral("-t7z"), z}, {}, pass.toUtf8() + '\n');
    EXPECT_EQ(t.code, 0) << t.output.toStdString();
}

// With the program pointed at a missing file, a bad name that reached 7-Zip would give the
// missing-program message instead of the folder-name one.
TEST_F(ExchangeArchiveTest, RefusesACodeThatIsNot32UpperCaseHexDigitsBefore7ZipRuns)
{
    passportFolder(kA);
    // Were 7-Zip started, the message would be the one of a missing program.
    ExchangeArchive::setProgram(tmp.filePath(QStringLiteral("no-such-7zz")));
    const QString z = path(QStringLiteral("out.z"));
    // The bad names cover a switch, a list file, a path leaving "work", lower case, too short, too
    // long, a wildcard and a non-hex digit.
    for (const QString& bad : {QStringLiteral("-sdel"), QStringLiteral("@list"), QStringLiteral("../") + kA.left(29),
                               kA.toLower(), kA.left(31), kA + QStringLiteral("0"), QStringLiteral("*"),
                               kA.left(31) + QStringLiteral("G")}) {
        try {
            // A valid code comes first, so the check must cover every folder in the list, not only
            // the first.
            ExchangeArchive(kPass).write(z, work, {kA, bad});
            ADD_FAILURE() << bad.toStdString();
        } catch (const ExchangeArchiveError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Недопустимое имя папки паспорта"))) << e.what();
        }
    }
    // A refused name must leave no archive behind, not even a partial one.
    EXPECT_FALSE(QFileInfo::exists(z));
}

TEST_F(ExchangeArchiveTest, AMissingProgramGivesAClearMessage)
{
    const QString z = path(QStringLiteral("out.z"));
    ExchangeArchive::setProgram(tmp.filePath(QStringLiteral("no-such-7zz")));
    try {
        ExchangeArchive(kPass).write(z, work, {passportFolder(kA)});
        FAIL();
    } catch (const ExchangeArchiveError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Не удалось запустить программу архивации 7-Zip"))) << e.what();
    }
    // A failed start must not leave an output file either.
    EXPECT_FALSE(QFileInfo::exists(z));
}

// Each case builds a bad archive with 7-Zip; the extraction must be refused with
// the message and leave nothing in the folder or outside it.
struct HostileCase {
    // Shown by SCOPED_TRACE so a failure names its case.
    const char* name;
    // Builds the archive inside the fixture, may use the "outside" folder as a target, and returns
    // the archive path.
    std::function<QString(ExchangeArchiveTest&, const QString& outside)> make;
    // A fragment that the refusal message must contain.
    QString message;
};

TEST_F(ExchangeArchiveTest, RefusesHostileArchives)
{
    // Builds a mixed archive: a first run adds kA's Passport.xml stored (-mx0) and encrypted with
    // kPass, a second run appends the hostile entries from dir with the extra switches and no
    // password.
    const auto packGood = [](ExchangeArchiveTest& t, const QString& z, const QStringList& extra,
                             const QStringList& files, const QString& dir) {
        t.passportFolder(kA);
        ToolRun r = sevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx0"),
                                     QStringLiteral("-p"), QStringLiteral("--"), z,
                                     kA + QStringLiteral("/Passport.xml")},
                         t.work, kPass.toUtf8() + '\n');
        EXPECT_EQ(r.code, 0) << r.output.toStdString();
        // This run gets no standard input, so the appended entries are not encrypted.
        r = sevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx0")} + extra +
                         QStringList{QStringLiteral("--"), z} + files,
                     dir);
        EXPECT_EQ(r.code, 0) << r.output.toStdString();
        return z;
    };
    const QList<HostileCase> cases{
        {"absolute name",
         [&](ExchangeArchiveTest& t, const QString& outside) {
             // -spf keeps the full path, so the entry name is absolute; the source is removed
             // afterwards so that "outside" starts empty and any file extraction writes there is
             // caught at the end.
             writeFile(outside + QStringLiteral("/abs.txt"), "x");
             const QString z = packGood(t, t.path(QStringLiteral("abs.z")), {QStringLiteral("-spf")},
                                        {outside + QStringLiteral("/abs.txt")}, t.work);
             QFile::remove(outside + QStringLiteral("/abs.txt"));
             return z;
         },
         QStringLiteral("абсолютное имя")},
        {"dot-dot name",
         [&](ExchangeArchiveTest& t, const QString& outside) {
             // "work" and "outside" are siblings in the temporary folder, so this relative path
             // from "work" leads into "outside"; -spf keeps the ".." in the entry name.
             writeFile(outside + QStringLiteral("/up.txt"), "x");
             const QString z = packGood(t, t.path(QStringLiteral("up.z")), {QStringLiteral("-spf")},
                                        {QStringLiteral("../outside/up.txt")}, t.work);
             QFile::remove(outside + QStringLiteral("/up.txt"));
             return z;
         },
         QStringLiteral("..")},
        {"link as a passport folder",
         [&](ExchangeArchiveTest& t, const QString& outside) {
             // -snl stores the link itself, so entry kB is a symbolic link to "outside"; an
             // extraction that followed it would write outside the destination.
             const QString src = t.path(QStringLiteral("links"));
             QDir().mkpath(src);
             QFile::link(outside, src + QLatin1Char('/') + kB);
             return packGood(t, t.path(QStringLiteral("link.z")), {QStringLiteral("-snl")}, {kB}, src);
         },
         QStringLiteral("ссылка")},
        {"wrong password",
         [](ExchangeArchiveTest& t, const QString&) {
             // Written by ExchangeArchive itself under another password; extraction uses kPass.
             const QString z = t.path(QStringLiteral("pass.z"));
             ExchangeArchive(QStringLiteral("другой")).write(z, t.work, {t.passportFolder(kA)});
             return z;
         },
         QStringLiteral("Неверный пароль")},
        {"text file",
         [](ExchangeArchiveTest& t, const QString&) {
             const QString z = t.path(QStringLiteral("text.z"));
             writeFile(z, "just some text\n");
             return z;
         },
         QStringLiteral("не является архивом обмена или повреждён")},
        {"truncated file",
         [](ExchangeArchiveTest& t, const QString&) {
             const QString whole = t.path(QStringLiteral("whole.z"));
             ExchangeArchive(kPass).write(whole, t.work, {t.passportFolder(kA), t.passportFolder(kB)});
             const QString z = t.path(QStringLiteral("cut.z"));
             // Only the first 200 bytes of a valid two-passport archive are kept.
             writeFile(z, readFile(whole).left(200));
             return z;
         },
         QStringLiteral("не является архивом обмена или повреждён")},
    };
    // Cases reuse the same folder names, so "outside" and "work" are emptied before each one;
    // "dest" is not, so anything one case leaves in it also fails every later case.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString outside = path(QStringLiteral("outside"));
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        const QString z = c.make(*this, outside);
        const QString dest = path(QStringLiteral("dest"));
        try {
            ExchangeArchive(kPass).extract(z, dest);
            ADD_FAILURE() << "not refused";
        } catch (const ExchangeArchiveError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.what();
            // The message must also name the archive file.
            EXPECT_TRUE(e.message().contains(QFileInfo(z).fileName())) << e.what();
        }
        // Hidden and system entries count too, so nothing may be left in the destination or
        // outside it.
        EXPECT_TRUE(QDir(dest).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System));
        EXPECT_TRUE(QDir(outside).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System));
    }
}

TEST_F(ExchangeArchiveTest, ExtractsOnlyThePassportFilesAndHonoursTheEntryCap)
{
    const QString z = path(QStringLiteral("extra.z"));
    passportFolder(kA);
    writeFile(work + QStringLiteral("/readme.txt"), "not a passport");
    writeFile(work + QLatin1Char('/') + kA + QStringLiteral("/photo.jpg"), "jpg");
    // Made by 7-Zip directly: the kA folder with Passport.xml and photo.jpg, plus readme.txt at
    // the top, all encrypted with kPass.
    const ToolRun r = sevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-p"), QStringLiteral("--"), z,
                            kA, QStringLiteral("readme.txt")},
                           work, kPass.toUtf8() + '\n');
    ASSERT_EQ(r.code, 0) << r.output.toStdString();

    const QString dest = path(QStringLiteral("dest"));
    // Only kA/Passport.xml comes out; the photo and readme.txt are skipped without an error.
    EXPECT_EQ(ExchangeArchive(kPass).extract(z, dest), QStringList{kA});
    EXPECT_EQ(QDir(dest).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{kA});
    EXPECT_EQ(QDir(dest + QLatin1Char('/') + kA).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("Passport.xml")});

    ExchangeArchive::Limits small;
    small.maxEntries = 2; // the archive holds a folder, two files and the text file
    EXPECT_THROW(ExchangeArchive(kPass, small).accepted(z), ExchangeArchiveError);
    // Resetting to the defaults leaves only the size limit in force; 3 bytes is less than the
    // Passport.xml body, so accepted must throw again.
    small = {};
    small.maxEntrySize = 3;
    EXPECT_THROW(ExchangeArchive(kPass, small).accepted(z), ExchangeArchiveError);
}

} // namespace

namespace {

TEST_F(ExchangeArchiveTest, ReadsAnArchiveWithEncryptedNamesGivenTheRightPassword)
{
    const QString z = path(QStringLiteral("names.z"));
    passportFolder(kA);
    // -mhe=on also encrypts the headers, so the names themselves need the password.
    const ToolRun r = sevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mhe=on"),
                                QStringLiteral("-p"), QStringLiteral("--"), z, kA + QStringLiteral("/*")},
                               work, kPass.toUtf8() + '\n');
    ASSERT_EQ(r.code, 0) << r.output.toStdString();

    EXPECT_EQ(ExchangeArchive(kPass).extract(z, path(QStringLiteral("dest"))), QStringList{kA});
    try {
        // With encrypted names even listing needs the password, and a wrong one gives the
        // wrong-password message.
        ExchangeArchive(QStringLiteral("wrong")).list(z);
        FAIL();
    } catch (const ExchangeArchiveError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Неверный пароль"))) << e.what();
    }
}

} // namespace
