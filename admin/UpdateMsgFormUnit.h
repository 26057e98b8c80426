#pragma once
// The window of a newer version: its message as the caption, the change list
// (HTML from the update server, shown without loading anything it refers to)
// and the buttons to open the download or to skip it.
#include <QDialog>
#include <QTextBrowser>
#include <functional>

class QPushButton;

// An HTML view that loads nothing: no pictures, style sheets or local files.
// Links are reported, not followed.
class TChangeListView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TChangeListView(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class TUpdateMsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateMsgForm(QWidget* parent = nullptr);

    TChangeListView* HtmlViewer;
    QPushButton* OpenBtn;  // "Загрузить файл"
    QPushButton* CloseBtn; // "Пропустить"

    // Opens the download (the update checker's OpenFileLink).
    std::function<void()> OnOpenFileLink;

    // Shows the page: UTF-8 when it says so or carries a byte-order mark, or
    // when it declares nothing and is valid UTF-8; Windows-1251 otherwise.
    void LoadPage(const QByteArray& html);

    void OpenBtnClick();
    void CloseBtnClick();
    // A link of the change list: http and https addresses go to the browser.
    void HtmlViewerAnchorClick(const QUrl& link);
};
