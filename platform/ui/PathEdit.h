#pragma once
// An edit with a button that chooses a folder or a file through the dialog seam.
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace ui {

class PathEdit : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Folder, File };
    explicit PathEdit(Kind kind, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }
    QString text() const;
    void setText(const QString& text);

    QString dialogTitle; // the dialog's caption
    QString filter;      // File: "Description|*.ext|..."

    // Runs after a path was chosen in the dialog (not when it was cancelled).
    std::function<void()> onAfterDialog;

    // Asks for a folder or file, starting at the current text; a chosen path replaces the text.
    void browse();

private:
    Kind kind_;
    QLineEdit* edit_;
    QToolButton* button_;
};

} // namespace ui
