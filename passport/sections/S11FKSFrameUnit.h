#pragma once
// Section 11 of the sport branch: sports facilities by kind, with a total row.
#include "passport/FRGridBaseFrameUnit.h"

class TS11_FKSFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS11_FKSFrame(QWidget* parent = nullptr);

    static constexpr int AddedRowIndicator = 14880;
    static constexpr int TotalRowIndicator = 42736;
};
