#include "DbError.h"

#include <algorithm>

namespace db {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

EngineError::EngineError(const QString& message, int sqlCode, long engineCode)
    : Error(message)
    , sqlCode_(sqlCode)
    , engineCode_(engineCode)
{
}

bool EngineError::hasCode(long code) const
{
    return engineCode_ == code || std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool EngineError::isConflict() const
{
    return hasCode(codes::LockConflict) || hasCode(codes::UpdateConflict) || hasCode(codes::Deadlock);
}

bool EngineError::isConnectionLost() const
{
    for (long code : {codes::NetworkError, codes::ConnectionLost, codes::NetConnectError, codes::NetReadError,
                      codes::NetWriteError, codes::LostDbConnection, codes::ShutDown, codes::AttachmentShutDown})
        if (hasCode(code))
            return true;
    return false;
}

} // namespace db
