/*
 * Routes every message box, file dialog, URL or program launch and modal dialog run through one
 * process-wide seam. Each call builds a DialogRequest, records it while any answerer or driver is
 * installed, and hands it to the installed answerer for its kind. Otherwise it shows real Qt
 * widgets, unless some other answerer is installed or AskNothingMore was called; then nothing
 * appears and a cautious or empty answer comes back. Message boxes turn into a scrolling dialog
 * when their wrapped text would pass half the screen. Modal results travel through a dialog
 * property, so a ModalButton's handlers can change or clear the result before the dialog closes.
 */
#include "Dialogs.h"
#include "ListMessage.h"

#include "platform/db/DbError.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QKeyEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace ui {

namespace {

// The shared state: at most one answerer per request kind, the recorded requests, and the quiet
// flag, which nothing here ever clears.
struct Seam {
    DialogSeam::MessageAnswerer message;
    DialogSeam::FileAnswerer file;
    DialogSeam::ModalDriver modal;
    DialogSeam::LaunchAnswerer launch;
    QList<DialogRequest> history;
    bool quiet = false; // the program is ending: nothing more is shown
};

// A function-local static, built on first use; every setter, reset and request reads and writes
// this one instance.
Seam& seam()
{
    static Seam s;
    return s;
}

// The history is for tests: kept only while an answerer or driver is installed.
void remember(const DialogRequest& r)
{
    // Recording stops once reset removes every answerer, so a normal run keeps no history.
    if (DialogSeam::active())
        seam().history.append(r);
}

// The name of the dialog property that holds the pending modal result; ExecModal sets it to mrNone
// at the start of each run.
constexpr const char* kModalResult = "tessaroModalResult";

// The window whose ModalButton click is running: its modal result is only noted.
QDialog* clickingDialog = nullptr;

// The answer that commits to nothing: Cancel where there is a Cancel button, No for YesNo, and Ok
// when Ok is the only choice.
int cautiousAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return mrOk;
    case MsgButtons::OkCancel: return mrCancel;
    case MsgButtons::YesNo: return mrNo;
    case MsgButtons::YesNoCancel: return mrCancel;
    }
    return mrCancel;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The program breaks lines with LF CR; a Qt label wants LF alone.
QString displayText(QString text)
{
    // The order matters: LF CR goes first, so "a\n\rb" becomes "a\nb"; if lone CRs were replaced
    // first it would become "a\n\nb". Traced: "x\n\r\r\ny" → "x\n\r\ny" → "x\n\ny".
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::StandardButtons qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// mrNone and any unknown result map to NoButton, which makes CreateMessageDialog keep Qt's own
// default button.
QMessageBox::StandardButton standardButtonOf(int modalResult)
{
    switch (modalResult) {
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// Cancel, and any button value other than Ok, Yes or No, becomes mrCancel.
int modalResultOf(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;
    }
}

// The fixed 800×600 is used only when no screen exists at all.
QRect availableScreen(QWidget* parent)
{
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// The width a message box wraps its text at, about.
constexpr int kMessageWidth = 480;

// Whether the text, wrapped as a message box wraps it, is taller than half the screen.
bool tallText(QWidget* parent, const QString& text)
{
    const QFontMetrics fm(QApplication::font("QMessageBox"));
    // The huge height means only the 480-pixel width limits the layout. On a screen with 1080
    // pixels available, text taller than 540 pixels counts as tall.
    const QRect needed = fm.boundingRect(QRect(0, 0, kMessageWidth, 1 << 24), Qt::TextWordWrap, text);
    return needed.height() > availableScreen(parent).height() / 2;
}

// A standard message box whose standard buttons end it with their modal result.
class PlainMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Turns the standard button that QMessageBox::exec returns into the program's modal result, so
    // both message dialogs answer alike.
    int exec() override { return modalResultOf(QMessageBox::exec()); }
};

// A message too long for a label: icon, the text in a read-only field that
// scrolls, the buttons below; as a whole no taller than the screen allows.
class ScrollingMessageBox : public QDialog {
public:
    // Each button ends the dialog with its own modal result through done(), so exec returns mrOk,
    // mrYes and so on, never QDialog's Accepted or Rejected.
    ScrollingMessageBox(QWidget* parent, const DialogRequest& r, const QString& text)
        : QDialog(parent)
        , buttons_(r.buttons)
    {
        setObjectName(QStringLiteral("ScrollingMessageBox"));
        setWindowTitle(r.caption);
        setSizeGripEnabled(true);
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        layout->addLayout(row, 1);
        if (r.icon != MsgIcon::None) {
            auto* icon = new QLabel(this);
            icon->setPixmap(QMessageBox::standardIcon(qtIcon(r.icon)));
            icon->setAlignment(Qt::AlignTop);
            row->addWidget(icon);
        }
        auto* view = new QPlainTextEdit(this);
        view->setObjectName(QStringLiteral("MessageText"));
        view->setReadOnly(true);
        view->setPlainText(text);
        view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        const QRect screen = availableScreen(parent);
        // The smaller of 480 and two thirds of the screen: a 600-pixel-wide screen gives 400.
        view->setMinimumWidth(std::min(kMessageWidth, screen.width() * 2 / 3));
        // Half the screen for the text: the caption, the buttons and the margins
        // fit in the rest.
        view->setFixedHeight(std::max(80, screen.height() / 2));
        row->addWidget(view, 1);
        auto* buttons = new QDialogButtonBox(this);
        const QMessageBox::StandardButtons wanted = qtButtons(r.buttons);
        // The buttons are added in a fixed order; the button box arranges them itself, and only
        // the buttons that were asked for are added.
        for (const auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
            if (!(wanted & b))
                continue;
            // QMessageBox and QDialogButtonBox share their standard-button values, so the cast
            // keeps the same button.
            QPushButton* button = buttons->addButton(QDialogButtonBox::StandardButton(int(b)));
            const int result = modalResultOf(b);
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
            // The default is the button that matches defaultAnswer when one is given, otherwise Ok
            // or Yes. For example, YesNoCancel with mrNo makes only No the default.
            if (r.defaultAnswer != mrNone ? result == r.defaultAnswer : (b == QMessageBox::Ok || b == QMessageBox::Yes))
                button->setDefault(true);
        }
        layout->addWidget(buttons);
    }
    // Esc and the close box give the cautious answer.
    void reject() override { done(cautiousAnswer(buttons_)); }

private:
    // Kept so that reject can choose the cautious answer for these buttons.
    MsgButtons buttons_;
};

// "Description|*.a;*.b|Other|*.*" (the pipe form the program writes) -> Qt's form.
QString qtFilter(const QString& filter)
{
    // A filter without a pipe is passed through unchanged, as being in Qt's form already.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in description/pattern pairs, and a trailing odd part is dropped.
    // "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString askFile(RequestKind kind, QWidget* parent, const QString& caption, const QString& start,
                const QString& filter, bool confirmOverwrite = true)
{
    DialogRequest r;
    r.kind = kind;
    r.caption = caption;
    r.text = start;
    r.filter = filter;
    // Only a save request records the overwrite choice; for the other kinds it is always false.
    r.confirmOverwrite = kind == RequestKind::SaveFile && confirmOverwrite;
    remember(r);
    if (seam().file)
        return seam().file(r);
    // Another answerer is installed, or the program is ending: an empty name, as if the user
    // cancelled.
    if (DialogSeam::active() || seam().quiet)
        return {};
    switch (kind) {
    case RequestKind::OpenFile: return QFileDialog::getOpenFileName(parent, caption, start, qtFilter(filter));
    case RequestKind::SaveFile:
        return QFileDialog::getSaveFileName(parent, caption, start, qtFilter(filter), nullptr,
                                            confirmOverwrite ? QFileDialog::Options()
                                                             : QFileDialog::Options(QFileDialog::DontConfirmOverwrite));
    // Folder, and any other kind that reaches this point.
    default: return QFileDialog::getExistingDirectory(parent, caption, start);
    }
}

} // namespace

// The caller owns the dialog. The text is normalised first so that the height test and the display
// both see single LFs.
std::unique_ptr<QDialog> CreateMessageDialog(QWidget* parent, const DialogRequest& r)
{
    const QString text = displayText(r.text);
    if (tallText(parent, text))
        return std::make_unique<ScrollingMessageBox>(parent, r, text);
    auto box = std::make_unique<PlainMessageBox>(qtIcon(r.icon), r.caption, text, qtButtons(r.buttons), parent);
    // A default answer the box has no button for is ignored; mrYes on an Ok-only box keeps Ok as
    // the default.
    if (const QMessageBox::StandardButton b = standardButtonOf(r.defaultAnswer); b != QMessageBox::NoButton && box->button(b))
        box->setDefaultButton(b);
    return box;
}

int MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
               int defaultAnswer)
{
    DialogRequest r;
    r.kind = RequestKind::Message;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultAnswer = defaultAnswer;
    remember(r);
    if (seam().message)
        return seam().message(r);
    // With no message answerer but another one installed, or while quiet, the cautious answer
    // comes back without showing anything.
    if (DialogSeam::active() || seam().quiet)
        return cautiousAnswer(buttons);
    // The temporary dialog is destroyed as soon as exec returns its result.
    return CreateMessageDialog(parent, r)->exec();
}

int ListMessageBox(QWidget* parent, const QString& text, const QStringList& lines, const QString& lineBreak,
                   const QString& caption, MsgIcon icon)
{
    // A long list makes a tall text, which the message box shows scrolling.
    return MessageBox(parent, lines.isEmpty() ? text : text + lineBreak + lines.join(lineBreak), caption, icon,
                      MsgButtons::Ok);
}

void ShowErrorBox(QWidget* parent, const QString& text)
{
    // Without an application object the caption is empty.
    const QString title = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    MessageBox(parent, text, title, MsgIcon::Error, MsgButtons::Ok);
}

QString ExceptionText(const std::exception& e)
{
    // Database errors supply their own message; other exceptions have their what() read as UTF-8.
    if (auto* dbError = dynamic_cast<const db::Error*>(&e))
        return dbError->message();
    return QString::fromUtf8(e.what());
}

const QString ServerLostText = QStringLiteral(
    "Нет связи с сервером базы данных: он не отвечает или недоступен. Повторите действие, когда сервер станет доступен.");

// A lost connection shows the fixed ServerLostText instead of the engine's message.
QString UserText(const std::exception& e)
{
    if (auto* engine = dynamic_cast<const db::EngineError*>(&e); engine && engine->isConnectionLost())
        return ServerLostText;
    return ExceptionText(e);
}

// Only valid inside a catch handler: the bare throw rethrows the current exception so it can be
// sorted, and with no active exception std::terminate is called. SilentAbort shows nothing.
void HandleCurrentException(QWidget* parent)
{
    try {
        throw;
    } catch (const db::SilentAbort&) {
        // unwinds quietly
    } catch (const std::exception& e) {
        ShowErrorBox(parent, UserText(e));
    } catch (...) {
        ShowErrorBox(parent, QStringLiteral("Unknown exception"));
    }
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    return askFile(RequestKind::OpenFile, parent, caption, start, filter);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                        bool confirmOverwrite)
{
    return askFile(RequestKind::SaveFile, parent, caption, start, filter, confirmOverwrite);
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& start)
{
    return askFile(RequestKind::Folder, parent, caption, start, {});
}

// Returns the handler name that xdg-mime prints for the file's MIME type, trimmed. It is empty
// when either tool is missing, when the query takes more than 10 seconds, or when it exits
// non-zero.
QString DesktopHandlerOf(const QString& fileName)
{
    // The desktop's hand-over goes through xdg-open, which runs the program that
    // xdg-mime names for the file's type; without either nothing would open.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return {};
    const QString type = QMimeDatabase().mimeTypeForFile(fileName).name();
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!p.waitForFinished(10000)) {
        // The hung query is killed and waited for before the QProcess goes out of scope.
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.exitCode() == 0 ? QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed() : QString();
}

bool OpenUrl(const QUrl& url)
{
    DialogRequest r;
    r.kind = RequestKind::OpenUrl;
    r.text = url.toString();
    remember(r);
    if (seam().launch)
        return seam().launch(r);
    // After AskNothingMore nothing is launched, and false comes back.
    if (seam().quiet)
        return false;
    // Another answerer is installed: success is reported without launching anything.
    if (DialogSeam::active())
        return true;
    // A local file with no desktop handler returns false here rather than being handed to
    // QDesktopServices.
    if (url.isLocalFile() && DesktopHandlerOf(url.toLocalFile()).isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool StartProgram(const QString& program, const QStringList& arguments)
{
    DialogRequest r;
    r.kind = RequestKind::StartProgram;
    r.text = program;
    r.arguments = arguments;
    remember(r);
    if (seam().launch)
        return seam().launch(r);
    if (seam().quiet)
        return false;
    if (DialogSeam::active())
        return true;
    // The program starts detached, so it is not tied to this process.
    return QProcess::startDetached(program, arguments);
}

int ExecModal(QDialog* dialog)
{
    DialogRequest r;
    r.kind = RequestKind::Modal;
    r.caption = dialog->windowTitle();
    r.windowClass = dialog->objectName();
    remember(r);
    // Resetting the property keeps a result from an earlier run of the same dialog from counting
    // in this one.
    dialog->setProperty(kModalResult, int(mrNone));
    // A driver gets the dialog already shown and non-blocking. The driver's return value is the
    // result, and the dialog is hidden, not destroyed.
    if (seam().modal) {
        dialog->setResult(mrNone);
        dialog->setModal(true);
        dialog->show();
        const int result = seam().modal(dialog);
        dialog->hide();
        return result;
    }
    if (DialogSeam::active() || seam().quiet)
        return mrCancel;
    const int result = dialog->exec();
    // A dialog that closes with no result (mrNone) counts as cancelled.
    return result == mrNone ? int(mrCancel) : result;
}

// While a ModalButton of this same dialog is handling its click, the result is only noted;
// handleClick closes the dialog afterwards. Otherwise any result other than mrNone closes the
// dialog at once.
void SetModalResult(QDialog* dialog, int result)
{
    dialog->setProperty(kModalResult, result);
    if (dialog != clickingDialog && result != mrNone)
        dialog->done(result);
}

int ModalResult(const QDialog* dialog)
{
    return dialog->property(kModalResult).toInt();
}

ModalButton::ModalButton(const QString& text, int modalResult, QWidget* parent)
    : QPushButton(text, parent)
    , modalResult_(modalResult)
{
    // Not auto-default, so focus alone never makes this button the dialog's default; Enter reaches
    // it through the key handlers below.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &ModalButton::handleClick);
}

namespace {

bool plainEnter(const QKeyEvent* e)
{
    // Return or keypad Enter, with no modifier except the keypad flag.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
           && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool ModalButton::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && plainEnter(static_cast<QKeyEvent*>(e)) && isEnabled()) {
        // Claiming the ShortcutOverride keeps dialog shortcuts and the default button from taking
        // Enter, so keyPressEvent receives it and clicks this button.
        e->accept();
        return true;
    }
    return QPushButton::event(e);
}

void ModalButton::keyPressEvent(QKeyEvent* e)
{
    if (plainEnter(e) && isEnabled()) {
        e->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void ModalButton::setAction(QAction* action)
{
    // The old action is disconnected so that its changes no longer reach this button.
    if (action_)
        disconnect(action_, nullptr, this, nullptr);
    action_ = action;
    if (action_) {
        connect(action_, &QAction::changed, this, &ModalButton::syncAction);
        // Clears the pointer when the action is destroyed, so handleClick and syncAction never
        // touch a deleted action.
        connect(action_, &QObject::destroyed, this, [this] { action_ = nullptr; });
        syncAction();
    }
}

void ModalButton::syncAction()
{
    setText(action_->text());
    setToolTip(action_->toolTip());
    setStatusTip(action_->statusTip());
    setEnabled(action_->isEnabled());
    // An action with no icon leaves the button's current icon in place.
    if (!action_->icon().isNull())
        setIcon(action_->icon());
}

void ModalButton::handleClick()
{
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(window());
    QPointer<ModalButton> self = this;
    // Saved so that a nested click, from a handler that runs another dialog, restores the outer
    // dialog when it finishes.
    QDialog* outer = clickingDialog;
    if (dialog) {
        // The result is set before the handlers run. A handler can then change it through
        // SetModalResult (only noted during the click) or set mrNone to keep the dialog open.
        dialog->setProperty(kModalResult, modalResult_);
        clickingDialog = dialog;
    }
    if (action_)
        Guard([&] { action_->trigger(); });
    // The action may have destroyed this button, so OnClick runs only while the button still
    // exists.
    if (self && OnClick)
        Guard([&] { OnClick(); });
    clickingDialog = outer;
    // The QPointer is null if a handler destroyed the dialog; then nothing is closed.
    if (dialog) {
        const int result = ModalResult(dialog);
        if (result != mrNone)
            dialog->done(result);
    }
}

void DialogSeam::setMessageAnswerer(MessageAnswerer a) { seam().message = std::move(a); }
void DialogSeam::setFileAnswerer(FileAnswerer a) { seam().file = std::move(a); }
void DialogSeam::setModalDriver(ModalDriver d) { seam().modal = std::move(d); }
void DialogSeam::setLaunchAnswerer(LaunchAnswerer a) { seam().launch = std::move(a); }

// The quiet flag survives a reset, so after AskNothingMore nothing is shown again.
void DialogSeam::reset()
{
    seam().message = nullptr;
    seam().file = nullptr;
    seam().modal = nullptr;
    seam().launch = nullptr;
    seam().history.clear();
}

void AskNothingMore()
{
    // Nothing here undoes this.
    seam().quiet = true;
}

bool DialogSeam::active()
{
    // Any single installed answerer or driver makes the seam active and switches on recording.
    return seam().message || seam().file || seam().modal || seam().launch;
}

const QList<DialogRequest>& DialogSeam::history() { return seam().history; }
void DialogSeam::clearHistory() { seam().history.clear(); }

} // namespace ui
