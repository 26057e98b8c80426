#pragma once
// Section 1, general indicators: one text value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS1Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS1Frame(QWidget* parent = nullptr);
};
