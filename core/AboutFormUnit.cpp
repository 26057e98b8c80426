/*
 * Builds the about dialog top to bottom: an icon, three bold centred captions, a read-only box
 * with the program's purpose and where to get help, and a right-aligned close button. The third
 * caption starts as a placeholder and is overwritten with the file version once everything is laid
 * out.
 */
#include "AboutFormUnit.h"

#include "BaseFormUnit.h"
#include "appUtil.h"

#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Creates the label as a child of parent, so the parent frees it. The bold font is derived from
// the label's current font, which keeps its family and size.
QLabel* boldCentred(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе"));
    resize(466, 407);

    auto* layout = new QVBoxLayout(this);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    // A standard style icon drawn at 48x48, so no image file has to ship with the program.
    Image->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    layout->addWidget(Image);
    StaticText1 = boldCentred(QStringLiteral("Автономный модуль"), QStringLiteral("StaticText1"), this);
    StaticText2 = boldCentred(QStringLiteral("\"Tessaro\""), QStringLiteral("StaticText2"), this);
    StaticText3 = boldCentred(QStringLiteral("версия"), QStringLiteral("StaticText3"), this);
    layout->addWidget(StaticText1);
    layout->addWidget(StaticText2);
    layout->addWidget(StaticText3);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The read-only box takes the button colour as its background, so it reads as text on the
    // dialog rather than as an input field.
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    Memo->setPalette(palette);
    Memo->setPlainText(QStringLiteral(" Программа предназначена для формирования\n"
                                      " первичных данных ведомственных реестров \n"
                                      " организациями социальной сферы Верхнеградской области\n"
                                      "\n"
                                      " Служба поддержки пользователей:\n"
                                      " по вопросам работы программы обращайтесь\n"
                                      " к администратору ведомственного реестра."));
    // Stretch factor 1 gives this box all extra height when the dialog is resized; the captions
    // and footer keep their height.
    layout->addWidget(Memo, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    // The button carries the cancel modal result.
    CloseButton = new ui::ModalButton(QStringLiteral("Закрыть"), ui::mrCancel, this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    footer->addWidget(CloseButton);
    layout->addLayout(footer);

    // Runs after the layout is built, so the version replaces the "версия" placeholder.
    StaticText3->setText(GetFileVersion(ProgramPath()));
    // Centred after resize(), so the 466x407 size is the one placed on screen.
    CenterOnScreen(this);
}
