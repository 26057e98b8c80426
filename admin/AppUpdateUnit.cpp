/*
 * Runs the update check in the user-interface thread. CheckUpdate first sets the proxy from the
 * settings, then fetches the descriptor with Get, reads its version and compares it with the
 * program's own through CompareVersions. Get sends one GET and waits in a local event loop until
 * the reply ends, a timer fires or the body grows too large, then sorts the answer into a body, an
 * HTTP status or a failure. When the server is newer, ShowNewVersion fills UpdateMessage and
 * FileLink, fetches the change list and shows it modally. UseProxySettings must run before Get,
 * because Get reads the no-cache flag that it sets.
 */
#include "AppUpdateUnit.h"

#include "ProxyCredentials.h"
#include "UpdateMsgFormUnit.h"

#include "core/MainFormUnit.h"
#include "core/appUtil.h"

#include "platform/ini/IniFile.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/Dialogs.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

TAppUpdate* AppUpdate = nullptr;

const QString UpToDateMessage = QStringLiteral("Вы используете актуальную версию");
const QString ProxyAuthMessage = QStringLiteral("Необходима аутентификация на прокси-сервере!");
const QString CannotCheckMessage = QStringLiteral("Невозможно проверить наличие обновлений");
const QString ChangeListMissingSuffix = QStringLiteral(" Список изменений недоступен");

namespace {

const QString NotFoundPage = QStringLiteral(
    "<html><head>Страница не найдена</head><body><p align=center style='text-align:center'><span "
    "style='font-size:12.0pt;line-height:115%;font-family:\"Times New Roman CYR\",\"serif\"'>Список изменений "
    "недоступен</span></p></body></html>");

// Only an http or https address with a host passes. An empty QUrl() fails here, so Get reports a
// wrong address without touching the network.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

// A version part: digits only.
bool wholeNumber(const QString& part, qulonglong* value)
{
    // A sign, a space or any other non-digit rejects the part. toULongLong still fails on a value
    // too large for 64 bits, so that part makes the comparison fail.
    if (part.isEmpty())
        return false;
    for (QChar c : part)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    *value = part.toULongLong(&ok);
    return ok;
}

} // namespace

VersionOrder CompareVersions(const QString& program, const QString& server)
{
    const QStringList mine = program.trimmed().split(u'.');
    const QStringList theirs = server.trimmed().split(u'.');
    // Runs over the longer list, and a part missing from the shorter one stays 0. For example,
    // "1.2" against "1.10" gives 2 against 10, so the result is Newer. An empty version splits
    // into one empty part and gives Failed.
    for (qsizetype i = 0; i < qMax(mine.size(), theirs.size()); ++i) {
        qulonglong a = 0, b = 0;
        if (i < mine.size() && !wholeNumber(mine[i], &a))
            return VersionOrder::Failed;
        if (i < theirs.size() && !wholeNumber(theirs[i], &b))
            return VersionOrder::Failed;
        // The first part that differs decides the result. A server version older than the
        // program's also counts as UpToDate.
        if (a != b)
            return b > a ? VersionOrder::Newer : VersionOrder::UpToDate;
    }
    return VersionOrder::UpToDate;
}

TAppUpdate::TAppUpdate(QObject* parent)
    : QObject(parent)
    , HTTPClient(new QNetworkAccessManager(this))
    , ProgramVersion(GetFileVersion(ProgramPath()))
{
    setObjectName(QStringLiteral("AppUpdate"));
    // Until UseProxySettings runs, no proxy is used, not even one from the environment.
    HTTPClient->setProxy(QNetworkProxy::NoProxy);
}

TAppUpdate::~TAppUpdate()
{
    if (AppUpdate == this)
        AppUpdate = nullptr;
}

void TAppUpdate::DataModuleCreate()
{
    if (UpdateServCheck)
        CheckUpdate();
}

void TAppUpdate::UseProxySettings()
{
    pragmaNoCache_ = UpdateServIsProxy;
    if (!UpdateServIsProxy) {
        // Explicitly none: a proxy of the environment (http_proxy) is not used either.
        HTTPClient->setProxy(QNetworkProxy::NoProxy);
        return;
    }
    // Deciphered once; Qt sends them as Basic credentials when the proxy asks.
    const ProxyCredentials login =
        DecipherProxyCredentials(UpdateServCryptPhrase, {UpdateServProxyUser, UpdateServProxyPass});
    const int port = UpdateServProxyPort;
    // The Basic header carries the Windows-1251 bytes of the values, as the
    // program always sent them: Qt encodes the header as Latin-1, so it gets the
    // Latin-1 image of those bytes.
    HTTPClient->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, UpdateServProxyURI.trimmed(),
                                       quint16(port >= 0 && port <= 65535 ? port : 0),
                                       QString::fromLatin1(text::toCp1251(login.User)),
                                       QString::fromLatin1(text::toCp1251(login.Password))));
}

TAppUpdate::Fetched TAppUpdate::Get(const QUrl& url, qint64 maxBytes)
{
    Fetched result;
    if (!isWebAddress(url)) {
        result.error = QStringLiteral("Неверный адрес: ") + url.toString(QUrl::RemoveUserInfo);
        return result;
    }
    QNetworkRequest request(url);
    // Redirects are not followed automatically, so a 3xx reaches the caller as an HttpStatus
    // result with its Location.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("Content-Type", "text/html");
    if (pragmaNoCache_)
        request.setRawHeader("Pragma", "no-cache");

    std::unique_ptr<QNetworkReply> reply(HTTPClient->get(request));
    QEventLoop loop;
    QTimer idle, total;
    idle.setSingleShot(true);
    total.setSingleShot(true);
    bool timedOut = false, tooLarge = false;
    QByteArray body;
    // Sets the reason first and then aborts the reply. The abort makes the reply emit finished,
    // which quits the loop.
    const auto stop = [&](bool* why) {
        *why = true;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        // Each chunk restarts the idle timer; the total timer keeps running from the start.
        body += reply->readAll();
        if (body.size() > maxBytes)
            stop(&tooLarge);
        else
            idle.start();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] { idle.start(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { stop(&timedOut); });
    QObject::connect(&total, &QTimer::timeout, &loop, [&] { stop(&timedOut); });
    // A reply that has already finished, for example after an immediate error, skips the loop.
    if (!reply->isFinished()) {
        idle.start(IdleTimeoutMs);
        total.start(TotalTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    idle.stop();
    total.stop();
    // After an abort the rest is not read; otherwise the size is checked again on the whole body.
    if (!tooLarge && !timedOut)
        body += reply->readAll();
    if (body.size() > maxBytes)
        tooLarge = true;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order of the checks decides the result: timeout, then size, then proxy login, then
    // non-2xx status, then network error. Status 0 means there was no HTTP answer, so it falls
    // through to the error text.
    if (timedOut) {
        result.error = QStringLiteral("Превышено время ожидания ответа сервера");
    } else if (tooLarge) {
        result.error = QStringLiteral("Слишком большой ответ сервера");
    } else if (reply->error() == QNetworkReply::ProxyAuthenticationRequiredError || status == 407) {
        result.kind = Fetched::HttpStatus;
        result.status = 407;
    } else if (status != 0 && (status < 200 || status > 299)) {
        result.kind = Fetched::HttpStatus;
        result.status = status;
        const QByteArray location = reply->rawHeader("Location");
        if (!location.isEmpty())
            result.location = url.resolved(QUrl::fromEncoded(location.trimmed()));
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else {
        result.kind = Fetched::Body;
        result.status = status;
        result.body = body;
    }
    return result;
}

void TAppUpdate::CheckUpdate()
{
    try {
        UseProxySettings();
        // In strict mode a malformed address becomes invalid, Get returns a failure, and the
        // message becomes CannotCheckMessage.
        const Fetched descriptor = Get(QUrl(UpdateServURI.trimmed(), QUrl::StrictMode), MaxDescriptorBytes);
        // An HttpStatus other than 407, such as 404, leaves UpdateMessage unchanged.
        if (descriptor.kind == Fetched::HttpStatus) {
            if (descriptor.status == 407)
                UpdateMessage = ProxyAuthMessage;
        } else if (descriptor.kind == Fetched::Failure) {
            UpdateMessage = CannotCheckMessage;
        } else {
            // A missing Version key reads as an empty string, which CompareVersions reports as
            // Failed.
            ServerVersion = ini::ReadIniString(descriptor.body, QStringLiteral("Tessaro"), QStringLiteral("Version"),
                                               QString());
            switch (CompareVersions(ProgramVersion, ServerVersion)) {
            case VersionOrder::Failed:
                UpdateMessage = CannotCheckMessage;
                break;
            case VersionOrder::UpToDate:
                UpdateMessage = UpToDateMessage;
                break;
            case VersionOrder::Newer:
                ShowNewVersion(descriptor.body);
                break;
            }
        }
    } catch (...) {
        // The catch-all keeps the promise that CheckUpdate never throws.
        UpdateMessage = CannotCheckMessage;
    }
    // Done with the server (and the proxy's login): no connection is kept.
    HTTPClient->clearConnectionCache();
    HTTPClient->clearAccessCache();
}

void TAppUpdate::ShowNewVersion(const QByteArray& descriptor)
{
    const auto key = [&](const char* name) {
        return ini::ReadIniString(descriptor, QStringLiteral("Tessaro"), QString::fromLatin1(name), QString());
    };
    UpdateMessage = key("Message");
    FileLink = key("FileLink");
    // The form is deleted when this method returns, after the modal run, so the callback's
    // captured this cannot outlive the form.
    auto form = std::make_unique<TUpdateMsgForm>();
    form->setWindowTitle(UpdateMessage);
    form->OnOpenFileLink = [this] { OpenFileLink(); };

    // A relative change-list address counts from the descriptor's.
    const QString msgLink = key("MsgLink");
    const QUrl listUrl = msgLink.isEmpty() ? QUrl() : QUrl(UpdateServURI.trimmed()).resolved(QUrl(msgLink));
    QByteArray page;
    const Fetched list = Get(listUrl, MaxChangeListBytes);
    if (list.kind == Fetched::Body) {
        page = list.body;
    } else if (list.kind == Fetched::HttpStatus && list.status == 302) {
        // One step of the redirection; whatever happens there is ignored.
        const Fetched moved = Get(list.location, MaxChangeListBytes);
        if (moved.kind == Fetched::Body)
            page = moved.body;
    } else if (list.kind == Fetched::HttpStatus && list.status == 404) {
        UpdateMessage += ChangeListMissingSuffix;
        page = NotFoundPage.toUtf8();
    } else if (list.kind == Fetched::Failure) {
        // A failure replaces the descriptor's message with Get's error text. Any other status
        // leaves the page empty.
        UpdateMessage = list.error;
    }
    // The page may be empty when no change list was fetched.
    form->LoadPage(page);
    ui::ExecModal(form.get());
}

void TAppUpdate::OpenFileLink()
{
    if (FileLink.isEmpty())
        return;
    // The link is trimmed and parsed in strict mode, and an address that is not http or https is
    // silently ignored.
    const QUrl url(FileLink.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url))
        return;
    ui::OpenUrl(url);
}
