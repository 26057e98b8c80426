#pragma once
// A balloon hint: a small tip window anchored to a widget at a point, with an
// optional header, an icon and plain text (never read as markup), hidden again
// after a given time. One hint at a time per object.
#include "Dialogs.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class QFrame;
class QLabel;
class QTimer;
class QWidget;

namespace ui {

class BalloonHint : public QObject {
    Q_OBJECT
public:
    explicit BalloonHint(QObject* parent = nullptr);
    ~BalloonHint() override;

    // Shows the hint with its top left at pos (in anchor's coordinates) for msecs.
    void ActivateHint(QWidget* anchor, const QPoint& pos, const QString& header, const QString& text, MsgIcon icon,
                      int msecs);
    void CancelHint();

    bool shown() const;
    QString header() const { return header_; }
    QString text() const { return text_; }
    QPoint position() const { return pos_; } // in the anchor's coordinates
    QWidget* anchor() const { return anchor_; }
    int visibleTime() const { return msecs_; }
    QFrame* window() const { return popup_; }
    // The timer that hides the hint (tests fire it themselves).
    QTimer* hideTimer() const { return timer_; }

private:
    QFrame* popup_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* header_label_ = nullptr;
    QLabel* text_label_ = nullptr;
    QTimer* timer_;
    QPointer<QWidget> anchor_;
    QString header_, text_;
    QPoint pos_;
    int msecs_ = 0;
};

} // namespace ui
