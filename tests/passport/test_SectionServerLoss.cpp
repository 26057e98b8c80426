// A section's save while the private Firebird server is away: stopped, or frozen
// (its process stopped, so that it answers nothing). The save returns with the
// lost-connection message and keeps the typed value; once the server answers
// again, the next save of the same window stores it without a restart.
#include "EditorFixture.h"
#include "tests/support/RussianText.h"

#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "platform/ui/DataGrid.h"

#include <QTabWidget>
#include <functional>

namespace {

const int kStaffTab = 4; // "Раздел 4: Кадровый состав учреждения" of a health passport

class SectionServerLossTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        passport = addPassport(addOrg(1));
        server = std::make_unique<testing_support::FirebirdServer>();
        if (const QString refused = moveToServer(*server); !refused.isEmpty())
            GTEST_SKIP() << "the test server cannot serve the program's connection: " << refused.toStdString();
        // Short, yet long enough for a server just started on a busy machine to answer
        // its first handshake (a shorter bound refuses the connection outright).
        db::Connection::setServerWaitLimit(4);
    }
    void TearDown() override
    {
        db::Connection::setServerWaitLimit(limit);
        form.reset();
        data.reset();
        Data = nullptr;
        EditorFixture::TearDown();
        server.reset();
        Server.clear();
    }

    QString stored(qlonglong row) const
    {
        db::ScopedTransaction t(Data->Db);
        const QVariant v = db::selectValue(
            Data->Db, t.get(), QStringLiteral("select POST_COUNT from S4_UNIVERSAL where S4_UNIVERSAL_ID = %1").arg(row));
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // The staff grid of the passport's window, shown.
    TFRGridBaseFrame* openStaffGrid()
    {
        form = openEditor(passport);
        form->show();
        form->PassportEditFrame->PassportSectionPageControl->setCurrentIndex(kStaffTab);
        return qobject_cast<TFRGridBaseFrame*>(form->PassportEditFrame->TabFrames(kStaffTab).value(0));
    }
    // The keys of the rows the user may type into (no title, group or locked row).
    static QList<qlonglong> editableRows(TFRGridBaseFrame* grid)
    {
        QList<qlonglong> keys;
        db::Dataset* q = grid->Query;
        const int column = grid->DataGrid->columnIndex(QStringLiteral("POST_COUNT"));
        for (q->first(); !q->eof(); q->next())
            if (!grid->IsTitleRow()
                && (!grid->DataGrid->onCellEditable || grid->DataGrid->onCellEditable(q->recNo(), column)))
                keys << q->field(QStringLiteral("S4_UNIVERSAL_ID")).asInteger();
        return keys;
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
    std::unique_ptr<TPassportEditForm> form;
    int passport = 0;
    int limit = db::Connection::serverWaitLimit();
};

TEST_F(SectionServerLossTest, TheTypedValueIsStoredOnceTheServerIsBack)
{
    TFRGridBaseFrame* grid = openStaffGrid();
    ASSERT_NE(grid, nullptr);
    const qlonglong row = editableRows(grid).value(0);
    ASSERT_NE(row, 0);
    db::Dataset* q = grid->Query;

    struct Case {
        const char* name;
        QString typed;
        std::function<void(testing_support::FirebirdServer&)> away, back;
    } cases[] = {
        {"stopped and started again", QStringLiteral("7"), [](auto& s) { s.stop(); }, [](auto& s) { s.start(); }},
        {"frozen and let go", QStringLiteral("8"), [](auto& s) { s.pause(); }, [](auto& s) { s.resume(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(q->locate(QStringLiteral("S4_UNIVERSAL_ID"), {row}));
        q->edit();
        q->field(QStringLiteral("POST_COUNT")).setAsString(c.typed);

        c.away(*server);
        asked.clear();
        grid->SaveAction->trigger(); // Ctrl+S
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Нет связи с сервером базы данных"))) << asked[0].text.toStdString();
        EXPECT_FALSE(testing_support::hasLatinLetters(asked[0].text)) << asked[0].text.toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(q->field(QStringLiteral("POST_COUNT")).asString(), c.typed);

        c.back(*server);
        asked.clear();
        grid->SaveAction->trigger();
        EXPECT_TRUE(asked.isEmpty()) << (asked.isEmpty() ? std::string() : asked[0].text.toStdString());
        EXPECT_EQ(stored(row), c.typed);
    }
}

// A value typed into one row, then another row typed into (which posts the first
// into the section's write transaction), and the server goes before the save:
// once it is back, the save stores both values, not only the last one.
TEST_F(SectionServerLossTest, EveryRowTypedBeforeTheServerWentIsStored)
{
    TFRGridBaseFrame* grid = openStaffGrid();
    ASSERT_NE(grid, nullptr);
    const QList<qlonglong> rows = editableRows(grid);
    ASSERT_GE(rows.size(), 2);
    db::Dataset* q = grid->Query;
    const QString typed[] = {QStringLiteral("11"), QStringLiteral("12")};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(q->locate(QStringLiteral("S4_UNIVERSAL_ID"), {rows[i]})); // moving on posts the row before
        q->edit();
        q->field(QStringLiteral("POST_COUNT")).setAsString(typed[i]);
    }

    server->stop();
    asked.clear();
    grid->SaveAction->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Нет связи с сервером базы данных"))) << asked[0].text.toStdString();

    server->start();
    asked.clear();
    grid->SaveAction->trigger();
    EXPECT_TRUE(asked.isEmpty()) << (asked.isEmpty() ? std::string() : asked[0].text.toStdString());
    EXPECT_EQ(stored(rows[0]), typed[0]);
    EXPECT_EQ(stored(rows[1]), typed[1]);
}

} // namespace

// A save that meets a restarted server stores the value and its totals on a new
// connection; the grid then shows the totals the database holds, not empty ones.
TEST_F(SectionServerLossTest, TheGridShowsTheStoredTotalsAfterASaveLostToARestart)
{
    TFRGridBaseFrame* grid = openStaffGrid();
    ASSERT_NE(grid, nullptr);
    db::Dataset* q = grid->Query;
    const auto totalInGrid = [&] {
        return q->lookup(QStringLiteral("ORDR"), {0}, QStringLiteral("POST_COUNT")).toString();
    };
    const auto totalStored = [&] {
        db::ScopedTransaction t(Data->Db);
        return db::selectValue(Data->Db, t.get(),
                               QStringLiteral("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = 0")
                                   .arg(passport))
            .toString();
    };
    struct Case {
        const char* name;
        QString typed;
        bool failsFirst; // the server is down at the first save, restarted before the second
    } cases[] = {
        {"restarted while the value was typed", QStringLiteral("3"), false},
        {"down at the save, restarted before the next", QStringLiteral("4"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(q->locate(QStringLiteral("ORDR"), {4}));
        q->edit();
        q->field(QStringLiteral("POST_COUNT")).setAsString(c.typed);
        server->stop();
        asked.clear();
        if (c.failsFirst) {
            grid->SaveAction->trigger();
            ASSERT_EQ(asked.size(), 1);
            asked.clear();
        }
        server->start();
        grid->SaveAction->trigger();
        EXPECT_TRUE(asked.isEmpty()) << (asked.isEmpty() ? std::string() : asked[0].text.toStdString());
        EXPECT_EQ(totalStored().toDouble(), c.typed.toDouble());
        EXPECT_EQ(totalInGrid(), totalStored());
    }
}

// The server stops (and stays down) while a new passport's section is filled:
// before the section is read, after its first row, in its middle, after its last
// row before the commit. The section is told as not complete (the window names
// it), none of its rows is stored, and the next opening, the server back, makes
// every row once.
TEST_F(SectionServerLossTest, AFillCutOffByAStoppedServerIsToldAndMadeAtTheNextOpening)
{
    const struct {
        const char* name;
        int stopAfter; // rows posted; 0: before the section is read
    } cases[] = {{"before the section is read", 0},
                 {"after its first row", 1},
                 {"in its middle", 17},
                 {"after its last row, before the commit", 35}};
    int next = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = ++next;
        Data->Db->executeImmediate(
            QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Org', 1, 1)").arg(id));
        Data->Db->executeImmediate(
            QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (%1, %1, 2013, 1)")
                .arg(id));
        const auto rows = [&] {
            db::ScopedTransaction t(Data->Db);
            return db::selectValue(Data->Db, t.get(),
                                   QStringLiteral("select count(*) from S4_UNIVERSAL where PASSPORT_ID = %1").arg(id))
                .toInt();
        };
        QWidget host;
        std::unique_ptr<TBaseFrame> cutFrame(CreateSectionFrame(QStringLiteral("TS4_UNIVERSALFrame"), &host));
        auto* cut = qobject_cast<TFRGridBaseFrame*>(cutFrame.get());
        ASSERT_TRUE(cut);
        bool stopped = false;
        if (c.stopAfter == 0) {
            server->stop();
            stopped = true;
        }
        cut->Query->afterPost = [&](db::Dataset& q) {
            if (stopped || q.recordCount() < c.stopAfter)
                return;
            stopped = true;
            server->stop();
        };
        cut->Open(id);
        cut->Query->afterPost = nullptr;
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(cut->FillCutOff());
        cutFrame.reset();

        server->start();
        EXPECT_EQ(rows(), 0);
        std::unique_ptr<TBaseFrame> again(CreateSectionFrame(QStringLiteral("TS4_UNIVERSALFrame"), &host));
        again->Open(id);
        EXPECT_FALSE(qobject_cast<TFRGridBaseFrame*>(again.get())->FillCutOff());
        EXPECT_EQ(again->Query->recordCount(), 35);
        again.reset();
        EXPECT_EQ(rows(), 35);
    }
}
