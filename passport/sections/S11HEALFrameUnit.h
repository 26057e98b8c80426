#pragma once
// Section 11 of the health branch: out-patient clinics. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS11_HEALFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS11_HEALFrame(QWidget* parent = nullptr);
};
