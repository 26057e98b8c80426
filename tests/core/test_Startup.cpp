// The start-up: the missing settings file, the splash's fading, the login window
// ending the run, and the order in which the modules are created and freed.
#include "DataModuleFixture.h"

#include "core/LoginFormUnit.h"
#include "core/LogoFormUnit.h"
#include "core/MainFormFactory.h"
#include "core/MainFormUnit.h"
#include "core/Startup.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QDir>
#include <QLineEdit>
#include <QTextBrowser>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

QApplication& app()
{
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    // Never freed: the toolkit's own statics may be gone at exit.
    static TApplication* a = new TApplication(argc, argv);
    return *a;
}

// Runs a function when the watched widget is shown.
class OnShow : public QObject {
public:
    OnShow(QObject* parent, std::function<void()> f)
        : QObject(parent)
        , f_(std::move(f))
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};

class StartupTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        app();
        DataModuleFixture::SetUp();
        oldDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    }
    void TearDown() override
    {
        ui::DialogSeam::reset();
        QDir::setCurrent(oldDir);
        DataModuleFixture::TearDown();
    }

    void writeIni(const QString& server, const QString& dbFile)
    {
        QFile f(dir.file(QStringLiteral("Tessaro.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Log]\nLogFile=%1\n[Dict]\nServer=%2\nDbFile=%3\nDbAdminPass=masterkey\n"
                               "LoadDictDataFile=%4\n")
                    .arg(LogFile, server, dbFile, LoadDictDataFile)
                    .toUtf8());
    }

    // Factories that note what they create and what is freed, in order.
    StartupModules recordingModules()
    {
        StartupModules m;
        const auto note = [this](const QString& name, QObject* o) {
            events << QStringLiteral("create ") + name;
            QObject::connect(o, &QObject::destroyed, [this, name] { events << QStringLiteral("free ") + name; });
            return o;
        };
        m.CreateAppUpdate = [=] { return note(QStringLiteral("update"), new QObject); };
        m.CreateData = [=] { return note(QStringLiteral("data"), CreateDataModule()); };
        m.CreateMainForm = [=]() -> QWidget* {
            QWidget* form = CreateMainForm();
            note(QStringLiteral("main"), form);
            // When it is shown: note whether the splash is gone, then close the window from the loop.
            form->installEventFilter(new OnShow(form, [this, form] {
                events << (LogoForm && LogoForm->isVisible() ? QStringLiteral("shown with splash")
                                                             : QStringLiteral("shown"));
                QTimer::singleShot(0, form, [form] { form->close(); });
            }));
            return form;
        };
        m.CreateReportData = [=] { return note(QStringLiteral("report"), new QObject); };
        return m;
    }

    QString oldDir;
    QStringList events;
};

TEST_F(StartupTest, AMissingSettingsFileShowsItsErrorAndCreatesNothing)
{
    EXPECT_EQ(RunStartup(recordingModules()), 1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(LogoForm, nullptr);
    const auto& h = ui::DialogSeam::history();
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].text, QStringLiteral("Не найден файл настроек (./Tessaro.ini)!!!"));
    EXPECT_EQ(h[0].icon, ui::MsgIcon::Error);
    EXPECT_FALSE(QFile::exists(LogFile));
}

TEST_F(StartupTest, TheSplashFadesInAndHidesOnItsSeventhTick)
{
    // The ticks are driven here, through the splash's own timer signal; the real
    // timer never gets a say (its timeouts are held back while the test runs).
    TLogoForm splash;
    const auto tick = [&] {
        splash.Timer->blockSignals(false);
        QMetaObject::invokeMethod(splash.Timer, "timeout", Qt::DirectConnection);
        splash.Timer->blockSignals(true);
    };
    splash.Timer->blockSignals(true);
    splash.show();
    EXPECT_EQ(splash.AlphaBlendValue(), 225);
    EXPECT_TRUE(splash.Timer->isActive());
    EXPECT_EQ(splash.Timer->interval(), 50);
    for (int n = 1; n <= 6; ++n) {
        tick();
        EXPECT_EQ(splash.AlphaBlendValue(), 225 + 5 * n);
        EXPECT_TRUE(splash.isVisible());
        EXPECT_TRUE(splash.Timer->isActive());
    }
    tick();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.Timer->isActive());
    EXPECT_EQ(splash.AlphaBlendValue(), 255);
}

TEST_F(StartupTest, TheToolkitsStandardButtonsAndFileDialogsSpeakRussian)
{
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_TRUE(InstallQtTranslations()); // once per run, harmless again
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    QFileDialog dialog(nullptr, QString(), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_FALSE(lookIn->text().contains(QLatin1String("Look in"))) << lookIn->text().toStdString();
    EXPECT_TRUE(lookIn->text().contains(QRegularExpression(QStringLiteral("[А-Яа-я]")))) << lookIn->text().toStdString();
}

TEST_F(StartupTest, TheSplashShowsItsPageAndStaysBlankWithoutIt)
{
    TLogoForm blank;
    blank.show();
    EXPECT_TRUE(blank.HtmlViewer->toPlainText().trimmed().isEmpty());

    QDir().mkpath(dir.file(QStringLiteral("docs")));
    QFile page(dir.file(QStringLiteral("docs/Splash.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QStringLiteral("<html><body>Загрузка</body></html>").toUtf8());
    page.close();
    TLogoForm withPage;
    withPage.show();
    EXPECT_EQ(withPage.HtmlViewer->toPlainText().trimmed(), QStringLiteral("Загрузка"));
}

TEST_F(StartupTest, LocalModeCreatesTheModulesInOrderShowsTheMainWindowAfterTheSplashAndFreesInReverse)
{
    writeIni(QString(), dbPath);
    EXPECT_EQ(RunStartup(recordingModules()), 0);
    EXPECT_EQ(events, (QStringList{QStringLiteral("create update"), QStringLiteral("create data"),
                                   QStringLiteral("create main"), QStringLiteral("create report"),
                                   QStringLiteral("shown"), QStringLiteral("free report"), QStringLiteral("free main"),
                                   QStringLiteral("free data"), QStringLiteral("free update")}));
    EXPECT_EQ(LogoForm, nullptr);
    EXPECT_EQ(Data, nullptr);
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty()); // the dictionaries opened without an error box
}

TEST_F(StartupTest, AMainWindowThatFreesItselfOnClosingIsNotFreedAgain)
{
    writeIni(QString(), dbPath);
    StartupModules m = recordingModules();
    const auto create = m.CreateMainForm;
    m.CreateMainForm = [create] {
        QWidget* form = create();
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    };
    EXPECT_EQ(RunStartup(m), 0);
    EXPECT_EQ(events.count(QStringLiteral("free main")), 1);
    EXPECT_EQ(events.last(), QStringLiteral("free update"));
    EXPECT_EQ(AppMainForm, nullptr);
}

TEST_F(StartupTest, AFailingModuleIsShownAndTheStartUpGoesOn)
{
    writeIni(QString(), dbPath);
    StartupModules m = recordingModules();
    m.CreateAppUpdate = []() -> QObject* { throw std::runtime_error("update failed"); };
    EXPECT_EQ(RunStartup(m), 0);
    EXPECT_EQ(events.first(), QStringLiteral("create data"));
    EXPECT_TRUE(events.contains(QStringLiteral("shown")));
    ASSERT_EQ(ui::DialogSeam::history().size(), 1);
    EXPECT_EQ(ui::DialogSeam::history()[0].text, QStringLiteral("update failed"));
}

// A second copy of the program on a local database: another process holds the
// file (the engine's command-line tool here, attached as another copy of the
// program would be). The start-up says once, in Russian, that the database is in
// use by another copy of the program or another program, creates neither the
// data module nor the main window, and ends; the engine's words are in the log.
TEST_F(StartupTest, ADatabaseHeldByAnotherProcessIsToldInRussianAndTheRunEnds)
{
    writeIni(QString(), dbPath);
    QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        isql = QStandardPaths::findExecutable(QStringLiteral("isql"));
    ASSERT_FALSE(isql.isEmpty());
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                        DbAdminPass, dbPath});
    ASSERT_TRUE(holder.waitForStarted(60000));
    holder.write("select 'ATTACHED' || 'HOLDER' from rdb$database;\n");
    QByteArray out;
    // A generous limit only against a hang: the answer means the file is held.
    for (int i = 0; i < 600 && !out.contains("ATTACHEDHOLDER") && holder.state() == QProcess::Running; ++i) {
        holder.waitForReadyRead(100);
        out += holder.readAll();
    }
    ASSERT_TRUE(out.contains("ATTACHEDHOLDER")) << out.toStdString();

    EXPECT_EQ(RunStartup(recordingModules()), 1);
    EXPECT_EQ(events, (QStringList{QStringLiteral("create update"), QStringLiteral("free update")}));
    EXPECT_EQ(Data, nullptr);
    EXPECT_EQ(LogoForm, nullptr);
    const auto& h = ui::DialogSeam::history();
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].kind, ui::RequestKind::Message);
    EXPECT_EQ(h[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(h[0].icon, ui::MsgIcon::Error);
    EXPECT_TRUE(h[0].text.contains(QStringLiteral("уже используется другой копией программы или другой программой")))
        << h[0].text.toStdString();
    EXPECT_TRUE(h[0].text.contains(dbPath)) << h[0].text.toStdString();
    EXPECT_TRUE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("already opened")))
        << logLines().join(QLatin1Char('\n')).toStdString();

    holder.write("quit;\n");
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(60000));
}

// A server that does not answer: the login's connection fails with -902 but not
// for the user name or password; the window stays open, says in Russian that
// there is no connection to the server (the engine's words are in the log), and
// Cancel ends the run.
TEST_F(StartupTest, TheLoginWindowEndsTheRunOnCancelAlsoAfterAnUnreachableServer)
{
    writeIni(QStringLiteral("127.0.0.1/1"), QStringLiteral("/no/such/Data.fdb"));
    struct Case {
        const char* label;
        bool pressOk;
    };
    for (const Case c : {Case{"cancel", false}, Case{"server down", true}}) {
        SCOPED_TRACE(c.label);
        events.clear();
        ui::DialogSeam::clearHistory();
        bool splashGone = false;
        ui::DialogSeam::setModalDriver([&](QDialog* d) {
            splashGone = !LogoForm || !LogoForm->isVisible();
            auto* form = qobject_cast<TLoginForm*>(d);
            form->UserName->setText(QStringLiteral("ivanov"));
            form->Password->setText(QStringLiteral("secret"));
            if (c.pressOk) {
                form->OKBtn->click();
                EXPECT_TRUE(d->isVisible());
            }
            form->CancelBtn->click();
            EXPECT_FALSE(d->isVisible());
            return d->result();
        });
        EXPECT_EQ(RunStartup(recordingModules()), 0);
        EXPECT_TRUE(splashGone);
        EXPECT_TRUE(events.isEmpty());
        const auto& h = ui::DialogSeam::history();
        ASSERT_EQ(h.size(), c.pressOk ? 2 : 1);
        EXPECT_EQ(h[0].caption, QStringLiteral("Авторизация"));
        if (c.pressOk) {
            EXPECT_EQ(h[1].kind, ui::RequestKind::Message);
            EXPECT_EQ(h[1].caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(h[1].icon, ui::MsgIcon::Error);
            EXPECT_EQ(h[1].text, ui::ServerLostText);
        }
        if (c.pressOk) {
            EXPECT_EQ(UserName, QStringLiteral("ivanov"));
            EXPECT_EQ(Password, QStringLiteral("secret"));
            ASSERT_FALSE(logLines().isEmpty());
            EXPECT_TRUE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("Unable to complete network request")))
                << logLines().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("secret")));
        }
    }
}

TEST(LayoutIndicator, ShowsTheLayoutAndCapsLock)
{
    struct Case {
        QString layout;
        bool caps;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("EN"), false, QStringLiteral("(En)")},
        {QStringLiteral("RU"), true, QStringLiteral("(Ru CAPS)")},
        {QString(), true, QStringLiteral("( CAPS)")},
        {QStringLiteral("DE"), false, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutIndicatorText(c.layout, c.caps), c.expected) << c.layout.toStdString();
}

} // namespace
