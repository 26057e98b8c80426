/*
 * Installs one handler for SIGTERM, SIGINT and SIGHUP that only writes the signal number as a byte
 * into a non-blocking pipe. A socket notifier on the pipe's read end, owned by the application
 * object, wakes the event loop, which drains the bytes and calls the stored callback with each
 * number. The pipe and notifier are made on the first call that can make them; later calls replace
 * the callback and install the handlers again.
 */
#include "ExitSignals.h"

#include "platform/db/ClientSignals.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The read end [0] is drained by the notifier and the write end [1] is written by the handler;
// both stay -1 until pipe2 succeeds.
int pipeFds[2] = {-1, -1};

std::function<void(int)>& Handler()
{
    static std::function<void(int)> handler;
    return handler;
}

// Async-signal-safe: one byte into the pipe, errno kept.
extern "C" void OnExitSignal(int signo)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &b, 1);
    errno = saved;
}

void ReadSignals()
{
    unsigned char b = 0;
    // The read end is non-blocking, so the loop stops at -1 (EAGAIN) once every queued signal byte
    // has been read.
    while (::read(pipeFds[0], &b, 1) == 1) {
        if (Handler()) {
            const int signo = b;
            ui::Guard([signo] { Handler()(signo); });
        }
    }
}

} // namespace

void TakeExitSignals(std::function<void(int)> onSignal)
{
    Handler() = std::move(onSignal);
    static QPointer<QSocketNotifier> notifier;
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    if (!notifier && QCoreApplication::instance()) {
        notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { ReadSignals(); });
    }
    struct sigaction sa = {};
    sa.sa_handler = OnExitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
    db::LeaveSignalsToTheProgram();
}

