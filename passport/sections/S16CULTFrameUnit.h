#pragma once
// Section 16 of the culture branch: museums. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS16_CULTFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS16_CULTFrame(QWidget* parent = nullptr);
};
