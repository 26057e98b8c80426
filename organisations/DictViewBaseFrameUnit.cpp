/*
 * Builds the classifier viewer: one query feeds both the tree and the grid, and descendants swap
 * in their statement, columns and tree fields through SetUpView. Row looks go through three
 * replaceable rules, which by default look for a leading "*" in NAME. The selection calls read the
 * ID of the query's current record.
 */
#include "DictViewBaseFrameUnit.h"

#include "core/appUtil.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataTree.h"

#include <QFrame>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

// RDB$DATABASE is Firebird's one-row table, so with :ID at -1 this yields a single row whose ID is
// null; CurrentRowChoosable is false for that row.
const QString TDictViewBaseFrame::PlaceholderSql = QStringLiteral("select null as ID from RDB$DATABASE where -1=:ID");

TDictViewBaseFrame::TDictViewBaseFrame(QWidget* parent)
    : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("DictViewBaseFrame"));
    Query->setSQL(PlaceholderSql);
    Query->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    InfoPanel = new QFrame(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setFixedHeight(20);
    InfoPanel->hide();
    layout->addWidget(InfoPanel);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter, 1);

    TerrTreeView = new ui::DataTree(Splitter);
    TerrTreeView->setObjectName(QStringLiteral("TerrTreeView"));
    TerrTreeView->setFields(QString(), QString(), QStringLiteral("NAME"));
    // Rows whose parent key is 0 become roots; the key fields stay empty until SetUpView names
    // them.
    TerrTreeView->setRootValue(0);
    TerrTreeView->setDataset(Query);

    DataGrid = new ui::DataGrid(Splitter);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    ui::GridOptions options;
    options.readOnly = true;
    options.fitColumns = true;
    options.sortOnTitleClick = true;
    options.enterAsTab = true;
    options.findDialog = true;
    DataGrid->setOptions(options);
    DataGrid->setDataset(Query);

    Splitter->addWidget(TerrTreeView);
    Splitter->addWidget(DataGrid);
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 3);

    // The tree and grid handlers call these members at run time instead of capturing them, so a
    // descendant constructor that reassigns a rule after this one still takes effect.
    TitleRowRule = [this](int row) { return IsHeadingRow(row); };
    NodeRule = [this](ui::NodeParams& p) {
        if (!IsHeadingRow(p.row))
            return;
        p.font = DataGrid->font();
        // Only headings with children are hatched; a childless heading just gets the grid's font.
        if (p.hasChildren)
            p.background = GroupHatch();
    };
    NodeClickRule = [this](QTreeWidgetItem* node) {
        if (node->childCount() > 0 && IsHeadingRow(TerrTreeView->rowOfNode(node)))
            node->setExpanded(true);
    };
    TerrTreeView->onGetNodeParams = [this](ui::NodeParams& p) {
        if (NodeRule)
            NodeRule(p);
    };
    TerrTreeView->onNodeClicked = [this](QTreeWidgetItem* node) {
        if (NodeClickRule)
            NodeClickRule(node);
    };
    DataGrid->onDrawColumnCell = [this](ui::DrawCellArgs& a) { DataGridDrawColumnCell(a); };
    // A title row is one cell across the grid: no column line runs through its text.
    DataGrid->rowSpansColumns = [this](int row) { return IsTitleRow(row); };
}

QBrush TDictViewBaseFrame::GroupHatch()
{
    return QBrush(QColor(0xC0, 0xC0, 0xC0), Qt::DiagCrossPattern);
}

void TDictViewBaseFrame::SetUpView(const QString& sql, const QList<ui::GridColumn>& columns, const QString& keyField,
                                   const QString& parentField)
{
    Query->setSQL(sql);
    DataGrid->setColumns(columns);
    TerrTreeView->setFields(keyField, parentField, QStringLiteral("NAME"));
    // An empty key field hides the tree, leaving the grid alone in the splitter.
    TerrTreeView->setVisible(!keyField.isEmpty());
}

void TDictViewBaseFrame::GetSelectedId(QVariant& id)
{
    const db::Field* field = Query->active() ? Query->findField(QStringLiteral("ID")) : nullptr;
    id = field && Query->recNo() >= 0 ? field->value() : QVariant();
}

bool TDictViewBaseFrame::CurrentRowChoosable() const
{
    const db::Field* field = Query->active() ? Query->findField(QStringLiteral("ID")) : nullptr;
    if (!field || Query->recNo() < 0 || field->isNull())
        return false;
    // Past the null check, an ID of 5 listed in SyntheticIds, compared as a 64-bit integer, is
    // refused.
    return !SyntheticIds.contains(field->value().toLongLong());
}

QVariant TDictViewBaseFrame::RowValue(int row, const QString& field) const
{
    const db::Field* f = Query->active() ? Query->findField(field) : nullptr;
    // Bounds are checked against recordCount, so the drawing rules may ask about any row index.
    if (!f || row < 0 || row >= Query->recordCount())
        return {};
    return Query->rowValue(row, f->index());
}

bool TDictViewBaseFrame::IsHeadingRow(int row) const
{
    // A null or missing NAME reads as an empty string and is never a heading.
    return RowValue(row, QStringLiteral("NAME")).toString().startsWith(QLatin1Char('*'));
}

bool TDictViewBaseFrame::IsTitleRow(int row) const
{
    return TitleRowRule && TitleRowRule(row);
}

void TDictViewBaseFrame::DataGridDrawColumnCell(ui::DrawCellArgs& args)
{
    // Other rows keep the grid's own drawing; a title row is painted as one cell of NAME text
    // across the whole row rectangle, in the grid's font.
    if (!IsTitleRow(args.row))
        return;
    args.painter->setFont(DataGrid->font());
    DrawTitleCell(*args.painter, args.rowRect(), args.displayText(QStringLiteral("NAME")),
                  Qt::AlignLeft | Qt::AlignVCenter, 0, FontStyles(), DataGrid->palette());
}
