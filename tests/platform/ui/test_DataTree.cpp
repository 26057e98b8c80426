// The data-bound tree over in-memory tables: the shape it builds (text keys under
// numeric parents, orphans, duplicate keys, cycles), the node and the current row
// following each other under a sorted grid, expanding, and the hooks.
#include "GridFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DataTree.h"

#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

using grid_test::memoryTable;

// KEY is text, PARENT a number: the tree compares them as text.
std::unique_ptr<db::Dataset> table(const QList<QVariantList>& rows)
{
    // Rows are given as KEY, PARENT, NAME in that order. A numeric parent such as 10 has to match
    // the text key "10", so the tree joins rows across two column types.
    return memoryTable({{QStringLiteral("KEY"), db::FieldType::String, 20},
                        {QStringLiteral("PARENT"), db::FieldType::Integer},
                        {QStringLiteral("NAME"), db::FieldType::String, 40}},
                       rows);
}

// "A(B,C),D": the nodes' texts, children in brackets.
QString shape(QTreeWidgetItem* node)
{
    // A leaf gives its text alone, so "A()" never appears. A node with children gives them in
    // child order, recursively. For example, A with children B(E) and D gives "A(B(E),D)".
    QString s = node->text(0);
    if (node->childCount() == 0)
        return s;
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << shape(node->child(i));
    return s + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The top-level nodes' shapes are joined with commas, as in "A(B(E),D),C". A tree with no nodes
// gives the empty string.
QString shape(const ui::DataTree& tree)
{
    QStringList tops;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        tops << shape(tree.topLevelItem(i));
    return tops.join(QLatin1Char(','));
}

class DataTreeTest : public ::testing::Test {
protected:
    // A QApplication has to exist before any widget in a test is built.
    void SetUp() override { testing_support::ensureApplication("test_DataTree"); }

    // The fields and the root value are set before the dataset, so they are in place when the rows
    // are read. Rows whose PARENT is 0 become top-level nodes.
    void bind(ui::DataTree& tree, db::Dataset* ds)
    {
        tree.setFields(QStringLiteral("KEY"), QStringLiteral("PARENT"), QStringLiteral("NAME"));
        tree.setRootValue(0);
        tree.setDataset(ds);
    }
};

// One table and what the tree must make of it. nodes is below the row count whenever rows are left
// out of the tree.
struct ShapeCase {
    const char* what;
    QList<QVariantList> rows;
    const char* shape;
    int nodes;
};

TEST_F(DataTreeTest, BuildsTheShapeAndSurvivesBrokenHierarchies)
{
    // A row gets a node only if its parent chain reaches the root value 0. That is why a
    // self-parent (5 under 5) and a cycle (6 under 7, 7 under 6) give no node. In the last case,
    // "0" with parent 0 is top-level, and A (parent 0) sits beside Zero rather than under it.
    const QList<ShapeCase> cases = {
        {"rows in their order, text keys under numeric parents",
         {{"10", 0, "A"}, {"11", 10, "B"}, {"20", 0, "C"}, {"12", 10, "D"}, {"111", 11, "E"}},
         "A(B(E),D),C",
         5},
        {"an orphan gets no node", {{"1", 0, "A"}, {"2", 99, "Orphan"}, {"3", 1, "B"}}, "A(B)", 2},
        {"a null parent is no root", {{"1", 0, "A"}, {"2", QVariant(), "Lost"}}, "A", 1},
        {"of two rows with one key the first takes the children",
         {{"1", 0, "A"}, {"1", 0, "A2"}, {"2", 1, "B"}},
         "A(B),A2",
         3},
        {"a row that is its own parent", {{"1", 0, "A"}, {"5", 5, "Self"}}, "A", 1},
        {"a two-row cycle", {{"1", 0, "A"}, {"6", 7, "X"}, {"7", 6, "Y"}}, "A", 1},
        {"a child that is its parent's duplicate (type id equal to its branch id)",
         {{"1", 0, "Branch"}, {"1", 1, "Type"}, {"2", 1, "Other"}},
         "Branch(Type,Other)",
         3},
        {"a row whose key is the root value", {{"0", 0, "Zero"}, {"1", 0, "A"}}, "Zero,A", 2},
    };
    // Each case gets a fresh dataset and tree, so no nodes carry over from the case before.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = table(c.rows);
        ui::DataTree tree;
        bind(tree, ds.get());
        EXPECT_EQ(shape(tree), QString::fromUtf8(c.shape));
        EXPECT_EQ(tree.nodeCount(), c.nodes);
        EXPECT_EQ(ds->recordCount(), c.rows.size()); // every row stays in the dataset
    }
}

TEST_F(DataTreeTest, NodeAndCurrentRowFollowEachOtherUnderASortedGrid)
{
    auto ds = table({{"1", 0, "A"}, {"2", 1, "B"}, {"3", 77, "Orphan"}, {"4", 0, "C"}, {"5", 4, "D"}});
    ui::DataTree tree;
    bind(tree, ds.get());
    ui::DataGrid grid;
    grid.setColumns({{.field = QStringLiteral("NAME")}});
    grid.setOptions({.sortOnTitleClick = true});
    grid.setDataset(ds.get());
    // Sorting changes the grid's display order only. The row numbers used below are the dataset's
    // order (A=0, B=1, Orphan=2, C=3, D=4).
    grid.setSortOrder({{0, false}}); // D, C, Orphan, B, A

    // Choosing D's node moves the dataset to row 4, and the grid reports its selection in dataset
    // rows as well, not in its sorted display position.
    tree.selectNode(tree.nodeOfRow(4)); // D
    EXPECT_EQ(ds->recNo(), 4);
    EXPECT_EQ(grid.selectedRows(), QList<int>{4});

    // Moving the dataset moves the tree: B's node becomes current.
    ds->setRecNo(1); // B
    EXPECT_EQ(tree.selectedRow(), 1);
    EXPECT_EQ(tree.currentItem(), tree.nodeOfRow(1));

    ds->setRecNo(2); // the orphan: no node selected
    EXPECT_EQ(tree.selectedRow(), -1);
    EXPECT_TRUE(tree.selectedItems().isEmpty());

    // After the orphan cleared the tree's selection, choosing a node still moves the dataset.
    tree.selectNode(tree.nodeOfRow(0));
    EXPECT_EQ(ds->recNo(), 0);
}

TEST_F(DataTreeTest, FollowsTheDatasetThroughReopenAndMovesMadeByHandlers)
{
    auto ds = table({{"1", 0, "A"}, {"2", 1, "B"}, {"3", 1, "C"}});
    ui::DataTree tree;
    bind(tree, ds.get());
    // A handler that passes over the row B in the direction of the move.
    int prev = -1;
    // beforeScroll keeps the row the move starts from, so afterScroll can tell the direction of
    // the move.
    ds->beforeScroll = [&](db::Dataset& d) { prev = d.recNo(); };
    ds->afterScroll = [&](db::Dataset& d) {
        if (d.recNo() == 1)
            d.recNo() > prev ? d.next() : d.prior();
    };
    // From the first row, landing on row 1 (1 > 0) makes the handler call next(). The dataset ends
    // on row 2, and the tree follows to C, not to the B that was chosen.
    tree.selectNode(tree.nodeOfRow(1));
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(tree.selectedRow(), 2);

    // Closing the dataset empties the tree.
    ds->close();
    EXPECT_EQ(tree.nodeCount(), 0);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(DataTreeTest, ExpandsAndCollapsesEveryNode)
{
    auto ds = table({{"1", 0, "A"}, {"2", 1, "B"}, {"3", 2, "C"}, {"4", 0, "D"}, {"5", 4, "E"}});
    ui::DataTree tree;
    bind(tree, ds.get());
    // Only nodes with children are counted, because a leaf's expanded flag shows nothing.
    auto expanded = [&] {
        int n = 0;
        for (int row = 0; row < ds->recordCount(); ++row)
            n += tree.nodeOfRow(row)->childCount() > 0 && tree.nodeOfRow(row)->isExpanded() ? 1 : 0;
        return n;
    };
    tree.fullExpand();
    EXPECT_EQ(expanded(), 3); // A, B, D: the nodes with children
    tree.fullCollapse();
    EXPECT_EQ(expanded(), 0);
}

TEST_F(DataTreeTest, HooksDecideTheDrawingAndHearTheClicks)
{
    auto ds = table({{"1", 0, "*Group"}, {"2", 1, "Item"}});
    ui::DataTree tree;
    bind(tree, ds.get());
    QFont big = tree.font();
    big.setPointSizeF(big.pointSizeF() + 5);
    // The hook changes a node only when NAME starts with '*' and the node has children. "*Group"
    // has the child Item, so it qualifies.
    tree.onGetNodeParams = [&](ui::NodeParams& p) {
        if (p.value(QStringLiteral("NAME")).toString().startsWith(QLatin1Char('*')) && p.hasChildren) {
            p.background = QBrush(Qt::gray, Qt::DiagCrossPattern);
            p.font = big;
        }
    };
    QTreeWidgetItem* clicked = nullptr;
    tree.onNodeClicked = [&](QTreeWidgetItem* node) { clicked = node; };

    // nodeParams gives the parameters the hook decided for a node, so the choice can be checked
    // without painting.
    const ui::NodeParams group = tree.nodeParams(tree.nodeOfRow(0));
    EXPECT_EQ(group.background.style(), Qt::DiagCrossPattern);
    EXPECT_EQ(group.font.pointSizeF(), big.pointSizeF());
    // Item's name has no '*', so its background keeps the default NoBrush.
    EXPECT_EQ(tree.nodeParams(tree.nodeOfRow(1)).background.style(), Qt::NoBrush);

    // Emitting itemClicked directly reaches onNodeClicked without a mouse event.
    emit tree.itemClicked(tree.nodeOfRow(1), 0);
    EXPECT_EQ(clicked, tree.nodeOfRow(1));

    tree.resize(300, 200);
    // The tree has to be shown, at a real size, for grab() to paint its nodes.
    tree.show();
    tree.fullExpand();
    tree.grab(); // paints every node through the hook without trouble
}

} // namespace
