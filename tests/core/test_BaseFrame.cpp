// The frame and record-window contract: saving, failures, transactions, the
// record identifier, finding the frame, read-only switching and the font rule.
#include "DataModuleFixture.h"
#include "tests/support/QtApp.h"

#include "core/BaseEditFormUnit.h"
#include "core/BaseFrameUnit.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A frame over one row of a small table.
class TTestFrame : public TBaseFrame {
public:
    // Each statement binds by parameter name: the select and the insert take :ID, while update and
    // delete take :OLD_ID, the key the row had when it was read. A new record gets its ID from
    // GEN_T_FRAME_ID, so the tests that append rows leave ID unset; only the seeded row has ID 0.
    explicit TTestFrame(QWidget* parent = nullptr)
        : TBaseFrame(parent)
    {
        Query->setSQL(QStringLiteral("select ID, NAME from T_FRAME where ID = :ID"));
        UpdSQL->insertSQL = QStringLiteral("insert into T_FRAME (ID, NAME) values (:ID, :NAME)");
        UpdSQL->modifySQL = QStringLiteral("update T_FRAME set NAME = :NAME where ID = :OLD_ID");
        UpdSQL->deleteSQL = QStringLiteral("delete from T_FRAME where ID = :OLD_ID");
        UpdSQL->setGenerator(QStringLiteral("ID"), QStringLiteral("GEN_T_FRAME_ID"));
    }
    // Tests set this to false to make the frame refuse a post; SaveData then throws
    // db::SilentAbort, and nothing of that record reaches the table.
    bool allowPost = true;
    bool CanPost() override { return allowPost; }
};

// A data-aware control of a later kind: marked by its class.
class TDataAwareEdit : public QLineEdit {
    Q_OBJECT
    Q_CLASSINFO("DataAware", "true")
public:
    using QLineEdit::QLineEdit;
};

// With withFrame false the window has no frame at all, the case
// AWindowWithoutAFrameDoesNothingButStillSwitchesSaveAction checks; otherwise the frame sits in
// the client layout and is kept in frame.
class TTestEditForm : public TBaseEditForm {
public:
    explicit TTestEditForm(bool withFrame = true)
    {
        if (withFrame)
            ClientLayout()->addWidget(frame = new TTestFrame(this));
    }
    TTestFrame* frame = nullptr;
};

// Each test starts on a fresh database copy holding T_FRAME with the single row (0, 'первая') and
// its generator, plus a data module opened on that copy.
class BaseFrameTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        // The application object has to exist before any widget is built, so it comes before the
        // fixture's own set-up.
        testing_support::ensureApplication();
        DataModuleFixture::SetUp();
        exec(QStringLiteral("create table T_FRAME (ID integer not null primary key, NAME varchar(20) not null)"));
        exec(QStringLiteral("create generator GEN_T_FRAME_ID"));
        exec(QStringLiteral("insert into T_FRAME (ID, NAME) values (0, 'первая')"));
        data = dataModuleOnCopy();
        FontInc = 0;
        ui::DialogSeam::reset();
        // Every message box is answered OK at once, so no test blocks on a dialog; tests that need
        // to see the messages install their own answerer.
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    }
    void TearDown() override
    {
        ui::DialogSeam::reset();
        // The data module is freed before the global Data pointer is cleared, so no later test is
        // left holding it.
        data.reset();
        Data = nullptr;
    }

    // Reads through a connection of its own in a read-committed transaction, so it sees only
    // committed rows, in ID order.
    QStringList names() const { return rows(QStringLiteral("select NAME from T_FRAME order by ID")); }

    std::unique_ptr<TData> data;
};

TEST_F(BaseFrameTest, SaveDataPostsTheNewRecordAndCommits)
{
    TTestFrame frame;
    frame.Open(-1);
    // Open(-1) means a new record, so the query is already in insert state and only NAME needs a
    // value.
    ASSERT_EQ(frame.Query->state(), db::DataState::Insert);
    frame.Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("вторая"));
    frame.SaveData();
    // The commit ends the write transaction, and the new row becomes visible to names().
    EXPECT_FALSE(frame.UpdTran->active());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("первая"), QStringLiteral("вторая")}));
}

// A refused save is logged and reported to the caller; the engine undid only the
// failing statement, so the earlier post and the typed row both wait for the next save.
TEST_F(BaseFrameTest, AnEngineErrorInSaveDataIsLoggedAndReportedAndNothingIsLost)
{
    TTestFrame frame;
    frame.Open(-1);
    frame.Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("posted"));
    frame.Query->post(); // into UpdTran, not committed
    ASSERT_TRUE(frame.UpdTran->active());
    // A second record is appended while the first post is still uncommitted in UpdTran.
    frame.Query->append();
    frame.Query->field(QStringLiteral("ID")).setAsInteger(0); // the key exists
    frame.Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("duplicate"));

    try {
        frame.SaveData();
        ADD_FAILURE() << "the failed save was not reported";
    } catch (const TSaveError& e) {
        EXPECT_EQ(e.GetCause(), TSaveError::Cause::Refused);
        EXPECT_TRUE(e.Text().endsWith(QStringLiteral("Сообщение сервера: ") + e.ServerMessage())) << e.Text().toStdString();
    }
    // The failed save leaves the transaction open with the earlier post in it, and the failing
    // record stays in insert state with its typed value.
    EXPECT_TRUE(frame.UpdTran->active());
    EXPECT_EQ(frame.Query->state(), db::DataState::Insert);
    EXPECT_EQ(frame.Query->field(QStringLiteral("NAME")).asString(), QStringLiteral("duplicate"));
    // Nothing was committed, so another connection still sees only the seeded row.
    EXPECT_EQ(names(), QStringList{QStringLiteral("первая")});
    const QStringList log = logLines();
    // The failure writes exactly one log line, which names the table or the primary key.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("T_FRAME"), Qt::CaseInsensitive) || log[0].contains(QStringLiteral("PRIMARY")))
        << log[0].toStdString();
    // SaveData reports by throwing, not by a message box, so the dialog history stays empty.
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());

    // The cause gone, the same save stores both rows.
    frame.Query->field(QStringLiteral("ID")).setAsInteger(5);
    // ID 5 is free, so one SaveData now posts the waiting record and commits it together with the
    // earlier post, whose generated ID sorts before 5.
    frame.SaveData();
    EXPECT_FALSE(frame.UpdTran->active());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("первая"), QStringLiteral("posted"), QStringLiteral("duplicate")}));
}

// Ctrl+S inside a data-aware edit: the typed text is saved through the edit's
// check; a refused text stops the save and nothing is stored.
TEST_F(BaseFrameTest, SaveDataTakesOverTheTextTypedInADataAwareEditAndStopsOnItsRefusal)
{
    TTestFrame frame;
    auto* edit = new ui::DbEdit(&frame);
    // The edit is bound to NAME before Open(0), so it shows the seeded row's value.
    edit->setField(frame.Query, QStringLiteral("NAME"));
    frame.Open(0);
    ASSERT_EQ(edit->text(), QStringLiteral("первая"));
    // Selecting everything and sending one key press whose event text is the whole string replaces
    // the edit's text the way typing would, without touching the field.
    auto type = [edit](const QString& text) {
        edit->selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    };
    bool allow = false;
    // The edit's check decides whether the typed text may go into the field; refusing it makes
    // SaveData stop with db::SilentAbort before anything is written.
    edit->updateData = [&allow](QString&) { return allow; };
    type(QStringLiteral("refused"));
    EXPECT_THROW(frame.SaveData(), db::SilentAbort);
    EXPECT_EQ(names(), QStringList{QStringLiteral("первая")});
    // The refused text stays in the edit, so the next save can retry it.
    EXPECT_EQ(edit->text(), QStringLiteral("refused"));

    allow = true;
    // With the check allowing it, the same typed text goes into NAME, and row 0 is updated.
    frame.SaveData();
    EXPECT_EQ(names(), QStringList{QStringLiteral("refused")});
}

TEST_F(BaseFrameTest, TheSilentAbortLeavesTheWriteTransactionActiveAndDestroyingTheFrameCommits)
{
    // Held in a unique_ptr so the frame can be destroyed in the middle of the test to see what
    // that does to the open transaction.
    auto frame = std::make_unique<TTestFrame>();
    frame->Open(-1);
    frame->Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("posted"));
    frame->Query->post();
    frame->Query->append();
    frame->Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("refused"));
    // The post of the appended record is refused; the record posted just before stays in UpdTran.
    frame->allowPost = false;

    EXPECT_THROW(frame->SaveData(), db::SilentAbort);
    EXPECT_TRUE(frame->UpdTran->active());
    EXPECT_EQ(frame->Query->state(), db::DataState::Insert);
    EXPECT_EQ(names(), QStringList{QStringLiteral("первая")});

    // Destroying the frame commits what UpdTran holds: the posted row is stored and the refused
    // one is not.
    frame.reset();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("первая"), QStringLiteral("posted")}));
}

TEST_F(BaseFrameTest, OpenEditsAnExistingRecordInsertsForMissingOnesAndKeepsTheIdOnFailure)
{
    struct Case {
        const char* label;
        QString sql;
        int id;
        int expectedId;
        db::DataState expectedState;
    };
    const QString good = QStringLiteral("select ID, NAME from T_FRAME where ID = :ID");
    // The last case's query names a table that does not exist, so Open(7) fails; the id goes back
    // to the 0 set by the earlier Open(0), and the query stays inactive.
    const Case cases[] = {
        {"existing row", good, 0, 0, db::DataState::Edit},
        {"missing row: a new record", good, 4242, 4242, db::DataState::Insert},
        {"new record", good, -1, -1, db::DataState::Insert},
        {"failure restores the old id", QStringLiteral("select ID from NO_SUCH_TABLE where ID = :ID"), 7, 0,
         db::DataState::Inactive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TTestFrame frame;
        // Open(0) first gives an id for the failure case to restore; cancel then ends the edit it
        // started, so the SQL can be swapped.
        frame.Open(0);
        frame.Query->cancel();
        frame.Query->setSQL(c.sql);
        // Open reports no failure by exception, even for the broken query.
        EXPECT_NO_THROW(frame.Open(c.id));
        EXPECT_EQ(frame.GetId(), c.expectedId);
        EXPECT_EQ(frame.Query->state(), c.expectedState);
        if (c.expectedState == db::DataState::Edit)
            EXPECT_EQ(frame.Query->field(QStringLiteral("NAME")).asString(), QStringLiteral("первая"));
    }
}

TEST_F(BaseFrameTest, InitOpensNamedDatasetsOfTheFrameAndItsChildFrames)
{
    TTestFrame frame;
    auto* panel = new QWidget(&frame);
    auto* named = new db::Dataset(data->Db, frame.SelTran, panel);
    named->setObjectName(QStringLiteral("ListQuery"));
    named->setSQL(QStringLiteral("select ID from T_FRAME"));
    auto* broken = new db::Dataset(data->Db, frame.SelTran, &frame);
    broken->setObjectName(QStringLiteral("BrokenQuery"));
    broken->setSQL(QStringLiteral("select X from NO_SUCH_TABLE"));
    auto* unnamed = new db::Dataset(data->Db, frame.SelTran, &frame);
    unnamed->setSQL(QStringLiteral("select ID from T_FRAME"));
    auto* child = new TTestFrame(panel);
    auto* childQuery = new db::Dataset(data->Db, child->SelTran, child);
    childQuery->setObjectName(QStringLiteral("ChildQuery"));
    childQuery->setSQL(QStringLiteral("select NAME from T_FRAME"));
    auto* late = new db::Dataset(data->Db, frame.SelTran, &frame);
    late->setObjectName(QStringLiteral("LateQuery"));
    late->setSQL(QStringLiteral("select ID from T_FRAME"));

    // Components reaches datasets on nested widgets and child frames themselves, but not the
    // datasets a child frame owns.
    const QList<QObject*> components = frame.Components();
    EXPECT_TRUE(components.contains(named));
    EXPECT_TRUE(components.contains(child));
    EXPECT_FALSE(components.contains(childQuery)); // the child frame's own

    frame.OpenQuery(); // its after-open handler runs Init
    EXPECT_TRUE(frame.Query->active());
    EXPECT_TRUE(named->active());
    // The broken query fails on its own: the named query created after it still opens, an unnamed
    // one is never opened, and the child frame's queries open as well.
    EXPECT_FALSE(broken->active());
    EXPECT_TRUE(late->active()); // after the failing one
    EXPECT_FALSE(unnamed->active());
    EXPECT_TRUE(childQuery->active());
    EXPECT_TRUE(child->Query->active());
    // The only log line comes from the broken query's failure.
    EXPECT_EQ(logLines().size(), 1); // the broken query
}

TEST_F(BaseFrameTest, SetReadOnlySwitchesDataAwareControlsOfTheFrameAndItsChildFrames)
{
    TTestFrame frame;
    auto* edit = new TDataAwareEdit(&frame);
    auto* plain = new QLineEdit(&frame);
    auto* child = new TTestFrame(&frame);
    auto* grid = new ui::DataGrid(child);
    auto* dbEdit = new ui::DbEdit(&frame);
    auto* combo = new ui::DbComboBox(child);

    // Read-only reaches every data-aware kind, on the frame and on the child frame alike (DbEdit,
    // DbComboBox, DataGrid and a control marked by class info), while a plain QLineEdit is left as
    // it is.
    frame.SetReadOnly(true);
    EXPECT_TRUE(dbEdit->isReadOnly());
    EXPECT_TRUE(combo->isReadOnly());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(grid->readOnly());
    EXPECT_FALSE(plain->isReadOnly());
    // A read-only marked control also gets a different base colour, which goes back to the plain
    // one at 829.
    EXPECT_NE(edit->palette().color(QPalette::Base), plain->palette().color(QPalette::Base));

    frame.SetReadOnly(false);
    EXPECT_FALSE(dbEdit->isReadOnly());
    EXPECT_FALSE(combo->isReadOnly());
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(grid->readOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), plain->palette().color(QPalette::Base));
}

TEST_F(BaseFrameTest, AWindowWithoutAFrameDoesNothingButStillSwitchesSaveAction)
{
    // Without a frame, Save, Cancel, SetId and Refresh do nothing, and the id stays -1.
    auto form = CreateForm<TTestEditForm>(false);
    EXPECT_EQ(form->GetFrame(), nullptr);
    EXPECT_EQ(form->GetId(), -1);
    EXPECT_NO_THROW({
        form->Save();
        form->Cancel();
        form->SetId(5);
        form->Refresh();
    });
    EXPECT_EQ(form->GetId(), -1);
    // Read-only still disables the save action and the Save button even with no frame to switch.
    form->SetReadOnly(true);
    EXPECT_FALSE(form->SaveAction->isEnabled());
    EXPECT_FALSE(form->SaveBtn->isEnabled());
    form->SetReadOnly(false);
    EXPECT_TRUE(form->SaveAction->isEnabled());
}

TEST_F(BaseFrameTest, TheWindowFindsTheLastFrameAmongItsDirectChildren)
{
    struct Form : TBaseEditForm {
        Form()
        {
            first = new TTestFrame(this);
            second = new TTestFrame(this);
            auto* panel = new QWidget(this);
            onPanel = new TTestFrame(panel);
        }
        TTestFrame *first, *second, *onPanel;
    };
    Form plain;
    EXPECT_EQ(plain.GetFrame(), plain.first); // set when it was placed on the window
    // Through CreateForm the window settles on the last direct child frame; the frame on a panel
    // is not direct and does not count.
    auto form = CreateForm<Form>();
    EXPECT_EQ(form->GetFrame(), form->second);
    EXPECT_TRUE(form->second->Query->active()); // the creation handler opened its query

    TBaseEditForm late;
    auto* frame = new TTestFrame;
    EXPECT_EQ(late.GetFrame(), nullptr);
    // A frame given the window as parent after construction is found by the next GetFrame.
    frame->setParent(&late);
    EXPECT_EQ(late.GetFrame(), frame);
}

TEST_F(BaseFrameTest, TheSaveButtonClosesOnlyAfterASaveThatWorkedCtrlSKeepsTheWindowOpen)
{
    auto form = CreateForm<TTestEditForm>();
    form->SetId(-1);
    form->frame->Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("через Ctrl+S"));
    QList<ui::DialogRequest> messages;
    ui::DialogSeam::setMessageAnswerer([&](const ui::DialogRequest& r) {
        messages << r;
        return int(ui::mrOk);
    });

    // The driver runs while the modal window is shown; each click's effect is checked before the
    // window may close.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        // Ctrl+S saves the row typed before the window opened and leaves the window up; Open(-1)
        // then starts a fresh record for the next saves.
        form->SaveAction->trigger(); // Ctrl+S
        EXPECT_TRUE(d->isVisible());
        form->frame->Open(-1);

        // A value the frame refuses: no message of the save's own, the window stays.
        form->frame->allowPost = false;
        form->frame->Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("refused"));
        form->SaveBtn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(messages.isEmpty());

        // A write the database refuses: its message under "Внимание!", the window stays.
        form->frame->allowPost = true;
        form->frame->Query->field(QStringLiteral("NAME")).clear(); // NOT NULL
        form->SaveBtn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(form->frame->Query->state(), db::DataState::Insert);
        // Exactly one message is expected; it is checked through size first so an empty list is
        // never indexed.
        if (messages.size() == 1) {
            EXPECT_EQ(messages[0].caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(messages[0].icon, ui::MsgIcon::Error);
            EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Сообщение сервера: ")));
        } else {
            ADD_FAILURE() << messages.size() << " messages";
        }

        // With a valid value the Save button saves, closes the window with OK, and that result is
        // returned as ExecModal's.
        form->frame->Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("исправлено"));
        form->SaveBtn->click();
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    EXPECT_EQ(ui::ExecModal(form.get()), ui::mrOk);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("первая"), QStringLiteral("через Ctrl+S"), QStringLiteral("исправлено")}));
    // The successful save adds no message, so only the database error's one remains.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(BaseFrameTest, CancelRollsBackAndClosesWithCancel)
{
    auto form = CreateForm<TTestEditForm>();
    form->SetId(-1);
    form->frame->Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("posted"));
    // The row is posted but not committed, so UpdTran holds it when Cancel is clicked.
    form->frame->Query->post();
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        form->CancelBtn->click();
        return d->result();
    });
    EXPECT_EQ(ui::ExecModal(form.get()), ui::mrCancel);
    // Cancel rolls back and closes with Cancel; with the transaction ended, destroying the window
    // has nothing left to commit, unlike destroying a frame at 735.
    EXPECT_FALSE(form->frame->UpdTran->active());
    form.reset();
    EXPECT_EQ(names(), QStringList{QStringLiteral("первая")});
}

TEST_F(BaseFrameTest, FontIncEnlargesEveryControlOfTheWindowAndItsFrameExactlyOnce)
{
    struct Form : TBaseEditForm {
        Form()
        {
            menu = new QMenuBar(this);
            label = new QLabel(QStringLiteral("Подпись"), this);
            ClientLayout()->addWidget(label);
            frame = new TTestFrame(this);
            ClientLayout()->addWidget(frame);
            auto* panel = new QWidget(frame);
            edit = new QLineEdit(panel);
            small = new QLabel(QStringLiteral("мелкий"), panel);
            QFont f = small->font();
            f.setPointSize(6);
            small->setFont(f);
            grid = new ui::DataGrid(frame);
        }
        QMenuBar* menu;
        QLabel *label, *small;
        TTestFrame* frame;
        QLineEdit* edit;
        ui::DataGrid* grid;
    };
    for (int inc : {0, 2}) {
        SCOPED_TRACE(inc);
        // The window built with FontInc 0 is the baseline for sizes; CreateForm then applies
        // FontInc once to the second window.
        FontInc = 0;
        Form designed;
        FontInc = inc;
        auto form = CreateForm<Form>();
        const auto size = [](QWidget* w) { return w->font().pointSizeF(); };
        EXPECT_EQ(size(form->label), size(designed.label) + inc);
        EXPECT_EQ(size(form->edit), size(designed.edit) + inc);
        // The label set to 6 points grows from its own size, not from the default font.
        EXPECT_EQ(size(form->small), 6 + inc);
        EXPECT_EQ(size(form->grid), size(designed.grid) + inc);
        EXPECT_EQ(size(form->SaveBtn), size(designed.SaveBtn) + inc);
        EXPECT_EQ(size(form->frame), size(designed.frame) + inc);
        // The menu bar and the window's own font stay at the designed size.
        EXPECT_EQ(size(form->menu), size(designed.menu));
        EXPECT_EQ(size(form.get()), size(&designed)); // the window itself is no control of its own
    }
    // FontInc is global, so it is set back to 0 for the tests that follow.
    FontInc = 0;
}

} // namespace

#include "test_BaseFrame.moc"
