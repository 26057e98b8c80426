// Connections to a private Firebird server: accounts, roles, login and network
// errors, and the service manager bringing a shut-down database online.
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSql.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace db;

namespace {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { dbPath = testing_support::copyTemplateDatabase(server.dataDir()); }

    void connect(Connection& c, const QString& user, const QString& password, const QString& role = {})
    {
        c.setDatabaseName(server.connectionString(dbPath));
        c.params() << "user_name=" + user << "password=" + password;
        if (!role.isEmpty())
            c.params() << "sql_role_name=" + role;
        c.open();
    }

    // The engine error of a connection that fails.
    EngineError loginError(const QString& user, const QString& password)
    {
        Connection c;
        try {
            connect(c, user, password);
        } catch (const EngineError& e) {
            return e;
        }
        ADD_FAILURE() << "connected";
        return EngineError({}, 0, 0);
    }

    testing_support::FirebirdServer server;
    QString dbPath;
};

TEST_F(ServerTest, SysdbaConnectsWithoutARoleAndOtherUsersWithUsers)
{
    Connection sys;
    connect(sys, "SYSDBA", server.sysdbaPassword());
    {
        ScopedTransaction t(&sys);
        if (selectValue(&sys, t.get(), "select count(*) from rdb$roles where rdb$role_name = 'USERS'").toLongLong() == 0)
            sys.executeImmediate("CREATE ROLE USERS");
    }
    sys.executeImmediate("GRANT USERS TO IVANOV");
    server.createUser("IVANOV", "secret");

    Connection user;
    connect(user, "IVANOV", "secret", "USERS");
    ScopedTransaction t(&user);
    EXPECT_EQ(selectValue(&user, t.get(), "select current_user || ' ' || current_role from rdb$database").toString(),
              "IVANOV USERS");
    // The server converts between the database's WIN1251 and the connection's character set.
    EXPECT_EQ(selectValue(&user, t.get(), "select cast(:S as varchar(10) character set WIN1251) from rdb$database",
                          {{"S", QStringLiteral("Ёлка")}})
                  .toString(),
              QStringLiteral("Ёлка"));
    Connection win;
    win.setDatabaseName(server.connectionString(dbPath));
    win.params() << "user_name=SYSDBA" << "password=" + server.sysdbaPassword() << "lc_ctype=WIN1251";
    win.open();
    EXPECT_EQ(win.characterSet(), "WIN1251");
    ScopedTransaction st(&sys);
    EXPECT_EQ(selectValue(&sys, st.get(), "select current_user || ' ' || current_role from rdb$database").toString(),
              "SYSDBA NONE");
}

TEST_F(ServerTest, AWrongPasswordIsALoginErrorAndAServerThatIsDownANetworkError)
{
    const EngineError wrong = loginError("SYSDBA", "wrong");
    EXPECT_EQ(wrong.sqlCode(), -902);
    EXPECT_EQ(wrong.engineCode(), codes::LoginFailed);
    EXPECT_FALSE(wrong.message().isEmpty());

    server.stop();
    const EngineError down = loginError("SYSDBA", server.sysdbaPassword());
    EXPECT_EQ(down.sqlCode(), -902);
    EXPECT_EQ(down.engineCode(), codes::NetworkError) << down.message().toStdString();
}

TEST_F(ServerTest, TheServiceManagerBringsAShutDownDatabaseOnline)
{
    QString out;
    ASSERT_EQ(server.runTool("gfix", {"-shut", "full", "-force", "0", "-user", "SYSDBA", "-password",
                                      server.sysdbaPassword(), server.connectionString(dbPath)},
                             {}, &out),
              0) << out.toStdString();
    Connection c;
    try {
        connect(c, "SYSDBA", server.sysdbaPassword());
        FAIL() << "a shut-down database accepted a connection";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.hasCode(codes::ShutDown)) << e.message().toStdString();
    }

    Services s;
    s.setServer(server.host());
    s.setCredentials("SYSDBA", server.sysdbaPassword());
    s.attach();
    s.bringOnline(dbPath);
    s.detach();

    Connection again;
    connect(again, "SYSDBA", server.sysdbaPassword());
    EXPECT_TRUE(again.connected());
}

// A server that goes away and comes back: the next use of the connection after
// the restart attaches again and carries on, the rows read before stay, and
// while the server is away every use fails as a lost connection.
TEST_F(ServerTest, AConnectionAttachesAgainOnceTheServerIsBack)
{
    Connection c;
    connect(c, "SYSDBA", server.sysdbaPassword());
    c.executeImmediate("create table T_KEPT (ID integer, NAME varchar(20))");
    c.executeImmediate("insert into T_KEPT values (1, 'one')");
    Transaction read(&c, {"read_committed", "rec_version", "read"});
    Dataset rows(&c, &read);
    rows.setSQL("select ID, NAME from T_KEPT");
    rows.open();
    Transaction write(&c, {"read_committed", "rec_version", "nowait"});
    write.start();

    server.stop();
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            c.executeImmediate("insert into T_KEPT values (2, 'two')");
            FAIL() << "written to a stopped server";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(rows.active());

    server.start();
    c.executeImmediate("insert into T_KEPT values (2, 'two')");
    EXPECT_FALSE(write.active()); // it ended with the old attachment
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.field("NAME").asString(), "one");
    rows.close();
    rows.open();
    EXPECT_EQ(rows.recordCount(), 2);
    write.start();
    Dataset insert(&c, &write);
    insert.setSQL("insert into T_KEPT values (3, 'three')");
    insert.execSQL();
    write.commit();
    ScopedTransaction t(&c);
    EXPECT_EQ(selectValue(&c, t.get(), "select count(*) from T_KEPT").toLongLong(), 3);
}

// Rows a dataset wrote into its write transaction before the server went away
// ended with that transaction on the server; once the server is back they are
// written again into the transaction that follows, so that its commit stores
// every value the dataset shows: changed rows and a new one.
TEST_F(ServerTest, RowsWrittenBeforeTheServerWentAwayAreWrittenAgain)
{
    Connection c;
    connect(c, "SYSDBA", server.sysdbaPassword());
    c.executeImmediate("create table T_ROWS (ID integer not null primary key, NAME varchar(20))");
    c.executeImmediate("insert into T_ROWS values (1, 'one')");
    c.executeImmediate("insert into T_ROWS values (2, 'two')");
    Transaction read(&c, {"read_committed", "rec_version", "read"});
    Transaction write(&c, {"read_committed", "rec_version", "nowait"});
    UpdateSql upd;
    upd.modifySQL = "update T_ROWS set NAME = :NAME where ID = :OLD_ID";
    upd.insertSQL = "insert into T_ROWS (ID, NAME) values (:ID, :NAME)";
    upd.setTransaction(&write);
    Dataset rows(&c, &read);
    rows.setSQL("select ID, NAME from T_ROWS order by ID");
    rows.setUpdateObject(&upd);
    rows.open();
    for (const auto& [id, name] : {std::pair{1, "first"}, std::pair{2, "second"}}) {
        ASSERT_TRUE(rows.locate("ID", {id}));
        rows.edit();
        rows.field("NAME").setAsString(name);
        rows.post();
    }
    rows.append();
    rows.field("ID").setAsInteger(3);
    rows.field("NAME").setAsString("third");
    rows.post();

    server.stop();
    EXPECT_THROW(write.commit(), EngineError);
    server.start();
    write.ensureStarted();
    write.commit();

    ScopedTransaction t(&c);
    EXPECT_EQ(selectValue(&c, t.get(), "select list(ID || '=' || NAME, ' ') from (select * from T_ROWS order by ID)")
                  .toString(),
              "1=first 2=second 3=third");
}

// A server that stops answering (its process frozen): a call that waits on it
// ends with a lost-connection error instead of waiting for ever, and once the
// server answers again the connection carries on.
TEST_F(ServerTest, ACallOnAFrozenServerEndsAsALostConnection)
{
    const int limit = Connection::serverWaitLimit();
    // Short, yet long enough for a server just started on a busy machine to answer
    // its first handshake (a shorter bound refuses the connection outright).
    Connection::setServerWaitLimit(4);
    Connection c;
    connect(c, "SYSDBA", server.sysdbaPassword());
    c.executeImmediate("create table T_WAIT (ID integer)");

    server.pause();
    try {
        c.executeImmediate("insert into T_WAIT values (1)");
        ADD_FAILURE() << "written to a frozen server";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    }
    // While it is frozen, attaching again is bounded as well.
    try {
        c.executeImmediate("insert into T_WAIT values (1)");
        ADD_FAILURE() << "written to a frozen server";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    }

    // The service manager's attaching is bounded too.
    Services s;
    s.setServer(server.host());
    s.setCredentials("SYSDBA", server.sysdbaPassword());
    try {
        s.attach();
        ADD_FAILURE() << "attached to a frozen server";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    }

    server.resume();
    c.executeImmediate("insert into T_WAIT values (2)");
    ScopedTransaction t(&c);
    EXPECT_EQ(selectValue(&c, t.get(), "select list(ID) from T_WAIT").toString(), "2");
    Connection::setServerWaitLimit(limit);
}

// A write transaction rolled back while its server is away (stopped, or frozen
// until the call is broken off) has ended, whatever the call says: destroyed once
// the server answers again, it commits nothing (a still active transaction
// commits when destroyed), and none of its rows is stored.
TEST_F(ServerTest, ATransactionRolledBackOnALostServerIsNeverCommitted)
{
    const int limit = Connection::serverWaitLimit();
    Connection::setServerWaitLimit(4); // as in ACallOnAFrozenServerEndsAsALostConnection
    Connection c;
    connect(c, "SYSDBA", server.sysdbaPassword());
    c.executeImmediate("create table T_UNDONE (ID integer not null primary key)");
    const struct {
        const char* name;
        std::function<void()> away, back;
    } cases[] = {
        {"stopped and started again", [&] { server.stop(); }, [&] { server.start(); }},
        {"frozen and let go", [&] { server.pause(); }, [&] { server.resume(); }},
    };
    int id = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Transaction read(&c, {"read_committed", "rec_version", "read"});
        auto write = std::make_unique<Transaction>(&c, QStringList{"read_committed", "rec_version", "nowait"});
        UpdateSql upd;
        upd.insertSQL = "insert into T_UNDONE (ID) values (:ID)";
        upd.setTransaction(write.get());
        Dataset rows(&c, &read);
        rows.setSQL("select ID from T_UNDONE");
        rows.setUpdateObject(&upd);
        rows.open();
        rows.append();
        rows.field("ID").setAsInteger(++id);
        rows.post();

        k.away();
        try {
            write->rollback();
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
        }
        EXPECT_FALSE(write->active());
        k.back();
        write.reset();

        Connection check;
        connect(check, "SYSDBA", server.sysdbaPassword());
        ScopedTransaction t(&check);
        EXPECT_EQ(selectValue(&check, t.get(), "select count(*) from T_UNDONE").toInt(), 0);
    }
    Connection::setServerWaitLimit(limit);
}

// A transaction that waits for a row another connection holds in a transaction
// still open waits no longer than its lock timeout: the given one, else the
// process-wide one. Every waiting kind gets it (the server's default too, and a
// one-off statement); the statement ends as a conflict and the transaction goes on.
TEST_F(ServerTest, AWaitingTransactionWaitsAtMostItsLockTimeout)
{
    const int timeout = Transaction::lockTimeout();
    Connection holder, waiter;
    connect(holder, "SYSDBA", server.sysdbaPassword());
    connect(waiter, "SYSDBA", server.sysdbaPassword());
    holder.executeImmediate("create table T_LOCK (ID integer not null primary key, N integer)");
    holder.executeImmediate("insert into T_LOCK values (1, 0)");
    Transaction held(&holder, {"read_committed", "rec_version", "nowait"});
    held.start();
    Dataset hold(&holder, &held);
    hold.setSQL("update T_LOCK set N = 1 where ID = 1");
    hold.execSQL();

    // Without the bound the write would wait until the holder ends: the test
    // would not end.
    const auto conflict = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
            return e.isConflict();
        }
        ADD_FAILURE() << "written over the other's row";
        return false;
    };
    struct Case {
        const char* name;
        QStringList params;
        int processWide;
    } cases[] = {
        {"the server's default", {}, 1},
        {"read committed, wait", {"read_committed", "rec_version", "wait"}, 1},
        {"its own lock timeout", {"read_committed", "rec_version", "wait", "lock_timeout=1"}, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction::setLockTimeout(c.processWide);
        Transaction t(&waiter, c.params);
        t.start();
        Dataset write(&waiter, &t);
        write.setSQL("update T_LOCK set N = 2 where ID = 1");
        EXPECT_TRUE(conflict([&] { write.execSQL(); }));
        EXPECT_TRUE(t.active());
        t.rollback();
    }
    Transaction::setLockTimeout(1);
    EXPECT_TRUE(conflict([&] { waiter.executeImmediate("update T_LOCK set N = 3 where ID = 1"); }));
    Transaction::setLockTimeout(timeout);

    held.commit();
    waiter.executeImmediate("update T_LOCK set N = 4 where ID = 1");
    ScopedTransaction t(&waiter);
    EXPECT_EQ(selectValue(&waiter, t.get(), "select N from T_LOCK where ID = 1").toInt(), 4);
    EXPECT_THROW(Transaction(&waiter, {"wait", "lock_timeout=soon"}), ClientError);
    EXPECT_THROW(Transaction(&waiter, {"wait", "lock_timeout=0"}), ClientError);
}

// A login name longer than the server takes is refused by the connection and
// the service manager before it is sent: the server stays up for everyone.
TEST_F(ServerTest, ANameTooLongForTheServerIsNeverSent)
{
    const QString longNames[] = {QString(32, u'A'), QString(16, u'Ж')};
    for (const QString& name : longNames) {
        SCOPED_TRACE(name.toStdString());
        Connection c;
        EXPECT_THROW(connect(c, name, "x"), ClientError);
        Services s;
        s.setServer(server.host());
        s.setCredentials(name, "x");
        EXPECT_THROW(s.attach(), ClientError);
        Services admin;
        admin.setServer(server.host());
        admin.setCredentials("SYSDBA", server.sysdbaPassword());
        admin.attach();
        Services::User user;
        user.userName = name;
        EXPECT_THROW(admin.addUser(user, "x1"), ClientError);
        EXPECT_THROW(admin.deleteUser(name), ClientError);
    }
    Connection c;
    connect(c, "SYSDBA", server.sysdbaPassword());
    EXPECT_TRUE(c.connected());
}

} // namespace
