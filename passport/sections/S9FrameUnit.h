#pragma once
// Section 9, non-financial assets (AMORT_FUND is kept but not shown).
#include "passport/FRGridBaseFrameUnit.h"

class TS9Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS9Frame(QWidget* parent = nullptr);
};
