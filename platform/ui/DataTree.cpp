/*
 * Builds a one-column tree from a dataset's rows and keeps the selected node and the dataset's
 * current row in step. rebuild() groups rows by the text of their parent key and walks breadth
 * first from the root value. It stores each node's dataset row under RowRole and in rowNodes_, so
 * row and node map both ways. The syncing_ flag is shared by rebuild(), datasetMoved() and
 * nodeSelected(): while it is set, selection changes the tree makes itself do not move the dataset
 * back.
 */
#include "DataTree.h"

#include "Dialogs.h"
#include "platform/db/Dataset.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// Item data role holding a node's dataset row; rowOfNode() reads it back.
constexpr int RowRole = Qt::UserRole + 1;

} // namespace

// Paints a node as nodeParams() says: its background over the text rectangle,
// then the text in its font and colour.
class DataTreeDelegate : public QStyledItemDelegate {
public:
    explicit DataTreeDelegate(DataTree* tree)
        : QStyledItemDelegate(tree)
        , tree_(tree)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QTreeWidgetItem* node = tree_->itemFromIndex(index);
        if (!node) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const NodeParams p = tree_->nodeParams(node);
        QStyleOptionViewItem opt(option);
        opt.font = p.font;
        opt.fontMetrics = QFontMetrics(p.font);
        if (p.foreground.isValid())
            opt.palette.setColor(QPalette::Text, p.foreground);
        if (p.background.style() != Qt::NoBrush) {
            // The background covers the text's width plus 8 pixels, cut to the cell: a 50-pixel
            // text fills 58 pixels, but in a 40-pixel cell only 40.
            const int width = opt.fontMetrics.horizontalAdvance(p.text) + 8;
            const QRect text(opt.rect.left(), opt.rect.top(), std::min(width, opt.rect.width()), opt.rect.height());
            painter->fillRect(text, p.background);
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        // Every node is measured in the tree's own font, whatever font onGetNodeParams picks for
        // painting, which matches the uniform row heights set in the constructor.
        opt.font = tree_->font();
        opt.fontMetrics = QFontMetrics(opt.font);
        return QStyledItemDelegate::sizeHint(opt, index);
    }

private:
    DataTree* tree_;
};

QVariant NodeParams::value(const QString& field) const
{
    // Reads by row index, so the dataset's cursor stays put; an invalid QVariant comes back when
    // there is no tree or dataset, the field is unknown or the row is out of range.
    const db::Dataset* ds = tree ? tree->dataset() : nullptr;
    const db::Field* f = ds ? ds->findField(field) : nullptr;
    if (!f || row < 0 || row >= ds->recordCount())
        return {};
    return ds->rowValue(row, f->index());
}

DataTree::DataTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setItemDelegate(new DataTreeDelegate(this));
    // Any change of the current node, by the user or by setCurrentItem, reaches nodeSelected(),
    // which decides whether the dataset moves.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { nodeSelected(); });
    connect(this, &QTreeWidget::itemClicked, this, Handler([this](QTreeWidgetItem* node, int) {
                if (onNodeClicked && node)
                    onNodeClicked(node);
            }));
}

DataTree::~DataTree()
{
    if (ds_)
        disconnect(ds_, nullptr, this, nullptr);
}

void DataTree::setDataset(db::Dataset* ds)
{
    if (ds_)
        disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    if (ds_) {
        connect(ds_, &db::Dataset::layoutReset, this, [this] { rebuild(); });
        connect(ds_, &db::Dataset::currentChanged, this, [this] { datasetMoved(); });
        connect(ds_, &db::Dataset::rowChanged, this, [this](int row) { rowChanged(row); });
        // If the dataset is destroyed first, the pointer is cleared and the tree emptied.
        connect(ds_, &QObject::destroyed, this, [this] {
            ds_ = nullptr;
            rebuild();
        });
    }
    rebuild();
}

void DataTree::setFields(const QString& keyField, const QString& parentField, const QString& textField)
{
    keyField_ = keyField;
    parentField_ = parentField;
    textField_ = textField;
    rebuild();
}

void DataTree::setRootValue(const QVariant& value)
{
    rootText_ = value.toString();
    rebuild();
}

QString DataTree::keyText(int row, int field) const
{
    // A null or invalid value gives a null string, which rebuild() treats as no key; a non-null
    // value whose text is null gives an empty but non-null string, so it still takes part in
    // matching.
    const QVariant v = ds_->rowValue(row, field);
    if (!v.isValid() || v.isNull())
        return {};
    const QString text = v.toString();
    return text.isNull() ? QStringLiteral("") : text;
}

void DataTree::rebuild()
{
    // syncing_ is held for the build so the currentItemChanged signals raised by clear() do not
    // move the dataset; the previous value is restored rather than cleared, so a rebuild inside a
    // sync leaves the flag set.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    setUpdatesEnabled(false);
    clear();
    rowNodes_.clear();
    nodeCount_ = 0;

    const db::Field* key = ds_ && ds_->active() ? ds_->findField(keyField_) : nullptr;
    const db::Field* parent = ds_ && ds_->active() ? ds_->findField(parentField_) : nullptr;
    const db::Field* text = ds_ && ds_->active() ? ds_->findField(textField_) : nullptr;
    // Without both the key and the parent field, or with an inactive dataset, rowNodes_ stays
    // empty and nodeOfRow() returns null for every row.
    if (key && parent) {
        const int n = ds_->recordCount();
        rowNodes_.fill(nullptr, n);
        QVector<QString> keys(n);
        QHash<QString, QVector<int>> children;
        children.reserve(n);
        // children maps a parent key's text to its rows in dataset order; a row with a null parent
        // key is in no list and gets no node.
        for (int row = 0; row < n; ++row) {
            keys[row] = keyText(row, key->index());
            const QString p = keyText(row, parent->index());
            if (!p.isNull())
                children[p].push_back(row);
        }
        auto make = [&](int row) {
            auto* node = new QTreeWidgetItem(QStringList(text ? ds_->rowDisplayText(row, text->index()) : QString()));
            node->setData(0, RowRole, row);
            rowNodes_[row] = node;
            ++nodeCount_;
            return node;
        };
        // Breadth first from the roots; a key gets its children once, so
        // duplicates and cycles end.
        QSet<QString> expanded{rootText_};
        QList<QTreeWidgetItem*> tops;
        QVector<QTreeWidgetItem*> queue;
        for (int row : children.value(rootText_)) {
            tops << make(row);
            queue << tops.last();
        }
        // The queue grows while it is walked by position, so children appended here are visited in
        // turn.
        for (qsizetype i = 0; i < queue.size(); ++i) {
            QTreeWidgetItem* node = queue[i];
            const QString& k = keys[node->data(0, RowRole).toInt()];
            if (k.isNull() || expanded.contains(k))
                continue;
            expanded.insert(k);
            const auto it = children.constFind(k);
            if (it == children.cend())
                continue;
            QList<QTreeWidgetItem*> list;
            list.reserve(it->size());
            for (int row : *it) {
                // A row that already has a node is not made again.
                if (rowNodes_[row])
                    continue;
                list << make(row);
                queue << list.last();
            }
            node->addChildren(list);
        }
        addTopLevelItems(tops);
    }
    setUpdatesEnabled(true);
    syncing_ = wasSyncing;
    datasetMoved();
}

QTreeWidgetItem* DataTree::nodeOfRow(int row) const
{
    return row >= 0 && row < rowNodes_.size() ? rowNodes_[row] : nullptr;
}

int DataTree::rowOfNode(const QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    const QVariant v = node->data(0, RowRole);
    return v.isValid() ? v.toInt() : -1;
}

int DataTree::selectedRow() const
{
    return rowOfNode(currentItem());
}

void DataTree::selectNode(QTreeWidgetItem* node)
{
    setCurrentItem(node);
}

void DataTree::fullExpand()
{
    expandAll();
}

void DataTree::fullCollapse()
{
    collapseAll();
}

NodeParams DataTree::nodeParams(QTreeWidgetItem* node) const
{
    NodeParams p;
    p.tree = this;
    p.node = node;
    p.row = rowOfNode(node);
    p.hasChildren = node && node->childCount() > 0;
    p.text = node ? node->text(0) : QString();
    p.font = font();
    p.background = Qt::NoBrush;
    if (onGetNodeParams)
        onGetNodeParams(p);
    return p;
}

void DataTree::datasetMoved()
{
    if (syncing_)
        return;
    syncing_ = true;
    // setCurrentItem raises currentItemChanged; syncing_ makes nodeSelected() ignore it, so the
    // dataset is not moved back. A row without a node leaves nothing selected.
    QTreeWidgetItem* node = ds_ && ds_->active() ? nodeOfRow(ds_->recNo()) : nullptr;
    if (node) {
        setCurrentItem(node);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
    syncing_ = false;
}

void DataTree::nodeSelected()
{
    if (syncing_ || !ds_ || !ds_->active())
        return;
    const int row = selectedRow();
    if (row < 0 || row >= ds_->recordCount() || row == ds_->recNo())
        return;
    syncing_ = true;
    // If setRecNo throws, the flag is cleared first, the exception goes to HandleCurrentException,
    // and the selection returns to the dataset's current row.
    try {
        ds_->setRecNo(row);
    } catch (...) {
        syncing_ = false;
        HandleCurrentException(this);
        datasetMoved();
        return;
    }
    syncing_ = false;
    if (ds_->recNo() != row) // a handler moved on (or refused the move)
        datasetMoved();
}

void DataTree::rowChanged(int row)
{
    // Only the node's text is refreshed; its place in the tree stays as the last rebuild() set it.
    QTreeWidgetItem* node = nodeOfRow(row);
    const db::Field* text = ds_ ? ds_->findField(textField_) : nullptr;
    if (node && text && row < ds_->recordCount())
        node->setText(0, ds_->rowDisplayText(row, text->index()));
}

} // namespace ui
