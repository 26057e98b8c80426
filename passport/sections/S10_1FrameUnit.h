#pragma once
// Section 10, upper grid: consumption of utilities (metadata section "S10", table 12622).
// Only the indicator rows; the copy to the next year takes every row unchanged.
#include "AddedRowList.h"

class TS10_1Frame : public TAddedRowListFrame {
    Q_OBJECT
public:
    explicit TS10_1Frame(QWidget* parent = nullptr);

    static constexpr int MetaTable = 12622;

    // Tab or Enter in the last cell of the last row moves into the suppliers grid
    // below (the key goes on to it); no other key handling of the base grid.
    void DataGridKeyDown(QKeyEvent* event, bool& swallow) override;
};
