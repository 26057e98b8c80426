#pragma once
// The table model of a DataGrid: shows a db::Dataset through the grid's column
// table. Every edit goes through the dataset (its fields and states), never around
// it. View rows may be sorted in memory; datasetRow()/viewRow() translate.
#include "GridColumn.h"
#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QVector>
#include <functional>

namespace ui {

class DataGrid;

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        FieldValueRole = Qt::UserRole + 1, // the stored value (lookup: the key)
        ColumnKindRole,
    };

    explicit DataGridModel(DataGrid* grid, QObject* parent = nullptr);

    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return ds_; }

    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn>& columns() { return columns_; }
    const QList<GridColumn>& columns() const { return columns_; }
    // Re-reads field positions, lookup lists and titles after columns changed.
    void columnsChanged();

    void setReadOnly(bool v);
    bool readOnly() const { return readOnly_; }

    // Field position of a column in the dataset, -1 when the dataset lacks it.
    int fieldIndex(int column) const;
    int fieldIndex(const QString& field) const;

    int datasetRow(int viewRow) const;
    int viewRow(int datasetRow) const;

    // Text and value of a cell by dataset row.
    QString cellText(int datasetRow, int column) const;
    QVariant cellValue(int datasetRow, int column) const;
    bool cellEditable(int column) const;
    // The column's setting and then the grid's per-cell hook (onCellEditable).
    bool cellEditable(int datasetRow, int column) const;
    // The column's alignment, numbers right unless the column says otherwise.
    Qt::Alignment alignment(int column) const;

    // Sorting in memory: (column, ascending) pairs, the first the main key.
    void setSortOrder(const QList<QPair<int, bool>>& order);
    const QList<QPair<int, bool>>& sortOrder() const { return sort_; }

    // Stores a typed text (or value) through the column's update-data hook and the
    // dataset; false when refused or failed (the field keeps its old value).
    bool storeCell(int datasetRow, int column, const QString& text, const QVariant& value, bool useText);

    // Where errors of stored values go (the grid reports them to the user).
    std::function<void(const QString&)> onError;
    // How many typed values the columns have refused so far (a handler that
    // stops the value, a conversion error, or a handler that clears the text).
    int refusals() const { return refusals_; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void datasetReset();
    void datasetRowChanged(int row);
    void rebuildFieldMap();
    void rebuildLookups();
    void rebuildSort();
    void resort();

    DataGrid* grid_;
    QPointer<db::Dataset> ds_;
    QList<GridColumn> columns_;
    QVector<int> fieldIdx_;
    QVector<QHash<QString, QString>> lookupText_; // per column: key as text -> display text
    QList<QMetaObject::Connection> lookupConnections_;
    QVector<int> order_;    // view row -> dataset row (empty: identity)
    QVector<int> inverse_;  // dataset row -> view row
    QList<QPair<int, bool>> sort_;
    bool readOnly_ = false;
    int rows_ = 0;
    int refusals_ = 0;
};

} // namespace ui
