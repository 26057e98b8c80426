#include "BaseFormUnit.h"

#include <QGuiApplication>
#include <QScreen>

TBaseForm::TBaseForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BaseForm"));
}

void CenterOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
