#pragma once
// A dataset over one SELECT: rows are fetched into memory when it opens (the
// statement is freed at once); the cursor, states, fields, events and bookmarks
// follow the usual data-aware model. Posted rows are written through an UpdateSql
// object in its own write transaction; without one, post and delete change only
// the rows in memory (an in-memory table: addField() and no SQL).
#include "DbError.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db {

class Connection;
class Transaction;
class UpdateSql;
class Dataset;

enum class FieldType { Unknown, Integer, BigInt, Numeric, Double, String, Date, Time, Timestamp, Blob, Boolean, Octets };
enum class FieldKind { Data, Calculated, Lookup };
enum class DataState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// A field of its dataset, read and written on the current row. Owned by the
// dataset; data fields appear at the first open and are kept by name across
// reopening (so hooks and pointers stay valid; a field whose column is gone is
// destroyed at the next open). Not copyable: hold a Field& or Field*.
// Values are QVariant: null is an invalid QVariant; integers qlonglong;
// NUMERIC/DECIMAL and floating double; DATE QDate; TIMESTAMP QDateTime; TIME
// QTime; BOOLEAN bool; text and text blobs QString; octets and binary blobs QByteArray.
class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    QString name() const;          // as the SELECT names it, upper case for unquoted names
    FieldType type() const;
    FieldKind kind() const;
    int index() const;
    int size() const;              // characters for text
    int scale() const;             // digits after the point for NUMERIC

    bool isNull() const;
    QVariant value() const;
    QVariant oldValue() const;     // the value before the pending edit (null while inserting)
    QString asString() const;      // empty for null; see Dataset::formatValue
    qlonglong asInteger() const;   // 0 for null; throws ClientError on text that is no number
    double asDouble() const;       // 0 for null; text may use "," or "."
    QDate asDate() const;
    QDateTime asDateTime() const;

    // Setting a value puts the dataset into edit state (edit()) when it browses.
    // Text converts as setAsString does; ClientError for a value of the wrong kind.
    void setValue(const QVariant& v);
    void setAsString(const QString& s); // numeric fields accept "," or "." as decimal separator; empty text -> null
    void setAsInteger(qlonglong v);
    void setAsDouble(double v);
    void setAsDate(const QDate& d);
    void clear();                  // null

    // Display: for lookups the looked-up text, else asString().
    QString displayText() const;

    bool readOnly() const;
    void setReadOnly(bool v);
    bool required() const;         // NOT NULL in the table

    // Validation hook run by setValue before the value is stored; throw to refuse.
    std::function<void(Field&, const QVariant& newValue)> onValidate;
    // Change hook run after the value is stored.
    std::function<void(Field&)> onChange;

    Dataset* dataset() const;

private:
    friend class Dataset;
    Field(Dataset* ds, int index);
    Dataset* ds_;
    int index_;
};

// Lookup field definition: value = lookupDataset row where lookupKeyFields == this
// dataset's keyFields, its lookupResultField.
struct LookupDef {
    QString keyFields;        // "A" or "A;B" in this dataset
    Dataset* lookupDataset = nullptr;
    QString lookupKeyFields;
    QString lookupResultField;
};

// Identity of a row: its fetch position in the open dataset; rows inserted later
// get new numbers. After a reopen a bookmark names the row at the same position. -1 none.
using Bookmark = qint64;

enum LocateOption { LocateCaseInsensitive = 1, LocatePartialKey = 2 };

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(Connection* db = nullptr, Transaction* tran = nullptr, QObject* parent = nullptr);
    ~Dataset() override; // closes without events

    void setDatabase(Connection* db);
    Connection* database() const;
    void setTransaction(Transaction* t); // null: the connection's default transaction
    Transaction* transaction() const;

    // SQL with named parameters ":NAME" (case-insensitive; repeated names share a
    // value; colons inside literals, quoted names and comments are text). Closes the dataset.
    void setSQL(const QString& sql);
    // Keeps the statement prepared from one opening to the next, whatever transaction
    // it runs in, while the dataset lives, until the SQL or the connection changes, the
    // connection closes or attaches again, or db::dropStatements. A prepared statement
    // holds its tables in use: a frame's dataset goes with the frame.
    void setKeepPrepared(bool keep);
    QString sql() const;
    QStringList paramNames() const;
    void setParam(const QString& name, const QVariant& value); // throws ClientError for an unknown name
    QVariant param(const QString& name) const;

    void setUpdateObject(UpdateSql* u);
    UpdateSql* updateObject() const;

    // Extra fields, defined while closed. Data fields of an in-memory table (no SQL):
    void addField(const QString& name, FieldType type, int size = 0, int scale = 0);
    void addCalculatedField(const QString& name, FieldType type, int size = 0, int scale = 0);
    void addLookupField(const QString& name, const LookupDef& def);

    // Starts the transaction when needed, executes, fetches every row; runs afterOpen,
    // then afterScroll when there is a row. Does nothing when already open.
    void open();
    void close();     // beforeClose, afterClose; a pending edit is dropped
    bool active() const;
    // Fetches the rows again in the same transaction (no open or scroll events) and
    // returns to the row with the same first field value, else the same position.
    void refresh();
    // Runs a statement that returns no rows; one that returns a single row (a
    // procedure, RETURNING) leaves the dataset open on that row. ClientError for a SELECT.
    void execSQL();

    int fieldCount() const;
    Field& field(int index) const;
    Field& field(const QString& name) const;     // throws ClientError for an unknown name
    Field* findField(const QString& name) const; // nullptr when unknown
    QStringList fieldNames() const;

    // Cursor.
    int recordCount() const;    // includes a row being inserted
    int recNo() const;          // 0-based current row, -1 when empty
    void setRecNo(int row);
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int n);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // ClientError for an invalid bookmark
    // fields: "A" or "A;B"; values in the same order. Moves the cursor on success.
    bool locate(const QString& fields, const QVariantList& values, int options = 0);
    // Null when no row matches; a QVariantList for several result fields "A;B".
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField) const;

    // Reading any row without moving the cursor (grids).
    QVariant rowValue(int row, int fieldIndex) const;
    QString rowDisplayText(int row, int fieldIndex) const;

    // States. Scrolling while editing posts a modified row and cancels an unmodified one.
    DataState state() const;
    void insert();     // new row before the current one
    void append();     // new row at the end
    void edit();       // on an empty dataset: insert(); nothing while editing or inserting
    void post();       // beforePost, UpdateSql (insert/modify) in its transaction, afterPost
    void cancel();
    void deleteRecord(); // beforeDelete, UpdateSql delete, afterDelete; cancels an insert
    void checkBrowseMode(); // posts when modified, cancels otherwise
    bool modified() const;  // a field changed since edit/insert (onNewRecord values do not count)
    UpdateStatus updateStatus() const;

    bool readOnly() const;
    void setReadOnly(bool v); // refuses edit/insert/delete with ClientError

    // Events, one handler each (assigning replaces; call the old one yourself to chain).
    // An exception from a before-handler stops the operation (SilentAbort quietly).
    using Handler = std::function<void(Dataset&)>;
    Handler afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, onNewRecord;
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;   // beforePost may throw SilentAbort to stop the post
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;
    Handler beforeScroll, afterScroll;
    Handler onCalcFields;            // fill calculated fields of the row being calculated

    // Disables the observer signals during bulk work (events still run); the last
    // enableControls() emits layoutReset.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // The text form of a value of a field type: numbers with "." and without
    // trailing zeros, dates "dd.MM.yyyy", timestamps with " H:mm:ss" unless midnight,
    // octets and binary data as upper-case hex.
    static QString formatValue(FieldType type, int scale, const QVariant& v);

signals:
    // For views: the whole content changed (open, close, refresh, insert, delete).
    void layoutReset();
    // One row's values changed (post, cancel, field edits).
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(db::DataState state);

private:
    void insertRow(bool atEnd);
    friend class Field;
    friend class UpdateSql;
    friend class Transaction;
    // Closing while things are torn down: no event handlers run, signals still go.
    void closeWithoutEvents();
    // For the update object: the values its statements see (new or old), and
    // storing a generated key or a refreshed value into the pending row without events.
    QVariant updateValue(int index, bool old) const;
    void storeValue(int index, const QVariant& v);
    // For the update object's transaction: the rows written into it were
    // committed (or rolled back); they ended with a lost connection; and writing
    // them again into the transaction that follows.
    void writesConfirmed();
    void writesLost();
    void rewriteLostWrites();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Convenience for one-off reads: runs sql with params in tran (null: the
// connection's default; started when needed) and returns the first row's first
// column, or a null QVariant when there is no row.
QVariant selectValue(Connection* db, Transaction* tran, const QString& sql, const QVariantMap& params = {});

} // namespace db
