// The user editor against a private Firebird server: a new account that can log
// in with the program's role and read its tables, the refusals that keep the
// editor open, and an edit that keeps the password when its box is empty.
#include "admin/EditUserFormUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <QLineEdit>
#include <gtest/gtest.h>

// Lets gtest show a failed QString comparison as quoted text; toStdString gives UTF-8, so Cyrillic
// values stay readable.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The cases pin the rule: a Latin letter first, then Latin letters, digits, "_" and "$", at most
// 31 characters. Three runs of ten letters plus "1" make 31 and pass; with "12" the name has 32
// and fails.
TEST(AccountNames, OnlyPlainIdentifiersAreAccepted)
{
    for (const char* good : {"IVANOV", "user_1", "A$B", "abcdefghijabcdefghijabcdefghij1"})
        EXPECT_TRUE(IsPlainAccountName(good)) << good;
    // fromUtf8 makes the Cyrillic name reach the check as Cyrillic letters, not as stray bytes.
    for (const char* bad : {"", "1USER", "_X", "a b", "x\"; drop", "Иванов", "abcdefghijabcdefghijabcdefghij12"})
        EXPECT_FALSE(IsPlainAccountName(QString::fromUtf8(bad))) << bad;
}

class EditUserTest : public ::testing::Test {
protected:
    // The program's connection is opened as SYSDBA on a fresh copy of the template database. The
    // services object only gets credentials and stays detached until a test attaches it. Every
    // message box is answered OK at once, and its text still goes into the history.
    void SetUp() override
    {
        testing_support::ensureApplication();
        program.setDatabaseName(server.connectionString(dbPath));
        program.params() << "user_name=SYSDBA" << "password=" + server.sysdbaPassword();
        program.open();
        security.setServer(server.host());
        security.setCredentials("SYSDBA", server.sysdbaPassword());
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    }
    void TearDown() override { ui::DialogSeam::reset(); }

    // Fills an editor and presses OK; the window's modal result afterwards.
    int submit(int mode, const QString& name, const QString& password, const QString& surname = {})
    {
        TEditUserForm form(&security, &program);
        form.Mode = mode;
        form.Role = "USERS";
        form.UserNameEdit->setText(name);
        form.FirstNameEdit->setText(surname);
        form.PasswdEdit->setText(password);
        // The click runs the OK handler before returning. A refusal leaves the modal result at
        // mrNone; a save sets mrOk.
        form.OKBtn->click();
        return ui::ModalResult(&form);
    }

    // The texts are joined with "|" so one comparison checks the whole sequence; an empty string
    // means no dialog appeared.
    QString messages() const
    {
        QStringList texts;
        for (const ui::DialogRequest& r : ui::DialogSeam::history())
            texts << r.text;
        return texts.join('|');
    }

    // The user's role and the passports it can count, or the login's failure.
    QString session(const QString& name, const QString& password)
    {
        db::Connection c;
        c.setDatabaseName(server.connectionString(dbPath));
        // Asking for USERS at login lets the query report the role the session really got.
        c.params() << "user_name=" + name << "password=" + password << "sql_role_name=USERS";
        try {
            c.open();
            db::ScopedTransaction t(&c);
            // The count needs read access to PASSPORTS. The template holds no passports, so full
            // success reads "USERS 0".
            return db::selectValue(&c, t.get(), "select current_role || ' ' || (select count(*) from PASSPORTS) from rdb$database")
                .toString();
        } catch (const db::EngineError& e) {
            // A rejected login becomes a fixed text that tests can compare; any other engine
            // error, such as a refused read, returns its own message.
            return e.engineCode() == db::codes::LoginFailed ? "login failed" : e.message();
        }
    }

    testing_support::FirebirdServer server;
    // Members are built in declaration order, so the server exists before the copy goes into its
    // data folder.
    QString dbPath = testing_support::copyTemplateDatabase(server.dataDir());
    db::Connection program;
    db::Services security;
};

TEST_F(EditUserTest, ANewAccountLogsInWithTheProgramsRoleAndReadsItsTables)
{
    // Mode 0 creates the account, and the text typed into FirstNameEdit is expected back as the
    // account's firstName.
    EXPECT_EQ(submit(0, "SIDOROV", "pass1", QStringLiteral("Сидоров")), ui::mrOk);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(session("SIDOROV", "pass1"), "USERS 0");
    // displayUsers reads through an attached service.
    security.attach();
    ASSERT_EQ(security.displayUsers("SIDOROV").size(), 1);
    EXPECT_EQ(security.displayUsers("SIDOROV").first().firstName, QStringLiteral("Сидоров"));
}

TEST_F(EditUserTest, RefusedInputKeepsTheEditorOpenAndCreatesNothing)
{
    struct Case {
        const char* name;
        const char* password;
        QString message;
    } cases[] = {
        {"NOPASS", "", "Не заполнено поле пароля!"},
        {"bad name", "x1", "Имя учетной записи должно начинаться с латинской буквы и состоять из латинских букв, "
                           "цифр и знаков \"_\", \"$\" (не более 31 знака)!"},
        {"SYSDBA", "x1", "При сохранении пользователя произошла ошибка"},
    };
    for (const Case& c : cases) {
        ui::DialogSeam::clearHistory();
        // Each refusal keeps the editor open with just its one message. An existing account such
        // as SYSDBA gets the general save error.
        EXPECT_EQ(submit(0, c.name, c.password), ui::mrNone) << c.name;
        EXPECT_EQ(messages(), c.message) << c.name;
    }
    security.attach();
    EXPECT_TRUE(security.displayUsers("NOPASS").isEmpty());
}

TEST_F(EditUserTest, AnEditWithAnEmptyPasswordBoxKeepsThePassword)
{
    ASSERT_EQ(submit(0, "PETROV", "old1"), ui::mrOk);
    // With mode 1 and an empty box, only the name field changes, so the old password still logs
    // in.
    EXPECT_EQ(submit(1, "PETROV", "", QStringLiteral("Петров")), ui::mrOk);
    EXPECT_EQ(session("PETROV", "old1"), "USERS 0");
    EXPECT_EQ(submit(1, "PETROV", "new1"), ui::mrOk);
    // A non-empty box replaces the password, so the old one now fails.
    EXPECT_EQ(session("PETROV", "old1"), "login failed");
    EXPECT_EQ(session("PETROV", "new1"), "USERS 0");
}

// The server gone while the settings window's service is still attached: the
// editor says the account was not saved and stays open with what was typed.
TEST_F(EditUserTest, ANewAccountWithoutTheServerKeepsTheEditorOpen)
{
    // Attaching before the stop leaves the service holding an attachment to a server that is gone.
    security.attach();
    server.stop();
    TEditUserForm form(&security, &program);
    form.Mode = 0;
    form.Role = "USERS";
    form.UserNameEdit->setText("SIDOROV");
    form.PasswdEdit->setText("pass1");
    form.OKBtn->click();
    EXPECT_EQ(ui::ModalResult(&form), ui::mrNone);
    EXPECT_EQ(messages(), "При сохранении пользователя произошла ошибка");
    // The typed name survives the failure, and the service is expected to end up detached.
    EXPECT_EQ(form.UserNameEdit->text(), "SIDOROV");
    EXPECT_FALSE(security.attached());
}

} // namespace
