#pragma once
// Whether a failure is the loss of the database server (the connection broke,
// the server stopped answering within its bound): a run over many passports
// stops at the first such failure instead of waiting on the server again for
// each passport that follows.
#include "BaseFrameUnit.h"

#include "platform/db/DbError.h"

#include <exception>

inline bool IsServerLost(const std::exception& e)
{
    if (const auto* engine = dynamic_cast<const db::EngineError*>(&e))
        return engine->isConnectionLost();
    if (const auto* save = dynamic_cast<const TSaveError*>(&e))
        return save->GetCause() == TSaveError::Cause::ServerLost;
    return false;
}
