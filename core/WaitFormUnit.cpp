/*
 * Builds the report wait window: a borderless top-level window, centred on the screen, with an
 * optional text line above a progress bar that runs back and forth. SetText shows or hides the
 * line and resizes and recentres the window to fit it.
 */
#include "WaitFormUnit.h"

#include "BaseFormUnit.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TWaitForm::TWaitForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WaitForm"));
    // It informs; the focus stays where the user left it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Starting size: 200 wide and 25 high, the height of the bar alone, because the label starts
    // hidden.
    resize(200, 25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WaitLabel = new QLabel(this);
    WaitLabel->setObjectName(QStringLiteral("WaitLabel"));
    WaitLabel->setAlignment(Qt::AlignCenter);
    WaitLabel->setContentsMargins(8, 6, 8, 2);
    WaitLabel->hide();
    layout->addWidget(WaitLabel);
    WaitProgress = new QProgressBar(this);
    WaitProgress->setObjectName(QStringLiteral("WaitProgress"));
    WaitProgress->setRange(0, 0); // no range: the bar runs back and forth
    WaitProgress->setTextVisible(false);
    WaitProgress->setFixedHeight(25);
    layout->addWidget(WaitProgress);
    CenterOnScreen(this);
}

void TWaitForm::SetText(const QString& text)
{
    WaitLabel->setText(text);
    WaitLabel->setVisible(!text.isEmpty());
    setMinimumWidth(200);
    adjustSize();
    // adjustSize fits the window to the label's text, and the width never drops below 200, so an
    // empty or short text keeps the bar at its starting width.
    resize(qMax(200, width()), height());
    CenterOnScreen(this);
}
