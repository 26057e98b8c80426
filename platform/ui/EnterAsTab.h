#pragma once
// Enter moves the focus on as Tab does in a window, unless a button has the focus
// or a drop-down list is open (there Enter chooses).
#include <QObject>

class QWidget;

namespace ui {

class EnterAsTab : public QObject {
public:
    // Watches every widget inside the window that exists now; owned by the window.
    static EnterAsTab* install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit EnterAsTab(QWidget* window);
    QWidget* window_;
};

} // namespace ui
