// The classifier viewers over the demo dictionaries: the tree key and parent key
// each statement computes, the rows they leave out or make up, the grid's order,
// the title rows and hatched nodes, the node clicks, and the place-of-location
// viewer's skip rule.
#include "ClassifierFixture.h"

#include "organisations/DictViewFormUnit.h"
#include "organisations/KindOrgViewFrameUnit.h"
#include "organisations/OKATOViewFrameUnit.h"
#include "organisations/OKFSViewFrameUnit.h"
#include "organisations/OKOFViewFrameUnit.h"
#include "organisations/OKTMOViewFpUnit.h"
#include "organisations/OKTMOViewFrameUnit.h"
#include "organisations/OKVEDViewFrameUnit.h"
#include "organisations/TypeOrgViewFrameUnit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"

#include <QFontMetrics>
#include <QImage>
#include <QTableView>
#include <functional>

namespace {

using FrameMaker = std::function<std::unique_ptr<TDictViewBaseFrame>()>;

// Wraps a viewer type in a factory so that one case table can hold different frame classes side by
// side. Each call of the returned function builds a new, unopened frame, so no case sees the state
// another case left behind.
template <class T>
FrameMaker make()
{
    // The frame is handed back through the common base pointer. The loops below use only base
    // members: Query, TerrTreeView, DataGrid, IsTitleRow and OpenQuery.
    return [] { return std::unique_ptr<TDictViewBaseFrame>(new T); };
}

// open<T>() builds a viewer and opens its query the way the case loops do by hand. nodeParentKey
// reads back where the tree placed a row, in the same key terms as the query's parent field, so
// the two can be compared directly.
class ViewerTest : public ClassifierFixture {
protected:
    // A viewer opened as its host opens it.
    template <class T>
    std::unique_ptr<T> open()
    {
        // The frame is built first and its query opened afterwards. OpenQuery fills Query and the
        // tree that the tests compare against each other.
        auto frame = std::make_unique<T>();
        frame->OpenQuery();
        return frame;
    }
    // The tree key of the node above the row's node ("<root>" for a top node,
    // "<no node>" when the row has none).
    static QString nodeParentKey(TDictViewBaseFrame& f, int row)
    {
        // nodeOfRow gives null for a row the tree leaves out. The OKTMO "Все территории" row 0 is
        // one such row, as a later test checks.
        QTreeWidgetItem* node = f.TerrTreeView->nodeOfRow(row);
        if (!node)
            return QStringLiteral("<no node>");
        if (!node->parent())
            return QStringLiteral("<root>");
        // Maps the parent node back to its query row and reads that row's key field. The result is
        // therefore in the same form as the child row's parent field, for example "460" for node
        // 46603000.
        return textAt(*f.Query, f.TerrTreeView->rowOfNode(node->parent()), f.TerrTreeView->keyField());
    }
};

// One expectation: which viewer to use, how to find the row, and the key and parent key that the
// viewer's statement must compute for that row.
struct KeyCase {
    const char* viewer;
    FrameMaker frame;
    const char* findField; // the row is found by this field's text
    const char* value;
    // The key may differ from the text used to find the row. For OKOF, the row with ID 114521010
    // carries the tree key 114521100.
    const char* key;       // its tree key
    const char* parent;    // its parent key ("0": a root)
};

// For each case the viewer is opened, the row is found by findField, and three things are checked:
// the row's key field, its parent field, and that the tree node's parent agrees with that parent
// field. A parent of "0" marks a top-level node.
TEST_F(ViewerTest, EachViewerComputesTheTreeKeysOfItsRows)
{
    createData();
    // OKTMO 17 hangs under 99999999. 46612500 hangs under 461 rather than under a code-prefix
    // parent, as its comment says. In OKATO, 46203804001 hangs under 46203804000.
    const QList<KeyCase> cases = {
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "45", "45", "0"},
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "46", "46", "0"},
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "17", "17", "99999999"},
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "46603000", "46603000", "460"},
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "46704000", "46704000", "461"},
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "46612500", "46612500", "461"}, // a district owns it
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "46603151", "46603151", "46603000"},
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "45301000", "45301000", "45300000"},
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "460", "460", "46"},
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "99999999", "99999999", "0"},
        {"OKTMO Fp", make<TOKTMOViewFpFrame>(), "ID", "46603000", "46603000", "460"},
        {"OKATO", make<TOKATOViewFrame>(), "CODE", "45000000000", "45000000000", "0"},
        {"OKATO", make<TOKATOViewFrame>(), "CODE", "45201000000", "45201000000", "45200000000"},
        {"OKATO", make<TOKATOViewFrame>(), "CODE", "46203551000", "46203551000", "46203500000"},
        {"OKATO", make<TOKATOViewFrame>(), "CODE", "46203804001", "46203804001", "46203804000"},
        {"OKATO", make<TOKATOViewFrame>(), "CODE", "46203800000", "46203800000", "46203000000"},
        {"OKVED", make<TOKVEDViewFrame>(), "CODE", "55", "55", "0"},
        {"OKVED", make<TOKVEDViewFrame>(), "CODE", "55.23", "55.23", "55"},
        {"OKVED", make<TOKVEDViewFrame>(), "CODE", "55.23.1", "55.23.1", "55.23"},
        {"OKOF", make<TOKOFViewFrame>(), "ID", "114521010", "114521100", "0"},
        {"OKOF", make<TOKOFViewFrame>(), "ID", "114521101", "114521101", "114521100"},
        {"types", make<TTypeOrgViewFrame>(), "CODE", "1", "1", "0"},
        {"types", make<TTypeOrgViewFrame>(), "CODE", "10100", "10100", "1"},
        {"kinds", make<TKindOrgViewFrame>(), "CODE", "1001", "1001", "10100"},
        {"kinds", make<TKindOrgViewFrame>(), "CODE", "10100", "10100", "1"},
    };
    for (const KeyCase& c : cases) {
        // The same loop checks many viewers, so each failure is labelled with the viewer and the
        // searched value.
        SCOPED_TRACE(std::string(c.viewer) + " " + c.value);
        auto f = c.frame();
        f->OpenQuery();
        // An ASSERT inside the loop ends the whole test at the first row that is not found, so the
        // cases after it go unchecked.
        const int row = rowOf(*f->Query, QString::fromUtf8(c.findField), QString::fromUtf8(c.value));
        ASSERT_GE(row, 0);
        // The key and parent field names are taken from the tree itself, so the test does not fix
        // which column each viewer uses.
        const QString keyField = f->TerrTreeView->keyField();
        EXPECT_EQ(textAt(*f->Query, row, keyField), QString::fromUtf8(c.key));
        EXPECT_EQ(textAt(*f->Query, row, f->TerrTreeView->parentField()), QString::fromUtf8(c.parent));
        // The tree hangs the row where the parent key says.
        const QString expectedNode = QString::fromUtf8(c.parent) == QLatin1String("0") ? QStringLiteral("<root>")
                                                                                       : QString::fromUtf8(c.parent);
        // For parent "0" the node must be top-level, which nodeParentKey reports as "<root>". For
        // any other parent, the parent node's key must equal the row's parent field.
        EXPECT_EQ(nodeParentKey(*f, row), expectedNode);
    }
}

TEST_F(ViewerTest, MunicipalTerritoriesInTheirOrderWithTheGroupingRows)
{
    createData();
    auto f = open<TOKTMOViewFrame>();
    // column returns a field's values in query order, which is also the grid's order. The index
    // comparisons below test positions in that order.
    const QStringList names = column(*f->Query, QStringLiteral("NAME"));
    const QStringList ids = column(*f->Query, QStringLiteral("ID"));
    EXPECT_EQ(names.first(), QStringLiteral("Все территории"));
    EXPECT_EQ(names.last(), QStringLiteral("Иные субъекты РФ"));
    // The region, its districts, the city districts, the city, the other subjects.
    const auto at = [&](const char* id) { return ids.indexOf(QString::fromUtf8(id)); };
    // This chain fixes the sequence: region 46, its grouping row 460, district 46603000, grouping
    // row 461, 46704000, then 45, then 99999999.
    EXPECT_LT(at("46"), at("460"));
    EXPECT_LT(at("460"), at("46603000"));
    EXPECT_LT(at("46603000"), at("461"));
    EXPECT_LT(at("461"), at("46704000"));
    EXPECT_LT(at("46704000"), at("45"));
    EXPECT_LT(at("45"), at("99999999"));
    // Index 1 means 45300000 comes straight after the "Все территории" row at index 0.
    EXPECT_EQ(at("45300000"), 1); // no sort key: first after "Все территории" (by id)

    // Collects the IDs of the tree's top-level nodes. The list is sorted afterwards so that only
    // the set of roots is compared, not the order the tree builds them in.
    QStringList roots;
    for (int i = 0; i < f->TerrTreeView->topLevelItemCount(); ++i)
        roots << textAt(*f->Query, f->TerrTreeView->rowOfNode(f->TerrTreeView->topLevelItem(i)), QStringLiteral("ID"));
    roots.sort();
    // There are exactly three roots. The "Все территории" row is not among them; the next line
    // checks that it has no node at all.
    EXPECT_EQ(roots, (QStringList{"45", "46", "99999999"}));
    EXPECT_EQ(f->TerrTreeView->nodeOfRow(0), nullptr); // "Все территории": grid only
    // The grid's first two column titles come from the viewer, not from the field names.
    EXPECT_EQ(f->DataGrid->column(0).title, QStringLiteral("Код ОКТМО"));
    EXPECT_EQ(f->DataGrid->column(1).title, QStringLiteral("Муниципальное образование"));
}

TEST_F(ViewerTest, LeavesOutWhatEachViewerLeavesOut)
{
    createData();
    // The place-of-location viewer keeps a narrower set of rows than the plain OKTMO viewer.
    auto fp = open<TOKTMOViewFpFrame>();
    const QStringList fpIds = column(*fp->Query, QStringLiteral("ID"));
    // 99999999, a root in the plain viewer, is dropped here.
    EXPECT_FALSE(fpIds.contains(QStringLiteral("99999999")));
    for (const QString& id : fpIds) {
        // Among IDs up to 100, only 0, 45 and 46 may appear. So 17, which is present in the plain
        // viewer, is excluded.
        if (id.toLongLong() <= 100) {
            EXPECT_TRUE(QStringList({"0", "45", "46"}).contains(id)) << id.toStdString();
        }
    }
    // The grouping rows 460 and 461 are kept, because the tree hangs districts under them.
    EXPECT_TRUE(fpIds.contains(QStringLiteral("460")) && fpIds.contains(QStringLiteral("461")));

    auto okato = open<TOKATOViewFrame>();
    // A row-not-found result of -1 shows that each statement filters out some rows of its
    // dictionary: 46550000000 for OKATO and 9001 for kinds.
    EXPECT_EQ(rowOf(*okato->Query, QStringLiteral("CODE"), QStringLiteral("46550000000")), -1);
    auto kinds = open<TKindOrgViewFrame>();
    EXPECT_EQ(rowOf(*kinds->Query, QStringLiteral("CODE"), QStringLiteral("9001")), -1);
    auto forms = open<TOKFSViewFrame>();
    // The OKFS viewer has exactly 8 rows and no tree: its tree widget stays hidden.
    EXPECT_EQ(forms->Query->recordCount(), 8);
    EXPECT_TRUE(forms->TerrTreeView->isHidden());
}

TEST_F(ViewerTest, OkatoCodesThatLostTheirLeadingZeroArePaddedBack)
{
    // These codes are inserted as numbers before the demo data, so they have 10 digits, for
    // example 1000000000.
    exec("insert into TBL_OKATO (ID, CODE, NAME) values (100, 1000000000, 'Регион 01')");
    exec("insert into TBL_OKATO (ID, CODE, NAME) values (101, 1400000000, 'Районы региона 01')");
    exec("insert into TBL_OKATO (ID, CODE, NAME) values (102, 1401000000, 'Район 01')");
    createData();
    auto f = open<TOKATOViewFrame>();
    // The row is found by the 11-digit text "01401000000", so the viewer pads CODE back to 11
    // digits.
    const int area = rowOf(*f->Query, QStringLiteral("CODE"), QStringLiteral("01401000000"));
    ASSERT_GE(area, 0);
    // The parent key is computed from the padded code. 01401000000 hangs under 01400000000, and
    // the tree follows that same key.
    EXPECT_EQ(textAt(*f->Query, area, QStringLiteral("PARENT_CODE")), QStringLiteral("01400000000"));
    EXPECT_EQ(nodeParentKey(*f, area), QStringLiteral("01400000000"));
    // Row 101, stored as 1400000000, gets the padded parent 01000000000.
    EXPECT_EQ(textAt(*f->Query, rowOf(*f->Query, QStringLiteral("ID"), QStringLiteral("101")), QStringLiteral("PARENT_CODE")),
              QStringLiteral("01000000000"));
}

TEST_F(ViewerTest, TitleRowsOfEachViewer)
{
    createData();
    struct Case {
        const char* viewer;
        FrameMaker frame;
        const char* field;
        const char* value;
        // Whether IsTitleRow must be true for the row found by field and value.
        bool title;
    };
    const QList<Case> cases = {
        {"OKTMO heading", make<TOKTMOViewFrame>(), "ID", "45300000", true},
        {"OKTMO district", make<TOKTMOViewFrame>(), "ID", "46603000", false},
        {"OKTMO region", make<TOKTMOViewFrame>(), "ID", "46", false},
        {"Fp heading", make<TOKTMOViewFpFrame>(), "ID", "45300000", true},
        {"Fp region", make<TOKTMOViewFpFrame>(), "ID", "46", true},
        {"Fp district with settlements", make<TOKTMOViewFpFrame>(), "ID", "46603000", true},
        {"Fp district without settlements", make<TOKTMOViewFpFrame>(), "ID", "46630000", false},
        {"Fp settlement", make<TOKTMOViewFpFrame>(), "ID", "46603151", false},
        {"types: branch", make<TTypeOrgViewFrame>(), "CODE", "1", true},
        {"types: type", make<TTypeOrgViewFrame>(), "CODE", "10100", false},
        {"kinds: branch", make<TKindOrgViewFrame>(), "CODE", "1", true},
        {"kinds: type", make<TKindOrgViewFrame>(), "CODE", "10100", true},
        {"kinds: kind", make<TKindOrgViewFrame>(), "CODE", "1001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        auto f = c.frame();
        f->OpenQuery();
        const int row = rowOf(*f->Query, QString::fromUtf8(c.field), QString::fromUtf8(c.value));
        ASSERT_GE(row, 0);
        // The title rule differs by viewer. 46 is a title row in the Fp viewer but not in the
        // plain OKTMO viewer. 10100 is a title row for kinds but not for types. In Fp, a district
        // is a title row only if it has settlements.
        EXPECT_EQ(f->IsTitleRow(row), c.title);
    }
    struct Parent {
        QVariant key;
        bool title;
    };
    // IsTitleParent is static and accepts a number, a string or a null variant. 0, "1", 1010 and
    // null count as title parents; 10100 does not.
    for (const Parent& p : QList<Parent>{{0, true}, {QStringLiteral("1"), true}, {1010, true}, {10100, false},
                                         {QVariant(), true}})
        EXPECT_EQ(TKindOrgViewFrame::IsTitleParent(p.key), p.title) << p.key.toString().toStdString();

    // The grid draws them without trouble.
    auto f = open<TOKTMOViewFpFrame>();
    // Showing and grabbing paints the Fp grid with its title rows. The test passes if painting
    // completes.
    f->resize(800, 600);
    f->show();
    f->grab();
}

// A title row is one cell across the grid, before and after sorting, and the
// line between the columns is not drawn through it.
TEST_F(ViewerTest, TitleRowsSpanTheGridWithNoColumnLineThroughThem)
{
    createData();
    // Each viewer supplies one key of a title row and one key of a plain row, both found by the
    // same field.
    const struct {
        const char* viewer;
        FrameMaker frame;
        const char* field;
        const char* title; // a title row's key and a plain row's
        const char* plain;
    } cases[] = {
        {"OKTMO", make<TOKTMOViewFrame>(), "ID", "45300000", "46603000"},
        {"types", make<TTypeOrgViewFrame>(), "CODE", "1", "10100"},
        {"kinds", make<TKindOrgViewFrame>(), "CODE", "10100", "1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewer);
        auto f = c.frame();
        // The frame is sized and shown before the query opens, and events are processed, so the
        // view has real column geometry when the rows arrive.
        f->resize(900, 600);
        f->show();
        f->OpenQuery();
        QApplication::processEvents();
        ui::DataGrid* grid = f->DataGrid;
        QTableView* view = grid->view();
        const int title = rowOf(*f->Query, QString::fromUtf8(c.field), QString::fromUtf8(c.title));
        const int plain = rowOf(*f->Query, QString::fromUtf8(c.field), QString::fromUtf8(c.plain));
        ASSERT_GE(title, 0);
        ASSERT_GE(plain, 0);
        // These assertions confirm the title/plain pairing before any geometry is measured.
        ASSERT_TRUE(f->IsTitleRow(title));
        ASSERT_FALSE(f->IsTitleRow(plain));
        // Only visible columns are collected. The span starts at the first visible column and must
        // reach the last one, including any hidden columns between them.
        QList<int> shown;
        for (int col = 0; col < grid->columnCount(); ++col)
            if (!view->isColumnHidden(col))
                shown << col;
        ASSERT_GE(shown.size(), 2);
        const int first = shown.first();
        // For example, with shown columns 0 to 3, across is 3 - 0 + 1 = 4.
        const int across = shown.last() - first + 1;

        // The check runs twice, once in query order and once after sorting, to show that the span
        // follows the row through the model's reordering.
        for (bool sorted : {false, true}) {
            SCOPED_TRACE(sorted ? "sorted by name, descending" : "in the statement's order");
            if (sorted) {
                // The sort order is given as a list of (column, flag) pairs. Here it is NAME with
                // false, which the trace names descending.
                grid->setSortOrder({{grid->columnIndex(QStringLiteral("NAME")), false}});
                QApplication::processEvents();
            }
            // viewRow maps a query row to the row the view shows. After sorting, that mapping
            // changes, so it is looked up again on each pass.
            const int titleRow = grid->model()->viewRow(title);
            const int plainRow = grid->model()->viewRow(plain);
            EXPECT_EQ(view->columnSpan(titleRow, first), across);
            EXPECT_EQ(view->columnSpan(plainRow, first), 1);

            // Drawn: the pixels where the line after the first shown column runs
            // through a plain row are not all of the line's colour in the title row.
            const int x = view->columnViewportPosition(first) + view->columnWidth(first) - 1;
            // This first grab only checks that x and the title row's centre lie inside the
            // viewport image.
            view->scrollTo(grid->model()->index(titleRow, first));
            QApplication::processEvents();
            QImage image = view->viewport()->grab().toImage();
            QRect titleRect = view->visualRect(grid->model()->index(titleRow, first));
            ASSERT_TRUE(image.rect().contains(QPoint(x, titleRect.center().y())));
            view->scrollTo(grid->model()->index(plainRow, first));
            QApplication::processEvents();
            const QImage plainImage = view->viewport()->grab().toImage();
            const QRect plainRect = view->visualRect(grid->model()->index(plainRow, first));
            // The colour at x in the middle of a plain row is taken as the column line's colour.
            const QRgb line = plainImage.pixel(x, plainRect.center().y());
            // The view scrolls back to the title row and the viewport is grabbed again, because
            // scrolling to the plain row may have moved the title row out of view.
            view->scrollTo(grid->model()->index(titleRow, first));
            QApplication::processEvents();
            image = view->viewport()->grab().toImage();
            titleRect = view->visualRect(grid->model()->index(titleRow, first));
            int onLine = 0, all = 0;
            // Scans the title row's height with 3 pixels trimmed at each edge, so the horizontal
            // borders are left out. At least one scanned pixel must differ from the line colour.
            for (int y = titleRect.top() + 3; y <= titleRect.bottom() - 3; ++y, ++all)
                onLine += image.pixel(x, y) == line;
            EXPECT_LT(onLine, all);
        }
    }
}

TEST_F(ViewerTest, HatchedNodesAndClicks)
{
    createData();
    // The expected pattern for hatched nodes, used for both OKTMO viewers.
    const Qt::BrushStyle hatch = Qt::DiagCrossPattern;
    auto f = open<TOKTMOViewFrame>();
    ui::DataTree* tree = f->TerrTreeView;
    // Looks up a node through its query row, found by ID. It yields null where the tree has no
    // node for that row.
    auto node = [&](TDictViewBaseFrame& frame, const char* id) {
        return frame.TerrTreeView->nodeOfRow(rowOf(*frame.Query, QStringLiteral("ID"), QString::fromUtf8(id)));
    };
    // A heading with children is hatched in silver; a plain node with children is not.
    const ui::NodeParams heading = tree->nodeParams(node(*f, "45300000"));
    EXPECT_EQ(heading.background.style(), hatch);
    // Silver here means RGB C0, C0, C0.
    EXPECT_EQ(heading.background.color(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(tree->nodeParams(node(*f, "46603000")).background.style(), Qt::NoBrush);
    // A click on a heading opens one level.
    QTreeWidgetItem* city = node(*f, "45");
    // Everything is collapsed and only 45 is opened, so the heading 45300000 under 45 is visible
    // and closed before it is clicked.
    tree->fullCollapse();
    city->setExpanded(true);
    // Emitting itemClicked stands in for a mouse click and runs the tree's click handler directly.
    emit tree->itemClicked(node(*f, "45300000"), 0);
    EXPECT_TRUE(node(*f, "45300000")->isExpanded());
    // A plain node with children, 46603000, stays closed after a click.
    emit tree->itemClicked(node(*f, "46603000"), 0);
    EXPECT_FALSE(node(*f, "46603000")->isExpanded());

    // Place of location: every parent hatched; opened and closed after opening; a
    // click selects the first child two levels deep.
    auto fp = open<TOKTMOViewFpFrame>();
    // In the Fp viewer a parent such as 46603000 is hatched, while its settlement 46603151 is not.
    EXPECT_EQ(fp->TerrTreeView->nodeParams(node(*fp, "46603000")).background.style(), hatch);
    EXPECT_EQ(fp->TerrTreeView->nodeParams(node(*fp, "46603151")).background.style(), Qt::NoBrush);
    // The Fp tree opens with 46 closed.
    EXPECT_FALSE(node(*fp, "46")->isExpanded());
    // The node is selected first, as it would be by a real click, and then the click is emitted.
    fp->TerrTreeView->selectNode(node(*fp, "46"));
    emit fp->TerrTreeView->itemClicked(node(*fp, "46"), 0);
    // The click opens 46 and its child 460. It also moves the query to 46603000, the first child
    // two levels down, and makes that node current.
    EXPECT_TRUE(node(*fp, "46")->isExpanded());
    EXPECT_TRUE(node(*fp, "460")->isExpanded());
    EXPECT_EQ(fp->Query->field(QStringLiteral("ID")).asString(), QStringLiteral("46603000"));
    EXPECT_EQ(fp->TerrTreeView->currentItem(), node(*fp, "46603000"));
}

TEST_F(ViewerTest, SkipRuleStaysDormantWhileSomeRowHasNoNode)
{
    createData();
    auto fp = open<TOKTMOViewFpFrame>();
    // This precondition, fewer nodes than rows because row 0 has no node, is the state in which
    // the skip rule must stay inactive.
    ASSERT_LT(fp->TerrTreeView->nodeCount(), fp->Query->recordCount()); // row 0 has no node
    // moveTo lands exactly on 46 without being carried past it.
    moveTo(*fp, QStringLiteral("ID"), QStringLiteral("46"));
    EXPECT_EQ(fp->Query->field(QStringLiteral("ID")).asString(), QStringLiteral("46"));
    fp->Query->next();
    // After one step forward, PrevRecNo holds the row of 46, the row that was just left.
    EXPECT_EQ(fp->PrevRecNo, rowOf(*fp->Query, QStringLiteral("ID"), QStringLiteral("46")));
}

TEST_F(ViewerTest, BrokenHierarchiesAfterADictionaryFileNeverHang)
{
    // A type whose id equals its branch id, and a kind under a missing type.
    exec("insert into TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) values (2, 'Тип 2', 1, 2)");
    // Kind 8888 points at type 77777, which does not exist in the data.
    exec("insert into TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) values (8888, 2, 'Сирота', 77777)");
    createData();
    auto types = open<TTypeOrgViewFrame>();
    // Building the types tree, with a type whose id equals its branch id, completes and yields no
    // more nodes than rows.
    EXPECT_LE(types->TerrTreeView->nodeCount(), types->Query->recordCount());
    auto kinds = open<TKindOrgViewFrame>();
    const int orphan = rowOf(*kinds->Query, QStringLiteral("CODE"), QStringLiteral("8888"));
    ASSERT_GE(orphan, 0);
    // The orphan keeps its grid row but gets no tree node.
    EXPECT_EQ(kinds->TerrTreeView->nodeOfRow(orphan), nullptr);
    // Moving the query onto a row with no node leaves the tree with no selected row.
    kinds->Query->setRecNo(orphan); // the grid still shows it; the tree selects nothing
    EXPECT_EQ(kinds->TerrTreeView->selectedRow(), -1);
}

TEST_F(ViewerTest, ViewersAreReadOnlyAndReportTheSelectedId)
{
    createData();
    auto f = open<TOKVEDViewFrame>();
    moveTo(*f, QStringLiteral("CODE"), QStringLiteral("55.23"));
    QVariant id;
    // GetSelectedId writes the current row's ID into its argument. Code 55.23 has ID 37 in the
    // demo data.
    f->GetSelectedId(id);
    EXPECT_EQ(id.toLongLong(), 37);
    EXPECT_TRUE(f->DataGrid->readOnly());
    // The viewer's query refuses inserts by throwing db::ClientError.
    EXPECT_THROW(f->Query->insert(), db::ClientError);

    auto types = open<TTypeOrgViewFrame>();
    types->GetSelectedId(id);
    // The types viewer has no ID column, so the reported id is null and the current row cannot be
    // chosen.
    EXPECT_TRUE(id.isNull()); // no ID column: for browsing only
    EXPECT_FALSE(types->CurrentRowChoosable());
}

} // namespace

namespace {

// In the browse window's own size the OKATO codes are shown whole.
TEST_F(ViewerTest, OkatoCodesShowWholeInTheBrowseWindow)
{
    createData();
    // Builds the browse window around an OKATO frame at the window's own size, rather than a size
    // set by the test.
    auto form = TDictViewForm::CreateWithFrame(nullptr, new TOKATOViewFrame);
    form->show();
    QApplication::processEvents();
    auto* frame = static_cast<TDictViewBaseFrame*>(form->ViewFrame());
    // The query is opened only if showing the form has not already opened it, so the test holds
    // either way.
    if (!frame->Query->active())
        frame->OpenQuery();
    QApplication::processEvents();
    ASSERT_GT(frame->Query->recordCount(), 0);
    ui::DataGrid* grid = frame->DataGrid;
    const int code = grid->columnIndex(QStringLiteral("CODE"));
    const QFontMetrics fm(grid->view()->font());
    const QString text = grid->cellText(0, code);
    // 11 characters is the full OKATO code length, as with the padding shown earlier.
    ASSERT_EQ(text.size(), 11);
    // The column must fit the text plus 4 pixels, so the code is not cut off.
    EXPECT_GE(grid->view()->columnWidth(code), fm.horizontalAdvance(text) + 4);
}

} // namespace
