#pragma once
// Section 14 of the health branch: blood-transfusion stations. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS14_HEALFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS14_HEALFrame(QWidget* parent = nullptr);
};
