#pragma once
// Enter moves the focus on as Tab does in a window; on a focused push or tool
// button it presses the button, and in an open drop-down list it chooses.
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
