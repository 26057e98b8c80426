#pragma once
// Internal helpers of the database layer over the client library: statuses,
// interface references, named parameters and one prepared statement.
#include "Connection.h"
#include "Dataset.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Transaction;
}

namespace db::fb {

// A status of its own whose failures throw Firebird::FbException.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status()
        : ThrowStatusWrapper(master()->getStatus())
    {
    }
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// Marks the calling thread as waiting in the client library for as long as it
// lives: the watchdog of server connections reads how long the oldest wait lasts.
class CallMark {
public:
    CallMark();
    ~CallMark();
    CallMark(const CallMark&) = delete;
    CallMark& operator=(const CallMark&) = delete;
    // The watchdog has broken off calls on a silent server since this one began.
    bool brokenOff() const;

private:
    quint64 breaks_;
};

// Runs f and turns a client library failure into this layer's errors.
template <class F>
decltype(auto) guarded(F&& f)
{
    CallMark mark;
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        raise(e.getStatus(), mark.brokenOff());
    }
}

// Owns one reference of a reference-counted interface.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p)
        : p_(p)
    {
    }
    Ref(Ref&& o) noexcept
        : p_(std::exchange(o.p_, nullptr))
    {
    }
    Ref& operator=(Ref&& o) noexcept
    {
        reset(std::exchange(o.p_, nullptr));
        return *this;
    }
    ~Ref() { reset(); }
    void reset(T* p = nullptr)
    {
        if (p_)
            p_->release();
        p_ = p;
    }
    // Gives the reference up, e.g. after a close() that released it.
    T* take() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// A parameter block builder that is disposed of when it goes.
class Xpb {
public:
    explicit Xpb(unsigned kind);
    ~Xpb() { b_->dispose(); }
    Firebird::IXpbBuilder* operator->() const { return b_; }
    const unsigned char* buffer(Status& st) const { return b_->getBuffer(&st); }
    unsigned length(Status& st) const { return b_->getBufferLength(&st); }

private:
    Firebird::IXpbBuilder* b_;
};

// SQL with ":NAME" parameters turned into "?" markers.
struct ParsedSql {
    QString text;          // with "?" markers
    QStringList markers;   // upper-case name of each marker, in order
    QStringList names;     // distinct names in order of first use
};
ParsedSql parseNamedParams(const QString& sql);

// One column of a statement's output.
struct Column {
    QString name;          // alias, as the SELECT names it
    QString relation;      // table, empty for expressions
    QString origin;        // column name in its table
    unsigned sqlType = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;   // bytes
    unsigned charset = 0;
    bool nullable = true;
    FieldType type = FieldType::Unknown;
    int size = 0;          // characters for text
    bool octets() const { return charset == 1; }
};

// One prepared statement on a connection, run in one transaction.
class Statement {
public:
    Statement(Connection* db, Transaction* tran, const QString& sql); // sql with "?" markers
    ~Statement();

    unsigned type() const { return type_; }
    bool hasCursor() const { return cursor_; }
    bool isSelect() const;
    const std::vector<Column>& columns() const { return columns_; }
    unsigned paramCount() const { return paramCount_; }

    // Runs the prepared statement in another transaction of the same attachment
    // from now on (a prepared statement is not tied to the transaction it was
    // prepared in).
    void setTransaction(Transaction* tran);
    Connection* connection() const { return db_; }

    // Values of the markers, in order.
    void bind(const QVector<QVariant>& values);
    // Opens the cursor and hands every row to onRow.
    void fetchAll(const std::function<void(QVector<QVariant>&&)>& onRow);
    // Runs a statement without a cursor; returns its output row when it has one.
    std::optional<QVector<QVariant>> execute();

    // Frees the statement on the server now (db::dropStatements); whoever keeps
    // it prepares it again before its next run.
    void free();
    bool alive() const { return bool(stmt_); }

private:
    QVector<QVariant> readRow(const unsigned char* buf);
    QVariant readBlob(const Column& c, const void* quad);
    void writeBlob(const QByteArray& bytes, void* quad);

    Connection* db_;
    Firebird::IAttachment* att_;
    Firebird::ITransaction* tra_;
    Status st_;
    Ref<Firebird::IStatement> stmt_;
    Ref<Firebird::IMessageMetadata> inMeta_, outMeta_, boundMeta_;
    // The described input parameters, read once.
    struct InType {
        unsigned type = 0;
        int scale = 0;
        unsigned charset = 0;
        int subType = 0;
    };
    std::vector<InType> inTypes_;
    // The form each value of the last bind was sent in (boundMeta_'s layout).
    struct SentForm {
        bool set = false; // false: a null, in the described form
        unsigned type = 0;
        unsigned length = 0;
        int scale = 0;
        unsigned charset = 0;
        int subType = 0;
        bool operator==(const SentForm&) const = default;
    };
    std::vector<SentForm> boundForm_;
    std::vector<unsigned> inOffsets_, inNullOffsets_;
    unsigned inLength_ = 0;
    std::vector<Column> columns_;
    std::vector<unsigned> outOffsets_, outNullOffsets_;
    QByteArray inBuf_, outBuf_;
    unsigned type_ = 0;
    unsigned paramCount_ = 0;
    bool cursor_ = false;
    bool bound_ = false;
};

// The statement of text (with "?" markers) prepared in tran. A statement other
// than DDL is kept there and reused across the transaction's commits (see
// Transaction::keepStatement), so a statement run once per row or per save is
// prepared once: in a write transaction always, in a read-only one only when
// keepWhenReadOnly (a dataset's query).
std::shared_ptr<Statement> prepare(Connection* db, Transaction* tran, const QString& text,
                                   bool keepWhenReadOnly = false);

// Notes a statement kept for reuse beyond one run, so that db::dropStatements
// can free it on the server wherever it is kept.
void track(const std::shared_ptr<Statement>& statement);

// Rolls a transaction back, ignoring failures (the error that led here matters more).
void rollbackQuietly(Ref<Firebird::ITransaction>& t);

// Convenience: runs sql with named parameters in tran and returns every row.
std::vector<QVector<QVariant>> run(Connection* db, Transaction* tran, const QString& sql,
                                   const std::function<QVariant(const QString&)>& param,
                                   std::vector<Column>* columns = nullptr);

// The value rounded to scale decimals, half away from zero, as the number is
// written (its shortest decimal form), the way the engine rounds the same text.
double roundToScale(double x, int scale);

// Engine and service texts: UTF-8 when valid, else taken as Windows-1251.
QString decodeText(const char* s);

// Characters per byte of a character set id (UTF8: 4).
int bytesPerChar(unsigned charset);

// True for an SQL identifier made of letters, digits, "_" and "$" (a generator name...).
bool isPlainIdentifier(const QString& name);

} // namespace db::fb
