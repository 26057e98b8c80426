#pragma once
// A dataset over one SELECT: rows are fetched into memory when it opens; the cursor,
// states, fields, events and bookmarks follow the usual data-aware model. Posted
// rows are written through an UpdateSql object in its own write transaction.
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

// A field of the current row of its dataset. Values are QVariant: null is an
// invalid QVariant; integers qlonglong; NUMERIC/DECIMAL and floating double;
// DATE QDate; TIMESTAMP QDateTime; TIME QTime; text and text blobs QString;
// octets QByteArray.
class Field {
public:
    QString name() const;          // as the SELECT names it, upper case for unquoted names
    FieldType type() const;
    FieldKind kind() const;
    int index() const;
    int size() const;              // characters for text
    int scale() const;             // digits after the point for NUMERIC

    bool isNull() const;
    QVariant value() const;
    QString asString() const;      // empty for null; numbers with "." unless displayFormat says otherwise
    qlonglong asInteger() const;   // 0 for null; throws ClientError on text that is no number
    double asDouble() const;       // 0 for null
    QDate asDate() const;
    QDateTime asDateTime() const;

    // Setting a value puts the dataset into edit state (Edit()) when it browses.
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
    bool required() const;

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

using Bookmark = qint64; // stable identity of a row in this open dataset; -1 none

enum LocateOption { LocateCaseInsensitive = 1, LocatePartialKey = 2 };

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(Connection* db = nullptr, Transaction* tran = nullptr, QObject* parent = nullptr);
    ~Dataset() override;

    void setDatabase(Connection* db);
    Connection* database() const;
    void setTransaction(Transaction* t);
    Transaction* transaction() const;

    // SQL with named parameters ":NAME" (case-insensitive; repeated names share a value).
    void setSQL(const QString& sql);
    QString sql() const;
    QStringList paramNames() const;
    void setParam(const QString& name, const QVariant& value); // throws ClientError for an unknown name
    QVariant param(const QString& name) const;

    void setUpdateObject(UpdateSql* u);
    UpdateSql* updateObject() const;

    // Extra fields, defined before open.
    void addCalculatedField(const QString& name, FieldType type, int size = 0);
    void addLookupField(const QString& name, const LookupDef& def);

    void open();      // starts the transaction when needed, executes, fetches every row; runs afterOpen
    void close();     // cancels a pending edit
    bool active() const;
    void refresh();   // reopens and returns to the same key values (first field) when possible
    // Runs a statement that returns no rows (or its single row into the fields).
    void execSQL();

    int fieldCount() const;
    Field field(int index) const;
    Field field(const QString& name) const;      // throws ClientError for an unknown name
    Field* findField(const QString& name) const; // nullptr when unknown (owned by the dataset)
    QStringList fieldNames() const;

    // Cursor.
    int recordCount() const;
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
    void gotoBookmark(Bookmark b);
    // fields: "A" or "A;B"; values in the same order. Moves the cursor on success.
    bool locate(const QString& fields, const QVariantList& values, int options = 0);
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField) const;

    // Reading any row without moving the cursor (grids).
    QVariant rowValue(int row, int fieldIndex) const;
    QString rowDisplayText(int row, int fieldIndex) const;

    // States. Scrolling while editing posts a modified row and cancels an unmodified one.
    DataState state() const;
    void insert();     // new row before the current one
    void append();     // new row at the end
    void edit();       // on an empty dataset: insert()
    void post();       // beforePost, UpdateSql (insert/modify) in its transaction, afterPost
    void cancel();
    void deleteRecord(); // beforeDelete, UpdateSql delete, afterDelete
    void checkBrowseMode(); // posts when modified, cancels otherwise
    bool modified() const;  // a field changed since edit/insert
    UpdateStatus updateStatus() const;

    bool readOnly() const;
    void setReadOnly(bool v); // refuses edit/insert/delete with ClientError

    // Events, one handler each (assigning replaces; call the old one yourself to chain).
    using Handler = std::function<void(Dataset&)>;
    Handler afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, onNewRecord;
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;   // beforePost may throw SilentAbort to stop the post
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;
    Handler beforeScroll, afterScroll;
    Handler onCalcFields;            // fill calculated fields of the current row

    // Disables the observer signals and scroll events during bulk work.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

signals:
    // For views: the whole content changed (open, close, refresh, insert, delete).
    void layoutReset();
    // One row's values changed (post, cancel, field edits).
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(db::DataState state);

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Convenience for one-off reads: runs sql with params in tran (started when needed)
// and returns the first row's first column, or a null QVariant when there is no row.
QVariant selectValue(Connection* db, Transaction* tran, const QString& sql, const QVariantMap& params = {});

} // namespace db
