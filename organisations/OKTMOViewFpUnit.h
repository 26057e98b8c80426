#pragma once
// The municipal-territory viewer of the shared place-of-location picker: only the
// region, the city and the rows whose id is above 100, without "Иные субъекты
// РФ". The region 46 and the places that are not allowed (the data module's
// OKTMORegMemTable) are title rows; every node with children is hatched; a click
// on such a node opens it and selects its first child, two levels deep.
#include "OKTMOViewFrameUnit.h"

class TOKTMOViewFpFrame : public TOKTMOViewFrame {
    Q_OBJECT
public:
    explicit TOKTMOViewFpFrame(QWidget* parent = nullptr);

    // The record number before the last move of the cursor.
    int PrevRecNo = -1;

    // True for the region 46 and the rows listed in OKTMORegMemTable.
    bool IsNotAllowedRow(int row) const;

protected:
    // Fills the tree, opens every node and closes them again.
    void QueryAfterOpen() override;

private:
    // After a move: a row that is not allowed is passed over in the direction of
    // the move, while the tree holds a node for every row.
    void QueryAfterScroll();
    void NodeClick(QTreeWidgetItem* node);

    QSet<qlonglong> notAllowed_;
};
