#pragma once
// The process's logger replaced between the runs a test plays: the old one is
// freed (its file closed), not merely forgotten, and Logger follows.
#include "core/appUtil.h"

namespace testing_support {

// Frees the logger instance and forgets it; Logger, when it named it, is cleared
// (the next line then opens a new logger on LogFile).
inline void dropLogger()
{
    TLogger* old = TLogger::AccessInstance(0);
    TLogger::AccessInstance(2);
    if (Logger == old)
        Logger = nullptr;
    delete old;
}

// A new logger on LogFile, which Logger names from now on.
inline TLogger* freshLogger()
{
    dropLogger();
    Logger = TLogger::Instance();
    return Logger;
}

} // namespace testing_support
