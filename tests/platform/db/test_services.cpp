// The database services: validation, backup and restore through the embedded
// engine and a server, and the server's accounts.
#include "DbTestSupport.h"

#include "platform/db/Services.h"
#include "tests/support/FirebirdServer.h"

#include <QFile>
#include <QFileInfo>

using namespace db;

namespace {

class ServicesTest : public DbTest {
protected:
    // Runs f on an attached embedded service manager, collecting its output.
    template <class F>
    QStringList collect(F&& f)
    {
        Services s;
        s.setCredentials("SYSDBA", "masterkey");
        QStringList lines;
        s.onOutput = [&](const QString& line) { lines << line; };
        s.attach();
        f(s);
        s.detach();
        return lines;
    }
};

TEST_F(ServicesTest, AHealthyDatabaseValidatesWithoutALineAndAMissingOneFails)
{
    conn.close();
    EXPECT_EQ(collect([&](Services& s) { s.validate(path); }), QStringList());

    Services s;
    s.setCredentials("SYSDBA", "masterkey");
    s.attach();
    EXPECT_THROW(s.validate(tmp.file("missing.fdb")), EngineError);
}

TEST_F(ServicesTest, ABackupRestoresTheRowsItHeldAndReplacesTheDatabase)
{
    exec({"insert into ORG (ORG_ID, ORG_NAME) values (gen_id(GEN_ORG_ID, 1), 'До копии')"});
    const qlonglong before = value("select count(*) from ORG").toLongLong();
    const QString fbk = tmp.file("copy.fbk");
    const QStringList backupLines = collect([&](Services& s) { s.backup(path, fbk); });
    EXPECT_TRUE(QFileInfo(fbk).size() > 0);
    EXPECT_FALSE(backupLines.isEmpty()); // verbose: one line per step
    EXPECT_TRUE(backupLines.filter("gbak:").size() == backupLines.size()) << backupLines.join('\n').toStdString();

    exec({"insert into ORG (ORG_ID, ORG_NAME) values (gen_id(GEN_ORG_ID, 1), 'После копии')"});
    conn.close();
    const QStringList restoreLines = collect([&](Services& s) { s.restore(fbk, path); });
    EXPECT_FALSE(restoreLines.isEmpty());

    conn.open();
    EXPECT_EQ(value("select count(*) from ORG").toLongLong(), before);
    EXPECT_EQ(value("select count(*) from ORG where ORG_NAME = 'До копии'").toLongLong(), 1);

    // Quiet: no output at all.
    conn.close();
    EXPECT_EQ(collect([&](Services& s) { s.backup(path, tmp.file("quiet.fbk"), 0, false); }), QStringList());
}

// A caller that stops the wait (keepGoing false) gets the silent abort at once,
// with the service detached; keepGoing is asked before the first line and after
// each one, and a run it lets go on gives the lines of one without it (the
// detached runs still writing beside it make the service pause, in a line too).
TEST_F(ServicesTest, ARunStopsWhenKeepGoingSaysSo)
{
    for (const int allowed : {0, 3}) {
        SCOPED_TRACE(allowed);
        // A file of its own: the engine may still be writing it after the detach.
        const QString fbk = tmp.file(QStringLiteral("cut%1.fbk").arg(allowed));
        Services s;
        s.setCredentials("SYSDBA", "masterkey");
        int asked = 0;
        QStringList lines;
        s.onOutput = [&](const QString& line) { lines << line; };
        s.keepGoing = [&] { return ++asked <= allowed; };
        s.attach();
        EXPECT_THROW(s.backup(path, fbk), SilentAbort);
        EXPECT_FALSE(s.attached());
        EXPECT_EQ(asked, allowed + 1);
        EXPECT_LE(lines.size(), allowed);
    }
    Services s;
    s.setCredentials("SYSDBA", "masterkey");
    QStringList lines;
    s.onOutput = [&](const QString& line) { lines << line; };
    s.keepGoing = [] { return true; };
    s.attach();
    s.backup(path, tmp.file("copy.fbk"));
    s.detach();
    // Line by line as without it, also where the service paused in a line.
    const QStringList plain =
        collect([&](Services& c) { c.backup(path, tmp.file("plain.fbk")); }).replaceInStrings("plain.fbk", "copy.fbk");
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), plain.join(QLatin1Char('\n')).toStdString());
}

// A file that is no whole backup fails the restore: with the service's error,
// or, for a backup that ends too early (the service ends its output as if all
// went well), because the database it left is still shut down.
TEST_F(ServicesTest, ARestoreOfABrokenBackupFails)
{
    const QString fbk = tmp.file("whole.fbk");
    collect([&](Services& s) { s.backup(path, fbk); });
    const QByteArray whole = [&] {
        QFile f(fbk);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a text file", "not a backup\n"},
        {"a truncated backup", whole.left(whole.size() / 2)},
        {"an empty file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = tmp.file(QStringLiteral("bad.fbk"));
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        const QString target = tmp.file(QStringLiteral("target.fdb"));
        QFile::remove(target);
        Services s;
        s.setCredentials("SYSDBA", "masterkey");
        QStringList lines;
        s.onOutput = [&](const QString& line) { lines << line; };
        s.attach();
        EXPECT_THROW(s.restore(bad, target), db::Error) << lines.join('\n').toStdString();
    }
}

class ServerServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        svc.setServer(server.host());
        svc.setCredentials("SYSDBA", server.sysdbaPassword());
        svc.attach();
    }

    Services::User find(const QString& name)
    {
        for (const Services::User& u : svc.displayUsers())
            if (u.userName == name)
                return u;
        ADD_FAILURE() << "no account " << name.toStdString();
        return {};
    }

    // Whether name/password log in to the server.
    bool logsIn(const QString& name, const QString& password)
    {
        Connection c;
        c.setDatabaseName(server.connectionString(dbPath));
        c.params() << "user_name=" + name << "password=" + password;
        try {
            c.open();
            return true;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.engineCode(), codes::LoginFailed) << e.message().toStdString();
            return false;
        }
    }

    testing_support::FirebirdServer server;
    QString dbPath = testing_support::copyTemplateDatabase(server.dataDir());
    Services svc;
};

TEST_F(ServerServicesTest, AccountsAreListedAddedChangedAndDeleted)
{
    // The admin flag is the account's own (SYSDBA is an administrator by name, not by flag).
    {
        Connection sys;
        sys.setDatabaseName(server.connectionString(dbPath));
        sys.params() << "user_name=SYSDBA" << "password=" + server.sysdbaPassword();
        sys.open();
        sys.executeImmediate(R"(CREATE USER "ADMIN" PASSWORD 'adm1' GRANT ADMIN ROLE)");
    }
    EXPECT_TRUE(find("ADMIN").admin);
    EXPECT_FALSE(find("SYSDBA").userName.isEmpty());

    Services::User u{"PETROVA", QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна"), false};
    svc.addUser(u, "first1");
    Services::User got = find("PETROVA");
    EXPECT_EQ(got.firstName, u.firstName);
    EXPECT_EQ(got.middleName, u.middleName);
    EXPECT_EQ(got.lastName, u.lastName);
    EXPECT_FALSE(got.admin);
    EXPECT_TRUE(logsIn("PETROVA", "first1"));

    // One account asked by name; an unknown name gives none.
    ASSERT_EQ(svc.displayUsers("PETROVA").size(), 1);
    EXPECT_TRUE(svc.displayUsers("NOBODY").isEmpty());

    // Without a password only the names change; with one the password too.
    u.middleName = QStringLiteral("Мария");
    svc.modifyUser(u);
    EXPECT_EQ(find("PETROVA").middleName, QStringLiteral("Мария"));
    EXPECT_TRUE(logsIn("PETROVA", "first1"));
    svc.modifyUser(u, "second2");
    EXPECT_FALSE(logsIn("PETROVA", "first1"));
    EXPECT_TRUE(logsIn("PETROVA", "second2"));

    svc.deleteUser("PETROVA");
    EXPECT_TRUE(svc.displayUsers("PETROVA").isEmpty());
    EXPECT_THROW(svc.deleteUser("PETROVA"), EngineError);
    Services::User sysdba;
    sysdba.userName = "SYSDBA";
    EXPECT_THROW(svc.addUser(sysdba, "x"), EngineError);
}

TEST_F(ServerServicesTest, ABackupOverTcpTakesTheServerOptionsAndValidationRuns)
{
    const QString fbk = server.dataDir() + "/tcp.fbk";
    QStringList lines;
    svc.onOutput = [&](const QString& line) { lines << line; };
    svc.backup(dbPath, fbk, Services::IgnoreLimbo | Services::NonTransportable);
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_GT(QFileInfo(fbk).size(), 0);

    lines.clear();
    svc.validate(dbPath);
    EXPECT_EQ(lines, QStringList());

    // The server stopped: the next action fails with the engine's error.
    server.stop();
    EXPECT_THROW(svc.validate(dbPath), EngineError);
}

} // namespace
