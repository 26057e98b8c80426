#pragma once
// The program's start-up, message loop and shutdown, and its application object.
#include <QApplication>
#include <exception>
#include <functional>

class QObject;
class QWidget;

// The application. An exception that reaches the event loop ends in the standard
// error box (ui::HandleCurrentException); the silent abort shows nothing.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application object, set once the modules exist (null before).
extern QApplication* App;

// Thrown by a module's factory when the run cannot go on (the factory has told
// the user why): the start-up creates nothing more, frees what it made in reverse
// order and ends with exit code 1.
class StartupStop : public std::exception {
public:
    const char* what() const noexcept override { return "start-up stopped"; }
};

// The modules the start-up creates after the login, in this order, each owned by
// the start-up and freed in reverse order when the main window has closed. A
// factory may return null. An exception that leaves one is shown in the standard
// error box and the start-up goes on with the next (StartupStop ends it).
struct StartupModules {
    std::function<QObject*()> CreateAppUpdate;  // the update checker (runs its check when configured)
    std::function<QObject*()> CreateData;       // the data module: connected, dictionaries open
    std::function<QWidget*()> CreateMainForm;   // the main window (not shown yet)
    std::function<QObject*()> CreateReportData; // the report data module
};

// The program's own modules: no update checker and no report data module yet;
// the data module (TData) and the main window of MainFormFactory.h.
StartupModules DefaultModules();

// The creation of the data module as the start-up does it: TData repainting the
// splash before each component it opens; a failure while it connects and opens
// its queries goes to the standard error box and the module is kept. A database
// file that another process holds (another copy of the program) is told under
// "Внимание!" and stops the start-up (StartupStop).
QObject* CreateDataModule();

// The whole run on an existing application object: splash, settings, log, login
// in server mode, the modules, the wait for the splash, the message loop and the
// shutdown. Returns the process exit code (1 when the settings file is missing
// or a module stopped the start-up).
int RunStartup(const StartupModules& modules);

// The toolkit's own Russian texts (standard buttons, file dialogs) from the Qt
// translations installed on the machine; true when they were found. Once per run.
bool InstallQtTranslations();

// Whether a signal (SIGTERM, SIGINT, SIGHUP) has ended the run; set before its
// ending closes the windows, so that long work can stop at its next step.
bool RunEndRequested();
// How work that waits on another process (the private office) is stopped at
// once when a signal ends the run: each registered stop runs once, in the main
// thread, in the order registered, before the windows close.
void AtSignalEnd(std::function<void()> stop);

// main(): the application titled "Tessaro", its Russian toolkit texts, then RunStartup.
int RunApplication(int& argc, char** argv, const StartupModules& modules = DefaultModules());
