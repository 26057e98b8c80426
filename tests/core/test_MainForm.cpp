// The main window over a database copy: actions, menus and captions, the actions
// that follow the passports list, copying rows, Enter as Tab, the new-passport
// road and the delete question.
#include "DataModuleFixture.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include "core/MainFormFactory.h"
#include "core/MainFormUnit.h"
#include "core/PassportsListFrameUnit.h"
#include "core/SelectSocSystemUnit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTableView>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace {

// Fixture for the main-window tests: each test gets a data module on a copy of the database,
// freshly reset form globals, and a dialog seam that records every message request in `asked` and
// answers it with `answer`.
class MainFormTest : public DataModuleFixture {
protected:
    // The application object must exist before the data module is opened. FontInc, SchemaId,
    // UpdateMessage and MainFormExt are reset so that values set by an earlier test, such as an
    // UpdateMessage or a ShowPassportEditor stub, do not reach the next form.
    void SetUp() override
    {
        testing_support::ensureApplication("test_MainForm");
        DataModuleFixture::SetUp();
        data = dataModuleOnCopy();
        FontInc = 0;
        SchemaId = 1;
        UpdateMessage.clear();
        MainFormExt = MainFormExtensions();
        ui::DialogSeam::reset();
        // Every message box goes through this answerer instead of the screen. The request is
        // appended to `asked` and `answer` is returned, so a test can change `answer` before it
        // triggers an action, as the delete test does with mrCancel.
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
            asked << r;
            return answer;
        });
    }
    // The form is destroyed first, while the data module it uses is still alive. Only then is the
    // module released and the global Data pointer cleared, so the next test never finds a pointer
    // to a destroyed module.
    void TearDown() override
    {
        form.reset();
        ui::DialogSeam::reset();
        MainFormExt = MainFormExtensions();
        data.reset();
        Data = nullptr;
    }

    // `reset` replaces any form from an earlier call, which the update-icon test relies on when it
    // opens one form per case. FormActivate is called directly so the form's activation work has
    // run before the test looks at the form.
    void openForm()
    {
        form.reset(static_cast<TMainForm*>(CreateMainForm()));
        form->show();
        form->FormActivate();
    }
    // Inserts IDs 1..n into both ORG and PASSPORTS, with passport i belonging to organisation i,
    // year 2012 and schema 1. The INN is the digits with i appended, so i = 3 gives 7700000003.
    // Rows added after openForm appear only after a refresh.
    void addPassports(int n)
    {
        for (int i = 1; i <= n; ++i) {
            exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, INN) values "
                                "(%1, 'Организация %1', 1, 1, 770000000%1)").arg(i));
            exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values "
                                "(%1, %1, 2012, 1)").arg(i));
        }
    }
    // These eight actions need at least one passport in the list. They must all be disabled on an
    // empty list and all enabled once rows exist.
    QList<QAction*> passportActions() const
    {
        return {form->CopyAction,          form->SelectAllAction,     form->ExportAction,    form->EditPassportAction,
                form->DeletePassportAction, form->ClonePassportAction, form->ExportXLSAction, form->ExportPDFAction};
    }

    std::unique_ptr<TData> data;
    std::unique_ptr<TMainForm> form;
    QList<ui::DialogRequest> asked;
    // Returned by the message answerer for every request. It defaults to mrOk, and a test sets it
    // before the action whose question it answers.
    int answer = ui::mrOk;
};

TEST_F(MainFormTest, ActionsHaveTheirCaptionsHintsAndShortcuts)
{
    openForm();
    struct Case {
        const char* name;
        const char* caption;
        const char* hint;
        QKeySequence shortcut;
    };
    // An empty `{}` shortcut means the action must have no shortcut. Hint texts are compared
    // exactly, including the double space and the trailing spaces.
    const QList<Case> cases = {
        {"ImportAction", "Импорт паспортов", "Импорт паспортов организаций", {}},
        {"ExportAction", "Экспорт паспортов", "Экспорт паспортов  организаций", {}},
        {"CopyAction", "Копировать", "Копировать выделенную строку в буфер обмена", QKeySequence("Ctrl+C")},
        {"SelectAllAction", "Выделить все", "Выделить все", QKeySequence("Ctrl+A")},
        {"RefreshAction", "Обновить", "Обновить список паспортов", QKeySequence("F5")},
        {"NewPassportAction", "Новый паспорт...", "Создание нового паспорта организации", QKeySequence("Ins")},
        {"EditPassportAction", "Редактировать паспорт...", "Редактирование паспорта организации", QKeySequence("F2")},
        {"DeletePassportAction", "Удалить паспорт...", "Удалить паспорт организации", QKeySequence("Del")},
        {"ClonePassportAction", "Скопировать на следующий год", "Скопировать данные в паспорт на следующий год",
         QKeySequence("Shift+C")},
        {"ExportXLSAction", "Паспорт в формате MS Excel", "Экспорт данных паспорта в формате MS Excel 97/2000/XP ", {}},
        {"AboutHotKeyAction", "Функциональные клавиши ", "Используемые в программе функциональные клавиши", {}},
        {"OKTMOViewAction", "Классификатор ОКТМО", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Actions are looked up by object name. Because ASSERT_NE returns from the test function,
        // a missing action ends the whole test, not just this case.
        auto* a = form->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(a->shortcut(), c.shortcut);
    }
    // Counts every QAction child whose object name ends in "Action", including the ones not in the
    // table. The total must be exactly 29.
    int actions = 0;
    for (QAction* a : form->findChildren<QAction*>())
        if (a->objectName().endsWith(QLatin1String("Action")))
            ++actions;
    EXPECT_EQ(actions, 29);
    // The action exists but must stay hidden.
    EXPECT_FALSE(form->ExportAndUploadAction->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tessaro"));
    EXPECT_EQ(form->ExportAsButton->text(), QStringLiteral("Экспорт паспорта "));
}

TEST_F(MainFormTest, MenusShowTheirEntries)
{
    openForm();
    QStringList titles;
    for (QAction* a : form->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"Файл", "Правка", "Паспорта", "Справочники", "Справка"}));
    // Renders a menu as text: "-" for a separator, the caption for a visible action and "(hidden)"
    // for an invisible one. This lets a hidden entry's position be checked without depending on
    // its caption.
    auto entries = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->isVisible() ? a->text() : QStringLiteral("(hidden)"));
        return out;
    };
    // Top-level menus are taken by position, matching the titles checked above: 0 is Файл, 1 is
    // Правка and 3 is Справочники.
    const QList<QAction*> menus = form->menuBar()->actions();
    EXPECT_EQ(entries(menus[0]->menu()),
              QStringList({"Импорт паспортов", "Экспорт паспортов", "(hidden)", "-", "Выход"}));
    EXPECT_EQ(entries(menus[1]->menu()),
              QStringList({"Копировать", "Отметить все", "Снять отметку со всех", "Обновить", "-",
                           "Параметры таблицы...", "-", "Настройки системы..."}));
    // The count of seven includes separators and hidden entries.
    EXPECT_EQ(entries(menus[3]->menu()).size(), 7); // ОКОПФ has no entry
    EXPECT_FALSE(entries(menus[3]->menu()).contains(QStringLiteral("Классификатор ОКОПФ")));
    EXPECT_EQ(entries(form->PopupMenu),
              QStringList({"Новый паспорт...", "Редактировать паспорт...", "Удалить паспорт...",
                           "Скопировать на следующий год", "-", "Копировать", "Обновить", "Отметить все",
                           "Снять отметку со всех", "-", "Параметры таблицы..."}));
    // The passports grid must use the form's PopupMenu as its context menu, not a copy of it.
    EXPECT_EQ(form->PassportsFrame->PassportsGrid->contextMenu(), form->PopupMenu);
}

TEST_F(MainFormTest, PassportActionsFollowTheList)
{
    openForm();
    for (QAction* a : passportActions())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {form->NewPassportAction, form->ImportAction, form->RefreshAction, form->OKTMOViewAction,
                       form->DeSelectAllAction, form->ClonePassportsNoSelAction, form->EditGridParamAction})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // StatusPanel2 reports the total number of passports and the number left after filtering; on
    // an empty database both are 0.
    EXPECT_EQ(form->StatusPanel2->text(), QStringLiteral("Всего паспортов: 0 после фильтрации: 0"));

    addPassports(2);
    // The rows were inserted behind the form's back, so only the refresh makes the list see them
    // and enable the passport actions.
    form->RefreshAction->trigger();
    for (QAction* a : passportActions())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(form->StatusPanel2->text(), QStringLiteral("Всего паспортов: 2 после фильтрации: 2"));

    // Deleting every passport and refreshing must take the actions back to disabled.
    exec(QStringLiteral("delete from PASSPORTS"));
    form->RefreshAction->trigger();
    for (QAction* a : passportActions())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MainFormTest, CopyPutsTheSelectedRowsOnTheClipboard)
{
    addPassports(4);
    openForm();
    ui::DataGrid* grid = form->PassportsFrame->PassportsGrid;
    // PASSPORT_CODE is hidden, so the expected lines below carry only the columns that remain
    // visible.
    grid->setColumnVisible(grid->columnIndex(QStringLiteral("PASSPORT_CODE")), false);
    // Selects rows 0, 2 and 3, which are passports 1, 3 and 4.
    grid->selectRows({0, 2, 3});
    form->CopyAction->trigger();
    // Each selected row becomes one line of tab-separated visible cells ending in "\r\n". Only the
    // organisation name differs between rows, so row 2 gives "Организация 3".
    auto line = [](int i) {
        return QStringLiteral("0\t\t2012\tЗдравоохранение\tОрганизация %1\t\t\r\n").arg(i);
    };
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line(1) + line(3) + line(4));
    // After the copy, the dataset's current record is 3, the last selected row, and the grid
    // selection is unchanged.
    EXPECT_EQ(form->PassportsFrame->PassportMemTable->recNo(), 3);
    EXPECT_EQ(grid->selectedRows(), QList<int>({0, 2, 3}));
}

TEST_F(MainFormTest, EnterMovesToTheNextControlAndPressesButtons)
{
    openForm();
    // The four widgets are children of PassportsFrame, so they sit inside the form and are
    // destroyed with it.
    auto* first = new QLineEdit(form->PassportsFrame);
    auto* second = new QLineEdit(form->PassportsFrame);
    auto* check = new QCheckBox(QStringLiteral("Флажок"), form->PassportsFrame);
    auto* button = new QPushButton(QStringLiteral("Кнопка"), form->PassportsFrame);
    first->show();
    second->show();
    check->show();
    button->show();
    // Enter is expected to follow this tab order: first, second, check, button.
    QWidget::setTabOrder(first, second);
    QWidget::setTabOrder(second, check);
    QWidget::setTabOrder(check, button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Focus takes effect only in the active window. The ASSERT below makes sure the first edit has
    // the focus before any key is sent.
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);
    // Sends only a Return key press, without a release, straight to the widget.
    auto enter = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    // Enter on a line edit moves the focus to the next widget in the tab order.
    enter(first);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // A check box is not pressed: Enter moves on from it.
    check->setFocus();
    enter(check);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(clicks, 0);
    // Enter on a focused push button clicks it exactly once.
    button->setFocus();
    enter(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MainFormTest, NewPassportAsksForTheSocialSystemUntilOneIsChosen)
{
    openForm();
    int shown = 0, editorId = 0, editorOrg = 0;
    // The editor is not shown. The stub records the id it was opened with and the global OrgId at
    // that moment, so the test can check the ORG row made for it.
    MainFormExt.ShowPassportEditor = [&](QWidget*, int id) {
        editorId = id;
        editorOrg = OrgId;
    };
    // Stands in for exec of every modal dialog, and any dialog other than the chooser is
    // cancelled. The first chooser run returns OK with nothing picked. The second picks
    // Образование, presses the first footer button and returns the dialog's own result.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        auto* chooser = qobject_cast<TSelectSocSystemForm*>(d);
        if (!chooser)
            return int(ui::mrCancel);
        if (++shown == 1)
            return int(ui::mrOk); // OK without a choice
        chooser->SocSystemLookup->setCurrentIndex(chooser->SocSystemLookup->findText(QStringLiteral("Образование")));
        chooser->JvFooterBtn1->click();
        return ui::ModalResult(d);
    });
    form->NewPassportAction->trigger();
    // OK without a choice brings one error message and a second chooser run, so the chooser is
    // shown twice and only one message is asked.
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Ошибка создания"));
    EXPECT_EQ(asked[0].text, QStringLiteral("При созданиий нового паспорта требуется выбрать систему социальной сферы"));
    EXPECT_EQ(asked[0].icon, ui::MsgIcon::Error);
    // The editor is opened with id -1 for a new passport, and the new ORG row has schema 1 and
    // SOC_SYSTEM_ID 2, the value behind Образование.
    EXPECT_EQ(editorId, -1);
    EXPECT_GT(editorOrg, 0);
    EXPECT_EQ(rows(QStringLiteral("select ORG_ID, SCHEMA_ID, SOC_SYSTEM_ID from ORG")),
              QStringList({QStringLiteral("%1|1|2").arg(editorOrg)}));

    // Cancel ends the action without writing.
    ui::DialogSeam::setModalDriver([](QDialog*) { return int(ui::mrCancel); });
    form->NewPassportAction->trigger();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ORG")), QStringList({"1"}));
}

TEST_F(MainFormTest, TheActivationAfterAPassportWindowDoesNotTakeTheListOffItsRow)
{
    // The window system reports the main window active again only after the
    // action's handler has returned; the focus moves are played here as it
    // reports them: to the passport window, then back to the main window.
    addPassports(5);
    openForm();
    db::Dataset* list = form->PassportsFrame->PassportMemTable;
    int opened = 0;
    // Wraps OnListOpened to count reopenings while still calling the frame's own handler.
    const auto listOpened = form->PassportsFrame->OnListOpened;
    form->PassportsFrame->OnListOpened = [&] {
        ++opened;
        listOpened();
    };
    // The editor stub runs a real modal QDialog through ExecModal, so the modal driver below sees
    // it like a passport window.
    MainFormExt.ShowPassportEditor = [](QWidget* owner, int) {
        QDialog editor(owner);
        ui::ExecModal(&editor);
    };
    // Reports the focus moving to each modal dialog's window, as the window system would, then
    // closes it with OK.
    ui::DialogSeam::setModalDriver([](QDialog* d) {
        emit qGuiApp->focusWindowChanged(d->windowHandle());
        return int(ui::mrOk);
    });
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The "new" case also replaces the driver, so the chooser picks its first social system
    // instead of blocking the action.
    const QList<Case> cases = {
        {"edit", [&] { form->EditPassportAction->trigger(); }},
        {"new", [&] {
             answer = ui::mrOk;
             ui::DialogSeam::setModalDriver([](QDialog* d) {
                 emit qGuiApp->focusWindowChanged(d->windowHandle());
                 if (auto* chooser = qobject_cast<TSelectSocSystemForm*>(d)) {
                     chooser->SocSystemLookup->setCurrentIndex(0);
                     chooser->JvFooterBtn1->click();
                 }
                 return int(ui::mrOk);
             });
             form->NewPassportAction->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on row 3 with the opening count cleared.
        list->setRecNo(3);
        opened = 0;
        c.run();
        // This is the late activation the comment above describes. processEvents then runs any
        // work it queued before the row is checked.
        emit qGuiApp->focusWindowChanged(form->windowHandle());
        QApplication::processEvents();
        EXPECT_EQ(list->recNo(), 3);
        // The list must be reopened at least twice and still be on row 3.
        EXPECT_GE(opened, 2); // reopened by the activation, then by the action's refresh
    }
}

TEST_F(MainFormTest, ComingBackFromAnotherApplicationReopensTheListOnItsRow)
{
    addPassports(4);
    openForm();
    db::Dataset* list = form->PassportsFrame->PassportMemTable;
    ui::DataGrid* grid = form->PassportsFrame->PassportsGrid;
    int opened = 0;
    const auto listOpened = form->PassportsFrame->OnListOpened;
    form->PassportsFrame->OnListOpened = [&] {
        ++opened;
        listOpened();
    };
    // The first report of the form's window after openForm is the same activation, so the list is
    // not reopened.
    emit qGuiApp->focusWindowChanged(form->windowHandle());
    EXPECT_EQ(opened, 0); // still the same activation
    list->setRecNo(2);
    // The passport ID on row 2 is kept so it can be found again after the reopening.
    const QVariant current = list->field(QStringLiteral("PASSPORT_ID")).value();

    // A menu or a tool tip is no activation.
    QMenu menu;
    menu.addAction(QStringLiteral("Пункт"));
    menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    // Focus going to the popup menu's window and back is not counted as leaving the application,
    // so nothing is reopened.
    emit qGuiApp->focusWindowChanged(menu.windowHandle());
    emit qGuiApp->focusWindowChanged(form->windowHandle());
    menu.hide();
    EXPECT_EQ(opened, 0);

    // Meanwhile another workstation deletes the first passport on the server;
    // the user goes to another program (no window of ours has the focus) and comes back.
    exec(QStringLiteral("delete from PASSPORTS where PASSPORT_ID = 1"));
    // A null focus window means none of our windows is active. The next report of the form is
    // therefore a new activation and reopens the list once.
    emit qGuiApp->focusWindowChanged(nullptr);
    emit qGuiApp->focusWindowChanged(form->windowHandle());
    EXPECT_EQ(opened, 1);
    // The list is reopened on the same passport by ID, not on the same row number. With IDs 1..4,
    // row 2 holds ID 3; after ID 1 is deleted, ID 3 sits on row 1.
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_EQ(list->field(QStringLiteral("PASSPORT_ID")).value(), current);
    EXPECT_EQ(list->recNo(), 1);
    // The highlighted row is the current row.
    EXPECT_EQ(grid->selectedRows(), QList<int>({1}));
    EXPECT_EQ(grid->view()->currentIndex().row(), grid->model()->viewRow(1));

    // F5 reopens too; highlight and current row stay together.
    list->setRecNo(2);
    // F5 takes the same reopening path and increments the count again.
    form->RefreshAction->trigger();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(grid->selectedRows(), QList<int>({list->recNo()}));
    EXPECT_EQ(grid->view()->currentIndex().row(), grid->model()->viewRow(list->recNo()));
}

TEST_F(MainFormTest, EveryHintReachesTheFirstStatusPanel)
{
    openForm();
    // Three sources of a hint: a tool button in the form with only a tool tip, a line edit in
    // another window with only a status tip, and an edit with neither.
    auto* withToolTip = new QToolButton(form->PassportsFrame);
    withToolTip->setToolTip(QStringLiteral("Подсказка кнопки"));
    QDialog other;
    auto* withStatusTip = new QLineEdit(&other);
    withStatusTip->setStatusTip(QStringLiteral("Подсказка другого окна"));
    auto* withNone = new QLineEdit(&other);
    struct Case {
        const char* name;
        QWidget* widget;
        QString hint;
    };
    // For each case, an Enter event must put the hint into StatusPanel0 and the matching Leave
    // must clear the panel.
    const Case cases[] = {
        {"a tool tip only", withToolTip, QStringLiteral("Подсказка кнопки")},
        {"another window's status tip", withStatusTip, QStringLiteral("Подсказка другого окна")},
        {"a tool bar button", form->RefreshButton, form->RefreshAction->statusTip()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->StatusPanel0->clear();
        // The positions are only a point inside the widget; their values do not matter.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(c.widget, &enter);
        EXPECT_EQ(form->StatusPanel0->text(), c.hint);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.widget, &leave);
        EXPECT_EQ(form->StatusPanel0->text(), QString());
    }
    // A widget with nothing to say must leave whatever text the panel already had.
    form->StatusPanel0->setText(QStringLiteral("прежний"));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(withNone, &enter);
    EXPECT_EQ(form->StatusPanel0->text(), QStringLiteral("прежний")); // nothing to say: unchanged
}

TEST_F(MainFormTest, AnExportedPassportShowsItsMarkInTheStarColumn)
{
    addPassports(3);
    exec(QStringLiteral("update PASSPORTS set IS_EXPORT = 1 where PASSPORT_ID = 2"));
    exec(QStringLiteral("update PASSPORTS set IS_EXPORT = 0 where PASSPORT_ID = 3"));
    openForm();
    // Resizing and processing events lays out the grid, so the rows are painted before the grab.
    form->resize(1000, 600);
    QApplication::processEvents();
    ui::DataGrid* grid = form->PassportsFrame->PassportsGrid;
    // IS_EXPORT must be the second column, headed "*".
    const int star = grid->columnIndex(QStringLiteral("IS_EXPORT"));
    ASSERT_EQ(star, 1);
    EXPECT_EQ(grid->model()->headerData(star, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("*"));
    // The viewport is grabbed once. The colours lambda counts the distinct pixel colours inside a
    // cell shrunk by 2 pixels on each side, which keeps grid lines out. Coordinates are scaled to
    // the image size, so at a device pixel ratio of 2, x = 10 reads pixel 20.
    const QImage shot = grid->view()->viewport()->grab().toImage();
    // The colours inside a cell of the column (row 0 is the current, highlighted row).
    auto colours = [&](int row) {
        const QRect r = grid->view()->visualRect(grid->model()->index(grid->model()->viewRow(row), star)).adjusted(2, 2, -2, -2);
        QSet<QRgb> seen;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                seen.insert(shot.pixel(x * shot.width() / grid->view()->viewport()->width(),
                                       y * shot.height() / grid->view()->viewport()->height()));
        return seen.size();
    };
    // Passport 2 (IS_EXPORT 1) on row 1 draws a picture with more than one colour. Passport 3
    // (IS_EXPORT 0) on row 2 is plain background. Row 0 is skipped because highlighting would
    // colour it.
    EXPECT_GT(colours(1), 1); // the picture
    EXPECT_EQ(colours(2), 1); // nothing for 0, not even the digit
}

TEST_F(MainFormTest, DeleteAsksWithTheNumberOfMarkedPassports)
{
    addPassports(3);
    openForm();
    db::Dataset* list = form->PassportsFrame->PassportMemTable;
    // Marks rows 0 and 2 through IS_CHECK. Each row is put into edit mode before its field is
    // written.
    list->setRecNo(0);
    list->edit();
    list->field(QStringLiteral("IS_CHECK")).setAsInteger(1);
    list->setRecNo(2);
    list->edit();
    list->field(QStringLiteral("IS_CHECK")).setAsInteger(1);
    // With Cancel nothing is deleted, but the question must still state the number of marked
    // passports, 2.
    answer = ui::mrCancel;
    form->DeletePassportAction->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Вы действительно хотите удалить отмеченые паспорта? (2 шт.)"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(asked[0].buttons, ui::MsgButtons::OkCancel);
    EXPECT_EQ(asked[0].icon, ui::MsgIcon::Question);
    // Even after a cancel the marks are gone, because the list was reopened.
    EXPECT_EQ(form->PassportsFrame->CheckedCount(), 0); // the list was reopened
}

TEST_F(MainFormTest, FailedUpdateCheckShowsTheErrorIcon)
{
    // Set before openForm, since the icons are checked right after the form opens.
    UpdateMessage = QStringLiteral("Невозможно проверить наличие обновлений");
    openForm();
    EXPECT_FALSE(form->ImageErr->isHidden());
    EXPECT_TRUE(form->Image->isHidden());
}

TEST_F(MainFormTest, TheUpdateResultsIcon)
{
    struct Case {
        QString message;
        bool error;
    };
    // The same phrase about the changes list counts as an error on its own but not after the
    // version text, so the icon is not chosen by that phrase alone.
    const Case cases[] = {
        {QStringLiteral("Доступна версия 2.0 Список изменений недоступен"), false},
        {QStringLiteral("Вы используете актуальную версию"), false},
        {QStringLiteral("Необходима аутентификация на прокси-сервере!"), true},
        {QStringLiteral("Список изменений недоступен"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        UpdateMessage = c.message;
        // Each round replaces the previous form with one built for its own message. Exactly one of
        // ImageErr and Image is shown.
        openForm();
        EXPECT_EQ(form->ImageErr->isHidden(), !c.error);
        EXPECT_EQ(form->Image->isHidden(), c.error);
    }
}

} // namespace

namespace {

// "Справка → Содержание" hands the manual laid out under the working folder's docs/ to
// the desktop; without the manual nothing is opened and nothing is asked.
TEST_F(MainFormTest, HelpOpensTheLaidOutManualThroughTheDesktop)
{
    // An empty temporary folder becomes the working folder so docs/ is looked up there. The
    // previous folder is restored at the end.
    testing_support::TempDir runtime;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(runtime.path()));
    openForm();
    // Collects the text of every OpenUrl request in the seam's history, so the list grows across
    // triggers.
    auto opened = [] {
        QStringList urls;
        for (const auto& r : ui::DialogSeam::history())
            if (r.kind == ui::RequestKind::OpenUrl)
                urls << r.text;
        return urls;
    };

    // With no docs/ folder, nothing is opened and nothing is asked.
    form->HelpAction->trigger();
    EXPECT_TRUE(opened().isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    ASSERT_TRUE(QDir(runtime.path()).mkpath(QStringLiteral("docs")));
    // An empty file is enough. The expected URL is built from the file's canonical path.
    const QString manual = runtime.file(QStringLiteral("docs/Руководство_пользователя.doc"));
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    form->HelpAction->trigger();
    EXPECT_EQ(opened(), QStringList{QUrl::fromLocalFile(QFileInfo(manual).canonicalFilePath()).toString()});
    EXPECT_TRUE(asked.isEmpty());

    // No program opens it: the user is told where the manual lies.
    ui::DialogSeam::setLaunchAnswerer([](const ui::DialogRequest&) { return false; });
    form->HelpAction->trigger();
    ui::DialogSeam::setLaunchAnswerer(nullptr);
    EXPECT_EQ(opened().size(), 2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(asked[0].text.endsWith(QDir::toNativeSeparators(QFileInfo(manual).canonicalFilePath())))
        << asked[0].text.toStdString();
    QDir::setCurrent(previous);
}

} // namespace
