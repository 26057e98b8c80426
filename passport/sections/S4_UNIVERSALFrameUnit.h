#pragma once
// Section 4, staff (every branch but tourism): positions and the wage fund by
// source, with group rows holding the sums of their members.
#include "passport/FRGridBaseFrameUnit.h"

class TS4_UNIVERSALFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS4_UNIVERSALFrame(QWidget* parent = nullptr);

    // Groups 0, 2, 5, 20 and 30, locked and shaded rows.
    static RowRoles Roles();
    // Counts kept with two decimals, wage funds with one; an empty sum is 0.
    static SectionTotals Totals();
};
