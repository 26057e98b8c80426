#pragma once
// Section 13 of the culture branch: cinemas. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS13_CULTFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS13_CULTFrame(QWidget* parent = nullptr);
};
