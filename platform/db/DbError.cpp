/*
 * Builds the layer's error objects and sorts engine errors into kinds. Each kind test goes through
 * hasCode, which checks the primary engine code and every code added later through addCode. That
 * way a condition is recognized wherever it sits in the status vector.
 */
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

// A kind of "range" picks the out-of-range wording, which leaves the kind out; any other kind is
// named. For example, ("abc", "integer", "QTY") gives "abc" is not a valid integer value for field
// QTY.
ConversionError::ConversionError(const QString& value, const QString& kind, const QString& field)
    : ClientError(kind == QLatin1String("range")
                      ? QStringLiteral("\"%1\" is out of range for field %2").arg(value, field)
                      : QStringLiteral("\"%1\" is not a valid %2 value for field %3").arg(value, kind, field))
    , value_(value)
    , kind_(kind)
    , field_(field)
{
}

bool EngineError::hasCode(long code) const
{
    return engineCode_ == code || std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool EngineError::isConflict() const
{
    // Any one of the four codes, found anywhere among the codes, makes the error a conflict.
    return hasCode(codes::LockConflict) || hasCode(codes::UpdateConflict) || hasCode(codes::Deadlock)
        || hasCode(codes::LockTimeout);
}

bool EngineError::isConnectionLost() const
{
    for (long code : {codes::NetworkError, codes::ConnectionLost, codes::NetConnectError, codes::NetReadError,
                      codes::NetWriteError, codes::LostDbConnection, codes::ShutDown, codes::AttachmentShutDown,
                      codes::ConnectRejected})
        if (hasCode(code))
            return true;
    return false;
}

} // namespace db
