/*
 * Makes Enter act like Tab in one window: a filter owned by the window watches the window and its
 * children, clicks a focused push or tool button, and otherwise sends the focused widget a Tab
 * press.
 */
#include "EnterAsTab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace ui {

EnterAsTab::EnterAsTab(QWidget* window)
    : QObject(window)
    , window_(window)
{
}

// Widgets created after this call are not watched.
EnterAsTab* EnterAsTab::install(QWidget* window)
{
    auto* filter = new EnterAsTab(window);
    window->installEventFilter(filter);
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(filter);
    return filter;
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // Only the keypad modifier is masked off, so keypad Enter counts while Shift+Enter or
    // Ctrl+Enter pass through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QWidget* focused = window_->focusWidget();
    // Checking the watched object against the focus widget keeps a propagated press from being
    // handled twice; item views keep Enter.
    if (!focused || watched != focused || qobject_cast<QAbstractItemView*>(focused))
        return false;
    // A push or tool button is pressed; a check box or radio button keeps its own keys.
    if (qobject_cast<QPushButton*>(focused) || qobject_cast<QToolButton*>(focused)) {
        if (focused->isEnabled())
            static_cast<QAbstractButton*>(focused)->click();
        return true;
    }
    if (qobject_cast<QAbstractButton*>(focused))
        return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(focused, &tab);
    return true;
}

} // namespace ui
