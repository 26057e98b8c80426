// Statements kept prepared: a transaction's statements outlive its commits and
// rollbacks and go with the transaction object, with the connection's closing and
// with db::dropStatements; a dataset's kept statement goes the same ways.
// What the server holds prepared is read from MON$STATEMENTS.
#include "DbTestSupport.h"

#include "platform/db/JoinedTransaction.h"
#include "platform/db/Statements.h"

#include <memory>

using namespace db;

namespace {

class KeptStatementsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50))", "INSERT INTO T VALUES (1, 'one')"});
    }

    // The identifiers of the statements this connection holds prepared whose
    // text holds mark (the monitoring query itself left out).
    QList<qlonglong> prepared(const QString& mark)
    {
        Transaction t(&conn, {"read_committed", "rec_version", "nowait", "read"});
        Dataset q(&conn, &t);
        q.setSQL("select MON$STATEMENT_ID from MON$STATEMENTS where MON$ATTACHMENT_ID = current_connection "
                 "and MON$SQL_TEXT containing :MARK and MON$SQL_TEXT not containing 'MON$' order by 1");
        q.setParam("MARK", mark);
        q.open();
        QList<qlonglong> ids;
        for (q.first(); !q.eof(); q.next())
            ids << q.field(0).asInteger();
        q.close();
        t.commit();
        return ids;
    }

    void run(Transaction& t, const QString& sql, const QVariant& name)
    {
        Dataset q(&conn, &t);
        q.setSQL(sql);
        q.setParam("NAME", name);
        q.execSQL();
    }
};

const QString kUpdate = QStringLiteral("update T set NAME = :NAME where ID = 1 /* kept-update */");

TEST_F(KeptStatementsTest, AWriteTransactionPreparesItsStatementsOnceAcrossItsCommits)
{
    auto t = std::make_unique<Transaction>(&conn, QStringList{"read_committed", "rec_version", "nowait"});
    t->start();
    run(*t, kUpdate, "a");
    t->commit();
    const QList<qlonglong> first = prepared("kept-update");
    ASSERT_EQ(first.size(), 1);

    // Committed and rolled back: still the one statement, run in the new transaction.
    for (const char* name : {"b", "c"}) {
        run(*t, kUpdate, name);
        if (QByteArray(name) == "b")
            t->commit();
        else
            t->rollback();
        EXPECT_EQ(prepared("kept-update"), first) << name;
    }
    EXPECT_EQ(value("select NAME from T where ID = 1").toString(), "b");

    // Let go on demand (the metadata changed), prepared again at the next run.
    db::dropStatements(&conn);
    EXPECT_TRUE(prepared("kept-update").isEmpty());
    run(*t, kUpdate, "d");
    t->commit();
    const QList<qlonglong> again = prepared("kept-update");
    ASSERT_EQ(again.size(), 1);
    EXPECT_NE(again, first);

    // The transaction object goes: so does its statement.
    t.reset();
    EXPECT_TRUE(prepared("kept-update").isEmpty());
    EXPECT_EQ(value("select NAME from T where ID = 1").toString(), "d");
}

// A trigger made after a statement was kept refuses its next run once the
// statements were let go, as the program does after it changes the metadata.
TEST_F(KeptStatementsTest, AfterDroppingTheStatementsANewTriggerApplies)
{
    Transaction t(&conn, {"read_committed", "rec_version", "nowait"});
    run(t, kUpdate, "a");
    t.commit();
    exec({"CREATE EXCEPTION E_NO 'no'",
          "CREATE TRIGGER T_NO FOR T BEFORE UPDATE AS BEGIN IF (NEW.NAME = 'refused') THEN EXCEPTION E_NO; END"});
    db::dropStatements(&conn);
    EXPECT_THROW(run(t, kUpdate, "refused"), EngineError);
    t.rollback();
    EXPECT_EQ(value("select NAME from T where ID = 1").toString(), "a");
}

// A dataset that keeps its statement: across the transaction's end, until
// db::dropStatements, the connection's closing or the dataset's end.
TEST_F(KeptStatementsTest, ADatasetsKeptStatementGoesWithTheDropTheConnectionAndTheDataset)
{
    Transaction sel(&conn, {"read_committed", "rec_version", "nowait", "read"});
    auto ds = std::make_unique<Dataset>(&conn, &sel);
    ds->setKeepPrepared(true);
    ds->setSQL("select ID, NAME from T /* kept-select */ order by ID");
    ds->open();
    sel.commit();
    const QList<qlonglong> first = prepared("kept-select");
    ASSERT_EQ(first.size(), 1);
    ds->open();
    EXPECT_EQ(prepared("kept-select"), first);
    sel.commit();

    db::dropStatements(&conn);
    EXPECT_TRUE(prepared("kept-select").isEmpty());
    ds->open();
    EXPECT_EQ(ds->recordCount(), 1);
    sel.commit();
    EXPECT_EQ(prepared("kept-select").size(), 1);

    conn.close();
    conn.open();
    EXPECT_TRUE(prepared("kept-select").isEmpty());
    ds->open();
    sel.commit();
    EXPECT_EQ(prepared("kept-select").size(), 1);
    ds.reset();
    EXPECT_TRUE(prepared("kept-select").isEmpty());
}

// A write transaction joined to one outer transaction after another (a bulk run,
// one outer transaction per passport) keeps its statement across its commits and
// rollbacks there, and each run goes into the outer transaction of its time: a
// rollback of its own undoes only its own write, and the outer transaction as a
// whole decides.
TEST_F(KeptStatementsTest, AJoinedTransactionKeepsItsStatementsFromOneOuterTransactionToTheNext)
{
    Transaction t(&conn, {"read_committed", "rec_version", "nowait"});
    QList<qlonglong> first;
    struct Round {
        const char* name;
        bool ownCommit;   // the joined transaction's own ending
        bool outerCommit; // the outer transaction's ending
        const char* stored;
    };
    const Round rounds[] = {{"a", true, true, "a"},
                            {"b", false, true, "a"},
                            {"c", true, false, "a"},
                            {"d", true, true, "d"}};
    for (const Round& r : rounds) {
        Transaction outer(&conn, {"read_committed", "rec_version", "nowait"});
        outer.start();
        {
            JoinedScope joined(&conn, &outer);
            run(t, kUpdate, r.name);
            if (r.ownCommit)
                t.commit();
            else
                t.rollback();
        }
        if (r.outerCommit)
            outer.commit();
        else
            outer.rollback();
        EXPECT_EQ(value("select NAME from T where ID = 1").toString(), r.stored) << r.name;
        if (first.isEmpty())
            first = prepared("kept-update");
        ASSERT_EQ(first.size(), 1);
        EXPECT_EQ(prepared("kept-update"), first) << r.name;
    }
}

// A read transaction that opens the same queries one report after another (the
// report module's 41 in the data module's read transaction) prepares each once;
// a transaction that runs more texts than it keeps holds no more than its bound
// on the server, the least recently run giving way first.
TEST_F(KeptStatementsTest, ATransactionKeepsWhatItRunsAgainUpToItsBoundTheLeastRecentlyRunGoingFirst)
{
    Transaction sel(&conn, {"read_committed", "rec_version", "nowait", "read"});
    const auto query = [](int i) { return QStringLiteral("select NAME from T where ID = :NAME /* kept-q%1 */").arg(i, 3, 10, QLatin1Char('0')); };
    const auto open = [&](int i) {
        Dataset q(&conn, &sel);
        q.setSQL(query(i));
        q.setParam("NAME", 1);
        q.open();
        EXPECT_EQ(q.recordCount(), 1) << i;
    };
    constexpr int kReport = 41;
    QList<qlonglong> first;
    for (int report = 0; report < 3; ++report) {
        for (int i = 0; i < kReport; ++i)
            open(i);
        sel.commit();
        const QList<qlonglong> ids = prepared("kept-q");
        EXPECT_EQ(ids.size(), kReport) << report;
        if (first.isEmpty())
            first = ids;
        EXPECT_EQ(ids, first) << "prepared again in report " << report;
    }

    // Past the bound: the oldest text gives way, unless it was run again since.
    const int bound = int(Transaction::kKeptStatements);
    for (int i = kReport; i < bound; ++i)
        open(i);
    sel.commit();
    ASSERT_EQ(prepared("kept-q").size(), bound);
    open(0);                   // run again: now the most recent
    open(bound);               // one more than the bound: query 1 goes, 0 stays
    open(bound + 1);           // and query 2
    sel.commit();
    EXPECT_EQ(prepared("kept-q").size(), bound);
    EXPECT_EQ(prepared("kept-q000").size(), 1);
    EXPECT_TRUE(prepared("kept-q001").isEmpty());
    EXPECT_TRUE(prepared("kept-q002").isEmpty());
    EXPECT_EQ(prepared("kept-q003").size(), 1);
    EXPECT_EQ(prepared(QStringLiteral("kept-q%1").arg(bound + 1)).size(), 1);
}

// The savepoints of the transactions joined to one outer transaction: their
// statements are prepared once and run from one outer transaction to the next;
// a name is taken again only once its savepoint was released, never while it is
// open, so each rollback goes back to its own savepoint.
TEST_F(KeptStatementsTest, JoinedSavepointsAreKeptPreparedAndANameIsNotTakenWhileItsSavepointIsOpen)
{
    exec({"INSERT INTO T VALUES (2, 'two')", "INSERT INTO T VALUES (3, 'three')"});
    Transaction a(&conn, {"read_committed", "rec_version", "nowait"});
    Transaction b(&conn, {"read_committed", "rec_version", "nowait"});
    Transaction c(&conn, {"read_committed", "rec_version", "nowait"});
    const QString update = QStringLiteral("update T set NAME = :NAME where ID = :ID /* kept-sp-update */");
    const auto write = [&](Transaction& t, int id, const QString& name) {
        Dataset q(&conn, &t);
        q.setSQL(update);
        q.setParam("ID", id);
        q.setParam("NAME", name);
        q.execSQL();
    };
    QList<qlonglong> first;
    for (int round = 0; round < 3; ++round) {
        const QString n = QString::number(round);
        Transaction outer(&conn, {"read_committed", "rec_version", "nowait"});
        outer.start();
        {
            JoinedScope joined(&conn, &outer);
            write(a, 1, "a" + n); // its savepoint is the first
            a.commit();           // released: its name is free again
            write(b, 2, "b" + n); // takes the freed name
            write(c, 3, "c" + n); // b's savepoint is open: another name
            c.rollback();         // back to c's own savepoint: b's write stays
            b.commit();
            write(c, 3, "late" + n); // c again, after b's savepoint was released
            c.rollback();
        }
        outer.commit();
        EXPECT_EQ(value("select NAME from T where ID = 1").toString(), "a" + n);
        EXPECT_EQ(value("select NAME from T where ID = 2").toString(), "b" + n);
        EXPECT_EQ(value("select NAME from T where ID = 3").toString(), "three");
        const QList<qlonglong> ids = prepared("TX_JOINED_");
        EXPECT_FALSE(ids.isEmpty());
        if (first.isEmpty())
            first = ids;
        EXPECT_EQ(ids, first) << "savepoint statements prepared again in round " << round;
    }
    // Two names were ever needed at once: a savepoint, its rollback and release for each.
    EXPECT_EQ(prepared("TX_JOINED_1").size() + prepared("TX_JOINED_2").size(), first.size());
    EXPECT_TRUE(prepared("TX_JOINED_3").isEmpty());
}

// One kept statement run with values whose forms change from run to run (a long
// text then a short one, a value then a null and back, a number given as text)
// stores each run's values as given.
TEST_F(KeptStatementsTest, AKeptStatementStoresEachRunsValuesWhateverTheLastRunSent)
{
    exec({"CREATE TABLE V (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20), N NUMERIC(12,2), D DATE, B INTEGER)"});
    struct Row {
        QVariant s, n, d, b;
    };
    const QDate day(2013, 2, 15);
    const QList<Row> rows = {
        {QStringLiteral("длинный текст 1234"), 12.5, day, 7},
        {QStringLiteral("ab"), QVariant(), QVariant(), QVariant()},
        {QVariant(), QStringLiteral("3.25"), day.addDays(1), 0},
        {QString(""), 0.01, QVariant(), QStringLiteral("42")},
        {QStringLiteral("Ёж"), -1000, day.addDays(-1), -5},
        {QStringLiteral("последний, длиннее"), QVariant(), day, QVariant()},
    };
    Transaction t(&conn, {"read_committed", "rec_version", "nowait"});
    for (int i = 0; i < rows.size(); ++i) {
        Dataset q(&conn, &t);
        q.setSQL("insert into V (ID, S, N, D, B) values (:ID, :S, :N, :D, :B) /* kept-insert */");
        q.setParam("ID", i);
        q.setParam("S", rows[i].s);
        q.setParam("N", rows[i].n);
        q.setParam("D", rows[i].d);
        q.setParam("B", rows[i].b);
        q.execSQL();
    }
    t.commit();
    ASSERT_EQ(prepared("kept-insert").size(), 1);

    const QStringList expected = {"длинный текст 1234|12.50|2013-02-15|7", "ab|||", "|3.25|2013-02-16|0",
                                  "|0.01||42", "Ёж|-1000.00|2013-02-14|-5", "последний, длиннее||2013-02-15|"};
    for (int i = 0; i < rows.size(); ++i) {
        const QString got = value("select coalesce(S, '') || '|' || coalesce(cast(N as varchar(20)), '') || '|' "
                                  "|| coalesce(cast(D as varchar(10)), '') || '|' || coalesce(B, '') from V where ID = :ID",
                                  {{"ID", i}})
                                .toString();
        EXPECT_EQ(got, expected[i]) << i;
    }
    // A text too long for its column is refused as before, also when the last
    // run sent a longer one.
    {
        Dataset q(&conn, &t);
        q.setSQL("update V set S = :S where ID = :ID /* kept-update-long */");
        for (const QString& text : {QString(40, u'x'), QString(21, u'y')}) {
            q.setParam("ID", 0);
            q.setParam("S", text);
            EXPECT_THROW(q.execSQL(), EngineError) << text.size();
        }
        t.rollback();
    }
    // The empty text and the missing one stay apart.
    EXPECT_EQ(value("select count(*) from V where S = ''").toInt(), 1);
    EXPECT_EQ(value("select count(*) from V where S is null").toInt(), 1);
}

} // namespace
