/*
 * Narrows the OKTMO viewer for picking a place of location. It uses the restricted statement,
 * blocks rows that may not be chosen, and changes how nodes look and how clicks behave.
 * QueryAfterOpen rebuilds the blocked set before the base fills the tree. The scroll hooks then
 * pass over blocked rows: beforeScroll stores the old position and afterScroll compares it with
 * the new one.
 */
#include "OKTMOViewFpUnit.h"

#include "core/DataUnit.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataTree.h"

#include <QTreeWidgetItem>

TOKTMOViewFpFrame::TOKTMOViewFpFrame(QWidget* parent)
    : TOKTMOViewFrame(parent)
{
    setObjectName(QStringLiteral("OKTMOViewFpFrame"));
    // The place-of-location statement has no 99999999 row, so SyntheticIds names only the three
    // made-up rows it still yields.
    Query->setSQL(ViewSql(true));
    SyntheticIds = {0, 460, 461};

    ui::GridOptions options = DataGrid->options();
    options.rowSelect = true;
    DataGrid->setOptions(options);

    TitleRowRule = [this](int row) { return IsHeadingRow(row) || IsNotAllowedRow(row); };
    NodeRule = [this](ui::NodeParams& p) {
        // A leaf that is not a heading keeps its default look. Other nodes get the grid's font,
        // and parents also get the hatch.
        if (!p.hasChildren && !IsHeadingRow(p.row))
            return;
        p.font = DataGrid->font();
        if (p.hasChildren)
            p.background = GroupHatch();
    };
    NodeClickRule = [this](QTreeWidgetItem* node) { NodeClick(node); };
    // Recorded before every move so that QueryAfterScroll can tell the direction of the move.
    Query->beforeScroll = [this](db::Dataset&) { PrevRecNo = Query->recNo(); };
    Query->afterScroll = [this](db::Dataset&) { QueryAfterScroll(); };
}

bool TOKTMOViewFpFrame::IsNotAllowedRow(int row) const
{
    const QVariant id = RowValue(row, QStringLiteral("ID"));
    if (!id.isValid() || id.isNull())
        return false;
    // The region 46 is refused even when the regional table is closed or absent.
    return id.toLongLong() == 46 || notAllowed_.contains(id.toLongLong());
}

void TOKTMOViewFpFrame::QueryAfterOpen()
{
    // Rebuilt on every open. A missing or closed data-module table leaves the set empty, so only
    // 46 is refused.
    notAllowed_.clear();
    db::Dataset* places = Data ? Data->OKTMORegMemTable : nullptr;
    if (places && places->active()) {
        if (const db::Field* id = places->findField(QStringLiteral("ID")))
            for (int row = 0; row < places->recordCount(); ++row) {
                const QVariant v = places->rowValue(row, id->index());
                if (v.isValid() && !v.isNull())
                    notAllowed_.insert(v.toLongLong());
            }
    }
    TOKTMOViewFrame::QueryAfterOpen();
    TerrTreeView->fullExpand();
    TerrTreeView->fullCollapse();
}

void TOKTMOViewFpFrame::QueryAfterScroll()
{
    // Kept dormant while some row has no node (the grid-only row 0 has none).
    if (TerrTreeView->nodeCount() < Query->recordCount())
        return;
    const int row = Query->recNo();
    if (!IsNotAllowedRow(row))
        return;
    // Moving down from row 5 onto a refused row 6 steps on to the next row. A move up, or one that
    // leaves the row number unchanged, steps to the prior row.
    if (row > PrevRecNo)
        Query->next();
    else
        Query->prior();
}

void TOKTMOViewFpFrame::NodeClick(QTreeWidgetItem* node)
{
    // A leaf is left alone. For a parent, its first child is selected, and when that child has
    // children, its own first child is selected instead.
    if (node->childCount() == 0)
        return;
    node->setExpanded(true);
    QTreeWidgetItem* child = node->child(0);
    TerrTreeView->selectNode(child);
    if (child->childCount() > 0) {
        child->setExpanded(true);
        TerrTreeView->selectNode(child->child(0));
    }
}
