/*
 * Shows the function-key help page in a text browser that fills the dialog with no margins, and
 * reloads the page each time the dialog is shown.
 */
#include "AboutHotKeyUnit.h"

#include "BaseFormUnit.h"

#include <QTextBrowser>
#include <QVBoxLayout>

TAboutHotKeyForm::TAboutHotKeyForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutHotKeyForm"));
    setWindowTitle(QStringLiteral("Список используемых функциональных клавиш"));
    resize(593, 530);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ViewHtml = new QTextBrowser(this);
    ViewHtml->setObjectName(QStringLiteral("ViewHtml"));
    // A clicked link does not replace the help page in the browser.
    ViewHtml->setOpenLinks(false);
    ViewHtml->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    layout->addWidget(ViewHtml);
    CenterOnScreen(this);
}

void TAboutHotKeyForm::FormShow()
{
    LoadHtmlPage(ViewHtml, QStringLiteral("./docs/HotKey.htm"));
}

void TAboutHotKeyForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs after the base handling, so the page is read again on every showing.
    FormShow();
}
