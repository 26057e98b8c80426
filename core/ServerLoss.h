#pragma once
// Whether a failure is the loss of the database server (the connection broke,
// the server stopped answering within its bound): a run over many passports
// stops at the first such failure instead of waiting on the server again for
// each passport that follows.
#include "BaseFrameUnit.h"

#include "platform/db/DbError.h"

#include <exception>

// A lost server that the step where it happened has told the user about: the
// caller says nothing more and does not ask the server again.
class ServerLossTold : public db::SilentAbort {
};

inline bool IsServerLost(const std::exception& e)
{
    if (dynamic_cast<const ServerLossTold*>(&e))
        return true;
    if (const auto* engine = dynamic_cast<const db::EngineError*>(&e))
        return engine->isConnectionLost();
    if (const auto* save = dynamic_cast<const TSaveError*>(&e))
        return save->GetCause() == TSaveError::Cause::ServerLost;
    return false;
}
