#pragma once
// The wait window shown while a report is built: a small borderless window with
// a running progress animation.
#include <QWidget>

class QProgressBar;

class TWaitForm : public QWidget {
    Q_OBJECT
public:
    explicit TWaitForm(QWidget* parent = nullptr);

    QProgressBar* WaitProgress;
};
