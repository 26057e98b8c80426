// Connections through the embedded engine: parameters, character set, new
// databases, engine errors with their codes, the service manager.
#include "DbTestSupport.h"

#include "platform/db/Services.h"

#include <QDir>
#include <QProcess>

using namespace db;

namespace {

using ConnectionTest = DbTest;

// The default connection from SetUp sets no lc_ctype yet must report UTF8, while a second
// attachment to the same file that sets lc_ctype=win1251 must report another character set id.
TEST_F(ConnectionTest, TheCharacterSetIsUtf8UnlessLcCtypeSaysOtherwise)
{
    // Filtering by current_connection picks the monitoring row of whichever attachment runs the
    // query, so the same text reports conn in one place and win in the other.
    const QString sql = "select mon$character_set_id from mon$attachments where mon$attachment_id = current_connection";
    EXPECT_EQ(conn.characterSet(), "UTF8");
    EXPECT_EQ(value(sql).toLongLong(), 4);

    // The query for this attachment runs in a transaction of win itself, not through value(),
    // which always uses conn.
    Connection win;
    win.setDatabaseName(path);
    win.params() << "user_name=SYSDBA" << "lc_ctype=win1251";
    win.open();
    ScopedTransaction t(&win);
    EXPECT_EQ(selectValue(&win, t.get(), sql).toLongLong(), 52);

    // A parameter spelt user rather than user_name must make open throw ClientError, and so must a
    // transaction parameter named snapshot.
    Connection bad;
    bad.setDatabaseName(path);
    bad.params() << "user=SYSDBA";
    EXPECT_THROW(bad.open(), ClientError);
    EXPECT_THROW(Transaction(&conn, {"snapshot"}), ClientError);
}

TEST_F(ConnectionTest, EngineErrorsCarryTheSqlCodeAndTheEngineCode)
{
    // Row 1 is seeded so that the second case's insert of 1 breaks the primary key.
    exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)", "INSERT INTO T VALUES (1)"});
    const struct {
        const char* sql;
        int sqlCode;
        long engineCode;
        long alsoCode; // another code somewhere in the status, 0: none checked
        const char* text;
    } cases[] = {
        {"select * from NO_SUCH_TABLE", -204, 335544569, 335544580, "NO_SUCH_TABLE"},
        {"insert into T values (1)", -803, codes::UniqueKey, 0, "PRIMARY"},
        {"select cast('abc' as integer) from rdb$database", -413, 335544334, 0, "abc"},
        {"select 1/0 from rdb$database", -802, 335544321, 335544778, "divide"},
    };
    // Each statement must throw EngineError; reaching ADD_FAILURE means it succeeded, and an
    // exception of any other type escapes and fails the test.
    for (const auto& c : cases) {
        try {
            value(c.sql);
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.sqlCode(), c.sqlCode) << c.sql;
            EXPECT_EQ(e.engineCode(), c.engineCode) << c.sql;
            // An alsoCode of 0 skips this check: the missing-table case also looks for a second
            // code anywhere in the status, while the cast case checks only the main code.
            if (c.alsoCode) {
                EXPECT_TRUE(e.hasCode(c.alsoCode)) << c.sql;
            }
            EXPECT_TRUE(e.message().contains(c.text, Qt::CaseInsensitive)) << e.message().toStdString();
        }
    }
}

TEST_F(ConnectionTest, ConcurrentUpdatesWithoutWaitingConflict)
{
    exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, X INTEGER)", "INSERT INTO T VALUES (1, 0)"});
    // With nowait the second writer fails at once instead of blocking on the row version t1 has
    // not committed; both transactions share one connection.
    const QStringList params{"read_committed", "rec_version", "nowait"};
    Transaction t1(&conn, params), t2(&conn, params);
    Dataset q1(&conn, &t1), q2(&conn, &t2);
    q1.setSQL("update T set X = 1 where ID = 1");
    q2.setSQL("update T set X = 2 where ID = 1");
    // q1 leaves an uncommitted update of row 1 in t1, so the update of the same row in t2
    // conflicts.
    q1.execSQL();
    try {
        q2.execSQL();
        FAIL() << "no conflict";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.sqlCode(), -913);
        EXPECT_TRUE(e.hasCode(codes::UpdateConflict)) << e.message().toStdString();
    }
    EXPECT_TRUE(t2.active()); // a failed statement leaves its transaction usable
    t1.rollback();
}

// A read-committed write transaction that runs no statement (a frame's write
// transaction when nothing is written) never reaches the server; one that runs a
// statement sees the rows committed before that statement and writes as before.
TEST_F(ConnectionTest, AReadCommittedTransactionBeginsOnTheServerAtItsFirstStatement)
{
    exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, X INTEGER)", "INSERT INTO T VALUES (1, 0)"});
    // next reads the counter through value's own transaction, so each call uses one transaction
    // number itself, which the counts below include.
    const auto next = [this] { return value("select CURRENT_TRANSACTION from RDB$DATABASE").toLongLong(); };
    const QStringList params{"read_committed", "rec_version", "nowait"};
    Transaction idle(&conn, params);
    const qlonglong before = next();
    // None of these cycles runs a statement; even i rolls back and odd i commits, and a second
    // start on an active transaction must throw.
    for (int i = 0; i < 5; ++i) {
        idle.start();
        EXPECT_TRUE(idle.active());
        EXPECT_THROW(idle.start(), ClientError);
        if (i % 2)
            idle.commit();
        else
            idle.rollback();
        EXPECT_FALSE(idle.active());
    }
    // If before came from transaction 100, the reading transaction here is 101; any idle cycle
    // that reached the server would push it higher.
    EXPECT_EQ(next(), before + 1); // only the transaction that read the counter

    Transaction writer(&conn, params);
    writer.start();
    exec({"UPDATE T SET X = 5 WHERE ID = 1"}); // committed after the start, before the statement
    Dataset q(&conn, &writer);
    q.setSQL("update T set X = X + 1 where ID = 1");
    q.execSQL();
    writer.commit();
    // The committed exec set X to 5 and writer added 1, so 6 shows that writer's statement saw a
    // commit made after writer.start().
    EXPECT_EQ(value("select X from T where ID = 1").toInt(), 6);

    // A snapshot sees the database as it was when it started, so it begins at once.
    Transaction snapshot(&conn, {"concurrency", "nowait"});
    // The snapshot takes a number at start and the reading takes the next, so 200 before gives 202
    // after.
    const qlonglong beforeSnapshot = next();
    snapshot.start();
    snapshot.commit();
    EXPECT_EQ(next(), beforeSnapshot + 2);
}

TEST_F(ConnectionTest, AMissingFileIsAnIoError)
{
    // After a failed open the connection stays unconnected, and both an immediate statement and
    // starting a transaction on it fail with ClientError.
    Connection c;
    c.setDatabaseName(tmp.file("missing.fdb"));
    c.params() << "user_name=SYSDBA";
    try {
        c.open();
        FAIL() << "opened a missing file";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.sqlCode(), -902);
        EXPECT_EQ(e.engineCode(), codes::IoError);
    }
    EXPECT_FALSE(c.connected());
    EXPECT_THROW(c.executeImmediate("select 1 from rdb$database"), ClientError);
    Transaction t(&c);
    EXPECT_THROW(t.start(), ClientError);
}

TEST_F(ConnectionTest, CreatesADatabaseAndRunsStatementsInIt)
{
    Connection c;
    // The apostrophe and space in the file name check that createDatabase copes with a quote in
    // the path.
    c.setDatabaseName(tmp.file("it's new.fdb"));
    c.params() << "user_name=SYSDBA" << "password=masterkey";
    c.createDatabase("PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251");
    ASSERT_TRUE(c.connected());
    c.executeImmediate("CREATE TABLE N (S VARCHAR(10))");
    c.executeImmediate("INSERT INTO N VALUES ('Ёлка')");
    ScopedTransaction t(&c);
    EXPECT_EQ(selectValue(&c, t.get(), "select trim(rdb$character_set_name) from rdb$database").toString(), "WIN1251");
    EXPECT_EQ(selectValue(&c, t.get(), "select S from N").toString(), QStringLiteral("Ёлка"));
    // The text holds four characters, and four octets means one byte each, so it was stored in
    // WIN1251 and read back unchanged.
    EXPECT_EQ(selectValue(&c, t.get(), "select octet_length(S) from N").toLongLong(), 4);
}

TEST_F(ConnectionTest, TheEmbeddedServiceManagerBringsADatabaseOnline)
{
    // conn is closed first because gfix forces a full shutdown; gfix is found through the process
    // environment and must finish within 30 seconds.
    conn.close();
    QProcess gfix;
    gfix.start("gfix", {"-shut", "full", "-force", "0", "-user", "SYSDBA", path});
    ASSERT_TRUE(gfix.waitForFinished(30000));
    ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
    try {
        conn.open();
        FAIL() << "a shut-down database opened";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.hasCode(codes::ShutDown)) << e.message().toStdString();
    }

    // Services brings the shut-down file online and detaches, after which conn can reopen and
    // query.
    Services s;
    s.setCredentials("SYSDBA", "masterkey");
    s.attach();
    EXPECT_TRUE(s.attached());
    s.bringOnline(path);
    s.detach();
    conn.open();
    EXPECT_EQ(value("select count(*) from rdb$database").toLongLong(), 1);

    // Attaching again after detach works, and bringing online a file that does not exist throws
    // EngineError.
    s.attach();
    EXPECT_THROW(s.bringOnline(tmp.file("missing.fdb")), EngineError);
}

} // namespace
