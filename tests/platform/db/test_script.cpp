// The script runner: splitting, SET TERM, triggers, COMMIT and ROLLBACK, errors.
#include "DbTestSupport.h"

#include "platform/db/Script.h"

using namespace db;

namespace {

using ScriptTest = DbTest;

TEST(ScriptSplitTest, StatementsFollowTheTerminatorOutsideLiteralsAndComments)
{
    const struct {
        const char* script;
        QStringList statements;
    } cases[] = {
        {"a; b;\n c", {"a", "b", "c"}},
        {"insert into t values ('x;y'); -- note; here\nselect 1", {"insert into t values ('x;y')", "-- note; here\nselect 1"}},
        {"/* a; b */ ;; select \"c;d\" from t;", {"select \"c;d\" from t"}},
        {"SET TERM ^ ;\ncreate procedure p as begin x; y; end^\nset term ;^\nz;", {"create procedure p as begin x; y; end", "z"}},
        {"set term !! ;\na !! b;c !!", {"a", "b;c"}},
        {"select 'it''s; fine' from t", {"select 'it''s; fine' from t"}},
        {"-- only a comment\n", {}},
    };
    Script s(nullptr, nullptr);
    for (const auto& c : cases) {
        s.setScript(c.script);
        EXPECT_EQ(s.statements(), c.statements) << c.script;
    }
    s.setTerminator("GO");
    s.setScript("a GO b GO");
    EXPECT_EQ(s.statements(), (QStringList{"a", "b"}));
}

// The trigger body keeps its inner semicolons because SET TERM ^ makes ^ the terminator until SET
// TERM ; ^ restores it. The generator gives IDs 1 and 2, and the trigger upper-cases each name and
// appends ';'. The doubled quote in 'it''s' arrives as one quote, which gives "1=ПЕРВЫЙ;,2=IT'S;".
TEST_F(ScriptTest, CreatesATriggerAndUsesItAfterCommit)
{
    Transaction t(&conn);
    Script s(&conn, &t);
    s.setScript(QStringLiteral(R"(
-- a table with a key from a generator; filled by a trigger
CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30));
CREATE GENERATOR GEN_ITEMS_ID;
SET TERM ^ ;
CREATE TRIGGER ITEMS_BI FOR ITEMS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  /* keys; from the generator */
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ITEMS_ID, 1);
  NEW.NAME = UPPER(NEW.NAME) || ';';
END^
SET TERM ; ^
COMMIT;
INSERT INTO ITEMS (NAME) VALUES ('первый');
INSERT INTO ITEMS (NAME) VALUES ('it''s');
COMMIT;
)"));
    s.execute();
    // The script's final COMMIT ends the caller's transaction rather than only its own.
    EXPECT_FALSE(t.active());
    EXPECT_EQ(value("select list(ID || '=' || NAME, ',') from ITEMS").toString(), QStringLiteral("1=ПЕРВЫЙ;,2=IT'S;"));
}

TEST_F(ScriptTest, DdlIsUsableOnlyAfterACommit)
{
    Transaction t(&conn);
    Script s(&conn, &t);
    s.setScript("CREATE TABLE A1 (X INTEGER); INSERT INTO A1 VALUES (1);");
    // The insert fails because A1 was created in the same uncommitted transaction; the rollback
    // clears it before the next run.
    EXPECT_THROW(s.execute(), EngineError);
    t.rollback();

    // COMMIT RETAINING inside the script makes A2 usable to the following INSERT in the same run.
    s.setScript("CREATE TABLE A2 (X INTEGER); COMMIT RETAINING; INSERT INTO A2 VALUES (1); COMMIT;");
    s.execute();
    EXPECT_EQ(value("select count(*) from A2").toLongLong(), 1);
}

TEST_F(ScriptTest, OnErrorDecidesWhetherToGoOnAndRollbackUndoes)
{
    exec({"CREATE TABLE B (X INTEGER NOT NULL PRIMARY KEY)"});
    Transaction t(&conn);
    Script s(&conn, &t);
    s.setScript("INSERT INTO B VALUES (1); INSERT INTO B VALUES (1); INSERT INTO B VALUES (2); COMMIT;"
                "INSERT INTO B VALUES (3); ROLLBACK;");
    QStringList failed;
    // Returning true lets the script go on after the failed statement. The second insert of key 1
    // breaks the primary key, so the code is -803. The insert of 3 is undone by the script's
    // ROLLBACK, leaving "1,2".
    s.onError = [&](const QString& statement, const EngineError& e) {
        failed << statement;
        EXPECT_EQ(e.sqlCode(), -803);
        return true;
    };
    s.execute();
    EXPECT_EQ(failed, QStringList{"INSERT INTO B VALUES (1)"});
    EXPECT_EQ(value("select list(X) from B").toString(), "1,2");

    // Without a transaction of the caller's, the script's own is rolled back on failure.
    Script own(&conn, nullptr);
    own.setScript("INSERT INTO B VALUES (4); INSERT INTO B VALUES (4)");
    // The duplicate 4 fails, and the script's own transaction is rolled back, so the first 4 is
    // gone too.
    EXPECT_THROW(own.execute(), EngineError);
    EXPECT_EQ(value("select count(*) from B where X = 4").toLongLong(), 0);
    // The same Script object runs again after a failure, and its new transaction commits row 5.
    own.setScript("INSERT INTO B VALUES (5)");
    own.execute();
    EXPECT_EQ(value("select count(*) from B where X = 5").toLongLong(), 1);
}

} // namespace
