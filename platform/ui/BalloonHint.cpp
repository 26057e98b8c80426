/*
 * Shows one tooltip-style frame per BalloonHint and hides it again with a single-shot timer. The
 * frame and its labels are built on first use and reused for every later hint. ActivateHint
 * cancels any hint still showing, keeps its arguments for the getters, fills the icon, header and
 * text labels, sizes the frame and shows it at pos mapped from the anchor to screen coordinates.
 * CancelHint stops the timer and hides the frame. The frame has no parent, so the destructor
 * deletes it.
 */
#include "BalloonHint.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace ui {

BalloonHint::BalloonHint(QObject* parent)
    : QObject(parent)
{
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { CancelHint(); });
}

BalloonHint::~BalloonHint()
{
    delete popup_;
}

void BalloonHint::ActivateHint(QWidget* anchor, const QPoint& pos, const QString& header, const QString& text,
                               MsgIcon icon, int msecs)
{
    CancelHint();
    anchor_ = anchor;
    header_ = header;
    text_ = text;
    pos_ = pos;
    msecs_ = msecs;
    if (!popup_) {
        // With no parent the frame is a top-level window, which the destructor has to delete
        // itself.
        popup_ = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        popup_->setObjectName(QStringLiteral("BalloonHint"));
        popup_->setFrameShape(QFrame::Box);
        // Showing the hint does not take the focus from the active window.
        popup_->setAttribute(Qt::WA_ShowWithoutActivating);
        popup_->setBackgroundRole(QPalette::ToolTipBase);
        popup_->setAutoFillBackground(true);
        auto* grid = new QGridLayout(popup_);
        grid->setContentsMargins(6, 4, 6, 4);
        icon_ = new QLabel(popup_);
        header_label_ = new QLabel(popup_);
        text_label_ = new QLabel(popup_);
        for (QLabel* l : {header_label_, text_label_})
            l->setTextFormat(Qt::PlainText); // a path that looks like markup stays a path
        text_label_->setObjectName(QStringLiteral("BalloonText"));
        grid->addWidget(icon_, 0, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(header_label_, 0, 1);
        grid->addWidget(text_label_, 1, 1);
    }
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    switch (icon) {
    case MsgIcon::Warning: pixmap = QStyle::SP_MessageBoxWarning; break;
    case MsgIcon::Error: pixmap = QStyle::SP_MessageBoxCritical; break;
    case MsgIcon::Question: pixmap = QStyle::SP_MessageBoxQuestion; break;
    default: break;
    }
    // MsgIcon::None hides the icon; any value without its own case gets the information pixmap.
    icon_->setVisible(icon != MsgIcon::None);
    if (icon != MsgIcon::None)
        icon_->setPixmap(popup_->style()->standardIcon(pixmap).pixmap(16, 16));
    header_label_->setVisible(!header.isEmpty());
    header_label_->setText(header);
    // Lines end in LF, CR or both; the label breaks on LF alone.
    QString shown = text;
    // For example "a\r\nb" and "a\n\rb" both become "a\nb", and a lone CR in "a\rb" becomes LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text_label_->setText(shown);
    popup_->adjustSize();
    // With no anchor, pos is taken as a screen position.
    popup_->move(anchor ? anchor->mapToGlobal(pos) : pos);
    popup_->show();
    // A time of zero or less leaves the hint up until CancelHint or the next ActivateHint.
    if (msecs > 0)
        timer_->start(msecs);
}

void BalloonHint::CancelHint()
{
    timer_->stop();
    if (popup_)
        popup_->hide();
}

bool BalloonHint::shown() const
{
    return popup_ && popup_->isVisible();
}

} // namespace ui
