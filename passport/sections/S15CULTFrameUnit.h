#pragma once
// Section 15 of the culture branch: culture parks. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS15_CULTFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS15_CULTFrame(QWidget* parent = nullptr);
};
