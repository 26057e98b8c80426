#pragma once
// Section 10, upper grid: consumption of utilities (metadata section "S10", table 12622).
#include "passport/FRGridBaseFrameUnit.h"

class TS10_1Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS10_1Frame(QWidget* parent = nullptr);

    static constexpr int MetaTable = 12622;
};
