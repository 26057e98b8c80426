// The database tab's check, backup and restore on a copy of the template database
// through the embedded engine: the names they choose, what the result window
// shows, the refusals of the restore, and the end of the program after each.
#include "admin/DbMaintenanceUnit.h"
#include "admin/DbVerboseFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

// Runs the database tab's maintenance functions end to end against a fresh copy of the template
// database in a temporary folder. The clock is fixed, a dialog seam keeps a history of messages
// and answers each one with a chosen button, and a counter takes the place of closing the main
// window. MaintenanceTest's SetUp points the global settings (Server, DbFile, DbAdminPass, the log
// and dictionary files) at that copy and creates the data module before each test. Tests then read
// back the message texts, the lines of the last result window under the owner widget, and the ORG
// row count through a separate attachment. The full-disk case reruns this same executable as a
// child process under a file-size limit and reads its messages back from a report file.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Installed as MaintenanceClock in SetUp, so every stamped name is known in advance; its hour has
// one digit, which shows how hours are written in names.
const QDateTime kNow(QDate(2026, 12, 13), QTime(8, 25, 14));

TEST(MaintenanceNames, AutomaticAndKeptCopyNames)
{
    // The name is two-digit day and month, four-digit year, an underscore, then the hour without
    // padding and two-digit minute and second: 8:25:14 gives 82514, while 14:05:09 below gives
    // 140509.
    EXPECT_EQ(AutomaticBackupName(kNow), "13122026_82514.fbk");
    EXPECT_EQ(AutomaticBackupName(QDateTime(QDate(2026, 1, 2), QTime(14, 5, 9))), "02012026_140509.fbk");
    // The kept copy stays in the database's own folder, relative paths included, with the stamp
    // and _old placed before the extension.
    EXPECT_EQ(KeptCopyName("/srv/data/Data.fdb", kNow), "/srv/data/Data_13122026_82514_old.fdb");
    EXPECT_EQ(KeptCopyName("./data/Data.fdb", kNow), "./data/Data_13122026_82514_old.fdb");
}

TEST(MaintenanceNames, TheFileBoxGivesOneBackupFileInTheFolder)
{
    testing_support::TempDir tmp;
    const QString folder = tmp.file("Backup");
    // Each typed text against the one file it must resolve to: empty takes the automatic name,
    // quotes are stripped, a full path inside the folder is accepted, an upper-case extension is
    // lowercased and a doubled one collapses to one.
    struct Case {
        QString typed, expected;
    } cases[] = {
        {"", folder + "/13122026_82514.fbk"},
        {"x", folder + "/x.fbk"},
        {"\"x\"", folder + "/x.fbk"},
        {folder + "/x", folder + "/x.fbk"},
        {"x.FBK", folder + "/x.fbk"},
        {"x.fbk.fbk", folder + "/x.fbk"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupFileName(folder, c.typed, kNow), c.expected) << c.typed.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir()); // created on the way
    // A trailing separator in the folder box changes nothing.
    EXPECT_EQ(BackupFileName(folder + "/", "x", kNow), folder + "/x.fbk");
}

TEST(MaintenanceNames, ADatabaseFileIsPutAsideOnlyWhenFreeAndNeverOverAnotherFile)
{
    testing_support::TempDir tmp;
    const QString db = testing_support::copyTemplateDatabase(tmp.path());
    const QString kept = tmp.file("kept.fdb");
    {
        db::Connection c;
        c.setDatabaseName(db);
        c.params() << "user_name=SYSDBA" << "password=masterkey";
        c.open();
        EXPECT_FALSE(RenameDatabaseFile(db, kept)); // attached: the engine holds the file
    }
    // A file already sits under the target name, so the rename must refuse instead of overwriting
    // it, and the database stays where it was.
    QFile::copy(db, tmp.file("taken.fdb"));
    EXPECT_FALSE(RenameDatabaseFile(db, tmp.file("taken.fdb")));
    EXPECT_TRUE(QFileInfo::exists(db));
    // With the file free and the target name unused, the rename succeeds and moves the file.
    EXPECT_TRUE(RenameDatabaseFile(db, kept));
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// Fixture for the tests that use the globals: each test gets its own temp folder and database
// copy, and SetUp sets the globals again, so nothing from a previous test's settings carries over.
class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        dbPath = testing_support::copyTemplateDatabase(tmp.path());
        // An empty Server selects the embedded engine; the restore refuses as soon as Server is
        // set, as the server-database case shows.
        Server.clear();
        DbFile = dbPath;
        DbAdminPass = "masterkey";
        LogFile = tmp.file("test.log");
        // A minimal package with no dictionaries is written before DataModuleCreate, so the
        // configured path names an existing file; failing to create it stops SetUp through ASSERT.
        LoadDictDataFile = tmp.file("DictPack.xml");
        QFile f(LoadDictDataFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<P schemaVersion=\"2013.1\"><Dicts/></P>");
        f.close();
        data = std::make_unique<TData>();
        data->DataModuleCreate();
        ui::DialogSeam::reset();
        // Every message goes to answer(), which subclasses override; the lambda captures this,
        // which is why TearDown resets the seam first.
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) { return answer(r); });
        // Closing the main window only counts, so tests can check how many times the program would
        // have ended.
        CloseMainWindow = [this] { ++closed; };
        MaintenanceClock = [] { return kNow; };
        // The owner parents the result windows, which is how verboseLines finds them.
        owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // The seam goes first because its answerer points into this fixture; then the owner with
        // its windows, then the data module.
        ui::DialogSeam::reset();
        owner.reset();
        data.reset();
    }

    // Records for each message whether the wait cursor was overriding at that moment, then answers
    // with questionAnswer, OK unless a test changes it.
    virtual int answer(const ui::DialogRequest&)
    {
        busyWhenAsked << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        return questionAnswer;
    }

    // Texts of the seam's history in order, counting from the last clearHistory or reset.
    QStringList messages() const
    {
        QStringList texts;
        for (const ui::DialogRequest& r : ui::DialogSeam::history())
            texts << r.text;
        return texts;
    }

    // The result window's lines (the last one opened under the owner).
    QStringList verboseLines() const
    {
        const auto forms = owner->findChildren<TDBVerboseForm*>();
        // With no window the sentinel line makes a comparison fail readably instead of indexing an
        // empty list.
        return forms.isEmpty() ? QStringList{"<no window>"} : forms.last()->Lines();
    }

    // Counts ORG rows through its own attachment and transaction, independent of the data module's
    // connection state; the attachment closes when the function returns.
    qlonglong orgCount()
    {
        db::Connection c;
        c.setDatabaseName(dbPath);
        c.params() << "user_name=SYSDBA" << "password=masterkey";
        c.open();
        db::ScopedTransaction t(&c);
        return db::selectValue(&c, t.get(), "select count(*) from ORG").toLongLong();
    }

    // The final message of every check, backup or restore that runs to completion, shown before
    // the close counter rises.
    const QString restart = "Для корректного продолжения работы требуется перезапустить приложение!";
    testing_support::TempDir tmp;
    QString dbPath;
    std::unique_ptr<TData> data;
    std::unique_ptr<QWidget> owner;
    int closed = 0;
    // Button returned for every message; mrOk accepts the overwrite question.
    int questionAnswer = ui::mrOk;
    QList<bool> busyWhenAsked; // per message: shown under the busy cursor
};

TEST_F(MaintenanceTest, AHealthyDatabaseIsReportedAndTheProgramEnds)
{
    // A healthy check fills the result window with the database path, an empty line and the
    // no-errors line.
    DBCheck(owner.get());
    EXPECT_EQ(verboseLines(), (QStringList{"База данных : " + dbPath, "", "Ошибок в базе данных не найдено."}));
    EXPECT_EQ(messages(), QStringList{restart});
    EXPECT_EQ(closed, 1);
    // After the check the shared connection stays closed.
    EXPECT_FALSE(Data->Db->connected());
}

TEST_F(MaintenanceTest, AFailedCheckStillEndsTheProgramAndThenReportsTheError)
{
    // With DbFile pointing at an absent file the check throws, yet the restart message and the
    // close counter show that the ending runs before the exception leaves.
    DbFile = tmp.file("missing.fdb");
    EXPECT_ANY_THROW(DBCheck(owner.get()));
    EXPECT_EQ(messages(), QStringList{restart});
    EXPECT_EQ(closed, 1);
}

TEST_F(MaintenanceTest, ABackupWritesTheFileAndAnExistingOneIsOverwrittenOnlyOnOk)
{
    const QString folder = tmp.file("Backup");
    // An empty name box falls back to the automatic name from the fixed clock.
    DBBackup(owner.get(), folder, "");
    const QString file = folder + "/13122026_82514.fbk";
    ASSERT_TRUE(QFileInfo(file).size() > 0);
    // Written under another name, then put in place: nothing else is left.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"13122026_82514.fbk"});
    // The result window holds the backup tool's output, whose lines are prefixed gbak:.
    EXPECT_FALSE(verboseLines().filter("gbak:").isEmpty());
    EXPECT_EQ(messages(), QStringList{restart});
    EXPECT_EQ(closed, 1);

    // Declined: the file stays as it was, and the program still ends.
    ui::DialogSeam::clearHistory();
    // Shrinking the file to ten bytes marks it, so a skipped overwrite shows as the size staying
    // 10.
    QFile::resize(file, 10);
    questionAnswer = ui::mrCancel;
    // Quotes and an upper-case extension still resolve to the same existing file, which brings up
    // the overwrite question.
    DBBackup(owner.get(), folder, "\"13122026_82514.FBK\"");
    EXPECT_EQ(QFileInfo(file).size(), 10);
    EXPECT_EQ(messages(), (QStringList{"Файл существует, перезаписать?", restart}));
    EXPECT_EQ(closed, 2);
    ASSERT_FALSE(busyWhenAsked.isEmpty());
    // busyWhenAsked gains one entry per message; here the question is second to last, before the
    // restart message, and must not be shown under the wait cursor.
    EXPECT_FALSE(busyWhenAsked[busyWhenAsked.size() - 2]) << "the question under the busy cursor";

    ui::DialogSeam::clearHistory();
    questionAnswer = ui::mrOk;
    // Without an extension the same file is named; OK now lets the backup overwrite it, so it
    // grows past 10 bytes and still only one file remains.
    DBBackup(owner.get(), folder, "13122026_82514");
    EXPECT_GT(QFileInfo(file).size(), 10);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"13122026_82514.fbk"});
    EXPECT_EQ(closed, 3);
}

TEST_F(MaintenanceTest, ARestoreKeepsTheOldFileBesideTheRestoredOne)
{
    const QString folder = tmp.file("Backup");
    // The backup is taken before the insert, so a successful restore brings the count back down by
    // one.
    DBBackup(owner.get(), folder, "before");
    const qlonglong before = orgCount();
    // Opened so the insert goes through the data module's own connection.
    Data->Db->open();
    Data->Db->executeImmediate("insert into ORG (ORG_ID, ORG_NAME) values (gen_id(GEN_ORG_ID, 1), 'after')");
    ASSERT_EQ(orgCount(), before + 1);

    ui::DialogSeam::clearHistory();
    // The line edit stands in for the restore's file box; DBRestore receives both its text and the
    // box.
    QLineEdit box(folder + "/before.fbk");
    DBRestore(owner.get(), box.text(), &box);
    // The kept name comes from the configured path and the fixed clock, so the message text is
    // known exactly.
    const QString kept = KeptCopyName(dbPath, kNow);
    EXPECT_EQ(messages(), (QStringList{"Старый файл базы сохранен как " + kept, restart}));
    EXPECT_TRUE(QFileInfo::exists(kept));
    // The count back at the backup's value proves the configured name now holds the restored
    // database and not the kept one.
    EXPECT_EQ(orgCount(), before);
    EXPECT_FALSE(verboseLines().filter("gbak:").isEmpty());
}

TEST_F(MaintenanceTest, RestoreRefusalsLeaveTheDatabaseAndTheProgramAlone)
{
    const QString folder = tmp.file("Backup");
    DBBackup(owner.get(), folder, "b");
    const QString fbk = folder + "/b.fbk";
    // Every restore here starts with the data module attached, and every refusal must leave it
    // attached.
    Data->Db->open();
    const QString notAvailable =
        "Файл резервной копии не доступен. Убедитесь что правильно выбран файл резервной копии";
    const QString renameFailed = "Невозможно сохранить копию старого файла базы. Восстановление прервано";
    // Each refusal: the file box text, a setup step run just before the restore, and the one
    // message expected.
    struct Case {
        const char* name;
        QString file;
        std::function<void()> before;
        QString message;
    } cases[] = {
        {"no file", tmp.file("none.fbk"), [] {}, notAvailable},
        {"empty box", "", [] {}, notAvailable},
        {"server database", fbk, [] { Server = "dbhost"; }, "Восстановление поддерживается только для встроеной версии базы!\n\rДля восстановления воспользуйтесь утилитой сервера"},
        {"kept-copy name taken", fbk, [&] { QFile::copy(fbk, KeptCopyName(dbPath, kNow)); }, renameFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DialogSeam::clearHistory();
        // Cleared each round so only the server case's setup step sets Server.
        Server.clear();
        c.before();
        const int closedBefore = closed;
        QLineEdit box(c.file);
        DBRestore(owner.get(), box.text(), &box);
        EXPECT_EQ(messages(), QStringList{c.message});
        // A refusal never reaches the ending, so the close counter stays where it was.
        EXPECT_EQ(closed, closedBefore);
        EXPECT_TRUE(QFileInfo::exists(dbPath));
        EXPECT_TRUE(Data->Db->connected());
    }
    Server.clear();

    // Another attachment holds the file: refused too.
    QFile::remove(KeptCopyName(dbPath, kNow));
    // An attachment outside the data module keeps the file held by the engine.
    db::Connection other;
    other.setDatabaseName(dbPath);
    other.params() << "user_name=SYSDBA" << "password=masterkey";
    other.open();
    ui::DialogSeam::clearHistory();
    QLineEdit box(fbk);
    DBRestore(owner.get(), box.text(), &box);
    EXPECT_EQ(messages(), QStringList{renameFailed});
    // No kept copy appears, so the refusal comes before any file is moved.
    EXPECT_FALSE(QFileInfo::exists(KeptCopyName(dbPath, kNow)));
    EXPECT_TRUE(QFileInfo::exists(dbPath));
    EXPECT_TRUE(Data->Db->connected());
}

// Restores that cannot give a whole database: the configured database stays as
// it was and opens, the program goes on, the message names the cause, and no
// half-restored file is left beside it.
class RestoreSafetyTest : public MaintenanceTest {
protected:
    // Runs the test's hook first, while the message is showing, then records the cursor and
    // answers as the base does.
    int answer(const ui::DialogRequest& r) override
    {
        if (onMessage)
            onMessage(r);
        return MaintenanceTest::answer(r);
    }
    // Only .fdb names in the database's folder, sorted so that lists compare regardless of
    // directory order.
    QStringList filesBesideTheDatabase() const
    {
        QStringList files = QDir(QFileInfo(dbPath).path()).entryList({"*.fdb"}, QDir::Files);
        files.sort();
        return files;
    }
    // Empty by default; a test sets it to look at the disk at one chosen message.
    std::function<void(const ui::DialogRequest&)> onMessage;
};

TEST_F(RestoreSafetyTest, ASourceThatIsNoWholeBackupLeavesTheDatabaseAsItWas)
{
    const QString folder = tmp.file("Backup");
    DBBackup(owner.get(), folder, "whole");
    QFile whole(folder + "/whole.fbk");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // The whole backup's bytes are read here to build the truncated copy below.
    const QByteArray bytes = whole.readAll();
    Data->Db->open();
    const qlonglong before = orgCount();
    const QStringList files = filesBesideTheDatabase();

    // Writes a file into the backup folder, replacing any earlier one, and returns its full path.
    const auto writeFile = [&](const QString& name, const QByteArray& content) {
        QFile f(folder + "/" + name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return f.fileName();
    };
    // Three sources that are not a whole backup: the first two fail in the restore itself and
    // share the generic start, while the database file gets a cause of its own.
    struct Case {
        const char* name;
        QString file;
        QString cause; // the start of the message
    } cases[] = {
        {"a text file named as a backup", writeFile("x.fbk", "это не резервная копия\n"),
         "Не удалось восстановить базу данных из файла "},
        {"a truncated backup", writeFile("half.fbk", bytes.left(bytes.size() / 2)),
         "Не удалось восстановить базу данных из файла "},
        {"the database file itself", dbPath, "Выбран сам файл базы данных, а не резервная копия."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DialogSeam::clearHistory();
        const int closedBefore = closed;
        QLineEdit box(c.file);
        DBRestore(owner.get(), box.text(), &box);
        // ASSERT stops the case on more or fewer messages, since the lines below index the first.
        ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
        EXPECT_TRUE(messages()[0].startsWith(c.cause)) << messages()[0].toStdString();
        EXPECT_EQ(closed, closedBefore);
        EXPECT_TRUE(Data->Db->connected());
        EXPECT_EQ(orgCount(), before);
        // An unchanged .fdb list means no half-restored file is left beside the database.
        EXPECT_EQ(filesBesideTheDatabase(), files);
    }
}

// The program ended while the old file's new name is on screen (or at any step
// before): the configured name holds a database that opens at every such moment.
TEST_F(RestoreSafetyTest, AtTheOldFilesMessageTheRestoredDatabaseIsAlreadyInPlace)
{
    const QString folder = tmp.file("Backup");
    DBBackup(owner.get(), folder, "before");
    const qlonglong before = orgCount();
    Data->Db->open();
    Data->Db->executeImmediate("insert into ORG (ORG_ID, ORG_NAME) values (gen_id(GEN_ORG_ID, 1), 'after')");

    int checked = 0;
    // Acts only at the kept-copy message; at that moment the configured path must already hold the
    // restored database, which the count matching the backup shows.
    onMessage = [&](const ui::DialogRequest& r) {
        if (!r.text.startsWith("Старый файл базы сохранен как "))
            return;
        ++checked;
        EXPECT_EQ(orgCount(), before); // the restored one, under the configured name
        EXPECT_EQ(r.text, "Старый файл базы сохранен как " + KeptCopyName(dbPath, kNow));
    };
    ui::DialogSeam::clearHistory();
    QLineEdit box(folder + "/before.fbk");
    DBRestore(owner.get(), box.text(), &box);
    EXPECT_EQ(checked, 1);
    // Afterwards exactly two .fdb files remain: the restored one under the configured name and the
    // kept copy.
    EXPECT_EQ(filesBesideTheDatabase(),
              (QStringList{QFileInfo(dbPath).fileName(), QFileInfo(KeptCopyName(dbPath, kNow)).fileName()}));
}

// A backup of a database that is not this program's (one table of its own; the
// program's database without its tables and metadata) restores well but is no
// database the program can open: it is refused before the swap, the configured
// database stays in place and opens, and nothing is left beside it.
TEST_F(RestoreSafetyTest, ABackupOfAnotherDatabaseIsRefusedBeforeTheSwap)
{
    const QString folder = tmp.file("Backup");
    QDir().mkpath(folder);
    // Backs up any database through the service API (attach, backup, detach) and returns the
    // backup's path; the folder is created above because nothing else here makes it.
    const auto backupOf = [&](const QString& database, const QString& name) {
        db::Services svc;
        svc.setCredentials("SYSDBA", "masterkey");
        svc.attach();
        const QString fbk = folder + "/" + name;
        svc.backup(database, fbk, 0, false);
        svc.detach();
        return fbk;
    };
    // Builds a connection to a file with the admin credentials but does not open it, so the caller
    // either creates or opens.
    const auto connect = [](const QString& file) {
        auto c = std::make_unique<db::Connection>();
        c->setDatabaseName(file);
        c->params() << "user_name=SYSDBA" << "password=masterkey";
        return c;
    };
    // One table, nothing of this program.
    const QString foreignFile = tmp.file("foreign.fdb");
    {
        // The block ends the new database's attachment before its backup is taken.
        auto c = connect(foreignFile);
        c->createDatabase("DEFAULT CHARACTER SET UTF8");
        c->executeImmediate("create table T (ID integer)");
    }
    // This program's tables, but no section metadata and no dictionary version.
    const QString strippedFile = testing_support::copyTemplateDatabase(tmp.path(), "stripped.fdb");
    {
        auto c = connect(strippedFile);
        c->open();
        c->executeImmediate("drop table schemaversion");
        c->executeImmediate("delete from TBL_TABLE_CELLS");
        c->executeImmediate("delete from tbl_table_columns");
        c->executeImmediate("delete from tbl_pok");
        c->executeImmediate("delete from tbl_razdel_tables");
        c->executeImmediate("delete from tbl_razdel");
    }
    struct Case {
        const char* name;
        QString fbk;
    } cases[] = {
        {"a database of one table", backupOf(foreignFile, "foreign.fbk")},
        {"without the section metadata and the dictionary version", backupOf(strippedFile, "stripped.fbk")},
    };
    // Backups are taken before the data module attaches; then the baseline count and file list are
    // captured.
    Data->Db->open();
    const qlonglong before = orgCount();
    const QStringList files = filesBesideTheDatabase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DialogSeam::clearHistory();
        const int closedBefore = closed;
        QLineEdit box(c.fbk);
        DBRestore(owner.get(), box.text(), &box);
        ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
        EXPECT_TRUE(messages()[0].startsWith("Файл " + c.fbk + " не является резервной копией базы данных программы"))
            << messages()[0].toStdString();
        // The message must also say that the database stayed as it was.
        EXPECT_TRUE(messages()[0].contains("База данных осталась прежней.")) << messages()[0].toStdString();
        EXPECT_EQ(closed, closedBefore);
        EXPECT_TRUE(Data->Db->connected());
        EXPECT_EQ(orgCount(), before);
        EXPECT_EQ(filesBesideTheDatabase(), files);
    }
}

// A backup of this program's database that lacks one thing the program opens or
// writes (a section table, a table the metadata names, the plots, buildings or
// addresses, a view, a generator, a column) restores well but would fail in the
// windows afterwards: it is refused before the swap, the message names what is
// missing, and the configured database stays in place and opens.
TEST_F(RestoreSafetyTest, ABackupLackingATableViewGeneratorOrColumnIsRefusedBeforeTheSwap)
{
    const QString folder = tmp.file("Backup");
    QDir().mkpath(folder);
    // Each case damages a fresh copy with its statements; constraints, views and triggers that
    // depend on an object are dropped first, because the engine refuses to drop an object that is
    // still referenced.
    struct Case {
        const char* name;
        QStringList damage; // statements on a copy of the program's database
        QString missing;    // what the message names
    } cases[] = {
        {"a section table", {"drop table S6"}, "S6"},
        {"a section table only the reports open", {"drop table S4_FKS"}, "S4_FKS"},
        {"a section the metadata names without its table",
         {"insert into TBL_RAZDEL (RAZDEL_VER, NAME_SYS, NAME) values (99001, 'S17_CULT', 'Раздел 17')"}, "S17_CULT"},
        {"the land plots", {"alter table S7 drop constraint FK_S7_LANDS", "drop table LANDS"}, "LANDS"},
        {"the buildings", {"alter table S8 drop constraint FK_S8_BUILDINGS", "drop table BUILDINGS"}, "BUILDINGS"},
        {"the addresses",
         {"drop view V_PASSPORTS_FULL", "drop view V_ORG", "drop view v_ADDRESS",
          "alter table ORG drop constraint FK_ORG_J_ADDRESS", "alter table ORG drop constraint FK_ORG_F_ADDRESS",
          "drop table ADDRESS"},
         "ADDRESS"},
        {"a view", {"drop view V_ORG"}, "V_ORG"},
        {"a generator", {"drop trigger S6_BI", "drop sequence GEN_S6_ID"}, "GEN_S6_ID"},
        {"a column", {"alter table S6 drop NDS"}, "S6.NDS"},
        {"a column of a plot", {"alter table LANDS drop LAND_NAME"}, "LANDS.LAND_NAME"},
    };
    Data->Db->open();
    const qlonglong before = orgCount();
    const QStringList files = filesBesideTheDatabase();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered copies keep each case's database and backup apart.
        const QString copy = testing_support::copyTemplateDatabase(tmp.path(), QStringLiteral("damaged%1.fdb").arg(++n));
        {
            // The attachment ends with the block, before the backup is taken.
            db::Connection conn;
            conn.setDatabaseName(copy);
            conn.params() << "user_name=SYSDBA" << "password=masterkey";
            conn.open();
            for (const QString& sql : c.damage)
                conn.executeImmediate(sql);
        }
        const QString fbk = folder + QStringLiteral("/damaged%1.fbk").arg(n);
        {
            db::Services svc;
            svc.setCredentials("SYSDBA", "masterkey");
            svc.attach();
            svc.backup(copy, fbk, 0, false);
            svc.detach();
        }
        // The damaged copy lies in the database's folder, so it is removed to keep the .fdb
        // listing equal to the baseline.
        QFile::remove(copy);
        ui::DialogSeam::clearHistory();
        const int closedBefore = closed;
        QLineEdit box(fbk);
        DBRestore(owner.get(), box.text(), &box);
        ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
        const QString m = messages()[0];
        EXPECT_TRUE(m.startsWith("Файл " + fbk + " не является резервной копией базы данных программы")) << m.toStdString();
        // The missing names sit between the section-description phrase and the closing sentence,
        // separated by comma and space; that stretch is cut out and split to look for this case's
        // name.
        const qsizetype open = m.indexOf("описания разделов ("), close = m.indexOf("). Восстановление отменено.");
        // open > 0 also rejects a message that lacks the phrase (-1) or begins with it.
        ASSERT_TRUE(open > 0 && close > open) << m.toStdString();
        const qsizetype from = open + QString("описания разделов (").size();
        // Column cases are named table.column, as in S6.NDS.
        EXPECT_TRUE(m.mid(from, close - from).split(", ").contains(c.missing)) << m.toStdString();
        EXPECT_TRUE(m.contains("База данных осталась прежней.")) << m.toStdString();
        EXPECT_EQ(closed, closedBefore);
        EXPECT_TRUE(Data->Db->connected());
        EXPECT_EQ(orgCount(), before);
        EXPECT_EQ(filesBesideTheDatabase(), files);
    }
}

// What a restore that was killed left behind (its new file, possibly numbered) goes
// at the next restore, whatever that one's outcome; kept copies of replaced
// databases and other files stay.
TEST_F(RestoreSafetyTest, TheNextRestoreRemovesWhatAKilledOneLeftBehind)
{
    const QString folder = tmp.file("Backup");
    DBBackup(owner.get(), folder, "whole");
    Data->Db->open();
    const QString dir = QFileInfo(dbPath).path();
    // Leftovers follow the database stem, a stamp, _new, an optional _N and .fdb; each kept name
    // differs in one part: _old, another stem, no stamp, or another extension.
    const QStringList leftovers = {"Data_01122026_93015_new.fdb", "Data_01122026_93015_new_1.fdb",
                                   "Data_11122026_143015_new.fdb"};
    const QStringList kept = {"Data_01122026_93015_old.fdb", "Other_01122026_93015_new.fdb", "Data_new.fdb",
                              "Data_01122026_93015_new.txt"};
    const auto lay = [&] {
        for (const QString& name : leftovers + kept)
            ASSERT_TRUE(QFile::copy(dbPath, dir + "/" + name)) << name.toStdString();
    };
    // Names still present, in the order leftovers then kept, so comparing with kept also checks
    // the order.
    const auto leftIn = [&] {
        QStringList present;
        for (const QString& name : leftovers + kept)
            if (QFileInfo::exists(dir + "/" + name))
                present << name;
        return present;
    };
    // A restore that fails (no backup inside the file) and one that works.
    struct Case {
        const char* name;
        QString fbk;
    } cases[] = {
        {"a failing restore", [&] {
             QFile f(folder + "/x.fbk");
             f.open(QIODevice::WriteOnly);
             f.write("это не резервная копия\n");
             return f.fileName();
         }()},
        {"a restore that replaces the database", folder + "/whole.fbk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay();
        ui::DialogSeam::clearHistory();
        QLineEdit box(c.fbk);
        DBRestore(owner.get(), box.text(), &box);
        // Every leftover went and every kept name stayed, whatever the restore's outcome.
        EXPECT_EQ(leftIn(), kept);
        // Kept names are cleared so the next round starts from the same layout.
        for (const QString& name : kept)
            QFile::remove(dir + "/" + name);
        // A restore that replaces the database may end with the shared connection closed, so it is
        // reopened for the next case.
        if (!Data->Db->connected())
            Data->Db->open();
    }
}

// A restore that the disk cannot take (here: a file-size limit on the process,
// which the engine meets as the disk refusing the write) names that cause, not a
// damaged backup; the configured database stays, and the new file goes.
class RestoreOnFullDiskTest : public RestoreSafetyTest {};

// Disabled, so it runs only when the test below starts this executable with disabled tests allowed
// and a filter naming it.
TEST_F(RestoreOnFullDiskTest, DISABLED_RestoreUnderAFileSizeLimit)
{
    const QString backup = qEnvironmentVariable("TESSARO_RESTORE_BACKUP");
    const QString report = qEnvironmentVariable("TESSARO_RESTORE_REPORT");
    // Without both variables it skips, so running disabled tests by hand does nothing here.
    if (backup.isEmpty() || report.isEmpty())
        GTEST_SKIP() << "run by the full-disk test only";
    // Writes past the limit fail (EFBIG) instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    // 3 << 20 bytes is 3 MiB, set as both the soft and the hard limit; setrlimit returns 0 on
    // success.
    const rlimit limit{3 << 20, 3 << 20};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const qlonglong before = orgCount();
    const QStringList files = filesBesideTheDatabase();
    QLineEdit box(backup);
    DBRestore(owner.get(), box.text(), &box);
    // No close means the restore ended in a refusal and not in the ending.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(Data->Db->connected());
    EXPECT_EQ(orgCount(), before);
    EXPECT_EQ(filesBesideTheDatabase(), files);
    // The messages, joined with a separator, go to the report, where the parent checks that there
    // was only one.
    QFile out(report);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(messages().join("\n---\n").toUtf8());
}

TEST_F(RestoreOnFullDiskTest, ARestoreTheDiskCannotTakeSaysSo)
{
    const QString folder = tmp.file("Backup");
    DBBackup(owner.get(), folder, "whole");
    const QString report = tmp.file("report.txt");
    // The child inherits this environment plus the two variables naming the backup and the report
    // file.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSARO_RESTORE_BACKUP", folder + "/whole.fbk");
    env.insert("TESSARO_RESTORE_REPORT", report);
    QProcess child;
    child.setProcessEnvironment(env);
    // Merged channels let one readAll hold the child's whole output for failure messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // On Linux /proc/self/exe links to the running test binary; the filter limits the child to the
    // disabled test.
    child.start(QFileInfo("/proc/self/exe").symLinkTarget(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=RestoreOnFullDiskTest.DISABLED_RestoreUnderAFileSizeLimit"});
    // Waits up to 600000 ms, that is ten minutes.
    ASSERT_TRUE(child.waitForFinished(600000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    QFile in(report);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << output.toStdString();
    const QString message = QString::fromUtf8(in.readAll());
    // The message must begin with the generic failure, the backup path and then the no-space
    // cause, and must not call the backup damaged.
    EXPECT_TRUE(message.startsWith("Не удалось восстановить базу данных из файла " + folder + "/whole.fbk: "
                                   "на диске недостаточно места"))
        << message.toStdString();
    EXPECT_FALSE(message.contains("повреждён")) << message.toStdString();
    EXPECT_FALSE(message.contains("\n---\n")) << message.toStdString(); // one message
}

// The service's texts of a write the disk refused, in the engine's words and the
// system's (English and Russian), against texts of other failures.
TEST(RestoreFailureCause, TheDiskRefusingAWriteIsToldApartFromADamagedBackup)
{
    // Each service text and whether IsNoSpaceError must class it as the disk refusing a write: no
    // space, file too large and quota exceeded count in either form or language, while a bad
    // record, an early end and a missing file do not.
    struct Case {
        QString text;
        bool noSpace;
    } cases[] = {
        {"I/O error during \"write\" operation for file \"/srv/Data_new.fdb\"\n-Error while trying to write to file\n"
         "-No space left on device", true},
        {"gbak: ERROR:I/O error during \"write\" operation for file \"/srv/Data_new.fdb\"\n"
         "gbak: ERROR:    Error while trying to write to file\ngbak: ERROR:    File too large", true},
        {"I/O error during \"write\" operation for file \"/srv/x.fdb\"\n-Error while trying to write to file\n"
         "-На устройстве не осталось свободного места", true},
        {"-Disk quota exceeded", true},
        {"gbak: ERROR:expected backup description record", false},
        {"gbak: ERROR:Unexpected end of file on backup file", false},
        {"I/O error during \"open\" operation for file \"/srv/x.fbk\"\n-Error while trying to open file\n"
         "-No such file or directory", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNoSpaceError(c.text), c.noSpace) << c.text.toStdString();
}

} // namespace
