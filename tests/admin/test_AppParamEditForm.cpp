// The settings window over a settings file in a temporary working directory:
// what it shows, what Save, Apply and Cancel write, the database tab on a remote
// server, the user tabs, the proxy values and the update check on request.
#include "admin/AppParamEditFormUnit.h"
#include "admin/AppUpdateUnit.h"
#include "core/MainFormUnit.h"
#include "core/appUtil.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PathEdit.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

// Google Test prints values in failed assertions through a PrintTo overload; this one shows a
// QString as its UTF-8 text in quotes, so the Russian texts compared below stay readable in
// failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testing_support::writeBytes;

// Each test gets its own temporary directory as the current directory and a settings file written
// there from the base keys and read into the program's globals. It also gets a dialog seam that
// answers every message with OK and keeps a history, which errors() reads.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        // Kept for TearDown, which changes back so later tests and the runner are not left inside
        // the temporary directory.
        previous = QDir::currentPath();
        // Relative settings such as ./Temp, and the settings file itself, resolve against the
        // current directory; a fatal failure here stops SetUp and the test before anything is
        // written elsewhere.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        backups = dir.file(QStringLiteral("backups"));
        // Must exist because the base keys point Data/BkpDir at it, and the backup list is read
        // from it.
        QDir().mkpath(backups);
        writeIni({});
        // Reads the file just written into the globals the window shows, so every test starts from
        // the same values.
        LoadConfig();
        // Cleared because the user tabs depend on it.
        UserName.clear();
        ui::DialogSeam::reset();
        // An error box raised by Save or Apply gets OK at once instead of waiting for a user; the
        // request still goes into the history.
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    }
    void TearDown() override
    {
        // Globals that tests change (UserName, FontInc) are put back here; Server is cleared by
        // the tests that set it.
        ui::DialogSeam::reset();
        QDir::setCurrent(previous);
        UserName.clear();
        FontInc = 0;
    }

    // The settings file with the test's lines added to its sections.
    void writeIni(const QMap<QString, QString>& extra)
    {
        // Keys are written as "section/key"; the log and temp entries are relative, and the window
        // shows them expanded against ProgramDir().
        QMap<QString, QString> keys{
            {QStringLiteral("Dict/Server"), QString()},
            {QStringLiteral("Log/LogFile"), QStringLiteral("./log/Tessaro.log")},
            {QStringLiteral("Data/TmpDir"), QStringLiteral("./Temp")},
            {QStringLiteral("Data/BkpDir"), backups},
            {QStringLiteral("Common/PresentYear"), QStringLiteral("2024")},
            {QStringLiteral("Common/OOScale"), QStringLiteral("100")},
        };
        // An extra line overrides a base key of the same name or adds a new one; QMap keeps the
        // keys sorted, so one section's keys are written together.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            keys[it.key()] = it.value();
        // Removed first so no key from an earlier call is left in the file.
        QFile::remove(dir.file(QStringLiteral("Tessaro.ini")));
        ini::IniFile f(dir.file(QStringLiteral("Tessaro.ini")));
        // section(u'/', 0, 0) takes the text before the first slash and section(u'/', 1) the rest,
        // so "Data/TmpDir" writes key TmpDir in section Data.
        for (auto it = keys.begin(); it != keys.end(); ++it)
            f.writeString(it.key().section(u'/', 0, 0), it.key().section(u'/', 1), it.value());
    }
    QString iniValue(const QString& section, const QString& key) const
    {
        // A fresh reader on each call sees what the window has just written; "(none)" as the
        // default tells a missing key from an empty value, which the font test relies on.
        return ini::IniFile(dir.file(QStringLiteral("Tessaro.ini"))).readString(section, key, QStringLiteral("(none)"));
    }

    // Shown so that isVisible() afterwards tells whether Save, Apply or Cancel closed the window.
    std::unique_ptr<TAppParamEditForm> open()
    {
        auto form = CreateForm<TAppParamEditForm>();
        form->show();
        return form;
    }

    // Only error-icon messages count; the history holds requests since the reset in SetUp or the
    // last clearHistory, so callers clear it before an action whose errors they count.
    QList<ui::DialogRequest> errors() const
    {
        QList<ui::DialogRequest> e;
        for (const auto& r : ui::DialogSeam::history())
            if (r.kind == ui::RequestKind::Message && r.icon == ui::MsgIcon::Error)
                e << r;
        return e;
    }

    // Becomes the current directory in SetUp; every settings file and backup folder of a test
    // lives in it.
    testing_support::TempDir dir;
    // previous is the directory restored in TearDown; backups is the absolute path written as
    // Data/BkpDir.
    QString previous, backups;
};

// The file holds relative folders; the window shows them absolute under ProgramDir(), with the log
// box holding the folder without the file name, and Save writes the absolute forms back.
TEST_F(SettingsWindowTest, ShowsTheSettingsWithTheFoldersOfTheProgram)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Системные настройки приложения"));
    // count() includes tabs hidden with setTabVisible, so five holds whichever tabs the current
    // user may see.
    EXPECT_EQ(form->PageControl->count(), 5);
    EXPECT_EQ(form->PresentYearEdit->value(), 2024);
    EXPECT_EQ(form->LogDirectoryEdit->text(), ProgramDir() + QStringLiteral("/log"));
    EXPECT_EQ(form->TempDirectoryEdit->text(), ProgramDir() + QStringLiteral("/Temp"));
    // The file has no viewer key; the combo starts on this entry.
    EXPECT_EQ(form->ReportViewerEdit->currentText(), QStringLiteral("MS Excel"));
    // The file has no proxy keys either; the port box starts at 8080.
    EXPECT_EQ(form->UpdateServProxyPortEdit->value(), 8080);
    EXPECT_FALSE(form->UpdateServProxyBaseAuthCheckBox->isVisible());
    EXPECT_EQ(form->UpdateServProxyPassEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->BackupDirectoryEdit->text(), backups);

    // Save closes the window and rewrites the folders, putting the log file name back after the
    // shown folder.
    form->SaveBtn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(LogFile, ProgramDir() + QStringLiteral("/log/Tessaro.log"));
    EXPECT_EQ(iniValue(QStringLiteral("Log"), QStringLiteral("LogFile")), LogFile);
    EXPECT_EQ(iniValue(QStringLiteral("Data"), QStringLiteral("TmpDir")), ProgramDir() + QStringLiteral("/Temp"));
    EXPECT_EQ(iniValue(QStringLiteral("Data"), QStringLiteral("BkpDir")), backups);
    EXPECT_TRUE(errors().isEmpty());
}

// A settings file that cannot be written (here: the process may write no file
// longer than a few bytes, which holds for every user): Save and Apply say so in
// Russian and the window stays open.
TEST_F(SettingsWindowTest, ASettingsFileThatCannotBeWrittenKeepsTheWindowOpen)
{
    // Changed before the limit is lowered, so the window holds an edit that must not reach the
    // file.
    auto form = open();
    form->PresentYearEdit->setValue(2025);
    // A write past the file size limit raises SIGXFSZ, which by default ends the process; with the
    // signal ignored the write fails with an error that the window can report. The old handler is
    // kept for restoring.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    // The old limit is read first so it can be restored exactly.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, which an unprivileged process may do and later raise again
    // up to the hard limit; the settings file is longer than 16 bytes, so rewriting it fails.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Both buttons must report the failure the same way; JvFooterBtn1 is the button the Apply test
    // below clicks.
    for (ui::ModalButton* button : {form->SaveBtn, form->JvFooterBtn1}) {
        // Cleared per button so each click is checked for exactly one error.
        ui::DialogSeam::clearHistory();
        button->click();
        EXPECT_TRUE(form->isVisible());
        // Fatal, so errors()[0] below is never read from an empty list.
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors()[0].text.startsWith(QStringLiteral("Не удалось записать файл настроек")))
            << errors()[0].text.toStdString();
        EXPECT_EQ(errors()[0].caption, QStringLiteral("Внимание!"));
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // With the limit and the handler back, the year still reading 2024 shows that neither failed
    // write changed the file.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(iniValue(QStringLiteral("Common"), QStringLiteral("PresentYear")), QStringLiteral("2024"));

    // The same window, still holding 2025, now saves and closes without an error.
    ui::DialogSeam::clearHistory();
    form->SaveBtn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(iniValue(QStringLiteral("Common"), QStringLiteral("PresentYear")), QStringLiteral("2025"));
}

// LogFile is split into a folder shown in the box and a file name added back on Save, joined with
// exactly one slash whatever the typed folder ends with.
TEST_F(SettingsWindowTest, TheLogFolderGetsOneSeparatorBeforeTheFileName)
{
    struct Case {
        // logFile is set before the window opens, shown is the expected box text, typed is entered
        // when not null, and stored is LogFile after Save.
        const char *logFile, *shown, *typed, *stored;
    };
    // The second case shows the file name is not kept from LogFile: an upper-case name comes back
    // in the fixed spelling. The last two show that a trailing slash, even the root alone, is not
    // doubled.
    const Case cases[] = {
        {"/var/log/tessaro/Tessaro.log", "/var/log/tessaro", nullptr, "/var/log/tessaro/Tessaro.log"},
        {"/var/log/tessaro/TESSARO.LOG", "/var/log/tessaro", nullptr, "/var/log/tessaro/Tessaro.log"},
        {"/var/log/tessaro/Tessaro.log", "/var/log/tessaro", "/srv/logs/", "/srv/logs/Tessaro.log"},
        {"/var/log/tessaro/Tessaro.log", "/var/log/tessaro", "/", "/Tessaro.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logFile);
        LogFile = QString::fromLatin1(c.logFile);
        // Checked apart from the window, so a failure shows whether the split or the form went
        // wrong.
        EXPECT_EQ(LogFolderOf(LogFile), QString::fromLatin1(c.shown));
        // The window reads the global LogFile when it opens, not the settings file.
        auto form = open();
        EXPECT_EQ(form->LogDirectoryEdit->text(), QString::fromLatin1(c.shown));
        if (c.typed)
            form->LogDirectoryEdit->setText(QString::fromLatin1(c.typed));
        // Save with an untouched box still rewrites LogFile, which is how the upper-case case gets
        // the fixed name.
        form->SaveBtn->click();
        EXPECT_EQ(LogFile, QString::fromLatin1(c.stored));
    }
}

// FontInc maps to a radio item: 0 to item 0, both 1 and 2 to item 1, and -3 to -1.
TEST_F(SettingsWindowTest, TheFontSizeGroup)
{
    struct Case {
        int fontInc, item;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{-3, -1}}) {
        SCOPED_TRACE(c.fontInc);
        FontInc = c.fontInc;
        auto form = open();
        EXPECT_EQ(form->FontSizeItemIndex(), c.item);
    }
    // A click sets FontInc at once; Cancel keeps it, the file does not get it.
    FontInc = 0;
    auto form = open();
    // Measured on a window created with FontInc 0, to compare with a window created after the
    // click.
    const qreal before = form->PresentYearEdit->font().pointSizeF();
    // Button id 1 of the group is the item that sets FontInc to 1.
    form->FontSizeButtons->button(1)->click();
    EXPECT_EQ(FontInc, 1);
    form->CancelBtn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(FontInc, 1);
    // "(none)" means Cancel wrote no FontInc key at all.
    EXPECT_EQ(iniValue(QStringLiteral("Common"), QStringLiteral("FontInc")), QStringLiteral("(none)"));
    // The next window is created with it.
    auto larger = open();
    // One step of FontInc adds one point to the year box's font in a newly created window.
    EXPECT_EQ(larger->PresentYearEdit->font().pointSizeF(), before + 1);
}

TEST_F(SettingsWindowTest, ARemoteServerDisablesTheDatabaseTabAndKeepsTheBackupFolder)
{
    // Taken at run time so the own-name cases match whatever machine runs the tests.
    const QString host = GetComputerNameStr();
    struct Case {
        QString server;
        bool remote;
    };
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("localhost"), false},
        {QStringLiteral(" 127.0.0.1/3050 "), false},
        {host.toLower(), false},
        {host.toUpper() + QStringLiteral("/3050"), false},
        {QStringLiteral("dbhost"), true},
        {QStringLiteral("dbhost/3050"), true},
        {QStringLiteral(" "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        EXPECT_EQ(IsRemoteServer(c.server), c.remote);
        // Set as globals; BkpDir is set again on each pass, so a Save that stored the notice text
        // would not carry into the next case.
        Server = c.server;
        BkpDir = backups;
        auto form = open();
        EXPECT_EQ(form->DatabaseTabEnabled(), !c.remote);
        // Each backup and check control follows the database tab's state; the objectName in the
        // message names a failing control.
        for (QWidget* w : {static_cast<QWidget*>(form->DBCheckButton), static_cast<QWidget*>(form->BackupButton),
                           static_cast<QWidget*>(form->RestoreButton), static_cast<QWidget*>(form->BackupDirectoryEdit),
                           static_cast<QWidget*>(form->BackupFilenameEdit),
                           static_cast<QWidget*>(form->BackupStringList)})
            EXPECT_EQ(w->isEnabled(), !c.remote) << w->objectName().toStdString();
        // The tab itself stays visible on a remote server; only its contents are disabled.
        EXPECT_TRUE(form->PageControl->isTabVisible(form->PageControl->indexOf(form->ExtParamSheet)));
        if (c.remote) {
            // On a remote server the folder box shows a notice instead of the path.
            EXPECT_EQ(form->BackupDirectoryEdit->text(),
                      QStringLiteral("Доступно только при запуске приложения на сервере..."));
        }
        form->SaveBtn->click();
        // Save must not store the notice text as the backup folder.
        EXPECT_EQ(BkpDir, backups);
    }
    // Cleared here because TearDown leaves Server as it is.
    Server.clear();
}

// The two user tabs show only with a server name and the user SYSDBA or admin; no server, or any
// other user, hides both.
TEST_F(SettingsWindowTest, TheUserTabsAreForAnAdministratorOfAServerDatabase)
{
    struct Case {
        QString server, user;
        bool visible;
    };
    const Case cases[] = {
        {QString(), QString(), false},
        {QStringLiteral("dbhost"), QStringLiteral("SYSDBA"), true},
        {QStringLiteral("dbhost"), QStringLiteral("admin"), true},
        {QStringLiteral("dbhost"), QStringLiteral("IVANOV"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.server + u'/' + c.user).toStdString());
        Server = c.server;
        UserName = c.user;
        auto form = open();
        EXPECT_EQ(form->PageControl->isTabVisible(form->PageControl->indexOf(form->AuthUsersSheet)), c.visible);
        EXPECT_EQ(form->PageControl->isTabVisible(form->PageControl->indexOf(form->ConnectedUsersSheet)), c.visible);
    }
    Server.clear();
}

// Only .fbk files of the backup folder are listed, with their size in bytes; a relative folder in
// BkpDir is expanded against ProgramDir() and created when the window opens.
TEST_F(SettingsWindowTest, TheBackupFilesAreListedAndARelativeFolderCountsFromTheProgram)
{
    // 1234 bytes so the size column can be compared exactly.
    writeBytes(backups + QStringLiteral("/13122026_82514.fbk"), QByteArray(1234, 'x'));
    // Not a backup file; leaving it out is what keeps the row count at one.
    writeBytes(backups + QStringLiteral("/notes.txt"), "x");
    auto form = open();
    // Fatal, so item(0, 0) below is never the null pointer of a missing row.
    ASSERT_EQ(form->BackupStringList->rowCount(), 1);
    EXPECT_EQ(form->BackupStringList->item(0, 0)->text(), QStringLiteral("13122026_82514.fbk"));
    EXPECT_EQ(form->BackupStringList->item(0, 1)->text(), QStringLiteral("1234"));
    // Every title is whole: no column is narrower than its title needs, nor than
    // its designed width.
    const QHeaderView* header = form->BackupStringList->horizontalHeader();
    // Widths are the designed pixel widths; titles are UTF-8 literals, hence fromUtf8.
    const struct {
        const char* title;
        int width;
    } columns[] = {{"Наименование файла", 213}, {"Размер файла", 81}, {"Время создания", 169}};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(columns[c].title);
        EXPECT_EQ(form->BackupStringList->horizontalHeaderItem(c)->text(), QString::fromUtf8(columns[c].title));
        EXPECT_GE(form->BackupStringList->columnWidth(c), columns[c].width);
        // The header's size hint is what the title needs; a narrower column would cut the title.
        EXPECT_GE(form->BackupStringList->columnWidth(c), header->sectionSizeHint(c));
    }

    // Another folder chosen through the dialog is listed.
    const QString other = dir.file(QStringLiteral("other"));
    QDir().mkpath(other);
    writeBytes(other + QStringLiteral("/a.fbk"), "a");
    writeBytes(other + QStringLiteral("/b.fbk"), "b");
    // The answerer returns the prepared folder for any file or folder request.
    ui::DialogSeam::setFileAnswerer([&](const ui::DialogRequest&) { return other; });
    form->BackupDirectoryEdit->button()->click();
    EXPECT_EQ(form->BackupDirectoryEdit->text(), other);
    EXPECT_EQ(form->BackupStringList->rowCount(), 2);
    // The box asked for a folder, not for a file.
    EXPECT_EQ(ui::DialogSeam::history().last().kind, ui::RequestKind::Folder);

    // The process id keeps parallel runs from sharing the folder, which lies in the program's
    // folder rather than in the temporary directory.
    const QString relative = QStringLiteral("./backup-test-%1").arg(QCoreApplication::applicationPid());
    BkpDir = relative;
    auto second = open();
    // mid(1) drops only the leading dot, so "./backup-test-42" becomes ProgramDir() +
    // "/backup-test-42".
    const QString expanded = ProgramDir() + relative.mid(1);
    // Opening the window rewrites the global itself, not only the box.
    EXPECT_EQ(BkpDir, expanded);
    EXPECT_EQ(second->BackupDirectoryEdit->text(), expanded);
    EXPECT_TRUE(QFileInfo(expanded).isDir());
    // Removed here since it lies outside the temporary directory.
    QDir(expanded).removeRecursively();
}

// An empty proxy user or password is stored as a 44-character value, in the globals and in the
// file alike, yet every window shows it empty; typed values come back unchanged.
TEST_F(SettingsWindowTest, EmptyProxyValuesAreStoredPaddedAndComeBackEmpty)
{
    auto form = open();
    EXPECT_TRUE(form->UpdateServProxyUserEdit->text().isEmpty());
    form->SaveBtn->click();
    EXPECT_EQ(UpdateServProxyUser.size(), 44);
    EXPECT_EQ(UpdateServProxyPass.size(), 44);
    EXPECT_EQ(iniValue(QStringLiteral("UpdateSrv"), QStringLiteral("UpdateServProxyUser")), UpdateServProxyUser);
    EXPECT_TRUE(form->UpdateServProxyUserEdit->text().isEmpty()); // the padding stays out of the boxes
    EXPECT_TRUE(form->UpdateServProxyPassEdit->text().isEmpty());

    // No LoadConfig in between, so this window reads the stored globals that Save left.
    auto reopened = open();
    EXPECT_TRUE(reopened->UpdateServProxyUserEdit->text().isEmpty());
    EXPECT_TRUE(reopened->UpdateServProxyPassEdit->text().isEmpty());

    // Typed values come back as typed (without trailing blanks), in a new window too.
    reopened->UpdateServProxyUserEdit->setText(QStringLiteral("Иванов"));
    reopened->UpdateServProxyPassEdit->setText(QStringLiteral("Secret#1"));
    reopened->SaveBtn->click();
    // The box keeps the plain text after Save; only the globals and the file hold the stored form.
    EXPECT_EQ(reopened->UpdateServProxyPassEdit->text(), QStringLiteral("Secret#1"));
    // Rereads the file, so the third window shows the values survive both a write and a read.
    LoadConfig();
    auto third = open();
    EXPECT_EQ(third->UpdateServProxyUserEdit->text(), QStringLiteral("Иванов"));
    EXPECT_EQ(third->UpdateServProxyPassEdit->text(), QStringLiteral("Secret#1"));
}

// Apply writes the window's values and then reads the whole file back, so a key the window does
// not write, edited by hand meanwhile, reaches the globals while the window stays open.
TEST_F(SettingsWindowTest, ApplySavesAndReadsTheFileBackWithTheWindowOpen)
{
    auto form = open();
    form->PresentYearEdit->setValue(2025);
    // A hand edit of a key the window does not write is read back by Apply.
    ini::IniFile(dir.file(QStringLiteral("Tessaro.ini")))
        .writeString(QStringLiteral("Common"), QStringLiteral("OOScale"), QStringLiteral("150"));
    form->JvFooterBtn1->click();
    EXPECT_TRUE(form->isVisible());
    // 150 can only come from rereading the file, since the window never held it.
    EXPECT_EQ(OOScale, 150);
    EXPECT_EQ(PresentYear, 2025);
    EXPECT_EQ(iniValue(QStringLiteral("Common"), QStringLiteral("PresentYear")), QStringLiteral("2025"));
    EXPECT_TRUE(errors().isEmpty());
}

// The file is deleted after the window opened; Save then shows one error naming the relative path
// it looked for and writes nothing.
TEST_F(SettingsWindowTest, AMissingSettingsFileOnSaveShowsTheErrorAndWritesNothing)
{
    auto form = open();
    form->PresentYearEdit->setValue(2026);
    QFile::remove(dir.file(QStringLiteral("Tessaro.ini")));
    form->SaveBtn->click();
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors()[0].text, QStringLiteral("Не найден файл настроек (./Tessaro.ini)!!!"));
    // Save does not create the file when it is missing.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Tessaro.ini"))));
    EXPECT_EQ(PresentYear, 2026); // the values already hold what was edited
}

// The check reads the global UpdateServURI, so a typed address that has not been saved is ignored.
TEST_F(SettingsWindowTest, CheckUpdateUsesTheSavedAddressNotTheTypedOne)
{
    testing_support::LocalHttpServer server;
    // Only the saved path is answered; its version 0.1 gives the up-to-date text.
    server.answer("/saved.ini", testing_support::LocalHttpServer::status(200, "[Tessaro]\r\nVersion=0.1\r\n"));
    UpdateServURI = server.url(QStringLiteral("/saved.ini"));
    auto form = open();
    form->UpdateServURIEdit->setText(server.url(QStringLiteral("/typed.ini")));
    form->CheckUpdateBtn->click();
    // One request, to the saved path, and none to the typed one.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path(), "/saved.ini");
    EXPECT_EQ(form->ResUpdateCheckStaticText->text(), QStringLiteral("Вы используете актуальную версию"));
}

// A folder box asks through the seam: a chosen path replaces the text, and an empty answer, a
// cancelled dialog, keeps it.
TEST_F(SettingsWindowTest, FolderBoxesChooseThroughTheDialogSeam)
{
    auto form = open();
    ui::DialogSeam::setFileAnswerer([](const ui::DialogRequest&) { return QStringLiteral("/srv/tessaro/temp"); });
    form->TempDirectoryEdit->button()->click();
    EXPECT_EQ(form->TempDirectoryEdit->text(), QStringLiteral("/srv/tessaro/temp"));
    ui::DialogSeam::setFileAnswerer([](const ui::DialogRequest&) { return QString(); }); // cancelled
    form->LogDirectoryEdit->button()->click();
    EXPECT_EQ(form->LogDirectoryEdit->text(), ProgramDir() + QStringLiteral("/log"));
    form->SaveBtn->click();
    // Save takes TmpDir from the box the dialog filled.
    EXPECT_EQ(TmpDir, QStringLiteral("/srv/tessaro/temp"));
}

} // namespace
