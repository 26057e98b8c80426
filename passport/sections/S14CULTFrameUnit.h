#pragma once
// Section 14 of the culture branch: theatres and concert organisations. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS14_CULTFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS14_CULTFrame(QWidget* parent = nullptr);
};
