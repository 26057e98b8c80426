// The numeric sections on a new passport: totals of sections 5 and 4 stored by
// the database, locked and title rows, the value checks of every member (post,
// colour, typing, keys), article codes, the help notes and refused imported values.
#include "PassportFixture.h"

#include "passport/sections/S11HEALFrameUnit.h"
#include "passport/sections/S11WELFFrameUnit.h"
#include "passport/sections/S12EDUXFrameUnit.h"
#include "passport/sections/S12HEALFrameUnit.h"
#include "passport/sections/S12WELFFrameUnit.h"
#include "passport/sections/S13HEALFrameUnit.h"
#include "passport/sections/S14HEALFrameUnit.h"
#include "passport/sections/S15CULTFrameUnit.h"
#include "passport/sections/S4_UNIVERSALFrameUnit.h"
#include "passport/sections/S5FrameUnit.h"
#include "passport/sections/S9FrameUnit.h"
#include "passport/sections/SectionFactory.h"

#include "core/appUtil.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Test fixture for the numeric sections. It keeps one top-level window with a vertical layout, and
// each test builds section frames into it by class name through the section factory. The base
// fixture supplies the database helpers and passports: exec, rows, newPassport, logLines.
class SectionNumericTest : public PassportFixture {
protected:
    // The base fixture is set up first so its database exists before any frame opens. The layout,
    // made with the window as its parent, installs itself on the window, so open() can reach it
    // through window->layout().
    void SetUp() override
    {
        PassportFixture::SetUp();
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
    }
    // The window goes before the base teardown. Frames still sitting in its layout are its
    // children and are deleted with it. Frames a test deleted itself, or held in a unique_ptr,
    // have already left the parent's child list, so they are not deleted a second time.
    void TearDown() override
    {
        window.reset();
        PassportFixture::TearDown();
    }

    // Creates the section by class name, parented to the window, and casts it to the grid frame.
    // The result is dereferenced straight away, so cls must name a class the factory builds as a
    // TFRGridBaseFrame. The caller may delete the frame; otherwise the window does.
    TFRGridBaseFrame* open(const QString& cls, int passport)
    {
        auto* f = qobject_cast<TFRGridBaseFrame*>(CreateSectionFrame(cls, window.get()));
        window->layout()->addWidget(f);
        // Opens the frame on the passport, then reloads its rows.
        f->Open(passport);
        f->RefreshActionExecute();
        return f;
    }

    // Stores values of a section's rows (by ORDR) as committed data.
    void set(const QString& table, int passport, int ordr, const QString& assignments)
    {
        // The assignments are pasted into the SQL as written, so string values must carry their
        // own quotes. For example, ("S5", p, 4, "SPEND_RF = 1.5") gives "update S5 set SPEND_RF =
        // 1.5 where PASSPORT_ID = p and ORDR = 4". The write goes past the frame's query, which
        // sees it only after a reload or a run that reads the table.
        exec(QStringLiteral("update %1 set %2 where PASSPORT_ID = %3 and ORDR = %4").arg(table, assignments).arg(passport).arg(ordr));
    }
    QString value(const QString& table, int passport, int ordr, const QString& field)
    {
        // Reads the first column of the first matching row. The expectations below read a null as
        // "<null>" and a missing row as an empty string. rows() gives each row as one string, with
        // columns joined by '|', as the versions lambda further down relies on.
        return rows(QStringLiteral("select %1 from %2 where PASSPORT_ID = %3 and ORDR = %4").arg(field, table).arg(passport).arg(ordr))
            .value(0);
    }
    // Moves the query cursor to the first record whose field equals v. It returns false and leaves
    // nothing to read when there is none.
    static bool locate(TFRGridBaseFrame* f, const QString& field, const QVariant& v)
    {
        return f->Query->locate(field, {v});
    }
    // Reports what the grid lets a user type, taken from the model's flags rather than from the
    // query. The record number serves directly as the model row. A failed locate is only an
    // EXPECT, so the flags of whatever row the cursor stays on are then returned.
    bool editable(TFRGridBaseFrame* f, int ordr, const QString& field)
    {
        EXPECT_TRUE(locate(f, "ORDR", ordr)) << ordr;
        ui::DataGridModel* m = f->DataGrid->model();
        return m->flags(m->index(f->Query->recNo(), f->DataGrid->columnIndex(field))) & Qt::ItemIsEditable;
    }

    std::unique_ptr<QWidget> window;
};

// Section 5 has members 4 and 5, group 2 above them and the grand total 0 above the groups. Row
// totals sum a row's spending columns but leave out SPEND_ALL_FIN_TASK, which is summed up the
// groups instead. Row 4 is 1.5 + 2 financial, giving SPEND_ALL 1.5. Row 5 is 2.0 + 0.5, giving
// 2.5. Group 2 gets SPEND_RF 1.5 + 2.0 = 3.5 and SPEND_ALL 1.5 + 2.5 = 4.
TEST_F(SectionNumericTest, SectionFiveTotalsRowsAndGroupsInOneSave)
{
    // A passport of branch 1, the value PostCase below calls branch.
    const int p = newPassport(1);
    auto* f = open("TS5Frame", p);
    set("S5", p, 4, "SPEND_RF = 1.5, SPEND_ALL_FIN_TASK = 2");
    set("S5", p, 5, "SPEND_RF = 2.0, PRIB_PLAT = 0.5");
    // The save starts with the cursor on the locked grand total.
    f->Query->first();
    // One save writes the pending rows and leaves every total in the table. Starting on a locked
    // row must not stop it.
    f->SaveData();
    const struct {
        int ordr;
        const char* field;
        const char* value;
    } cases[] = {
        {4, "SPEND_ALL", "1.5"},             // the financial assignment is not part of the total
        {5, "SPEND_ALL", "2.5"},
        {5, "SPEND_BUD_ALL", "2"},
        {5, "PRIB_PREDPR", "0.5"},
        {2, "SPEND_RF", "3.5"},
        {2, "SPEND_ALL", "4"},
        {2, "SPEND_ALL_FIN_TASK", "2"},      // but is summed into the groups
        {0, "SPEND_RF", "3.5"},
        {0, "SPEND_ALL", "4"},
        {10, "SPEND_ALL", "0"},              // empty sources give 0
        {10, "SPEND_BUD_ALL", "0"},
        {10, "PRIB_PREDPR", "0"},
        {8, "SPEND_RF", "<null>"},           // all members empty: the group stays empty
        {8, "SPEND_ALL", "0"},               // the members' totals are 0
        {1, "SPEND_ALL", "<null>"},          // title rows get no row totals
    };
    // Each value is read back from the table, so the checks see what was committed, not what the
    // query holds.
    for (const auto& c : cases)
        EXPECT_EQ(value("S5", p, c.ordr, c.field), c.value) << c.ordr << " " << c.field;
    // The save ends its own transaction.
    EXPECT_FALSE(f->UpdTran->active());
}

// Rows 7 to 19 are thirteen members of 1 post each. Group 5 sums them to 13, and groups 2 and 0
// carry the 13 upward in the same run. Fact counts 15000000.55 + 15000000.56 = 30000001.11 must
// come through with no loss. Wage funds 0.25 + 0.1 = 0.35 round to 0.4, and -0.25 rounds to -0.3.
TEST_F(SectionNumericTest, SectionFourSettlesNestedGroupsInOneRunExactly)
{
    const int p = newPassport(1);
    auto* f = open("TS4_UNIVERSALFrame", p);
    // The thirteen members 7 to 19, one post each.
    for (int ordr = 7; ordr <= 19; ++ordr)
        set("S4_UNIVERSAL", p, ordr, "POST_COUNT = 1");
    // Sums beyond 21 474 836,47 stay exact; a wage fund with two decimals keeps one, half away from zero.
    set("S4_UNIVERSAL", p, 22, "POST_COUNT_FACT = 15000000.55, WAGE_FUND_ALL = 0.25");
    set("S4_UNIVERSAL", p, 23, "POST_COUNT_FACT = 15000000.56, WAGE_FUND_ALL = 0.1");
    set("S4_UNIVERSAL", p, 32, "WAGE_FUND_PAY = -0.25");
    f->Query->first(); // the locked row 0
    // Calculate alone, with no save, is enough for the table to hold the totals read below.
    f->Calculate();
    const struct {
        int ordr;
        const char* field;
        const char* value;
    } cases[] = {
        {5, "POST_COUNT", "13"},
        {2, "POST_COUNT", "13"},
        {0, "POST_COUNT", "13"},
        {20, "POST_COUNT_FACT", "30000001.11"},
        {2, "POST_COUNT_FACT", "30000001.11"},
        {0, "POST_COUNT_FACT", "30000001.11"},
        {20, "WAGE_FUND_ALL", "0.4"},      // 0,35 -> 0,4
        {30, "WAGE_FUND_PAY", "-0.3"},     // -0,25 -> -0,3
        {30, "POST_COUNT", "0"},         // an empty sum is 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(value("S4_UNIVERSAL", p, c.ordr, c.field), c.value) << c.ordr << " " << c.field;
}

// A run over totals that are right already writes no row; after one member
// changes, only that row and the groups above it get new record versions.
TEST_F(SectionNumericTest, TotalsThatAreRightAlreadyAreNotWrittenAgain)
{
    const int p = newPassport(1);
    auto* f = open("TS5Frame", p);
    set("S5", p, 4, "SPEND_RF = 1.5");
    set("S5", p, 5, "SPEND_RF = 2.0");
    f->Query->first();
    f->Calculate();
    // Maps ORDR to the row's RDB$RECORD_VERSION, which a Firebird update of that row replaces.
    // Each row of rows() is split on '|' into ORDR and version.
    const auto versions = [&] {
        QMap<int, QString> out;
        for (const QString& r : rows(QStringLiteral("select ORDR, RDB$RECORD_VERSION from S5 where PASSPORT_ID = %1").arg(p)))
            out.insert(r.section(QLatin1Char('|'), 0, 0).toInt(), r.section(QLatin1Char('|'), 1));
        return out;
    };
    const QMap<int, QString> before = versions();
    ASSERT_FALSE(before.isEmpty());
    // A second run over totals that are already right. Equal maps show it rewrote no row.
    f->Calculate();
    EXPECT_EQ(versions(), before);
    EXPECT_EQ(value("S5", p, 0, "SPEND_ALL"), "3.5");

    set("S5", p, 4, "SPEND_RF = 2.5");
    // The snapshot comes after the direct update, which gave row 4 a version of its own. Only the
    // rows that Calculate writes can differ from it.
    const QMap<int, QString> changed = versions();
    f->Calculate();
    const QMap<int, QString> after = versions();
    // Row 4 gets SPEND_ALL 2.5. Group 2 gets SPEND_RF 2.5 + 2.0 = 4.5, and row 0 gets the same
    // 4.5.
    for (int ordr : {4, 2, 0}) // the member's own total and its groups
        EXPECT_NE(after.value(ordr), changed.value(ordr)) << "row " << ordr;
    // Row 5 is unchanged, group 8 has no filled member, and row 10's total is still 0. None of
    // them may be written.
    for (int ordr : {5, 8, 10}) // another member, an empty group, a zero total
        EXPECT_EQ(after.value(ordr), changed.value(ordr)) << "row " << ordr;
    EXPECT_EQ(value("S5", p, 4, "SPEND_ALL"), "2.5");
    EXPECT_EQ(value("S5", p, 2, "SPEND_RF"), "4.5");
    EXPECT_EQ(value("S5", p, 0, "SPEND_ALL"), "4.5");
}

// Locked and title cells refuse typing through the grid model, yet the query may still write them.
// For sections 9 and 11 of social protection only the title-row check applies, because their lists
// are empty.
TEST_F(SectionNumericTest, LockedTitleAndComputedCellsRefuseTypingOnly)
{
    // Branch 3 serves all four sections; each opens its own rows on the same passport.
    const int p = newPassport(3);
    const struct {
        const char* cls;
        const char* field;
        QList<int> locked;
        QList<int> open;
    } cases[] = {
        {"TS5Frame", "SPEND_RF", {0, 1, 2, 3, 8, 9, 25, 26, 35}, {4, 5, 6, 7, 10, 27, 40}},
        {"TS4_UNIVERSALFrame", "POST_COUNT", {0, 1, 2, 3, 5, 6, 20, 21, 30, 31}, {4, 7, 19, 22, 32, 34}},
        {"TS9Frame", "COST_ALL", {}, {}},
        {"TS11_WELFFrame", "POK_VAL", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        auto* f = open(c.cls, p);
        for (int ordr : c.locked)
            EXPECT_FALSE(editable(f, ordr, c.field)) << ordr;
        for (int ordr : c.open)
            EXPECT_TRUE(editable(f, ordr, c.field)) << ordr;
        // Title rows of every section.
        for (f->Query->first(); !f->Query->eof(); f->Query->next()) {
            if (f->IsTitleRow()) {
                EXPECT_FALSE(f->CellEditable(f->Query->recNo(), f->DataGrid->columnIndex(c.field)));
            }
        }
        // A typed value does not reach a locked row; the program's own writes do.
        if (!c.locked.isEmpty()) {
            // The first locked row stands for them all.
            ASSERT_TRUE(locate(f, "ORDR", c.locked[0]));
            ui::DataGridModel* m = f->DataGrid->model();
            // The model refuses the edit and returns false, as a typed value would be refused.
            EXPECT_FALSE(m->setData(m->index(f->Query->recNo(), f->DataGrid->columnIndex(c.field)), "5", Qt::EditRole));
            // The same value through the query itself posts without an exception, so the lock
            // lives in the grid, not in the dataset.
            f->Query->edit();
            f->Query->field(c.field).setAsString("5");
            EXPECT_NO_THROW(f->Query->post());
        }
    }
    // Computed columns of section 5 on an open row.
    auto* s5 = open("TS5Frame", p);
    // The three row totals of section 5 are computed, so they refuse typing even on a member row.
    for (const char* field : {"SPEND_ALL", "SPEND_BUD_ALL", "PRIB_PREDPR"})
        EXPECT_FALSE(editable(s5, 4, field)) << field;
    // The financial assignment is entered by hand and is not part of the row total.
    EXPECT_TRUE(editable(s5, 4, "SPEND_ALL_FIN_TASK"));
}

// One check of a member: the text on the row, accepted or refused with a message,
// and the column left current after a refusal.
struct PostCase {
    const char* cls;
    // Passed to newPassport. Cases with the same branch share one passport, which is made the
    // first time the branch is needed.
    int branch;
    const char* rowField;
    // ORDR values are ints; NUM_ROW values are texts such as "03"; POK_VERSION picks a row by its
    // version.
    QVariant rowValue;
    const char* field;
    const char* text;
    QString message; // empty: accepted
    // The field the grid must have current after a refusal. It is nullptr for accepted cases,
    // where it is never read.
    const char* selected;
};

TEST_F(SectionNumericTest, EveryMemberAcceptsOrRefusesThePostOfItsRows)
{
    const QString s5 = TS5Frame::FormatMsg, s9u = TS9Frame::UnsignedMsg;
    // Section 5 takes one decimal and no sign: "12,5" passes, "12,55" and "-1" are refused. In
    // section 12 of health, row 03 takes two decimals, so "12,555" and "12," are refused, and row
    // 02 takes integers. Section 9 takes a sign on COST_ALL and UCHET_IZNOS but not on GR_MOD.
    // Section 11 of health and section 12 of social protection run no check when posting.
    const PostCase cases[] = {
        {"TS5Frame", 1, "ORDR", 4, "SPEND_RF", "12,5", {}, nullptr},
        {"TS5Frame", 1, "ORDR", 4, "SPEND_RF", "12,55", s5, "SPEND_RF"},
        {"TS5Frame", 1, "ORDR", 4, "PRIB_OTHER", "-1", s5, "PRIB_OTHER"},
        {"TS9Frame", 1, "ORDR", 1, "COST_ALL", "-12,5", {}, nullptr},
        {"TS9Frame", 1, "ORDR", 1, "COST_ALL", "+3", {}, nullptr},
        {"TS9Frame", 1, "ORDR", 1, "UCHET_IZNOS", "-12,5", {}, nullptr},
        {"TS9Frame", 1, "ORDR", 1, "GR_MOD", "-12,5", s9u, "GR_MOD"},
        {"TS9Frame", 1, "ORDR", 1, "COST_ALL", "1,25", TS9Frame::SignedMsg, "COST_ALL"},
        {"TS4_UNIVERSALFrame", 1, "ORDR", 7, "POST_COUNT", "1.25", {}, nullptr},
        {"TS4_UNIVERSALFrame", 1, "ORDR", 7, "WAGE_FUND_ALL", "1,255", {}, nullptr},
        {"TS12_HEALFrame", 1, "NUM_ROW", "03", "POK_VAL", "12.55", {}, nullptr},
        {"TS12_HEALFrame", 1, "NUM_ROW", "03", "POK_VAL", "12,555", Decimal2FormatMsg, "NUM_ROW"},
        {"TS12_HEALFrame", 1, "NUM_ROW", "03", "POK_VAL", "12,", Decimal2FormatMsg, "NUM_ROW"},
        {"TS12_HEALFrame", 1, "NUM_ROW", "02", "POK_VAL", "12,5", IntegerFormatMsg, "NUM_ROW"},
        {"TS12_HEALFrame", 1, "NUM_ROW", "02", "POK_VAL", "", {}, nullptr},
        {"TS13_HEALFrame", 1, "NUM_ROW", "04", "POK_VAL", "1,5", {}, nullptr},
        {"TS13_HEALFrame", 1, "NUM_ROW", "02", "POK_VAL", "1,5", IntegerFormatMsg, "NUM_ROW"},
        {"TS14_HEALFrame", 1, "NUM_ROW", "05", "POK_VAL", "1,5", {}, nullptr},
        {"TS15_CULTFrame", 4, "NUM_ROW", "03", "POK_VAL", "-1", Decimal2FormatMsg, "NUM_ROW"},
        {"TS12_EDUXFrame", 2, "NUM_ROW", "08", "POK_VAL", "1,5", {}, nullptr},
        {"TS12_EDUXFrame", 2, "NUM_ROW", "06", "POK_VAL", "1,5", IntegerFormatMsg, "NUM_ROW"},
        {"TS11_WELFFrame", 3, "POK_VERSION", 14610, "POK_VAL", "1,25", {}, nullptr},
        {"TS11_WELFFrame", 3, "POK_VERSION", 14610, "POK_VAL", "1,255", Decimal2FormatMsg, "POK_VAL"},
        {"TS11_WELFFrame", 3, "NUM_ROW", "03", "POK_VAL", "1,5", IntegerFormatMsg, "POK_VAL"},
        {"TS11_HEALFrame", 1, "NUM_ROW", "02", "POK_VAL", "-1,555", {}, nullptr}, // no post check
        {"TS12_WELFFrame", 3, "NUM_ROW", "02", "POK_VAL", "abc", {}, nullptr},
    };
    // Branch to passport, so each branch gets one new passport for all its cases.
    QMap<int, int> passports;
    for (const PostCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2=%3 %4 '%5'").arg(c.cls, c.rowField, c.rowValue.toString(), c.field, c.text).toStdString());
        if (!passports.contains(c.branch))
            passports[c.branch] = newPassport(c.branch);
        // A fresh frame for each case. Destroying it takes it out of the window before the next
        // one opens.
        std::unique_ptr<TFRGridBaseFrame> f(open(c.cls, passports[c.branch]));
        ASSERT_TRUE(locate(f.get(), c.rowField, c.rowValue));
        // POK_NAME is made current first, so the expected selection shows where the refusal moved
        // it.
        f->DataGrid->setSelectedField("POK_NAME");
        // Clears the message history and answers every box with OK, so no box waits for a user.
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
        f->Query->edit();
        // The text is set through the field, without the grid's editor, so only the check at post
        // time is tried.
        f->Query->field(c.field).setAsString(c.text);
        const int row = f->Query->recNo();
        // Cell parameters of the value cell, kept for the colouring check after a refusal.
        ui::CellParams params;
        params.grid = f->DataGrid;
        params.row = row;
        params.column = f->DataGrid->columnIndex(c.field);
        params.font = f->DataGrid->font();
        if (c.message.isEmpty()) {
            EXPECT_NO_THROW(f->Query->post());
            EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
        } else {
            // A refusal shows one error box and aborts the post with db::SilentAbort. The query
            // stays in Edit.
            EXPECT_THROW(f->Query->post(), db::SilentAbort);
            ASSERT_EQ(ui::DialogSeam::history().size(), 1);
            EXPECT_EQ(ui::DialogSeam::history()[0].text, c.message);
            EXPECT_EQ(ui::DialogSeam::history()[0].caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(ui::DialogSeam::history()[0].icon, ui::MsgIcon::Error);
            EXPECT_EQ(f->DataGrid->selectedField(), QString::fromLatin1(c.selected));
            EXPECT_EQ(f->Query->state(), db::DataState::Edit);
            // Drops the refused edit. The text is then put back so that colouring, which reads the
            // field, sees it.
            f->Query->cancel();
            // The stored refused text is painted bold red where the member colours.
            f->Query->edit();
            f->Query->field(c.field).setAsString(c.text);
            // Every refused case expects the cell painted bold and pure red, (255, 0, 0).
            f->DataGridGetCellParams(params);
            EXPECT_TRUE(params.font.bold());
            EXPECT_EQ(params.foreground, QColor(255, 0, 0));
            f->Query->cancel();
        }
    }
}

// A refused value typed in the grid and left with a key: one message, the row
// stays and the text stays in its editor in the value cell, to be corrected (a
// refused post of a value that was not typed there leaves the row-number column
// current, above).
TEST_F(SectionNumericTest, ARefusedTypedValueStaysInItsEditorInItsRow)
{
    // Key events move the focus only in a shown, active window.
    window->resize(900, 600);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Down, Up and Return each leave the cell. Every key gets a fresh passport and frame.
    for (int key : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_Return)}) {
        SCOPED_TRACE(key);
        std::unique_ptr<TFRGridBaseFrame> f(open(QStringLiteral("TS12_HEALFrame"), newPassport(1)));
        QApplication::processEvents();
        ASSERT_TRUE(locate(f.get(), "NUM_ROW", QStringLiteral("03")));
        // The value column is current, so the first key typed at the view opens its editor.
        f->DataGrid->setSelectedField("POK_VAL");
        QTableView* view = f->DataGrid->view();
        view->setFocus();
        QApplication::processEvents();
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
        // Each character goes to whatever has the focus. The first one goes to the view, which
        // opens the editor; the rest go to the editor. A comma is sent as Key_Comma with its text.
        for (const QChar ch : QStringLiteral("12,555")) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
            QKeyEvent press(QEvent::KeyPress, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_Comma, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
        }
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        // Only Return carries a text, "\r"; the arrows carry none.
        QKeyEvent leave(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(target, &leave);
        QApplication::processEvents();
        // The refusal of "12,555" (two decimals allowed) is told once, and the grid stays on row
        // 03 in the value column.
        ASSERT_EQ(ui::DialogSeam::history().size(), 1);
        EXPECT_EQ(ui::DialogSeam::history()[0].text, Decimal2FormatMsg);
        EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("POK_VAL"));
        EXPECT_EQ(f->Query->field("NUM_ROW").asString(), QStringLiteral("03"));
        // The editor is still open, holds the focus and keeps the typed text for correction.
        ASSERT_TRUE(f->DataGrid->editing());
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("12,555"));
        // The editor and the query are both taken out of editing before the frame is destroyed at
        // the end of the iteration.
        f->DataGrid->cancelEditor();
        if (f->Query->state() != db::DataState::Browse)
            f->Query->cancel();
    }
}

TEST_F(SectionNumericTest, RefusedTypedValuesKeepTheStoredOneAndKeysFiltered)
{
    // Shown, so the frames opened below are shown in it.
    window->show();
    // A typed text the row's rule refuses never costs the stored value (section 11
    // of health and of social protection alike).
    const struct {
        const char* cls;
        int branch;
        const char* numRow;
        const char* typed;
        QString message;
        const char* stored; // after the typing
    } typing[] = {
        {"TS11_HEALFrame", 1, "04", "1,5", IntegerFormatMsg, "7"},
        {"TS11_HEALFrame", 1, "03", "1,555", Decimal2FormatMsg, "7"},
        {"TS11_HEALFrame", 1, "03", "1,55", {}, "1,55"},
        {"TS11_WELFFrame", 3, "02", "1,555", Decimal2FormatMsg, "7"},
        {"TS11_WELFFrame", 3, "03", "1,555", {}, "1,555"}, // not tested while typing there
    };
    for (const auto& c : typing) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.cls, c.numRow, c.typed).toStdString());
        const int p = newPassport(c.branch);
        std::unique_ptr<TFRGridBaseFrame> f(open(c.cls, p));
        // The stored '7' is written by SQL into the table the frame names, then reloaded, so the
        // query starts from it.
        exec(QStringLiteral("update %1 set POK_VAL = '7' where PASSPORT_ID = %2 and NUM_ROW = '%3'")
                 .arg(f->GetSectionName())
                 .arg(p)
                 .arg(c.numRow));
        f->RefreshActionExecute();
        ASSERT_TRUE(locate(f.get(), "NUM_ROW", c.numRow));
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
        ui::DataGridModel* m = f->DataGrid->model();
        // Column 3 is POK_VAL in these lists, as
        // ThePlainListsWrapLongNamesExceptSectionThirteenOfHealth checks. On refusal the field
        // keeps "7"; on acceptance it takes the typed text as written.
        m->setData(m->index(f->Query->recNo(), 3), c.typed, Qt::EditRole);
        EXPECT_EQ(f->Query->field("POK_VAL").asString(), c.stored);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
        } else {
            ASSERT_EQ(ui::DialogSeam::history().size(), 1);
            EXPECT_EQ(ui::DialogSeam::history()[0].text, c.message);
        }
    }

    // Key filters: N takes digits and separators, D digits only; no member takes a minus.
    const struct {
        const char* cls;
        int branch;
        const char* text;
        bool typed;
    } keys[] = {
        {"TS12_HEALFrame", 1, "5", true}, {"TS12_HEALFrame", 1, ",", true}, {"TS12_HEALFrame", 1, ".", true},
        {"TS12_HEALFrame", 1, "-", false}, {"TS12_HEALFrame", 1, "a", false}, {"TS11_HEALFrame", 1, "x", false},
        {"TS12_WELFFrame", 3, "5", true}, {"TS12_WELFFrame", 3, ",", false}, {"TS12_WELFFrame", 3, "-", false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(k.cls, k.text).toStdString());
        std::unique_ptr<TFRGridBaseFrame> f(open(k.cls, newPassport(k.branch)));
        // Key code 0 with only a text, so the filter decides on the character alone.
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(k.text));
        bool swallow = false;
        // The frame sets swallow to true for a key it drops. A typed key leaves swallow false.
        f->DataGridKeyDown(&e, swallow);
        EXPECT_EQ(!swallow, k.typed);
    }
}

// Section 4 posts and wage funds take two decimals: "1,555" and "1.5a" are refused, "1,55" is
// kept. Section 5 takes one decimal: "12,301" and "0,001" are refused. Section 9's COST_ALL is
// refused at "-12,34" but takes "-12,3"; GR_MOD takes no sign and is refused at "12,349". Section
// 13's POTOK takes integers.
TEST_F(SectionNumericTest, TypedValuesAreCheckedAsTypedBeforeTheFieldRoundsThem)
{
    // Each text is typed into an empty cell through the grid; a refused one leaves
    // the field empty and shows the rule's message once, an accepted one is kept
    // to the last digit.
    const struct {
        const char* cls;
        int branch;
        const char* rowField;
        QVariant rowValue;
        const char* field;
        const char* typed;
        QString message; // empty: accepted
    } cases[] = {
        {"TS4_UNIVERSALFrame", 1, "ORDR", 7, "POST_COUNT", "1,555", Decimal2FormatMsg},
        {"TS4_UNIVERSALFrame", 1, "ORDR", 7, "POST_COUNT", "1.5a", Decimal2FormatMsg},
        {"TS4_UNIVERSALFrame", 1, "ORDR", 7, "POST_COUNT", "1,55", {}},
        {"TS5Frame", 1, "ORDR", 4, "SPEND_RF", "12,301", TS5Frame::FormatMsg},
        {"TS5Frame", 1, "ORDR", 4, "SPEND_RF", "0,001", TS5Frame::FormatMsg},
        {"TS5Frame", 1, "ORDR", 4, "PRIB_OTHER", "12,3", {}},
        {"TS9Frame", 1, "ORDR", 0, "GR_MOD", "12,349", TS9Frame::UnsignedMsg},
        {"TS9Frame", 1, "ORDR", 0, "COST_ALL", "-12,34", TS9Frame::SignedMsg},
        {"TS9Frame", 1, "ORDR", 2, "COST_ALL", "-12,3", {}},
        {"TS13_EDUX_2Frame", 2, "POK_VERSION", 18042, "POTOK", "1,555", IntegerFormatMsg},
        {"TS13_EDUX_2Frame", 2, "POK_VERSION", 18042, "TIME_VISIT", "1,555", Decimal2FormatMsg},
        {"TS13_EDUX_2Frame", 2, "POK_VERSION", 18042, "NUMBER_HOURS", "1,555", Decimal2FormatMsg},
        {"TS13_EDUX_2Frame", 2, "POK_VERSION", 18042, "TIME_VISIT", "1,25", {}},
    };
    QMap<int, int> passports;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 '%3'").arg(c.cls, c.field, c.typed).toStdString());
        if (!passports.contains(c.branch))
            passports[c.branch] = newPassport(c.branch);
        std::unique_ptr<TFRGridBaseFrame> f(open(c.cls, passports[c.branch]));
        // A section whose rows are added by the user may not have the row on a new passport, so
        // one is added and located again.
        if (!locate(f.get(), c.rowField, c.rowValue)) {
            f->AddActionExecute(); // a facility row to type into
            ASSERT_TRUE(locate(f.get(), c.rowField, c.rowValue));
        }
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
        ui::DataGridModel* m = f->DataGrid->model();
        const QModelIndex cell = m->index(f->Query->recNo(), f->DataGrid->columnIndex(c.field));
        // The cell must be open for typing; otherwise the check below would test the lock, not the
        // value rule.
        ASSERT_TRUE(m->flags(cell) & Qt::ItemIsEditable);
        // The typed text goes in through the model, as the grid's editor hands it over.
        m->setData(cell, QString::fromUtf8(c.typed), Qt::EditRole);
        const db::Field& field = f->Query->field(c.field);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
            // The accepted text is compared as a number, with a comma read as a point: "1,55"
            // gives 1.55, kept to the last digit.
            EXPECT_EQ(field.value().toDouble(), QString::fromUtf8(c.typed).replace(',', '.').toDouble());
        } else {
            ASSERT_EQ(ui::DialogSeam::history().size(), 1);
            EXPECT_EQ(ui::DialogSeam::history()[0].text, c.message);
            EXPECT_EQ(ui::DialogSeam::history()[0].icon, ui::MsgIcon::Error);
            // The cell was empty, so a refusal leaves the field null.
            EXPECT_TRUE(field.isNull()) << field.asString().toStdString();
        }
    }
}

TEST_F(SectionNumericTest, ThePlainListsWrapLongNamesExceptSectionThirteenOfHealth)
{
    // The frames are created but never opened; the checks read only the grid's setup.
    for (const char* cls : {"TS12_HEALFrame", "TS11_HEALFrame", "TS11_WELFFrame", "TS12_EDUXFrame", "TS13_HEALFrame",
                            "TS14_HEALFrame", "TS15_CULTFrame", "TS12_WELFFrame"}) {
        std::unique_ptr<TBaseFrame> f(CreateSectionFrame(cls, window.get()));
        // Every class listed must be a grid frame, or the cast gives null.
        auto* grid = qobject_cast<TFRGridBaseFrame*>(f.get())->DataGrid;
        EXPECT_EQ(grid->column(grid->columnIndex("POK_NAME")).wordWrap, QString(cls) != "TS13_HEALFrame") << cls;
        EXPECT_EQ(grid->columnIndex("POK_VAL"), 3) << cls;
        // The section name is the class name without its leading "T" and "Frame": "TS12_HEALFrame"
        // gives "S12_HEAL".
        EXPECT_EQ(f->GetSectionName(), QString(cls).mid(1).remove("Frame")) << cls;
    }
}

// Section 4's indicator names are shown whole: a name wider than its column
// wraps onto a taller row.
TEST_F(SectionNumericTest, SectionFourShowsLongIndicatorNamesWhole)
{
    // Shown at a fixed size, so column widths and row heights are laid out.
    window->resize(1000, 700);
    window->show();
    TFRGridBaseFrame* f = open(QStringLiteral("TS4_UNIVERSALFrame"), newPassport(1));
    QApplication::processEvents();
    QTableView* view = f->DataGrid->view();
    const int name = f->DataGrid->columnIndex("POK_NAME");
    const QFontMetrics fm(view->font());
    int long_ = 0;
    for (int row = 0; row < f->Query->recordCount(); ++row) {
        const QString text = f->DataGrid->cellText(row, name);
        // A name counts as long when its width in the view's font is more than the column width
        // less 4. Shorter names are skipped.
        if (fm.horizontalAdvance(text) <= view->columnWidth(name) - 4)
            continue;
        ++long_;
        // Record rows are mapped to view rows. A long name's row must be at least two lines high.
        EXPECT_GE(view->rowHeight(f->DataGrid->model()->viewRow(row)), 2 * fm.height()) << text.toStdString();
    }
    // Guards against the loop passing without a single long name to check.
    EXPECT_GT(long_, 0) << "the section has names wider than the column";
    delete f;
}

TEST_F(SectionNumericTest, ArticleCodesComeFromTheirTableAtEveryOpening)
{
    const int p = newPassport(1);
    // Opening alone writes the article codes. The frame is deleted at once, and the table is read
    // afterwards.
    delete open("TS5Frame", p);
    EXPECT_EQ(value("S5", p, 0, "ARTICLE_CODE"), "200"); // row number 01
    EXPECT_EQ(value("S5", p, 2, "ARTICLE_CODE"), "210"); // 02
    EXPECT_EQ(value("S5", p, 6, "ARTICLE_CODE"), "<null>"); // no row number
    // A changed code table is applied at the next opening.
    exec("update TBL_ARTICLE_CODES set ARTICLE_CODE = '999' where STR_NUM = '02'");
    exec("delete from TBL_ARTICLE_CODES where STR_NUM = '01'");
    // At the next opening the new code is written, and the deleted one leaves row 0 null rather
    // than keeping 200.
    auto* f = open("TS5Frame", p);
    EXPECT_EQ(value("S5", p, 2, "ARTICLE_CODE"), "999");
    EXPECT_EQ(value("S5", p, 0, "ARTICLE_CODE"), "<null>");
    ASSERT_TRUE(locate(f, "ORDR", 2));
    // The query shows the rewritten code too, not the one from before the opening.
    EXPECT_EQ(f->Query->field("ARTICLE_CODE").asString(), "999");
}

TEST_F(SectionNumericTest, TheBalloonAppendsTheNotesOfSectionsFiveAndNine)
{
    const int p = newPassport(1);
    window->show();
    QApplication::setActiveWindow(window.get());
    // The finder is swapped for one that returns the test window and is put back after the loop.
    // The balloon appears only when the frame's passport form is active.
    auto finder = TFRGridBaseFrame::ActivePassportFormFinder;
    TFRGridBaseFrame::ActivePassportFormFinder = [this] { return window.get(); };
    // Section 5 adds its unit note to the SPEND_RF hints but not to NUM_ROW. Section 9 adds its
    // negative note to every column. A column with no help gives " ", or its caption, before the
    // note.
    const QString s5 = TS5Frame::UnitNote, s9 = TS9Frame::NegativeNote;
    const struct {
        const char* cls;
        const char* field;
        bool help;
        QString text;
    } cases[] = {
        {"TS5Frame", "SPEND_RF", false, " " + s5},
        {"TS5Frame", "SPEND_RF", true, "Справка" + s5},
        {"TS5Frame", "NUM_ROW", false, "Номер строки"},
        {"TS5Frame", "ARTICLE_CODE", false, " "},
        {"TS9Frame", "NUM_ROW", false, "Номер строки" + s9},
        {"TS9Frame", "GR_MOD", true, "Справка" + s9},
        {"TS9Frame", "POK_NAME", false, "Наименование показателя" + s9},
    };
    // Each help text gets a msg_id of its own. The texts stay in the table for the later cases,
    // which use other columns.
    int msg = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.cls, c.field).arg(c.help).toStdString());
        auto* f = open(c.cls, p);
        ASSERT_TRUE(locate(f, "ORDR", 4));
        if (c.help) {
            ++msg;
            exec(QStringLiteral("insert into tbl_helpmsg (msg_id, msg) values (%1, 'Справка')").arg(msg));
            // The help is keyed by the table version and indicator version of row ORDR 4, together
            // with the column name.
            exec(QStringLiteral("insert into tbl_helpmsg_coord (table_version, pok_version, col_name, msg_id) values (%1, %2, '%3', %4)")
                     .arg(f->Query->field("TABLE_VERSION").asInteger())
                     .arg(f->Query->field("POK_VERSION").asInteger())
                     .arg(c.field)
                     .arg(msg));
        }
        f->DataGrid->setSelectedField(c.field);
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
        // Shows the hint of the current column. LastText returns the text the balloon was given.
        f->HelpActionExecute();
        EXPECT_EQ(f->BalloonHint->LastText(), c.text);
        delete f;
    }
    TFRGridBaseFrame::ActivePassportFormFinder = finder;
}

TEST_F(SectionNumericTest, ARefusedImportedValueIsLoggedAndTheRestOfItsRowImports)
{
    const int p = newPassport(1);
    auto* f = open("TS5Frame", p);
    ASSERT_TRUE(locate(f, "ORDR", 4));
    // The indicator version that imported values use to find row ORDR 4.
    const int pok = int(f->Query->field("POK_VERSION").asInteger());
    ui::DialogSeam::reset();
    // Column orders: 3 SPEND_RF, 4 SPEND_RB, 9 PRIB_OTHER.
    f->ImportXml("1,55", 0, pok, 3, 0, {}, {}, 0);
    f->ImportXml("2,5", 0, pok, 4, 0, {}, {}, 0);
    f->ImportXml("7", 0, pok, 9, 0, {}, {}, 0);
    // A refused import value shows no box, and the query is left in Browse.
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
    EXPECT_EQ(f->Query->state(), db::DataState::Browse);
    f->SaveData();
    // Only the refused column stays empty; the rest of the row is saved.
    EXPECT_EQ(value("S5", p, 4, "SPEND_RF"), "<null>");
    EXPECT_EQ(value("S5", p, 4, "SPEND_RB"), "2.5");
    EXPECT_EQ(value("S5", p, 4, "PRIB_OTHER"), "7");
    const QStringList log = logLines();
    // One log line names section and row as "S5 строка 03" and gives the value with a point,
    // "1.55".
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains("S5 строка 03")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("\"1.55\"")) << log[0].toStdString();

    // Section 12 of education discards whatever escapes its import.
    const int edu = newPassport(2);
    std::unique_ptr<TFRGridBaseFrame> e(open("TS12_EDUXFrame", edu));
    // No row has indicator version 999999. The import must not let an exception escape.
    EXPECT_NO_THROW(e->ImportXml("1,5", 0, 999999, 0, 0, {}, {}, 0));
}

} // namespace
