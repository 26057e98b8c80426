// The passport editor over a database copy: the tabs of every branch, a new
// passport and its removal, saving the active tab only, the copy to the next
// year, deleting whole or not at all, and the completeness checks.
#include "EditorFixture.h"
#include "passport/sections/S1FrameUnit.h"

#include "passport/FRGridBaseFrameUnit.h"
#include "passport/PassportModule.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/db/DbError.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include "platform/db/Statements.h"

namespace {

// Each test that loops over these opens a passport of a new organisation per branch. Branch 99 is
// in kAll and in section 4's list, so it expects the title and sections 1 to 10: 11 tabs and no
// section 11 or later.
const QList<int> kBranches = {1, 2, 3, 4, 5, 6, 7, 99}; // 99: a branch the program does not know

// The tabs in order: the branches that have the tab, its caption and its frames.
struct TabRow {
    // The tab is expected only for a branch listed here; a branch not listed must not get it.
    QList<int> branches;
    // Compared with the exact tab text, and taken as the start of every grid frame's info label on
    // that tab.
    QString caption;
    // Compared in order with the class names of the tab's frames, so a two-frame tab lists its
    // upper frame first.
    QStringList classes;
};
// Alias for the rows every branch has, 99 included.
const QList<int> kAll = kBranches;
// The order is the tab order: each branch's expected list is this list filtered by branch and
// compared index by index. For example, branch 3 gets the title, sections 1 to 10, 11 and 12 (13
// tabs), and branch 5's last tab is its section 11.
const QList<TabRow> kTabs = {
    {kAll, "Заголовок паспорта", {"TS0Frame"}},
    {kAll, "Раздел 1: Общие показатели", {"TS1Frame"}},
    {kAll, "Раздел 2: Мощность учреждения", {"TS2Frame"}},
    {kAll, "Раздел 3: Сведения о лицензировании", {"TS3Frame"}},
    {{1, 2, 3, 4, 5, 6, 99}, "Раздел 4: Кадровый состав учреждения", {"TS4_UNIVERSALFrame"}},
    {kAll, "Раздел 5: Расходование средств по источникам финансирования", {"TS5Frame"}},
    {kAll, "Раздел 6: Платные услуги", {"TS6Frame"}},
    {kAll, "Раздел 7: Характеристика земельного участка", {"TS7Frame"}},
    {kAll, "Раздел 8: Характеристика здания", {"TS8Frame"}},
    {kAll, "Раздел 9: Нефинансовые активы", {"TS9Frame"}},
    {kAll, "Раздел 10: Коммунальные услуги", {"TS10_1Frame", "TS10_2Frame"}},
    {{1}, "Раздел 11: Амбулаторно-поликлинические учреждения", {"TS11_HEALFrame"}},
    {{2}, "Раздел 11: Дошкольные образовательные учреждения", {"TS11_EDUXFrame"}},
    {{3}, "Раздел 11: Стационарные, полустационарные учреждения социального обслуживания", {"TS11_WELFFrame"}},
    {{4}, "Раздел 11: Библиотеки", {"TS11_CULTFrame"}},
    {{5}, "Раздел 11: Спортсооружения", {"TS11_FKSFrame"}},
    {{6}, "Раздел 11: Учреждение по работе с молодежью", {"TS11_RDMFrame"}},
    {{7}, "Раздел 11: Коллективные средства размещения", {"TS11_TURFrame"}},
    {{1}, "Раздел 12: Станции (отделения) скорой медицинской помощи", {"TS12_HEALFrame"}},
    {{2}, "Раздел 12: Высшие учебные заведения", {"TS12_EDUXFrame"}},
    {{3}, "Раздел 12: Нестационарные учреждения социального обслуживания", {"TS12_WELFFrame"}},
    {{4}, "Раздел 12: Учреждения культурно-досугового типа", {"TS12_CULTFrame"}},
    {{7}, "Раздел 12: Турфирмы Верхнеградской области", {"TS12_TURFrame"}},
    {{1}, "Раздел 13: Больничные учреждения", {"TS13_HEALFrame"}},
    {{2}, "Раздел 13: Общеобразовательные школы, лицеи, гимназии...", {"TS13_EDUX_1Frame", "TS13_EDUX_2Frame"}},
    {{4}, "Раздел 13: Кинотеатры", {"TS13_CULTFrame"}},
    {{7}, "Раздел 13: Вновь созданные туристические маршруты", {"TS13_TURFrame"}},
    {{1}, "Раздел 14: Станции, отделения переливания крови, больницы, ведущие заготовку крови", {"TS14_HEALFrame"}},
    {{4}, "Раздел 14: Театры, концертные организации", {"TS14_CULTFrame"}},
    {{4}, "Раздел 15: Парки культуры и отдыха", {"TS15_CULTFrame"}},
    {{4}, "Раздел 16: Музеи", {"TS16_CULTFrame"}},
};

// A frame whose answers a test decides; it notes what the editor asked of it.
class StubFrame : public TBaseFrame {
public:
    // The section name becomes the prefix of every entry this stub writes to the list.
    StubFrame(const QString& section, QWidget* parent, QStringList* calls)
        : TBaseFrame(parent)
        , calls_(calls)
    {
        SetSectionName(section);
    }
    void Open(int id) override { note(QStringLiteral("Open %1").arg(id)); }
    void SaveData() override { note(QStringLiteral("Save")); }
    // The call is noted before the throw, so a failing section still appears in the list. The copy
    // test counts one entry per section frame.
    void CloneData(int id) override
    {
        note(QStringLiteral("Clone %1").arg(id));
        if (failClone)
            throw db::ClientError(QStringLiteral("сбой копирования"));
    }
    // Lets a test decide, frame by frame, what the editor's completeness check sees.
    bool IsValid() override { return valid; }
    // Replaces the text rather than appending, so any accumulation seen in CheckMessages comes
    // from the editor.
    void GetCheckMessages(QString& text) override { text = messages; }

    // By default a stub frame is complete, copies without error and reports no messages.
    bool valid = true;
    bool failClone = false;
    QString messages;

private:
    // Entries read like "S13_EDUX_2 Save" or "S5 Clone 12": the section name, a space, then what
    // was asked.
    void note(const QString& what) { calls_->append(GetSectionName() + QLatin1Char(' ') + what); }
    // Points at the fixture's list; the stub does not own it.
    QStringList* calls_;
};

class PassportEditorTest : public EditorFixture {
protected:
    // Stub frames for every class (section name from the class name), built when the editor opens.
    std::unique_ptr<TPassportEditForm> stubEditor(int passportId,
                                                  const std::function<void(StubFrame*)>& setUp = nullptr)
    {
        // The factory must be replaced before SetId, because SetId builds the tabs and their
        // frames.
        auto form = CreateForm<TPassportEditForm>();
        form->PassportEditFrame->CreateFrame = [this, setUp](const QString& cls, QWidget* page) {
            // The section name comes from the class name. The save test expects "S13_EDUX_1" from
            // the class TS13_EDUX_1Frame.
            auto* f = new StubFrame(TFRGridBaseFrame::SectionNameOf(cls), page, &calls);
            // setUp runs on each frame before the editor gets it, so the flags hold from the first
            // question.
            if (setUp)
                setUp(f);
            return f;
        };
        form->SetId(passportId);
        return form;
    }
    // Every stub frame of every editor in the test appends here in the order it is asked. Tests
    // clear it after opening so only the step under test shows.
    QStringList calls;
};

// The editor on the section frames.
class EditorOnFramesTest : public PassportEditorTest {
protected:
    // A passport with rows in sections, a plot and a building with their rows, and a
    // staff table of its branch that no frame writes.
    int fullPassport()
    {
        // An organisation of branch 1, whose staff table is S4_HEAL.
        const int id = addPassport(addOrg(1));
        addRow(QStringLiteral("S1"), 7358, id, 10, QStringLiteral("POK_VAL"), QStringLiteral("'Иванов И.И.'"));
        addRow(QStringLiteral("S5"), 8702, id, 4, QStringLiteral("SPEND_RF"), QStringLiteral("7.5"));
        exec(QStringLiteral("insert into LANDS (PASSPORT_ID, LAND_NAME, ORDR) values (%1, 'Участок', 1)").arg(id));
        exec(QStringLiteral("insert into BUILDINGS (PASSPORT_ID, BUILDING_NAME, ORDR) values (%1, 'Корпус', 1)").arg(id));
        // max(LAND_ID) picks the highest key, which here is the plot just inserted. This ties the
        // section 7 row to it.
        addRow(QStringLiteral("S7"), 11212, id, 2, QStringLiteral("POK_VAL"), QStringLiteral("'2,5'"),
               QStringLiteral("LAND_ID"), QStringLiteral("(select max(LAND_ID) from LANDS)"));
        addRow(QStringLiteral("S8"), 11420, id, 0, QStringLiteral("POK_VAL"), QStringLiteral("'Учебный'"),
               QStringLiteral("BUILDING_ID"), QStringLiteral("(select max(BUILDING_ID) from BUILDINGS)"));
        // No frame writes this table, so the delete test can prove removal reaches tables beyond
        // the frames.
        addRow(QStringLiteral("S4_HEAL"), 19002, id, 0, QStringLiteral("POST_COUNT"), QStringLiteral("3"));
        return id;
    }
};

TEST_F(EditorOnFramesTest, EveryBranchGetsItsTabsInOrder)
{
    for (int branch : kBranches) {
        SCOPED_TRACE(branch);
        // Each branch gets its own organisation and passport, so tabs from one iteration cannot
        // leak into the next.
        const int passport = addPassport(addOrg(branch));
        auto editor = openEditor(passport);
        TPassportEditFrame* frame = editor->PassportEditFrame;
        QTabWidget* pages = frame->PassportSectionPageControl;

        QList<TabRow> expected;
        // Builds the expected tabs by keeping kTabs order and dropping rows whose branch list
        // lacks this branch.
        for (const TabRow& row : kTabs)
            if (row.branches.contains(branch))
                expected << row;
        // ASSERT rather than EXPECT, so the index loop below never reads past the tabs that exist.
        ASSERT_EQ(pages->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].caption.toStdString());
            EXPECT_EQ(pages->tabText(i), expected[i].caption);
            QStringList classes;
            const QList<TBaseFrame*> frames = frame->TabFrames(i);
            for (TBaseFrame* f : frames) {
                classes << classOf(f);
                // Each frame must sit on the page of its own tab, not on the tab widget or another
                // page.
                EXPECT_EQ(f->parentWidget(), pages->widget(i));
                if (auto* grid = qobject_cast<TFRGridBaseFrame*>(f)) // the tab's caption in the grid's info panel
                    EXPECT_TRUE(grid->InfoLabel->text().startsWith(expected[i].caption));
            }
            EXPECT_EQ(classes, expected[i].classes);
            // Only sections 10 and 13 of branch 2 have two frames.
            if (frames.size() == 2) { // the upper frame at its height, above the other
                // (the schools' upper grid grows to show its rows)
                if (expected[i].classes[0] == "TS10_1Frame")
                    EXPECT_EQ(frames[0]->maximumHeight(), 340);
                else
                    EXPECT_GE(frames[0]->maximumHeight(), 275);
                // Equal minimum and maximum mean the upper frame is pinned at that height, and
                // only the lower frame takes the rest.
                EXPECT_EQ(frames[0]->minimumHeight(), frames[0]->maximumHeight());
                QLayout* layout = pages->widget(i)->layout();
                EXPECT_EQ(layout->indexOf(frames[0]), 0);
                EXPECT_EQ(layout->indexOf(frames[1]), 1);
            }
        }
        // Opening the editor is expected to set the shared PassportId to the passport opened.
        EXPECT_EQ(PassportId, passport);
    }
}

// A passport of each branch opens on its title tab with the card, and its section 1
// shows a row per indicator with the organisation's type and kind.
TEST_F(EditorOnFramesTest, EveryBranchOpensOnItsTitleAndSectionOne)
{
    for (int branch = 1; branch <= 7; ++branch) {
        SCOPED_TRACE(branch);
        const int org = addOrg(branch);
        // Takes the lowest type of the branch from TBL_TYPE_ORG, so section 1 has a known type to
        // show at ORDR 5.
        const QString type = rows(QStringLiteral("select first 1 ID from TBL_TYPE_ORG where BRANCH_ID = %1 order by ID").arg(branch)).value(0);
        exec(QStringLiteral("update ORG set TYPE_ORG_ID = %1 where ORG_ID = %2").arg(type).arg(org));
        const int passport = addPassport(org);
        OrgId = org;
        auto editor = openEditor(passport);
        editor->show();
        // Lets events queued by showing the window run before the tabs are read.
        QApplication::processEvents();
        TPassportEditFrame* frame = editor->PassportEditFrame;
        EXPECT_EQ(frame->PassportSectionPageControl->currentIndex(), 0);
        auto* title = qobject_cast<TS0Frame*>(frame->TabFrames(0).value(0));
        ASSERT_TRUE(title);
        // The passport's year is 2013, the same year the copy test moves to 2014.
        EXPECT_EQ(title->Query->field(QStringLiteral("PRESENT_YEAR")).asInteger(), 2013);
        EXPECT_EQ(title->OrgQuery->field(QStringLiteral("ORG_ID")).asInteger(), org);
        EXPECT_EQ(title->PresentYearEdit->text(), QStringLiteral("2013"));

        // Switching to section 1 makes it load, and the row per indicator is checked there.
        frame->PassportSectionPageControl->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(frame->PassportSectionPageControl->currentIndex(), 1);
        auto* s1 = qobject_cast<TS1Frame*>(frame->TabFrames(1).value(0));
        ASSERT_TRUE(s1);
        EXPECT_EQ(s1->Query->recordCount(), 19);
        ASSERT_TRUE(s1->Query->locate(QStringLiteral("ORDR"), {5}));
        EXPECT_EQ(s1->Query->field(QStringLiteral("POK_VAL")).asString(), type);
        // The calculated value must be filled in as well, not only the stored one.
        EXPECT_FALSE(s1->Query->field(QStringLiteral("POK_VAL_CALC")).asString().isEmpty());
        // asked holds the messages the fixture answered. Opening either tab must raise none, and
        // the first one is printed on failure.
        EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    }
}

TEST_F(EditorOnFramesTest, AtTheMinimumSizeEverySectionShowsAllItsToolsAndItsWholeNote)
{
    for (int branch = 1; branch <= 7; ++branch) {
        SCOPED_TRACE(branch);
        auto editor = openEditor(addPassport(addOrg(branch)));
        // A maximised or minimised window would not take the resize, so the state is reset first.
        editor->setWindowState(Qt::WindowNoState);
        editor->resize(editor->minimumSize());
        editor->show();
        // The editor's minimum size must be exactly 820×545; all the checks below are made at that
        // size.
        ASSERT_EQ(editor->size(), QSize(820, 545));
        TPassportEditFrame* frame = editor->PassportEditFrame;
        QTabWidget* pages = frame->PassportSectionPageControl;
        // Starts at 1 because the title tab is not a grid; the ASSERT below requires every other
        // frame to be one.
        for (int i = 1; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            for (TBaseFrame* f : frame->TabFrames(i)) {
                auto* grid = qobject_cast<TFRGridBaseFrame*>(f);
                ASSERT_TRUE(grid);
                SCOPED_TRACE(classOf(f).toStdString());
                QToolBar* bar = grid->ToolBar;
                const auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
                // Qt shows its toolbar extension button only when actions do not fit. It must be
                // absent or hidden.
                EXPECT_TRUE(!overflow || !overflow->isVisible());
                // Every button of a visible action (save and refresh are kept off the bar) and the export drop-down.
                for (QToolButton* b : {grid->AddButton, grid->DelButton, grid->SaveButton, grid->RefreshButton,
                                       grid->CalcButton, grid->ExportButton, grid->HelpButton}) {
                    SCOPED_TRACE(b->objectName().toStdString());
                    // The export drop-down must always show. Any other button shows exactly when
                    // its action is visible, except save and refresh, which never show.
                    const bool wanted = b == grid->ExportButton
                        || (b->defaultAction()->isVisible() && b != grid->SaveButton && b != grid->RefreshButton);
                    EXPECT_EQ(b->isVisible(), wanted);
                    if (!wanted)
                        continue;
                    EXPECT_FALSE(b->icon().isNull());
                    // The whole button must lie inside the toolbar, not clipped at its edge.
                    EXPECT_TRUE(QRect(QPoint(0, 0), bar->size()).contains(b->geometry()));
                }
                if (classOf(f) == "TS5Frame") { // its totals on a button, not only in the context menu
                    EXPECT_TRUE(grid->CalcButton->isVisible());
                    EXPECT_TRUE(grid->CalcButton->isEnabled());
                }
                if (classOf(f) == "TS13_EDUX_1Frame") { // every row of the upper grid without scrolling
                    // A maximum of 0 means the view has no range to scroll, so all 11 rows fit.
                    EXPECT_EQ(grid->DataGrid->view()->verticalScrollBar()->maximum(), 0);
                    EXPECT_EQ(grid->Query->recordCount(), 11);
                }
                // The tab's caption and the section's note are shown whole.
                QLabel* note = grid->InfoLabel;
                EXPECT_TRUE(note->isVisible());
                // heightForWidth gives the height the wrapped text needs at the label's width. A
                // shorter label would cut the note off.
                EXPECT_GE(note->height(), note->heightForWidth(note->width())) << note->text().toStdString();
            }
        }
    }
}

TEST_F(PassportEditorTest, OrganisationWithoutBranchStopsAfterTab3)
{
    const int org = addOrg(1);
    // Clearing SOC_SYSTEM_ID leaves the organisation without a branch.
    exec(QStringLiteral("update ORG set SOC_SYSTEM_ID = null where ORG_ID = %1").arg(org));
    auto form = CreateForm<TPassportEditForm>();
    // SetId throws once it reaches the branch-dependent tabs.
    EXPECT_THROW(form->SetId(addPassport(org)), std::exception);
    // The 4 tabs built before the throw are the title and sections 1 to 3, the ones every branch
    // has.
    EXPECT_EQ(form->PassportEditFrame->PassportSectionPageControl->count(), 4);
}

TEST_F(PassportEditorTest, NewPassportGetsItsRowWithUuid)
{
    OrgId = addOrg(3);
    // -1 asks the editor to create a passport for the current OrgId.
    auto editor = openEditor(-1);
    TPassportEditFrame* frame = editor->PassportEditFrame;
    EXPECT_TRUE(frame->IsNew());
    const int id = frame->PassportRowId();
    EXPECT_EQ(PassportId, id);
    // Exactly one row must exist: this id, this organisation, year 2013, schema 1, and a
    // 32-character code.
    EXPECT_EQ(rows(QStringLiteral("select PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID, char_length(PASSPORT_CODE) "
                                  "from V_PASSPORT")),
              QStringList({QStringLiteral("%1|%2|2013|1|32").arg(id).arg(OrgId)}));
    EXPECT_EQ(frame->Query->field(QStringLiteral("PASSPORT_CODE")).asString().size(), 32);
    // A new passport also gets the tabs of its organisation's branch.
    EXPECT_EQ(frame->PassportSectionPageControl->count(), 13); // title, 1 to 10, 11 and 12 of branch 3
}

TEST_F(PassportEditorTest, FailedInsertOfANewPassportBuildsNoTab)
{
    OrgId = addOrg(1);
    exec(QStringLiteral("create exception NO_PASSPORT 'нельзя'"));
    // The trigger rejects every passport insert, so creating the new passport fails inside SetId.
    exec(QStringLiteral("create trigger NO_PASSPORT_BI for PASSPORTS before insert as begin exception NO_PASSPORT; end"));
    auto form = CreateForm<TPassportEditForm>();
    // This factory records any frame made. An empty list afterwards proves no tab was built.
    form->PassportEditFrame->CreateFrame = [this](const QString& cls, QWidget* page) {
        return new StubFrame(cls, page, &calls);
    };
    EXPECT_THROW(form->SetId(-1), db::EngineError);
    EXPECT_EQ(form->PassportEditFrame->PassportSectionPageControl->count(), 0);
    EXPECT_TRUE(calls.isEmpty());
    // The editor's update transaction must not be left open after the failed insert.
    EXPECT_FALSE(form->PassportEditFrame->UpdTran->active());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS")), QStringList({"0"}));
}

// How a new passport's window can end, and whether the passport stays.
TEST_F(EditorOnFramesTest, NewPassportStaysOnlyWithSaveAndExit)
{
    struct Case {
        const char* how;
        std::function<void(TPassportEditForm*)> close;
        bool kept;
        // Only a case where something was saved before closing asks this question.
        bool asks; // the question before a passport that holds something saved goes (answered Yes)
    };
    // Only the first way keeps the passport. The last saves first and keeps the window open, yet
    // closing afterwards still removes the new passport after one question.
    const QList<Case> cases = {
        {"Сохранить и выйти", [](TPassportEditForm* f) { f->SaveBtn->click(); }, true, false},
        {"Закрыть", [](TPassportEditForm* f) { f->CancelBtn->click(); }, false, false},
        {"Esc", [](TPassportEditForm* f) { f->CancelAction->trigger(); }, false, false},
        {"close box", [](TPassportEditForm* f) { f->close(); }, false, false},
        {"Сохранить изменения, then Закрыть",
         [](TPassportEditForm* f) {
             f->SaveDataBtn->click();
             EXPECT_TRUE(f->isVisible());
             f->CancelBtn->click();
         },
         false, true},
    };
    // Every question the fixture answers gets Yes, so a case that asks goes on to remove the
    // passport.
    answer = ui::mrYes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // asked is cleared per case, so the count at the end belongs to this case alone.
        asked.clear();
        OrgId = addOrg(2);
        auto editor = openEditor(-1);
        editor->show();
        const int id = editor->PassportEditFrame->PassportRowId();
        // Rows that refer to the passport, in sections, plots and their rows, and a table no frame writes.
        // (section 1's row of the indicator was made when its tab opened: it takes a value)
        exec(QStringLiteral("update S1 set POK_VAL = 'Петров П.П.' where PASSPORT_ID = %1 and ORDR = 10").arg(id));
        // The plot takes the passport's id as its key, which gives the section 7 row below a known
        // LAND_ID.
        exec(QStringLiteral("insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (%1, %1, 'Участок', 1)")
                 .arg(id));
        addRow(QStringLiteral("S7"), 11212, id, 2, QStringLiteral("POK_VAL"), QStringLiteral("'2,5'"),
               QStringLiteral("LAND_ID"), QString::number(id));
        // Branch 2's staff table; no frame writes it, so removal must reach it by the passport
        // reference alone.
        addRow(QStringLiteral("S4_EDUX"), 19102, id, 0, QStringLiteral("POST_COUNT"), QStringLiteral("3"));

        c.close(editor.get());
        EXPECT_FALSE(editor->isVisible());
        // Closing in any way must also clear the shared pointer to the active form.
        EXPECT_EQ(ActivePassportForm, nullptr);
        // Destroying the form runs whatever the editor does when it goes, before the rows are
        // counted.
        editor.reset();
        const QMap<QString, int> counts = rowCounts(id);
        if (c.kept) {
            EXPECT_EQ(counts.value(QStringLiteral("PASSPORTS")), 1);
            EXPECT_GE(counts.value(QStringLiteral("S7")), 1);
            EXPECT_GE(counts.value(QStringLiteral("S4_EDUX")), 1);
        } else {
            // On failure, prints the names of the tables that still hold rows.
            EXPECT_EQ(total(counts), 0) << QStringList(counts.keys()).join(' ').toStdString();
        }
        EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
    }
}

TEST_F(EditorOnFramesTest, ClosingAnExistingPassportKeepsIt)
{
    const int passport = addPassport(addOrg(1));
    auto editor = openEditor(passport);
    editor->show();
    editor->CancelBtn->click();
    editor.reset();
    // Cancel on a passport that already existed must not remove it.
    EXPECT_EQ(rowCounts(passport).value(QStringLiteral("PASSPORTS")), 1);
}

// Section 5 is saved; section 1's posted row waits in its own transaction until the
// editor goes, and its unposted edit is lost.
TEST_F(EditorOnFramesTest, SavingATabLeavesTheOtherTabsAlone)
{
    const int passport = addPassport(addOrg(1));
    // Rows start as null, so any value found later was written by the editor.
    addRow(QStringLiteral("S1"), 7358, passport, 4, QStringLiteral("POK_VAL"), QStringLiteral("null"));
    addRow(QStringLiteral("S1"), 7358, passport, 10, QStringLiteral("POK_VAL"), QStringLiteral("null"));
    addRow(QStringLiteral("S5"), 8702, passport, 4, QStringLiteral("SPEND_RF"), QStringLiteral("null"));
    auto editor = openEditor(passport);
    TPassportEditFrame* frame = editor->PassportEditFrame;
    // Guards the index 5 used below; if the tab order moved, the test would edit the wrong
    // section.
    ASSERT_EQ(frame->PassportSectionPageControl->tabText(5),
              QStringLiteral("Раздел 5: Расходование средств по источникам финансирования"));

    // This edit is posted, so it sits in section 1's transaction but is not committed.
    db::Dataset* s1 = frame->TabFrames(1).at(0)->Query;
    ASSERT_TRUE(s1->locate(QStringLiteral("ORDR"), {10}));
    s1->edit();
    s1->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("Иванов И.И."));
    s1->post();
    ASSERT_TRUE(s1->locate(QStringLiteral("ORDR"), {4}));
    // This edit is never posted, so it stays only in the dataset.
    s1->edit();
    s1->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("Минобразования"));

    // Making section 5 the active tab decides which tab the save button writes.
    frame->PassportSectionPageControl->setCurrentIndex(5);
    db::Dataset* s5 = frame->TabFrames(5).at(0)->Query;
    ASSERT_TRUE(s5->locate(QStringLiteral("ORDR"), {4}));
    s5->edit();
    s5->field(QStringLiteral("SPEND_RF")).setAsString(QStringLiteral("12,5"));
    editor->SaveDataBtn->click();

    const QString s5Value = QStringLiteral("select SPEND_RF from S5 where PASSPORT_ID = %1 and ORDR = 4").arg(passport);
    const QString s1Values =
        QStringLiteral("select ORDR, coalesce(POK_VAL, '-') from S1 where PASSPORT_ID = %1 and ORDR in (4, 10) order by ORDR")
            .arg(passport);
    // The typed "12,5" is stored as the number 12.5.
    EXPECT_EQ(rows(s5Value), QStringList({"12.5"}));
    // Saving section 5 wrote nothing of section 1: both of its rows are still null.
    EXPECT_EQ(rows(s1Values), QStringList({"4|-", "10|-"}));
    // Destroying the editor commits section 1's posted row but drops the unposted edit, so ORDR 4
    // stays null.
    editor.reset();
    EXPECT_EQ(rows(s1Values), QStringList({"4|-", "10|Иванов И.И."}));
}

// A value the database would refuse does not hold the window: closing without
// saving drops it at once, with no message; a value saved before stays saved.
TEST_F(EditorOnFramesTest, ClosingDropsAValueTheDatabaseWouldRefuse)
{
    exec(QStringLiteral("create exception E_SPEND 'Не больше 100'"));
    // The trigger rejects any section 5 value above 100 when the row is updated.
    exec(QStringLiteral("create trigger T_SPEND_LIMIT for S5 before update as begin "
                        "if (new.SPEND_RF > 100) then exception E_SPEND; end"));
    const QList<QPair<const char*, std::function<void(TPassportEditForm*)>>> closes = {
        {"Закрыть", [](TPassportEditForm* f) { f->CancelBtn->click(); }},
        {"Esc", [](TPassportEditForm* f) { f->CancelAction->trigger(); }},
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        const int passport = addPassport(addOrg(1));
        addRow(QStringLiteral("S5"), 8702, passport, 4, QStringLiteral("SPEND_RF"), QStringLiteral("null"));
        addRow(QStringLiteral("S5"), 8702, passport, 5, QStringLiteral("SPEND_RF"), QStringLiteral("null"));
        auto editor = openEditor(passport);
        editor->show();
        TPassportEditFrame* frame = editor->PassportEditFrame;
        frame->PassportSectionPageControl->setCurrentIndex(5);
        db::Dataset* s5 = frame->TabFrames(5).at(0)->Query;
        const auto typeAt = [&](int ordr, const char* value) {
            ASSERT_TRUE(s5->locate(QStringLiteral("ORDR"), {ordr}));
            s5->edit();
            s5->field(QStringLiteral("SPEND_RF")).setAsString(QString::fromUtf8(value));
        };
        const QString stored = QStringLiteral("select ORDR, coalesce(SPEND_RF, '-') from S5 where PASSPORT_ID = %1 "
                                              "and ORDR in (4, 5) order by ORDR")
                                   .arg(passport);
        // ORDR 5 gets a value the trigger accepts, and it is saved before the refused value is
        // typed.
        typeAt(5, "12,5");
        editor->SaveDataBtn->click();
        // 101 stays pending in the dataset; it is never saved.
        typeAt(4, "101");
        // Clears asked so that only what closing asks is counted.
        asked.clear();

        close(editor.get());
        EXPECT_TRUE(asked.isEmpty()) << (asked.isEmpty() ? "" : asked[0].text.toStdString());
        EXPECT_FALSE(editor->isVisible());
        editor.reset();
        // ORDR 4 never reached the database, and ORDR 5 keeps the value saved before.
        EXPECT_EQ(rows(stored), QStringList({"4|-", "5|12.50"}));
    }
}

TEST_F(PassportEditorTest, SaveOnATabWithTwoFramesSavesTheUpperFirst)
{
    auto editor = stubEditor(addPassport(addOrg(2)));
    QTabWidget* pages = editor->PassportEditFrame->PassportSectionPageControl;
    // Branch 2's last tab is section 13, the schools' tab with two frames.
    pages->setCurrentIndex(pages->count() - 1); // tab 13
    calls.clear();
    editor->PassportEditFrame->SaveData();
    // The upper frame is saved before the lower one.
    EXPECT_EQ(calls, QStringList({"S13_EDUX_1 Save", "S13_EDUX_2 Save"}));
}

// Copies of every table that refers to a passport, for comparing two passports:
// the rows without their keys, passport and plot references.
QStringList sectionContents(const QStringList& tables, int passport,
                            const std::function<QStringList(const QString&)>& rowsOf)
{
    QStringList out;
    for (const QString& table : tables) {
        // The passport rows themselves differ by design, so their header fields are compared on
        // their own.
        if (table == QLatin1String("PASSPORTS"))
            continue;
        // Reads the table's column names from the Firebird system table, in their declared order.
        QStringList columns = rowsOf(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                                    "where RDB$RELATION_NAME = '%1' order by RDB$FIELD_POSITION")
                                         .arg(table));
        // Drops the table's own key, e.g. S5_ID for S5, since a copy gets new keys.
        columns.removeAll(table + QStringLiteral("_ID"));
        // References to the passport, plot and building differ between original and copy, so they
        // are left out along with POK_NAME.
        for (const char* c : {"PASSPORT_ID", "LAND_ID", "BUILDING_ID", "POK_NAME"})
            columns.removeAll(QString::fromLatin1(c));
        // Ordering by every remaining column makes two passports' rows line up whatever order they
        // were inserted in. Each row is prefixed with its table, e.g. "LANDS:Участок 1|1".
        for (const QString& r : rowsOf(QStringLiteral("select %1 from %2 where PASSPORT_ID = %3 order by %1")
                                           .arg(columns.join(QStringLiteral(", ")), table)
                                           .arg(passport)))
            out << table + QLatin1Char(':') + r;
    }
    return out;
}

TEST_F(EditorOnFramesTest, CopyToTheNextYear)
{
    const int org = addOrg(4);
    const int passport = addPassport(org);
    // A second passport of the same branch, which the copy must leave alone.
    const int other = addPassport(addOrg(4));
    addRow(QStringLiteral("S1"), 7358, passport, 10, QStringLiteral("POK_VAL"), QStringLiteral("'Иванов И.И.'"));
    addRow(QStringLiteral("S5"), 8702, passport, 4, QStringLiteral("SPEND_RF"), QStringLiteral("7.5"));
    // The fixed plot key 900 lets the section 7 row below refer to the plot.
    exec(QStringLiteral("insert into LANDS (LAND_ID, PASSPORT_ID, LAND_NAME, ORDR) values (900, %1, 'Участок 1', 1)")
             .arg(passport));
    addRow(QStringLiteral("S7"), 11212, passport, 2, QStringLiteral("POK_VAL"), QStringLiteral("'2,5'"),
           QStringLiteral("LAND_ID"), QStringLiteral("900"));
    addRow(QStringLiteral("S5"), 8702, other, 4, QStringLiteral("SPEND_RF"), QStringLiteral("1"));

    auto editor = openEditor(passport);
    editor->CloneActionExecute();
    // No section may be reported as failed, and no log lines may be written.
    EXPECT_TRUE(editor->PassportEditFrame->CloneFailures().isEmpty());
    editor.reset();
    EXPECT_EQ(logLines(), QStringList());

    // Exactly one passport of the organisation exists for 2014: the copy.
    const QStringList copies = rows(QStringLiteral(
        "select PASSPORT_ID from PASSPORTS where ORG_ID = %1 and PRESENT_YEAR = 2014").arg(org));
    ASSERT_EQ(copies.size(), 1);
    const int copy = copies[0].toInt();
    const QString header = QStringLiteral("select ORG_ID, PRESENT_YEAR, coalesce(cast(PRESENT_DATE as varchar(10)), '-'), SCHEMA_ID, "
                                          "REG_PASP_HOLDER_ID, PASSPORT_CODE from V_PASSPORT where PASSPORT_ID = %1");
    const QStringList original = rows(header.arg(passport)), copied = rows(header.arg(copy));
    ASSERT_EQ(copied.size(), 1);
    // The copy keeps the organisation, schema and holder, moves to 2014, and has no date.
    EXPECT_EQ(copied[0].section('|', 0, 4), QStringLiteral("%1|2014|-|1|3").arg(org));
    EXPECT_EQ(original[0].section('|', 0, 4), QStringLiteral("%1|2013|2013-03-01|1|3").arg(org));
    // The copy gets a fresh 32-character code, not the original's.
    EXPECT_EQ(copied[0].section('|', 5).size(), 32);
    EXPECT_NE(copied[0].section('|', 5), original[0].section('|', 5));

    auto rowsOf = [this](const QString& sql) { return rows(sql); };
    const QStringList tables = passportTables();
    const QStringList before = sectionContents(tables, passport, rowsOf);
    const QStringList after = sectionContents(tables, copy, rowsOf);
    // The exact comparison checks order too; the loops below name each row missing on either side.
    EXPECT_EQ(after, before);
    for (const QString& r : before)
        if (!after.contains(r))
            ADD_FAILURE() << "not copied: " << r.toStdString();
    for (const QString& r : after)
        if (!before.contains(r))
            ADD_FAILURE() << "not in the original: " << r.toStdString();
    // These checks prove the compared lists really hold the seeded rows, so equality is not just
    // two empty lists.
    EXPECT_EQ(before.filter(QStringLiteral("Иванов И.И.")).size(), 1);
    EXPECT_EQ(before.filter(QStringLiteral("S5:")).filter(QStringLiteral("|7.5|")).size(), 1);
    EXPECT_EQ(before.filter(QStringLiteral("LANDS:")), QStringList({"LANDS:Участок 1|1"}));
    // The copy's plot rows hang on the copy's plot.
    EXPECT_EQ(rows(QStringLiteral("select s.POK_VAL from S7 s join LANDS l on l.LAND_ID = s.LAND_ID "
                                  "where s.PASSPORT_ID = %1 and l.PASSPORT_ID = %1 and s.ORDR = 2")
                       .arg(copy)),
              QStringList({"2,5"}));
    // The other passport's value is still 1.
    EXPECT_EQ(rows(QStringLiteral("select SPEND_RF from S5 where PASSPORT_ID = %1 and ORDR = 4").arg(other)),
              QStringList({"1"}));
}

TEST_F(PassportEditorTest, CopyGoesOnPastAFailingSectionAndStopsWithoutItsRow)
{
    auto editor = stubEditor(addPassport(addOrg(5)), [](StubFrame* f) {
        // Only section 5 throws when copied.
        f->failClone = f->GetSectionName() == QLatin1String("S5");
    });
    calls.clear();
    // The failure is reported only after the copy is done, as a single TSaveError naming the
    // failed sections.
    try {
        editor->CloneActionExecute();
        ADD_FAILURE() << "the failed section was not reported";
    } catch (const TSaveError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Не скопированы разделы: S5."));
    }
    const int copy = rows(QStringLiteral("select PASSPORT_ID from PASSPORTS where PRESENT_YEAR = 2014"))[0].toInt();
    // Every section frame was asked to copy exactly once, including the ones after S5.
    EXPECT_EQ(calls.size(), editor->PassportEditFrame->SectionFrames().size());
    // S11_FKS is branch 5's last section, so the copy went past the failing one to the end.
    EXPECT_EQ(calls.last(), QStringLiteral("S11_FKS Clone %1").arg(copy));
    // The error text is logged together with the failed step and its section.
    EXPECT_TRUE(logLines().contains(QStringLiteral("сбой копирования (Clone S5)")));
    EXPECT_EQ(editor->PassportEditFrame->ClonedPassportId(), copy);
    EXPECT_EQ(editor->PassportEditFrame->CloneFailures(), QStringList({"S5"}));

    // Without the copy's row no section is copied and the error reaches the caller.
    exec(QStringLiteral("create exception NO_PASSPORT 'нельзя'"));
    // Now the copy's own passport row cannot be inserted.
    exec(QStringLiteral("create trigger NO_PASSPORT_BI for PASSPORTS before insert as begin exception NO_PASSPORT; end"));
    db::dropStatements(Data->Db); // the metadata changed: the kept statements go
    calls.clear();
    // The engine error reaches the caller, before any section is asked.
    EXPECT_THROW(editor->CloneActionExecute(), db::EngineError);
    EXPECT_TRUE(calls.isEmpty());
    // A failed copy resets the copied id to -1 instead of keeping the previous copy's id.
    EXPECT_EQ(editor->PassportEditFrame->ClonedPassportId(), -1);
    // Only the original and the first copy exist.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS")), QStringList({"2"}));
}

TEST_F(EditorOnFramesTest, DeleteRemovesEveryRowOfThePassportAndNothingElse)
{
    // Two passports with the same contents, so a delete that reached too far would show in the
    // other one's counts.
    const int doomed = fullPassport(), kept = fullPassport();
    const QMap<QString, int> keptBefore = rowCounts(kept);
    // Guards that the staff table really has a row to delete.
    EXPECT_GE(rowCounts(doomed).value(QStringLiteral("S4_HEAL")), 1);

    // The editor lives only for this statement, so it is gone before the counts are read.
    openEditor(doomed)->PassportEditFrame->DeleteRecord();

    EXPECT_EQ(total(rowCounts(doomed)), 0);
    EXPECT_EQ(rowCounts(kept), keptBefore);
    // No plot is left without its passport.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LANDS l where not exists "
                                  "(select 1 from PASSPORTS p where p.PASSPORT_ID = l.PASSPORT_ID)")),
              QStringList({"0"}));
}

TEST_F(EditorOnFramesTest, AFailingDeleteLeavesThePassportWhole)
{
    const int passport = fullPassport();
    exec(QStringLiteral("create exception NO_DELETE 'удаление запрещено'"));
    // Section 5's rows cannot be deleted, so the delete fails partway through the passport's
    // tables.
    exec(QStringLiteral("create trigger S5_NO_DELETE for S5 before delete as begin exception NO_DELETE; end"));
    auto editor = openEditor(passport);
    const QMap<QString, int> before = rowCounts(passport);
    ASSERT_GE(before.value(QStringLiteral("S5")), 1);
    try {
        editor->PassportEditFrame->DeleteRecord();
        // FAIL ends the test if the delete goes through.
        FAIL() << "the delete did not fail";
    } catch (const db::EngineError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("удаление запрещено")));
    }
    editor.reset();
    // Rows deleted before the failure are back: the passport is removed whole or not at all.
    EXPECT_EQ(rowCounts(passport), before);
    // The engine's message is also written to the log.
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("удаление запрещено")));
}

TEST_F(PassportEditorTest, IsValidAsksTheTitleAndSection2AndAccumulates)
{
    auto editor = stubEditor(addPassport(addOrg(1)), [](StubFrame* f) {
        f->valid = false; // only S0 and S2 count
        f->messages = QStringLiteral("Нет данных ") + f->GetSectionName() + QStringLiteral("\n\r");
    });
    TPassportEditFrame* frame = editor->PassportEditFrame;
    // Each failing section's messages follow a heading with its name.
    const QString once = QStringLiteral("Титульный раздел:\n\rНет данных S0\n\rРаздел 2:\n\rНет данных S2\n\r");
    EXPECT_FALSE(frame->IsValid());
    EXPECT_EQ(frame->CheckMessages(), once);
    // A second check appends its messages to the first instead of replacing them.
    EXPECT_FALSE(frame->IsValid());
    EXPECT_EQ(frame->CheckMessages(), once + once);

    auto valid = stubEditor(addPassport(addOrg(1)), [](StubFrame* f) {
        // Only section 1 is incomplete, and it is not consulted, so the passport is valid with no
        // messages.
        f->valid = f->GetSectionName() != QLatin1String("S1");
    });
    EXPECT_TRUE(valid->PassportEditFrame->IsValid());
    EXPECT_TRUE(valid->PassportEditFrame->CheckMessages().isEmpty());
}

} // namespace
