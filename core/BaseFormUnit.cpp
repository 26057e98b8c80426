/*
 * Constructs the base record window with its object name and popup Esc handling, and provides two
 * helpers: one centres a window on its screen and one loads an HTML file into a text browser.
 */
#include "BaseFormUnit.h"

#include "platform/text/FileRead.h"
#include "platform/ui/PopupEscape.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>

TBaseForm::TBaseForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BaseForm"));
    // Esc in an open list or calendar closes that popup, never the window.
    ui::InstallPopupEscape();
}

void CenterOnScreen(QWidget* window)
{
    // A window that is not yet shown may have no screen, so the primary one is used; with no
    // screen at all the window stays where it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void LoadHtmlPage(QTextBrowser* viewer, const QString& page)
{
    QByteArray html;
    try {
        html = text::ReadWholeFile(page, 16 * 1024 * 1024);
    } catch (const text::FileReadError&) {
        return;
    }
    // Relative picture links in the page resolve against the folder the page itself is in.
    viewer->setSearchPaths({QFileInfo(page).absolutePath()});
    viewer->setHtml(QString::fromUtf8(html));
}
