#pragma once
// The one seam through which every message box, question, file dialog and modal
// window passes. In the program it shows the real thing; a test installs an
// answerer and reads what was asked.
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QWidget;
class QDialog;
class QAction;
class QUrl;

namespace ui {

// Modal results, as the record windows use them.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum class RequestKind { Message, OpenFile, SaveFile, Folder, Modal, OpenUrl, StartProgram };

// What was asked: kept in order for tests to read (while the seam is active).
struct DialogRequest {
    RequestKind kind = RequestKind::Message;
    QString caption;     // window caption
    QString text;        // message text; for file dialogs the start folder or file; OpenUrl: the address
    QString filter;      // file dialogs
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString windowClass; // Modal: the dialog's objectName
    QStringList arguments; // StartProgram: the program is in text, its arguments here
    bool confirmOverwrite = false; // SaveFile: the dialog itself asks before an existing file is chosen
    // Message: the answer Enter gives (a ModalResult); mrNone: the first button (OK or Yes).
    int defaultAnswer = 0;
};

// A message box: returns a ModalResult (mrOk, mrCancel, mrYes, mrNo). defaultAnswer
// names the button that Enter presses (mrNone: OK or Yes); a question whose first
// answer cannot be undone makes the other one the default.
int MessageBox(QWidget* parent, const QString& text, const QString& caption,
               MsgIcon icon = MsgIcon::Warning, MsgButtons buttons = MsgButtons::Ok, int defaultAnswer = 0);

// The real window of a message, not yet shown (MessageBox shows it when no test
// answers): a standard message box, or, for a text taller than half the screen,
// a box whose text scrolls in a read-only field of limited height, so that its
// buttons stay on the screen. exec() returns the ModalResult of the button.
std::unique_ptr<QDialog> CreateMessageDialog(QWidget* parent, const DialogRequest& request);

// The class library's standard error box for an exception that reached the event loop.
void ShowErrorBox(QWidget* parent, const QString& text);

// The text of an exception as the program logs it: a database error's message,
// otherwise what() read as UTF-8.
QString ExceptionText(const std::exception& e);

// What the user is told about a lost connection to the database server (the
// server stopped, frozen or out of reach), whatever the engine's own words were.
extern const QString ServerLostText;

// The text of an exception as the program shows it: ServerLostText for a lost
// connection (the engine's text belongs in the log), otherwise ExceptionText.
QString UserText(const std::exception& e);

// The one place where an exception that no handler caught ends up. Call it inside a
// catch block: the silent abort (db::SilentAbort) unwinds quietly, any other exception
// shows its message in the standard error box. The application's notify() override
// and the handler wrappers below both end here.
void HandleCurrentException(QWidget* parent = nullptr);

// Runs one event handler: whatever it throws goes to HandleCurrentException.
template <class F>
void Guard(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        HandleCurrentException();
    }
}

// Wraps a handler for QObject::connect: connect(btn, &QPushButton::clicked, this, ui::Handler([this] { ... }));
// The handler gets the signal's arguments when it takes them, else none.
template <class F>
auto Handler(F f)
{
    return [f = std::move(f)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        } catch (...) {
            HandleCurrentException();
        }
    };
}

// File dialogs: an empty result means cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
// confirmOverwrite false: choosing an existing file asks nothing (the caller replaces it).
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                        bool confirmOverwrite = true);
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& start);

// Hands an address to the desktop's browser (or the program registered for it).
// False when it could not be started, and for a local file also when the desktop
// names no program for its type. While the seam is active nothing is started.
bool OpenUrl(const QUrl& url);
// The desktop file of the program that the desktop opens the file with; empty
// when there is none or no desktop hand-over is installed.
QString DesktopHandlerOf(const QString& fileName);

// Starts an outside program on its own (it outlives this one). False when it
// could not be started. While the seam is active nothing is started.
bool StartProgram(const QString& program, const QStringList& arguments);

// Shows a dialog modally and returns its result: the value given to QDialog::done();
// a window closed by its close box or Esc without a result gives mrCancel. A test's
// modal driver gets the dialog (already created, set up and shown) and returns the
// result instead of a person.
int ExecModal(QDialog* dialog);

// The program is ending: from here on nothing is shown or started. Every message
// and question gets the cautious answer (OK for an OK box, Cancel when offered, No
// for Yes/No), file dialogs are cancelled, modal windows end with mrCancel and
// outside programs are not started. Not undone for the rest of the run.
void AskNothingMore();

// The modal result of a window, as the platform's forms keep it (0 none). While
// a ModalButton's click runs, setting it decides how the window ends once the
// click's handlers return (0 keeps it open); at any other time a non-zero value
// ends the window at once (QDialog::done).
void SetModalResult(QDialog* dialog, int result);
int ModalResult(const QDialog* dialog);

// A push button that carries a modal result. A click sets its window's modal
// result to the button's, runs the button's action and then OnClick (each
// guarded: the silent abort quietly, other errors in the error box), and ends the
// window when the modal result is then not 0. Not a default button unless set so.
class ModalButton : public QPushButton {
    Q_OBJECT
public:
    ModalButton(const QString& text, int modalResult, QWidget* parent = nullptr);

    int modalResult() const { return modalResult_; }
    void setModalResult(int r) { modalResult_ = r; }

    // Caption, hint and enabled state follow the action; a click triggers it.
    void setAction(QAction* action);
    QAction* action() const { return action_; }

    // The button's own click handler, run after the action.
    std::function<void()> OnClick;

protected:
    // Enter on the focused button presses it, as Space does, before any shortcut
    // of the window that uses Enter.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void handleClick();
    void syncAction();

    int modalResult_;
    QAction* action_ = nullptr;
};

// The test side of the seam.
class DialogSeam {
public:
    // Answers messages: returns a ModalResult.
    using MessageAnswerer = std::function<int(const DialogRequest&)>;
    // Answers file and folder dialogs: returns the path (empty = cancelled).
    using FileAnswerer = std::function<QString(const DialogRequest&)>;
    // Drives a modal window: may click, type, and must return its result.
    using ModalDriver = std::function<int(QDialog*)>;
    // Answers a hand-over to an outside program (OpenUrl, StartProgram): whether
    // it started (without one: it did).
    using LaunchAnswerer = std::function<bool(const DialogRequest&)>;

    static void setMessageAnswerer(MessageAnswerer a);
    static void setFileAnswerer(FileAnswerer a);
    static void setModalDriver(ModalDriver d);
    static void setLaunchAnswerer(LaunchAnswerer a);
    static void reset(); // back to real dialogs, history cleared
    // An answerer or driver is installed. While the seam is active nothing real is
    // shown: a kind without its own answerer gets the cautious answer (messages:
    // mrOk for an OK box, mrCancel when Cancel is offered, mrNo for Yes/No; file
    // dialogs: cancelled; modal windows: mrCancel).
    static bool active();

    static const QList<DialogRequest>& history();
    static void clearHistory();
};

} // namespace ui
