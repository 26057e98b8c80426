#pragma once
// The result window of a database check, backup or restore: the service's lines
// as they come, read-only. Shown without waiting, owned by the settings window,
// freed when it is closed.
#include <QDialog>

class QTextEdit;

class TDBVerboseForm : public QDialog {
    Q_OBJECT
public:
    explicit TDBVerboseForm(QWidget* owner);

    QTextEdit* DBVerboseEdit;

    // Adds one line and lets the window repaint (user input stays queued, so a
    // click cannot start another operation while the service runs).
    void AddLine(const QString& line);
    QStringList Lines() const;

    // Creates the window under owner and shows it.
    static TDBVerboseForm* Open(QWidget* owner);

private:
    int lines_ = 0;
};
