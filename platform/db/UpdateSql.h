#pragma once
// The statements that write a dataset's posted rows. Parameters name the dataset's
// fields (":NAME" = the new value) and their old values (":OLD_NAME").
#include <QObject>
#include <QPointer>
#include <QString>

namespace db {

class Dataset;
class Transaction;

enum class UpdateKind { Insert, Modify, Delete };

class UpdateSql : public QObject {
    Q_OBJECT
public:
    explicit UpdateSql(QObject* parent = nullptr);

    QString insertSQL, modifySQL, deleteSQL, refreshSQL;

    // Write transaction of the statements; started when not active. Never
    // committed here (automatic commit off): the owner commits.
    void setTransaction(Transaction* t);
    Transaction* transaction() const;

    // A key field filled from a generator when a new row is posted and the field
    // is null: GEN_ID(generator, increment), run in the write transaction after
    // beforePost. The generator name must be a plain identifier.
    void setGenerator(const QString& field, const QString& generator, int increment = 1);
    QString generatorField() const;
    QString generatorName() const;
    int generatorIncrement() const;

    // Runs the statement of kind for the dataset's current row (ClientError when
    // that statement is empty); after insert and modify, refreshSQL (when set)
    // re-reads the row's fields. Called by Dataset::post and deleteRecord.
    void apply(UpdateKind kind, Dataset& ds);

private:
    QPointer<Transaction> tran_;
    QString genField_, genName_;
    int genIncrement_ = 1;
};

} // namespace db
