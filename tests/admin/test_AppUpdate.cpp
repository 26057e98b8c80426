// The update check against a local HTTP server on 127.0.0.1 (and the same server
// acting as a proxy): versions, HTTP statuses, redirections, failures, the proxy's
// login, and what the requests carry.
#include "admin/AdminModule.h"
#include "admin/AppUpdateUnit.h"
#include "admin/ProxyCredentials.h"
#include "admin/UpdateMsgFormUnit.h"
#include "core/MainFormUnit.h"
#include "core/Startup.h"
#include "core/appUtil.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/QtApp.h"

#include <QPushButton>
#include <QTextDocument>
#include <gtest/gtest.h>

// Prints a QString in failed assertions as its UTF-8 text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testing_support::LocalHttpServer;

// Put into UpdateMessage before a check, so a test can tell a check that wrote no message from one
// that wrote some text.
const QString Before = QStringLiteral("(before)");

// The descriptor the server answers: CRLF lines under one section with the version, a message
// whose Cyrillic text goes as Windows-1251 bytes followed by the version, an installer link, and
// the change-list link, by default a path on the same server.
QByteArray descriptor(const QByteArray& version, const QByteArray& msgLink = "/list.html")
{
    return "[Tessaro]\r\nVersion=" + version + "\r\nMessage=" + text::toCp1251(QStringLiteral("Доступна версия "))
           + version + "\r\nFileLink=http://127.0.0.1:9/Tessaro-setup.exe\r\nMsgLink=" + msgLink + "\r\n";
}

// A modal driver stands in for the update window, counting windows, recording caption and page
// text and pressing Open or Close; SetUp points the checker at the local server without a proxy or
// stored login.
class AppUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::DialogSeam::reset();
        // Every modal dialog opened during a check comes here instead of waiting for a user;
        // anything other than the update window fails the test and is cancelled.
        ui::DialogSeam::setModalDriver([this](QDialog* d) {
            auto* form = qobject_cast<TUpdateMsgForm*>(d);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(ui::mrCancel);
            ++windows;
            caption = form->windowTitle();
            // The page as plain text, so tests compare the change list's words without the markup.
            page = form->HtmlViewer->toPlainText();
            // pressOpen chooses the Open button, which opens the installer link.
            if (pressOpen) {
                form->OpenBtn->click();
                return int(ui::mrOk);
            }
            form->CloseBtn->click();
            return int(ui::mrCancel);
        });
        UpdateServURI = server.url(QStringLiteral("/tessaro.ini"));
        UpdateServIsProxy = false;
        UpdateServProxyURI.clear();
        UpdateServProxyPort = 8080;
        // The same global phrase enciphers the stored proxy login in the proxy test and lets the
        // checker read it back.
        UpdateServCryptPhrase = QStringLiteral("qR!&@tZ7^");
        UpdateServProxyUser.clear();
        UpdateServProxyPass.clear();
        UpdateMessage = Before;
        ServerVersion.clear();
        FileLink.clear();
        // The version the descriptor's version is compared with; tests change it per case.
        update.ProgramVersion = QStringLiteral("1.2.0.0");
    }
    void TearDown() override { ui::DialogSeam::reset(); }

    // Resets this check's records and the server's request log, then runs the check, which has
    // finished when it returns, so results can be read at once.
    void check()
    {
        windows = 0;
        caption.clear();
        page.clear();
        server.clearRequests();
        update.CheckUpdate();
    }

    // The paths in request order, so a test can compare the whole sequence of fetches.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> p;
        for (const auto& r : server.requests())
            p << r.path();
        return p;
    }

    // The application object first: the server and the checker need it.
    struct App {
        // Members are built in declaration order, so this constructor runs before those of the
        // server and the checker.
        App() { testing_support::ensureApplication(); }
    } app;
    LocalHttpServer server;
    TAppUpdate update;
    int windows = 0;
    // Close unless a test asks for Open.
    bool pressOpen = false;
    QString caption, page;
};

TEST_F(AppUpdateTest, VersionsAreComparedPartByPartAsNumbers)
{
    struct Case {
        const char *program, *server;
        QString message;
        bool window;
    };
    const QString newer = QStringLiteral("Доступна версия ");
    const Case cases[] = {
        {"1.2.0.10", "1.2.0.9", UpToDateMessage, false},
        {"2.0.0.0", "1.5.0.0", UpToDateMessage, false},
        {"1.2.0.0", "1.3", newer + QStringLiteral("1.3"), true},
        {"1.2.0.0", "1.2", UpToDateMessage, false},
        {"1.2.0.0", "1.2.0.0", UpToDateMessage, false},
        {"1.2.0.0", "1.2.0.0.1", newer + QStringLiteral("1.2.0.0.1"), true},
        {"1.2.0.0", "", CannotCheckMessage, false},
        {"1.2.0.0", "1.x", CannotCheckMessage, false},
        {"1.2.0.0", "1..3", CannotCheckMessage, false},
    };
    // Served for every case, so each window has a change list to show.
    server.answer("/list.html", LocalHttpServer::status(200, "<p>Что нового</p>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " / " + c.server);
        update.ProgramVersion = QString::fromLatin1(c.program);
        server.answer("/tessaro.ini", LocalHttpServer::status(200, descriptor(c.server)));
        UpdateMessage = Before;
        check();
        EXPECT_EQ(UpdateMessage, c.message);
        // ServerVersion keeps the descriptor's text as given, even when it cannot be compared.
        EXPECT_EQ(ServerVersion, QString::fromLatin1(c.server));
        EXPECT_EQ(windows, c.window ? 1 : 0);
        if (c.window) {
            EXPECT_EQ(caption, c.message);
            EXPECT_EQ(page, QStringLiteral("Что нового"));
            EXPECT_EQ(FileLink, QStringLiteral("http://127.0.0.1:9/Tessaro-setup.exe"));
        }
    }
}

// Any status but 200 on the descriptor ends the check without touching the message or opening a
// window, and a 302 is not followed.
TEST_F(AppUpdateTest, AnHttpErrorOnTheDescriptorLeavesTheMessageAndFollowsNoRedirection)
{
    for (int status : {404, 500, 302}) {
        SCOPED_TRACE(status);
        server.answer("/tessaro.ini",
                      LocalHttpServer::status(status, "no", {{"Location", "/elsewhere.ini"}}));
        // A newer version waits at the redirection's target, so following it would open a window.
        server.answer("/elsewhere.ini", LocalHttpServer::status(200, descriptor("9.0")));
        check();
        EXPECT_EQ(UpdateMessage, Before);
        EXPECT_EQ(windows, 0);
        // A single request shows the Location was never fetched.
        EXPECT_EQ(paths(), QList<QByteArray>{"/tessaro.ini"});
    }
}

// The change list follows one redirection at most; 404 gives a built-in page and adds a suffix to
// the message, 500 or a second redirection leaves the page empty, and the caption is always the
// plain message.
TEST_F(AppUpdateTest, TheChangeList)
{
    const QString message = QStringLiteral("Доступна версия 1.3");
    server.answer("/tessaro.ini", LocalHttpServer::status(200, descriptor("1.3")));
    struct Case {
        const char* label;
        QList<QPair<QByteArray, LocalHttpServer::Response>> script;
        QString message, page;
        QList<QByteArray> asked;
    };
    using R = LocalHttpServer;
    // The one-step case's Location is relative, "moved.html", and resolves against /list.html to
    // /moved.html.
    const Case cases[] = {
        {"found", {{"/list.html", R::status(200, "<p>Исправлено</p>")}}, message, QStringLiteral("Исправлено"),
         {"/tessaro.ini", "/list.html"}},
        {"404: the built-in page",
         {{"/list.html", R::status(404, "gone")}},
         message + QStringLiteral(" Список изменений недоступен"),
         QStringLiteral("Список изменений недоступен"),
         {"/tessaro.ini", "/list.html"}},
        {"302: one step",
         {{"/list.html", R::status(302, "", {{"Location", "moved.html"}})},
          {"/moved.html", R::status(200, "<p>Перенесено</p>")}},
         message, QStringLiteral("Перенесено"), {"/tessaro.ini", "/list.html", "/moved.html"}},
        {"302 then 302: stops",
         {{"/list.html", R::status(302, "", {{"Location", "/moved.html"}})},
          {"/moved.html", R::status(302, "", {{"Location", "/again.html"}})},
          {"/again.html", R::status(200, "<p>never</p>")}},
         message, QString(), {"/tessaro.ini", "/list.html", "/moved.html"}},
        {"500: nothing", {{"/list.html", R::status(500, "<p>error page</p>")}}, message, QString(),
         {"/tessaro.ini", "/list.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Answers stay registered across cases, so each case sets every path it relies on: the
        // fourth overrides the 200 that the third gave /moved.html.
        for (const auto& [path, response] : c.script)
            server.answer(path, response);
        check();
        EXPECT_EQ(UpdateMessage, c.message);
        // The caption stays the plain message even when UpdateMessage carries the 404 suffix.
        EXPECT_EQ(caption, message);
        if (c.page.isEmpty()) {
            // Compared trimmed, so an empty page may hold whitespace only.
            EXPECT_TRUE(page.trimmed().isEmpty()) << page.toStdString();
        } else {
            EXPECT_TRUE(page.contains(c.page)) << page.toStdString();
        }
        // The full path list shows how many redirections were followed.
        EXPECT_EQ(paths(), c.asked);
        EXPECT_EQ(windows, 1);
    }
    // The 404 result is not one of the texts the main window shows with the error icon.
    EXPECT_NE(message + ChangeListMissingSuffix, QStringLiteral("Список изменений недоступен"));
}

// A refused connection, a server that never answers, a body over the size cap and an address that
// is not a web address all end in the failure text.
TEST_F(AppUpdateTest, ServersThatAreDownOrSilentEndInTheFailureText)
{
    // closedPort() gives a port with nothing listening, so the connection is refused.
    UpdateServURI = QStringLiteral("http://127.0.0.1:%1/tessaro.ini").arg(LocalHttpServer::closedPort());
    check();
    EXPECT_EQ(UpdateMessage, CannotCheckMessage);

    // A server that takes the request and never answers: the bound ends the wait.
    UpdateServURI = server.url(QStringLiteral("/tessaro.ini"));
    LocalHttpServer::Response silent;
    silent.silent = true;
    server.answer("/tessaro.ini", silent);
    // Short bounds keep the test fast; the silent server never answers, so only these bounds end
    // the wait.
    update.IdleTimeoutMs = 100;
    update.TotalTimeoutMs = 300;
    UpdateMessage = Before;
    check();
    EXPECT_EQ(UpdateMessage, CannotCheckMessage);
    // One request: the checker does not retry after the timeout.
    EXPECT_EQ(server.requests().size(), 1);

    // An endless body: the size cap ends it.
    update.IdleTimeoutMs = 10000;
    // Bounds raised again so only the size cap can end this check: 4096 bytes against a cap of
    // 1024.
    update.TotalTimeoutMs = 30000;
    update.MaxDescriptorBytes = 1024;
    server.answer("/tessaro.ini", LocalHttpServer::status(200, QByteArray(4096, ';')));
    UpdateMessage = Before;
    check();
    EXPECT_EQ(UpdateMessage, CannotCheckMessage);

    // Addresses that are no web address are not asked at all.
    for (const char* uri : {"file:///etc/hostname", "tessaro.ini", ""}) {
        UpdateServURI = QString::fromLatin1(uri);
        UpdateMessage = Before;
        check();
        EXPECT_EQ(UpdateMessage, CannotCheckMessage) << uri;
    }
}

TEST_F(AppUpdateTest, TheRequestCarriesTheClientsHeadersAndNoProxyByDefault)
{
    server.answer("/tessaro.ini", LocalHttpServer::status(200, descriptor("1.0")));
    LocalHttpServer environmentProxy;
    environmentProxy.actAsProxy("Basic eDp5");
    environmentProxy.answer("/tessaro.ini", LocalHttpServer::status(200, descriptor("9.0")));
    // Both spellings are set since tools read either one.
    qputenv("http_proxy", environmentProxy.url(QString()).toLatin1());
    qputenv("HTTP_PROXY", environmentProxy.url(QString()).toLatin1());
    check();
    // Removed at once so no later check sees them.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    // Up to date means the direct server's 1.0 answered, not the proxy's 9.0.
    EXPECT_EQ(UpdateMessage, UpToDateMessage);
    EXPECT_TRUE(environmentProxy.requests().isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    const auto& r = server.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/tessaro.ini");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.header("Accept"), "text/html, */*");
    EXPECT_FALSE(r.hasHeader("Pragma"));
    EXPECT_FALSE(r.hasHeader("Proxy-Authorization"));
}

// The fixture's server acts as the proxy while nothing listens at the target, so only a request
// through the proxy can succeed.
TEST_F(AppUpdateTest, TheProxyGetsTheStoredLogin)
{
    LocalHttpServer& proxy = server;
    const QString target = QStringLiteral("http://127.0.0.1:%1/tessaro.ini").arg(LocalHttpServer::closedPort());
    UpdateServURI = target;
    UpdateServIsProxy = true;
    UpdateServProxyURI = QStringLiteral("127.0.0.1");
    UpdateServProxyPort = proxy.port();
    proxy.answer("/tessaro.ini", LocalHttpServer::status(200, descriptor("1.0")));
    // The header the proxy expects: "Basic " and the Base64 of user:password taken as Windows-1251
    // bytes.
    const auto basic = [](const QString& user, const QString& password) {
        return "Basic " + (text::toCp1251(user) + ':' + text::toCp1251(password)).toBase64();
    };
    // Stores the login enciphered with the global phrase, in the globals the checker reads.
    const auto store = [](const QString& user, const QString& password) {
        const ProxyCredentials s = EncipherProxyCredentials(UpdateServCryptPhrase, {user, password});
        UpdateServProxyUser = s.User;
        UpdateServProxyPass = s.Password;
    };
    struct Case {
        const char* label;
        QString user, password;
        QString message;
    };
    const Case cases[] = {
        {"no login", QString(), QString(), ProxyAuthMessage},
        {"wrong password", QStringLiteral("proxyuser"), QStringLiteral("wrong"), ProxyAuthMessage},
        {"right login", QStringLiteral("proxyuser"), QStringLiteral("Secret#1"), UpToDateMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The proxy's expected login is set anew for each case.
        proxy.actAsProxy(basic(QStringLiteral("proxyuser"), QStringLiteral("Secret#1")));
        store(c.user, c.password);
        UpdateMessage = Before;
        check();
        EXPECT_EQ(UpdateMessage, c.message);
        ASSERT_FALSE(proxy.requests().isEmpty());
        // At most three requests even for a refused login: a rejection is not retried in a loop.
        EXPECT_LE(proxy.requests().size(), 3); // never asked in a loop
        const auto& last = proxy.requests().last();
        // A request through a proxy carries the whole address as its target.
        EXPECT_EQ(last.target, target.toLatin1());
        EXPECT_EQ(last.header("Pragma"), "no-cache");
        // The header is compared only where the login is right, since the other cases may send
        // none.
        if (c.message == UpToDateMessage) {
            EXPECT_EQ(last.header("Proxy-Authorization"), basic(c.user, c.password));
        }
    }

    // A Cyrillic login goes as its Windows-1251 bytes.
    const QString user = QStringLiteral("Иванов"), password = QStringLiteral("пароль");
    proxy.actAsProxy(basic(user, password));
    store(user, password);
    check();
    EXPECT_EQ(UpdateMessage, UpToDateMessage);
    EXPECT_EQ(proxy.requests().last().header("Proxy-Authorization"), basic(user, password));
}

// Only web links are opened, whether the installer link from the Open button, a link given to
// OpenFileLink or an anchor clicked in the update window's page; the page loads nothing it refers
// to.
TEST_F(AppUpdateTest, OnlyWebAddressesAreOpened)
{
    server.answer("/tessaro.ini", LocalHttpServer::status(200, descriptor("2.0")));
    server.answer("/list.html", LocalHttpServer::status(200, "<p>x</p>"));
    // The driver presses Open, which opens the descriptor's installer link.
    pressOpen = true;
    check();
    ASSERT_EQ(windows, 1);
    QStringList opened;
    for (const auto& r : ui::DialogSeam::history())
        if (r.kind == ui::RequestKind::OpenUrl)
            opened << r.text;
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://127.0.0.1:9/Tessaro-setup.exe")});

    // Cleared so only the calls below are counted.
    ui::DialogSeam::clearHistory();
    // Of these four, only the https address may be opened.
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "", "https://example.org/setup.exe"}) {
        FileLink = QString::fromLatin1(link);
        update.OpenFileLink();
    }
    // Made directly, without a check, to try anchor clicks alone.
    TUpdateMsgForm form;
    for (const char* link : {"file:///etc/passwd", "relative.html", "http://example.org/notes.html"})
        form.HtmlViewerAnchorClick(QUrl(QString::fromLatin1(link)));
    opened.clear();
    for (const auto& r : ui::DialogSeam::history())
        if (r.kind == ui::RequestKind::OpenUrl)
            opened << r.text;
    // In call order: the link given to OpenFileLink, then the clicked anchor.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://example.org/setup.exe"),
                                   QStringLiteral("http://example.org/notes.html")}));
    // Nothing the page refers to is loaded, local files included.
    EXPECT_FALSE(form.HtmlViewer->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
                     .isValid());
}

// RegisterAdminModule provides the checker's factory and the settings action; a created checker
// becomes the global AppUpdate, checks at once only when UpdateServCheck is set, and clears the
// global when destroyed.
TEST_F(AppUpdateTest, TheStartUpCreatesTheCheckerFirstAndItChecksWhenTheSettingsAsk)
{
    StartupModules modules;
    RegisterAdminModule(modules);
    ASSERT_TRUE(modules.CreateAppUpdate);
    ASSERT_TRUE(MainFormExt.ShowSettings);
    server.answer("/tessaro.ini", LocalHttpServer::status(200, descriptor("0.1")));
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        UpdateServCheck = asked;
        UpdateMessage = Before;
        server.clearRequests();
        // The test owns the created object; reset() below destroys it.
        std::unique_ptr<QObject> module(modules.CreateAppUpdate());
        EXPECT_EQ(AppUpdate, module.get());
        EXPECT_EQ(server.requests().size(), asked ? 1 : 0);
        EXPECT_EQ(UpdateMessage, asked ? UpToDateMessage : Before);
        module.reset();
        EXPECT_EQ(AppUpdate, nullptr);
    }
    // Put back since the fixture does not reset it.
    UpdateServCheck = false;

    // The main window's settings action opens the settings window modally.
    QString opened;
    // Replaces the fixture's driver, which fails on any window but the update window.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        opened = d->objectName();
        return int(ui::mrCancel);
    });
    MainFormExt.ShowSettings(nullptr);
    EXPECT_EQ(opened, QStringLiteral("AppParamEditForm"));
    // Restores the default extensions so no later test finds the action registered.
    MainFormExt = MainFormExtensions();
}

// CompareVersions alone: numeric parts, missing parts as zero, blanks around the server's text
// ignored, and a negative part or an empty version on either side failing.
TEST(VersionCompare, Table)
{
    struct Case {
        const char *program, *server;
        VersionOrder order;
    };
    const Case cases[] = {
        {"1.2.0.10", "1.2.0.9", VersionOrder::UpToDate}, {"1.2.0.9", "1.2.0.10", VersionOrder::Newer},
        {"1.2", "1.2.0.0", VersionOrder::UpToDate},      {"1.2", "1.2.0.1", VersionOrder::Newer},
        {"1.0.0.1", "", VersionOrder::Failed},           {"1.0.0.1", "1.-1", VersionOrder::Failed},
        {"1.0.0.1", " 1.0.0.2 ", VersionOrder::Newer},   {"", "1.0", VersionOrder::Failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.program), QString::fromLatin1(c.server)), c.order)
            << c.program << " / " << c.server;
}

} // namespace
