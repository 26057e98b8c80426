#pragma once
// Section 10, lower grid: the suppliers of energy and water (metadata section "S10", table 12694).
#include "passport/FRGridBaseFrameUnit.h"

class TS10_2Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS10_2Frame(QWidget* parent = nullptr);

    static constexpr int MetaTable = 12694;
    static constexpr int AddedRowIndicator = 12704;
};
