#pragma once
// A read-only tree over a db::Dataset: every row whose parent key equals another
// row's key hangs under that row; rows whose parent key is the root value are the
// top nodes. Keys and parent keys are compared as text, so a text key can hang
// under a numeric parent. Nodes keep the rows' order.
//
// The selected node and the dataset's current row follow each other (whatever
// order a grid over the same dataset shows its rows in): selecting a node moves
// the dataset, and moving the dataset selects the row's node, or no node when the
// row has none.
//
// Rows that cannot be reached from the roots get no node: a row whose parent is
// missing (orphan), rows in a cycle and a row that is its own parent. Of several
// rows with one key only the first receives the children, so the tree is always
// finite and every row has at most one node.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTreeWidget>
#include <QVariant>
#include <QVector>
#include <functional>

namespace db {
class Dataset;
}

namespace ui {

class DataTree;

// How one node is drawn, asked before it is painted.
struct NodeParams {
    const DataTree* tree = nullptr;
    QTreeWidgetItem* node = nullptr;
    int row = -1;             // dataset row
    bool hasChildren = false;
    QString text;
    QFont font;
    QBrush background;        // fills the node's text rectangle; Qt::NoBrush: nothing
    QColor foreground;        // invalid: the style's colour
    // A field of the node's row (the dataset's cursor does not move).
    QVariant value(const QString& field) const;
};

class DataTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DataTree(QWidget* parent = nullptr);
    ~DataTree() override;

    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return ds_; }
    // The key, parent key and text fields; the nodes are built again.
    void setFields(const QString& keyField, const QString& parentField, const QString& textField);
    QString keyField() const { return keyField_; }
    QString parentField() const { return parentField_; }
    QString textField() const { return textField_; }
    // The parent value of the top nodes (compared as text); 0 unless set.
    void setRootValue(const QVariant& value);

    // Builds every node from the dataset's rows (done by itself whenever the
    // dataset opens, closes or reloads).
    void rebuild();

    int nodeCount() const { return nodeCount_; }
    QTreeWidgetItem* nodeOfRow(int row) const;
    int rowOfNode(const QTreeWidgetItem* node) const;
    // The row of the selected node, -1 when none is selected.
    int selectedRow() const;
    // Selects the node and moves the dataset to its row.
    void selectNode(QTreeWidgetItem* node);

    void fullExpand();
    void fullCollapse();

    // The drawing of a node: the defaults (the tree's font, no background) after
    // onGetNodeParams has had its say.
    NodeParams nodeParams(QTreeWidgetItem* node) const;

    // Asked for every node before it is painted.
    std::function<void(NodeParams&)> onGetNodeParams;
    // A node was clicked (after the click moved the dataset to its row).
    std::function<void(QTreeWidgetItem*)> onNodeClicked;

private:
    friend class DataTreeDelegate;
    void datasetMoved();
    void nodeSelected();
    void rowChanged(int row);
    QString keyText(int row, int field) const;

    db::Dataset* ds_ = nullptr;
    QString keyField_, parentField_, textField_;
    QString rootText_ = QStringLiteral("0");
    QVector<QTreeWidgetItem*> rowNodes_;
    int nodeCount_ = 0;
    bool syncing_ = false;
};

} // namespace ui
