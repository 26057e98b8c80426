// The login against a real Firebird server: what CheckLogin finds out, and the
// login window staying open after a refused password.
#include "core/LoginFormUnit.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/Dialogs.h"
#include "tests/core/FreshLogger.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Each test gets its own Firebird server with the user IVANOV/secret and a copy of the template
// database. The globals Server, DbFile, LogFile and Logger point at them, and message boxes answer
// OK and are recorded.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        // A new server for each test keeps a stop, pause or database shutdown in one test away
        // from the others.
        server = std::make_unique<testing_support::FirebirdServer>();
        server->createUser(QStringLiteral("IVANOV"), QStringLiteral("secret"));
        dbFile = testing_support::copyTemplateDatabase(server->dataDir());
        Server = server->host();
        DbFile = dbFile;
        LogFile = dir.file(QStringLiteral("Tessaro.log"));
        // A fresh logger writes to this test's log file, so log() sees only lines from this test.
        Logger = testing_support::freshLogger();
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    }
    void TearDown() override
    {
        ui::DialogSeam::reset();
        // The login works through the global credentials, so they are cleared so that none reaches
        // the next test.
        UserName.clear();
        Password.clear();
    }

    // CheckLogin reads the global UserName and Password, so they are set first; the result carries
    // the verdict along with the SQL code and engine code.
    LoginCheck check(const QString& user, const QString& password)
    {
        UserName = user;
        Password = password;
        return CheckLogin();
    }

    QString log() const
    {
        QFile f(LogFile);
        // The log is decoded from CP1251; if the file cannot be opened, the result is empty.
        return f.open(QIODevice::ReadOnly) ? text::fromCp1251(f.readAll()) : QString();
    }

    testing_support::TempDir dir;
    std::unique_ptr<testing_support::FirebirdServer> server;
    QString dbFile;
};

TEST_F(LoginTest, CheckLoginTellsSuccessAWrongPasswordAndOtherFailuresApart)
{
    struct Case {
        const char* label;
        std::function<void()> prepare;
        QString user, password;
        LoginResult result;
        int sqlCode;
        long engineCode;
        bool shutDownWarning;
    };
    const QString sysdba = QStringLiteral("SYSDBA");
    // The cases run in order, and their prepare steps build on one another. The missing-file case
    // changes DbFile, the shutdown case sets it back before shutting the database down, and the
    // server-down case comes last because nothing restarts the server.
    const Case cases[] = {
        {"SYSDBA", [] {}, sysdba, server->sysdbaPassword(), LoginResult::Success, 0, 0, false},
        {"a user, no role needed", [] {}, QStringLiteral("IVANOV"), QStringLiteral("secret"), LoginResult::Success, 0,
         0, false},
        {"wrong password", [] {}, QStringLiteral("IVANOV"), QStringLiteral("wrong"), LoginResult::WrongLogin, -902,
         db::codes::LoginFailed, false},
        {"unknown user", [] {}, QStringLiteral("PETROV"), QStringLiteral("secret"), LoginResult::WrongLogin, -902,
         db::codes::LoginFailed, false},
        {"no such database file", [&] { DbFile = server->dataDir() + QStringLiteral("/missing.fdb"); },
         QStringLiteral("IVANOV"), QStringLiteral("secret"), LoginResult::Refused, -902, db::codes::IoError, false},
        {"database shut down",
         [&] {
             DbFile = dbFile;
             // gfix with -shut full -force 0 takes the database down at once, so the next
             // CheckLogin meets a shut-down database.
             ASSERT_EQ(server->runTool(QStringLiteral("gfix"),
                                       {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                        QStringLiteral("0"), server->connectionString(dbFile), QStringLiteral("-user"),
                                        sysdba, QStringLiteral("-password"), server->sysdbaPassword()}),
                       0);
         },
         QStringLiteral("IVANOV"), QStringLiteral("secret"), LoginResult::ShutDown, -902, db::codes::ShutDown, true},
        {"server down", [&] { server->stop(); }, QStringLiteral("IVANOV"), QStringLiteral("secret"),
         LoginResult::Refused, -902, db::codes::NetworkError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        // The history is cleared for each case, so the dialog count below belongs to this case
        // alone.
        ui::DialogSeam::clearHistory();
        const LoginCheck r = check(c.user, c.password);
        EXPECT_EQ(r.Result, c.result);
        // Every failure carries SQL code -902, so only the engine code tells a wrong login from a
        // missing file, a shutdown or an unreachable server.
        EXPECT_EQ(r.SqlCode, c.sqlCode);
        EXPECT_EQ(r.EngineCode, c.engineCode);
        // Only the shutdown case raises a dialog, the warning to log in as SYSDBA first; every
        // other result, failures included, leaves the history empty.
        if (c.shutDownWarning) {
            ASSERT_EQ(ui::DialogSeam::history().size(), 1);
            const ui::DialogRequest& w = ui::DialogSeam::history()[0];
            EXPECT_EQ(w.caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(w.text, QStringLiteral("База данных отключена от сервера!\n\r"
                                             "Требуется первоначально войти под под пользователем SYSDBA"));
            EXPECT_EQ(w.icon, ui::MsgIcon::Warning);
        } else {
            EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
        }
    }
    // No case may write the password into the log.
    EXPECT_FALSE(log().contains(QStringLiteral("secret")));
}

TEST_F(LoginTest, TheWindowStaysOpenWithItsCaptionAfterAWrongPasswordAndClosesWithOkOnSuccess)
{
    TLoginForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Авторизация"));
    EXPECT_TRUE(form.OKBtn->isDefault());
    // The modal driver stands in for the dialog's event loop: it plays both presses and returns
    // the dialog's result, which ExecModal then returns.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        form.UserName->setText(QStringLiteral("IVANOV"));
        form.Password->setText(QStringLiteral("wrong"));
        // A refused password keeps the window open and changes its title to the wrong-login
        // caption.
        form.OKBtn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Неправильное имя пользователя/пароль!"));
        form.Password->setText(QStringLiteral("secret"));
        form.OKBtn->click();
        EXPECT_FALSE(d->isVisible());
        // A successful press closes the window without putting the title back.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Неправильное имя пользователя/пароль!"));
        return d->result();
    });
    EXPECT_EQ(ui::ExecModal(&form), ui::mrOk);
    EXPECT_EQ(UserName, QStringLiteral("IVANOV"));
    EXPECT_EQ(Password, QStringLiteral("secret"));
    // The log is not empty because the refused attempt was written to it.
    EXPECT_FALSE(log().isEmpty()); // the refused attempt
}

// A login name longer than the server takes never leaves the window (the server
// would stop for everyone): the window says why and stays open, and the server
// still answers afterwards. The limit counts bytes: 16 Cyrillic letters are 32.
TEST_F(LoginTest, ANameLongerThanTheServerTakesIsRefusedBeforeAnythingIsSent)
{
    // The limit is 32 bytes: 31 'A' is 31 bytes and passes, while 32 'A' is refused. 15 'Ж' and
    // one 'A' make 31 bytes and pass, while 16 'Ж' make 32 and are refused.
    struct Case {
        QString name;
        bool refused;
    } cases[] = {
        {QString(31, u'A'), false},
        {QString(32, u'A'), true},
        {QString(15, u'Ж') + u'A', false},
        {QString(16, u'Ж'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui::DialogSeam::clearHistory();
        TLoginForm form;
        form.UserName->setText(c.name);
        form.Password->setText(QStringLiteral("secret"));
        // The driver presses OK once and then cancels; both kinds of refusal must leave the window
        // open.
        ui::DialogSeam::setModalDriver([&](QDialog* d) {
            form.OKBtn->click();
            EXPECT_TRUE(d->isVisible()); // refused here, or by the server as an unknown name
            return int(ui::mrCancel);
        });
        ui::ExecModal(&form);
        QStringList texts;
        // History entries with no text, such as the one noting the window, are dropped, so only
        // message texts are compared.
        for (const ui::DialogRequest& r : ui::DialogSeam::history())
            if (!r.text.isEmpty())
                texts << r.text;
        if (c.refused) {
            // A refused name shows only the too-long text and keeps the plain caption, since
            // nothing reached the server.
            EXPECT_EQ(texts, QStringList{TooLongUserNameText()});
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Авторизация"));
        } else {
            // A name that passes is unknown to the server, so it fails as a wrong login, with the
            // wrong-login caption and no message box.
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Неправильное имя пользователя/пароль!"));
        }
        // After every case the server still accepts a valid login.
        EXPECT_EQ(check(QStringLiteral("IVANOV"), QStringLiteral("secret")).Result, LoginResult::Success);
    }
}

TEST_F(LoginTest, EveryConnectionFailureReportedAsMinus902KeepsTheWindowOpen)
{
    // Only a wrong name or password names itself in the caption; a wrong file
    // shows the server's own message, a server out of reach the program's
    // Russian words (the engine's go to the log), so the user can correct the
    // entries or cancel.
    struct Case {
        const char* label;
        std::function<void()> prepare;
        QString password;
        bool wrongLoginCaption;
        QString shown;            // the message, or a part of it; null: no message
        bool whole;               // shown is the whole text
        const char* loggedEngine; // a part of the engine's words in the log
    };
    // The cases run in order on one form, and the last one stops the server for good.
    const Case cases[] = {
        {"wrong password", [] {}, QStringLiteral("wrong"), true, QString(), false, "password"},
        {"wrong database file", [&] { DbFile = server->dataDir() + QStringLiteral("/missing.fdb"); },
         QStringLiteral("secret"), false, QStringLiteral("missing.fdb"), false, "missing.fdb"},
        {"server down", [&] { server->stop(); }, QStringLiteral("secret"), false, ui::ServerLostText, true,
         "Unable to complete network request"},
    };
    // Using one form for all cases also checks that a failure of another kind puts the title back
    // to the plain caption after the first case's wrong-login caption.
    TLoginForm form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        ui::DialogSeam::clearHistory();
        ui::DialogSeam::setModalDriver([&](QDialog* d) {
            form.UserName->setText(QStringLiteral("IVANOV"));
            form.Password->setText(c.password);
            form.OKBtn->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->windowTitle(), c.wrongLoginCaption ? QStringLiteral("Неправильное имя пользователя/пароль!")
                                                            : QStringLiteral("Авторизация"));
            QList<ui::DialogRequest> shown; // the messages (the window itself is noted too)
            for (const ui::DialogRequest& r : ui::DialogSeam::history())
                if (r.kind == ui::RequestKind::Message)
                    shown << r;
            // A wrong password shows no message box, and each of the other failures shows exactly
            // one.
            EXPECT_EQ(shown.size(), c.shown.isNull() ? 0 : 1);
            if (!c.shown.isNull() && !shown.isEmpty()) {
                EXPECT_EQ(shown[0].caption, QStringLiteral("Внимание!"));
                EXPECT_EQ(shown[0].icon, ui::MsgIcon::Error);
                if (c.whole)
                    EXPECT_EQ(shown[0].text, c.shown);
                else
                    EXPECT_TRUE(shown[0].text.contains(c.shown)) << shown[0].text.toStdString();
            }
            // The engine's own words always reach the log, compared without regard to case, while
            // the Russian lost-server text never does.
            EXPECT_TRUE(log().contains(QLatin1String(c.loggedEngine), Qt::CaseInsensitive)) << log().toStdString();
            EXPECT_FALSE(log().contains(ui::ServerLostText));
            // Cancel closes the window, so ExecModal returns mrCancel in each case.
            form.CancelBtn->click();
            return d->result();
        });
        EXPECT_EQ(ui::ExecModal(&form), ui::mrCancel);
    }
}

// A server that takes the network connection but answers nothing (its process
// frozen, as a hung server): the login gives up within the wait bound and the
// window stays open with the Russian text of a lost server, as for a server that
// is down; the engine's words go to the log. Once the server answers, the same
// window logs in.
TEST_F(LoginTest, AFrozenServerKeepsTheWindowOpenWithTheNoConnectionText)
{
    // The previous wait limit is saved and restored right after ExecModal, before any assertion
    // can return early, so the short limit of 2 does not reach other tests.
    const int limit = db::Connection::serverWaitLimit();
    db::Connection::setServerWaitLimit(2);
    TLoginForm form;
    QList<ui::DialogRequest> shown;
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        form.UserName->setText(QStringLiteral("IVANOV"));
        form.Password->setText(QStringLiteral("secret"));
        // The server is paused after the fields are filled, so only the press meets the frozen
        // server.
        server->pause();
        form.OKBtn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Авторизация"));
        for (const ui::DialogRequest& r : ui::DialogSeam::history())
            if (r.kind == ui::RequestKind::Message)
                shown << r;
        server->resume();
        // The second press happens only while the window is open; if the first press had closed
        // it, the result is checked anyway.
        if (d->isVisible())
            form.OKBtn->click();
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    const int result = ui::ExecModal(&form);
    db::Connection::setServerWaitLimit(limit);
    EXPECT_EQ(result, ui::mrOk);
    // Exactly one message was collected, the one from the press against the frozen server.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, ui::ServerLostText);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Внимание!"));
    EXPECT_FALSE(log().isEmpty()); // the engine's words
}

TEST_F(LoginTest, AShutDownDatabaseWarnsAndKeepsTheWindowOpenForSysdba)
{
    DbFile = dbFile;
    // The database is shut down before the form opens, so the very first press meets the shutdown.
    ASSERT_EQ(server->runTool(QStringLiteral("gfix"),
                              {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                               QStringLiteral("0"), server->connectionString(dbFile), QStringLiteral("-user"),
                               QStringLiteral("SYSDBA"), QStringLiteral("-password"), server->sysdbaPassword()}),
              0);
    TLoginForm form;
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        form.UserName->setText(QStringLiteral("IVANOV"));
        form.Password->setText(QStringLiteral("secret"));
        ui::DialogSeam::clearHistory();
        form.OKBtn->click();
        // The history was cleared just before the press, so a count of one means the warning came
        // once for this press.
        EXPECT_EQ(ui::DialogSeam::history().size(), 1); // the warning, once per press
        EXPECT_TRUE(d->isVisible());
        // Not the wrong-password caption: the name and password were right.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Авторизация"));
        form.CancelBtn->click();
        return d->result();
    });
    EXPECT_EQ(ui::ExecModal(&form), ui::mrCancel);
}

} // namespace
