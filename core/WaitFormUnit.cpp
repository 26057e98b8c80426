#include "WaitFormUnit.h"

#include "BaseFormUnit.h"

#include <QProgressBar>
#include <QVBoxLayout>

TWaitForm::TWaitForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WaitForm"));
    resize(200, 25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WaitProgress = new QProgressBar(this);
    WaitProgress->setObjectName(QStringLiteral("WaitProgress"));
    WaitProgress->setRange(0, 0); // no range: the bar runs back and forth
    WaitProgress->setTextVisible(false);
    layout->addWidget(WaitProgress);
    CenterOnScreen(this);
}
