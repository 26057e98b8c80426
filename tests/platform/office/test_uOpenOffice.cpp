// The office layer over the private office: URLs, conversions read back as CSV,
// the page scale, and the office's life: started on its own profile, replaced
// when killed, stopped (profile removed) at the end or when its helper's input
// closes, and never touching an office it did not start.
#include "platform/office/OfficeHelper.h"
#include "platform/office/uOpenOffice.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using testing_support::readBackCsv;
using testing_support::TempDir;
using testing_support::writeSmallWorkbook;

namespace {

bool alive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // A zombie is gone for our purpose: read its state.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    return close > 0 && s.size() > close + 2 && s[close + 2] != 'Z';
}

bool waitDead(qint64 pid, int ms = 20000)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (!alive(pid))
            return true;
        QThread::msleep(50);
    }
    return !alive(pid);
}

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
}

} // namespace

TEST(FileNameToURL, EscapesWhatAUrlCannotHoldAndKeepsCyrillic)
{
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"", "file://localhost/"},
        {"C:\\Мои документы\\отчет 1.xls", "file://localhost/C:/Мои%20документы/отчет%201.xls"},
        {"/tmp/Школа #5 100%/a?b.xls", "file://localhost/tmp/Школа%20%235%20100%25/a%3Fb.xls"},
        {"relative/file.pdf", "file://localhost/relative/file.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameToURL(QString::fromUtf8(c.path)).toStdString(), c.url) << c.path;
}

TEST(OfficeHelper, WithoutAnOfficeARequestFailsWithAMessage)
{
    app();
    // No helper program at all.
    office::Helper::setProgram(QStringLiteral("/nonexistent/tessaro-office"));
    {
        TOOCalc calc;
        try {
            calc.Connect(true);
            FAIL() << "connected without a helper";
        } catch (const office::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/tessaro-office"))) << e.what();
        }
    }
    // The helper runs, but no office is installed where it looks.
    office::Helper::setProgram({});
    qputenv("TESSARO_OFFICE_DIR", "/nonexistent/office");
    TOOCalc calc;
    EXPECT_THROW(calc.Connect(true), office::Error);
    EXPECT_THROW(calc.Open(QStringLiteral("/tmp/none.fods"), TOpenOffice::Hidden, 0), office::Error);
    EXPECT_FALSE(calc.HasDocument());
    office::Helper::instance().shutdown();
    qunsetenv("TESSARO_OFFICE_DIR");
}

TEST(OfficeLayer, ConvertsAWorkbookAndKeepsItsValuesAndPageScale)
{
    app();
    TempDir tmp;
    // A folder name that a plain file URL could not hold.
    const QString dir = tmp.file(QStringLiteral("Школа #5 100%"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString fods = dir + QStringLiteral("/Отчет.fods");
    ASSERT_TRUE(writeSmallWorkbook(fods, QStringLiteral("Школа № 5 \"Ромашка\" & <сад>"), 12.5, 30));

    TOOCalc calc;
    calc.Connect(true);
    calc.Open(fods, TOpenOffice::Hidden | TOpenOffice::AsTemplate, 0);
    EXPECT_EQ(calc.SheetCount(), 1);
    calc.SaveAs(dir + QStringLiteral("/Отчет"), QStringLiteral("Excel97")); // the extension is added
    calc.ExportToPdf(dir + QStringLiteral("/Отчет"));                       // so is ".pdf"
    calc.ExportToPdf(dir + QStringLiteral("/Капитал.PDF"));                 // kept in any case
    calc.Close();
    EXPECT_FALSE(calc.HasDocument());

    const QString xls = dir + QStringLiteral("/Отчет.xls");
    ASSERT_TRUE(QFileInfo::exists(xls));
    for (const QString& pdf : {dir + QStringLiteral("/Отчет.pdf"), dir + QStringLiteral("/Капитал.PDF")}) {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
        EXPECT_TRUE(f.read(5).startsWith("%PDF")) << pdf.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/Капитал.PDF.pdf")));

    // The formula had no stored result: the office computed it.
    const QStringList rows = readBackCsv(xls, tmp.file(QStringLiteral("back.csv")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QStringLiteral("\"Школа № 5 \"\"Ромашка\"\" & <сад>\",12.5,30,42.5"));

    // The page scale written through the first sheet's page style travels in the XLS.
    TOOCalc again;
    again.Connect(true);
    again.Open(xls, TOpenOffice::Hidden | TOpenOffice::AsTemplate, 0);
    const QString style = again.SheetPageStyle(0);
    EXPECT_FALSE(style.isEmpty());
    EXPECT_EQ(again.PageScale(style), 100);
    again.SetPageScale(style, 80);
    again.SetSheetPageStyle(0, style);
    EXPECT_EQ(again.PageScale(style), 80);
    again.SaveAs(tmp.file(QStringLiteral("scaled.xls")), QStringLiteral("Excel97"));
    again.Close();
    EXPECT_EQ(testing_support::readPageScale(tmp.file(QStringLiteral("scaled.xls"))), 80);

    // A missing file is an error of the office, reported, and the office stays usable.
    TOOCalc missing;
    missing.Connect(true);
    EXPECT_THROW(missing.Open(tmp.file(QStringLiteral("none.fods")), TOpenOffice::Hidden, 0), office::Error);
    EXPECT_EQ(readBackCsv(xls, tmp.file(QStringLiteral("again.csv"))).size(), 1);
    office::Helper::instance().shutdown();
}

TEST(OfficeLifecycle, OwnOfficeOnOwnProfileReplacedWhenKilledStoppedAtTheEnd)
{
    app();
    TempDir tmp;
    // An office of the user's: its own profile and pipe, started before ours.
    const QString userProfile = tmp.file(QStringLiteral("user profile"));
    QProcess user;
    user.setStandardOutputFile(QProcess::nullDevice());
    user.setStandardErrorFile(QProcess::nullDevice());
    user.start(QStringLiteral(TESSARO_OFFICE_PROGRAM_DIR_FOR_TESTS "/soffice.bin"),
               {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(userProfile).toString(QUrl::FullyEncoded),
                QStringLiteral("--accept=pipe,name=tessaro_test_user_%1;urp;").arg(QCoreApplication::applicationPid())});
    ASSERT_TRUE(user.waitForStarted());
    // A new profile makes the office exit once (81) to be started again.
    if (user.waitForFinished(30000) && user.exitCode() == 81) {
        user.start();
        ASSERT_TRUE(user.waitForStarted());
    }
    const qint64 userPid = user.processId();

    const QString fods = tmp.file(QStringLiteral("book.fods"));
    ASSERT_TRUE(writeSmallWorkbook(fods, QStringLiteral("Тест"), 1, 2));
    EXPECT_EQ(readBackCsv(fods, tmp.file(QStringLiteral("1.csv"))).value(0), QStringLiteral("\"Тест\",1,2,3"));
    office::Helper& helper = office::Helper::instance();
    const qint64 first = helper.officePid();
    const QString profile = helper.officeProfile();
    ASSERT_GT(first, 0);
    EXPECT_NE(first, userPid);
    EXPECT_TRUE(QFileInfo(profile).isDir());
    EXPECT_TRUE(profile.startsWith(QDir::tempPath())) << profile.toStdString();
    EXPECT_NE(profile, userProfile);

    // A killed office is replaced by the next report.
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(waitDead(first));
    EXPECT_EQ(readBackCsv(fods, tmp.file(QStringLiteral("2.csv"))).value(0), QStringLiteral("\"Тест\",1,2,3"));
    const qint64 second = helper.officePid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFileInfo::exists(profile)); // the dead office's profile is gone too
    const QString secondProfile = helper.officeProfile();

    // The end of the run (the event loop quits): our office and its profile are
    // gone, the user's office lives on.
    QTimer::singleShot(0, &app(), &QCoreApplication::quit);
    app().exec();
    EXPECT_EQ(helper.officePid(), 0); // no helper running any more
    EXPECT_TRUE(waitDead(second));
    EXPECT_FALSE(QFileInfo::exists(secondProfile));
    EXPECT_TRUE(alive(userPid));
    EXPECT_EQ(user.state(), QProcess::Running);
    user.terminate();
    if (!user.waitForFinished(20000)) {
        user.kill();
        user.waitForFinished();
    }
}

TEST(OfficeLifecycle, TheHelperStopsItsOfficeWhenItsInputCloses)
{
    app();
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(office::Helper::program(), {});
    ASSERT_TRUE(helper.waitForStarted());
    helper.write("start\n");
    while (!helper.canReadLine())
        ASSERT_TRUE(helper.waitForReadyRead(180000));
    const QStringList reply = QString::fromUtf8(helper.readLine()).trimmed().split(QLatin1Char('\t'));
    ASSERT_EQ(reply.value(0), QStringLiteral("ok")) << reply.join(' ').toStdString();
    const qint64 pid = reply.value(1).toLongLong();
    const QString profile = reply.value(2);
    ASSERT_TRUE(alive(pid));
    ASSERT_TRUE(QFileInfo(profile).isDir());

    // As when the program crashes: its end of the pipe closes.
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished(60000));
    // It ends as it should, having freed what it made.
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_TRUE(waitDead(pid));
    EXPECT_FALSE(QFileInfo::exists(profile));
}

TEST(OfficeLifecycle, AnOfficeThatDoesNotAnswerIsEndedAndReplaced)
{
    app();
    office::Helper& helper = office::Helper::instance();
    office::Helper::setRequestTimeout(15);
    TOOCalc calc;
    calc.Connect(true);
    const qint64 hung = helper.officePid();
    const QString profile = helper.officeProfile();
    ASSERT_GT(hung, 0);
    // Frozen: it holds its pipe open but answers nothing.
    ::kill(pid_t(hung), SIGSTOP);
    TempDir tmp;
    const QString fods = tmp.file(QStringLiteral("book.fods"));
    ASSERT_TRUE(writeSmallWorkbook(fods, QStringLiteral("Тест"), 1, 2));
    try {
        calc.Open(fods, TOpenOffice::Hidden, 0);
        FAIL() << "a frozen office answered";
    } catch (const office::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Офисный пакет не ответил вовремя"));
    }
    EXPECT_TRUE(waitDead(hung));
    EXPECT_FALSE(QFileInfo::exists(profile));
    EXPECT_EQ(readBackCsv(fods, tmp.file(QStringLiteral("1.csv"))).value(0), QStringLiteral("\"Тест\",1,2,3"));
    EXPECT_NE(helper.officePid(), hung);
    helper.shutdown();
    office::Helper::setRequestTimeout(120);
}

namespace {

// Counts the key presses that reach it.
class KeyCounter : public QObject {
public:
    int keys = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++keys;
        return QObject::event(e);
    }
};

} // namespace

TEST(OfficeHelper, TheApplicationThreadServesEventsWhileARequestWaits)
{
    app();
    TempDir tmp;
    // A helper that answers only once the flag file exists (or after ten seconds,
    // saying it never saw it): the flag is made by a timer of the waiting thread.
    const QString flag = tmp.file(QStringLiteral("flag")), script = tmp.file(QStringLiteral("slow-helper.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "while IFS= read -r line; do\n"
                "  case \"$line\" in quit*) echo ok; exit 0;; esac\n"
                "  i=0; while [ ! -e \"$SLOW_HELPER_FLAG\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                "  if [ -e \"$SLOW_HELPER_FLAG\" ]; then printf 'ok\\tseen\\n'; else printf 'ok\\tunseen\\n'; fi\n"
                "done\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("SLOW_HELPER_FLAG", flag.toLocal8Bit());
    office::Helper::setProgram(script);

    KeyCounter receiver;
    bool nestedRefused = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The user's input meanwhile is dropped, not kept for later.
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::KeyPress));
        // A request from an event served meanwhile fails at once.
        try {
            office::Helper::instance().call({QStringLiteral("status")});
        } catch (const office::Error&) {
            nestedRefused = true;
        }
        QFile(flag).open(QIODevice::WriteOnly);
    });
    timer.start(0);
    EXPECT_EQ(office::Helper::instance().call({QStringLiteral("start")}), QStringList{QStringLiteral("seen")});
    EXPECT_TRUE(nestedRefused);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.keys, 0);

    // The next request works as usual.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::KeyPress));
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.keys, 1);
    EXPECT_EQ(office::Helper::instance().call({QStringLiteral("status")}), QStringList{QStringLiteral("seen")});
    office::Helper::instance().shutdown();
    office::Helper::setProgram({});
    qunsetenv("SLOW_HELPER_FLAG");
}
