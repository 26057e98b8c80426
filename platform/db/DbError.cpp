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

ConversionError::ConversionError(const QString& value, const QString& kind, const QString& field)
    : ClientError(QStringLiteral("\"%1\" is not a valid %2 value for field %3").arg(value, kind, field))
    , value_(value)
    , kind_(kind)
    , field_(field)
{
}

bool EngineError::hasCode(long code) const
{
    return engineCode_ == code || std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

} // namespace db
