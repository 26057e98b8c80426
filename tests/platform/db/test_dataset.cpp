// The dataset contract: states, posting through the update object, events and
// their order, transactions, cursor, bookmarks, calculated and lookup fields.
#include "DbTestSupport.h"

#include <memory>
#include <string>
#include <vector>

using namespace db;

namespace {

// Each test gets table T with rows 1 to 3 and table K, a dataset reading through `sel` and an
// update object writing through `upd`. Because the writes go in a different transaction from the
// reads, a posted row counts in committed() only once `upd` commits.
class DatasetTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The generator starts at 100, so the first key generated on post is 101. Row 3 has a NULL
        // AMOUNT and a capitalised name, which the locate and calculated-field tests rely on.
        exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), AMOUNT NUMERIC(15,2), KIND INTEGER)",
              "CREATE GENERATOR GEN_T_ID",
              "SET GENERATOR GEN_T_ID TO 100",
              "CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
              "INSERT INTO K VALUES (1, 'small')",
              "INSERT INTO K VALUES (2, 'large')",
              "INSERT INTO T VALUES (1, 'one', 1.5, 1)",
              "INSERT INTO T VALUES (2, 'two', 2.25, 2)",
              "INSERT INTO T VALUES (3, 'Three', NULL, 1)"});
        // The reading transaction is read-only and read committed, so reopening the dataset in it
        // shows rows other transactions committed in the meantime.
        sel = std::make_unique<Transaction>(&conn, QStringList{"read_committed", "rec_version", "nowait", "read"});
        upd = std::make_unique<Transaction>(&conn);
        us.setTransaction(upd.get());
        us.insertSQL = "insert into T (ID, NAME, AMOUNT, KIND) values (:ID, :NAME, :AMOUNT, :KIND)";
        // :OLD_ID binds the key as it was before the edit, so an update that changes ID still
        // finds its row; the first test moves 101 to 104 this way.
        us.modifySQL = "update T set ID = :ID, NAME = :NAME, AMOUNT = :AMOUNT, KIND = :KIND where ID = :OLD_ID";
        us.deleteSQL = "delete from T where ID = :OLD_ID";
        // Posting an inserted row fills ID from GEN_T_ID, which is why tests set only NAME and
        // still get a key.
        us.setGenerator("ID", "GEN_T_ID");
        ds = std::make_unique<Dataset>(&conn, sel.get());
        // Ordering by ID fixes the positions the cursor tests use: IDs 1, 2 and 3 sit at recNo 0,
        // 1 and 2.
        ds->setSQL("select * from T order by ID");
        ds->setUpdateObject(&us);
    }

    // What other connections see: committed rows only.
    qlonglong committed(const QString& where)
    {
        // The argument is pasted into the SQL text as it stands, so callers pass a whole condition
        // such as "ID = 101".
        return value("select count(*) from T where " + where).toLongLong();
    }

    // These members are destroyed in reverse order: ds first, then the update object, then the
    // transactions that ds and us point to.
    std::unique_ptr<Transaction> sel, upd;
    UpdateSql us;
    std::unique_ptr<Dataset> ds;
};

TEST_F(DatasetTest, PostsThroughTheUpdateObjectWithAGeneratedKey)
{
    ds->open();
    EXPECT_EQ(ds->state(), DataState::Browse);
    EXPECT_EQ(ds->recordCount(), 3);

    // Appending enters Insert with status Inserted before any field is set.
    ds->append();
    EXPECT_EQ(ds->state(), DataState::Insert);
    EXPECT_EQ(ds->updateStatus(), UpdateStatus::Inserted);
    ds->field("NAME").setValue("four");
    // The commit check below expects 4.25, so setAsString takes the comma as the decimal separator
    // here.
    ds->field("AMOUNT").setAsString("4,25");
    ds->post();
    EXPECT_EQ(ds->state(), DataState::Browse);
    // The generator was at 100, so the post took 101 and wrote it back into the row.
    EXPECT_EQ(ds->field("ID").asInteger(), 101);
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_TRUE(upd->active()); // started by the post, left to its owner
    EXPECT_EQ(committed("ID = 101"), 0);
    upd->commit();
    EXPECT_EQ(committed("ID = 101 and NAME = 'four' and AMOUNT = 4.25"), 1);
    EXPECT_TRUE(ds->active()); // the write transaction's commit leaves the reading dataset open

    ds->edit();
    EXPECT_EQ(ds->state(), DataState::Edit);
    EXPECT_EQ(ds->updateStatus(), UpdateStatus::Unmodified);
    // Changing the key keeps 101 as the old value, and the modify statement binds that value to
    // :OLD_ID.
    ds->field("ID").setValue(104);
    ds->field("NAME").setValue("FOUR");
    EXPECT_EQ(ds->updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(ds->field("ID").oldValue().toLongLong(), 101);
    ds->post();
    upd->commit();
    EXPECT_EQ(committed("ID = 104 and NAME = 'FOUR'"), 1);
    EXPECT_EQ(committed("ID = 101"), 0);

    ds->first();
    // Deleting row 1 leaves the cursor on the next row, ID 2. The count goes from 4 to 3 because
    // row 104 was added.
    ds->deleteRecord();
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->field("ID").asInteger(), 2);
    upd->commit();
    EXPECT_EQ(committed("ID = 1"), 0);
    // Rows 2, 3 and 104 remain.
    EXPECT_EQ(committed("1 = 1"), 3);
}

TEST_F(DatasetTest, RefreshStatementRereadsThePostedRow)
{
    // The computed column is added before open, so `select *` includes it. refreshSQL then reads
    // LABEL into the current row after each post.
    exec({"ALTER TABLE T ADD LABEL COMPUTED BY (UPPER(NAME) || '/' || ID)"});
    us.refreshSQL = "select LABEL from T where ID = :ID";
    ds->open();
    ds->append();
    ds->field("NAME").setValue("neu");
    ds->post();
    EXPECT_EQ(ds->field("LABEL").asString(), "NEU/101"); // seen in the write transaction before its commit
    ds->edit();
    ds->field("NAME").setValue("alt");
    ds->post();
    EXPECT_EQ(ds->field("LABEL").asString(), "ALT/101");
    // Rolling back discards both posts, and the table keeps its original three rows.
    upd->rollback();
}

TEST_F(DatasetTest, EditOnAnEmptyDatasetInsertsANewRow)
{
    ds->setSQL("select * from T where ID = :ID");
    // The parameter is set as "id" while the SQL uses :ID, so the names match regardless of case.
    // No row has ID -1, so the result is empty.
    ds->setParam("id", -1);
    ds->open();
    ASSERT_TRUE(ds->isEmpty());
    // With no row to edit, edit() starts an insert, and the post later takes key 101.
    ds->edit();
    EXPECT_EQ(ds->state(), DataState::Insert);
    ds->field("NAME").setValue("new");
    ds->post();
    upd->commit();
    EXPECT_EQ(committed("ID = 101 and NAME = 'new'"), 1);
}

TEST_F(DatasetTest, EventsRunInTheOrderOfTheDataAwareModel)
{
    std::vector<std::string> log;
    // Each handler captures the name pointer, which comes from a string literal, and appends it to
    // the shared log.
    auto note = [&](const char* name) { return [&log, name](Dataset&) { log.push_back(name); }; };
    ds->afterOpen = note("afterOpen");
    ds->beforeClose = note("beforeClose");
    ds->afterClose = note("afterClose");
    ds->beforeInsert = note("beforeInsert");
    ds->afterInsert = note("afterInsert");
    ds->onNewRecord = note("onNewRecord");
    ds->beforeEdit = note("beforeEdit");
    ds->afterEdit = note("afterEdit");
    ds->beforePost = note("beforePost");
    ds->afterPost = note("afterPost");
    ds->beforeCancel = note("beforeCancel");
    ds->afterCancel = note("afterCancel");
    ds->beforeDelete = note("beforeDelete");
    ds->afterDelete = note("afterDelete");
    ds->beforeScroll = note("beforeScroll");
    ds->afterScroll = note("afterScroll");

    // The steps run in order on the same dataset, so each one's expected events depend on where
    // the step before left the cursor and state. For example, the second prior() at the first row
    // fires beforeScroll with no afterScroll, and a second edit() or a post() with nothing pending
    // fires nothing at all.
    const struct {
        const char* step;
        std::function<void(Dataset&)> action;
        std::vector<std::string> events;
    } steps[] = {
        {"open", [](Dataset& d) { d.open(); }, {"afterOpen", "afterScroll"}},
        {"next", [](Dataset& d) { d.next(); }, {"beforeScroll", "afterScroll"}},
        {"edit", [](Dataset& d) { d.edit(); }, {"beforeEdit", "afterEdit"}},
        {"edit again", [](Dataset& d) { d.edit(); }, {}},
        {"field change", [](Dataset& d) { d.field("NAME").setValue("2"); }, {}},
        {"scroll posts a modified row", [](Dataset& d) { d.next(); },
         {"beforePost", "afterPost", "beforeScroll", "afterScroll"}},
        {"insert", [](Dataset& d) { d.insert(); },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {"cancel", [](Dataset& d) { d.cancel(); }, {"beforeCancel", "afterCancel"}},
        {"scroll cancels an unmodified edit", [](Dataset& d) { d.edit(); d.prior(); },
         {"beforeEdit", "afterEdit", "beforeCancel", "afterCancel", "beforeScroll", "afterScroll"}},
        {"prior on the first row", [](Dataset& d) { d.first(); d.prior(); },
         {"beforeScroll", "afterScroll", "beforeScroll"}},
        {"delete", [](Dataset& d) { d.deleteRecord(); },
         {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}},
        {"delete while inserting cancels", [](Dataset& d) { d.append(); d.deleteRecord(); },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll", "beforeCancel", "afterCancel"}},
        {"post in browse state", [](Dataset& d) { d.post(); }, {}},
        {"close", [](Dataset& d) { d.close(); }, {"beforeClose", "afterClose"}},
    };
    // The log is cleared before each step, so only that step's events are compared, and the step
    // name is printed when they differ.
    for (const auto& s : steps) {
        log.clear();
        s.action(*ds);
        EXPECT_EQ(log, s.events) << s.step;
    }
}

TEST_F(DatasetTest, ScrollingPostsAModifiedRowAndDropsAnUnmodifiedNewOne)
{
    ds->onNewRecord = [](Dataset& d) { d.field("KIND").setValue(7); };
    ds->open();
    ds->append();
    EXPECT_EQ(ds->field("KIND").asInteger(), 7);
    EXPECT_FALSE(ds->modified()); // values set by onNewRecord do not count
    // Leaving a new row that nobody modified drops it: the count stays 3 and `upd` is never
    // started, because nothing was posted.
    ds->first();
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_FALSE(upd->active());

    ds->append();
    ds->field("NAME").setValue("typed");
    // Once NAME has been typed, the row counts as modified, so scrolling posts it, and the KIND of
    // 7 set by onNewRecord is stored with it.
    ds->first();
    EXPECT_EQ(ds->recordCount(), 4);
    upd->commit();
    EXPECT_EQ(committed("NAME = 'typed' and KIND = 7"), 1);
}

TEST_F(DatasetTest, SilentAbortInBeforePostKeepsTheRowAndTheTransaction)
{
    // SilentAbort from beforePost stops the post, and the test expects the exception to reach the
    // caller of post() or next().
    ds->beforePost = [](Dataset& d) {
        if (d.field("NAME").isNull())
            throw SilentAbort();
    };
    // Starting `upd` explicitly lets the test check that a refused post leaves the transaction
    // running.
    upd->start();
    ds->open();
    ds->append();
    ds->field("KIND").setValue(5);
    EXPECT_THROW(ds->post(), SilentAbort);
    EXPECT_EQ(ds->state(), DataState::Insert);
    EXPECT_THROW(ds->next(), SilentAbort); // scrolling posts, so it stops there too
    EXPECT_EQ(ds->state(), DataState::Insert);
    EXPECT_TRUE(upd->active());
    EXPECT_EQ(ds->field("KIND").asInteger(), 5);

    // With NAME set, the handler lets the post through.
    ds->field("NAME").setValue("named");
    ds->post();
    EXPECT_EQ(ds->state(), DataState::Browse);
    upd->commit();
    EXPECT_EQ(committed("NAME = 'named'"), 1);
}

TEST_F(DatasetTest, EngineErrorInPostKeepsTheRowPending)
{
    ds->open();
    ds->edit();
    // Setting ID to 2 on row 1 collides with the existing row 2 when the update runs.
    ds->field("ID").setValue(2); // the key of the next row
    try {
        ds->post();
        FAIL() << "the duplicate key was accepted";
    } catch (const EngineError& e) {
        // Both the numeric SQL code and the symbolic UniqueKey code are checked, and the engine
        // message is printed on failure.
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_TRUE(e.hasCode(codes::UniqueKey)) << e.message().toStdString();
    }
    // The failed post keeps the edit pending and `upd` active, so the caller can correct the row
    // or cancel it.
    EXPECT_EQ(ds->state(), DataState::Edit);
    EXPECT_TRUE(upd->active());
    ds->cancel();
    // Cancelling restores the value read from the database.
    EXPECT_EQ(ds->field("ID").asInteger(), 1);
    upd->rollback();
}

TEST_F(DatasetTest, AnActiveTransactionCommitsWhenDestroyed)
{
    ds->open();
    ds->append();
    ds->field("NAME").setValue("kept");
    ds->post();
    // Destroying a transaction that is still active commits it, which makes the row visible to
    // committed().
    upd.reset();
    EXPECT_EQ(committed("NAME = 'kept'"), 1);

    // Closing the connection commits what is still active as well.
    Transaction t(&conn);
    // This dataset has no update object, and execSQL runs the insert directly in `t`, starting it.
    Dataset q(&conn, &t);
    q.setSQL("insert into T (ID, NAME) values (:ID, 'closed')");
    q.setParam("ID", 50);
    q.execSQL();
    // Closing the connection commits `t` and ends it. The connection is reopened only so that
    // committed() can query again.
    conn.close();
    EXPECT_FALSE(t.active());
    conn.open();
    EXPECT_EQ(committed("ID = 50"), 1);
}

TEST_F(DatasetTest, CommitAndRollbackCloseTheDatasetsReadInTheTransaction)
{
    int closed = 0;
    ds->afterClose = [&](Dataset&) { ++closed; };
    ds->open();
    // commitRetaining keeps the transaction context, so the dataset stays open.
    sel->commitRetaining();
    EXPECT_TRUE(ds->active());
    // A full commit closes the dataset read in `sel` and runs afterClose exactly once.
    sel->commit();
    EXPECT_FALSE(ds->active());
    EXPECT_EQ(closed, 1);
    ds->open(); // starts the transaction again
    EXPECT_TRUE(sel->active());
    sel->rollback();
    EXPECT_FALSE(ds->active());
    EXPECT_EQ(closed, 2);
    // Committing a transaction that is not active throws ClientError.
    EXPECT_THROW(sel->commit(), ClientError);

    // A transaction torn down closes its datasets without running their handlers.
    ds->open();
    // Destroying `sel` closes `ds` without running afterClose, so the count stays at 2.
    sel.reset();
    EXPECT_FALSE(ds->active());
    EXPECT_EQ(closed, 2);
}

// A statement kept prepared runs in whichever transaction the dataset opens in:
// rows committed meanwhile appear, blobs and parameters still work, and a closed
// and reopened connection or a new SQL text prepares it again.
TEST_F(DatasetTest, AStatementKeptPreparedFollowsTheTransactionsAndTheConnection)
{
    ds->setKeepPrepared(true);
    ds->setSQL("select * from T where KIND = :KIND order by ID");
    ds->setParam("KIND", 1);
    ds->open();
    EXPECT_EQ(ds->recordCount(), 2);
    // The commit closes the dataset, and the row inserted next is committed elsewhere. Reopening
    // in a fresh `sel` transaction then finds three rows of KIND 1.
    sel->commit();
    exec({"INSERT INTO T VALUES (4, 'four', 4, 1)"});
    ds->open();
    EXPECT_EQ(ds->recordCount(), 3);
    sel->rollback();
    // The kept statement runs with the new parameter value, and only row 2 has KIND 2.
    ds->setParam("KIND", 2);
    ds->open();
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->field("NAME").asString(), "two");

    // The connection goes and comes back: the old statement is not used again.
    conn.close();
    // Closing the connection also closes the dataset.
    EXPECT_FALSE(ds->active());
    conn.open();
    ds->open();
    EXPECT_EQ(ds->recordCount(), 1);

    // Posting through the update object in another transaction is unaffected.
    ds->edit();
    ds->field("NAME").setAsString("zwei");
    ds->post();
    upd->commit();
    EXPECT_EQ(committed("NAME = 'zwei'"), 1);

    // A new SQL text is prepared afresh, and K has two rows.
    ds->setSQL("select * from K order by ID");
    ds->open();
    EXPECT_EQ(ds->recordCount(), 2);
}

TEST_F(DatasetTest, CursorBookmarksLocateAndLookup)
{
    ds->open();
    // Right after open the cursor is on the first of three rows, so bof is set and eof is not.
    EXPECT_TRUE(ds->bof());
    EXPECT_FALSE(ds->eof());
    ds->last();
    EXPECT_TRUE(ds->eof());
    // Positions are zero-based, so the last of three rows is recNo 2. next() there keeps it at 2.
    EXPECT_EQ(ds->recNo(), 2);
    ds->next();
    EXPECT_EQ(ds->recNo(), 2);
    // Moving 5 back from position 2 stops at position 0 and sets bof.
    ds->moveBy(-5);
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->recNo(), 0);
    ds->setRecNo(1);
    EXPECT_EQ(ds->field("NAME").asString(), "two");

    const Bookmark two = ds->bookmark();
    ds->first();
    ds->gotoBookmark(two);
    EXPECT_EQ(ds->field("ID").asInteger(), 2);

    // Every case starts from the first row, and a failed locate leaves the cursor on ID 1. 'three'
    // misses 'Three' unless the search ignores case. The partial key 'Thr' matches as a prefix,
    // while 'thr' needs both options. Several fields are separated by ';' with their values in the
    // same order. The text "2" matches the integer ID 2, and a null QVariant matches row 3's NULL
    // AMOUNT.
    const struct {
        const char* fields;
        QVariantList values;
        int options;
        int id; // 0: not found
    } cases[] = {
        {"NAME", {"three"}, 0, 0},
        {"NAME", {"three"}, LocateCaseInsensitive, 3},
        {"name", {"Thr"}, LocatePartialKey, 3},
        {"NAME", {"thr"}, LocatePartialKey, 0},
        {"KIND;NAME", {1, "Three"}, 0, 3},
        {"KIND;NAME", {2, "Three"}, 0, 0},
        {"ID", {"2"}, 0, 2},
        {"AMOUNT", {2.25}, 0, 2},
        {"AMOUNT", {QVariant()}, 0, 3},
    };
    for (const auto& c : cases) {
        ds->first();
        EXPECT_EQ(ds->locate(c.fields, c.values, c.options), c.id != 0) << c.fields;
        EXPECT_EQ(ds->field("ID").asInteger(), c.id ? c.id : 1) << c.fields;
    }

    ds->first();
    // lookup leaves the cursor where it was, which the recNo check below confirms. Several result
    // fields come back as a QVariantList, and a key that is not found gives an invalid QVariant.
    EXPECT_EQ(ds->lookup("ID", {3}, "NAME").toString(), "Three");
    EXPECT_EQ(ds->lookup("ID", {3}, "NAME;KIND"), QVariant(QVariantList{"Three", 1}));
    EXPECT_FALSE(ds->lookup("ID", {9}, "NAME").isValid());
    EXPECT_EQ(ds->recNo(), 0);
    // An unknown field name throws instead of returning false.
    EXPECT_THROW(ds->locate("NOPE", {1}), ClientError);

    ds->gotoBookmark(two);
    ds->deleteRecord();
    // Deleting the bookmarked row invalidates the bookmark, and jumping to it then throws.
    EXPECT_FALSE(ds->bookmarkValid(two));
    EXPECT_THROW(ds->gotoBookmark(two), ClientError);
    upd->rollback();
}

TEST_F(DatasetTest, RefreshReturnsToTheSameKey)
{
    ds->open();
    ds->setRecNo(1);
    // The new row ID 0 sorts first, so after the refresh the cursor is back on ID 2, now at
    // position 2: it returns to the key, not the position.
    exec({"INSERT INTO T VALUES (0, 'zero', NULL, NULL)"});
    ds->refresh();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->field("ID").asInteger(), 2);
}

TEST_F(DatasetTest, CalculatedAndLookupFields)
{
    Dataset kinds(&conn, sel.get());
    kinds.setSQL("select ID, NAME from K");
    kinds.open();

    ds->addCalculatedField("DOUBLED", FieldType::Numeric);
    // KIND in this dataset is matched against ID in `kinds`, and NAME is shown. Both datasets read
    // in `sel`.
    ds->addLookupField("KIND_NAME", {"KIND", &kinds, "ID", "NAME"});
    int calculations = 0;
    // The handler runs once per row on open and again after a field of the current row changes.
    ds->onCalcFields = [&](Dataset& d) {
        ++calculations;
        if (!d.field("AMOUNT").isNull())
            d.field("DOUBLED").setValue(d.field("AMOUNT").asDouble() * 2);
    };
    ds->open();
    EXPECT_EQ(calculations, 3); // every row once
    // Row 1 has AMOUNT 2.25, so DOUBLED is 4.5. Row 2 has a NULL AMOUNT, which the handler skips,
    // so DOUBLED stays null.
    EXPECT_EQ(ds->rowValue(1, ds->field("DOUBLED").index()).toDouble(), 4.5);
    EXPECT_TRUE(ds->rowValue(2, ds->field("DOUBLED").index()).isNull());
    EXPECT_EQ(ds->field("KIND_NAME").displayText(), "small");
    EXPECT_EQ(ds->rowDisplayText(1, ds->field("KIND_NAME").index()), "large");

    ds->field("AMOUNT").setValue(10);
    ds->field("KIND").setValue(2);
    // Setting AMOUNT to 10 recalculates DOUBLED to 20, and KIND 2 now looks up 'large'.
    EXPECT_EQ(ds->field("DOUBLED").asDouble(), 20.0);
    EXPECT_EQ(ds->field("KIND_NAME").asString(), "large");
    // Calculated and lookup fields refuse direct writes.
    EXPECT_THROW(ds->field("DOUBLED").setValue(1), ClientError);
    EXPECT_THROW(ds->field("KIND_NAME").setValue("small"), ClientError);
    ds->cancel();
    // Cancelling restores AMOUNT 1.5 and recalculates DOUBLED to 3.
    EXPECT_EQ(ds->field("DOUBLED").asDouble(), 3.0);

    // Hooks and fields stay across reopening.
    Field* amount = ds->findField("AMOUNT");
    amount->onValidate = [](Field&, const QVariant& v) {
        if (v.toDouble() < 0)
            throw ClientError("negative");
    };
    sel->commit();
    ds->open();
    // Reopening keeps the same Field object, so the pointer and its onValidate hook survive.
    EXPECT_EQ(ds->findField("AMOUNT"), amount);
    EXPECT_THROW(ds->field("AMOUNT").setValue(-1), ClientError);
    // The refused value was not stored.
    EXPECT_EQ(ds->field("AMOUNT").asDouble(), 1.5);
}

TEST_F(DatasetTest, ReadOnlyDatasetsAndFieldsRefuseChanges)
{
    ds->open();
    // A read-only field refuses the write without putting the dataset into edit.
    ds->field("NAME").setReadOnly(true);
    EXPECT_THROW(ds->field("NAME").setValue("x"), ClientError);
    EXPECT_EQ(ds->state(), DataState::Browse);
    // A read-only dataset refuses edit, append, delete and field writes alike, and stays in
    // Browse.
    ds->setReadOnly(true);
    EXPECT_THROW(ds->edit(), ClientError);
    EXPECT_THROW(ds->append(), ClientError);
    EXPECT_THROW(ds->deleteRecord(), ClientError);
    EXPECT_THROW(ds->field("KIND").setValue(1), ClientError);
    EXPECT_EQ(ds->state(), DataState::Browse);
}

TEST_F(DatasetTest, SignalsTellViewsWhatChanged)
{
    std::vector<std::string> log;
    QObject::connect(ds.get(), &Dataset::layoutReset, [&] { log.push_back("layout"); });
    QObject::connect(ds.get(), &Dataset::rowChanged, [&](int r) { log.push_back("row " + std::to_string(r)); });
    QObject::connect(ds.get(), &Dataset::currentChanged, [&](int r) { log.push_back("current " + std::to_string(r)); });
    // The state is logged as the integer value of DataState.
    QObject::connect(ds.get(), &Dataset::stateChanged, [&](DataState s) { log.push_back("state " + std::to_string(int(s))); });
    ds->open();
    EXPECT_EQ(log, (std::vector<std::string>{"layout", "state 1", "current 0"}));
    log.clear();
    ds->next();
    ds->field("NAME").setValue("x");
    ds->post();
    // next() moves the current row to 1. The field write enters edit, which is one state, and
    // changes row 1. The post returns to the state after open and reports row 1 again.
    EXPECT_EQ(log, (std::vector<std::string>{"current 1", "state 2", "row 1", "state 1", "row 1"}));
    log.clear();
    // While controls are disabled, scrolling emits nothing. enableControls then emits one layout
    // reset, the state and the final current row 2.
    ds->disableControls();
    ds->first();
    ds->last();
    EXPECT_TRUE(log.empty());
    ds->enableControls();
    EXPECT_EQ(log, (std::vector<std::string>{"layout", "state 1", "current 2"}));
    upd->rollback();
}

TEST(MemoryTableTest, PostChangesOnlyTheRowsInMemory)
{
    // A dataset built without a connection keeps its rows in memory only: fields come from
    // addField, and open starts with no rows.
    Dataset mem;
    mem.addField("USER_NAME", FieldType::String, 20);
    mem.addField("IS_ADMIN", FieldType::Integer);
    mem.open();
    for (const char* name : {"SYSDBA", "IVANOV"}) {
        mem.append();
        mem.field("USER_NAME").setValue(name);
        // IS_ADMIN takes its integer from the text "1" or "0".
        mem.field("IS_ADMIN").setAsString(QString::fromLatin1(name) == "SYSDBA" ? "1" : "0");
        mem.post();
    }
    EXPECT_EQ(mem.recordCount(), 2);
    EXPECT_TRUE(mem.locate("USER_NAME", {"ivanov"}, LocateCaseInsensitive));
    EXPECT_EQ(mem.field("IS_ADMIN").asInteger(), 0);
    mem.deleteRecord();
    EXPECT_EQ(mem.recordCount(), 1);
    // Text that is not an integer is refused.
    EXPECT_THROW(mem.field("IS_ADMIN").setAsString("abc"), ClientError);
    mem.close();
    // Once closed, the dataset refuses to read field values.
    EXPECT_THROW(mem.field("USER_NAME").value(), ClientError);
}

} // namespace
