#pragma once
// The login window of server mode and its connection test.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace ui {
class ModalButton;
}

// What CheckLogin found out.
enum class LoginResult {
    Success,            // connected
    WrongLogin,         // the server refused the user name or password
    ShutDown,           // the database is shut down: only SYSDBA may log in now
    Refused,            // another database-engine error (server down, no such file, wrong host, ...)
    Failed,             // anything else, also a client library that cannot be loaded
};

struct LoginCheck {
    LoginResult Result = LoginResult::Failed;
    int SqlCode = 0;     // of the engine error; 0 otherwise
    long EngineCode = 0; // of the engine error; 0 otherwise
    QString Message;     // the failure's own text (the server's for an engine error)
    bool ServerLost = false; // the server could not be reached or did not answer
    // The server took no connection within the wait bound (it does not answer,
    // e.g. hung): for the user the same as a server that is down.
    bool NoAnswer = false;
};

// Tests the login (Server, DbFile, UserName, Password) with a connection of its
// own, which is not kept, and then asks the server to bring the database online
// (a failure there is only logged). A database reported as shut down first shows
// its warning. Every failure is logged.
//
// Firebird reports SQL code -902 for a wrong user name or password and for many
// other connection failures alike; the engine code tells them apart, so only a
// refused login (isc_login) counts as WrongLogin.
LoginCheck CheckLogin();
// The refusal of a login name longer than a server takes (see db::MaxUserNameBytes).
QString TooLongUserNameText();

// "(En)", "(Ru CAPS)", "( CAPS)" or empty: the keyboard layout ("EN", "RU", other)
// and the Caps Lock state as the login window and the user editor show them.
QString LayoutIndicatorText(const QString& layoutName, bool capsLock);

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);

    QLineEdit* UserName;
    QLineEdit* Password;
    QLabel* Label3; // the layout and Caps Lock indicator
    ui::ModalButton* OKBtn;
    ui::ModalButton* CancelBtn;

    // Keeps the entries as the login's values and tests them: a refused login
    // keeps the window open with the caption "Неправильное имя пользователя/пароль!";
    // a shut-down database keeps it open after its warning, so that SYSDBA can log
    // in; any other connection failure the server reports as -902 (server down,
    // wrong host or database file) keeps it open too and shows the server's own
    // message, or for a server out of reach the program's own words; a server
    // that does not answer the connection within its bound keeps it open with
    // the Russian text of a lost server; success closes it with OK, any other
    // failure with Cancel.
    void OKBtnClick();
    void PasswordEnter();
    void PasswordKeyUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateIndicator();
};
