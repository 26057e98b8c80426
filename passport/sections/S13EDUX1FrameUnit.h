#pragma once
// Section 13 of the education branch, upper grid: schools (metadata section "S13_EDUX", table 17972).
#include "passport/FRGridBaseFrameUnit.h"

class TS13_EDUX_1Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS13_EDUX_1Frame(QWidget* parent = nullptr);

    static constexpr int MetaTable = 17972;
};
