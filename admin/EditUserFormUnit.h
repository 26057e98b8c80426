#pragma once
// The user editor of the settings window: a server account's name, the three
// name fields and the password, added (mode 0) or changed (mode 1) through the
// security service. A new account gets the program's role USERS on the
// program's connection, since the role named in the service is no grant.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace db {
class Connection;
class Services;
} // namespace db
namespace ui {
class ModalButton;
}

// A server account name the program accepts: a Latin letter, then Latin letters,
// digits, "_" and "$", at most 31 characters (the name also enters GRANT).
bool IsPlainAccountName(const QString& name);
// Grants the role USERS to the account on the connection (a second grant is silent).
void GrantUsersRole(db::Connection* db, const QString& account);

class TEditUserForm : public QDialog {
    Q_OBJECT
public:
    TEditUserForm(db::Services* security, db::Connection* program, QWidget* parent = nullptr);

    QLineEdit *UserNameEdit, *FirstNameEdit, *MiddleNameEdit, *LastNameEdit, *PasswdEdit;
    QLabel* Label6; // the layout and Caps Lock indicator
    QCheckBox* ShowPasswordCheck; // invisible, as designed
    ui::ModalButton *OKBtn, *CancelBtn;

    int Mode = 0;   // 0 new, 1 edit
    QString Role;   // "USERS" or "RDB$ADMIN"

    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowIndicator();
    void Refuse(const QString& text);

    db::Services* security_;
    db::Connection* program_;
};
