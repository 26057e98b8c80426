#pragma once
// The splash window: a borderless page that fades in while the program starts
// and hides itself once it is opaque.
#include <QWidget>

class QTextBrowser;
class QTimer;

class TLogoForm : public QWidget {
    Q_OBJECT
public:
    explicit TLogoForm(QWidget* parent = nullptr);

    QTextBrowser* HtmlViewer;
    QTimer* Timer;

    // The window's opacity, 0..255.
    int AlphaBlendValue() const { return alphaBlendValue_; }

    // Creation: blend 225, a 50 ms timer, started.
    void FormCreate();
    // Show: loads "./docs/Splash.htm"; a page that cannot be read leaves the window blank.
    void FormShow();
    // Each tick: 5 more opacity below 255; at 255 the timer stops and the window
    // hides (the seventh tick from creation).
    void TimerTimer();

    // Shows the window and paints it at once.
    void ShowAndPaint();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setBlend(int value);
    int alphaBlendValue_ = 234;
};

// The splash of the run (owned by the start-up); null when there is none.
extern TLogoForm* LogoForm;
