#pragma once
// Section 2, capacity: the unit, planned and actual capacity per subdivision.
#include "passport/FRGridBaseFrameUnit.h"

class TS2Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS2Frame(QWidget* parent = nullptr);

    static constexpr int AddedRowIndicator = 7720;
};
