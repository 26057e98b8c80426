#pragma once
// The program's end of the office helper (tessaro-office): one helper process per
// run, started on first use, which owns the private headless office. Requests are
// lines of fields; a reply "error" becomes an office::Error. The helper stops its
// office when the program ends (and when its input closes, should the program crash).
#include <QString>
#include <QStringList>
#include <stdexcept>

class QProcess;

namespace office {

// A failure of the office or of the helper; what() is the UTF-8 text of message().
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

class Helper {
public:
    // The one helper of the process.
    static Helper& instance();

    // Sends one request and returns the reply's fields after "ok". Starts the
    // helper when it is not running. On the application's thread the events are
    // served while the reply is awaited (windows paint, timers run), with the
    // user's input dropped as in a modal wait; a request made from such an event
    // fails at once. Throws Error on an "error" reply, when the
    // helper cannot be started, or when it does not answer within the limit (the
    // helper is then ended and the next request starts a new one).
    QStringList call(const QStringList& request);

    // Asks the helper to stop its office and end; ends it when it does not.
    // The next request starts a new one.
    void shutdown();

    // The program is ending (a signal): the helper ends its office at once and
    // ends itself, also in the middle of a request, which then fails at once; no
    // helper is started again for the rest of the run.
    void abandon();

    // The office's PID and profile folder (0 and empty while none runs).
    qint64 officePid();
    QString officeProfile();

    // The helper program: beside the program when it is there, else the one of
    // the build; a test may set another (empty: back to the default).
    static void setProgram(const QString& path);
    static QString program();
    // The helper's own time limit for one request, in seconds (passed when it starts).
    static void setRequestTimeout(int seconds);

private:
    Helper() = default;
    void start();
    QProcess* process_ = nullptr;
    bool busy_ = false;
    bool abandoned_ = false;
};

} // namespace office
