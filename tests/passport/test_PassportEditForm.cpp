// The passport window and the main window's passport actions: the footer, the
// open window, Enter as Tab, the tab order of the footer, and new and edit from
// the main window.
#include "EditorFixture.h"

#include "core/MainFormFactory.h"
#include "core/PassportsListFrameUnit.h"
#include "core/SelectSocSystemUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/PassportModule.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"
#include "platform/ui/TitleLayout.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class PassportEditFormTest : public EditorFixture {
protected:
    static void enter(QWidget* w)
    {
        // The event carries the "\r" text as well as the key code, so a handler that checks either
        // one sees Return. sendEvent delivers it synchronously, so its effect can be checked on
        // the very next line.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(w, &press);
    }
};

TEST_F(PassportEditFormTest, FooterActionsAndCaption)
{
    auto form = openEditor(addPassport(addOrg(1)));
    QStringList footer;
    // Buttons are collected in layout order, so the expected list checks their order as well as
    // their captions. Layout items that are not push buttons, such as spacers, are skipped.
    auto* layout = form->Footer->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(layout->itemAt(i)->widget()))
            footer << b->text();
    EXPECT_EQ(footer, QStringList({"Сохранить изменения", "Сохранить и выйти", "Закрыть"}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Паспорт организации"));
    // This minimum size is the one the smallest-size test below works from.
    EXPECT_EQ(form->minimumSize(), QSize(820, 545));
    EXPECT_EQ(form->CloneAction->text(), QStringLiteral("Копия паспорта"));
    EXPECT_EQ(form->CloneAction->statusTip(), QStringLiteral("Копировать данные паспорта на следующий года"));
    EXPECT_EQ(form->ExportAction->text(), QStringLiteral("Экспорт данных"));
    EXPECT_EQ(form->SaveAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

TEST_F(PassportEditFormTest, ActivePassportFormIsTheOpenWindow)
{
    const int passport = addPassport(addOrg(1));
    {
        // The editor is opened but never shown. Leaving this inner scope destroys it, and the
        // global must then be null, which the next check asserts.
        auto hidden = openEditor(passport);
        EXPECT_EQ(ActivePassportForm, hidden.get());
    }
    EXPECT_EQ(ActivePassportForm, nullptr);
    auto form = openEditor(passport);
    // This time the window is shown, so "save and exit" closes a visible window. The global must
    // be null afterwards even though the form object still exists.
    form->show();
    form->SaveBtn->click();
    EXPECT_EQ(ActivePassportForm, nullptr);
}

// At the window's smallest size every tab's frames lie one under the other (the
// schools' lower grid with its tool bar and caption below the upper grid), and no
// title of a section grid cuts a word.
TEST_F(PassportEditFormTest, AtTheSmallestSizeFramesDoNotOverlapAndTitlesKeepTheirWords)
{
    // Several branches are run because the set of tabs depends on the organisation's branch; the
    // new-passport test below counts 14 tabs for one branch.
    for (int branch : {1, 2, 5}) {
        SCOPED_TRACE(branch);
        // The editor as the window of 820 x 545 holds it, below the caption and above the footer.
        TPassportEditFrame editor;
        editor.resize(816, 507);
        editor.show();
        editor.Open(addPassport(addOrg(branch)));
        QTabWidget* pages = editor.PassportSectionPageControl;
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            // Processing events lets the newly current page lay out its frames before geometries
            // and column widths are read.
            QApplication::processEvents();
            const QList<TBaseFrame*> frames = editor.TabFrames(i);
            // Only tabs with two frames have a stacking rule. QRect::bottom() is top + height - 1,
            // so an upper frame at top 0 with height 200 has bottom 199, and the lower frame must
            // start at 200 or below.
            if (frames.size() == 2)
                EXPECT_GE(frames[1]->geometry().top(), frames[0]->geometry().bottom() + 1) << pages->tabText(i).toStdString();
            for (TBaseFrame* frame : frames)
                for (ui::DataGrid* grid : frame->findChildren<ui::DataGrid*>()) {
                    const QFontMetrics fm(grid->view()->horizontalHeader()->font());
                    QList<int> shown;
                    QStringList titles;
                    // Hidden columns are dropped so that titles[k] belongs to view column
                    // shown[k]. That mapping is how cell.column is turned back into a view column
                    // below.
                    for (int c = 0; c < grid->columnCount(); ++c)
                        if (!grid->view()->isColumnHidden(c)) {
                            shown << c;
                            titles << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                        }
                    // Every title level that stands over one column alone.
                    for (const ui::TitleCell& cell : ui::buildTitleLayout(titles).cells) {
                        // Cells spanning several columns share their width among those columns and
                        // are not checked.
                        if (cell.columnSpan != 1)
                            continue;
                        // Splitting on spaces checks words rather than whole titles, so a title
                        // may wrap but no word may be cut. Each word needs a 4-pixel margin: a
                        // word 56 pixels wide needs a column of at least 60.
                        for (const QString& word : cell.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                            EXPECT_GE(grid->view()->columnWidth(shown[cell.column]), fm.horizontalAdvance(word) + 4)
                                << pages->tabText(i).toStdString() << ": " << word.toStdString();
                    }
                }
        }
    }
}

TEST_F(PassportEditFormTest, FooterButtonsAreInTheTabOrderOnTheTitleTabOnly)
{
    auto form = openEditor(addPassport(addOrg(1)));
    QTabWidget* pages = form->PassportEditFrame->PassportSectionPageControl;
    // Tab 0 is the title tab. Moving to tab 3 and back checks that the focus policy follows the
    // current tab both ways: StrongFocus keeps the buttons in the Tab chain, while ClickFocus
    // leaves them reachable by mouse only.
    EXPECT_EQ(form->SaveBtn->focusPolicy(), Qt::StrongFocus);
    pages->setCurrentIndex(3);
    EXPECT_EQ(form->SaveBtn->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(form->CancelBtn->focusPolicy(), Qt::ClickFocus);
    pages->setCurrentIndex(0);
    EXPECT_EQ(form->CancelBtn->focusPolicy(), Qt::StrongFocus);
}

TEST_F(PassportEditFormTest, EnterMovesToTheNextControlAndPressesButtons)
{
    auto form = openEditor(addPassport(addOrg(1)));
    QWidget* title = form->PassportEditFrame->TabFrames(0).at(0);
    auto* first = new QLineEdit(title);
    // Qt's default focus chain follows creation order, so second comes right after first. It is
    // moved down only so the two do not overlap.
    auto* second = new QLineEdit(title);
    second->move(0, 30);
    form->show();
    // The window is shown and activated before focusing. The ASSERT stops the test if first did
    // not take focus, since the Enter check would then mean nothing.
    QApplication::setActiveWindow(form.get());
    first->setFocus();
    ASSERT_EQ(form->focusWidget(), first);
    enter(first);
    EXPECT_EQ(form->focusWidget(), second);

    int saves = 0;
    // The counter shows that Enter on a focused button presses it exactly once. The window must
    // still be open after this button.
    QObject::connect(form->SaveDataBtn, &QPushButton::clicked, [&] { ++saves; });
    form->SaveDataBtn->setFocus();
    enter(form->SaveDataBtn);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(form->isVisible());
}

class MainWindowPassportTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        RegisterPassportModule();
    }
    void TearDown() override
    {
        // The main window is destroyed before the base teardown, so it goes while the fixture's
        // state still exists.
        main.reset();
        EditorFixture::TearDown();
    }
    void openMain()
    {
        // The factory's result is cast to TMainForm. FormActivate is called by hand after show.
        main.reset(static_cast<TMainForm*>(CreateMainForm()));
        main->show();
        main->FormActivate();
    }
    // Chooses the branch in the social-system chooser; the passport window is given to onEditor.
    void driveNewPassport(const QString& branch, const std::function<void(TPassportEditForm*)>& onEditor)
    {
        // The driver replaces modal execution. In the chooser, the branch is picked by its text
        // and the first footer button is clicked. An editor window is counted and handed to
        // onEditor, and any other dialog returns Cancel. branch and onEditor are captured by copy,
        // so they outlive this call. If findText finds nothing it returns -1, which clears the
        // selection.
        ui::DialogSeam::setModalDriver([=, this](QDialog* d) {
            if (auto* chooser = qobject_cast<TSelectSocSystemForm*>(d)) {
                chooser->SocSystemLookup->setCurrentIndex(chooser->SocSystemLookup->findText(branch));
                chooser->JvFooterBtn1->click();
                return ui::ModalResult(d);
            }
            if (auto* editor = qobject_cast<TPassportEditForm*>(d)) {
                ++editorsShown;
                onEditor(editor);
                return ui::ModalResult(d);
            }
            return int(ui::mrCancel);
        });
    }
    std::unique_ptr<TMainForm> main;
    // Counts the editor windows the driver saw; it stays 0 when creation fails before a window
    // opens.
    int editorsShown = 0;
};

TEST_F(MainWindowPassportTest, NewPassportOpensItsTabsAndStaysWithSaveAndExit)
{
    openMain();
    int tabs = 0;
    driveNewPassport(QStringLiteral("Образование"), [&](TPassportEditForm* editor) {
        tabs = editor->PassportEditFrame->PassportSectionPageControl->count();
        editor->SaveBtn->click();
    });
    main->NewPassportAction->trigger();
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(tabs, 14); // title, 1 to 10, 11 to 13 of education
    // The join links the passport to its organisation, whose social system is expected to be 2 for
    // this branch, with year 2013. A single row means exactly one passport was created.
    EXPECT_EQ(rows(QStringLiteral("select o.SOC_SYSTEM_ID, p.PRESENT_YEAR from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID")),
              QStringList({"2|2013"}));
    EXPECT_EQ(main->PassportsFrame->PassportMemTable->recordCount(), 1);
    // Save and exit must close the window without asking anything.
    EXPECT_TRUE(asked.isEmpty());
}

// After "Сохранить изменения" the window asks before the passport goes; Yes deletes it.
TEST_F(MainWindowPassportTest, NewPassportClosedWithCloseIsDeletedAgain)
{
    openMain();
    // The answer to the closing question is set before the action runs, so the question is
    // answered Yes.
    answer = ui::mrYes;
    driveNewPassport(QStringLiteral("Культура"), [](TPassportEditForm* editor) {
        editor->SaveDataBtn->click();
        editor->CancelBtn->click();
    });
    main->NewPassportAction->trigger();
    EXPECT_EQ(editorsShown, 1);
    // No rows for the passport may remain in any counted table, in addition to the passport row
    // itself.
    EXPECT_EQ(total(rowCounts(PassportId)), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS")), QStringList({"0"}));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Паспорт не сохранён и будет удалён. Закрыть окно?"));
}

TEST_F(MainWindowPassportTest, FailedInsertShowsTheErrorAndNoWindow)
{
    // The trigger makes every insert into PASSPORTS fail, which drives the creation error path.
    // The exception's message is then expected inside the error text shown to the user.
    exec(QStringLiteral("create exception NO_PASSPORT 'нельзя'"));
    exec(QStringLiteral("create trigger NO_PASSPORT_BI for PASSPORTS before insert as begin exception NO_PASSPORT; end"));
    openMain();
    // The callback does nothing because creation fails before any editor should be reached.
    driveNewPassport(QStringLiteral("Образование"), [](TPassportEditForm*) {});
    main->NewPassportAction->trigger();
    EXPECT_EQ(editorsShown, 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Ошибка создания"));
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("При созданиий паспорта произошла ошибка \n\r")));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("нельзя")));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS")), QStringList({"0"}));
}

TEST_F(MainWindowPassportTest, EditOpensTheCurrentPassport)
{
    const int org = addOrg(6);
    const int passport = addPassport(org);
    openMain();
    int opened = -1;
    QString firstTab;
    // The driver handles only the editor. Editing an existing passport is expected to reach it
    // without the chooser, and any other dialog is cancelled.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        auto* editor = qobject_cast<TPassportEditForm*>(d);
        if (!editor)
            return int(ui::mrCancel);
        opened = editor->GetId();
        firstTab = editor->PassportEditFrame->PassportSectionPageControl->tabText(1);
        editor->CancelBtn->click();
        return ui::ModalResult(d);
    });
    main->EditPassportAction->trigger();
    EXPECT_EQ(opened, passport);
    // Editing also sets the global OrgId to the passport's organisation.
    EXPECT_EQ(OrgId, org);
    EXPECT_EQ(firstTab, QStringLiteral("Раздел 1: Общие показатели"));
    // Unlike a new passport, an existing one keeps its row after the window is closed with Close.
    EXPECT_EQ(rowCounts(passport).value(QStringLiteral("PASSPORTS")), 1);
}

} // namespace
