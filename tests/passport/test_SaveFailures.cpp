// Saves that the database refuses, on a private Firebird server with two
// workstations (two data modules, each with its own connection): the failure is
// reported (a message under "Внимание!" in a window, a TSaveError for a hidden
// editor, a log line always), the window stays open, nothing typed is lost, and
// a later save stores it once the cause is gone.
#include "EditorFixture.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/RussianText.h"

#include "passport/PassportModule.h"

#include "passport/FRGridBaseFrameUnit.h"
#include "passport/S0FrameUnit.h"
#include "platform/ui/DataGrid.h"

#include "passport/sections/SectionFactory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <atomic>
#include <functional>
#include <thread>

namespace {

const int kStaffTab = 4; // "Раздел 4: Кадровый состав учреждения" of a health passport

// A frame over one row of a small table, in a plain record window.
class TRecordFrame : public TBaseFrame {
public:
    explicit TRecordFrame(QWidget* parent = nullptr)
        : TBaseFrame(parent)
    {
        Query->setSQL(QStringLiteral("select ID, NAME from T_RECORD where ID = :ID"));
        UpdSQL->insertSQL = QStringLiteral("insert into T_RECORD (ID, NAME) values (:ID, :NAME)");
        UpdSQL->modifySQL = QStringLiteral("update T_RECORD set NAME = :NAME where ID = :OLD_ID");
        UpdSQL->deleteSQL = QStringLiteral("delete from T_RECORD where ID = :OLD_ID");
    }
};

class TRecordForm : public TBaseEditForm {
public:
    TRecordForm() { ClientLayout()->addWidget(frame = new TRecordFrame(this)); }
    TRecordFrame* frame = nullptr;
};

class SaveFailureTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        data.reset(); // the workstations come with the server
        Data = nullptr;
        startServer();
    }
    void TearDown() override
    {
        forms.clear();
        b.reset();
        a.reset();
        Data = nullptr;
        EditorFixture::TearDown();
        server.reset();
    }

    // A server of its own with a copy of the template database, and the two
    // workstations logged in to it.
    void startServer()
    {
        forms.clear();
        b.reset();
        a.reset();
        Data = nullptr;
        server.reset();
        server = std::make_unique<testing_support::FirebirdServer>();
        dbPath = testing_support::copyTemplateDatabase(server->dataDir(), QStringLiteral("Data%1.fdb").arg(++copies));
        Server = server->host();
        DbFile = dbPath;
        UserName = QStringLiteral("SYSDBA");
        Password = server->sysdbaPassword();
        try {
            a = workstation();
            b = workstation();
        } catch (const db::Error& e) {
            GTEST_SKIP() << "the test server cannot serve the program's connection: " << e.message().toStdString();
        }
        // A rule of the database that refuses a value when it is written.
        run(QStringLiteral("create exception E_STAFF 'Не больше 100 ставок'"));
        run(QStringLiteral("create trigger T_STAFF_LIMIT for S4_UNIVERSAL before update as begin "
                           "if (new.POST_COUNT > 100) then exception E_STAFF; end"));
    }
    static std::unique_ptr<TData> workstation()
    {
        Data = nullptr;
        auto d = std::make_unique<TData>();
        d->DataModuleCreate();
        return d;
    }
    static void use(const std::unique_ptr<TData>& d) { Data = d.get(); }

    // A third connection beside the workstations, for set-up, checks and locks.
    std::unique_ptr<db::Connection> connection() const
    {
        auto c = std::make_unique<db::Connection>();
        c->setDatabaseName(server->connectionString(dbPath));
        c->params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + server->sysdbaPassword()
                    << QStringLiteral("lc_ctype=") + TData::ConnectionCharset;
        c->open();
        return c;
    }
    void run(const QString& sql) const { connection()->executeImmediate(sql); }
    QString value(const QString& sql) const
    {
        auto c = connection();
        db::Transaction t(c.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        const QVariant v = db::selectValue(c.get(), &t, sql);
        t.commit();
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    int newPassport()
    {
        const int org = ++lastOrg, id = ++lastPassport;
        run(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Org', 1, 1)").arg(org));
        run(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (%1, %2, 2013, 1)")
                .arg(id)
                .arg(org));
        return id;
    }

    // The passport window of a workstation on the staff tab (shown unless hidden).
    TPassportEditForm* openPassport(const std::unique_ptr<TData>& on, int passport, bool shown = true)
    {
        use(on);
        forms.push_back(CreateForm<TPassportEditForm>());
        TPassportEditForm* form = forms.back().get();
        form->SetId(passport);
        if (shown)
            form->show();
        form->PassportEditFrame->PassportSectionPageControl->setCurrentIndex(kStaffTab);
        return form;
    }
    static TFRGridBaseFrame* staffGrid(TPassportEditForm* form)
    {
        return qobject_cast<TFRGridBaseFrame*>(form->PassportEditFrame->TabFrames(kStaffTab).value(0));
    }
    // Puts the grid on the first indicator row the user may type into (no title,
    // group or locked row, whose values the totals own); its key.
    static qlonglong firstIndicatorRow(TFRGridBaseFrame* grid)
    {
        db::Dataset* q = grid->Query;
        const int column = grid->DataGrid->columnIndex(QStringLiteral("POST_COUNT"));
        const auto editable = [&] {
            return !grid->DataGrid->onCellEditable || grid->DataGrid->onCellEditable(q->recNo(), column);
        };
        for (q->first(); !q->eof() && (grid->IsTitleRow() || !editable()); q->next()) {
        }
        q->edit();
        return q->field(QStringLiteral("S4_UNIVERSAL_ID")).asInteger();
    }
    QString stored(qlonglong row) const
    {
        return value(QStringLiteral("select POST_COUNT from S4_UNIVERSAL where S4_UNIVERSAL_ID = %1").arg(row));
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
    std::unique_ptr<TData> a, b;
    std::vector<std::unique_ptr<TPassportEditForm>> forms;
    int copies = 0;
};

// Two workstations change the same staff row: the second gets the conflict, keeps
// its value and its window, and stores it once the first has committed.
TEST_F(SaveFailureTest, TwoWorkstationsOnOnePassportTheSecondSavesAfterTheFirstCommits)
{
    const int passport = newPassport();
    TPassportEditForm* first = openPassport(a, passport);
    TPassportEditForm* second = openPassport(b, passport);
    TFRGridBaseFrame* gridA = staffGrid(first);
    TFRGridBaseFrame* gridB = staffGrid(second);
    ASSERT_TRUE(gridA && gridB);

    // The first changes the row; the change waits in its write transaction (as
    // after moving to another row).
    use(a);
    const qlonglong row = firstIndicatorRow(gridA);
    gridA->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("10"));
    gridA->Query->post();

    use(b);
    ASSERT_TRUE(gridB->Query->locate(QStringLiteral("S4_UNIVERSAL_ID"), {row}));
    gridB->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("20"));
    second->SaveBtn->click(); // "Сохранить и выйти"
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(asked[0].icon, ui::MsgIcon::Error);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Раздел 4: Кадровый состав учреждения"))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("другое рабочее место"))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Сообщение сервера: "))) << asked[0].text.toStdString();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(gridB->Query->field(QStringLiteral("POST_COUNT")).asString(), QStringLiteral("20"));
    EXPECT_EQ(stored(row), QStringLiteral("<null>"));

    use(a);
    gridA->SaveAction->trigger(); // Ctrl+S of the first
    EXPECT_EQ(stored(row), QStringLiteral("10"));

    use(b);
    asked.clear();
    second->SaveBtn->click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(stored(row), QStringLiteral("20"));
}

// Workstation A has a passport open; workstation B deletes it; A then types into
// one of its tabs (the title with the card, a grid, a grid with totals, a list of
// added rows, the plots) and saves: A is told that the passport is gone, and
// nothing is written for it (no row of any table points at it, the card stays).
TEST_F(SaveFailureTest, ASaveOnAPassportDeletedElsewhereSaysSoAndWritesNothing)
{
    // The first row of a grid whose cell of the field the user may type into.
    const auto typeInto = [](TBaseFrame* frame, const QString& field, const QString& text) {
        auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
        ASSERT_TRUE(grid);
        db::Dataset* q = grid->Query;
        const int column = grid->DataGrid->columnIndex(field);
        ASSERT_GE(column, 0) << field.toStdString();
        const auto editable = [&] {
            return !grid->DataGrid->onCellEditable || grid->DataGrid->onCellEditable(q->recNo(), column);
        };
        for (q->first(); !q->eof() && (grid->IsTitleRow() || !editable()); q->next()) {
        }
        ASSERT_FALSE(q->eof());
        q->edit();
        q->field(field).setAsString(text);
    };
    struct Case {
        const char* name;
        int tab; // of a health passport
        std::function<void(TBaseFrame*)> type;
        bool save; // the window's "Сохранить изменения" after typing
    } cases[] = {
        {"the title and the card", 0,
         [](TBaseFrame* f) {
             auto* title = qobject_cast<TS0Frame*>(f);
             ASSERT_TRUE(title);
             title->Query->field(QStringLiteral("PRESENT_YEAR")).setAsInteger(2014);
             title->OrgQuery->field(QStringLiteral("ORG_NAME")).setAsString(QStringLiteral("Другое имя"));
         },
         true},
        {"section 6", 6, [&](TBaseFrame* f) { typeInto(f, QStringLiteral("COUNT_CONSUMERS"), QStringLiteral("88")); }, true},
        {"section 12", 12, [&](TBaseFrame* f) { typeInto(f, QStringLiteral("POK_VAL"), QStringLiteral("55")); }, true},
        {"the staff with its totals", kStaffTab,
         [&](TBaseFrame* f) { typeInto(f, QStringLiteral("POST_COUNT"), QStringLiteral("10")); }, true},
        {"an added row of section 2", 2,
         [](TBaseFrame* f) { qobject_cast<TFRGridBaseFrame*>(f)->AddAction->trigger(); }, false},
        {"a new plot", 7, [](TBaseFrame* f) { qobject_cast<TFRGridBaseFrame*>(f)->AddAction->trigger(); }, false},
    };
    // Every row of every table that refers to the passport.
    const auto rowsOf = [&](int passport) {
        auto c = connection();
        db::Transaction t(c.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        db::Dataset refs(c.get(), &t);
        refs.setSQL(QStringLiteral(
            "select trim(fk.RDB$RELATION_NAME), trim(seg.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS fk "
            "join RDB$REF_CONSTRAINTS ref on ref.RDB$CONSTRAINT_NAME = fk.RDB$CONSTRAINT_NAME "
            "join RDB$RELATION_CONSTRAINTS uq on uq.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
            "join RDB$INDEX_SEGMENTS seg on seg.RDB$INDEX_NAME = fk.RDB$INDEX_NAME "
            "where fk.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' and uq.RDB$RELATION_NAME = 'PASSPORTS'"));
        refs.open();
        QStringList counts;
        for (refs.first(); !refs.eof(); refs.next())
            counts << QStringLiteral("(select count(*) from %1 where %2 = %3)")
                          .arg(refs.field(0).asString(), refs.field(1).asString())
                          .arg(passport);
        refs.close();
        const qlonglong n =
            db::selectValue(c.get(), &t, QStringLiteral("select %1 + (select count(*) from PASSPORTS where PASSPORT_ID = %2) "
                                                         "from rdb$database")
                                             .arg(counts.join(QStringLiteral(" + ")))
                                             .arg(passport))
                .toLongLong();
        t.commit();
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int passport = newPassport();
        TPassportEditForm* formA = openPassport(a, passport);
        formA->PassportEditFrame->PassportSectionPageControl->setCurrentIndex(c.tab);
        TBaseFrame* frame = formA->PassportEditFrame->TabFrames(c.tab).value(0);
        ASSERT_TRUE(frame);

        // B deletes it as the passports list does.
        TPassportEditForm* formB = openPassport(b, passport, false);
        formB->PassportEditFrame->DeleteRecord();
        ASSERT_EQ(rowsOf(passport), 0);

        use(a);
        asked.clear();
        c.type(frame);
        if (c.save)
            formA->SaveDataBtn->click();
        EXPECT_EQ(asked.size(), 1);
        if (asked.size() != 1) {
            for (const ui::DialogRequest& r : asked)
                ADD_FAILURE() << r.text.toStdString();
            forms.clear();
            EXPECT_EQ(rowsOf(passport), 0);
            continue;
        }
        EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Этого паспорта больше нет в базе данных: он удалён на другом "
                                                          "рабочем месте.")))
            << asked[0].text.toStdString();
        EXPECT_TRUE(formA->isVisible());
        // Nothing of it, now or when A's window goes (its frames commit what they hold).
        EXPECT_EQ(rowsOf(passport), 0);
        forms.clear();
        EXPECT_EQ(rowsOf(passport), 0);
        EXPECT_EQ(value(QStringLiteral("select ORG_NAME from ORG where ORG_ID = %1").arg(lastOrg)), QStringLiteral("Org"));
    }
}

// The same with a plain record window over the base frame (the organisation's card
// will be one).
TEST_F(SaveFailureTest, TwoWorkstationsOnOneRecordTheSecondSavesAfterTheFirstCommits)
{
    run(QStringLiteral("create table T_RECORD (ID integer not null primary key, NAME varchar(20))"));
    run(QStringLiteral("insert into T_RECORD (ID, NAME) values (1, 'старое')"));

    use(a);
    TRecordFrame first;
    first.Open(1);
    first.Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("первое"));
    first.Query->post(); // waits in the first one's write transaction

    use(b);
    auto second = CreateForm<TRecordForm>();
    second->SetId(1);
    second->show();
    second->frame->Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("второе"));
    second->SaveBtn->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("другое рабочее место"))) << asked[0].text.toStdString();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->frame->Query->field(QStringLiteral("NAME")).asString(), QStringLiteral("второе"));
    EXPECT_EQ(logLines().size(), 1);

    use(a);
    first.SaveData();
    EXPECT_EQ(value(QStringLiteral("select NAME from T_RECORD where ID = 1")), QStringLiteral("первое"));

    use(b);
    asked.clear();
    second->SaveBtn->click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(value(QStringLiteral("select NAME from T_RECORD where ID = 1")), QStringLiteral("второе"));
}

// Every cause of a failed save with every caller: nothing typed is lost, a window
// shows the right message and stays open, a hidden editor's caller gets the
// failure without a message, and the log has the server's message.
TEST_F(SaveFailureTest, FailureCausesByCaller)
{
    struct Cause {
        const char* name;
        QString phrase;        // in the message and the TSaveError's text
        TSaveError::Cause cause;
    };
    const Cause causes[] = {
        {"a trigger refuses the post", QStringLiteral("Не больше 100 ставок"), TSaveError::Cause::Refused},
        {"another workstation has the row", QStringLiteral("другое рабочее место"), TSaveError::Cause::Conflict},
        {"the server stopped after a save", QStringLiteral("Нет связи с сервером"), TSaveError::Cause::ServerLost},
    };
    enum class Caller { SaveAndExit, GridCtrlS, SaveChanges, Hidden };
    const QPair<Caller, const char*> callers[] = {
        {Caller::SaveAndExit, "Сохранить и выйти"},
        {Caller::GridCtrlS, "Ctrl+S in the grid"},
        {Caller::SaveChanges, "Сохранить изменения"},
        {Caller::Hidden, "a hidden editor"},
    };
    for (const Cause& cause : causes) {
        for (const auto& [caller, callerName] : callers) {
            SCOPED_TRACE(std::string(cause.name) + " / " + callerName);
            if (cause.cause == TSaveError::Cause::ServerLost || !server || !server->running())
                startServer();
            if (!a)
                return; // skipped
            const int passport = newPassport();
            const bool hidden = caller == Caller::Hidden;
            TPassportEditForm* form = openPassport(b, passport, !hidden);
            TFRGridBaseFrame* grid = staffGrid(form);
            ASSERT_NE(grid, nullptr);
            const qlonglong row = firstIndicatorRow(grid);

            QString typed = QStringLiteral("7");
            std::unique_ptr<db::Connection> other;
            std::unique_ptr<db::Transaction> otherTran;
            switch (cause.cause) {
            case TSaveError::Cause::Refused:
                typed = QStringLiteral("101");
                break;
            case TSaveError::Cause::Conflict:
                other = connection();
                otherTran = std::make_unique<db::Transaction>(other.get(), QStringList{QStringLiteral("read_committed"),
                                                                                      QStringLiteral("rec_version"),
                                                                                      QStringLiteral("nowait")});
                {
                    db::Dataset update(other.get(), otherTran.get());
                    update.setSQL(QStringLiteral("update S4_UNIVERSAL set POST_COUNT = 1 where S4_UNIVERSAL_ID = :ID"));
                    update.setParam(QStringLiteral("ID"), row);
                    update.execSQL();
                }
                break;
            case TSaveError::Cause::ServerLost:
                // A first save that works, then the server goes.
                grid->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("5"));
                grid->SaveData();
                ASSERT_EQ(stored(row), QStringLiteral("5"));
                firstIndicatorRow(grid);
                server->stop();
                break;
            }
            grid->Query->field(QStringLiteral("POST_COUNT")).setAsString(typed);
            asked.clear();
            const int logBefore = int(logLines().size());

            switch (caller) {
            case Caller::SaveAndExit:
                form->SaveBtn->click();
                break;
            case Caller::GridCtrlS:
                grid->SaveAction->trigger();
                break;
            case Caller::SaveChanges:
                form->SaveDataBtn->click();
                break;
            case Caller::Hidden:
                try {
                    form->PassportEditFrame->SaveData();
                    ADD_FAILURE() << "the failed save was not reported";
                } catch (const TSaveError& e) {
                    EXPECT_EQ(e.GetCause(), cause.cause);
                    EXPECT_TRUE(e.Text().contains(cause.phrase)) << e.Text().toStdString();
                    EXPECT_TRUE(e.Text().contains(QStringLiteral("Раздел 4"))) << e.Text().toStdString();
                }
                break;
            }

            if (hidden) {
                EXPECT_TRUE(asked.isEmpty());
            } else {
                ASSERT_EQ(asked.size(), 1);
                EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
                EXPECT_TRUE(asked[0].text.contains(cause.phrase)) << asked[0].text.toStdString();
                EXPECT_TRUE(form->isVisible());
            }
            EXPECT_GT(int(logLines().size()), logBefore);
            // What was typed is still there, on its row, waiting to be saved again.
            EXPECT_NE(grid->Query->state(), db::DataState::Browse);
            EXPECT_EQ(grid->Query->field(QStringLiteral("S4_UNIVERSAL_ID")).asInteger(), row);
            EXPECT_EQ(grid->Query->field(QStringLiteral("POST_COUNT")).asString(), typed);

            if (cause.cause == TSaveError::Cause::Conflict) {
                // The other ends: the same save now stores the value.
                otherTran->commit();
                asked.clear();
                form->PassportEditFrame->SaveData();
                EXPECT_EQ(stored(row), typed);
                otherTran.reset();
                other.reset();
            }
            forms.clear();
        }
    }
}

// A save is one write transaction: what the message says is what the database
// holds. A total held by another workstation fails the whole save (the typed value
// is not stored either) and the same save stores everything once it is free; a
// total written once per save meets no second write.
TEST_F(SaveFailureTest, ASaveStoresTheTypedValuesWithTheirTotalsOrNothing)
{
    enum class Lock { HeldByAnother, AtTheSecondWrite };
    struct Case {
        const char* name;
        int tab;
        QString table, field;
        int typedOrdr, totalOrdr;
        Lock lock;
    };
    const Case cases[] = {
        {"staff, a total held", kStaffTab, "S4_UNIVERSAL", "POST_COUNT", 4, 0, Lock::HeldByAnother},
        {"staff, the total's second write", kStaffTab, "S4_UNIVERSAL", "POST_COUNT", 4, 0, Lock::AtTheSecondWrite},
        // spending logs a refused total and goes on; a conflict still fails the save
        {"spending, a total held", kStaffTab + 1, "S5", "SPEND_RF", 4, 2, Lock::HeldByAnother},
    };
    if (!a)
        return; // skipped
    run(QStringLiteral("create table T_LOCK (ID integer not null primary key, N integer)"));
    run(QStringLiteral("insert into T_LOCK (ID, N) values (1, 0)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int passport = newPassport();
        TPassportEditForm* form = openPassport(b, passport);
        form->PassportEditFrame->PassportSectionPageControl->setCurrentIndex(c.tab);
        auto* grid = qobject_cast<TFRGridBaseFrame*>(form->PassportEditFrame->TabFrames(c.tab).value(0));
        ASSERT_NE(grid, nullptr);
        const auto valueAt = [&](int ordr) {
            return value(QStringLiteral("select %1 from %2 where PASSPORT_ID = %3 and ORDR = %4").arg(c.field, c.table).arg(passport).arg(ordr));
        };

        auto other = connection();
        db::Transaction otherTran(other.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        {
            db::Dataset lock(other.get(), &otherTran);
            if (c.lock == Lock::HeldByAnother) {
                lock.setSQL(QStringLiteral("update %1 set %2 = %2 where PASSPORT_ID = %3 and ORDR = %4").arg(c.table, c.field).arg(passport).arg(c.totalOrdr));
            } else {
                // The saving workstation meets the other's lock when it writes the
                // total row a second time in its session.
                run(QStringLiteral("recreate trigger T_SECOND_TOTAL for %1 after update as declare n integer; begin "
                                   "if (new.PASSPORT_ID = %2 and new.ORDR = %3) then begin "
                                   "n = coalesce(cast(rdb$get_context('USER_SESSION', 'TOTAL_WRITES') as integer), 0) + 1; "
                                   "rdb$set_context('USER_SESSION', 'TOTAL_WRITES', n); "
                                   "if (n >= 2) then update T_LOCK set N = N + 1 where ID = 1; end end")
                        .arg(c.table)
                        .arg(passport)
                        .arg(c.totalOrdr));
                lock.setSQL(QStringLiteral("update T_LOCK set N = N + 1 where ID = 1"));
            }
            lock.execSQL();
        }

        use(b);
        ASSERT_TRUE(grid->Query->locate(QStringLiteral("ORDR"), {c.typedOrdr}));
        grid->Query->edit();
        grid->Query->field(c.field).setAsString(QStringLiteral("7"));
        asked.clear();
        grid->SaveAction->trigger(); // Ctrl+S

        if (c.lock == Lock::HeldByAnother) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].text.contains(QStringLiteral("не сохранены"))) << asked[0].text.toStdString();
            EXPECT_EQ(valueAt(c.typedOrdr), QStringLiteral("<null>"));
            EXPECT_EQ(valueAt(c.totalOrdr), QStringLiteral("<null>"));
            // The other ends: the same save stores the value and its total.
            otherTran.rollback();
            asked.clear();
            grid->SaveAction->trigger();
        }
        EXPECT_TRUE(asked.isEmpty()) << (asked.isEmpty() ? std::string() : asked[0].text.toStdString());
        EXPECT_EQ(valueAt(c.typedOrdr).toDouble(), 7.0);
        EXPECT_EQ(valueAt(c.totalOrdr).toDouble(), 7.0);
        EXPECT_FALSE(grid->UpdTran->active());
        forms.clear();
        if (otherTran.active())
            otherTran.rollback();
    }
}

// The section frames of a health passport whose rows the opening makes, and their tables.
// (and a facility table with its total row, whose kind the opening sets)
const QStringList kFilledFrames = {"TS1Frame",       "TS2Frame",       "TS3Frame",       "TS4_UNIVERSALFrame",
                                   "TS5Frame",       "TS6Frame",       "TS9Frame",       "TS10_1Frame",
                                   "TS10_2Frame",    "TS11_HEALFrame", "TS12_HEALFrame", "TS13_HEALFrame",
                                   "TS14_HEALFrame", "TS11_FKSFrame"};

// The workstations below run as processes of their own: each logs in as SYSDBA
// to the server and database file that the test names in the environment
// (<prefix>_SERVER, <prefix>_FILE, <prefix>_PASSWORD), in place of the fixture's.
void LogInAsWorkstation(std::unique_ptr<TData>& data, const QString& server, const char* prefix)
{
    data.reset();
    Data = nullptr;
    Server = server;
    DbFile = qEnvironmentVariable((QByteArray(prefix) + "_FILE").constData());
    UserName = QStringLiteral("SYSDBA");
    Password = qEnvironmentVariable((QByteArray(prefix) + "_PASSWORD").constData());
    data = std::make_unique<TData>();
    data->DataModuleCreate();
}

// One workstation of the race below, run as a process of its own: logs in to the
// server named by the environment, waits for the start file and opens every
// section of the passport, as opening a new passport's window does.
class FillWorkstation : public EditorFixture {};

TEST_F(FillWorkstation, DISABLED_OpensEverySectionOfThePassport)
{
    const QString server = qEnvironmentVariable("TESSARO_FILL_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "run by the fill race only";
    LogInAsWorkstation(data, server, "TESSARO_FILL");
    QFile ready(qEnvironmentVariable("TESSARO_FILL_READY"));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    const QString go = qEnvironmentVariable("TESSARO_FILL_GO");
    for (QDeadlineTimer deadline(60000); !QFile::exists(go);) {
        ASSERT_FALSE(deadline.hasExpired()) << "no start";
        QThread::msleep(1);
    }
    const int passport = qEnvironmentVariableIntValue("TESSARO_FILL_PASSPORT");
    QWidget host;
    for (const QString& cls : kFilledFrames) {
        SCOPED_TRACE(cls.toStdString());
        std::unique_ptr<TBaseFrame> frame(CreateSectionFrame(cls, &host));
        ASSERT_TRUE(frame);
        frame->Open(passport);
        // Opened, and showing every row of the section, the other's included.
        EXPECT_EQ(frame->GetId(), passport);
        db::ScopedTransaction read(Data->Db);
        EXPECT_EQ(frame->Query->recordCount(),
                  db::selectValue(Data->Db, read.get(),
                                  QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2").arg(frame->GetSectionName()).arg(passport))
                      .toInt());
    }
}

// Two workstations open the same new passport at once, in two processes: every
// section holds one row per indicator afterwards, however the fills interleave.
TEST_F(SaveFailureTest, TwoWorkstationsOpeningOneNewPassportMakeEachRowOnce)
{
    if (!a)
        return; // skipped
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const int passport = newPassport();
        QTemporaryDir sync;
        const QString go = sync.filePath(QStringLiteral("go"));
        std::vector<std::unique_ptr<QProcess>> workstations;
        QStringList readyFiles;
        for (int n = 0; n < 2; ++n) {
            readyFiles << sync.filePath(QStringLiteral("ready%1").arg(n));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TESSARO_FILL_SERVER"), server->host());
            env.insert(QStringLiteral("TESSARO_FILL_FILE"), dbPath);
            env.insert(QStringLiteral("TESSARO_FILL_PASSWORD"), server->sysdbaPassword());
            env.insert(QStringLiteral("TESSARO_FILL_PASSPORT"), QString::number(passport));
            env.insert(QStringLiteral("TESSARO_FILL_READY"), readyFiles.last());
            env.insert(QStringLiteral("TESSARO_FILL_GO"), go);
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(program, {QStringLiteral("--gtest_also_run_disabled_tests"),
                                     QStringLiteral("--gtest_filter=FillWorkstation.DISABLED_OpensEverySectionOfThePassport")});
            workstations.push_back(std::move(process));
        }
        // Both logged in and waiting: then both start at once.
        for (QDeadlineTimer deadline(120000); !QFile::exists(readyFiles[0]) || !QFile::exists(readyFiles[1]);) {
            ASSERT_FALSE(deadline.hasExpired()) << "the workstations did not start";
            for (const auto& w : workstations)
                ASSERT_NE(w->state(), QProcess::NotRunning) << w->readAll().toStdString();
            workstations[0]->waitForFinished(5);
        }
        QFile start(go);
        ASSERT_TRUE(start.open(QIODevice::WriteOnly));
        start.close();
        for (const auto& w : workstations) {
            ASSERT_TRUE(w->waitForFinished(300000));
            EXPECT_EQ(w->exitCode(), 0) << w->readAll().toStdString();
        }

        for (const QString& cls : kFilledFrames) {
            const QString table = TFRGridBaseFrame::SectionNameOf(cls);
            EXPECT_EQ(value(QStringLiteral("select count(*) from (select POK_VERSION from %1 where PASSPORT_ID = %2 "
                                           "group by POK_VERSION having count(*) > 1)")
                                .arg(table)
                                .arg(passport)),
                      QStringLiteral("0"))
                << table.toStdString();
        }
        EXPECT_EQ(value(QStringLiteral("select count(*) from S4_UNIVERSAL where PASSPORT_ID = %1").arg(passport)),
                  QStringLiteral("35"));
    }
}

// The workstation of the test below, run as a process of its own: opens the
// passport whose staff row another workstation holds, as the main window does,
// with a lock timeout of one second, and checks what it is told and that the
// window works and closes.
class HeldRowWorkstation : public EditorFixture {};

TEST_F(HeldRowWorkstation, DISABLED_OpensThePassportWhoseRowIsHeld)
{
    const QString server = qEnvironmentVariable("TESSARO_HELD_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "run by the held-row test only";
    LogInAsWorkstation(data, server, "TESSARO_HELD");
    db::Transaction::setLockTimeout(1);
    const int passport = qEnvironmentVariableIntValue("TESSARO_HELD_PASSPORT");

    bool shown = false;
    ui::DialogSeam::setModalDriver([&](QDialog* dialog) {
        auto* form = qobject_cast<TPassportEditForm*>(dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(ui::mrCancel);
        shown = true;
        // The staff grid has the rows made before the held one; the next section
        // (not held) has all of its rows.
        form->PassportEditFrame->PassportSectionPageControl->setCurrentIndex(kStaffTab);
        auto* staff = qobject_cast<TFRGridBaseFrame*>(form->PassportEditFrame->TabFrames(kStaffTab).value(0));
        EXPECT_TRUE(staff && staff->Query->active());
        if (staff) {
            EXPECT_GT(staff->Query->recordCount(), 0);
            EXPECT_LT(staff->Query->recordCount(), 35);
        }
        auto* spending = qobject_cast<TFRGridBaseFrame*>(form->PassportEditFrame->TabFrames(kStaffTab + 1).value(0));
        EXPECT_TRUE(spending && spending->Query->active() && spending->Query->recordCount() > 0);
        EXPECT_FALSE(spending && spending->FillBlocked());
        return int(ui::mrCancel);
    });
    ShowPassportEditor(nullptr, passport);
    EXPECT_TRUE(shown);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Другое рабочее место"))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Раздел 4"))) << asked[0].text.toStdString();
    EXPECT_FALSE(testing_support::hasLatinLetters(asked[0].text)) << asked[0].text.toStdString();
}

// Another workstation holds one of a new passport's staff rows in a transaction it
// keeps open: opening the passport waits no longer than the lock timeout, says so
// in Russian and gives a window that works and closes. Run in a process of its
// own, so that a wait without a bound fails here instead of hanging.
TEST_F(SaveFailureTest, AFillMeetingAnotherWorkstationsOpenTransactionEndsWithAMessage)
{
    if (!a)
        return; // skipped
    const int passport = newPassport();
    auto other = connection();
    db::Transaction otherTran(other.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                            QStringLiteral("nowait")});
    {
        db::Dataset hold(other.get(), &otherTran);
        hold.setSQL(QStringLiteral(
            "insert into S4_UNIVERSAL (S4_UNIVERSAL_ID, PASSPORT_ID, POK_NAME, NUM_ROW, FIXED, ORDR, POK_VERSION, "
            "TABLE_VERSION) select gen_id(GEN_S4_UNIVERSAL_ID, 1), :PASSPORT, p.NAME, p.STR_NUM, p.TITLE, p.\"ORDER\", "
            "p.\"VERSION\", p.TABLE_VER from tbl_pok p join tbl_razdel_tables t on t.table_version = p.table_ver "
            "join tbl_razdel r on r.razdel_ver = t.razdel_ver where r.NAME_SYS = 'S4_UNIVERSAL' and p.\"ORDER\" = 4"));
        hold.setParam(QStringLiteral("PASSPORT"), passport);
        hold.execSQL();
    }
    ASSERT_EQ(db::selectValue(other.get(), &otherTran,
                              QStringLiteral("select count(*) from S4_UNIVERSAL where PASSPORT_ID = %1").arg(passport))
                  .toInt(),
              1);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSARO_HELD_SERVER"), server->host());
    env.insert(QStringLiteral("TESSARO_HELD_FILE"), dbPath);
    env.insert(QStringLiteral("TESSARO_HELD_PASSWORD"), server->sysdbaPassword());
    env.insert(QStringLiteral("TESSARO_HELD_PASSPORT"), QString::number(passport));
    QProcess workstation;
    workstation.setProcessEnvironment(env);
    workstation.setProcessChannelMode(QProcess::MergedChannels);
    workstation.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                      {QStringLiteral("--gtest_also_run_disabled_tests"),
                       QStringLiteral("--gtest_filter=HeldRowWorkstation.DISABLED_OpensThePassportWhoseRowIsHeld")});
    // A safety net against a wait without a bound, far above the lock timeout.
    const bool ended = workstation.waitForFinished(300000);
    if (!ended)
        workstation.kill();
    otherTran.rollback();
    ASSERT_TRUE(ended) << "the opening waited for the other workstation";
    const QString output = QString::fromLocal8Bit(workstation.readAll());
    EXPECT_EQ(workstation.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The indicators a grid shows, each counted once.
int IndicatorsShown(const TFRGridBaseFrame* grid)
{
    QSet<qlonglong> shown;
    const int column = grid->Query->field(QStringLiteral("POK_VERSION")).index();
    for (int row = 0; row < grid->Query->recordCount(); ++row)
        shown.insert(grid->Query->rowValue(row, column).toLongLong());
    return int(shown.size());
}

// A workstation's fill of a new passport's staff section is cut off by a server
// restart (after its last row, before its commit; or in the middle, so that the
// next row's insert meets the lost connection), then another workstation opens
// the same passport. Whatever the cut-off fill wrote before the restart went with
// its transaction or is written again once: the first workstation ends up with
// every row once, in the database and in its grid, and its save goes through, on
// a database with the rows' key and on one made before it (where nothing but the
// program keeps a second row out).
TEST_F(SaveFailureTest, AFillCutOffByARestartLeavesEachRowOnceBesideAnotherWorkstationsFill)
{
    if (!a)
        return; // skipped
    const struct {
        const char* name;
        bool keyed;
        int restartAfter; // rows posted
    } cases[] = {{"keyed, restart before the commit", true, 35},
                 {"made before the key, restart before the commit", false, 35},
                 {"keyed, restart in the middle", true, 10},
                 {"made before the key, restart in the middle", false, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0])
            startServer();
        if (!c.keyed)
            run(QStringLiteral("drop index UX_S4_UNIVERSAL_INDICATOR"));
        const int passport = newPassport();
        const QString rows = QStringLiteral("select count(*) from S4_UNIVERSAL where PASSPORT_ID = %1").arg(passport);
        QWidget host;

        use(b);
        std::unique_ptr<TBaseFrame> cutFrame(CreateSectionFrame(QStringLiteral("TS4_UNIVERSALFrame"), &host));
        auto* cut = qobject_cast<TFRGridBaseFrame*>(cutFrame.get());
        ASSERT_TRUE(cut);
        bool restarted = false;
        cut->Query->afterPost = [&](db::Dataset& q) {
            if (restarted || q.recordCount() < c.restartAfter)
                return;
            restarted = true;
            server->stop();
            server->start();
        };
        cut->Open(passport);
        cut->Query->afterPost = nullptr;
        ASSERT_TRUE(restarted);
        // The fill went on on a new connection and made every row there: its grid
        // shows each indicator once, and a fill cut in the middle has committed
        // them all before the other workstation comes.
        EXPECT_EQ(cut->Query->recordCount(), 35);
        EXPECT_EQ(IndicatorsShown(cut), 35);
        if (c.restartAfter < 35)
            EXPECT_EQ(value(rows), QStringLiteral("35"));

        use(a);
        std::unique_ptr<TBaseFrame> other(CreateSectionFrame(QStringLiteral("TS4_UNIVERSALFrame"), &host));
        other->Open(passport);
        EXPECT_EQ(other->Query->recordCount(), 35);

        use(b);
        EXPECT_NO_THROW(cut->SaveData());
        EXPECT_EQ(value(rows), QStringLiteral("35"));
        EXPECT_EQ(value(QStringLiteral("select count(*) from (select POK_VERSION from S4_UNIVERSAL where PASSPORT_ID = %1 "
                                       "group by POK_VERSION having count(*) > 1)")
                            .arg(passport)),
                  QStringLiteral("0"));
        EXPECT_EQ(cut->GetId(), passport);
        EXPECT_EQ(cut->Query->recordCount(), 35);
        cutFrame.reset();
        other.reset();
        EXPECT_EQ(value(rows), QStringLiteral("35"));
    }
}

// A new passport's fill whose connection is ended twice while it makes its first
// row (by the server's administrator, the server staying up) cannot make its rows
// on a new connection: the window opens with what there is and says so, naming
// the section. The first row waits for one that another connection holds, which
// gives the moment to end the connection.
TEST_F(SaveFailureTest, AFillThatCannotMakeItsRowsOnANewConnectionSaysSoWhenThePassportOpens)
{
    if (!a)
        return; // skipped
    const int passport = newPassport();
    auto holder = connection();
    db::Transaction holding(holder.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                           QStringLiteral("nowait")});
    const qlonglong holderId =
        db::selectValue(holder.get(), &holding, QStringLiteral("select current_connection from rdb$database")).toLongLong();
    {
        db::Dataset hold(holder.get(), &holding);
        hold.setSQL(QStringLiteral(
            "insert into S4_UNIVERSAL (S4_UNIVERSAL_ID, PASSPORT_ID, POK_NAME, NUM_ROW, FIXED, ORDR, POK_VERSION, "
            "TABLE_VERSION) select gen_id(GEN_S4_UNIVERSAL_ID, 1), :PASSPORT, p.NAME, p.STR_NUM, p.TITLE, p.\"ORDER\", "
            "p.\"VERSION\", p.TABLE_VER from tbl_pok p join tbl_razdel_tables t on t.table_version = p.table_ver "
            "join tbl_razdel r on r.razdel_ver = t.razdel_ver where r.NAME_SYS = 'S4_UNIVERSAL' and p.\"ORDER\" = 0"));
        hold.setParam(QStringLiteral("PASSPORT"), passport);
        hold.execSQL();
    }
    // The fill waits for the held row far longer than the watcher needs.
    const int lockTimeout = db::Transaction::lockTimeout();
    db::Transaction::setLockTimeout(300);
    const auto restoreTimeout = qScopeGuard([&] { db::Transaction::setLockTimeout(lockTimeout); });
    // Ends the connection of each insert that waits there, twice: the fill's
    // first try and its try on the new connection.
    std::atomic<bool> done{false};
    std::atomic<int> ended{0};
    std::thread watcher([&] {
        auto watching = connection();
        QSet<qlonglong> gone{holderId};
        for (QDeadlineTimer deadline(120000); !deadline.hasExpired() && !done && ended < 2; QThread::msleep(20)) {
            db::ScopedTransaction t(watching.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                                     QStringLiteral("read")});
            db::Dataset waiting(watching.get(), t.get());
            waiting.setSQL(QStringLiteral("select mon$attachment_id from mon$statements where mon$state = 1 and "
                                          "mon$attachment_id <> current_connection and "
                                          "mon$sql_text containing 'insert into S4_UNIVERSAL'"));
            waiting.open();
            QList<qlonglong> found;
            for (waiting.first(); !waiting.eof(); waiting.next())
                if (!gone.contains(waiting.field(0).asInteger()))
                    found << waiting.field(0).asInteger();
            waiting.close();
            t.commit();
            for (qlonglong id : found) {
                watching->executeImmediate(QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(id));
                gone << id;
                ++ended;
            }
        }
    });
    use(b);
    ui::DialogSeam::setModalDriver([](QDialog*) { return int(ui::mrCancel); });
    EXPECT_NO_THROW(ShowPassportEditor(nullptr, passport));
    done = true;
    watcher.join();
    holding.rollback();
    ASSERT_EQ(ended, 2) << "the fill did not wait for the held row";
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Связь с сервером"))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Раздел 4"))) << asked[0].text.toStdString();
    EXPECT_FALSE(asked[0].text.contains(QStringLiteral("Другое рабочее место"))) << asked[0].text.toStdString();
    EXPECT_FALSE(testing_support::hasLatinLetters(asked[0].text)) << asked[0].text.toStdString();
    // The other sections were made on the new connection.
    EXPECT_NE(value(QStringLiteral("select count(*) from S5 where PASSPORT_ID = %1").arg(passport)), QStringLiteral("0"));
}

// A server that stops before it has stored its generators gives the keys drawn
// before the stop again. A new passport's fill whose keys rows already have moves
// the generator past them and makes every row once, with keys of its own.
TEST_F(SaveFailureTest, AFillWhoseKeysRowsAlreadyHaveMakesEveryRowWithNewKeys)
{
    if (!a)
        return; // skipped
    const int first = newPassport(), second = newPassport();
    const auto rows = [&](int passport) {
        return value(QStringLiteral("select count(*) from S4_UNIVERSAL where PASSPORT_ID = %1").arg(passport));
    };
    QWidget host;
    use(a);
    std::unique_ptr<TBaseFrame> filled(CreateSectionFrame(QStringLiteral("TS4_UNIVERSALFrame"), &host));
    filled->Open(first);
    ASSERT_EQ(rows(first), QStringLiteral("35"));
    const qlonglong drawn = value(QStringLiteral("select gen_id(GEN_S4_UNIVERSAL_ID, 0) from rdb$database")).toLongLong();
    run(QStringLiteral("alter sequence GEN_S4_UNIVERSAL_ID restart with %1").arg(drawn - 30));

    std::unique_ptr<TBaseFrame> frame(CreateSectionFrame(QStringLiteral("TS4_UNIVERSALFrame"), &host));
    auto* grid = qobject_cast<TFRGridBaseFrame*>(frame.get());
    ASSERT_TRUE(grid);
    grid->Open(second);
    EXPECT_EQ(rows(second), QStringLiteral("35"));
    EXPECT_EQ(grid->Query->recordCount(), 35);
    EXPECT_EQ(IndicatorsShown(grid), 35);
    EXPECT_FALSE(grid->FillBlocked());
    EXPECT_EQ(rows(first), QStringLiteral("35"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from S4_UNIVERSAL where S4_UNIVERSAL_ID > "
                                   "(select gen_id(GEN_S4_UNIVERSAL_ID, 0) from rdb$database)")),
              QStringLiteral("0"));
}

// The section frames a passport of a branch opens, and the tables whose rows
// their opening makes (the plot and building lists make none without a plot).
QStringList FilledFramesOf(int branch)
{
    QStringList classes;
    for (const PassportTab& tab : CommonPassportTabs() + BranchPassportTabs(branch))
        for (const QString& cls : tab.FrameClasses)
            if (cls != QLatin1String("TS0Frame") && cls != QLatin1String("TS7Frame") && cls != QLatin1String("TS8Frame"))
                classes << cls;
    return classes;
}

// One of the five workstations of the race below, a process of its own for all
// rounds: logs in to the server named by the environment, and per round waits
// for its start file (the passport and its branch), opens every section of the
// passport as a new passport's window does, and says it is done.
TEST_F(FillWorkstation, DISABLED_OpensEveryNewPassportOfTheRounds)
{
    const QString server = qEnvironmentVariable("TESSARO_FILL_SERVER");
    const QString sync = qEnvironmentVariable("TESSARO_FILL_SYNC");
    if (server.isEmpty() || sync.isEmpty())
        GTEST_SKIP() << "run by the fill race only";
    const QString me = qEnvironmentVariable("TESSARO_FILL_ME");
    const int rounds = qEnvironmentVariableIntValue("TESSARO_FILL_ROUNDS");
    LogInAsWorkstation(data, server, "TESSARO_FILL");
    const auto touch = [&](const QString& name) {
        QFile f(sync + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("ready") + me);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QFile go(sync + QStringLiteral("/go%1").arg(round));
        for (QDeadlineTimer deadline(300000); !go.exists();) {
            ASSERT_FALSE(deadline.hasExpired()) << "no start";
            QThread::msleep(1);
        }
        ASSERT_TRUE(go.open(QIODevice::ReadOnly));
        const QList<QByteArray> args = go.readAll().split(' ');
        ASSERT_EQ(args.size(), 2);
        const int passport = args[0].toInt(), branch = args[1].toInt();
        QWidget host;
        for (const QString& cls : FilledFramesOf(branch)) {
            SCOPED_TRACE(cls.toStdString());
            std::unique_ptr<TBaseFrame> frame(CreateSectionFrame(cls, &host));
            ASSERT_TRUE(frame);
            frame->Open(passport);
            EXPECT_EQ(frame->GetId(), passport);
        }
        touch(QStringLiteral("done%1_%2").arg(round).arg(me));
    }
}

// Five workstations open the same new passport at once, in five processes, round
// after round over every branch: every section holds one row per indicator of
// its metadata afterwards, however the fills interleave, and no row without one.
TEST_F(SaveFailureTest, FiveWorkstationsOpeningOneNewPassportOfEveryBranchMakeEachRowOnce)
{
    if (!a)
        return; // skipped
    const int workstations = 5, rounds = 21; // every branch three times
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QTemporaryDir sync;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int n = 0; n < workstations; ++n) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSARO_FILL_SERVER"), server->host());
        env.insert(QStringLiteral("TESSARO_FILL_FILE"), dbPath);
        env.insert(QStringLiteral("TESSARO_FILL_PASSWORD"), server->sysdbaPassword());
        env.insert(QStringLiteral("TESSARO_FILL_SYNC"), sync.path());
        env.insert(QStringLiteral("TESSARO_FILL_ME"), QString::number(n));
        env.insert(QStringLiteral("TESSARO_FILL_ROUNDS"), QString::number(rounds));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, {QStringLiteral("--gtest_also_run_disabled_tests"),
                                 QStringLiteral("--gtest_filter=FillWorkstation.DISABLED_OpensEveryNewPassportOfTheRounds")});
        processes.push_back(std::move(process));
    }
    // Every workstation's file present; false when one that has not written its
    // file has ended (one that has may end: after the last round it does).
    const auto waitForFiles = [&](const QString& prefix) {
        for (QDeadlineTimer deadline(300000);;) {
            int present = 0;
            for (int n = 0; n < workstations; ++n) {
                // Ended before its file is looked for: a file it wrote is there.
                const bool ended = processes[size_t(n)]->state() == QProcess::NotRunning;
                if (QFile::exists(sync.filePath(prefix + QString::number(n))))
                    ++present;
                else if (ended)
                    return false;
            }
            if (present == workstations)
                return true;
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5); // notices ended processes
            QThread::msleep(5);
        }
    };
    const auto output = [&] {
        std::string out;
        for (const auto& p : processes)
            out += p->readAll().toStdString();
        return out;
    };
    ASSERT_TRUE(waitForFiles(QStringLiteral("ready"))) << output();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const int branch = round % 7 + 1;
        const int passport = newPassport();
        run(QStringLiteral("update ORG set SOC_SYSTEM_ID = %1 where ORG_ID = (select ORG_ID from PASSPORTS "
                           "where PASSPORT_ID = %2)")
                .arg(branch)
                .arg(passport));
        {
            QFile go(sync.filePath(QStringLiteral("start")));
            ASSERT_TRUE(go.open(QIODevice::WriteOnly));
            go.write(QByteArray::number(passport) + ' ' + QByteArray::number(branch));
        }
        ASSERT_TRUE(QFile::rename(sync.filePath(QStringLiteral("start")), sync.filePath(QStringLiteral("go%1").arg(round))));
        ASSERT_TRUE(waitForFiles(QStringLiteral("done%1_").arg(round))) << output();

        for (const QString& cls : FilledFramesOf(branch)) {
            const QString table = TFRGridBaseFrame::SectionNameOf(cls);
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(value(QStringLiteral("select count(*) from (select POK_VERSION from %1 where PASSPORT_ID = %2 "
                                           "group by POK_VERSION having count(*) > 1)")
                                .arg(table)
                                .arg(passport)),
                      QStringLiteral("0"));
            EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2 and POK_VERSION is null")
                                .arg(table)
                                .arg(passport)),
                      QStringLiteral("0"));
        }
    }
    for (const auto& p : processes) {
        // (one already seen to end is not waited for: waitForFinished says false then)
        EXPECT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(300000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
}

} // namespace
