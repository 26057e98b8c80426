// The object sections (land plots; a section on the same frame adds its row to
// each table): adding, deleting and renaming objects, switching objects with a
// value still pending, the editors, typing, checks and display texts of the
// value column, the exchange file's round trip and the copy to another passport.
#include "PassportFixture.h"

#include "passport/PassportXml.h"
#include "passport/PassportXmlReader.h"
#include "passport/sections/ObjectList.h"
#include "passport/sections/S7FrameUnit.h"
#include "passport/sections/SectionFactory.h"

#include "core/appUtil.h"
#include "platform/db/DbError.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/xml/XmlDocument.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What the tests need to know of a section.
struct SectionCase {
    // Class name of the section frame: CreateSectionFrame builds the frame from it, SectionNameOf
    // turns it into the section's table, and caseName uses it as the suffix of each parameterised
    // test's name.
    const char* cls;
    // Table holding the section's objects, one row per object of a passport; written straight into
    // the SQL text of the helper queries.
    const char* ownerTable;
    // Key column that ties each section row to its object; the tests expect its values to be
    // positive and new at every add and copy.
    const char* ownerKey;
    // Column with the object's name, the one the list edits and the import matches against the
    // file's TABLE_NAME.
    const char* ownerName;
    // Name every freshly added object gets; the add test compares against it and CK_TEST_OWNER
    // refuses exactly this name to make an add fail.
    const char* newName;
    // Text of the error SaveData shows when the name is empty or only blanks.
    const char* emptyNameMessage;
    // TABLE_VER of the section's indicators in TBL_POK; indicators() counts them, the export
    // writes it as TABLE_VERSION and ImportXml takes it to pick the section.
    int tableVersion;
    int otherTableVersion; // the other object section's table: ignored on import
    // Also the ORDR the round-trip, copy and keyboard tests type into and read back.
    int freeOrdr;          // a row that takes any text
    // Also the POK_VERSION that CK_TEST_ROWS refuses, so one of a new object's row inserts fails.
    int checkedPok;        // a row with a post check, a value it refuses and its message
    // Each refused value has one more digit after the comma than its message's format allows: four
    // against three for TS7Frame, two against one for TS8Frame.
    const char* refusedValue;
    const char* refusedMessage;
};

// The two parameters of ObjectListTest; ObjectCellTest::withObject also searches this array by
// class name.
const SectionCase kSections[] = {
    {"TS7Frame", "LANDS", "LAND_ID", "LAND_NAME", "Новый участок", "Осутствует название участка", 11212, 11420, 3, 11230,
     "12,3456", "Значение не соотвествует формату\n\rбеззнаковое число с 3 знаками после запятой"},
    {"TS8Frame", "BUILDINGS", "BUILDING_ID", "BUILDING_NAME", "Новое строение", "Осутствует название строения", 11420, 11212, 0,
     11474, "12,34", "Значение не соотвествует формату\n\rбеззнаковое число с одним знаком после запятой"},
};

// gtest calls this to print a parameter in failure messages, so a failing case shows only the
// class name instead of the struct's raw bytes.
void PrintTo(const SectionCase& c, std::ostream* os)
{
    *os << c.cls;
}

// Table the section's rows live in, used in every query below that reads or changes them.
QString sectionOf(const SectionCase& c)
{
    return TFRGridBaseFrame::SectionNameOf(QLatin1String(c.cls));
}

// Gives each test a host window for the frames and replaces every message box with a recorder, so
// actions that ask or report run without a modal dialog.
class ObjectListFixture : public PassportFixture {
protected:
    void SetUp() override
    {
        // Base setup first, so the data module and test database are ready before any frame is
        // made.
        PassportFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        // The layout is parented to the window, which owns it; open() adds every frame to this
        // layout.
        new QVBoxLayout(window.get());
        // Each request is recorded and answered with the current value of answer, so a test sets
        // answer before the action whose button it picks.
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
            requests << r;
            return answer;
        });
    }
    void TearDown() override
    {
        // Frames still parented to the window go with it, before the base fixture's teardown.
        window.reset();
        PassportFixture::TearDown();
    }

    TObjectListFrame* open(const SectionCase& c, int passport)
    {
        // The frame is created by class name with the window as parent; the cast gives null when
        // the class is not an object list, which the next line reports with the class name.
        auto* f = qobject_cast<TObjectListFrame*>(CreateSectionFrame(QLatin1String(c.cls), window.get()));
        EXPECT_TRUE(f) << c.cls;
        window->layout()->addWidget(f);
        // Open reads the passport's objects into MasterQuery and the selected object's rows into
        // Query.
        f->Open(passport);
        return f;
    }
    int indicators(const SectionCase& c) const
    {
        // Number of indicators of the section's table version, which is how many rows every new
        // object is given.
        return count(QStringLiteral("select count(*) from TBL_POK where TABLE_VER = %1").arg(c.tableVersion));
    }
    int owners(const SectionCase& c, int passport) const
    {
        return count(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2").arg(QLatin1String(c.ownerTable)).arg(passport));
    }
    // The passport's objects with their rows, one line each: the object's column
    // named (its key or its name), its order, the row's order, indicator and value.
    QStringList objectRows(const SectionCase& c, int passport, const char* objectColumn) const
    {
        // Multi-argument arg fills %1 to %4 in order and the last arg fills %5; a line reads like
        // key|0|3|version|value, ordered by object then row so two passports compare line by line.
        return rows(QStringLiteral("select o.%1 || '|' || o.ORDR || '|' || s.ORDR || '|' || s.POK_VERSION || '|' || "
                                   "coalesce(s.POK_VAL, '') from %2 s join %3 o on o.%4 = s.%4 where s.PASSPORT_ID = %5 "
                                   "order by o.ORDR, s.ORDR")
                        .arg(QLatin1String(objectColumn), sectionOf(c), QLatin1String(c.ownerTable), QLatin1String(c.ownerKey))
                        .arg(passport));
    }
    int sectionRows(const SectionCase& c, int passport) const
    {
        return count(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2").arg(sectionOf(c)).arg(passport));
    }
    // Both move Query's current record and return false when no row of the selected object
    // matches.
    static bool atPok(TObjectListFrame* f, int pok) { return f->Query->locate(QStringLiteral("POK_VERSION"), {pok}); }
    static bool atOrdr(TObjectListFrame* f, int ordr) { return f->Query->locate(QStringLiteral("ORDR"), {ordr}); }

    // Host of the frames under test; destroyed in TearDown.
    std::unique_ptr<QWidget> window;
    // Every message request since the last clear, in order.
    QList<ui::DialogRequest> requests;
    // Button the recorder returns; mrOk unless a test changes it.
    int answer = ui::mrOk;
};

class ObjectListTest : public ObjectListFixture, public testing::WithParamInterface<SectionCase> {};

// Names changed behind the frame's back: the list read again (the buildings' F5
// keeps the list as it is), the object select selected when it is there.
void reloadList(TObjectListFrame* f, const SectionCase& c, qint64 select)
{
    // Closing first makes OpenQuery read the names again instead of keeping the open result.
    f->MasterQuery->close();
    f->OpenQuery();
    // If no object has that key, locate fails and the list stays where OpenQuery left it.
    f->MasterQuery->locate(QLatin1String(c.ownerKey), {select});
}

std::string caseName(const testing::TestParamInfo<SectionCase>& info)
{
    // Class names are valid identifiers, so they serve as test name suffixes like
    // ObjectListTest.X/TS7Frame.
    return info.param.cls;
}

// ---------------------------------------------------------------- objects

TEST_P(ObjectListTest, AddCreatesTheObjectWithItsRowsAndSelectsIt)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    // A new passport starts with neither objects nor rows.
    EXPECT_TRUE(f->MasterQuery->isEmpty());
    EXPECT_TRUE(f->Query->isEmpty());

    for (int n = 0; n < 2; ++n) {
        f->AddActionExecute();
        // Key of the object AddActionExecute just created.
        const qint64 key = f->LastObjectId();
        ASSERT_GT(key, 0);
        EXPECT_EQ(f->SelectedObjectId(), key);
        EXPECT_EQ(f->MasterQuery->field(QLatin1String(c.ownerName)).asString(), QString::fromUtf8(c.newName));
        // Objects are numbered in the order they are added: the first gets ORDR 0, the second ORDR
        // 1.
        EXPECT_EQ(rows(QStringLiteral("select ORDR from %1 where %2 = %3").arg(QLatin1String(c.ownerTable), QLatin1String(c.ownerKey)).arg(key)),
                  QStringList{QString::number(n)});
        // One section row per indicator of the table version is created with the object.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2 = %3").arg(sectionOf(c), QLatin1String(c.ownerKey)).arg(key)),
                  indicators(c));
        // Query holds only the selected object's rows, so its count equals the indicators, not
        // twice as many.
        EXPECT_EQ(f->Query->recordCount(), indicators(c));
        EXPECT_EQ(f->Query->field(QLatin1String(c.ownerKey)).asInteger(), key);
    }
    EXPECT_EQ(f->MasterQuery->recordCount(), 2);
    // Adding shows no dialog.
    EXPECT_TRUE(requests.isEmpty());
}

TEST_P(ObjectListTest, AFailedAddWritesNothing)
{
    const SectionCase& c = GetParam();
    // The object's insert refused, then one of its rows refused: neither leaves anything behind.
    const QStringList constraints = {
        QStringLiteral("alter table %1 add constraint CK_TEST_OWNER check (%2 <> '%3')")
            .arg(QLatin1String(c.ownerTable), QLatin1String(c.ownerName), QString::fromUtf8(c.newName)),
        QStringLiteral("alter table %1 add constraint CK_TEST_ROWS check (POK_VERSION <> %2)").arg(sectionOf(c)).arg(c.checkedPok),
    };
    // Each constraint gets a passport of its own and is dropped again before the next pass.
    for (const QString& constraint : constraints) {
        SCOPED_TRACE(constraint.toStdString());
        const int p = newPassport(4);
        exec(constraint);
        TObjectListFrame* f = open(c, p);
        // Cleared after opening, so only what the add reports is counted.
        requests.clear();
        f->AddActionExecute();
        // With CK_TEST_ROWS the object's own insert succeeds and a row insert fails, so no owner
        // row left proves the object's insert is undone with its rows.
        EXPECT_EQ(owners(c, p), 0);
        EXPECT_EQ(sectionRows(c, p), 0);
        EXPECT_TRUE(f->MasterQuery->isEmpty());
        // A failed add shows exactly one error.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].icon, ui::MsgIcon::Error);
        // The frame goes before its constraint, so the next pass opens a fresh one on its own
        // passport.
        delete f;
        // Split on spaces, word 2 is the table and word 5 the constraint: in "alter table LANDS
        // add constraint CK_TEST_OWNER check ..." they are LANDS and CK_TEST_OWNER.
        exec(QStringLiteral("alter table %1 drop constraint %2")
                 .arg(constraint.section(u' ', 2, 2), constraint.section(u' ', 5, 5)));
    }
}

TEST_P(ObjectListTest, DeleteAsksWithTheNameAndRemovesTheObjectWithItsRows)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    f->AddActionExecute();
    const qint64 first = f->LastObjectId();
    f->AddActionExecute();
    const qint64 second = f->LastObjectId();
    // A name with inner quotes, changed in the database directly; the delete question must show it
    // as stored.
    exec(QStringLiteral("update %1 set %2 = 'Участок \"Южный\"' where %3 = %4")
             .arg(QLatin1String(c.ownerTable), QLatin1String(c.ownerName), QLatin1String(c.ownerKey))
             .arg(second));
    // The frame must read the new name before the delete asks with it.
    reloadList(f, c, second);
    ASSERT_EQ(f->SelectedObjectId(), second);

    // Cancel first: the question is shown but nothing is removed.
    answer = ui::mrCancel;
    f->DellActionExecute();
    ASSERT_EQ(requests.size(), 1);
    // The name is quoted as it stands, its own quotes left unescaped inside the outer pair.
    EXPECT_EQ(requests[0].text, QStringLiteral("Вы действительно хотите удалить \"Участок \"Южный\"\""));
    EXPECT_EQ(requests[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(requests[0].icon, ui::MsgIcon::Warning);
    EXPECT_EQ(requests[0].buttons, ui::MsgButtons::OkCancel);
    EXPECT_EQ(owners(c, p), 2);
    EXPECT_EQ(sectionRows(c, p), 2 * indicators(c));

    // answer stays mrOk for the two deletes that follow.
    answer = ui::mrOk;
    f->DellActionExecute();
    EXPECT_EQ(owners(c, p), 1);
    EXPECT_EQ(sectionRows(c, p), indicators(c));
    // Removing the selected object selects the one that is left.
    EXPECT_EQ(f->SelectedObjectId(), first);
    EXPECT_EQ(f->Query->recordCount(), indicators(c));

    // Deleting the last object empties both the list and its rows.
    f->DellActionExecute();
    EXPECT_EQ(owners(c, p), 0);
    EXPECT_EQ(sectionRows(c, p), 0);
    EXPECT_TRUE(f->MasterQuery->isEmpty());
    EXPECT_TRUE(f->Query->isEmpty());
}

TEST_P(ObjectListTest, AnEmptyNameIsRefusedAndKeptForCorrection)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    f->AddActionExecute();
    // Both the null name and a blank-only name count as empty.
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        requests.clear();
        f->MasterQuery->edit();
        f->MasterQuery->field(QLatin1String(c.ownerName)).setValue(name);
        // SaveData shows the message itself and then throws SilentAbort, so the caller has nothing
        // more to report.
        EXPECT_THROW(f->SaveData(), db::SilentAbort);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].text, QString::fromUtf8(c.emptyNameMessage));
        EXPECT_EQ(requests[0].icon, ui::MsgIcon::Error);
        // The record stays in edit with the name column selected, ready for correction.
        EXPECT_EQ(f->MasterQuery->state(), db::DataState::Edit);
        EXPECT_EQ(f->MasterGrid->selectedField(), QLatin1String(c.ownerName));
        // The database keeps the name the object had before the refused save.
        EXPECT_EQ(rows(QStringLiteral("select %1 from %2 where PASSPORT_ID = %3").arg(QLatin1String(c.ownerName), QLatin1String(c.ownerTable)).arg(p)),
                  QStringList{QString::fromUtf8(c.newName)});
    }
    // Still in edit from the refused save, so a new value can be set without calling edit again.
    f->MasterQuery->field(QLatin1String(c.ownerName)).setValue(QStringLiteral("Северный"));
    f->SaveData();
    EXPECT_EQ(rows(QStringLiteral("select %1 from %2 where PASSPORT_ID = %3").arg(QLatin1String(c.ownerName), QLatin1String(c.ownerTable)).arg(p)),
              QStringList{QStringLiteral("Северный")});
}

// A rename that another workstation holds up fails the save like any refused
// value: reported, the typed name kept for the next save, nothing of the save
// stored (the rows' values neither); once the other is done the save stores both.
TEST_P(ObjectListTest, ARefusedRenameFailsTheSaveAndKeepsTheTypedName)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    f->AddActionExecute();
    const qint64 key = f->LastObjectId();
    // Name and free row value of the object, joined by a bar; a null value reads as <null>.
    const auto stored = [&] {
        return rows(QStringLiteral("select o.%1 || '|' || coalesce(r.POK_VAL, '<null>') from %2 o join %3 r on r.%4 = o.%4 "
                                   "where o.%4 = %5 and r.ORDR = %6")
                        .arg(QLatin1String(c.ownerName), QLatin1String(c.ownerTable), sectionOf(c), QLatin1String(c.ownerKey))
                        .arg(key)
                        .arg(c.freeOrdr));
    };
    const QStringList before = stored();

    // A second connection stands in for another workstation.
    auto other = connect();
    db::Transaction otherTran(other.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    {
        db::Dataset lock(other.get(), &otherTran);
        // Setting the name to itself changes nothing but locks the object's row in otherTran until
        // its rollback.
        lock.setSQL(QStringLiteral("update %1 set %2 = %2 where %3 = %4")
                        .arg(QLatin1String(c.ownerTable), QLatin1String(c.ownerName), QLatin1String(c.ownerKey))
                        .arg(key));
        // The dataset ends with the block while otherTran stays open and keeps the lock.
        lock.execSQL();
    }
    // A row value and the rename are both pending when the save runs.
    ASSERT_TRUE(atOrdr(f, c.freeOrdr));
    f->Query->edit();
    f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("7"));
    f->MasterQuery->edit();
    f->MasterQuery->field(QLatin1String(c.ownerName)).setValue(QStringLiteral("Северный"));
    try {
        f->SaveData();
        ADD_FAILURE() << "the refused rename was not reported";
    } catch (const TSaveError& e) {
        // A lock held by another transaction is reported as a conflict, with a text saying the
        // data was not saved.
        EXPECT_EQ(e.GetCause(), TSaveError::Cause::Conflict);
        EXPECT_TRUE(e.Text().contains(QStringLiteral("не сохранены"))) << e.Text().toStdString();
    }
    EXPECT_EQ(f->MasterQuery->state(), db::DataState::Edit);
    EXPECT_EQ(f->MasterQuery->field(QLatin1String(c.ownerName)).asString(), QStringLiteral("Северный"));
    // The row value typed alongside the name was not stored either.
    EXPECT_EQ(stored(), before);

    // The rollback releases the lock; the same pending name and value are then saved by the second
    // SaveData.
    otherTran.rollback();
    f->SaveData();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("Северный|7")});
    other->close();
}

TEST_P(ObjectListTest, SwitchingObjectsPostsThePendingValueOrStaysOnARefusedOne)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    f->AddActionExecute();
    f->AddActionExecute();
    f->MasterQuery->first();
    const qint64 first = f->SelectedObjectId();
    // A where of -1 selects the checked indicator's row by POK_VERSION, any other value a row by
    // ORDR; an object with no such row gives an empty string.
    const auto stored = [&](int where, qint64 owner) {
        return rows(QStringLiteral("select coalesce(POK_VAL, '<null>') from %1 where %2 = %3 and %4")
                        .arg(sectionOf(c), QLatin1String(c.ownerKey))
                        .arg(owner)
                        .arg(where == -1 ? QStringLiteral("POK_VERSION = %1").arg(c.checkedPok) : QStringLiteral("ORDR = %1").arg(where)))
            .value(0);
    };

    // Typed into the editor, not handed over: it reaches its own object.
    ASSERT_TRUE(atOrdr(f, c.freeOrdr));
    // Focus stays in the editor and the value is set on the field, so nothing has posted it before
    // the switch.
    f->ValEdit->setFocus();
    f->Query->edit();
    f->Query->field(QStringLiteral("POK_VAL")).setValue(QStringLiteral("К-17"));
    // Moving the list posts the pending value to the object it was typed on before Query follows
    // the new object.
    f->MasterQuery->next();
    EXPECT_NE(f->SelectedObjectId(), first);
    EXPECT_EQ(stored(c.freeOrdr, first), QStringLiteral("К-17"));

    // A refused value keeps its object selected, with the value still there.
    f->MasterQuery->first();
    ASSERT_EQ(f->SelectedObjectId(), first);
    // Back on the first object, which is again selected, on the checked row.
    ASSERT_TRUE(atPok(f, c.checkedPok));
    f->Query->edit();
    f->Query->field(QStringLiteral("POK_VAL")).setValue(QLatin1String(c.refusedValue));
    requests.clear();
    // The post check refuses the value, so the move throws SilentAbort and the list stays on the
    // first object.
    EXPECT_THROW(f->MasterQuery->next(), db::SilentAbort);
    EXPECT_EQ(f->SelectedObjectId(), first);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].text, QString::fromUtf8(c.refusedMessage));
    EXPECT_EQ(f->Query->field(QStringLiteral("POK_VAL")).asString(), QLatin1String(c.refusedValue));
    // The refused value never reached the database.
    EXPECT_EQ(stored(-1, first), QStringLiteral("<null>"));
}

TEST_P(ObjectListTest, TheKeyboardLeadsFromTheListIntoTheGridAndTheEditors)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    // Shown and active, so setFocus and key presses really move the focus.
    window->show();
    QApplication::setActiveWindow(window.get());
    f->AddActionExecute();
    f->AddActionExecute();
    // Sends a key press synchronously and then processes events, so focus changes the frame makes
    // later have happened before the checks.
    const auto key = [](QWidget* w, int k, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents();
    };

    // Tab and Enter leave the list for the value column; a renamed object is posted on the way.
    for (int k : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
        f->MasterGrid->view()->setFocus();
        QApplication::processEvents();
        f->MasterQuery->edit();
        // A name carrying the key code, so the count below proves that this key's rename was
        // saved.
        f->MasterQuery->field(QLatin1String(c.ownerName)).setValue(QStringLiteral("Имя %1").arg(k));
        key(f->MasterGrid->view(), k, Qt::NoModifier, {});
        EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view()) << k;
        // Leaving the list lands on the value column, not on the first column of the rows' grid.
        EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("POK_VAL_CALC"));
        EXPECT_EQ(f->MasterQuery->state(), db::DataState::Browse);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2 = 'Имя %3'").arg(QLatin1String(c.ownerTable), QLatin1String(c.ownerName)).arg(k)), 1);
    }

    // Another object selected in the list shows its rows and the grid takes the focus.
    f->MasterGrid->view()->setFocus();
    QApplication::processEvents();
    // Selecting another object while the list has focus moves the focus into the rows' grid.
    f->MasterQuery->first();
    EXPECT_EQ(f->Query->field(QLatin1String(c.ownerKey)).asInteger(), f->SelectedObjectId());
    EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());

    // F2 opens the row's editor; Enter hands the text over and moves on.
    ASSERT_TRUE(atOrdr(f, c.freeOrdr));
    // The value column must be selected for F2 to open the row's editor.
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    f->DataGrid->view()->setFocus();
    key(f->DataGrid->view(), Qt::Key_F2, Qt::NoModifier, {});
    ASSERT_EQ(QApplication::focusWidget(), f->ValEdit);
    key(f->ValEdit, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    key(f->ValEdit, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    // Return commits the text to the row and closes the editor; SaveData then writes it.
    key(f->ValEdit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
    EXPECT_EQ(f->CellEditors->visibleEditor(), nullptr);
    f->SaveData();
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2 = %3 and ORDR = %4 and POK_VAL = '42'")
                        .arg(sectionOf(c), QLatin1String(c.ownerKey))
                        .arg(f->SelectedObjectId())
                        .arg(c.freeOrdr)),
              1);

    // Text still in an open editor goes to its own object when another one is selected.
    const qint64 typedOn = f->SelectedObjectId();
    ASSERT_TRUE(atOrdr(f, c.freeOrdr));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    f->DataGrid->view()->setFocus();
    key(f->DataGrid->view(), Qt::Key_F2, Qt::NoModifier, {});
    ASSERT_EQ(QApplication::focusWidget(), f->ValEdit);
    // Selecting all makes the typed 5 replace the 42 stored above.
    f->ValEdit->selectAll();
    key(f->ValEdit, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    // The switch happens with the editor still open and its text not handed over.
    f->MasterQuery->next();
    EXPECT_NE(f->SelectedObjectId(), typedOn);
    // The switch closes the editor and writes its text to the object it was opened on.
    EXPECT_EQ(f->CellEditors->visibleEditor(), nullptr);
    EXPECT_EQ(rows(QStringLiteral("select POK_VAL from %1 where %2 = %3 and ORDR = %4")
                       .arg(sectionOf(c), QLatin1String(c.ownerKey))
                       .arg(typedOn)
                       .arg(c.freeOrdr)),
              QStringList{QStringLiteral("5")});
}

// ---------------------------------------------------------------- exchange file and copy

// Exports the passport's object section into a fresh document.
std::unique_ptr<xml::Document> exportSection(TObjectListFrame* f)
{
    // ExportXml writes into these globals, which keep pointing into doc, so a caller must keep the
    // returned document alive while it reads them.
    auto doc = std::make_unique<xml::Document>();
    PassportXml = doc.get();
    PassportNode = doc->resetRoot(QStringLiteral("PASSPORT"));
    AttrValNode = PassportNode->addElement(QStringLiteral("ATTR_VAL"));
    PokValNode = PassportNode->addElement(QStringLiteral("POK_VAL"));
    AdditPokNode = PassportNode->addElement(QStringLiteral("ADDIT_POK"));
    TableExNode = PassportNode->addElement(QStringLiteral("TABLE_EX"));
    f->ExportXml();
    return doc;
}

QString child(const xml::Node* n, const char* name)
{
    // Text of the first child element of that name, or an empty string when there is none.
    const xml::Node* c = n->firstElement(QLatin1String(name));
    return c ? c->text() : QString();
}

TEST_P(ObjectListTest, ExportNumbersTheObjectsFromZeroWithNewIdsAndPointsEveryCellToItsTable)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    f->AddActionExecute();
    f->AddActionExecute();
    // The third object has its rows deleted below, to see how an object without rows is exported.
    f->AddActionExecute(); // an object without rows
    const qint64 empty = f->LastObjectId();
    exec(QStringLiteral("delete from %1 where %2 = %3").arg(sectionOf(c), QLatin1String(c.ownerKey)).arg(empty));
    // ORDR 0, 1 and 2 become 3, 7 and 9, leaving gaps the export must not copy.
    exec(QStringLiteral("update %1 set ORDR = case ORDR when 0 then 3 when 1 then 7 else 9 end where PASSPORT_ID = %2")
             .arg(QLatin1String(c.ownerTable))
             .arg(p));
    f->RefreshActionExecute();

    const auto doc = exportSection(f);
    const QList<xml::Node*> tables = TableExNode->elements();
    ASSERT_EQ(tables.size(), 3);
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i) {
        // ORD is renumbered 0, 1, 2 in the objects' order, whatever their stored ORDR.
        EXPECT_EQ(child(tables[i], "ORD"), QString::number(i));
        EXPECT_GT(child(tables[i], "ID").toLongLong(), 0);
        ids << child(tables[i], "ID");
    }
    // Every object gets an ID of its own in the file.
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(child(tables[0], "TABLE_VERSION"), QString::number(c.tableVersion));
    // The object without rows carries no table version.
    EXPECT_EQ(child(tables[2], "TABLE_VERSION"), QString());

    // Counts the cells of POK_VAL by the table ID each one names.
    QHash<QString, int> cellsOf;
    for (const xml::Node* cell : PokValNode->elements())
        ++cellsOf[child(cell, "TABLE_EX")];
    EXPECT_EQ(cellsOf.value(child(tables[0], "ID")), indicators(c));
    EXPECT_EQ(cellsOf.value(child(tables[1], "ID")), indicators(c));
    // Only two IDs are named, so the object without rows has no cells.
    EXPECT_EQ(cellsOf.size(), 2);
}

TEST_P(ObjectListTest, ImportRecreatesTheObjectsAndValuesAndSkipsForeignOrBrokenTables)
{
    const SectionCase& c = GetParam();
    const int source = newPassport(4);
    TObjectListFrame* f = open(c, source);
    f->AddActionExecute();
    f->AddActionExecute();
    // A name with quotes, an ampersand and angle brackets must come back from the file unchanged.
    exec(QStringLiteral("update %1 set %2 = case ORDR when 0 then 'Участок \"Южный\" & <сад>' else 'второй' end where PASSPORT_ID = %3")
             .arg(QLatin1String(c.ownerTable), QLatin1String(c.ownerName))
             .arg(source));
    // Both objects' free rows get the same text, the row's ORDR appended.
    exec(QStringLiteral("update %1 set POK_VAL = 'значение ' || ORDR where PASSPORT_ID = %2 and ORDR = %3")
             .arg(sectionOf(c))
             .arg(source)
             .arg(c.freeOrdr));
    f->RefreshActionExecute();
    const auto doc = exportSection(f);
    // A table of the other section, one without rows and one with a broken version before the real ones.
    const auto extra = [&](const QString& version, const QString& name) {
        xml::Node* t = TableExNode->addElement(QStringLiteral("TABLE"));
        t->addElement(QStringLiteral("ID"))->setText(QStringLiteral("999"));
        t->addElement(QStringLiteral("TABLE_NAME"))->setText(name);
        t->addElement(QStringLiteral("TABLE_VERSION"))->setText(version);
        t->addElement(QStringLiteral("ORD"))->setText(QStringLiteral("5"));
    };
    extra(QString::number(c.otherTableVersion), QStringLiteral("чужой"));
    extra(QString(), QStringLiteral("пустой"));
    extra(QStringLiteral("x1"), QStringLiteral("сломанный"));

    xml::Document read;
    // The document is read back from its bytes, so the import sees only what was serialised.
    LoadPassportXml(read, doc->toBytes());
    const QList<ImportedCell> cells = ReadPassportCells(read.root());
    const int target = newPassport(4);
    TObjectListFrame* g = open(c, target);
    // ImportTables creates the objects of the file's tables of this section.
    g->ImportTables(read.root()->firstElement(QStringLiteral("TABLE_EX")));
    // Names come back exactly, and ORD 0 and 1 become the objects' ORDR.
    EXPECT_EQ(rows(QStringLiteral("select %1 || '|' || ORDR from %2 where PASSPORT_ID = %3 order by ORDR")
                       .arg(QLatin1String(c.ownerName), QLatin1String(c.ownerTable))
                       .arg(target)),
              (QStringList{QStringLiteral("Участок \"Южный\" & <сад>|0"), QStringLiteral("второй|1")}));
    // Each imported object gets its full set of rows, as an added one does.
    EXPECT_EQ(sectionRows(c, target), 2 * indicators(c));
    EXPECT_EQ(g->ImportRefusals(), 0); // foreign and broken tables are skipped, not refused
    for (const ImportedCell& cell : cells) {
        // A cell whose version has no entry in TBL_TABLE_CELLS gives an empty list, value(0) an
        // empty string and toInt 0, so it is skipped.
        const int pok = rows(QStringLiteral("select POK_VERSION from TBL_TABLE_CELLS where CELL_VERSION = %1").arg(cell.CellVersion)).value(0).toInt();
        if (pok)
            g->ImportXml(cell.Value, c.tableVersion, pok, 0, 0, QString(), cell.TableName, cell.TableOrd);
    }
    // No import is left in progress once every cell has been handed over.
    EXPECT_FALSE(g->XmlInProgress());
    const QString values = QStringLiteral("select o.%1 || '|' || s.POK_VAL from %2 s join %3 o on o.%4 = s.%4 "
                                          "where s.PASSPORT_ID = %5 and s.POK_VAL is not null order by o.ORDR");
    EXPECT_EQ(rows(values.arg(QLatin1String(c.ownerName), sectionOf(c), QLatin1String(c.ownerTable), QLatin1String(c.ownerKey)).arg(target)),
              rows(values.arg(QLatin1String(c.ownerName), sectionOf(c), QLatin1String(c.ownerTable), QLatin1String(c.ownerKey)).arg(source)));
    // Guards against both sides being empty: two values, one per object.
    EXPECT_EQ(rows(values.arg(QLatin1String(c.ownerName), sectionOf(c), QLatin1String(c.ownerTable), QLatin1String(c.ownerKey)).arg(target)).size(), 2);
}

TEST_P(ObjectListTest, AnImportedValueIsStoredInItsObjectAndARefusedOneIsSkippedQuietly)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    f->AddActionExecute();
    f->AddActionExecute();
    exec(QStringLiteral("update %1 set %2 = case ORDR when 0 then 'Первый' else 'Второй' end where PASSPORT_ID = %3")
             .arg(QLatin1String(c.ownerTable), QLatin1String(c.ownerName))
             .arg(p));
    // Key 0 matches no object, since keys are positive, so this only reads the names again;
    // first() then selects the list's first object.
    reloadList(f, c, 0);
    f->MasterQuery->first();
    const qint64 second = rows(QStringLiteral("select %1 from %2 where PASSPORT_ID = %3 and ORDR = 1")
                                   .arg(QLatin1String(c.ownerKey), QLatin1String(c.ownerTable))
                                   .arg(p))
                              .value(0)
                              .toLongLong();
    // VERSION and ORDER are quoted identifiers; this is the indicator of the free row.
    const int freePok = rows(QStringLiteral("select \"VERSION\" from TBL_POK where TABLE_VER = %1 and \"ORDER\" = %2").arg(c.tableVersion).arg(c.freeOrdr))
                            .value(0)
                            .toInt();
    requests.clear();
    // The name is found ignoring case; the refused value is neither shown nor stored, the next cell still comes.
    f->ImportXml(QLatin1String(c.refusedValue), c.tableVersion, c.checkedPok, 0, 0, QString(), QStringLiteral("ВТОРОЙ"), 1);
    f->ImportXml(QStringLiteral("ввезено"), c.tableVersion, freePok, 0, 0, QString(), QStringLiteral("второй"), 1);
    // A cell of an object that does not exist is skipped.
    f->ImportXml(QStringLiteral("потеряно"), c.tableVersion, freePok, 0, 0, QString(), QStringLiteral("Второй"), 5);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_FALSE(f->XmlInProgress());
    // The import leaves the object it last wrote to selected.
    EXPECT_EQ(f->SelectedObjectId(), second);
    // Of all the section's rows only the accepted cell holds a value.
    EXPECT_EQ(rows(QStringLiteral("select %1 || ':' || POK_VERSION || ':' || POK_VAL from %2 where PASSPORT_ID = %3 and POK_VAL is not null")
                       .arg(QLatin1String(c.ownerKey), sectionOf(c))
                       .arg(p)),
              QStringList{QStringLiteral("%1:%2:ввезено").arg(second).arg(freePok)});
    // The refused value is only counted, for a report at the end of the import.
    EXPECT_EQ(f->ImportRefusals(), 1); // the refused value, named at the end of the import
}

// An object of the file that the database does not take: nothing of it stays,
// and it counts among what the import refused.
TEST_P(ObjectListTest, AnImportedObjectThatCannotBeStoredIsCountedAsRefused)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    const int before = owners(c, p);
    xml::Document doc;
    xml::Node* tables = doc.resetRoot(QStringLiteral("TABLE_EX"));
    xml::Node* t = tables->addElement(QStringLiteral("TABLE"));
    t->addElement(QStringLiteral("ID"))->setText(QStringLiteral("1"));
    // Three hundred Cyrillic letters, more than the name column holds, so the insert fails.
    t->addElement(QStringLiteral("TABLE_NAME"))->setText(QString(300, QChar(0x0436))); // longer than the column
    t->addElement(QStringLiteral("TABLE_VERSION"))->setText(QString::number(c.tableVersion));
    t->addElement(QStringLiteral("ORD"))->setText(QStringLiteral("3"));
    f->ImportTables(tables);
    // The failed object leaves no owner row.
    EXPECT_EQ(owners(c, p), before);
    EXPECT_EQ(f->ImportRefusals(), 1);
}

// A file without an object of the section (no table at all, or only another
// section's) leaves the section's objects, their rows and the one selected as
// they were.
TEST_P(ObjectListTest, AnImportWithoutObjectsOfTheSectionLeavesItsObjectsAsTheyWere)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    f->AddActionExecute();
    f->AddActionExecute();
    f->MasterQuery->first();
    const qint64 selected = f->SelectedObjectId();
    const QStringList before = objectRows(c, p, c.ownerKey);
    ASSERT_EQ(before.size(), 2 * indicators(c));
    // One pass with an empty TABLE_EX and one with only another section's table; both use the same
    // frame and objects.
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "another section's table" : "no table");
        xml::Document doc;
        xml::Node* tables = doc.resetRoot(QStringLiteral("TABLE_EX"));
        if (foreign) {
            xml::Node* t = tables->addElement(QStringLiteral("TABLE"));
            t->addElement(QStringLiteral("ID"))->setText(QStringLiteral("7"));
            t->addElement(QStringLiteral("TABLE_NAME"))->setText(QStringLiteral("чужой"));
            t->addElement(QStringLiteral("TABLE_VERSION"))->setText(QString::number(c.otherTableVersion));
            t->addElement(QStringLiteral("ORD"))->setText(QStringLiteral("0"));
        }
        f->ImportTables(tables);
        EXPECT_EQ(objectRows(c, p, c.ownerKey), before);
        EXPECT_EQ(f->MasterQuery->recordCount(), 2);
        // The selection is kept, not reset to another object.
        EXPECT_EQ(f->SelectedObjectId(), selected);
        // Skipped foreign tables are not counted as refusals.
        EXPECT_EQ(f->ImportRefusals(), 0);
    }
}

TEST_P(ObjectListTest, CopyTakesEveryObjectWithItsRowsAndLeavesTheSourceEditable)
{
    const SectionCase& c = GetParam();
    const int p = newPassport(4);
    TObjectListFrame* f = open(c, p);
    for (int i = 0; i < 3; ++i)
        f->AddActionExecute();
    // Each free row gets its object's key and ORDR, so the copy shows which old key each value
    // came from.
    exec(QStringLiteral("update %1 set POK_VAL = %2 || '-' || ORDR where PASSPORT_ID = %3 and ORDR = %4")
             .arg(sectionOf(c), QLatin1String(c.ownerKey))
             .arg(p)
             .arg(c.freeOrdr));
    f->RefreshActionExecute();
    // The copy is made with the last object selected; the source is checked afterwards on that
    // object.
    f->MasterQuery->last();
    const int copy = newPassport(4);
    // CloneData writes every object of the source passport with its rows into the copy passport.
    f->CloneData(copy);

    // Compared by name rather than key, since the copy's keys are new.
    QStringList original = objectRows(c, p, c.ownerName);
    EXPECT_EQ(original.size(), 3 * indicators(c));
    EXPECT_EQ(owners(c, copy), 3);
    // The copied values name the old keys they were made from; only the keys differ.
    EXPECT_EQ(objectRows(c, copy, c.ownerName), original);
    // No key is shared between the source passport's objects and the copy's.
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 a join %1 b on a.%2 = b.%2 where a.PASSPORT_ID = %3 and b.PASSPORT_ID = %4")
                        .arg(QLatin1String(c.ownerTable), QLatin1String(c.ownerKey))
                        .arg(p)
                        .arg(copy)),
              0);

    // The source goes on: a value typed after the copy is saved.
    ASSERT_TRUE(atOrdr(f, c.freeOrdr));
    f->Query->edit();
    f->Query->field(QStringLiteral("POK_VAL")).setValue(QStringLiteral("после копии"));
    f->SaveData();
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2 and POK_VAL = 'после копии'").arg(sectionOf(c)).arg(p)), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2 and POK_VAL = 'после копии'").arg(sectionOf(c)).arg(copy)), 0);
}

// Runs every TEST_P above once per entry of kSections, named by caseName.
INSTANTIATE_TEST_SUITE_P(Sections, ObjectListTest, testing::ValuesIn(kSections), caseName);

// ---------------------------------------------------------------- cells

class ObjectCellTest : public ObjectListFixture {
protected:
    // The section's frame on a new passport with one object.
    TObjectListFrame* withObject(const char* cls, int* passport = nullptr)
    {
        // Linear search of kSections by class name; an unknown name fails the test through the
        // EXPECT below.
        const SectionCase* c = nullptr;
        for (const SectionCase& s : kSections)
            if (QLatin1String(s.cls) == QLatin1String(cls))
                c = &s;
        EXPECT_TRUE(c) << cls;
        const int p = newPassport(4);
        if (passport)
            *passport = p;
        TObjectListFrame* f = open(*c, p);
        // One added object, so Query holds that object's full set of rows.
        f->AddActionExecute();
        return f;
    }
};

TEST_F(ObjectCellTest, TheEditorFollowsTheRowOrder)
{
    const struct {
        const char* cls;
        int ordr;
        const char* editor;
    } cases[] = {
        {"TS7Frame", 0, "TitleDeedLookup"},
        {"TS7Frame", 1, "TitleKindLookup"},
        {"TS7Frame", 2, "ValEdit"},
        {"TS7Frame", 10, "ValEdit"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.cls) + " " + std::to_string(t.ordr));
        TObjectListFrame* f = withObject(t.cls);
        ASSERT_TRUE(atOrdr(f, t.ordr));
        // EditorForRow picks the editor by the current record's number.
        QWidget* editor = f->EditorForRow(f->Query->recNo());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->objectName(), QLatin1String(t.editor));
        // The chosen editor is one the cell editor host manages.
        EXPECT_TRUE(f->CellEditors->editors().contains(editor));
        delete f;
    }
}

// Every list of an object's rows drops down on the first typed letter.
TEST_F(ObjectCellTest, ListsDropDownOnTyping)
{
    const struct {
        const char* cls;
        int ordr;
    } cases[] = {{"TS7Frame", 0}, {"TS7Frame", 1}, {"TS8Frame", 1}, {"TS8Frame", 16}};
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.cls) + " " + std::to_string(t.ordr));
        TObjectListFrame* f = withObject(t.cls);
        // The frame's window must be shown for the drop-down to become visible.
        f->window()->show();
        ASSERT_TRUE(atOrdr(f, t.ordr));
        f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        // openEditor opens the editor of the selected cell and reports whether one opened.
        ASSERT_TRUE(f->CellEditors->openEditor());
        auto* lookup = qobject_cast<ui::DbLookupCombo*>(f->CellEditors->visibleEditor());
        ASSERT_TRUE(lookup);
        QComboBox* box = lookup->comboBox();
        box->setFocus();
        QApplication::processEvents();
        // The list must have entries to drop down.
        ASSERT_GT(box->count(), 0);
        // Key code A with the Cyrillic letter а as text, as typed on a Russian layout.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("а"));
        QApplication::sendEvent(box, &press);
        QApplication::processEvents();
        EXPECT_TRUE(box->view()->isVisible());
        // The popup is closed before the frame is deleted.
        box->hidePopup();
        delete f;
    }
}

// A stored number is read and edited with a decimal comma whatever the system
// locale and stays as stored until the user types.
TEST_F(ObjectCellTest, NumbersAreShownWithADecimalComma)
{
    // The default locale is restored after the loop, so later tests see the original.
    const QLocale before;
    for (const auto& [cls, ordr, locale] :
         {std::tuple{"TS7Frame", 4, QLocale(QLocale::Russian)}, std::tuple{"TS8Frame", 8, QLocale(QLocale::Russian)},
          std::tuple{"TS7Frame", 4, QLocale::c()}, std::tuple{"TS8Frame", 8, QLocale::c()}}) {
        SCOPED_TRACE(std::string(cls) + " " + locale.name().toStdString());
        // Each case runs under Russian and under the C locale, which use different decimal
        // separators.
        QLocale::setDefault(locale);
        TObjectListFrame* f = withObject(cls);
        f->window()->show();
        ASSERT_TRUE(atOrdr(f, ordr));
        f->Query->edit();
        // Stored with a period, as the database keeps it.
        f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("7.25"));
        f->Query->post();
        // The display field shows it with a comma whatever the locale.
        EXPECT_EQ(f->Query->field(QStringLiteral("POK_VAL_CALC")).asString(), QStringLiteral("7,25"));
        f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        ASSERT_TRUE(f->CellEditors->openEditor());
        ASSERT_EQ(f->CellEditors->visibleEditor(), f->ValEdit);
        EXPECT_EQ(f->ValEdit->text(), QStringLiteral("7,25"));
        // Committing without typing leaves the stored 7.25 exactly as it was.
        EXPECT_TRUE(f->ValEdit->commitPending());
        EXPECT_EQ(f->Query->field(QStringLiteral("POK_VAL")).asString(), QStringLiteral("7.25"));
        delete f;
    }
    QLocale::setDefault(before);
}

TEST_F(ObjectCellTest, TypingFollowsTheRow)
{
    const struct {
        const char* cls;
        const char* numRow;
        const char* before;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"TS7Frame", "03", "12,34", "5", true},
        {"TS7Frame", "03", "12,345", "6", false},
        {"TS7Frame", "03", "12", "a", false},
        {"TS7Frame", "03", "12", ",", true},
        {"TS7Frame", "03", "1234567890123456", "7", false},
        {"TS7Frame", "04", "12,345", "6", true},
        {"TS7Frame", "04", "", "К", true},
    };
    // The frame is recreated only when a case's class differs from the current one's.
    TObjectListFrame* f = withObject("TS7Frame");
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.numRow) + " " + t.before + " + " + t.typed);
        if (QLatin1String(f->metaObject()->className()) != QLatin1String(t.cls)) {
            delete f;
            f = withObject(t.cls);
        }
        // NUM_ROW selects the row: 03 is the number-checked row, 04 a row that takes any text.
        ASSERT_TRUE(f->Query->locate(QStringLiteral("NUM_ROW"), {QString::fromLatin1(t.numRow)}));
        // The editor's current text, before the typed character is judged.
        f->ValEdit->setText(QString::fromUtf8(t.before));
        // Traced: 12,34 plus 5 gives three decimals and is accepted; 12,345 plus 6 would give a
        // fourth and is refused; a letter is refused; 16 digits plus a seventeenth is refused; row
        // 04 takes everything.
        EXPECT_EQ(f->ValEditAccepts(QString::fromUtf8(t.typed)), t.accepted);
    }
}

TEST_F(ObjectCellTest, TheAreaEditorDropsWhatWouldBreakTheNumber)
{
    TObjectListFrame* f = withObject("TS7Frame");
    QWidget* w = f->window();
    w->show();
    ASSERT_TRUE(f->Query->locate(QStringLiteral("NUM_ROW"), {QStringLiteral("03")}));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    ASSERT_TRUE(f->CellEditors->openEditor());
    ASSERT_EQ(f->CellEditors->visibleEditor(), f->ValEdit);
    // Traced: 1 and 2 are kept, a is dropped, the comma is kept, 3, 4 and 5 fill three decimals, 6
    // would be a fourth and the period a second separator, so both are dropped, leaving 12,345.
    for (const QString& ch : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("a"), QStringLiteral(","), QStringLiteral("3"),
                              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral(".")}) {
        QKeyEvent press(QEvent::KeyPress, ch.at(0).unicode(), Qt::NoModifier, ch);
        QApplication::sendEvent(f->ValEdit, &press);
    }
    EXPECT_EQ(f->ValEdit->text(), QStringLiteral("12,345"));
}

TEST_F(ObjectCellTest, ValuesAreCheckedByIndicatorBeforePostingAndColoured)
{
    const struct {
        const char* cls;
        int pok;
        const char* value;
        // An empty message marks a value that must be accepted.
        const char* message; // empty: accepted
    } cases[] = {
        {"TS7Frame", 11230, "12,3456", "Значение не соотвествует формату\n\rбеззнаковое число с 3 знаками после запятой"},
        {"TS7Frame", 11230, "12.34a", "Значение не соотвествует формату\n\rбеззнаковое число с 3 знаками после запятой"},
        {"TS7Frame", 11230, "12,345", ""},
        {"TS7Frame", 11230, "", ""},
        {"TS7Frame", 11234, "12,3456", ""},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.cls) + " " + std::to_string(t.pok) + " " + t.value);
        int p = 0;
        TObjectListFrame* f = withObject(t.cls, &p);
        ASSERT_TRUE(atPok(f, t.pok));
        requests.clear();
        f->Query->edit();
        f->Query->field(QStringLiteral("POK_VAL")).setAsString(QString::fromUtf8(t.value));
        // Any first character makes the message non-empty, meaning the value must be refused.
        const bool refused = *t.message != 0;
        if (refused) {
            // The refusal shows its error, keeps the record in edit and selects the value column
            // before throwing.
            EXPECT_THROW(f->Query->post(), db::SilentAbort);
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(requests[0].text, QString::fromUtf8(t.message));
            EXPECT_EQ(requests[0].icon, ui::MsgIcon::Error);
            EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("POK_VAL_CALC"));
            EXPECT_EQ(f->Query->state(), db::DataState::Edit);
            // Cancelled so the record is back in browse before the direct update below.
            f->Query->cancel();
        } else {
            f->Query->post();
            EXPECT_TRUE(requests.isEmpty());
        }
        // The stored value painted as the check judges it.
        exec(QStringLiteral("update %1 set POK_VAL = '%2' where PASSPORT_ID = %3 and POK_VERSION = %4")
                 .arg(TFRGridBaseFrame::SectionNameOf(QLatin1String(t.cls)), QString::fromUtf8(t.value))
                 .arg(p)
                 .arg(t.pok));
        f->RefreshActionExecute();
        ASSERT_TRUE(atPok(f, t.pok));
        ui::CellParams params;
        params.grid = f->DataGrid;
        params.row = f->Query->recNo();
        params.column = f->DataGrid->columnIndex(QStringLiteral("POK_VAL_CALC"));
        params.font = f->DataGrid->font();
        // Bold set beforehand, so the result shows whether the callback cleared it.
        params.font.setBold(true);
        f->DataGridGetCellParams(params);
        // The callback leaves the font bold just where the check refuses the stored value, and
        // clears it otherwise.
        EXPECT_EQ(params.font.bold(), refused);
        delete f;
    }
}

TEST_F(ObjectCellTest, DictionaryRowsShowTheNameOfTheStoredId)
{
    const struct {
        const char* cls;
        int ordr;
        const char* value;
        const char* shown;
    } cases[] = {
        {"TS7Frame", 0, "2", "Договор аренды"},
        {"TS7Frame", 1, "4", "Аренда"},
        {"TS7Frame", 0, "999", ""},
        {"TS7Frame", 1, "аренда", ""},
        {"TS7Frame", 3, "50:12:0101", "50:12:0101"},
    };
    int p = 0;
    // One frame serves every case; each update rewrites one row and the refresh rereads it.
    TObjectListFrame* f = withObject("TS7Frame", &p);
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.cls) + " " + std::to_string(t.ordr) + " " + t.value);
        exec(QStringLiteral("update %1 set POK_VAL = '%2' where PASSPORT_ID = %3 and ORDR = %4")
                 .arg(TFRGridBaseFrame::SectionNameOf(QLatin1String(t.cls)), QString::fromUtf8(t.value))
                 .arg(p)
                 .arg(t.ordr));
        f->RefreshActionExecute();
        ASSERT_TRUE(atOrdr(f, t.ordr));
        // Rows 0 and 1 show the dictionary name of the stored id; an unknown id or a non-numeric
        // value shows nothing; row 3 shows the stored text as it is.
        EXPECT_EQ(f->Query->field(QStringLiteral("POK_VAL_CALC")).asString(), QString::fromUtf8(t.shown));
    }
}

} // namespace
