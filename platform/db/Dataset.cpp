/*
 * Keeps the rows of one SELECT, or of an in-memory table defined with addField, in memory behind a
 * cursor, with an edit buffer and with calculated and lookup fields derived from those rows.
 * Opening fetches through an fb::Statement, builds the field list with buildFields and enters
 * Browse through becomeOpen; Field objects reach all their data through the shared Impl by index,
 * so every read goes through valueAt and rowValues. Field::setValue converts a value, enters Edit
 * or Insert and fills buf; post hands the row to the UpdateSql object, records it as unconfirmed
 * and only then makes buf the stored row. When the transaction is lost, writesLost and
 * rewriteLostWrites write those rows again. Navigation and edits first settle a pending edit
 * through checkBrowseMode, then fire the user handlers and emit signals unless disableControls is
 * in effect.
 */
#include "Dataset.h"

#include "Connection.h"
#include "FbInternal.h"
#include "Transaction.h"
#include "UpdateSql.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <climits>
#include <cmath>
#include <map>

namespace db {

namespace {

bool isNull(const QVariant& v)
{
    // A QVariant that was never set and a typed null both count as null, so either can stand for a
    // missing value anywhere below.
    return !v.isValid() || v.isNull();
}

bool isNumberVariant(const QVariant& v)
{
    // Bool and the char types count as numbers too, so valuesEqual compares true with 1 as equal
    // and convert takes a bool for a number field.
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isIntegralVariant(const QVariant& v)
{
    // Every number type except Double and Float is integral, Bool included; such values can be
    // compared exactly as 64-bit integers.
    return isNumberVariant(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// A number typed with "," or "." as its decimal separator, whatever the locale.
bool parseNumber(const QString& text, double* out)
{
    // The comma becomes a point before the C locale parses the text, so "1,5" and "1.5" both give
    // 1.5; surrounding blanks are dropped first.
    QString s = text.trimmed();
    s.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // "inf" and "nan" are no numbers a user or a file can mean.
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Whether an unscaled whole value fits the stored width of an exact number (2, 4 or
// 8 bytes; 0 for a field of an in-memory table, held as 64 bits).
bool fitsExact(double unscaled, int bytes)
{
    // The range is [-bound, bound): two bytes admit -32768 through 32767 and refuse 32768; a width
    // of 0 or 8 uses 2^63, so a double that rounds up to 2^63 is refused.
    const double bound = bytes == 2 ? 32768.0 : bytes == 4 ? 2147483648.0 : 9223372036854775808.0;
    return std::isfinite(unscaled) && unscaled < bound && unscaled >= -bound;
}

// The text read in the first of the formats that fits, or an invalid value.
template <class T>
T parseFirst(const QString& text, std::initializer_list<const char*> formats)
{
    // Formats are tried in the given order and the first valid result wins; when none fits, a
    // default-constructed, invalid value comes back.
    for (const char* f : formats) {
        const T v = T::fromString(text, QLatin1String(f));
        if (v.isValid())
            return v;
    }
    return {};
}

QDate parseDate(const QString& text)
{
    // Zero-padded day-first text is tried before the unpadded form, and the ISO form comes last.
    return parseFirst<QDate>(text.trimmed(), {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"});
}

QDateTime parseDateTime(const QString& text)
{
    const QString s = text.trimmed();
    // Day-first date and time with or without seconds comes first, then ISO text; a date alone is
    // accepted last.
    const QDateTime t =
        parseFirst<QDateTime>(s, {"dd.MM.yyyy H:mm:ss", "dd.MM.yyyy H:mm", "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm"});
    if (t.isValid())
        return t;
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    if (iso.isValid())
        return iso;
    // A text holding only a date gives that day at midnight.
    const QDate d = parseDate(s);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QTime parseTime(const QString& text)
{
    // Text with milliseconds fails the first two formats and is read by the third.
    return parseFirst<QTime>(text.trimmed(), {"H:mm:ss", "H:mm", "H:mm:ss.zzz"});
}

QStringList splitNames(const QString& names)
{
    // Names are separated by ';', trimmed, and blank parts dropped: "A; ;B" gives ["A", "B"].
    QStringList r;
    for (const QString& n : names.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            r << n.trimmed();
    return r;
}

QDateTime toDateTime(const QVariant& v)
{
    // A date is widened to midnight, so a QDate equals a QDateTime of the same day at 0:00.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

// Equality of a field's value and a key, as locate and lookup compare them.
bool valuesEqual(const QVariant& a, const QVariant& b, int options)
{
    // Two nulls are equal; a null never equals a value.
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an && bn;
    // When either side is a number: two integral values compare exactly as 64-bit integers;
    // otherwise the non-number side is parsed as text, so 2.5 equals "2,5", while "abc" equals no
    // number.
    if (isNumberVariant(a) || isNumberVariant(b)) {
        double x = 0, y = 0;
        if (isIntegralVariant(a) && isIntegralVariant(b))
            return a.toLongLong() == b.toLongLong();
        const bool okA = isNumberVariant(a) ? (x = a.toDouble(), true) : parseNumber(a.toString(), &x);
        const bool okB = isNumberVariant(b) ? (y = b.toDouble(), true) : parseNumber(b.toString(), &y);
        return okA && okB && x == y;
    }
    // Dates and date-times compare as date-times, a date taken at midnight.
    const auto dateLike = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
    };
    if (dateLike(a) && dateLike(b))
        return toDateTime(a) == toDateTime(b);
    // Two byte arrays compare byte by byte, never as text.
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    // Everything else compares as text; with LocatePartialKey the field need only start with the
    // key, so "ABCD" matches "AB" and an empty key matches every non-null text.
    const QString sa = a.toString(), sb = b.toString();
    const Qt::CaseSensitivity cs = (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (options & LocatePartialKey)
        return sa.startsWith(sb, cs);
    return sa.compare(sb, cs) == 0;
}

// One field's definition; info[i] describes fields[i] and the i-th entry of each row's values.
struct FieldInfo {
    QString name;
    FieldType type = FieldType::Unknown;
    FieldKind kind = FieldKind::Data;
    int size = 0;
    int scale = 0;        // digits after the point
    // A width of 0 makes fitsExact use the 8-byte bound, as for fields of an in-memory table.
    int bytes = 0;        // stored width of an exact number (2, 4, 8), 0 when not known
    bool required = false;
    bool readOnly = false;
    bool textBlob = false;
    // Only read for fields of kind Lookup.
    LookupDef lookup;
};

// id is the row's bookmark: given once from nextId, it stays with the row while rows are inserted
// or deleted around it, unlike its position.
struct Row {
    Bookmark id = -1;
    QVector<QVariant> v;
};

} // namespace

// All state of one Dataset; q points back to it for signals and handlers. The QPointers become
// null when the connection, transactions or update object are deleted.
struct Dataset::Impl {
    Dataset* q;
    QPointer<Connection> db;
    QPointer<Transaction> tran;
    // The transaction the rows were fetched in: refresh fetches again in it and closeQuietly
    // detaches the dataset from it.
    QPointer<Transaction> openedIn;
    QPointer<UpdateSql> upd;
    QString sql;
    fb::ParsedSql parsed;
    // Parameter values keyed by upper-case name; setSQL keeps only the names its new SQL still
    // has.
    QHash<QString, QVariant> params;

    // The statement kept prepared across transactions (setKeepPrepared), with
    // the connection it belongs to; dropped when the SQL or connection changes
    // and before the connection detaches.
    bool keepPrepared = false;
    // Shared with whatever fb::track holds, so dropping it here ends only this dataset's hold on
    // it.
    std::shared_ptr<fb::Statement> kept;
    // The link to the connection's detaching signal that drops kept; disconnected together with
    // it.
    QMetaObject::Connection keptWatch;

    // Called when the SQL, connection or keepPrepared changes and when the connection detaches.
    void dropKept()
    {
        kept.reset();
        QObject::disconnect(keptWatch);
    }

    // Data fields first, then calculated and lookup fields, in one index space with fields and
    // each row's values.
    std::vector<FieldInfo> info;                 // by field index
    std::vector<std::unique_ptr<Field>> fields;  // same index
    // The data-field definitions of an in-memory table; buildFields turns them into the front of
    // info on every addField and open.
    std::vector<FieldInfo> memoryFields;         // data fields of an in-memory table

    // cur is the index of the current row, or -1 when there is none. bof and eof are set when a
    // move runs past either end, not when it merely reaches it.
    QVector<Row> rows;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    DataState state = DataState::Inactive;
    // Holds every field of the current row while editing; rows[cur] keeps the stored values until
    // post.
    QVector<QVariant> buf;   // the pending row in edit and insert state
    bool modified = false;
    // Set when the row being inserted came from append, so cancel returns to the last row.
    bool appending = false;
    // True while the update object deletes the current row, so reads go to the stored row, not
    // buf.
    bool deleting = false;
    bool readOnly = false;
    // The bookmark the next inserted row gets; it continues after the fetched rows' ids.
    Bookmark nextId = 0;
    // A nesting count of disableControls calls; signals are held while it is above zero.
    int disabled = 0;

    // The row whose calculated fields are being filled, and where they go.
    QVector<QVariant>* calcTarget = nullptr;
    // The index of that row, which Field::value reads instead of cur while a calculation runs.
    int calcRow = -1;

    // Rows written through the update object into its transaction and not yet
    // committed there, with the values they had before (none for a new row).
    // When the connection is lost, that transaction ends on the server without
    // them: they are written again into the next one (rewriteDue).
    struct Unconfirmed {
        Bookmark id;
        bool inserted;
        QVector<QVariant> old;
    };
    std::vector<Unconfirmed> unconfirmed;
    // Set by writesLost when rows wait to be written again; cleared when they are.
    bool rewriteDue = false;
    // While a row is written again: its index and its values before.
    int rewriteRow = -1;
    // Points into the local list in rewriteLostWrites, and is reset to null after each write, so
    // it never outlives that list.
    const Unconfirmed* rewriting = nullptr;

    // Only the first write of a row is kept: a row inserted and then edited twice stays one entry
    // with inserted set, so a rewrite inserts it with its latest values.
    void noteWritten(Bookmark id, bool inserted, const QVector<QVariant>& old)
    {
        for (const Unconfirmed& u : unconfirmed)
            if (u.id == id)
                return; // the first values before, and a new row stays new
        unconfirmed.push_back({id, inserted, old});
    }
    // A linear search; -1 once the row has been deleted.
    int rowOf(Bookmark id) const
    {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].id == id)
                return i;
        return -1;
    }

    // Integer key -> first row, per field index, for lookups of dictionaries.
    mutable QHash<int, QHash<qlonglong, int>> keyIndex;

    // Only the back pointer is set; everything else starts closed and empty.
    explicit Impl(Dataset* ds)
        : q(ds)
    {
    }

    // Edit and Insert are the states in which buf holds the current row.
    bool editing() const { return state == DataState::Edit || state == DataState::Insert; }

    void checkActive() const
    {
        if (state == DataState::Inactive)
            throw ClientError(QStringLiteral("The dataset is closed"));
    }

    void checkInactive() const
    {
        if (state != DataState::Inactive)
            throw ClientError(QStringLiteral("The dataset must be closed to change its fields"));
    }

    // A field definition added while the dataset is closed; its name must be new.
    FieldInfo newFieldDef(const QString& name, FieldType type, FieldKind kind, int size = 0, int scale = 0) const
    {
        // Fields can only be defined on a closed dataset; indexOf compares names without case, so
        // "Name" clashes with "NAME".
        checkInactive();
        if (indexOf(name) >= 0)
            throw ClientError(QStringLiteral("Field \"%1\" already exists").arg(name));
        FieldInfo f;
        f.name = name;
        f.type = type;
        f.kind = kind;
        f.size = size;
        f.scale = scale;
        return f;
    }

    // Checked by insert, edit and delete; a closed dataset fails first with its own message.
    void checkCanModify() const
    {
        checkActive();
        if (readOnly)
            throw ClientError(QStringLiteral("The dataset is read-only"));
    }

    void fire(const Handler& h)
    {
        // An empty handler is skipped; a handler that throws stops the calling method at that
        // point.
        if (h)
            h(*q);
    }

    // Each emit helper checks this, so nothing is emitted while controls are disabled;
    // enableControls makes up for it once.
    bool signalsOn() const { return disabled == 0; }
    void emitLayout()
    {
        if (signalsOn())
            emit q->layoutReset();
    }
    void emitRow(int row)
    {
        if (signalsOn() && row >= 0)
            emit q->rowChanged(row);
    }
    void emitCurrent()
    {
        if (signalsOn())
            emit q->currentChanged(cur);
    }
    void emitState()
    {
        if (signalsOn())
            emit q->stateChanged(state);
    }

    // Inside onCalcFields the row being calculated is the current one for Field::value, whatever
    // the cursor says.
    int currentRow() const { return calcTarget ? calcRow : cur; }

    // The calculation buffer wins, then the edit buffer of the current row unless it is being
    // deleted, then the stored row.
    const QVector<QVariant>& rowValues(int row) const
    {
        if (calcTarget && row == calcRow)
            return *calcTarget;
        if (editing() && row == cur && !deleting)
            return buf;
        return rows[row].v;
    }

    // Case-insensitive and linear; with duplicate names the first one wins.
    int indexOf(const QString& name) const
    {
        for (size_t i = 0; i < info.size(); ++i)
            if (info[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    int requireIndex(const QString& name) const
    {
        const int i = indexOf(name);
        if (i < 0)
            throw ClientError(QStringLiteral("Field \"%1\" not found").arg(name));
        // Throws instead of returning -1, for callers that need the field to exist.
        return i;
    }

    QVariant valueAt(int row, int idx) const
    {
        // A row out of range, including -1 when there is no current row, reads as null.
        if (row < 0 || row >= rows.size())
            return {};
        const FieldInfo& f = info[size_t(idx)];
        // Lookup fields hold nothing in the row and are looked up on every read.
        if (f.kind == FieldKind::Lookup)
            return lookupValue(row, f);
        // QVector::value gives null for an index beyond the row, so a field added after the row
        // was built reads as null.
        return rowValues(row).value(idx);
    }

    QVariant lookupValue(int row, const FieldInfo& f) const
    {
        // With no source dataset, or an inactive one, the value is null.
        const Dataset* src = f.lookup.lookupDataset;
        if (!src || !src->active())
            return {};
        QVariantList keys;
        // Key fields are ';'-separated and read from the same row; any null key makes the whole
        // result null without asking the source.
        for (const QString& k : splitNames(f.lookup.keyFields)) {
            const QVariant v = valueAt(row, requireIndex(k));
            if (isNull(v))
                return {};
            keys << v;
        }
        // Keys are compared exactly and with case; several result fields give a list.
        return src->lookup(f.lookup.lookupKeyFields, keys, f.lookup.lookupResultField);
    }

    // Called on every change to rows or values so findRow builds its integer index again from
    // current data.
    void changed() { keyIndex.clear(); }

    // The stored form of a value for a field, ClientError when it does not fit.
    QVariant convert(const FieldInfo& f, const QVariant& v) const
    {
        // Null goes in as null for any field type.
        if (isNull(v))
            return {};
        const bool text = v.typeId() == QMetaType::QString;
        const QString s = text ? v.toString() : QString();
        // Blank text for a field that is neither String nor Blob becomes null: "  " into an
        // Integer field stores null, while a String field keeps the blanks.
        if (text && s.trimmed().isEmpty() && f.type != FieldType::String && f.type != FieldType::Blob)
            return {};
        // Always throws; the QVariant return type only lets it stand in return statements and
        // conditional expressions.
        auto refuse = [&](const char* what) -> QVariant {
            throw ConversionError(v.toString(), QLatin1String(what), f.name);
        };
        switch (f.type) {
        // Integer and BigInt both go through 64 bits first, then through the column's own width
        // check at the end.
        case FieldType::Integer:
        case FieldType::BigInt: {
            // A whole number outside what the column stores is refused, never wrapped.
            auto outOfRange = [&]() -> QVariant {
                throw ConversionError(v.toString(), QStringLiteral("range"), f.name);
            };
            qlonglong x = 0;
            if (text) {
                bool ok = false;
                // Text that is no whole number may still be one too large: "9999999999999999999"
                // parses as a whole double outside 64 bits and fails as out of range, while "1.5"
                // fails as no integer.
                x = s.trimmed().toLongLong(&ok);
                if (!ok) {
                    double d = 0;
                    return parseNumber(s, &d) && d == std::trunc(d) && !fitsExact(d, 8) ? outOfRange() : refuse("integer");
                }
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                // A fractional double is rounded half away from zero, so 2.5 is stored as 3 and
                // -2.5 as -3.
                const double d = v.toDouble();
                if (!std::isfinite(d))
                    return refuse("integer");
                if (!fitsExact(std::round(d), 8))
                    return outOfRange();
                x = qlonglong(std::llround(d));
            } else if (isNumberVariant(v)) {
                // A ULongLong above LLONG_MAX would wrap when converted, so it is refused first.
                if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(LLONG_MAX))
                    return outOfRange();
                x = v.toLongLong();
            } else {
                return refuse("integer");
            }
            // The column's width decides last: 40000 into a 2-byte column fails as out of range
            // even though it fits 64 bits.
            if (!fitsExact(double(x), f.bytes))
                return outOfRange();
            return x;
        }
        case FieldType::Numeric:
        case FieldType::Double: {
            // Numeric and Double take text with either decimal separator and any finite number
            // value.
            double x = 0;
            if (text) {
                if (!parseNumber(s, &x))
                    return refuse("number");
            } else if (isNumberVariant(v)) {
                x = v.toDouble();
                if (!std::isfinite(x))
                    return refuse("number");
            } else {
                return refuse("number");
            }
            // Rounded to the field's digits before the range check, so the check sees the value
            // that would be stored.
            if (f.type == FieldType::Numeric && f.scale > 0)
                x = fb::roundToScale(x, f.scale);
            // An exact number is stored as a whole number of its smallest unit; one
            // that does not fit would wrap around, so it is refused here.
            if (f.type == FieldType::Numeric && !fitsExact(std::round(x * std::pow(10.0, f.scale)), f.bytes))
                throw ConversionError(v.toString(), QStringLiteral("range"), f.name);
            // With scale 2 and 4 bytes, 21474836.47 becomes 2147483647 units and fits, while
            // 21474836.48 becomes 2147483648 and is refused above.
            return x;
        }
        // A date-time goes in as its date, and its time is dropped.
        case FieldType::Date:
            if (text) {
                const QDate d = parseDate(s);
                return d.isValid() ? QVariant(d) : refuse("date");
            }
            if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                return v.toDate();
            return refuse("date");
        // A date goes in as midnight of that day.
        case FieldType::Timestamp:
            if (text) {
                const QDateTime t = parseDateTime(s);
                return t.isValid() ? QVariant(t) : refuse("date and time");
            }
            if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                return toDateTime(v);
            return refuse("date and time");
        // A date-time goes in as its time; a date alone is refused.
        case FieldType::Time:
            if (text) {
                const QTime t = parseTime(s);
                return t.isValid() ? QVariant(t) : refuse("time");
            }
            if (v.typeId() == QMetaType::QTime)
                return v;
            if (v.typeId() == QMetaType::QDateTime)
                return v.toDateTime().time();
            return refuse("time");
        // Only "true", "false", "1" and "0" in any case are taken as text; a number is true when
        // nonzero.
        case FieldType::Boolean:
            if (text) {
                const QString t = s.trimmed().toLower();
                if (t == QLatin1String("true") || t == QLatin1String("1"))
                    return true;
                if (t == QLatin1String("false") || t == QLatin1String("0"))
                    return false;
                return refuse("boolean");
            }
            if (isNumberVariant(v))
                return v.toBool();
            return refuse("boolean");
        // Text is read as hexadecimal, two digits a byte: "0A1B" gives two bytes, while "0A1" is
        // refused.
        case FieldType::Octets:
            if (v.typeId() == QMetaType::QByteArray)
                return v;
            if (text) {
                const QByteArray hex = s.trimmed().toLatin1();
                const QByteArray bytes = QByteArray::fromHex(hex);
                if (hex.size() % 2 == 0 && bytes.size() * 2 == hex.size())
                    return bytes;
            }
            return refuse("octets");
        // A text blob is held as a QString, bytes being read as UTF-8; a binary blob is held as
        // bytes, text going in as its UTF-8 encoding.
        case FieldType::Blob:
            if (f.textBlob)
                return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
            return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
        case FieldType::String: {
            // Bytes are read as UTF-8, so a String field never holds a QByteArray.
            QString t = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
            // A text field holds at most its size: a longer text is cut there, as a
            // data-aware edit would have stopped the typing, instead of failing the post.
            if (f.size > 0 && t.size() > f.size)
                t.truncate(f.size);
            return t;
        }
        // A field of unknown type takes the value unchanged.
        case FieldType::Unknown:
            return v;
        }
        return v;
    }

    // Fills the calculated fields of one row (null first, then onCalcFields).
    void calculate(QVector<QVariant>& values, int row)
    {
        // Calculated fields are set to null first, so those a handler leaves alone read as null
        // and not as earlier results.
        bool any = false;
        for (size_t i = 0; i < info.size(); ++i)
            if (info[i].kind == FieldKind::Calculated) {
                values[int(i)] = QVariant();
                any = true;
            }
        if (!any || !q->onCalcFields)
            return;
        // The previous target is saved and restored by the scope guard, also when the handler
        // throws, so a nested calculation leaves the outer one intact.
        QVector<QVariant>* oldTarget = calcTarget;
        const int oldRow = calcRow;
        calcTarget = &values;
        calcRow = row;
        auto restore = qScopeGuard([&] {
            calcTarget = oldTarget;
            calcRow = oldRow;
        });
        q->onCalcFields(*q);
    }

    void calculateAll()
    {
        // onCalcFields runs once for each row, as after every open and refresh.
        for (int i = 0; i < rows.size(); ++i)
            calculate(rows[i].v, i);
    }

    void calculateCurrent()
    {
        // In edit and insert state the buffer is calculated, so calculated fields follow unposted
        // values.
        if (cur < 0)
            return;
        if (editing())
            calculate(buf, cur);
        else
            calculate(rows[cur].v, cur);
    }

    // One null value for each defined field, calculated and lookup fields included.
    QVector<QVariant> emptyRow() const { return QVector<QVariant>(int(info.size())); }

    Transaction* effectiveTransaction() const
    {
        // The dataset's own transaction wins; otherwise the connection's default, and null when
        // neither exists.
        if (tran)
            return tran;
        return db ? db->defaultTransaction() : nullptr;
    }

    // Runs the SQL and returns its rows (data fields only).
    QVector<Row> fetch(Transaction* t)
    {
        // A lost attachment is made again before any statement is prepared on it.
        if (db)
            db->recoverIfLost();
        std::shared_ptr<fb::Statement> prepared;
        // Started first: a start that finds the connection lost attaches again and
        // lets the kept statement of the old attachment go.
        if (keepPrepared && kept && t)
            t->handle();
        // The kept statement is reused only when it belongs to this very connection and
        // fb::Statement reports it alive; it is then bound to this fetch's transaction.
        if (keepPrepared && kept && kept->connection() == db.data() && kept->alive()) {
            kept->setTransaction(t);
            prepared = kept;
        } else if (keepPrepared) {
            // Otherwise a new statement replaces it and is dropped again when the connection emits
            // detaching.
            dropKept();
            prepared = std::make_shared<fb::Statement>(db, t, parsed.text);
            kept = prepared;
            keptWatch = QObject::connect(db.data(), &Connection::detaching, q, [this] { dropKept(); });
            fb::track(kept);
        } else {
            prepared = fb::prepare(db, t, parsed.text, true);
        }
        fb::Statement& st = *prepared;
        // Only statements with a cursor fill a dataset; others belong to execSQL.
        if (!st.hasCursor())
            throw ClientError(QStringLiteral("The statement returns no rows: use execSQL"));
        QVector<QVariant> values;
        // One value per marker in order of appearance, so a name used twice is bound twice; a name
        // without a value binds null.
        for (const QString& name : std::as_const(parsed.markers))
            values << params.value(name);
        st.bind(values);
        QVector<Row> result;
        // Fetched rows get bookmarks 0 to n-1; nextId then continues after the last one.
        Bookmark id = 0;
        st.fetchAll([&](QVector<QVariant>&& r) { result.push_back(Row{id++, std::move(r)}); });
        nextId = id;
        // The fields follow the statement's columns; each row gets room for the
        // calculated and lookup fields after them.
        buildFields(defsFromColumns(st.columns()));
        for (Row& r : result)
            r.v.resize(int(info.size()));
        return result;
    }

    // The field list for data fields described by defs, followed by the
    // calculated and lookup fields; Field objects are kept by name.
    void buildFields(const std::vector<FieldInfo>& dataDefs)
    {
        // Duplicate column names get a numeric suffix: two "ID" columns become "ID" and "ID_1",
        // and n keeps growing until the name is unused.
        std::vector<FieldInfo> newInfo;
        QStringList seen;
        for (FieldInfo f : dataDefs) {
            QString name = f.name;
            for (int n = 1; seen.contains(name, Qt::CaseInsensitive); ++n)
                name = f.name + u'_' + QString::number(n);
            f.name = name;
            seen << name;
            // A read-only mark set through Field::setReadOnly survives a reopen for a field of the
            // same name.
            const int old = indexOf(name);
            if (old >= 0)
                f.readOnly = info[size_t(old)].readOnly;
            newInfo.push_back(f);
        }
        // Calculated and lookup definitions are kept unchanged after the new data fields.
        for (const FieldInfo& f : info)
            if (f.kind != FieldKind::Data)
                newInfo.push_back(f);
        // Field objects are matched by upper-case name, so a Field a caller holds stays valid
        // across reopening when its name is still there; old Fields no name matches are destroyed
        // with byName.
        std::map<QString, std::unique_ptr<Field>> byName;
        for (size_t i = 0; i < fields.size(); ++i)
            byName[info[i].name.toUpper()] = std::move(fields[i]);
        std::vector<std::unique_ptr<Field>> newFields;
        for (size_t i = 0; i < newInfo.size(); ++i) {
            auto it = byName.find(newInfo[i].name.toUpper());
            std::unique_ptr<Field> f;
            if (it != byName.end() && it->second)
                f = std::move(it->second);
            else
                f.reset(new Field(q, 0));
            // Every Field gets its new position, so Field::name and the other readers follow the
            // rebuilt list.
            f->index_ = int(i);
            newFields.push_back(std::move(f));
        }
        info = std::move(newInfo);
        fields = std::move(newFields);
    }

    // One definition for each result column of the statement.
    std::vector<FieldInfo> defsFromColumns(const std::vector<fb::Column>& cols) const
    {
        std::vector<FieldInfo> defs;
        for (const fb::Column& c : cols) {
            FieldInfo f;
            f.name = c.name;
            f.type = c.type;
            f.size = c.size;
            // The statement gives the scale as a negative power of ten: -2 means two digits after
            // the point, stored here as 2.
            f.scale = c.scale < 0 ? -c.scale : 0;
            if (c.type == FieldType::Integer || c.type == FieldType::BigInt || c.type == FieldType::Numeric)
                f.bytes = int(c.length);
            f.required = !c.nullable;
            // Blobs of sub-type 1 are held as text in convert.
            f.textBlob = c.type == FieldType::Blob && c.subType == 1;
            defs.push_back(f);
        }
        return defs;
    }

    void becomeOpen(QVector<Row>&& fetched, Transaction* t)
    {
        // The cursor goes to the first row; eof is set only when there are no rows.
        rows = std::move(fetched);
        state = DataState::Browse;
        cur = rows.isEmpty() ? -1 : 0;
        bof = true;
        eof = rows.isEmpty();
        modified = false;
        changed();
        openedIn = t;
        // Registered with the transaction it was fetched in; closeQuietly detaches it again.
        if (t)
            t->attachDataset(q);
        // When a calculation throws, the dataset closes again before the error goes on, so it is
        // never left half open.
        try {
            calculateAll();
        } catch (...) {
            closeQuietly();
            throw;
        }
    }

    void closeQuietly()
    {
        // Used by close, the destructor and failed opens: no handlers run and no signal is emitted
        // here.
        if (openedIn)
            openedIn->detachDataset(q);
        openedIn = nullptr;
        rows.clear();
        // Pending rewrites belong to these rows and go with them; the field list and a kept
        // statement stay.
        unconfirmed.clear();
        rewriteDue = false;
        buf.clear();
        cur = -1;
        bof = eof = true;
        modified = false;
        appending = false;
        state = DataState::Inactive;
        changed();
    }

    int rowOfBookmark(Bookmark b) const
    {
        // A negative bookmark never names a row, and a deleted row's bookmark is found no more.
        if (b < 0)
            return -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].id == b)
                return i;
        return -1;
    }

    bool rowMatches(int row, const std::vector<int>& idx, const QVariantList& values, int options) const
    {
        // A missing key value reads as null through QVariantList::value, and so matches only a
        // null field.
        for (size_t k = 0; k < idx.size(); ++k)
            if (!valuesEqual(valueAt(row, idx[k]), values.value(int(k)), options))
                return false;
        return true;
    }

    std::vector<int> indexesOf(const QString& names, const QVariantList& values) const
    {
        std::vector<int> idx;
        // Each name must exist, and the number of values must equal the number of names: "ID;NAME"
        // with one value throws.
        for (const QString& n : splitNames(names))
            idx.push_back(requireIndex(n));
        if (idx.empty() || idx.size() != size_t(values.size()))
            throw ClientError(QStringLiteral("%1 key values given for the fields \"%2\"").arg(values.size()).arg(names));
        return idx;
    }

    int findRow(const std::vector<int>& idx, const QVariantList& values, int options) const
    {
        // Dictionaries are looked up by integer keys again and again: index those.
        if (idx.size() == 1 && options == 0 && !calcTarget) {
            // Only a single Integer or BigInt data field with an integral key, no options and no
            // calculation running takes the indexed path.
            const FieldInfo& f = info[size_t(idx[0])];
            const QVariant& key = values.first();
            if ((f.type == FieldType::Integer || f.type == FieldType::BigInt) && f.kind == FieldKind::Data
                && isIntegralVariant(key)) {
                auto it = keyIndex.find(idx[0]);
                if (it == keyIndex.end()) {
                    QHash<qlonglong, int> index;
                    // The index is built from the last row to the first, so among equal keys the
                    // earliest row is what remains: the same row the linear search would find.
                    for (int r = rows.size() - 1; r >= 0; --r) {
                        const QVariant v = valueAt(r, idx[0]);
                        if (!isNull(v))
                            index.insert(v.toLongLong(), r);
                    }
                    // The index is kept per field until changed() clears it.
                    it = keyIndex.insert(idx[0], index);
                }
                return it->value(key.toLongLong(), -1);
            }
        }
        // Otherwise every row is compared in order and the first match wins.
        for (int r = 0; r < rows.size(); ++r)
            if (rowMatches(r, idx, values, options))
                return r;
        return -1;
    }

    void moveTo(int row)
    {
        // Landing on a row clears both bof and eof.
        cur = row;
        bof = eof = false;
        emitCurrent();
    }
};

// ---- Field ----

Field::Field(Dataset* ds, int index)
    : ds_(ds)
    , index_(index)
{
}

Dataset* Field::dataset() const { return ds_; }
int Field::index() const { return index_; }
// Every attribute is read from the dataset's info by the current index, so it follows reindexing
// by buildFields.
QString Field::name() const { return ds_->d->info[size_t(index_)].name; }
FieldType Field::type() const { return ds_->d->info[size_t(index_)].type; }
FieldKind Field::kind() const { return ds_->d->info[size_t(index_)].kind; }
int Field::size() const { return ds_->d->info[size_t(index_)].size; }
int Field::scale() const { return ds_->d->info[size_t(index_)].scale; }
bool Field::readOnly() const { return ds_->d->info[size_t(index_)].readOnly; }
void Field::setReadOnly(bool v) { ds_->d->info[size_t(index_)].readOnly = v; }
bool Field::required() const { return ds_->d->info[size_t(index_)].required; }

QVariant Field::value() const
{
    // A closed dataset throws here, not a null value.
    ds_->d->checkActive();
    return ds_->d->valueAt(ds_->d->currentRow(), index_);
}

QVariant Field::oldValue() const
{
    // The stored row, never the edit buffer, gives the value before editing.
    const auto& d = ds_->d;
    d->checkActive();
    // A row being inserted has no earlier values, and neither does a dataset without a current
    // row.
    if (d->state == DataState::Insert || d->cur < 0)
        return {};
    // A lookup field has no stored value and gives what it looks up now.
    if (d->info[size_t(index_)].kind == FieldKind::Lookup)
        return value();
    return d->rows[d->cur].v.value(index_);
}

bool Field::isNull() const { return db::isNull(value()); }

QString Field::asString() const
{
    // Formatted as Dataset::formatValue gives it, for the field's type and scale.
    return Dataset::formatValue(type(), scale(), value());
}

qlonglong Field::asInteger() const
{
    // Null reads as 0; a fractional double is rounded half away from zero, as convert does.
    const QVariant v = value();
    if (db::isNull(v))
        return 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!fitsExact(std::round(d), 8))
            throw ClientError(QStringLiteral("\"%1\" is not a valid integer value").arg(v.toString()));
        return qlonglong(std::llround(d));
    }
    if (isNumberVariant(v))
        return v.toLongLong();
    // Text must be a whole number: "12" reads as 12, while "12.0" throws.
    bool ok = false;
    const qlonglong x = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw ClientError(QStringLiteral("\"%1\" is not a valid integer value").arg(v.toString()));
    return x;
}

double Field::asDouble() const
{
    const QVariant v = value();
    // Null reads as 0, and text takes either decimal separator.
    if (db::isNull(v))
        return 0;
    if (isNumberVariant(v))
        return v.toDouble();
    double x = 0;
    if (!parseNumber(v.toString(), &x))
        throw ClientError(QStringLiteral("\"%1\" is not a valid number").arg(v.toString()));
    return x;
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // A date-time gives its date; null gives an invalid date; text is read as parseDate reads it.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDate();
    return db::isNull(v) ? QDate() : parseDate(v.toString());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A date gives midnight; text is read as parseDateTime reads it.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return toDateTime(v);
    return db::isNull(v) ? QDateTime() : parseDateTime(v.toString());
}

void Field::setValue(const QVariant& v)
{
    // The order matters: checks, conversion, entering edit, validation, storing, then
    // recalculation and notification.
    Dataset::Impl& d = *ds_->d;
    d.checkActive();
    const FieldInfo& f = d.info[size_t(index_)];
    // During onCalcFields the value goes to the row being calculated; no state change, handler or
    // signal follows.
    if (d.calcTarget) {
        // Inside onCalcFields only calculated fields take values.
        if (f.kind != FieldKind::Calculated)
            throw ClientError(QStringLiteral("Field \"%1\" cannot be changed while fields are calculated").arg(f.name));
        (*d.calcTarget)[index_] = d.convert(f, v);
        return;
    }
    // Lookup and calculated fields cannot be set from outside a calculation.
    if (f.kind != FieldKind::Data)
        throw ClientError(QStringLiteral("Field \"%1\" cannot be modified").arg(f.name));
    if (f.readOnly)
        throw ClientError(QStringLiteral("Field \"%1\" is read-only").arg(f.name));
    // Converted before entering edit state, so a refused value leaves a browsing dataset in
    // Browse.
    const QVariant nv = d.convert(f, v);
    // Browse turns into Edit, or into Insert on an empty dataset, because edit() inserts then.
    if (d.state == DataState::Browse)
        ds_->edit();
    // onValidate sees the converted value and can throw to refuse it; buf is then unchanged,
    // though the dataset stays in edit state.
    if (onValidate)
        onValidate(*this, nv);
    d.buf[index_] = nv;
    d.modified = true;
    // Marked modified so checkBrowseMode posts instead of cancelling; calculated fields follow the
    // new value at once.
    d.changed();
    d.calculateCurrent();
    if (onChange)
        onChange(*this);
    d.emitRow(d.cur);
}

void Field::setAsString(const QString& s)
{
    // An empty string becomes null, also for String fields, where convert itself would keep it.
    setValue(s.isEmpty() ? QVariant() : QVariant(s));
}

void Field::setAsInteger(qlonglong v) { setValue(v); }
void Field::setAsDouble(double v) { setValue(v); }
// An invalid date stores null.
void Field::setAsDate(const QDate& v) { setValue(v.isValid() ? QVariant(v) : QVariant()); }
void Field::clear() { setValue(QVariant()); }

QString Field::displayText() const
{
    // The text of the current row, or of the row being calculated.
    return ds_->rowDisplayText(ds_->d->currentRow(), index_);
}

// ---- Dataset ----

Dataset::Dataset(Connection* db, Transaction* tran, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(this))
{
    // Both are only stored; nothing is opened or checked until open or execSQL.
    d->db = db;
    d->tran = tran;
}

Dataset::~Dataset()
{
    // Closes without handlers or signals, leaving its transaction's list of datasets.
    d->closeQuietly();
}

void Dataset::setDatabase(Connection* db)
{
    // A kept statement belongs to its connection, so changing the connection drops it.
    if (db != d->db)
        d->dropKept();
    d->db = db;
}

void Dataset::setKeepPrepared(bool keep)
{
    d->keepPrepared = keep;
    // Turning keeping off drops a kept statement at once instead of at the next fetch.
    if (!keep)
        d->dropKept();
}
Connection* Dataset::database() const { return d->db; }
void Dataset::setTransaction(Transaction* t) { d->tran = t; }
Transaction* Dataset::transaction() const { return d->tran; }
void Dataset::setUpdateObject(UpdateSql* u) { d->upd = u; }
UpdateSql* Dataset::updateObject() const { return d->upd; }
bool Dataset::readOnly() const { return d->readOnly; }
void Dataset::setReadOnly(bool v) { d->readOnly = v; }
bool Dataset::active() const { return d->state != DataState::Inactive; }
DataState Dataset::state() const { return d->state; }
bool Dataset::modified() const { return d->modified; }

void Dataset::setSQL(const QString& sql)
{
    // Closes first, with its handlers, so rows never outlive the SQL that fetched them.
    close();
    // The kept statement is dropped only when the text differs, so setting the same SQL again
    // keeps it prepared.
    if (sql != d->sql)
        d->dropKept();
    d->sql = sql;
    d->parsed = fb::parseNamedParams(sql);
    QHash<QString, QVariant> kept;
    // Values of parameters the new SQL still names are kept; all others are forgotten.
    for (const QString& n : std::as_const(d->parsed.names))
        kept.insert(n, d->params.value(n));
    d->params = kept;
}

QString Dataset::sql() const { return d->sql; }
QStringList Dataset::paramNames() const { return d->parsed.names; }

void Dataset::setParam(const QString& name, const QVariant& value)
{
    // Parameter names are matched in upper case; a name the SQL does not have throws instead of
    // being stored.
    const QString key = name.toUpper();
    if (!d->parsed.names.contains(key))
        throw ClientError(QStringLiteral("Parameter \"%1\" not found").arg(name));
    d->params.insert(key, value);
}

QVariant Dataset::param(const QString& name) const
{
    return d->params.value(name.toUpper());
}

void Dataset::addField(const QString& name, FieldType type, int size, int scale)
{
    // The field is defined as data of an in-memory table; a Blob given here is always held as
    // text.
    FieldInfo f = d->newFieldDef(name, type, FieldKind::Data, size, scale);
    f.textBlob = type == FieldType::Blob;
    d->memoryFields.push_back(f);
    // Data fields come first, calculated and lookup fields after them.
    d->buildFields(d->memoryFields);
}

void Dataset::addCalculatedField(const QString& name, FieldType type, int size, int scale)
{
    // Appended at the end of the list; the field's index is its position there.
    d->info.push_back(d->newFieldDef(name, type, FieldKind::Calculated, size, scale));
    d->fields.emplace_back(new Field(this, int(d->info.size()) - 1));
}

void Dataset::addLookupField(const QString& name, const LookupDef& def)
{
    FieldInfo f = d->newFieldDef(name, FieldType::String, FieldKind::Lookup);
    f.lookup = def;
    d->info.push_back(f);
    d->fields.emplace_back(new Field(this, int(d->info.size()) - 1));
}

void Dataset::open()
{
    // Opening an open dataset does nothing, without refetching.
    if (active())
        return;
    // Without SQL the dataset becomes an empty in-memory table, which needs fields from addField
    // and uses no transaction.
    if (d->sql.trimmed().isEmpty()) {
        if (d->memoryFields.empty())
            throw ClientError(QStringLiteral("The dataset has no SQL"));
        d->buildFields(d->memoryFields);
        d->nextId = 0;
        d->becomeOpen({}, nullptr);
    } else {
        Transaction* t = d->effectiveTransaction();
        // With SQL a transaction is required, its own or the connection's default.
        if (!t)
            throw ClientError(QStringLiteral("The dataset has no transaction"));
        QVector<Row> rows = d->fetch(t);
        d->becomeOpen(std::move(rows), t);
    }
    // Signals go out first, then afterOpen; afterScroll only when there is a row to stand on.
    d->emitLayout();
    d->emitState();
    d->emitCurrent();
    d->fire(afterOpen);
    if (!d->rows.isEmpty())
        d->fire(afterScroll);
}

void Dataset::close()
{
    if (!active())
        return;
    // beforeClose runs while everything is still there; a throw from it leaves the dataset open.
    d->fire(beforeClose);
    d->closeQuietly();
    d->emitLayout();
    d->emitState();
    d->fire(afterClose);
}

void Dataset::closeWithoutEvents()
{
    // Signals are still emitted so views let the rows go; only the handlers are skipped.
    if (!active())
        return;
    d->closeQuietly();
    d->emitLayout();
    d->emitState();
}

void Dataset::refresh()
{
    d->checkActive();
    // A pending edit is posted or cancelled first; an in-memory table, or one never fetched, stays
    // as it is.
    checkBrowseMode();
    if (d->sql.trimmed().isEmpty() || !d->openedIn)
        return;
    const int pos = d->cur;
    // The current row's first field is remembered to find that row again after the new fetch.
    const QVariant key = pos >= 0 && !d->info.empty() ? d->valueAt(pos, 0) : QVariant();
    QVector<Row> rows = d->fetch(d->openedIn);
    d->rows = std::move(rows);
    // Unconfirmed writes are dropped, as the new rows already show what the database has.
    d->unconfirmed.clear(); // the rows are new: what was written is read back
    d->rewriteDue = false;
    d->changed();
    d->calculateAll();
    int row = -1;
    // With a current row whose first field held 42, the cursor goes to the first new row holding
    // 42.
    if (!isNull(key) && d->info[0].kind == FieldKind::Data) {
        for (int r = 0; r < d->rows.size() && row < 0; ++r)
            if (valuesEqual(d->rows[r].v.value(0), key, 0))
                row = r;
    }
    // When the key is gone, the same position is kept within range: from row 5 with only four rows
    // left, the cursor lands on row 3.
    if (row < 0)
        row = d->rows.isEmpty() ? -1 : std::clamp(pos, 0, int(d->rows.size()) - 1);
    d->cur = row;
    // bof and eof are set only when there are no rows; refresh fires no scroll handlers.
    d->bof = d->eof = d->rows.isEmpty();
    d->emitLayout();
    d->emitCurrent();
}

void Dataset::execSQL()
{
    // The dataset is closed first, whatever the statement turns out to be.
    close();
    Transaction* t = d->effectiveTransaction();
    if (!t)
        throw ClientError(QStringLiteral("The dataset has no transaction"));
    // Prepared afresh each time, never the kept statement.
    const std::shared_ptr<fb::Statement> prepared = fb::prepare(d->db, t, d->parsed.text);
    fb::Statement& st = *prepared;
    // A SELECT is refused; it belongs to open.
    if (st.isSelect())
        throw ClientError(QStringLiteral("A SELECT statement is opened, not executed"));
    QVector<QVariant> values;
    for (const QString& name : std::as_const(d->parsed.markers))
        values << d->params.value(name);
    st.bind(values);
    // Without a returned row nothing more happens and the dataset stays closed.
    auto row = st.execute();
    if (!row)
        return;
    // A returned row opens the dataset on that single row, with bookmark 0 and the fields of the
    // statement's columns.
    d->buildFields(d->defsFromColumns(st.columns()));
    row->resize(int(d->info.size()));
    QVector<Row> rows{Row{0, *row}};
    d->nextId = 1;
    d->becomeOpen(std::move(rows), t);
    d->emitLayout();
    d->emitState();
    d->emitCurrent();
}

int Dataset::fieldCount() const { return int(d->info.size()); }

Field& Dataset::field(int index) const
{
    // An index out of range throws instead of returning a Field.
    if (index < 0 || index >= int(d->fields.size()))
        throw ClientError(QStringLiteral("Field index %1 out of range").arg(index));
    return *d->fields[size_t(index)];
}

Field& Dataset::field(const QString& name) const
{
    // An unknown name throws; findField is the form that returns null.
    return *d->fields[size_t(d->requireIndex(name))];
}

Field* Dataset::findField(const QString& name) const
{
    const int i = d->indexOf(name);
    // Null when no field has the name, matched without case.
    return i < 0 ? nullptr : d->fields[size_t(i)].get();
}

QStringList Dataset::fieldNames() const
{
    QStringList r;
    for (const FieldInfo& f : d->info)
        r << f.name;
    return r;
}

int Dataset::recordCount() const { return int(d->rows.size()); }
// The current row's index, or -1 when there is none.
int Dataset::recNo() const { return d->cur; }
bool Dataset::bof() const { return d->bof; }
bool Dataset::eof() const { return d->eof; }
bool Dataset::isEmpty() const { return d->rows.isEmpty(); }

void Dataset::first()
{
    d->checkActive();
    // Pending edits are posted or cancelled before any move; beforeScroll fires even on an empty
    // dataset.
    checkBrowseMode();
    d->fire(beforeScroll);
    // bof is set even when rows exist; eof only when there are none.
    d->cur = d->rows.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.isEmpty();
    d->emitCurrent();
    d->fire(afterScroll);
}

void Dataset::last()
{
    d->checkActive();
    checkBrowseMode();
    d->fire(beforeScroll);
    // eof is set even when rows exist; with no rows the cursor is -1 and bof is set too.
    d->cur = int(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.isEmpty();
    d->emitCurrent();
    d->fire(afterScroll);
}

void Dataset::next() { moveBy(1); }
void Dataset::prior() { moveBy(-1); }

void Dataset::moveBy(int n)
{
    d->checkActive();
    checkBrowseMode();
    d->fire(beforeScroll);
    // Moving forward at eof, or backward at bof, changes nothing, and then afterScroll does not
    // fire.
    if ((n > 0 && !d->eof) || (n < 0 && !d->bof)) {
        d->bof = d->eof = false;
        // The target is kept within range: from row 1 of three, moveBy(5) lands on row 2 with eof
        // set; a plain next from row 1 lands on row 2 with eof still clear.
        int target = d->cur + n;
        if (target >= int(d->rows.size())) {
            target = int(d->rows.size()) - 1;
            d->eof = true;
        } else if (target < 0) {
            target = d->rows.isEmpty() ? -1 : 0;
            d->bof = true;
        }
        d->cur = target;
        d->emitCurrent();
        d->fire(afterScroll);
    }
}

void Dataset::setRecNo(int row)
{
    d->checkActive();
    // An empty dataset ignores the call.
    if (d->rows.isEmpty())
        return;
    // The row number is kept within range and reached through moveBy, so pending edits are settled
    // and scroll handlers fire.
    row = std::clamp(row, 0, int(d->rows.size()) - 1);
    if (row != d->cur)
        moveBy(row - d->cur);
}

Bookmark Dataset::bookmark() const
{
    // The bookmark of the current row, -1 when there is none.
    return d->cur >= 0 ? d->rows[d->cur].id : -1;
}

bool Dataset::bookmarkValid(Bookmark b) const
{
    return d->rowOfBookmark(b) >= 0;
}

void Dataset::gotoBookmark(Bookmark b)
{
    d->checkActive();
    checkBrowseMode();
    // An unknown bookmark throws before any handler runs.
    const int row = d->rowOfBookmark(b);
    if (row < 0)
        throw ClientError(QStringLiteral("Record not found"));
    d->fire(beforeScroll);
    d->moveTo(row);
    d->fire(afterScroll);
}

bool Dataset::locate(const QString& fields, const QVariantList& values, int options)
{
    d->checkActive();
    // The names and values are checked before a pending edit is posted, so a bad key list leaves
    // the edit alone.
    const std::vector<int> idx = d->indexesOf(fields, values);
    checkBrowseMode();
    const int row = d->findRow(idx, values, options);
    // Without a match the cursor stays where it was and no scroll handler runs.
    if (row < 0)
        return false;
    d->fire(beforeScroll);
    d->moveTo(row);
    d->fire(afterScroll);
    return true;
}

QVariant Dataset::lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField) const
{
    // A closed dataset gives null instead of throwing.
    if (!active())
        return {};
    const std::vector<int> idx = d->indexesOf(keyFields, keyValues);
    const QStringList results = splitNames(resultField);
    std::vector<int> res;
    for (const QString& r : results)
        res.push_back(d->requireIndex(r));
    // Exact and case-sensitive, without moving the cursor; the first matching row is used.
    const int row = d->findRow(idx, keyValues, 0);
    if (row < 0)
        return {};
    // One result field gives its value; several give a list in the order they were named.
    if (res.size() == 1)
        return d->valueAt(row, res[0]);
    QVariantList list;
    for (int r : res)
        list << d->valueAt(row, r);
    return list;
}

QVariant Dataset::rowValue(int row, int fieldIndex) const
{
    // Out-of-range fields and a closed dataset give null; out-of-range rows give null through
    // valueAt.
    if (!active() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return d->valueAt(row, fieldIndex);
}

QString Dataset::rowDisplayText(int row, int fieldIndex) const
{
    if (!active() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const FieldInfo& f = d->info[size_t(fieldIndex)];
    const QVariant v = d->valueAt(row, fieldIndex);
    // A lookup field is formatted by the type and scale of the field it reads, when the source has
    // it.
    if (f.kind == FieldKind::Lookup) {
        // Shown in the form of the looked-up field.
        const Dataset* src = f.lookup.lookupDataset;
        if (const Field* rf = src ? src->findField(f.lookup.lookupResultField) : nullptr)
            return formatValue(rf->type(), rf->scale(), v);
        return v.toString();
    }
    return formatValue(f.type, f.scale, v);
}

void Dataset::insert()
{
    insertRow(false);
}

void Dataset::append()
{
    insertRow(true);
}

// A new row before the current one (or at the end when appending), in insert state.
void Dataset::insertRow(bool atEnd)
{
    // The row goes before the current one, or at the end when appending or when there is no
    // current row: with three rows and the cursor on row 1, the new row becomes row 1 and the old
    // one row 2.
    d->checkCanModify();
    checkBrowseMode();
    d->fire(beforeInsert);
    d->fire(beforeScroll);
    const int prev = d->cur;
    const int pos = atEnd || d->cur < 0 ? int(d->rows.size()) : d->cur;
    // An empty placeholder takes the row's place and bookmark; buf holds the values until post.
    d->rows.insert(pos, Row{d->nextId++, d->emptyRow()});
    d->appending = atEnd;
    d->cur = pos;
    d->buf = d->emptyRow();
    d->state = DataState::Insert;
    d->bof = d->eof = false;
    d->changed();
    // onNewRecord may set default values; when it throws, the placeholder goes and the dataset
    // returns to Browse on its former row.
    try {
        d->fire(onNewRecord);
    } catch (...) {
        d->rows.removeAt(pos);
        d->buf.clear();
        d->cur = prev;
        d->state = DataState::Browse;
        d->changed();
        throw;
    }
    // Values onNewRecord set do not count as changes, so leaving the row without further edits
    // cancels it.
    d->modified = false;
    d->calculateCurrent();
    d->emitLayout();
    d->emitState();
    d->emitCurrent();
    d->fire(afterInsert);
    d->fire(afterScroll);
}

void Dataset::edit()
{
    // Calling it while editing does nothing and keeps the buffer.
    if (d->editing())
        return;
    d->checkCanModify();
    // An empty dataset has no row to edit, so it inserts one instead.
    if (d->rows.isEmpty()) {
        insert();
        return;
    }
    d->fire(beforeEdit);
    // The buffer starts as a copy of the stored row.
    d->buf = d->rows[d->cur].v;
    d->state = DataState::Edit;
    d->modified = false;
    d->emitState();
    d->fire(afterEdit);
}

void Dataset::post()
{
    // Without a pending edit nothing happens and no handler runs.
    if (!d->editing())
        return;
    d->fire(beforePost);
    // The update object writes first; when it throws, the dataset stays in edit state with its
    // buffer and the stored row unchanged.
    if (d->upd) {
        const bool inserting = d->state == DataState::Insert;
        d->upd->apply(inserting ? UpdateKind::Insert : UpdateKind::Modify, *this);
        // The stored row still holds its values before this post, which become the row's old
        // values for a rewrite.
        d->noteWritten(d->rows[d->cur].id, inserting, inserting ? QVector<QVariant>() : d->rows[d->cur].v);
        if (Transaction* t = d->upd->transaction())
            t->noteWriter(this);
    }
    // Only now does the buffer become the stored row.
    d->rows[d->cur].v = d->buf;
    d->buf.clear();
    d->state = DataState::Browse;
    d->modified = false;
    d->appending = false;
    d->changed();
    d->calculateCurrent();
    d->emitState();
    d->emitRow(d->cur);
    d->fire(afterPost);
}

void Dataset::cancel()
{
    // Without a pending edit nothing happens and no handler runs.
    if (!d->editing())
        return;
    d->fire(beforeCancel);
    const bool inserting = d->state == DataState::Insert;
    d->buf.clear();
    d->state = DataState::Browse;
    d->modified = false;
    d->changed();
    // An inserted row is removed again; the cursor then stays at that index, on the row that
    // followed, or goes to the last row when appending or past the end.
    if (inserting) {
        d->rows.removeAt(d->cur);
        if (d->appending || d->cur >= d->rows.size())
            d->cur = int(d->rows.size()) - 1;
        d->appending = false;
        d->bof = d->eof = d->rows.isEmpty();
        d->emitLayout();
        d->emitState();
        d->emitCurrent();
    } else {
        // An edited row keeps its stored values; the row's signal lets views show them again.
        d->emitState();
        d->emitRow(d->cur);
    }
    d->fire(afterCancel);
}

void Dataset::deleteRecord()
{
    d->checkActive();
    // A row being inserted was never written, so deleting it is the same as cancelling.
    if (d->state == DataState::Insert) {
        cancel();
        return;
    }
    if (d->rows.isEmpty())
        throw ClientError(QStringLiteral("Cannot delete from an empty dataset"));
    // Rows must exist and the dataset be writable before any handler runs.
    d->checkCanModify();
    d->fire(beforeDelete);
    d->fire(beforeScroll);
    if (d->upd) {
        // While the update object deletes, reads come from the stored row, not from a pending edit
        // buffer; the guard clears the flag also when it throws.
        d->deleting = true;
        auto reset = qScopeGuard([&] { d->deleting = false; });
        d->upd->apply(UpdateKind::Delete, *this);
        const Bookmark gone = d->rows[d->cur].id;
        // A deleted row needs no rewrite of earlier writes.
        std::erase_if(d->unconfirmed, [gone](const Impl::Unconfirmed& u) { return u.id == gone; });
    }
    // A pending edit of the row is discarded together with it.
    d->rows.removeAt(d->cur);
    d->buf.clear();
    d->state = DataState::Browse;
    d->modified = false;
    // The cursor stays on the row that followed, or goes to the new last row when the deleted one
    // was last.
    if (d->cur >= d->rows.size())
        d->cur = int(d->rows.size()) - 1;
    d->bof = d->eof = d->rows.isEmpty();
    d->changed();
    d->emitLayout();
    d->emitState();
    d->emitCurrent();
    d->fire(afterDelete);
    d->fire(afterScroll);
}

void Dataset::checkBrowseMode()
{
    // A modified row is posted and an unmodified one cancelled, so an untouched inserted row
    // vanishes.
    if (!d->editing())
        return;
    if (d->modified)
        post();
    else
        cancel();
}

UpdateStatus Dataset::updateStatus() const
{
    // An inserted row counts as inserted before any value is set; an edit counts only once
    // something changed.
    if (d->state == DataState::Insert)
        return UpdateStatus::Inserted;
    if (d->state == DataState::Edit && d->modified)
        return UpdateStatus::Modified;
    return UpdateStatus::Unmodified;
}

void Dataset::disableControls() { ++d->disabled; }

void Dataset::enableControls()
{
    // Calls nest: two disables need two enables, and only the last one emits the three signals,
    // once each; extra enables do nothing.
    if (d->disabled > 0 && --d->disabled == 0) {
        emit layoutReset();
        emit stateChanged(d->state);
        emit currentChanged(d->cur);
    }
}

bool Dataset::controlsDisabled() const { return d->disabled > 0; }

QVariant Dataset::updateValue(int index, bool old) const
{
    // During a rewrite the values come from the recorded row: old values from before the first
    // write, null for a new row, and new values from the stored row.
    if (d->rewriting) {
        if (old)
            return d->rewriting->inserted ? QVariant() : d->rewriting->old.value(index);
        return d->rows[d->rewriteRow].v.value(index);
    }
    if (d->cur < 0)
        return {};
    const FieldInfo& f = d->info[size_t(index)];
    // Lookup fields are looked up from the current row whatever the state.
    if (f.kind == FieldKind::Lookup)
        return d->lookupValue(d->cur, f);
    // While deleting or browsing, old and new values are both the stored ones.
    if (d->deleting || !d->editing())
        return d->rows[d->cur].v.value(index);
    // Old values come from the stored row, null when inserting; new ones from the edit buffer.
    if (old)
        return d->state == DataState::Insert ? QVariant() : d->rows[d->cur].v.value(index);
    return d->buf.value(index);
}

void Dataset::writesConfirmed()
{
    // Everything written counts as kept, so nothing is written again.
    d->unconfirmed.clear();
    d->rewriteDue = false;
}

void Dataset::writesLost()
{
    // A rewrite is due only when some write is still unconfirmed.
    d->rewriteDue = !d->unconfirmed.empty();
}

void Dataset::rewriteLostWrites()
{
    // Nothing is due, a rewrite is already running, or there is no update object to write through.
    if (!d->rewriteDue || d->rewriting || !d->upd)
        return;
    d->rewriteDue = false;
    // The list is taken out whole; each row written again goes back into it, as it is unconfirmed
    // in the new transaction too.
    const std::vector<Impl::Unconfirmed> lost = std::move(d->unconfirmed);
    d->unconfirmed.clear();
    size_t done = 0;
    try {
        for (; done < lost.size(); ++done) {
            const Impl::Unconfirmed& u = lost[done];
            const int row = d->rowOf(u.id);
            // A row gone from the dataset, or the one being posted now (its post
            // writes it), needs nothing here.
            if (row < 0 || (row == d->cur && d->editing()))
                continue;
            d->rewriteRow = row;
            d->rewriting = &u;
            auto reset = qScopeGuard([&] {
                d->rewriting = nullptr;
                d->rewriteRow = -1;
            });
            // The update object reads the recorded values through updateValue while rewriting
            // points at them.
            d->upd->apply(u.inserted ? UpdateKind::Insert : UpdateKind::Modify, *this);
            d->unconfirmed.push_back(u);
        }
    } catch (...) {
        // What was not written yet waits for the next try.
        for (size_t i = done; i < lost.size(); ++i)
            d->unconfirmed.push_back(lost[i]);
        d->rewriteDue = true;
        throw;
    }
}

void Dataset::storeValue(int index, const QVariant& v)
{
    // Ignored during a rewrite, outside edit state and for an index outside the buffer.
    if (d->rewriting || !d->editing() || index < 0 || index >= d->buf.size())
        return;
    // Converted as user input is, but with no handlers, recalculation, signal or modified flag.
    d->buf[index] = d->convert(d->info[size_t(index)], v);
}

QString Dataset::formatValue(FieldType type, int scale, const QVariant& v)
{
    // Null formats as an empty text for every type.
    if (isNull(v))
        return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt:
        if (isNumberVariant(v))
            return QString::number(v.toLongLong());
        break;
    case FieldType::Numeric:
    case FieldType::Double:
        // Exact numbers show their digits after the point and Double up to 15 significant digits;
        // trailing zeros then go, so 12.50 shows as "12.5" and 3.00 as "3".
        if (isNumberVariant(v)) {
            QString s = type == FieldType::Numeric && scale > 0 ? QString::number(v.toDouble(), 'f', scale)
                                                                : QString::number(v.toDouble(), 'g', 15);
            // Text in exponent form, such as "1e+20", is left as it is.
            if (s.contains(u'.') && !s.contains(u'e')) {
                while (s.endsWith(u'0'))
                    s.chop(1);
                if (s.endsWith(u'.'))
                    s.chop(1);
            }
            // A small negative value that rounds to zero, such as -0.001 with scale 2, becomes
            // "-0.00", then "-0", and is shown as "0".
            if (s == QLatin1String("-0"))
                s = QStringLiteral("0");
            return s;
        }
        break;
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        break;
    case FieldType::Timestamp:
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
            const QDateTime t = toDateTime(v);
            QString s = t.date().toString(QStringLiteral("dd.MM.yyyy"));
            // A timestamp at midnight shows its date alone.
            if (t.time() != QTime(0, 0))
                s += t.time().toString(QStringLiteral(" H:mm:ss"));
            return s;
        }
        break;
    case FieldType::Time:
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("H:mm:ss"));
        break;
    case FieldType::Boolean:
        // Any non-null value is shown by its truth value, whatever its type.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Octets:
    case FieldType::Blob:
        // Byte arrays show as upper-case hex; a text blob is held as a QString and falls through
        // to plain text.
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromLatin1(v.toByteArray().toHex().toUpper());
        break;
    case FieldType::String:
    case FieldType::Unknown:
        break;
    }
    // Values whose type does not match their field's type show as their plain text.
    return v.toString();
}

QVariant selectValue(Connection* db, Transaction* tran, const QString& sql, const QVariantMap& params)
{
    // Without a transaction, the connection's default is used.
    if (!tran && db)
        tran = db->defaultTransaction();
    // Names are matched in upper case, so "id" given in params serves a parameter the callback
    // asks for as "ID".
    QHash<QString, QVariant> byName;
    for (auto it = params.begin(); it != params.end(); ++it)
        byName.insert(it.key().toUpper(), it.value());
    const auto rows = fb::run(db, tran, sql, [&](const QString& name) {
        // A parameter the SQL uses but params lacks throws instead of binding null.
        if (!byName.contains(name))
            throw ClientError(QStringLiteral("No value for parameter \"%1\"").arg(name));
        return byName.value(name);
    });
    // The first column of the first row; no row, or a row without columns, gives null.
    if (rows.empty() || rows.front().isEmpty())
        return {};
    return rows.front().first();
}

} // namespace db
