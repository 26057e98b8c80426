/*
 * Builds the update dialog in code: a change-list view above a right-aligned row of two buttons,
 * with the buttons and link clicks wired through ui::Handler. LoadPage picks the page's text
 * encoding before it reaches the view. The open button runs the OnOpenFileLink hook, when set, and
 * closes with mrOk; the skip button closes with mrCancel. The view loads no resources, and only
 * HtmlViewerAnchorClick decides what a link does.
 */
#include "UpdateMsgFormUnit.h"

#include "platform/text/Cp1251.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVBoxLayout>

TChangeListView::TChangeListView(QWidget* parent)
    : QTextBrowser(parent)
{
    // With both off, a clicked link only emits anchorClicked, so the view never navigates away
    // from the change list.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TChangeListView::loadResource(int, const QUrl&)
{
    // An empty value for every request means pictures, style sheets and referenced files stay
    // unloaded whatever the page asks for.
    return {};
}

TUpdateMsgForm::TUpdateMsgForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateMsgForm"));
    resize(453, 325);
    auto* layout = new QVBoxLayout(this);
    HtmlViewer = new TChangeListView(this);
    HtmlViewer->setObjectName(QStringLiteral("HtmlViewer"));
    HtmlViewer->setMinimumHeight(288);
    HtmlViewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Times New Roman"));
    HtmlViewer->document()->setDefaultFont(font);
    layout->addWidget(HtmlViewer, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    OpenBtn = new QPushButton(QStringLiteral("Загрузить файл"), this);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Пропустить"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    footer->addWidget(OpenBtn);
    footer->addWidget(CloseBtn);
    layout->addLayout(footer);

    connect(OpenBtn, &QPushButton::clicked, this, ui::Handler([this] { OpenBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Handler([this] { CloseBtnClick(); }));
    connect(HtmlViewer, &QTextBrowser::anchorClicked, this,
            ui::Handler([this](const QUrl& link) { HtmlViewerAnchorClick(link); }));
}

void TUpdateMsgForm::LoadPage(const QByteArray& html)
{
    // Compiled once and shared by every call; for example, meta charset="UTF-8" captures UTF-8,
    // which becomes utf-8 after toLower.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_\\-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString page;
    // The declaration is looked for in the first 2048 bytes only, read as Latin-1 so that every
    // byte maps to one character.
    const QString declared = charset.match(QString::fromLatin1(html.left(2048))).captured(1).toLower();
    bool utf8 = html.startsWith("\xEF\xBB\xBF") || declared == u"utf-8" || declared == u"utf8";
    // A page with no mark and no declaration is tried as UTF-8, and falls back to Windows-1251
    // when the decoder reports an error, as Cyrillic Windows-1251 bytes do. Any other declared
    // name, such as windows-1251, goes straight to Windows-1251.
    if (!utf8 && declared.isEmpty()) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        page = decoder.decode(html);
        utf8 = !decoder.hasError();
    }
    if (utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        page = decoder.decode(html);
    } else {
        page = text::fromCp1251(html);
    }
    HtmlViewer->setHtml(page);
}

void TUpdateMsgForm::OpenBtnClick()
{
    if (OnOpenFileLink)
        OnOpenFileLink();
    // The hook runs while the dialog is still open.
    done(ui::mrOk);
}

void TUpdateMsgForm::CloseBtnClick()
{
    done(ui::mrCancel);
}

void TUpdateMsgForm::HtmlViewerAnchorClick(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    // Relative links such as #top have no host, and schemes like file or mailto fail the check, so
    // nothing happens for them.
    if (link.isValid() && !link.host().isEmpty() && (scheme == u"http" || scheme == u"https"))
        ui::OpenUrl(link);
}
