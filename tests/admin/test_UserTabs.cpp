// The settings window's account tabs for SYSDBA on a private Firebird server:
// the account list with its administrator marks and delete state, a new account
// through the editor, deleting with its question, editing the own account, the
// connections, and a server that stops while the window is open.
#include "admin/AppParamEditFormUnit.h"
#include "admin/DbMaintenanceUnit.h"
#include "admin/EditUserFormUnit.h"
#include "core/BaseFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "platform/db/Dataset.h"
#include "platform/db/Services.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QApplication>
#include <QToolBar>
#include <gtest/gtest.h>

// Quoted UTF-8 output for QString values in gtest failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class UserTabsTest : public ::testing::Test {
protected:
    // Server, DbFile, UserName, Password, LogFile and LoadDictDataFile are all assigned before
    // DataModuleCreate, which runs against them. The dictionary file holds only an empty Dicts
    // element.
    void SetUp() override
    {
        testing_support::ensureApplication();
        Server = server.host();
        DbFile = testing_support::copyTemplateDatabase(server.dataDir());
        UserName = "SYSDBA";
        Password = server.sysdbaPassword();
        LogFile = tmp.file("test.log");
        LoadDictDataFile = tmp.file("DictPack.xml");
        QFile f(LoadDictDataFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<P schemaVersion=\"2013.1\"><Dicts/></P>");
        f.close();
        data = std::make_unique<TData>();
        data->DataModuleCreate();
        ui::DialogSeam::reset();
        // The answerer reads answer at each call, so a test can switch replies between triggers.
        // CloseMainWindow only counts its calls.
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest&) { return answer; });
        CloseMainWindow = [this] { ++closed; };
    }
    // The data module is released first. The credentials are then cleared so that no later test
    // inherits them.
    void TearDown() override
    {
        ui::DialogSeam::reset();
        data.reset();
        Server.clear();
        UserName.clear();
        Password.clear();
    }

    // Each row becomes "NAME:IS_ADMIN", and the list is sorted so the server's listing order does
    // not matter.
    QStringList accounts(TAppParamEditForm& form)
    {
        QStringList names;
        db::Dataset* t = form.UsersMemTable;
        for (int row = 0; row < t->recordCount(); ++row)
            names << t->rowValue(row, t->field("USER_NAME").index()).toString() + ":"
                    + t->rowValue(row, t->field("IS_ADMIN").index()).toString();
        names.sort();
        return names;
    }

    // Locate moves the current row, and the delete action's enabled state follows that row.
    bool selectAccount(TAppParamEditForm& form, const QString& name)
    {
        return form.UsersMemTable->locate("USER_NAME", {name});
    }

    // Only message boxes count; other request kinds are left out.
    QStringList messages() const
    {
        QStringList texts;
        for (const ui::DialogRequest& r : ui::DialogSeam::history())
            if (r.kind == ui::RequestKind::Message)
                texts << r.text;
        return texts;
    }

    testing_support::FirebirdServer server;
    testing_support::TempDir tmp;
    std::unique_ptr<TData> data;
    // The reply to every message box: OK unless a test changes it.
    int answer = ui::mrOk;
    // The number of times CloseMainWindow was called.
    int closed = 0;
};

TEST_F(UserTabsTest, AccountsAreListedCreatedAndDeletedButNeverTheAdministrators)
{
    // The account is created on the server before the window opens, so the first load lists it.
    server.createUser("IVANOV", "secret");
    auto form = CreateForm<TAppParamEditForm>();
    form->show();
    EXPECT_EQ(accounts(*form), (QStringList{"IVANOV:0", "SYSDBA:1"}));
    ASSERT_TRUE(selectAccount(*form, "SYSDBA"));
    // SYSDBA carries the administrator mark, and delete stays off for it.
    EXPECT_FALSE(form->DelUserAction->isEnabled());
    ASSERT_TRUE(selectAccount(*form, "IVANOV"));
    EXPECT_TRUE(form->DelUserAction->isEnabled());

    // The connections tab lists the program's own attachment.
    EXPECT_GE(form->ConnectedUsersQuery->recordCount(), 1);

    // A new account through the editor.
    ui::DialogSeam::setModalDriver([](QDialog* d) {
        auto* editor = qobject_cast<TEditUserForm*>(d);
        EXPECT_NE(editor, nullptr);
        // The window opens the editor in new-account mode with the role USERS.
        EXPECT_EQ(editor->Mode, 0);
        EXPECT_EQ(editor->Role, "USERS");
        editor->UserNameEdit->setText("PETROV");
        editor->PasswdEdit->setText("pw1");
        editor->OKBtn->click();
        return ui::ModalResult(editor);
    });
    // The trigger runs the editor through the driver before returning, so the list is already
    // reloaded.
    form->NewUserAction->trigger();
    EXPECT_EQ(accounts(*form), (QStringList{"IVANOV:0", "PETROV:0", "SYSDBA:1"}));

    // Delete asks; Cancel keeps the account, OK removes it.
    ASSERT_TRUE(selectAccount(*form, "PETROV"));
    answer = ui::mrCancel;
    form->DelUserAction->trigger();
    // The question names the selected account; Cancel leaves all three accounts.
    EXPECT_EQ(messages().last(), "Вы действительно хотите удалить пользователя PETROV?");
    EXPECT_EQ(accounts(*form).size(), 3);
    answer = ui::mrOk;
    form->DelUserAction->trigger();
    EXPECT_EQ(accounts(*form), (QStringList{"IVANOV:0", "SYSDBA:1"}));
    // Deleting another account leaves the main window alone.
    EXPECT_EQ(closed, 0);
}

TEST_F(UserTabsTest, EditingTheOwnAccountEndsTheProgramEvenAfterCancel)
{
    auto form = CreateForm<TAppParamEditForm>();
    form->show();
    ASSERT_TRUE(selectAccount(*form, "SYSDBA"));
    ui::DialogSeam::setModalDriver([](QDialog* d) {
        auto* editor = qobject_cast<TEditUserForm*>(d);
        // For the own account, the editor opens in edit mode with the name locked and the
        // administrator role.
        EXPECT_EQ(editor->Mode, 1);
        EXPECT_TRUE(editor->UserNameEdit->isReadOnly());
        EXPECT_EQ(editor->UserNameEdit->text(), "SYSDBA");
        EXPECT_EQ(editor->Role, "RDB$ADMIN");
        // Cancel is returned without touching the editor, yet the restart notice still follows and
        // CloseMainWindow runs once.
        return int(ui::mrCancel);
    });
    form->EditUserAction->trigger();
    EXPECT_EQ(messages(),
              QStringList{"Изменены учетные данные пользователя под которыми было осуществленно подключение\n\r"
                          "Для корректного продолжения работы требуется перезапустить приложение!"});
    EXPECT_EQ(closed, 1);
}

TEST_F(UserTabsTest, AStoppedServerShowsTheErrorAndTheWindowStaysOpen)
{
    auto form = CreateForm<TAppParamEditForm>();
    form->show();
    // The server stops after the window has loaded its lists.
    server.stop();
    ui::DialogSeam::clearHistory();
    form->RefreshUsersAction->trigger();
    // Refresh shows exactly one message, an error box; the window neither closes nor calls
    // CloseMainWindow.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(ui::DialogSeam::history().first().icon, ui::MsgIcon::Error);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(closed, 0);
}

// At the window's own size the user tab's tool bar shows every action: none
// waits behind the bar's overflow mark.
TEST_F(UserTabsTest, EveryActionOfTheUserTabIsOnItsToolBar)
{
    auto form = CreateForm<TAppParamEditForm>();
    form->show();
    form->PageControl->setCurrentWidget(form->AuthUsersSheet);
    // Processing events lets the tool bar lay out at the shown size before any geometry is read.
    QApplication::processEvents();
    for (QAction* a : {form->NewUserAction, form->EditUserAction, form->DelUserAction, form->RefreshUsersAction}) {
        SCOPED_TRACE(a->objectName().toStdString());
        QWidget* button = form->UsersToolBar->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // A button inside the bar's rectangle is not behind the overflow mark.
        EXPECT_TRUE(form->UsersToolBar->rect().contains(button->geometry()));
        // Each action also needs a tool tip.
        EXPECT_FALSE(a->toolTip().isEmpty());
    }
}

} // namespace
