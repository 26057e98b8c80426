/*
 * Shows the splash window: a frameless page that loads ./docs/Splash.htm each time it is shown. A
 * timer raises its opacity until it is fully opaque, and then the window hides itself. The
 * constructor already starts the timer, so the fade runs from creation, not from showing.
 */
#include "LogoFormUnit.h"

#include "BaseFormUnit.h"

#include <QCoreApplication>
#include <QFrame>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TLogoForm* LogoForm = nullptr;

TLogoForm::TLogoForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("LogoForm"));
    resize(625, 252);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HtmlViewer = new QTextBrowser(this);
    HtmlViewer->setObjectName(QStringLiteral("HtmlViewer"));
    HtmlViewer->setFrameShape(QFrame::NoFrame);
    HtmlViewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    HtmlViewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    HtmlViewer->setOpenLinks(false);
    QFont font(QStringLiteral("Times New Roman"));
    HtmlViewer->document()->setDefaultFont(font);
    layout->addWidget(HtmlViewer);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(5000);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    CenterOnScreen(this);
    FormCreate();
}

void TLogoForm::setBlend(int value)
{
    alphaBlendValue_ = value;
    setWindowOpacity(value / 255.0);
}

void TLogoForm::FormCreate()
{
    // Replaces the constructor's 5000 ms interval. Starting at 225 with steps of 5 every 50 ms,
    // the opacity reaches 255 after 6 ticks (about 300 ms), and the window hides on the 7th tick.
    setBlend(225);
    Timer->setInterval(50);
    Timer->start();
}

void TLogoForm::FormShow()
{
    LoadHtmlPage(HtmlViewer, QStringLiteral("./docs/Splash.htm"));
}

void TLogoForm::TimerTimer()
{
    if (alphaBlendValue_ < 255) {
        setBlend(alphaBlendValue_ + 5);
    } else {
        Timer->stop();
        hide();
    }
}

void TLogoForm::ShowAndPaint()
{
    show();
    // The window system exposes a new window asynchronously: let it do so, then paint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Paints at once instead of waiting for the event loop.
    repaint();
}

void TLogoForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FormShow();
}
