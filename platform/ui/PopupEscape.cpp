/*
 * Filters every application event. While a popup is active, a ShortcutOverride for Esc with no
 * modifier except the keypad flag is accepted, so Qt delivers the key to the popup instead of
 * firing a shortcut.
 */
#include "PopupEscape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace ui {

namespace {

class PopupEscapeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride || !QApplication::activePopupWidget())
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            key->accept();
        // No event is swallowed here; only the event's accepted flag changes.
        return false;
    }
};

} // namespace

void InstallPopupEscape()
{
    static QPointer<PopupEscapeFilter> installed;
    if (installed || !qApp)
        return;
    installed = new PopupEscapeFilter(qApp);
    qApp->installEventFilter(installed);
}

} // namespace ui
