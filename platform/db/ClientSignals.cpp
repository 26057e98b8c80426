#include "ClientSignals.h"

#include <ibase.h>

namespace db {

namespace {

// Asked before the library shuts its connections down: a shutdown it would start
// on a signal is refused (non-zero), any other one goes ahead.
int RefuseShutdownOnSignal(const int reason, const int mask, void*)
{
    return (mask & fb_shut_confirmation) && reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

bool LeaveSignalsToTheProgram()
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr);
        return !(status[0] == 1 && status[1] != 0);
    }();
    return registered;
}

} // namespace db
