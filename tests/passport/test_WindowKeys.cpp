// Esc in the passport window: it closes an open drop-down list, calendar or cell
// editor and nothing else; the window's cancel (which deletes a new passport) runs
// only when no popup or editor is open. Keys go through the application's shortcut
// handling as a keyboard delivers them.
#include "EditorFixture.h"

#include "organisations/OrgEditFrameUnit.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/S1FrameUnit.h"
#include "passport/sections/S7FrameUnit.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

class WindowKeysTest : public EditorFixture {
protected:
    void TearDown() override
    {
        form.reset();
        EditorFixture::TearDown();
    }

    // A new passport of a health organisation, as the main window opens it.
    void openNewPassport(int branch = 1)
    {
        org = addOrg(branch);
        OrgId = org;
        form = CreateForm<TPassportEditForm>();
        form->SetId(-1);
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }
    int passports() const { return rows(QStringLiteral("select count(*) from PASSPORTS where ORG_ID = %1").arg(org)).value(0).toInt(); }
    QTabWidget* tabs() const { return form->PassportEditFrame->PassportSectionPageControl; }
    template <class F>
    F* frameOn(int tab) const
    {
        tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        for (TBaseFrame* f : form->PassportEditFrame->TabFrames(tab))
            if (auto* found = qobject_cast<F*>(f))
                return found;
        return nullptr;
    }
    static bool focusIn(QWidget* w)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == w || w->isAncestorOf(focus));
    }
    static void esc(QWidget* w)
    {
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
    }
    // Opens a grid frame's cell editor on the row of an ORDR (F2 on the value cell).
    static QWidget* openCellEditor(TFRGridBaseFrame* f, const QString& field, int ordr)
    {
        f->HideCellEditors();
        EXPECT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {ordr}));
        f->DataGrid->setSelectedField(field);
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(f->DataGrid->view(), Qt::Key_F2);
        QApplication::processEvents();
        return QApplication::focusWidget();
    }

    std::unique_ptr<TPassportEditForm> form;
    int org = 0;
};

TEST_F(WindowKeysTest, EscClosesTheOpenListCalendarOrEditorAndLeavesANewPassportInPlace)
{
    openNewPassport();
    ASSERT_EQ(passports(), 1);
    auto* title = qobject_cast<TS0Frame*>(form->PassportEditFrame->TabFrames(0).value(0));
    ASSERT_NE(title, nullptr);

    struct Case {
        const char* name;
        std::function<QWidget*()> open;    // opens the popup or editor; the widget that gets the key
        std::function<bool()> stillOpen;
    };
    QPointer<QCalendarWidget> calendar;
    QPointer<QLineEdit> gridEditor;
    const auto listCase = [&](const char* name, ui::DbLookupCombo* box) {
        return Case{name,
                    [box] {
                        box->comboBox()->setFocus();
                        box->comboBox()->showPopup();
                        QApplication::processEvents();
                        return box->comboBox()->view();
                    },
                    [box] { return box->comboBox()->view()->isVisible(); }};
    };
    const Case cases[] = {
        listCase("register holder list", title->RegPaspHolderLookup),
        listCase("ownership form list", title->OrgEditFrame->OKFSEdit),
        {"staff count editor",
         [&]() -> QWidget* {
             auto* staff = frameOn<TFRGridBaseFrame>(4);
             if (!staff)
                 return nullptr;
             staff->Query->locate(QStringLiteral("ORDR"), {7});
             staff->DataGrid->setSelectedField(QStringLiteral("POST_COUNT"));
             staff->DataGrid->view()->setFocus();
             staff->DataGrid->editCurrentCell();
             QApplication::processEvents();
             gridEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             return gridEditor;
         },
         [&] { return gridEditor && gridEditor->isVisible(); }},
        {"licence date calendar",
         [&]() -> QWidget* {
             auto* s1 = frameOn<TS1Frame>(1);
             if (!s1 || openCellEditor(s1, QStringLiteral("POK_VAL_CALC"), 3) != s1->LicDateEdit)
                 return nullptr;
             s1->LicDateEdit->showCalendar();
             QApplication::processEvents();
             calendar = s1->LicDateEdit->findChild<QCalendarWidget*>();
             return calendar ? calendar->focusWidget() ? calendar->focusWidget() : calendar.data() : nullptr;
         },
         [&] { return calendar && calendar->isVisible(); }},
        // An editor laid over a cell stays drawn there; open means it has the focus.
        {"licence date editor",
         [&]() -> QWidget* {
             auto* s1 = frameOn<TS1Frame>(1);
             return s1 ? openCellEditor(s1, QStringLiteral("POK_VAL_CALC"), 3) : nullptr;
         },
         [&] { return focusIn(frameOn<TS1Frame>(1)->LicDateEdit); }},
        {"title deed editor",
         [&]() -> QWidget* {
             auto* s7 = frameOn<TS7Frame>(7);
             if (!s7)
                 return nullptr;
             if (s7->MasterQuery->isEmpty())
                 s7->AddActionExecute();
             return openCellEditor(s7, QStringLiteral("POK_VAL_CALC"), 0);
         },
         [&] { return focusIn(frameOn<TS7Frame>(7)->TitleDeedLookup); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* target = c.open();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(c.stillOpen());
        esc(target);
        EXPECT_FALSE(c.stillOpen());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(passports(), 1);
    }

    // Nothing open: Esc is the window's cancel, and a new passport goes again,
    // after the question (it holds the land plot added above) answered Yes.
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    auto* staff = frameOn<TFRGridBaseFrame>(4);
    staff->DataGrid->view()->setFocus();
    QApplication::processEvents();
    answer = ui::mrYes;
    esc(staff->DataGrid->view());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Паспорт не сохранён и будет удалён. Закрыть окно?"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(passports(), 0);
}

// The walk that lost a clerk's work: a name typed on the title tab and saved,
// then one Esc in section 2 on a value cell without an editor. The window asks
// before the new passport goes; No (the default) keeps the window and the
// passport, Yes deletes it.
TEST_F(WindowKeysTest, EscInASectionGridAsksBeforeANewPassportWithSavedDataIsDeleted)
{
    openNewPassport(2);
    auto* title = qobject_cast<TS0Frame*>(form->PassportEditFrame->TabFrames(0).value(0));
    ASSERT_NE(title, nullptr);
    title->OrgEditFrame->NameEdit->setFocus();
    title->OrgEditFrame->NameEdit->selectAll();
    QTest::keyClicks(title->OrgEditFrame->NameEdit, QStringLiteral("School 1"));
    form->SaveDataBtn->click();
    ASSERT_TRUE(form->isVisible());
    const QString nameSql = QStringLiteral("select ORG_NAME from ORG where ORG_ID = %1").arg(org);
    ASSERT_EQ(rows(nameSql), QStringList{QStringLiteral("School 1")});

    auto* s2 = frameOn<TFRGridBaseFrame>(2);
    ASSERT_NE(s2, nullptr);
    s2->Query->first();
    s2->DataGrid->setSelectedField(QStringLiteral("POK_PLAN"));
    s2->DataGrid->view()->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(s2->DataGrid->editing());
    asked.clear();
    answer = ui::mrNo;
    esc(s2->DataGrid->view());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Паспорт не сохранён и будет удалён. Закрыть окно?"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(asked[0].icon, ui::MsgIcon::Question);
    EXPECT_EQ(asked[0].buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(asked[0].defaultAnswer, ui::mrNo);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(passports(), 1);
    EXPECT_EQ(rows(nameSql), QStringList{QStringLiteral("School 1")});

    answer = ui::mrYes;
    esc(s2->DataGrid->view());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(passports(), 0);
}

// Every way of closing a new passport's window ("Закрыть", Esc, the close box)
// asks first when the passport holds something saved or typed, and on No keeps
// the window, the passport and what was typed; with nothing in it the window
// closes and the passport goes without a question.
TEST_F(WindowKeysTest, ClosingANewPassportThatHoldsDataAsksFirstInEveryWay)
{
    struct Close {
        const char* how;
        std::function<void(TPassportEditForm*)> close;
    };
    const Close closes[] = {
        {"Закрыть", [](TPassportEditForm* f) { f->CancelBtn->click(); }},
        {"Esc", [](TPassportEditForm* f) { f->CancelAction->trigger(); }},
        {"close box", [](TPassportEditForm* f) { f->close(); }},
    };
    struct Content {
        const char* what;
        std::function<void()> fill;
        bool asks;
    };
    const auto typeName = [this] {
        auto* title = qobject_cast<TS0Frame*>(form->PassportEditFrame->TabFrames(0).value(0));
        title->OrgEditFrame->NameEdit->setFocus();
        title->OrgEditFrame->NameEdit->selectAll();
        QTest::keyClicks(title->OrgEditFrame->NameEdit, QStringLiteral("School 1"));
    };
    const Content contents[] = {
        {"nothing", [] {}, false},
        {"a name typed", typeName, true},
        {"a name saved",
         [this, typeName] {
             typeName();
             form->SaveDataBtn->click();
         },
         true},
        {"a value typed in a section grid",
         [this] {
             auto* s2 = frameOn<TFRGridBaseFrame>(2);
             s2->Query->first();
             s2->DataGrid->setSelectedField(QStringLiteral("POK_PLAN"));
             s2->DataGrid->view()->setFocus();
             QApplication::processEvents();
             QTest::keyClicks(s2->DataGrid->view(), QStringLiteral("5"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         },
         true},
        {"a row added in section 2",
         [this] {
             auto* s2 = frameOn<TFRGridBaseFrame>(2);
             s2->AddButton->click();
         },
         true},
    };
    for (const Content& content : contents) {
        for (const Close& c : closes) {
            SCOPED_TRACE(std::string(content.what) + ", " + c.how);
            openNewPassport(2);
            content.fill();
            QApplication::processEvents();
            asked.clear();
            answer = ui::mrNo;
            c.close(form.get());
            QApplication::processEvents();
            if (content.asks) {
                ASSERT_EQ(asked.size(), 1);
                EXPECT_EQ(asked[0].text, QStringLiteral("Паспорт не сохранён и будет удалён. Закрыть окно?"));
                EXPECT_EQ(asked[0].defaultAnswer, ui::mrNo);
                EXPECT_TRUE(form->isVisible());
                EXPECT_EQ(passports(), 1);
                answer = ui::mrYes;
                c.close(form.get());
                QApplication::processEvents();
                EXPECT_EQ(asked.size(), 2);
            } else {
                EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
            }
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(passports(), 0);
            form.reset();
        }
    }
}

TEST_F(WindowKeysTest, TheDeleteKeysReachTheDeleteFromEveryCellOfTheLandPlots)
{
    const int passport = addPassport(addOrg(1));
    form = openEditor(passport);
    form->show();
    QApplication::setActiveWindow(form.get());
    auto* s7 = frameOn<TS7Frame>(7);
    ASSERT_NE(s7, nullptr);
    s7->AddActionExecute();
    ASSERT_EQ(s7->MasterQuery->recordCount(), 1);
    const QString deed = QStringLiteral("select coalesce(POK_VAL, '<null>') from S7 where PASSPORT_ID = %1 and ORDR = 0").arg(passport);
    const QString before = rows(deed).value(0);
    answer = ui::mrCancel; // the plot stays: the question is what counts

    // Every cell of the list and of the rows' grid, the title deed row included.
    QList<QPair<ui::DataGrid*, int>> cells;
    for (ui::DataGrid* grid : {s7->MasterGrid, s7->DataGrid})
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c).visible)
                cells << qMakePair(grid, c);
    for (const auto& [grid, column] : cells) {
        for (int ordr : {0, 1, 3}) {
            if (grid == s7->MasterGrid && ordr != 0)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 column %2 row %3").arg(grid->objectName()).arg(column).arg(ordr).toStdString());
            s7->HideCellEditors();
            if (grid == s7->DataGrid)
                ASSERT_TRUE(s7->Query->locate(QStringLiteral("ORDR"), {ordr}));
            grid->view()->setFocus();
            grid->setSelectedColumn(column);
            QApplication::processEvents();
            asked.clear();
            QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
            QApplication::processEvents();
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Вы действительно хотите удалить")));
            // No list or editor was opened: the arrows that follow move between rows,
            // never change a value.
            EXPECT_FALSE(s7->TitleDeedLookup->comboBox()->view()->isVisible());
            EXPECT_FALSE(focusIn(s7->TitleDeedLookup));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QApplication::processEvents();
            s7->SaveData();
            EXPECT_EQ(rows(deed).value(0), before);
        }
    }
    EXPECT_EQ(s7->MasterQuery->recordCount(), 1);
}

} // namespace
