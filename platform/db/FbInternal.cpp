/*
 * Wraps the Firebird OO API for the database layer. SQL with named parameters is rewritten to
 * positional markers and prepared into a Statement, which describes its output columns. Bound
 * values are laid out in an input message, and the statement runs either as a cursor or as one
 * execute whose result row is decoded into QVariants. prepare() reuses statements a transaction
 * has kept and retries once on a lost connection, and run() chains parsing, preparing, binding and
 * fetching. Statements kept beyond one run are tracked through weak pointers, so that
 * dropStatements can free those of one connection.
 */
#include "FbInternal.h"

#include "Statements.h"
#include "Transaction.h"

#include "platform/text/Cp1251.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace db::fb {

namespace {

// Julian day number of the engine's day 0 (1858-11-17).
constexpr qint64 kDateBase = 2400001;

// Both an invalid variant and a valid one holding null count as SQL NULL, so bind sends either as
// a null indicator.
bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Digits cannot start a name, so a ':1' in the text is not taken as a marker and is copied as it
// stands.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// After the first character, digits and $ are allowed too, so :A1 and :B$X are read as whole
// names.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

bool isText(unsigned t)
{
    return t == SQL_TEXT || t == SQL_VARYING;
}

bool isExactNumber(unsigned t)
{
    return t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64;
}

// Multiplies by ten n times; a zero or negative n gives 1, and pow10(2) gives 100.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

bool isIntegerVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

// Asks the engine utility for a parameter-block builder of the given kind, starting with no
// initial buffer.
Xpb::Xpb(unsigned kind)
{
    Status s;
    b_ = guarded([&] { return util()->getXpbBuilder(&s, kind, nullptr, 0); });
}

namespace {

// Walks the text once. Quoted literals, quoted identifiers and comments are copied untouched, so
// colons inside them are not taken as markers. Each :NAME becomes ?, its upper-cased name is
// appended to markers in order, and names holds each name once. For example, "a = :x OR b = :X"
// gives "a = ? OR b = ?", with markers X, X and names X.
ParsedSql parseUncached(const QString& sql)
{
    ParsedSql r;
    r.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        r.text += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        // An unterminated quote runs to the end of the text, because j stops at n.
        if (c == u'\'' || c == u'"') {
            // A literal or quoted identifier; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // Two quotes in a row, as in 'it''s', are one escaped quote, and the scan goes
                    // on inside the literal.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            copyUntil(j);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment stops before its newline, which the next pass then copies as an
            // ordinary character.
            qsizetype j = sql.indexOf(u'\n', i);
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            // A double colon is copied as it is, so '::' never starts a marker.
            copyUntil(i + 2);
        } else if (c == u':' && i + 1 < n && isIdentStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            // Names are upper-cased, so :id and :ID are the same parameter.
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            r.text += u'?';
            r.markers << name;
            if (!r.names.contains(name))
                r.names << name;
            i = j;
        } else {
            r.text += c;
            ++i;
        }
    }
    return r;
}

} // namespace

ParsedSql parseNamedParams(const QString& sql)
{
    // The same texts come again and again (an update object's statements run per
    // row): each is parsed once. Per thread, and bounded.
    thread_local QHash<QString, ParsedSql> parsed;
    if (const auto it = parsed.constFind(sql); it != parsed.constEnd())
        return it.value();
    // Once 512 texts are cached, the whole cache is emptied before the new entry goes in.
    if (parsed.size() >= 512)
        parsed.clear();
    return parsed.insert(sql, parseUncached(sql)).value();
}

// The value rounded to scale decimals, half away from zero, as the number is
// written (its shortest decimal form): 0.285 gives 0.29 although the nearest
// double is a hair below 0.285, as the engine rounds the same text.
double roundToScale(double x, int scale)
{
    const double p = std::pow(10.0, scale);
    const QString s = QString::number(std::fabs(x), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = s.indexOf(u'.');
    // Infinities, NaN, whole numbers and values with no more than scale decimals come back
    // unchanged; 1.5 at scale 2 returns 1.5.
    if (!std::isfinite(x) || dot < 0 || s.size() - dot - 1 <= scale)
        return x;
    // digits joins the integer part and the first scale decimals into one integer, and the next
    // decimal decides the round-up. Traced: 0.285 at scale 2 gives s "0.285" and digits "028" =
    // 28; the next digit, 5, adds 1, and 29 / 100 = 0.29.
    const QString digits = s.left(dot) + s.mid(dot + 1, scale);
    if (digits.size() > 18)
        return std::round(x * p) / p; // beyond what the digits of a double can tell
    const qlonglong n = digits.toLongLong() + (s[dot + 1 + scale] >= u'5' ? 1 : 0);
    const double r = double(n) / p;
    // The digits came from the absolute value, so the sign is put back last: -0.285 gives -0.29.
    return x < 0 ? -r : r;
}

// Decodes the bytes up to their first zero byte as UTF-8. If any sequence is invalid, the same
// bytes are decoded again as CP1251.
QString decodeText(const char* s)
{
    const QByteArray bytes(s);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return text::fromCp1251(bytes);
}

// The constructor divides a text column's byte length by this value. For example, a 40-byte UTF8
// column gets size 10.
int bytesPerChar(unsigned charset)
{
    switch (charset) {
    case 3: return 3; // UNICODE_FSS
    case 4: return 4; // UTF8
    default: return 1;
    }
}

// True only when the name starts with a letter or underscore and every character is an ASCII
// letter, digit, _ or $. An empty name is false.
bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || !isIdentStart(name[0]))
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$') || c.unicode() > 127)
            return false;
    return true;
}

// Prepares the text in the given transaction with dialect 3 and prefetched metadata. It then
// describes every output column and records where its value and its null flag sit in the output
// message. recoverIfLost is called before connected() and attachment() are read. A missing or
// unconnected db, or a null transaction, throws ClientError.
Statement::Statement(Connection* db, Transaction* tran, const QString& sql)
    : db_(db)
{
    if (db)
        db->recoverIfLost();
    if (!db || !db->connected())
        throw ClientError(QStringLiteral("The database is not connected"));
    if (!tran)
        throw ClientError(QStringLiteral("No transaction for the statement"));
    tra_ = tran->handle();
    att_ = db->attachment();
    guarded([&] {
        // The text is encoded by the connection, and its byte length, not its character count, is
        // passed to prepare.
        const QByteArray text = db->encode(sql);
        stmt_.reset(att_->prepare(&st_, tra_, unsigned(text.size()), text.constData(), 3,
                                  IStatement::PREPARE_PREFETCH_METADATA));
        type_ = stmt_->getType(&st_);
        cursor_ = (stmt_->getFlags(&st_) & IStatement::FLAG_HAS_CURSOR) != 0;
        inMeta_.reset(stmt_->getInputMetadata(&st_));
        paramCount_ = inMeta_->getCount(&st_);
        outMeta_.reset(stmt_->getOutputMetadata(&st_));
        const unsigned n = outMeta_->getCount(&st_);
        columns_.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            Column c;
            auto name = [&](const char* s) { return db->decode(s, int(std::strlen(s))); };
            c.name = name(outMeta_->getAlias(&st_, i));
            c.relation = name(outMeta_->getRelation(&st_, i));
            c.origin = name(outMeta_->getField(&st_, i));
            // The low bit of a type marks a nullable slot. Clearing it lets the switch see the
            // plain type, so SQL_VARYING+1 becomes SQL_VARYING.
            c.sqlType = outMeta_->getType(&st_, i) & ~1u;
            c.subType = outMeta_->getSubType(&st_, i);
            c.scale = outMeta_->getScale(&st_, i);
            c.length = outMeta_->getLength(&st_, i);
            c.charset = outMeta_->getCharSet(&st_, i) & 0xFF;
            c.nullable = outMeta_->isNullable(&st_, i);
            switch (c.sqlType) {
            case SQL_TEXT:
            case SQL_VARYING:
                c.type = c.octets() ? FieldType::Octets : FieldType::String;
                // size counts characters for text and bytes for octets.
                c.size = c.octets() ? int(c.length) : int(c.length) / bytesPerChar(c.charset);
                break;
            case SQL_SHORT:
            case SQL_LONG:
                // A negative scale marks a fixed-point column, which readRow returns as a double;
                // scale 0 is a plain integer.
                c.type = c.scale < 0 ? FieldType::Numeric : FieldType::Integer;
                break;
            case SQL_INT64:
                c.type = c.scale < 0 ? FieldType::Numeric : FieldType::BigInt;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                c.type = FieldType::Double;
                break;
            case SQL_TYPE_DATE: c.type = FieldType::Date; break;
            case SQL_TYPE_TIME: c.type = FieldType::Time; break;
            case SQL_TIMESTAMP: c.type = FieldType::Timestamp; break;
            case SQL_BLOB: c.type = FieldType::Blob; break;
            case SQL_BOOLEAN: c.type = FieldType::Boolean; break;
            default: c.type = FieldType::Unknown; break;
            }
            columns_.push_back(c);
            outOffsets_.push_back(outMeta_->getOffset(&st_, i));
            outNullOffsets_.push_back(outMeta_->getNullOffset(&st_, i));
        }
        // The output buffer is sized once for the whole message and reused by every fetch and
        // execute.
        outBuf_.fill(0, int(outMeta_->getMessageLength(&st_)));
    });
}

Statement::~Statement() = default;

// Lets a kept statement run in a later transaction: only the transaction handle changes, and the
// prepared statement stays.
void Statement::setTransaction(Transaction* tran)
{
    if (!tran)
        throw ClientError(QStringLiteral("No transaction for the statement"));
    tra_ = tran->handle();
}

bool Statement::isSelect() const
{
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

// Each value is turned into a Prepared record and a SentForm. Input metadata is rebuilt only when
// the forms change, and then the values and null flags are written into inBuf_. The value count
// must equal the described parameter count; with no parameters, only bound_ is set.
void Statement::bind(const QVector<QVariant>& values)
{
    if (unsigned(values.size()) != paramCount_)
        throw ClientError(QStringLiteral("The statement takes %1 parameters, %2 given").arg(paramCount_).arg(values.size()));
    bound_ = true;
    if (paramCount_ == 0)
        return;

    // The values go in the form that suits them; the engine converts them to the
    // described types (and reports a value that does not fit as it would any other).
    enum class Kind { Null, Text, Int64, Double, Date, Time, Timestamp, Boolean, Blob };
    struct Prepared {
        Kind kind = Kind::Null;
        QByteArray bytes;
        qint64 i = 0;
        double f = 0;
    };
    std::vector<Prepared> prep(paramCount_);
    // The form each value is sent in; the message layout is built again only
    // when it differs from the last run's (rows of one table come alike).
    std::vector<SentForm> form(paramCount_);

    guarded([&] {
        // Each parameter's described type, scale, character set and subtype are read once and
        // cached for later binds.
        if (inTypes_.size() != paramCount_) {
            inTypes_.resize(paramCount_);
            for (unsigned i = 0; i < paramCount_; ++i)
                inTypes_[i] = {inMeta_->getType(&st_, i) & ~1u, inMeta_->getScale(&st_, i),
                               inMeta_->getCharSet(&st_, i) & 0xFF, inMeta_->getSubType(&st_, i)};
        }
        for (unsigned i = 0; i < paramCount_; ++i) {
            const QVariant& v = values[int(i)];
            Prepared& p = prep[i];
            const unsigned t = inTypes_[i].type;
            const int scale = inTypes_[i].scale;
            const unsigned cs = inTypes_[i].charset;
            auto setType = [&](unsigned type, unsigned length, int sc = 0, unsigned charset = 0, int sub = 0) {
                form[i] = {true, type, length, sc, charset, sub};
            };
            // A null leaves form[i] unset, so that parameter keeps its described type.
            if (isNullValue(v)) {
                p.kind = Kind::Null;
                continue;
            }
            // A blob parameter becomes a new blob through writeBlob. A non-byte value for subtype
            // 1 is encoded by the connection; for other subtypes it goes as UTF-8.
            if (t == SQL_BLOB) {
                p.kind = Kind::Blob;
                if (v.typeId() == QMetaType::QByteArray)
                    p.bytes = v.toByteArray();
                else if (inTypes_[i].subType == 1)
                    p.bytes = db_->encode(v.toString());
                else
                    p.bytes = v.toString().toUtf8();
                continue;
            }
            auto asText = [&](QByteArray bytes, unsigned charset) {
                // Text travels as VARYING with a 16-bit length prefix; more than 32765 bytes is
                // refused.
                if (bytes.size() > 32765)
                    throw ClientError(QStringLiteral("A parameter value is too long"));
                p.kind = Kind::Text;
                p.bytes = std::move(bytes);
                setType(SQL_VARYING, unsigned(p.bytes.size()), 0, charset);
            };
            // A boolean parameter takes 1 or 0, a text parameter takes the value's string form,
            // and any other type takes a 64-bit integer that the engine converts.
            if (isIntegerVariant(v) || v.typeId() == QMetaType::Bool) {
                if (t == SQL_BOOLEAN) {
                    p.kind = Kind::Boolean;
                    p.i = v.toBool() ? 1 : 0;
                    setType(SQL_BOOLEAN, 1);
                } else if (isText(t)) {
                    asText(v.toString().toLatin1(), 0);
                } else {
                    p.kind = Kind::Int64;
                    p.i = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong();
                    setType(SQL_INT64, 8);
                }
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float: {
                const double f = v.toDouble();
                if (!std::isfinite(f))
                    throw ClientError(QStringLiteral("%1 is not a finite number").arg(f));
                if (isExactNumber(t) && scale < 0) {
                    // Beyond 64 bits llround has no defined result: refused, never wrapped.
                    const double unscaled = std::round(roundToScale(f, -scale) * double(pow10(-scale)));
                    // 2^63 is the first double beyond qint64, so it is excluded, while -2^63 is
                    // allowed.
                    if (!(unscaled < 9223372036854775808.0 && unscaled >= -9223372036854775808.0))
                        throw ClientError(QStringLiteral("%1 is out of range for a parameter of scale %2")
                                              .arg(QString::number(f, 'g', 17))
                                              .arg(-scale));
                    p.kind = Kind::Int64;
                    p.i = qint64(std::llround(unscaled));
                    setType(SQL_INT64, 8, scale);
                } else if (isText(t)) {
                    // Seventeen significant digits write a double so that it reads back as the
                    // same value.
                    asText(QByteArray::number(f, 'g', 17), 0);
                } else {
                    p.kind = Kind::Double;
                    p.f = f;
                    setType(SQL_DOUBLE, 8);
                }
                break;
            }
            case QMetaType::QString:
                // For a text parameter, a string is encoded by the connection and sent in the
                // column's character set, unless that set is 1, which takes UTF-8 bytes. For any
                // other parameter type, it goes as UTF-8 in character set 0, and the engine
                // converts it.
                asText(isText(t) && cs != 1 ? db_->encode(v.toString()) : v.toString().toUtf8(), isText(t) ? cs : 0);
                break;
            case QMetaType::QByteArray:
                asText(v.toByteArray(), isText(t) ? cs : 1);
                break;
            case QMetaType::QDate:
                p.kind = Kind::Date;
                // Dates count days from the engine's day 0, so 1858-11-18 (Julian day 2400002) is
                // sent as 1.
                p.i = v.toDate().toJulianDay() - kDateBase;
                setType(SQL_TYPE_DATE, 4);
                break;
            case QMetaType::QTime:
                p.kind = Kind::Time;
                // Times go in ten-thousandths of a second: 00:00:01.500 is 1500 ms, sent as 15000.
                p.i = qint64(v.toTime().msecsSinceStartOfDay()) * 10;
                setType(SQL_TYPE_TIME, 4);
                break;
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                p.kind = Kind::Timestamp;
                p.i = dt.date().toJulianDay() - kDateBase;
                p.f = double(qint64(dt.time().msecsSinceStartOfDay()) * 10);
                setType(SQL_TIMESTAMP, 8);
                break;
            }
            default:
                // Any other variant type is sent as its string form.
                asText(db_->encode(v.toString()), isText(t) ? cs : 0);
                break;
            }
        }
        // A layout that can carry this run's values is kept: a null goes in any
        // form, and a text in a longer one (its own length travels with it).
        if (boundMeta_ && boundForm_.size() == form.size())
            for (unsigned i = 0; i < paramCount_; ++i) {
                const SentForm& was = boundForm_[i];
                SentForm& now = form[i];
                if (!was.set)
                    continue;
                // A null whose form was set last time takes that form. A VARYING text no longer
                // than last time's, with the same character set, subtype and scale, takes last
                // time's length. Either way, form can still equal boundForm_ and the metadata is
                // reused. Texts of 5 then 3 bytes share a layout; 3 then 5 build a new one.
                if (!now.set && prep[i].kind == Kind::Null)
                    now = was;
                else if (now.set && now.type == SQL_VARYING && was.type == SQL_VARYING && now.charset == was.charset
                         && now.subType == was.subType && now.scale == was.scale && now.length <= was.length)
                    now.length = was.length;
            }
        // A rebuild recomputes every offset and the message length. Each set form is marked
        // nullable (type | 1) so that its null flag is read.
        if (!boundMeta_ || form != boundForm_) {
            Ref<IMetadataBuilder> b(inMeta_->getBuilder(&st_));
            for (unsigned i = 0; i < paramCount_; ++i) {
                const SentForm& f = form[i];
                if (!f.set)
                    continue; // a null goes in the described form
                b->setType(&st_, i, f.type | 1u);
                b->setSubType(&st_, i, f.subType);
                b->setLength(&st_, i, f.length);
                b->setScale(&st_, i, f.scale);
                b->setCharSet(&st_, i, f.charset);
            }
            boundMeta_.reset(b->getMetadata(&st_));
            boundForm_ = form;
            inOffsets_.resize(paramCount_);
            inNullOffsets_.resize(paramCount_);
            for (unsigned i = 0; i < paramCount_; ++i) {
                inOffsets_[i] = boundMeta_->getOffset(&st_, i);
                inNullOffsets_[i] = boundMeta_->getNullOffset(&st_, i);
            }
            inLength_ = boundMeta_->getMessageLength(&st_);
        }
        // The buffer is zeroed on each bind, so no bytes of an earlier value remain.
        inBuf_.fill(0, int(inLength_));
        unsigned char* buf = reinterpret_cast<unsigned char*>(inBuf_.data());
        for (unsigned i = 0; i < paramCount_; ++i) {
            const Prepared& p = prep[i];
            unsigned char* at = buf + inOffsets_[i];
            auto* null = reinterpret_cast<short*>(buf + inNullOffsets_[i]);
            *null = p.kind == Kind::Null ? -1 : 0;
            switch (p.kind) {
            case Kind::Null:
                break;
            case Kind::Text: {
                // The 32765-byte check in asText keeps this length within a quint16.
                const auto len = quint16(p.bytes.size());
                std::memcpy(at, &len, 2);
                std::memcpy(at + 2, p.bytes.constData(), len);
                break;
            }
            case Kind::Int64: std::memcpy(at, &p.i, 8); break;
            case Kind::Double: std::memcpy(at, &p.f, 8); break;
            case Kind::Boolean: *at = p.i ? 1 : 0; break;
            case Kind::Date:
            case Kind::Time: {
                const auto v32 = qint32(p.i);
                std::memcpy(at, &v32, 4);
                break;
            }
            case Kind::Timestamp: {
                const auto d32 = qint32(p.i);
                const auto t32 = quint32(p.f);
                std::memcpy(at, &d32, 4);
                std::memcpy(at + 4, &t32, 4);
                break;
            }
            case Kind::Blob:
                writeBlob(p.bytes, at);
                break;
            }
        }
    });
}

// Creates a blob in the statement's transaction and writes the bytes in 32768-byte segments: 70000
// bytes go as 32768, 32768 and 4464. An empty array writes no segment but still yields a blob id.
void Statement::writeBlob(const QByteArray& bytes, void* quad)
{
    ISC_QUAD id{};
    Ref<IBlob> blob(att_->createBlob(&st_, tra_, &id, 0, nullptr));
    constexpr qsizetype chunk = 32768;
    for (qsizetype pos = 0; pos < bytes.size(); pos += chunk) {
        const qsizetype len = std::min(chunk, bytes.size() - pos);
        blob->putSegment(&st_, unsigned(len), bytes.constData() + pos);
    }
    blob->close(&st_);
    blob.take();
    std::memcpy(quad, &id, sizeof id);
}

// Opens the blob by the id in the row and reads until getSegment returns neither RESULT_OK nor
// RESULT_SEGMENT. Subtype 1 is decoded as text by the connection; any other subtype comes back as
// bytes.
QVariant Statement::readBlob(const Column& c, const void* quad)
{
    ISC_QUAD id;
    std::memcpy(&id, quad, sizeof id);
    Ref<IBlob> blob(att_->openBlob(&st_, tra_, &id, 0, nullptr));
    QByteArray data;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st_, sizeof buf, buf, &got);
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            break;
        data.append(buf, got);
    }
    blob->close(&st_);
    blob.take();
    if (c.subType == 1)
        return db_->decode(data.constData(), int(data.size()));
    return data;
}

// A nonzero null flag leaves an invalid QVariant in that column's slot.
QVector<QVariant> Statement::readRow(const unsigned char* buf)
{
    QVector<QVariant> row(int(columns_.size()));
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        short null;
        std::memcpy(&null, buf + outNullOffsets_[i], sizeof null);
        if (null)
            continue;
        const unsigned char* at = buf + outOffsets_[i];
        QVariant v;
        switch (c.sqlType) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const char* p = reinterpret_cast<const char*>(at);
            int len = int(c.length);
            if (c.sqlType == SQL_VARYING) {
                quint16 l;
                std::memcpy(&l, at, 2);
                len = l;
                p += 2;
            }
            // Octet text stays as raw bytes, and other text is decoded by the connection.
            if (c.octets()) {
                v = QByteArray(p, len);
            } else {
                QString s = db_->decode(p, len);
                if (c.sqlType == SQL_TEXT) {
                    // Fixed-length text comes padded with blanks.
                    qsizetype e = s.size();
                    while (e > 0 && s[e - 1] == u' ')
                        --e;
                    s.truncate(e);
                }
                v = s;
            }
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 x = 0;
            if (c.sqlType == SQL_SHORT) {
                qint16 s;
                std::memcpy(&s, at, 2);
                x = s;
            } else if (c.sqlType == SQL_LONG) {
                qint32 l;
                std::memcpy(&l, at, 4);
                x = l;
            } else {
                std::memcpy(&x, at, 8);
            }
            // 12345 at scale -2 gives the double 123.45, and a positive scale multiplies: 7 at
            // scale 1 gives 70.
            if (c.scale < 0)
                v = double(x) / double(pow10(-c.scale));
            else
                v = qlonglong(x * pow10(c.scale));
            break;
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, at, 4);
            v = double(f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double f;
            std::memcpy(&f, at, 8);
            v = f;
            break;
        }
        case SQL_TYPE_DATE: {
            qint32 d;
            std::memcpy(&d, at, 4);
            v = QDate::fromJulianDay(d + kDateBase);
            break;
        }
        case SQL_TYPE_TIME: {
            quint32 t;
            std::memcpy(&t, at, 4);
            // Dividing by 10 drops the sub-millisecond part, so 15005 gives 1500 ms.
            v = QTime::fromMSecsSinceStartOfDay(int(t / 10));
            break;
        }
        case SQL_TIMESTAMP: {
            qint32 d;
            quint32 t;
            std::memcpy(&d, at, 4);
            std::memcpy(&t, at + 4, 4);
            v = QDateTime(QDate::fromJulianDay(d + kDateBase), QTime::fromMSecsSinceStartOfDay(int(t / 10)));
            break;
        }
        case SQL_BOOLEAN:
            v = *at != 0;
            break;
        case SQL_BLOB:
            v = readBlob(c, at);
            break;
        default:
            break; // arrays and unknown types read as null
        }
        row[int(i)] = v;
    }
    return row;
}

// Opens a cursor, passing the bound input message only when there are parameters, and hands each
// row to onRow. The output buffer is reused, so each row is decoded before the next fetch. Throws
// when the statement was freed or its parameters were never bound.
void Statement::fetchAll(const std::function<void(QVector<QVariant>&&)>& onRow)
{
    if (!stmt_)
        throw ClientError(QStringLiteral("The statement was let go"));
    if (paramCount_ && !bound_)
        throw ClientError(QStringLiteral("The statement's parameters are not set"));
    guarded([&] {
        Ref<IResultSet> rs(stmt_->openCursor(&st_, tra_, paramCount_ ? boundMeta_.get() : nullptr,
                                             paramCount_ ? inBuf_.data() : nullptr, outMeta_.get(), 0));
        auto* buf = reinterpret_cast<unsigned char*>(outBuf_.data());
        while (rs->fetchNext(&st_, buf) == IStatus::RESULT_OK)
            onRow(readRow(buf));
        rs->close(&st_);
        rs.take();
    });
}

// With output columns, the single returned row is decoded; otherwise the result is nullopt.
std::optional<QVector<QVariant>> Statement::execute()
{
    if (!stmt_)
        throw ClientError(QStringLiteral("The statement was let go"));
    if (paramCount_ && !bound_)
        throw ClientError(QStringLiteral("The statement's parameters are not set"));
    return guarded([&]() -> std::optional<QVector<QVariant>> {
        const bool out = !columns_.empty();
        auto* buf = reinterpret_cast<unsigned char*>(outBuf_.data());
        stmt_->execute(&st_, tra_, paramCount_ ? boundMeta_.get() : nullptr, paramCount_ ? inBuf_.data() : nullptr,
                       out ? outMeta_.get() : nullptr, out ? buf : nullptr);
        if (!out)
            return std::nullopt;
        return readRow(buf);
    });
}

// When the engine call throws, the reference is reset instead. Either way stmt_ ends empty, so
// fetchAll and execute refuse to run afterwards.
void Statement::free()
{
    if (!stmt_)
        return;
    try {
        Status st;
        stmt_->free(&st);
        stmt_.take(); // released by the successful free
    } catch (...) {
        stmt_.reset(); // a connection gone frees it with itself
    }
}

namespace {

// Every statement kept beyond one run, by the connection it belongs to. Only the
// user-interface thread prepares and keeps statements.
std::vector<std::weak_ptr<Statement>>& trackedStatements()
{
    static std::vector<std::weak_ptr<Statement>> list;
    return list;
}

} // namespace

void track(const std::shared_ptr<Statement>& statement)
{
    auto& list = trackedStatements();
    // Expired entries are pruned on every call, so the list holds only statements still owned
    // elsewhere.
    std::erase_if(list, [](const std::weak_ptr<Statement>& w) { return w.expired(); });
    list.push_back(statement);
}

// Rolls back and drops the reference. A failure is swallowed, and the reference is left as it was.
void rollbackQuietly(Ref<ITransaction>& t)
{
    if (!t)
        return;
    try {
        Status st;
        t->rollback(&st);
        t.take();
    } catch (...) {
    }
}

// Statements are kept only with a transaction on a connected database, and for a read-only
// transaction only when keepWhenReadOnly is set. A DDL statement is not kept.
std::shared_ptr<Statement> prepare(Connection* db, Transaction* tran, const QString& text, bool keepWhenReadOnly)
{
    if (db)
        db->recoverIfLost();
    const bool keep = tran && (keepWhenReadOnly || !tran->readOnly()) && db && db->connected();
    if (keep) {
        // Started first: a start that finds the connection lost attaches again and
        // lets the kept statements of the old attachment go.
        tran->handle();
        if (auto kept = tran->keptStatement(text); kept && kept->alive()) {
            // Kept from an earlier run of the transaction: it runs in the current one.
            kept->setTransaction(tran);
            return kept;
        }
    }
    std::shared_ptr<Statement> st;
    try {
        st = std::make_shared<Statement>(db, tran, text);
    } catch (const EngineError& e) {
        // The first word on a connection that a server restart has ended: it is
        // made again and the statement prepared on the new one (preparing changes
        // nothing). A silent server is not asked again.
        if (!db || !e.isConnectionLost() || e.serverSilent())
            throw;
        db->recoverIfLost();
        st = std::make_shared<Statement>(db, tran, text);
    }
    if (keep && st->type() != isc_info_sql_stmt_ddl)
        tran->keepStatement(text, st);
    return st;
}

// param is called for every marker in order, so a repeated name is asked once per use. The result
// is every fetched row, or the single execute row. When columns is given, it receives the column
// descriptions.
std::vector<QVector<QVariant>> run(Connection* db, Transaction* tran, const QString& sql,
                                   const std::function<QVariant(const QString&)>& param,
                                   std::vector<Column>* columns)
{
    const ParsedSql parsed = parseNamedParams(sql);
    const std::shared_ptr<Statement> prepared = prepare(db, tran, parsed.text);
    Statement& st = *prepared;
    QVector<QVariant> values;
    values.reserve(parsed.markers.size());
    for (const QString& name : parsed.markers)
        values << param(name);
    st.bind(values);
    std::vector<QVector<QVariant>> rows;
    if (st.hasCursor()) {
        st.fetchAll([&](QVector<QVariant>&& r) { rows.push_back(std::move(r)); });
    } else if (auto r = st.execute()) {
        rows.push_back(std::move(*r));
    }
    if (columns)
        *columns = st.columns();
    return rows;
}

} // namespace db::fb

namespace db {

// Statements whose connection differs are left untouched.
void dropStatements(Connection* connection)
{
    for (const std::weak_ptr<fb::Statement>& w : fb::trackedStatements())
        if (const std::shared_ptr<fb::Statement> st = w.lock(); st && st->connection() == connection)
            st->free();
}

} // namespace db
