/*
 * Builds the account editor and handles its OK. Mode 1 changes an existing account through the
 * security service; any other mode checks the name and password and adds a new account. Both paths
 * then grant USERS on the program connection when one was given. Every field gets the form's event
 * filter, which switches the keyboard layout per field and refreshes the layout and Caps Lock
 * indicator beside the password. The service is attached for each save and detach is tried on
 * every path.
 */
#include "EditUserFormUnit.h"

#include "core/BaseFormUnit.h"
#include "core/LoginFormUnit.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Services.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
const QString Caption = QStringLiteral("Внимание!");
// Engine error codes that the add path turns into its own two messages; any other error gets the
// general message.
constexpr long PasswordTooLong = 335544748;
constexpr long PasswordEmpty = 335544750;
} // namespace

// Anchored pattern: a letter, then 0 to 30 more characters, so 31 at most. "ADMIN_1" passes;
// "1ADMIN", "user name" and the empty string fail.
bool IsPlainAccountName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return re.match(name).hasMatch();
}

// The name is checked first because it is put between double quotes in the statement text. It is
// upper-cased because a quoted name is taken as written, so "ivanov" is granted as "IVANOV".
void GrantUsersRole(db::Connection* db, const QString& account)
{
    if (!IsPlainAccountName(account))
        throw db::ClientError(QStringLiteral("Недопустимое имя учетной записи: ") + account);
    db->executeImmediate(QStringLiteral("GRANT USERS TO \"%1\"").arg(account.toUpper()));
}

TEditUserForm::TEditUserForm(db::Services* security, db::Connection* program, QWidget* parent)
    : QDialog(parent)
    , security_(security)
    , program_(program)
{
    setObjectName(QStringLiteral("EditUserForm"));
    setWindowTitle(QStringLiteral("Данные пользователя"));
    resize(313, 178);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each call puts a label and its buddy edit in the next grid row and hooks the edit to
    // eventFilter. After the five fields, row is 5.
    const auto field = [&](const QString& caption, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        edit->installEventFilter(this);
        return edit;
    };
    UserNameEdit = field(QStringLiteral("Учетная запись:"), "UserNameEdit");
    FirstNameEdit = field(QStringLiteral("Фамилия:"), "FirstNameEdit");
    MiddleNameEdit = field(QStringLiteral("Имя:"), "MiddleNameEdit");
    LastNameEdit = field(QStringLiteral("Отчество:"), "LastNameEdit");
    PasswdEdit = field(QStringLiteral("Пароль"), "PasswdEdit");
    PasswdEdit->setEchoMode(QLineEdit::Password);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);
    // row - 1 is the row just filled, so the indicator sits in column 2 beside the password.
    grid->addWidget(Label6, row - 1, 2);
    ShowPasswordCheck = new QCheckBox(QStringLiteral("показать пароль"), this);
    ShowPasswordCheck->setObjectName(QStringLiteral("ShowPasswordCheck"));
    ShowPasswordCheck->setVisible(false);

    OKBtn = new ui::ModalButton(QStringLiteral("OK"), ui::mrOk, this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->OnClick = [this] { OKBtnClick(); };
    CancelBtn = new ui::ModalButton(QStringLiteral("Cancel"), ui::mrCancel, this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    // The buttons take the row under the fields and span all three columns.
    grid->addLayout(buttons, row, 0, 1, 3);
    setTabOrder(UserNameEdit, FirstNameEdit);
    setTabOrder(FirstNameEdit, MiddleNameEdit);
    setTabOrder(MiddleNameEdit, LastNameEdit);
    setTabOrder(LastNameEdit, PasswdEdit);
    setTabOrder(PasswdEdit, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    CenterOnScreen(this);
}

bool TEditUserForm::eventFilter(QObject* watched, QEvent* event)
{
    // The account and the password are typed in Latin letters, the names in Cyrillic.
    if (event->type() == QEvent::FocusIn) {
        if (watched == UserNameEdit || watched == PasswdEdit)
            SetEnglishLayout();
        else
            SetRussianLayout();
        if (watched == PasswdEdit)
            ShowIndicator();
    } else if (event->type() == QEvent::FocusOut && watched == UserNameEdit) {
        SetRussianLayout();
    } else if (event->type() == QEvent::KeyRelease && watched == PasswdEdit) {
        ShowIndicator();
    }
    return QDialog::eventFilter(watched, event);
}

void TEditUserForm::ShowIndicator()
{
    Label6->setText(LayoutIndicatorText(CurrentLayoutName(), IsCapsLockOn()));
}

void TEditUserForm::Refuse(const QString& text)
{
    ui::MessageBox(this, text, Caption, ui::MsgIcon::Warning);
    ui::SetModalResult(this, ui::mrNone); // the editor stays open for a correction
}

void TEditUserForm::OKBtnClick()
{
    // Only the account name is trimmed; the three names and the password are taken as typed.
    db::Services::User user;
    user.userName = UserNameEdit->text().trimmed();
    user.firstName = FirstNameEdit->text();
    user.middleName = MiddleNameEdit->text();
    user.lastName = LastNameEdit->text();
    const QString password = PasswdEdit->text();

    // The change path does no name or password check of its own. An attach failure propagates
    // before the try, so no detach is attempted for it. Inside the try, any failure gets a detach
    // attempt whose own error is dropped, and the change's exception is rethrown. An RDB$ADMIN
    // role or a missing program connection skips the grant, and GrantUsersRole still rejects a
    // name that is not plain.
    if (Mode == 1) {
        // An empty box keeps the password (the server would otherwise take the
        // empty one and lock the account out). Errors reach the error box.
        security_->attach();
        try {
            security_->modifyUser(user, password);
            if (Role != QLatin1String("RDB$ADMIN") && program_)
                GrantUsersRole(program_, user.userName);
        } catch (...) {
            try {
                security_->detach();
            } catch (const std::exception&) {
                // the error of the change is the one to show
            }
            throw;
        }
        security_->detach();
        return;
    }

    // Both checks run before the service is attached, so a refusal touches no server.
    if (!IsPlainAccountName(user.userName)) {
        Refuse(QStringLiteral("Имя учетной записи должно начинаться с латинской буквы и состоять из латинских букв, "
                              "цифр и знаков \"_\", \"$\" (не более 31 знака)!"));
        return;
    }
    if (password.isEmpty()) {
        Refuse(QStringLiteral("Не заполнено поле пароля!"));
        return;
    }
    // Attach, add and detach share one try, so a db::Error from any of them leads to a second
    // detach attempt. Other exception types are not caught here.
    try {
        security_->attach();
        security_->addUser(user, password);
        security_->detach();
    } catch (const db::Error& e) {
        // The service lets go of a server that is gone as well; the first error
        // is the one to tell.
        try {
            security_->detach();
        } catch (const std::exception&) {
        }
        // A db::Error that is not an EngineError has no code and gets the general message. The
        // service text goes to the log after the box is shown.
        const auto* engine = dynamic_cast<const db::EngineError*>(&e);
        if (engine && engine->hasCode(PasswordTooLong))
            Refuse(QStringLiteral("Пароль слишком длинный! Максимальная длинна пароля 8 знаков"));
        else if (engine && engine->hasCode(PasswordEmpty))
            Refuse(QStringLiteral("Не заполнено поле пароля!"));
        else
            Refuse(QStringLiteral("При сохранении пользователя произошла ошибка"));
        WriteLog(e.message());
        return;
    }
    // The account exists now; without the grant it could log in but read nothing.
    if (program_) {
        try {
            GrantUsersRole(program_, user.userName);
        } catch (const std::exception& e) {
            ui::MessageBox(this,
                           QStringLiteral("Учетная запись создана, но роль USERS не назначена:\n\r") + ui::ExceptionText(e),
                           Caption, ui::MsgIcon::Warning);
        }
    }
}
