#pragma once
// The read-only classifier viewer: a tree of the classifier beside a grid of its
// rows, both over the frame's query. Each viewer gives its statement, which
// computes for every row a tree key and a parent key; rows whose parent key is 0
// are the tree's roots. The hosts (the classifier browser and pickers) open the
// frame with its id at -1, so the statement's condition "-1=:ID" lets every row
// through; a viewer is never given an id (opening -1 would mean a new row).
//
// Rows named with a leading "*" are group headings: the grid draws them as title
// rows, the tree hatches them when they have children and a click opens them one
// level. Viewers with other title rows or node rules replace the rules below.
#include "core/BaseFrameUnit.h"

#include <QBrush>
#include <QList>
#include <QSet>
#include <QVariant>
#include <functional>

class QSplitter;
class QTreeWidgetItem;

namespace ui {
class DataGrid;
class DataTree;
struct DrawCellArgs;
struct GridColumn;
struct NodeParams;
} // namespace ui

class TDictViewBaseFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TDictViewBaseFrame(QWidget* parent = nullptr);

    // Components.
    QWidget* InfoPanel;          // empty; shown by the two municipal-territory viewers
    QSplitter* Splitter;
    ui::DataTree* TerrTreeView;  // left: NAME of the rows, by tree key and parent key
    ui::DataGrid* DataGrid;      // right: the viewer's columns

    // The value of the field ID on the current row; null without a row or an ID column.
    virtual void GetSelectedId(QVariant& id);

    // True when the current row names an entry that a caller may store: there is a
    // row, it has an ID, and it is none of the viewer's own grouping rows.
    bool CurrentRowChoosable() const;
    // True when the grid draws the dataset row as a title row.
    bool IsTitleRow(int row) const;
    // True when the row's NAME begins with "*".
    bool IsHeadingRow(int row) const;

    // The placeholder statement of a viewer without its own.
    static const QString PlaceholderSql;

protected:
    // For the descendants' constructors: the statement, the grid's columns and the
    // tree's key and parent fields (empty: no tree).
    void SetUpView(const QString& sql, const QList<ui::GridColumn>& columns, const QString& keyField,
                   const QString& parentField);

    // The silver diagonal-cross hatch of a group node.
    static QBrush GroupHatch();
    // A field of a dataset row (null when the row or the field is missing).
    QVariant RowValue(int row, const QString& field) const;

    // The rules; the defaults serve the group headings.
    std::function<bool(int row)> TitleRowRule;
    std::function<void(ui::NodeParams&)> NodeRule;
    std::function<void(QTreeWidgetItem*)> NodeClickRule;
    // IDs of the rows the statement makes up for grouping (never handed back).
    QSet<qlonglong> SyntheticIds;

private:
    void DataGridDrawColumnCell(ui::DrawCellArgs& args);
};
