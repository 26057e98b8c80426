#include "Startup.h"

#include "DataUnit.h"
#include "ExitSignals.h"
#include "LoginFormUnit.h"
#include "LogoFormUnit.h"
#include "MainFormFactory.h"
#include "appUtil.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/IconCachingStyle.h"

#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <memory>
#include <vector>

QApplication* App = nullptr;

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    ui::UseIconCachingStyle();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ui::HandleCurrentException();
        return false;
    }
}

namespace {

// Processes pending messages until the splash has hidden itself.
void WaitForSplash()
{
    while (LogoForm && LogoForm->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Ends the message loop when the main window has closed.
class MainFormWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            QPointer<QWidget> form = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [form] {
                if (!form || !form->isVisible())
                    QCoreApplication::quit();
            });
        }
        return false;
    }
};

// A module's factory; an exception goes to the error box and the start-up goes
// on, except StartupStop, which ends it (stopped is set; the factory has told why).
template <class F>
auto CreateGuarded(const F& factory, bool& stopped) -> decltype(factory())
{
    decltype(factory()) created = nullptr;
    if (!factory || stopped)
        return created;
    try {
        created = factory();
    } catch (const StartupStop&) {
        stopped = true;
    } catch (...) {
        ui::HandleCurrentException();
    }
    return created;
}

// A signal ends the run as "Выход" does, without a question: the modal windows
// close as their Cancel closes them (an open passport drops its unsaved edits),
// then the main window; the loop returns and the shutdown frees the modules,
// the data module closing the connection.
QPointer<QWidget> RunningMainForm;
bool EndRequested = false;

std::vector<std::function<void()>>& SignalEndStops()
{
    static std::vector<std::function<void()>> stops;
    return stops;
}

void EndRunOnSignal(int signo)
{
    if (EndRequested)
        return;
    EndRequested = true;
    const QString name = signo == SIGTERM ? QStringLiteral("SIGTERM")
        : signo == SIGINT                 ? QStringLiteral("SIGINT")
        : signo == SIGHUP                 ? QStringLiteral("SIGHUP")
                                          : QString::number(signo);
    WriteLog(QStringLiteral("Завершение работы по сигналу %1").arg(name));
    ui::AskNothingMore();
    // What waits on another process stops now, so that the windows' handlers return.
    for (const auto& stop : SignalEndStops())
        ui::Guard([&stop] { stop(); });
    // The innermost modal window first; one that keeps itself open after its
    // Cancel (a refused value is told once) is asked again, then hidden.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            for (int attempt = 0; attempt < 2 && dialog->isVisible(); ++attempt)
                ui::Guard([dialog] { dialog->done(ui::mrCancel); });
        }
        if (modal->isVisible())
            modal->hide();
    }
    if (QWidget* main = RunningMainForm)
        ui::Guard([main] { main->close(); });
    // Whatever stayed open, the loops end.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

} // namespace

bool RunEndRequested()
{
    return EndRequested;
}

void AtSignalEnd(std::function<void()> stop)
{
    if (stop)
        SignalEndStops().push_back(std::move(stop));
}

QObject* CreateDataModule()
{
    auto* data = new TData;
    data->OnComponentOpening = [] {
        if (LogoForm)
            LogoForm->repaint();
    };
    try {
        data->DataModuleCreate();
    } catch (const TDatabaseInUse& e) {
        // Another process keeps the database file: nothing can be shown or done.
        ui::MessageBox(nullptr, e.message(), QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
        delete data;
        throw StartupStop();
    } catch (...) {
        ui::HandleCurrentException();
    }
    // The dictionaries stay as they were: the user hears it once, at this start.
    if (!data->DictPackRefusal.isEmpty())
        ui::MessageBox(nullptr, data->DictPackRefusal, QStringLiteral("Внимание!"), ui::MsgIcon::Warning);
    return data;
}

StartupModules DefaultModules()
{
    StartupModules modules;
    modules.CreateData = CreateDataModule;
    modules.CreateMainForm = CreateMainForm;
    return modules;
}

int RunStartup(const StartupModules& modules)
{
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    // The run ends when the main window closes, not when some window happens to be the last one.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    TakeExitSignals(EndRunOnSignal);
    LogoForm = new TLogoForm;
    LogoForm->ShowAndPaint();
    auto freeSplash = [] {
        delete LogoForm;
        LogoForm = nullptr;
    };

    try {
        LoadConfig();
    } catch (...) {
        ui::HandleCurrentException();
        freeSplash();
        return 1;
    }
    Logger = TLogger::Instance();

    int loginResult = ui::mrOk;
    if (!Server.isEmpty()) {
        WaitForSplash();
        loginResult = ui::mrCancel;
        ui::Guard([&] {
            auto login = std::make_unique<TLoginForm>();
            loginResult = ui::ExecModal(login.get());
        });
    }
    if (loginResult != ui::mrOk) {
        freeSplash();
        return 0;
    }

    // Guarded pointers: a module freed during the run is not freed again. A
    // module that stops the start-up leaves the rest uncreated.
    bool stopped = false;
    QPointer<QObject> appUpdate = CreateGuarded(modules.CreateAppUpdate, stopped);
    QPointer<QObject> data = CreateGuarded(modules.CreateData, stopped);
    // The database client took the signals for itself when it attached: taken back.
    TakeExitSignals(EndRunOnSignal);
    QPointer<QWidget> mainForm = CreateGuarded(modules.CreateMainForm, stopped);
    QPointer<QObject> reportData = CreateGuarded(modules.CreateReportData, stopped);
    App = qApp;

    WaitForSplash();
    int exitCode = stopped ? 1 : 0;
    // A signal that came during the start-up ends the run before the loop.
    if (mainForm && !EndRequested && !stopped) {
        RunningMainForm = mainForm;
        SetAppMainForm(mainForm);
        MainFormWatch watch;
        mainForm->installEventFilter(&watch);
        QObject::connect(mainForm, &QObject::destroyed, &watch, [] { QCoreApplication::quit(); });
        mainForm->show();
        exitCode = QCoreApplication::exec();
        if (mainForm)
            mainForm->removeEventFilter(&watch);
        RunningMainForm = nullptr;
    }

    // Shutdown: the modules in reverse order of creation, then the splash.
    delete reportData.data();
    SetAppMainForm(nullptr);
    delete mainForm.data();
    QObject* const dataModule = data.data();
    delete dataModule;
    if (Data == dataModule)
        Data = nullptr;
    delete appUpdate.data();
    freeSplash();
    App = nullptr;
    return exitCode;
}

bool InstallQtTranslations()
{
    // The standard buttons and dialogs of the toolkit speak Russian, as the program
    // does. The translations come with the toolkit's translation package, in the
    // folder the toolkit was installed with; the Debian folder is the fallback.
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QStringLiteral("/usr/share/qt6/translations")}) {
        if (t->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(t);
            translator = t;
            return true;
        }
    }
    // Not found (the package is missing): the toolkit's English texts stay.
    delete t;
    return false;
}

int RunApplication(int& argc, char** argv, const StartupModules& modules)
{
    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    InstallQtTranslations();
    return RunStartup(modules);
}
