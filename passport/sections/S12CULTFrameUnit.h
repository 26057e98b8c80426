#pragma once
// Section 12 of the culture branch: cultural and leisure institutions. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS12_CULTFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS12_CULTFrame(QWidget* parent = nullptr);
};
