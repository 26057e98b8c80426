#pragma once
// The list of the program's function keys, a help page shown in a window.
#include <QDialog>

class QTextBrowser;

class TAboutHotKeyForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutHotKeyForm(QWidget* parent = nullptr);

    QTextBrowser* ViewHtml;

    // Loads "./docs/HotKey.htm"; a page that cannot be read leaves the window empty.
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};
