/*
 * Implements the server-mode login window and the connection test behind it. OKBtnClick copies the
 * entries into the global UserName and Password, then calls CheckLogin. CheckLogin opens and
 * closes a throwaway connection to Server:DbFile and asks the service manager to bring the
 * database online. OKBtnClick then turns the returned LoginCheck into the dialog's modal result.
 * The indicator beside the password field is refreshed from the keyboard layout and the Caps Lock
 * state whenever that field gains focus or a key is released there, through an event filter.
 */
#include "LoginFormUnit.h"

#include "BaseFormUnit.h"
#include "appUtil.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Services.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QString TooLongUserNameText()
{
    // The second number uses integer division, so a limit of 63 bytes reads as 63 Latin or 31
    // Russian letters.
    return QStringLiteral("Имя пользователя слишком длинное: сервер принимает имя не длиннее %1 байта "
                          "(%1 латинская буква или %2 русских). Введите более короткое имя.")
        .arg(db::MaxUserNameBytes)
        .arg(db::MaxUserNameBytes / 2);
}

LoginCheck CheckLogin()
{
    LoginCheck check;
    try {
        db::Connection connection;
        connection.setDatabaseName(Server + QLatin1Char(':') + DbFile);
        // The parameter list is cleared first, so only the user name and password entered here are
        // sent.
        connection.params().clear();
        connection.params() << QStringLiteral("user_name=") + UserName << QStringLiteral("password=") + Password;

        // The service handle is set up before the connection opens but is attached only after a
        // successful login.
        db::Services service;
        service.setServer(Server);
        service.setCredentials(UserName, Password);

        try {
            connection.open();
        } catch (const db::EngineError& e) {
            // The shut-down code is checked both as the main engine code and anywhere in the
            // error's code list.
            const bool shutDown = e.engineCode() == db::codes::ShutDown || e.hasCode(db::codes::ShutDown);
            if (shutDown)
                ui::MessageBox(nullptr,
                               QStringLiteral("База данных отключена от сервера!\n\r"
                                              "Требуется первоначально войти под под пользователем SYSDBA"),
                               QStringLiteral("Внимание!"), ui::MsgIcon::Warning);
            WriteLog(e.message());
            check.SqlCode = e.sqlCode();
            check.EngineCode = e.engineCode();
            check.Message = e.message();
            check.ServerLost = e.isConnectionLost();
            check.NoAnswer = e.hasCode(db::codes::ConnectRejected);
            // A refused login takes precedence over a shut-down database, and every other engine
            // error becomes Refused. All the details are filled in either way so OKBtnClick can
            // choose between the cases.
            check.Result = e.engineCode() == db::codes::LoginFailed ? LoginResult::WrongLogin
                : shutDown                                     ? LoginResult::ShutDown
                                                               : LoginResult::Refused;
            return check;
        }
        // Bringing the database online and detaching are best effort: a failure is logged or
        // ignored, and the login still counts as Success.
        try {
            service.attach();
            service.bringOnline(DbFile);
        } catch (const std::exception& e) {
            WriteLog(ui::ExceptionText(e));
        }
        try {
            service.detach();
        } catch (...) {
        }
        connection.close();
        check.Result = LoginResult::Success;
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e));
        // Any other exception discards what was gathered, so the result is Failed and carries only
        // the exception's text.
        check = LoginCheck{};
        check.Message = ui::ExceptionText(e);
    }
    return check;
}

QString LayoutIndicatorText(const QString& layoutName, bool capsLock)
{
    QString text = QStringLiteral("(");
    // Example: ("RU", true) gives "(Ru CAPS)"; ("DE", true) gives "( CAPS)"; ("DE", false) leaves
    // only "(", size 1, so the result is empty.
    if (layoutName == QLatin1String("EN"))
        text += QStringLiteral("En");
    else if (layoutName == QLatin1String("RU"))
        text += QStringLiteral("Ru");
    if (capsLock)
        text += QStringLiteral(" CAPS");
    if (text.size() < 2)
        return {};
    return text + QLatin1Char(')');
}

TLoginForm::TLoginForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Авторизация"));
    resize(318, 96);

    auto* grid = new QGridLayout(this);
    auto* userLabel = new QLabel(QStringLiteral("Имя пользователя:"), this);
    UserName = new QLineEdit(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    auto* passwordLabel = new QLabel(QStringLiteral("Пароль:"), this);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->installEventFilter(this);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont bold(QStringLiteral("Arial Unicode MS"));
    bold.setBold(true);
    Label3->setFont(bold);
    userLabel->setBuddy(UserName);
    passwordLabel->setBuddy(Password);

    OKBtn = new ui::ModalButton(QStringLiteral("ОК"), ui::mrOk, this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->OnClick = [this] { OKBtnClick(); };
    CancelBtn = new ui::ModalButton(QStringLiteral("Отмена"), ui::mrCancel, this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(UserName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(Password, 1, 1);
    grid->addWidget(Label3, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 3);
    setTabOrder(UserName, Password);
    setTabOrder(Password, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    CenterOnScreen(this);
}

void TLoginForm::OKBtnClick()
{
    // A name the server cannot take would stop it for every workstation: it
    // never leaves the window.
    if (!db::userNameFits(UserName->text())) {
        // Resets the modal result to none so the window does not close.
        ui::SetModalResult(this, ui::mrNone);
        ui::MessageBox(this, TooLongUserNameText(), QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
        UserName->setFocus();
        return;
    }
    ::UserName = UserName->text();
    ::Password = Password->text();
    // The globals are set before the test because CheckLogin reads them; they keep the entered
    // values even when the login fails.
    const LoginCheck check = CheckLogin();
    // While the window stays open, its caption names a wrong name or password
    // only when that is the reason.
    if (check.Result != LoginResult::Success)
        setWindowTitle(check.Result == LoginResult::WrongLogin ? QStringLiteral("Неправильное имя пользователя/пароль!")
                                                               : QStringLiteral("Авторизация"));
    switch (check.Result) {
    case LoginResult::WrongLogin:
    case LoginResult::ShutDown:
        ui::SetModalResult(this, ui::mrNone);
        break;
    case LoginResult::Success:
        ui::SetModalResult(this, ui::mrOk);
        break;
    case LoginResult::Refused:
        // A server that did not answer in time (its words are in the log).
        if (check.NoAnswer) {
            ui::SetModalResult(this, ui::mrNone);
            ui::MessageBox(this, ui::ServerLostText, QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
            break;
        }
        // Server down, wrong host or file: the user may correct it or cancel, and
        // learns why from the server's own words, or for a server out of reach
        // from the program's (the engine's are in the log).
        if (check.SqlCode == -902) {
            ui::SetModalResult(this, ui::mrNone);
            ui::MessageBox(this, check.ServerLost ? ui::ServerLostText : check.Message, QStringLiteral("Внимание!"),
                           ui::MsgIcon::Error, ui::MsgButtons::Ok);
            break;
        }
        // Any other engine error closes the window with Cancel.
        ui::SetModalResult(this, ui::mrCancel);
        break;
    default:
        ui::SetModalResult(this, ui::mrCancel);
        break;
    }
}

void TLoginForm::PasswordEnter()
{
    UpdateIndicator();
}

void TLoginForm::PasswordKeyUp()
{
    UpdateIndicator();
}

void TLoginForm::UpdateIndicator()
{
    Label3->setText(LayoutIndicatorText(CurrentLayoutName(), IsCapsLockOn()));
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event)
{
    // The handlers run inside ui::Guard, and the event is always passed on to QDialog, so focus
    // and typing still reach the field.
    if (watched == Password) {
        if (event->type() == QEvent::FocusIn)
            ui::Guard([this] { PasswordEnter(); });
        else if (event->type() == QEvent::KeyRelease)
            ui::Guard([this] { PasswordKeyUp(); });
    }
    return QDialog::eventFilter(watched, event);
}
