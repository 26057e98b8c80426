/*
 * Adapts a db::Dataset to Qt's table model for the grid, with one Qt column per GridColumn and
 * rows mapped between view order and dataset order through order_ and inverse_ when an in-memory
 * sort is set. Columns find their dataset field by case-insensitive name in fieldIdx_, and lookup
 * columns get a key-to-text hash built from their lookup dataset. The dataset's layoutReset,
 * rowChanged and destroyed signals drive full resets, resorts or per-row repaints. Edits arrive
 * through setData and go to storeCell, which moves the dataset to the row, runs the column's
 * onUpdateData hook and writes the field, counting refusals and reporting errors through onError.
 * The field map and the sort are rebuilt whenever the dataset or the columns change, because cell
 * reads go through them.
 */
#include "DataGridModel.h"

#include "GridTexts.h"

#include "DataGrid.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QCollator>
#include <algorithm>

namespace ui {

namespace {

// Only these four field types count as numbers: text columns on them are right-aligned and shown
// with the user's decimal separator.
bool isNumeric(db::FieldType t)
{
    switch (t) {
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Numeric:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

// Puts a value into the form used as a lookup key and for check-box comparison. Null or invalid
// gives an empty string, so an empty key means no value. For example, a double 5.0 gives "5" and
// matches an integer 5, while 5.5 stays "5.5" through toString.
QString keyText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // 5 and 5.0 must meet: integral doubles are written as integers.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qlonglong(d)))
            return QString::number(qlonglong(d));
    }
    return v.toString();
}

// Two nulls are equal, and a null never equals a value. Otherwise the keyText forms are compared,
// so an integer 5, a double 5.0 and the string "5" are all the same value.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return keyText(a) == keyText(b);
}

} // namespace

// grid_ is asked for onCellEditable and handed to update-data hooks. It may be null, and
// cellEditable then skips the hook.
DataGridModel::DataGridModel(DataGrid* grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid)
{
}

void DataGridModel::setDataset(db::Dataset* ds)
{
    // Setting the same dataset again does nothing, so the view is not reset.
    if (ds_ == ds)
        return;
    if (ds_)
        disconnect(ds_, nullptr, this, nullptr);
    beginResetModel();
    ds_ = ds;
    if (ds_) {
        connect(ds_, &db::Dataset::layoutReset, this, &DataGridModel::datasetReset);
        connect(ds_, &db::Dataset::rowChanged, this, &DataGridModel::datasetRowChanged);
        // Clears the pointer inside a reset, so later calls see no dataset instead of a dead one.
        connect(ds_, &QObject::destroyed, this, [this] {
            beginResetModel();
            ds_ = nullptr;
            rows_ = 0;
            endResetModel();
        });
    }
    rebuildFieldMap();
    rebuildSort();
    // An inactive dataset shows no rows.
    rows_ = (ds_ && ds_->active()) ? ds_->recordCount() : 0;
    endResetModel();
}

void DataGridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    // A new column table drops the sort, because its positions referred to the old columns.
    sort_.clear();
    rebuildFieldMap();
    rebuildLookups();
    rebuildSort();
    endResetModel();
}

void DataGridModel::columnsChanged()
{
    rebuildFieldMap();
    rebuildLookups();
    // Not a reset: the row count, the selection and an open editor stay, and all cells and titles
    // are repainted.
    if (!columns_.isEmpty() && rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, int(columns_.size()) - 1));
}

void DataGridModel::setReadOnly(bool v)
{
    readOnly_ = v;
}

void DataGridModel::rebuildFieldMap()
{
    // One entry per column, -1 where the dataset is inactive or has no such field. The first name
    // that matches ignoring case wins, so a column on "name" finds a field "NAME".
    fieldIdx_.fill(-1, columns_.size());
    if (!ds_ || !ds_->active())
        return;
    const QStringList names = ds_->fieldNames();
    for (int c = 0; c < columns_.size(); ++c) {
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].compare(columns_[c].field, Qt::CaseInsensitive) == 0) {
                fieldIdx_[c] = i;
                break;
            }
        }
    }
}

void DataGridModel::rebuildLookups()
{
    // Old list connections are dropped first, so repeated rebuilds do not stack them.
    for (const auto& c : lookupConnections_)
        disconnect(c);
    lookupConnections_.clear();
    lookupText_.clear();
    lookupText_.resize(columns_.size());
    QList<db::Dataset*> lists;
    for (int c = 0; c < columns_.size(); ++c) {
        const GridColumn& col = columns_[c];
        if (col.kind != ColumnKind::Lookup || !col.lookupList)
            continue;
        db::Dataset* list = col.lookupList;
        // A list shared by several columns is connected once. Its reset rebuilds every lookup and
        // repaints all cells.
        if (!lists.contains(list)) {
            lists.append(list);
            lookupConnections_.append(connect(list, &db::Dataset::layoutReset, this, [this] {
                rebuildLookups();
                if (rows_ > 0 && !columns_.isEmpty())
                    emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
            }));
        }
        // An inactive list keeps its connection, so a later layoutReset of the list fills the map.
        if (!list->active())
            continue;
        const QStringList names = list->fieldNames();
        auto find = [&](const QString& n) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].compare(n, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        const int k = find(col.lookupKeyField), t = find(col.lookupDisplayField);
        // When the key or display field is missing, the column's map stays empty and its cells
        // show nothing.
        if (k < 0 || t < 0)
            continue;
        QHash<QString, QString>& map = lookupText_[c];
        for (int r = 0; r < list->recordCount(); ++r) {
            const QString key = keyText(list->rowValue(r, k));
            // With duplicate keys, the first row's text is kept.
            if (!map.contains(key))
                map.insert(key, list->rowDisplayText(r, t));
        }
    }
}

void DataGridModel::datasetReset()
{
    beginResetModel();
    rebuildFieldMap();
    rows_ = (ds_ && ds_->active()) ? ds_->recordCount() : 0;
    rebuildSort();
    endResetModel();
}

void DataGridModel::datasetRowChanged(int row)
{
    if (!ds_)
        return;
    // The rows are re-read and re-sorted. The dataset row number is kept only for a single-row
    // repaint.
    if (ds_->recordCount() != rows_) { // a row came or went without a reset
        datasetReset();
        return;
    }
    // A changed value can move the row in a sorted view, so the rows are re-sorted with the
    // selection kept.
    if (!sort_.isEmpty()) { // the row may move
        resort();
        return;
    }
    const int v = viewRow(row);
    if (v >= 0 && v < rows_ && !columns_.isEmpty())
        emit dataChanged(index(v, 0), index(v, int(columns_.size()) - 1));
}

int DataGridModel::fieldIndex(int column) const
{
    // Out-of-range positions give -1, like a column with no field.
    return (column >= 0 && column < fieldIdx_.size()) ? fieldIdx_[column] : -1;
}

int DataGridModel::fieldIndex(const QString& field) const
{
    // Looks up by dataset field name, independent of the column table.
    if (!ds_ || !ds_->active())
        return -1;
    const QStringList names = ds_->fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataGridModel::datasetRow(int viewRow) const
{
    // An empty order_ means no sort, so view row and dataset row are the same.
    if (order_.isEmpty())
        return viewRow;
    return (viewRow >= 0 && viewRow < order_.size()) ? order_[viewRow] : -1;
}

int DataGridModel::viewRow(int datasetRow) const
{
    if (inverse_.isEmpty())
        return datasetRow;
    return (datasetRow >= 0 && datasetRow < inverse_.size()) ? inverse_[datasetRow] : -1;
}

void DataGridModel::setSortOrder(const QList<QPair<int, bool>>& order)
{
    sort_ = order;
    resort();
}

// Rows change places but stay the same rows: the view keeps its selected rows,
// its current cell and an open editor on the rows they were on (a reset would
// drop them).
void DataGridModel::resort()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are noted as dataset rows before the order changes, then mapped to their
    // new view rows. For example, view row 0 holding dataset row 3 moves to view row 5 if row 3
    // now sorts sixth. A row no longer in range gets an invalid index.
    const QModelIndexList before = persistentIndexList();
    QList<int> rowsBefore;
    rowsBefore.reserve(before.size());
    for (const QModelIndex& i : before)
        rowsBefore.append(datasetRow(i.row()));
    rebuildSort();
    QModelIndexList after;
    after.reserve(before.size());
    for (int k = 0; k < before.size(); ++k) {
        const int v = viewRow(rowsBefore[k]);
        after.append(v >= 0 && v < rows_ ? index(v, before[k].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DataGridModel::rebuildSort()
{
    // order_ lists dataset rows in view order and inverse_ the reverse. Both stay empty without a
    // sort or an active dataset.
    order_.clear();
    inverse_.clear();
    if (sort_.isEmpty() || !ds_ || !ds_->active())
        return;
    const int n = ds_->recordCount();
    order_.resize(n);
    for (int i = 0; i < n; ++i)
        order_[i] = i;
    // Case-insensitive and non-numeric collation: "a10" sorts before "a9".
    QCollator collator;
    collator.setNumericMode(false);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto compare = [&](int a, int b) {
        for (const auto& [column, ascending] : sort_) {
            const int f = fieldIndex(column);
            // Sort positions with no field are skipped when comparing.
            if (f < 0)
                continue;
            QVariant va, vb;
            const GridColumn& col = columns_[column];
            // Lookup columns sort by the text they show, not by their keys.
            if (col.kind == ColumnKind::Lookup) {
                va = cellText(a, column);
                vb = cellText(b, column);
            } else {
                va = ds_->rowValue(a, f);
                vb = ds_->rowValue(b, f);
            }
            const bool na = !va.isValid() || va.isNull(), nb = !vb.isValid() || vb.isNull();
            int r = 0;
            // Nulls sort before values when ascending and after them when descending.
            if (na || nb) {
                r = na == nb ? 0 : (na ? -1 : 1);
            } else if (va.typeId() == QMetaType::QString || vb.typeId() == QMetaType::QString) {
                r = collator.compare(va.toString(), vb.toString());
            } else {
                const QPartialOrdering o = QVariant::compare(va, vb);
                r = o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
            }
            if (r != 0)
                return ascending ? r < 0 : r > 0;
        }
        // Rows equal on every key compare false, so stable_sort keeps their dataset order.
        return false;
    };
    std::stable_sort(order_.begin(), order_.end(), compare);
    inverse_.resize(n);
    for (int i = 0; i < n; ++i)
        inverse_[order_[i]] = i;
}

Qt::Alignment DataGridModel::alignment(int column) const
{
    // The column's own horizontal alignment wins. Otherwise numeric text columns align right and
    // all others left, and the vertical default is centred.
    const GridColumn& col = columns_[column];
    Qt::Alignment a = col.alignment;
    if (!(a & Qt::AlignHorizontal_Mask)) {
        const int f = fieldIndex(column);
        const bool number = f >= 0 && col.kind == ColumnKind::Text && isNumeric(ds_->field(f).type());
        a |= number ? Qt::AlignRight : Qt::AlignLeft;
    }
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignVCenter;
    return a;
}

QString DataGridModel::cellText(int datasetRow, int column) const
{
    const int f = fieldIndex(column);
    // A missing field, no dataset or a row out of range gives an empty text.
    if (f < 0 || !ds_ || datasetRow < 0 || datasetRow >= ds_->recordCount())
        return {};
    const GridColumn& col = columns_[column];
    if (col.kind == ColumnKind::Lookup && col.lookupList) {
        const QString key = keyText(ds_->rowValue(datasetRow, f));
        // A null key shows nothing, and a key missing from the list also shows nothing through
        // value().
        if (key.isEmpty())
            return {};
        return lookupText_.value(column).value(key);
    }
    // Numbers read and edited with the user's decimal separator (either one is taken back).
    if (col.kind == ColumnKind::Text && isNumeric(ds_->field(f).type()))
        return localeNumberText(ds_->rowDisplayText(datasetRow, f));
    return ds_->rowDisplayText(datasetRow, f);
}

QVariant DataGridModel::cellValue(int datasetRow, int column) const
{
    const int f = fieldIndex(column);
    if (f < 0 || !ds_ || datasetRow < 0 || datasetRow >= ds_->recordCount())
        return {};
    return ds_->rowValue(datasetRow, f);
}

bool DataGridModel::cellEditable(int column) const
{
    // The checks run in order: the grid's read-only switch, the dataset, the column, then the
    // field, which must be neither read-only nor calculated.
    if (readOnly_ || !ds_ || !ds_->active() || ds_->readOnly())
        return false;
    if (column < 0 || column >= columns_.size() || columns_[column].readOnly)
        return false;
    const int f = fieldIndex(column);
    if (f < 0)
        return false;
    const db::Field& field = ds_->field(f);
    return !field.readOnly() && field.kind() != db::FieldKind::Calculated;
}

bool DataGridModel::cellEditable(int datasetRow, int column) const
{
    if (!cellEditable(column))
        return false;
    // The per-cell hook is asked only after the column checks pass. With no grid or no hook, the
    // cell is editable.
    return !grid_ || !grid_->onCellEditable || grid_->onCellEditable(datasetRow, column);
}

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : rows_;
}

int DataGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !ds_ || !ds_->active())
        return {};
    // Qt rows are view rows and are turned into dataset rows before any read.
    const int row = datasetRow(index.row());
    const int column = index.column();
    if (row < 0 || row >= ds_->recordCount() || column >= columns_.size())
        return {};
    const GridColumn& col = columns_[column];
    switch (role) {
    case Qt::DisplayRole:
        // Check-box cells show no text, only their check state.
        return col.kind == ColumnKind::CheckBox ? QVariant() : QVariant(cellText(row, column));
    case Qt::EditRole:
        // Text columns edit the shown text, including the locale's decimal separator. Other kinds
        // edit the raw value.
        if (col.kind == ColumnKind::Text)
            return cellText(row, column);
        return cellValue(row, column);
    case FieldValueRole:
        return cellValue(row, column);
    case ColumnKindRole:
        return int(col.kind);
    case Qt::CheckStateRole:
        if (col.kind != ColumnKind::CheckBox)
            return {};
        // Only a value equal to checkedValue shows checked. Any other value, null included, shows
        // unchecked.
        return sameValue(cellValue(row, column), col.checkedValue) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(alignment(column));
    case Qt::ToolTipRole:
        if (col.toolTips) {
            const QString t = cellText(row, column);
            // A tooltip appears only when the column asks for it and the cell has text.
            return t.isEmpty() ? QVariant() : QVariant(t);
        }
        return {};
    default:
        return {};
    }
}

// row is a dataset row. Returns true when the value is stored or nothing changed, and false when
// the write is refused or fails.
bool DataGridModel::storeCell(int row, int column, const QString& text, const QVariant& value, bool useText)
{
    if (!ds_ || column < 0 || column >= columns_.size() || !cellEditable(row, column))
        return false;
    GridColumn& col = columns_[column];
    const QString fieldName = ds_->field(fieldIndex(column)).name();
    try {
        // Moving the dataset may post a pending edit of the old row, which can throw. If the
        // dataset stays on another row, false is returned without counting a refusal.
        if (ds_->recNo() != row)
            ds_->setRecNo(row);
        if (ds_->recNo() != row)
            return false;
        // Nothing typed: the row stays as it is (no edit state for a visit).
        const QVariant old = ds_->field(fieldName).value();
        // Text is unchanged when it equals the shown text. Other kinds are compared by sameValue
        // with the field's current value.
        if (useText ? text == cellText(row, column) && col.kind == ColumnKind::Text : sameValue(value, old))
            return true;
        // The hook may change text, value or useText, or clear accept to refuse the write.
        UpdateDataArgs args;
        args.grid = grid_;
        args.column = column;
        args.row = row;
        args.text = text;
        args.value = value;
        args.useText = useText;
        if (col.onUpdateData)
            col.onUpdateData(args);
        if (!args.accept) {
            ++refusals_;
            return false;
        }
        // A handler that cleared a typed text refused it (and said why).
        if (useText && args.useText && !text.isEmpty() && args.text.isEmpty())
            ++refusals_;
        // The field is looked up by name again after the hook ran.
        db::Field& f = ds_->field(fieldName);
        if (args.useText)
            f.setAsString(args.text);
        else
            f.setValue(args.value);
    } catch (const db::SilentAbort&) {
        // Each failure below counts a refusal, so callers can tell that the write was refused.
        ++refusals_;
        return false;
    } catch (const db::ConversionError& e) {
        ++refusals_;
        // In the user's words: what was typed, into which column, what it takes.
        if (onError) {
            const GridTexts& t = gridTexts();
            const QString kind = e.kind();
            // A range error names the typed text and the column. Other conversion errors also name
            // the kind of value the column takes.
            if (kind == QLatin1String("range")) {
                onError(t.outOfRange.arg(e.value(), readableTitle(col.title, col.field)));
                return false;
            }
            const QString wanted = kind == QLatin1String("integer") ? t.integerValue
                : kind == QLatin1String("number")                  ? t.numberValue
                : kind == QLatin1String("date")                    ? t.dateValue
                : kind == QLatin1String("date and time")           ? t.dateTimeValue
                : kind == QLatin1String("time")                    ? t.timeValue
                                                                   : t.otherValue;
            onError(t.badValue.arg(e.value(), readableTitle(col.title, col.field), wanted));
        }
        return false;
    } catch (const db::Error& e) {
        ++refusals_;
        if (onError)
            onError(e.message());
        return false;
    } catch (const std::exception& e) {
        ++refusals_;
        if (onError)
            onError(QString::fromUtf8(e.what()));
        return false;
    }
    // The whole row is repainted at its current view position.
    const int v = viewRow(row);
    if (v >= 0 && v < rows_)
        emit dataChanged(index(v, 0), index(v, int(columns_.size()) - 1));
    return true;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int row = datasetRow(index.row());
    const int column = index.column();
    if (column >= columns_.size())
        return false;
    const GridColumn& col = columns_[column];
    if (role == Qt::CheckStateRole && col.kind == ColumnKind::CheckBox) {
        // Toggling a check box stores checkedValue or uncheckedValue as a value, not as text.
        const bool checked = value.toInt() == Qt::Checked;
        const QVariant v = checked ? col.checkedValue : col.uncheckedValue;
        return storeCell(row, column, v.toString(), v, false);
    }
    // Roles other than EditRole and a check-box CheckStateRole are refused.
    if (role != Qt::EditRole)
        return false;
    switch (col.kind) {
    case ColumnKind::Text:
        // Only text columns store typed text, through setAsString. Check-box and lookup columns
        // store the value.
        return storeCell(row, column, value.toString(), value, true);
    case ColumnKind::CheckBox:
        return storeCell(row, column, value.toString(), value, false);
    case ColumnKind::Lookup:
        return storeCell(row, column, value.toString(), value, false);
    }
    return false;
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editable cells become checkable in check-box columns and editable in all other columns.
    if (cellEditable(datasetRow(index.row()), index.column())) {
        if (columns_[index.column()].kind == ColumnKind::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {}; // the row indicator shows no numbers
    const GridColumn& col = columns_[section];
    switch (role) {
    case Qt::DisplayRole:
        // A null title falls back to the field name, while an empty non-null title shows nothing.
        return col.title.isNull() ? col.field : col.title;
    case Qt::ToolTipRole:
        return col.titleHint.isEmpty() ? QVariant() : QVariant(col.titleHint);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

} // namespace ui
