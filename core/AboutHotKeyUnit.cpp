#include "AboutHotKeyUnit.h"

#include "BaseFormUnit.h"

#include <QFile>
#include <QFileInfo>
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
    ViewHtml->setOpenLinks(false);
    ViewHtml->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    layout->addWidget(ViewHtml);
    CenterOnScreen(this);
}

void TAboutHotKeyForm::FormShow()
{
    const QString page = QStringLiteral("./docs/HotKey.htm");
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return;
    ViewHtml->setSearchPaths({QFileInfo(page).absolutePath()});
    ViewHtml->setHtml(QString::fromUtf8(file.readAll()));
}

void TAboutHotKeyForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}
