#pragma once
// The wait window shown while a report is built: a small borderless window with
// a running progress animation and, when the caller gives one, a line saying what
// is being done.
#include <QWidget>

class QLabel;
class QProgressBar;

class TWaitForm : public QWidget {
    Q_OBJECT
public:
    explicit TWaitForm(QWidget* parent = nullptr);

    QLabel* WaitLabel; // hidden while it has no text
    QProgressBar* WaitProgress;

    // Shows the line above the animation (empty: hides it) and keeps the window centred.
    void SetText(const QString& text);
};
