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

} // namespace db
