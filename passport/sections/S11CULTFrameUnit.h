#pragma once
// Section 11 of the culture branch: libraries. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS11_CULTFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS11_CULTFrame(QWidget* parent = nullptr);
};
