#pragma once
// Errors of the database layer.
#include <QString>
#include <stdexcept>
#include <vector>

namespace db {

// Base of every error this layer raises. what() is the UTF-8 message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// An error reported by the database engine or the client library: carries the
// SQL code (for example -902) and the engine's error code (the first ISC status
// code, e.g. 335544472). The message is the engine's text as it came.
class EngineError : public Error {
public:
    EngineError(const QString& message, int sqlCode, long engineCode);
    int sqlCode() const { return sqlCode_; }
    long engineCode() const { return engineCode_; }
    // True when the status vector holds the given engine code anywhere.
    bool hasCode(long code) const;
    // Another transaction holds or has changed the row being written (a lock or
    // update conflict, a deadlock, a lock wait that reached its timeout).
    bool isConflict() const;
    // The server or the connection to it is gone (network errors, a shut-down
    // database, a lost attachment).
    bool isConnectionLost() const;
    // A lost connection whose server has just been asked and did not answer: the
    // call was broken off because the server did not answer within the wait bound
    // (see Connection::setServerWaitLimit), or a new attachment was not taken.
    // Asking it again at once would wait as long again; a lost connection that is
    // not silent was found gone at its first use (a server restarted meanwhile).
    bool serverSilent() const { return serverSilent_; }
    void setServerSilent(bool value) { serverSilent_ = value; }
    void addCode(long code) { codes_.push_back(code); }
    const std::vector<long>& codes() const { return codes_; }

private:
    int sqlCode_;
    long engineCode_;
    std::vector<long> codes_;
    bool serverSilent_ = false;
};

// An error of this layer itself (a closed dataset, an unknown field, ...): no SQL code.
class ClientError : public Error {
public:
    using Error::Error;
};

// A value that does not convert to a field's type ("abc" for a number): the
// value as given, what the field takes ("integer", "number", "date", ...) and the
// field's name, so that a caller can say it in the user's words.
// kind "range": a number the column cannot hold.
class ConversionError : public ClientError {
public:
    ConversionError(const QString& value, const QString& kind, const QString& field);
    QString value() const { return value_; }
    QString kind() const { return kind_; }
    QString field() const { return field_; }

private:
    QString value_, kind_, field_;
};

// The silent abort: unwinds an operation without any message to the user.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Engine codes the program tells apart.
namespace codes {
constexpr long LoginFailed = 335544472;      // isc_login: wrong user name or password
constexpr long NetworkError = 335544721;     // isc_network_error: server unreachable
constexpr long ShutDown = 335544528;         // isc_shutdown: database shut down
constexpr long IoError = 335544344;          // isc_io_error: file cannot be opened
constexpr long NoRole = 335544352;           // isc_no_priv
constexpr long UniqueKey = 335544665;        // isc_unique_key_violation
constexpr long LockConflict = 335544345;     // isc_lock_conflict
constexpr long ObjectInUse = 335544453;      // isc_obj_in_use: a table another attachment uses cannot change
constexpr long UpdateConflict = 335544451;   // isc_update_conflict: a row changed by a concurrent transaction
constexpr long Deadlock = 335544336;         // isc_deadlock
constexpr long LockTimeout = 335544510;      // isc_lock_timeout: a waiting transaction waited its lock timeout
constexpr long ConnectionLost = 335544648;   // isc_conn_lost
constexpr long NetConnectError = 335544722;  // isc_net_connect_err
constexpr long NetReadError = 335544726;     // isc_net_read_err
constexpr long NetWriteError = 335544727;    // isc_net_write_err
constexpr long LostDbConnection = 335544741; // isc_lost_db_connection
constexpr long AttachmentShutDown = 335544856; // isc_att_shutdown
constexpr long ConnectRejected = 335544421;  // isc_connect_reject: no answer to the connection request in time
constexpr long AlreadyOpened = 335545107;    // isc_already_opened: the file is open in another process's engine
}

} // namespace db
