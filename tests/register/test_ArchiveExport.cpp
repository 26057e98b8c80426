// The export of the marked passports into an exchange archive from the main
// window: the check per passport, the dialog, the archive as 7-Zip sees it, the
// stamp in one transaction, the emptied work folder, the upload variant, and a
// work folder that may not be emptied.
#include "ArchiveFixture.h"

#include <QRegularExpression>

namespace {

// Drives the export of marked passports into a password-protected 7z exchange archive through the
// main window, using the ArchiveFixture helpers to mark passports, answer the save dialog, collect
// messages and query the database. The fixture creates three header passports a, b and c, opens
// the main window and hands the completeness check the address of `incomplete`, so a test can pick
// the passport that fails it. After each export the tests read the archive back with the 7zz tool,
// the IS_EXPORT and EXPORT_PATH stamp with stampOf, and the work folder with workEntries. The last
// test calls TPassportsFrame::ExportStamp directly, without the fixture.
const QString kA = QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
const QString kB = QStringLiteral("11111111222233334444555555555555");
const QString kC = QStringLiteral("ABCDEF00000000000000000000000001");

// Turns a 32-character code into the dashed 8-4-4-4-12 form the passports are created with, e.g.
// kC becomes ABCDEF00-0000-0000-0000-000000000001; the undashed code is what the folders inside
// the archive are named by.
QString dashed(const QString& code)
{
    return code.mid(0, 8) + '-' + code.mid(8, 4) + '-' + code.mid(12, 4) + '-' + code.mid(16, 4) + '-' + code.mid(20);
}

// Per-test state: the three passport ids made in SetUp and the id the completeness check is to
// refuse; the helpers read the archive and the stamp back.
class ArchiveExportTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        // The names carry quotes, an apostrophe, & and angle brackets; b's inner quotes come back
        // verbatim inside the quoted error text of the first test.
        a = headerPassport(1, dashed(kA), QStringLiteral("Больница № 1"));
        b = headerPassport(4, dashed(kB), QStringLiteral("Музей \"Неполный\""));
        c = headerPassport(7, dashed(kC), QStringLiteral("Турфирма д'Арк & <Ко>"));
        openMain();
        // Passes the address rather than the value: tests assign `incomplete` after SetUp, and the
        // first test's expectations show that this later assignment still decides which passport
        // is refused.
        decideCompleteness(&incomplete);
    }

    // Reads the stamp as "IS_EXPORT|EXPORT_PATH" with null turned into 0 and an empty path, so an
    // unstamped passport reads "0|"; an unknown id yields an empty string, since value(0) of an
    // empty list is empty.
    QString stampOf(int passport) const
    {
        return rows(QStringLiteral("select coalesce(IS_EXPORT, 0) || '|' || coalesce(EXPORT_PATH, '') from PASSPORTS "
                                   "where PASSPORT_ID = %1")
                        .arg(passport))
            .value(0);
    }
    // The entries of an archive as "7zz l -slt" lists them, without a password.
    QString listing(const QString& archive) const
    {
        // -slt prints one "Key = value" line per property, -t7z fixes the format and "--" ends the
        // switches so no archive path is taken for one; no password is needed because the entry
        // names are readable without it.
        const auto run = testing_support::sevenZip({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-t7z"),
                                                    QStringLiteral("--"), archive});
        // EXPECT rather than ASSERT, so the output is still returned and the later comparisons
        // show what 7-Zip printed.
        EXPECT_EQ(run.code, 0) << run.output.toStdString();
        return run.output;
    }
    QStringList pathsIn(const QString& archive) const
    {
        QStringList paths;
        // The multiline option makes ^ and $ anchor at each line of the listing; static, so the
        // pattern is built once for all calls.
        static const QRegularExpression re(QStringLiteral("^Path = (.*)$"), QRegularExpression::MultilineOption);
        auto it = re.globalMatch(listing(archive));
        while (it.hasNext())
            paths << it.next().captured(1);
        paths.removeAll(archive); // the archive's own line
        // Sorted so the comparisons do not depend on the order in which the entries are stored.
        paths.sort();
        return paths;
    }
    // Requires exactly one information message, the completion one, with the count in its text; an
    // ASSERT failure here returns from this helper only, and the test goes on.
    void expectCompletion(int count)
    {
        const auto info = messagesWith(ui::MsgIcon::Information);
        ASSERT_EQ(info.size(), 1);
        EXPECT_EQ(info[0].caption, QStringLiteral("Экспорт паспортов завершен..."));
        EXPECT_EQ(info[0].text, QStringLiteral("Всего экспортировано паспортов: ") + QString::number(count));
    }

    // Passport ids returned by headerPassport; 0 until SetUp runs.
    int a = 0, b = 0, c = 0;
    // Tests that leave it at -1 expect each marked passport to pass the check.
    int incomplete = -1;
};

TEST_F(ArchiveExportTest, TheCompleteMarkedPassportsGoIntoOneArchiveAndAreStamped)
{
    // Makes b the passport the check refuses; its error names the missing INN in the title
    // section.
    incomplete = b;
    // A loose file and a folder the program did not write: both must outlive the emptying of the
    // work folder after export.
    testing_support::writeFile(work + QStringLiteral("/stray.txt"), "left over");
    testing_support::writeFile(work + QStringLiteral("/old/Passport.xml"), "<PASSPORT/>");
    mark(a);
    mark(b);
    mark(c);
    const QString chosen = dir.file(QStringLiteral("first")); // no suffix: ".z" is added
    exportMarked(chosen);
    const QString archive = chosen + QStringLiteral(".z");

    ASSERT_EQ(fileAsked.size(), 1);
    EXPECT_EQ(fileAsked[0].kind, ui::RequestKind::SaveFile);
    EXPECT_EQ(fileAsked[0].filter, QStringLiteral("Файлы экспорта (*.z)|*.z|Все файлы (*.*)|*.*"));
    // The dialog opens in the export folder under the program's folder.
    EXPECT_EQ(fileAsked[0].text, ProgramDir() + QStringLiteral("/export"));
    const auto errors = messagesWith(ui::MsgIcon::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].caption, QStringLiteral("Внимание!"));
    // The parts of the text are joined by "\n\r", and b's name keeps its own quotes inside the
    // added ones.
    EXPECT_EQ(errors[0].text, QStringLiteral("В паспорте организации \"Музей \"Неполный\"\" не заполнены все обязательные "
                                             "поля!\n\rПаспорт не будет экспортирован\n\rТитульный раздел:\n\rНе указан "
                                             "ИНН организации"));
    // Three marked, one refused: two exported.
    expectCompletion(2);

    // As 7-Zip shows it: two folders, stored, not solid, encrypted contents,
    // names readable without the password.
    EXPECT_EQ(pathsIn(archive), QStringList({kA + QStringLiteral("/Passport.xml"), kC + QStringLiteral("/Passport.xml")}));
    const QString slt = listing(archive);
    // One "Copy 7zAES" method per file, stored without compression and encrypted; the two passport
    // folders add no such line.
    EXPECT_EQ(slt.count(QStringLiteral("Method = Copy 7zAES:19")), 2);
    EXPECT_EQ(slt.count(QStringLiteral("Encrypted = +")), 2);
    EXPECT_TRUE(slt.contains(QStringLiteral("Solid = -")));
    // A wrong password must fail the integrity test and kPass must pass it, which shows the
    // contents are encrypted with kPass.
    EXPECT_NE(testing_support::sevenZip({QStringLiteral("t"), QStringLiteral("-t7z"), QStringLiteral("-pwrong"),
                                         QStringLiteral("--"), archive})
                  .code,
              0);
    EXPECT_EQ(testing_support::sevenZip({QStringLiteral("t"), QStringLiteral("-t7z"), QStringLiteral("-p") + kPass,
                                         QStringLiteral("--"), archive})
                  .code,
              0);

    // Stamped: the two in the archive, in the fixed form, with the archive's path.
    const QRegularExpression stamp(QStringLiteral("^1\\|\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d: ")
                                   + QRegularExpression::escape(archive) + QStringLiteral("$"));
    EXPECT_TRUE(stamp.match(stampOf(a)).hasMatch()) << stampOf(a).toStdString();
    EXPECT_TRUE(stamp.match(stampOf(c)).hasMatch()) << stampOf(c).toStdString();
    // b was refused, so it has neither the flag nor a path.
    EXPECT_EQ(stampOf(b), QStringLiteral("0|"));
    // The passport folders are gone; what the program did not write stays.
    EXPECT_EQ(workEntries(), QStringList({QStringLiteral("old"), QStringLiteral("stray.txt")}));
    EXPECT_EQ(testing_support::readFile(work + QStringLiteral("/stray.txt")), QByteArray("left over"));
    // The completed export reopened the list, which dropped every mark.
    EXPECT_EQ(list->CheckedCount(), 0); // the list was reopened
}

TEST_F(ArchiveExportTest, ReplacingRepeatingCancellingAndUploading)
{
    const QString first = dir.file(QStringLiteral("first.z")), second = dir.file(QStringLiteral("second.z"));
    mark(a);
    mark(c);
    exportMarked(first);
    // Two entries are needed first, or the replacement below would show nothing.
    ASSERT_EQ(pathsIn(first).size(), 2);

    // The same file again with one passport: replaced, not added to.
    mark(a);
    // The same file with one passport: the old archive is replaced, so kC's entry is gone.
    exportMarked(first);
    EXPECT_EQ(pathsIn(first), QStringList({kA + QStringLiteral("/Passport.xml")}));
    // The same passport into another archive: the second path.
    mark(a);
    exportMarked(second);
    // Exporting a again overwrites its stamp with the newer archive's path.
    EXPECT_TRUE(stampOf(a).endsWith(QStringLiteral(": ") + second)) << stampOf(a).toStdString();
    const QString stampOfC = stampOf(c);
    // c was last exported into first; the cancel and upload steps below compare against this
    // value.
    ASSERT_TRUE(stampOfC.endsWith(QStringLiteral(": ") + first));

    // None marked: no dialog, 0.
    asked.clear();
    fileAsked.clear();
    // Nothing is marked, so the path given is never asked for; the completion message still
    // appears, with 0.
    exportMarked(dir.file(QStringLiteral("none.z")));
    EXPECT_TRUE(fileAsked.isEmpty());
    expectCompletion(0);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("none.z"))));

    // Cancelled: 0, nothing stamped.
    asked.clear();
    mark(c);
    // An empty answer from the save dialog counts as a cancel: the completion still reports 0 and
    // c keeps its earlier stamp.
    exportMarked(QString());
    expectCompletion(0);
    EXPECT_EQ(stampOf(c), stampOfC);

    // The upload variant writes the archive and stamps nothing.
    asked.clear();
    mark(c);
    const QString upload = dir.file(QStringLiteral("upload.z"));
    // fileAnswer is what the save dialog returns; it is set here because the action is triggered
    // directly.
    fileAnswer = upload;
    main->ExportAndUploadAction->trigger();
    expectCompletion(1);
    EXPECT_EQ(pathsIn(upload), QStringList({kC + QStringLiteral("/Passport.xml")}));
    EXPECT_EQ(stampOf(c), stampOfC);
    // The upload variant empties the work folder as the plain export does.
    EXPECT_EQ(workEntries(), QStringList());
}

TEST_F(ArchiveExportTest, AFailingStampStampsNoneAndStillReportsTheCount)
{
    // The exception's text is what the log is searched for afterwards.
    exec(QStringLiteral("create exception NO_STAMP 'отметка запрещена'"));
    // Fires only for c and only when its flag is being set, so the archive is written and only the
    // stamping of c fails.
    exec(QStringLiteral("create trigger NO_STAMP_C for PASSPORTS before update as begin "
                        "if (new.PASSPORT_ID = %1 and new.IS_EXPORT = 1) then exception NO_STAMP; end")
             .arg(c));
    mark(a);
    mark(c);
    const QString archive = dir.file(QStringLiteral("stamp.z"));
    exportMarked(archive);
    // The count still reports both, since both are in the archive.
    expectCompletion(2);
    EXPECT_EQ(pathsIn(archive).size(), 2);
    // a is not stamped either: the stamps of one export are written in one transaction and rolled
    // back together.
    EXPECT_EQ(stampOf(a), QStringLiteral("0|"));
    EXPECT_EQ(stampOf(c), QStringLiteral("0|"));
    // The database error text reaches the log.
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("отметка запрещена")));
}

TEST_F(ArchiveExportTest, AWorkFolderThatMayNotBeEmptiedStopsExportAndImport)
{
    // "." names the program's own folder, which the program will not empty.
    TmpDir = QStringLiteral("."); // the program's folder
    mark(a);
    exportMarked(dir.file(QStringLiteral("never.z")));
    // Refused before the save dialog is shown.
    EXPECT_TRUE(fileAsked.isEmpty());
    const auto errors = messagesWith(ui::MsgIcon::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("папка программы"))) << errors[0].text.toStdString();
    EXPECT_TRUE(messagesWith(ui::MsgIcon::Information).isEmpty());
    // No passport folder was written into the program's folder.
    EXPECT_FALSE(QFileInfo::exists(ProgramDir() + QLatin1Char('/') + kA));
    EXPECT_EQ(stampOf(a), QStringLiteral("0|"));

    asked.clear();
    // This archive is never read: the import stops at the same work-folder check, and PASSPORTS
    // keeps its row count.
    const QString archive =
        packFiles(QStringLiteral("one"), {{kB.left(31) + QStringLiteral("9/Passport.xml"), exchangeFile(rootOf(kB), {})}});
    const int before = count(QStringLiteral("select count(*) from PASSPORTS"));
    importArchive(archive);
    ASSERT_EQ(messagesWith(ui::MsgIcon::Error).size(), 1);
    EXPECT_TRUE(messagesWith(ui::MsgIcon::Error)[0].text.contains(QStringLiteral("папка программы")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PASSPORTS")), before);
}

// The work folder named in the settings is often a folder of the user's: what
// lies there, an archive saved there included, outlives the export.
TEST_F(ArchiveExportTest, AnArchiveSavedInTheWorkFolderSurvivesAndOneInAPassportFolderIsRefused)
{
    // A user file in a subfolder with a non-ASCII path.
    const QString mine = work + QStringLiteral("/Мои документы/отчёт.ods");
    testing_support::writeFile(mine, "mine");
    mark(a);
    mark(c);
    // The archive is saved straight into the work folder that is emptied after packing.
    const QString archive = work + QStringLiteral("/passports.z");
    exportMarked(archive);
    expectCompletion(2);
    EXPECT_EQ(pathsIn(archive), QStringList({kA + QStringLiteral("/Passport.xml"), kC + QStringLiteral("/Passport.xml")}));
    EXPECT_TRUE(stampOf(a).endsWith(QStringLiteral(": ") + archive)) << stampOf(a).toStdString();
    // Sorted by code point, the Latin name comes first; only the passport folders were removed.
    EXPECT_EQ(workEntries(), QStringList({QStringLiteral("passports.z"), QStringLiteral("Мои документы")}));
    EXPECT_EQ(testing_support::readFile(mine), QByteArray("mine"));

    // A file inside a passport folder that is packed and removed: refused before
    // anything is written or stamped.
    asked.clear();
    mark(b);
    // A path inside kB's folder, which would be packed and then deleted.
    const QString inside = work + QLatin1Char('/') + kB + QStringLiteral("/inside.z");
    exportMarked(inside);
    const auto errors = messagesWith(ui::MsgIcon::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].text.startsWith(QStringLiteral("Архив нельзя сохранить в папку"))) << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains(kB));
    EXPECT_TRUE(messagesWith(ui::MsgIcon::Information).isEmpty());
    // Nothing was created, and the work folder below shows that no kB folder was left behind.
    EXPECT_FALSE(QFileInfo::exists(inside));
    EXPECT_EQ(stampOf(b), QStringLiteral("0|"));
    EXPECT_EQ(workEntries(), QStringList({QStringLiteral("passports.z"), QStringLiteral("Мои документы")}));
}

TEST(ExportStampTest, ALongPathIsCutInTheMiddle)
{
    // A fixed moment: the hour shows without a leading zero, minutes and seconds with one.
    const QDateTime when(QDate(2026, 12, 4), QTime(9, 5, 7));
    EXPECT_EQ(TPassportsFrame::ExportStamp(when, QStringLiteral("/data/x.z")), QStringLiteral("04.12.2026 9:05:07: /data/x.z"));
    // 2 + 300 + 8 = 310 characters of path; with the 20-character "04.12.2026 9:05:07: " prefix
    // the stamp would be 330.
    const QString longPath = QStringLiteral("/д") + QString(300, QLatin1Char('p')) + QStringLiteral("/архив.z");
    const QString stamp = TPassportsFrame::ExportStamp(when, longPath);
    // Cut to 255: the prefix and "..." stay at the front and the file name at the end.
    EXPECT_EQ(stamp.size(), 255);
    EXPECT_TRUE(stamp.startsWith(QStringLiteral("04.12.2026 9:05:07: ...")));
    EXPECT_TRUE(stamp.endsWith(QStringLiteral("/архив.z")));
}

} // namespace
