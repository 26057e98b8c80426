#pragma once
// Section 12 of the tourism branch: tour firms. A value list whose dictionary row
// takes a target market; row 9 holds the sum of rows 11, 12, 14 and 15 (computed
// by the section's totals, never typed), and the cursor keys step over row 10.
#include "ValueList.h"

class TS12_TURFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS12_TURFrame(QWidget* parent = nullptr);

    static constexpr int SummedRow = 9;
    static constexpr int SteppedOverRow = 10;

    void DataGridKeyDown(QKeyEvent* event, bool& swallow) override;
    void DataGridGetCellParams(ui::CellParams& params) override;
};
