#pragma once
// Section 12 of the health branch: ambulance stations. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS12_HEALFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS12_HEALFrame(QWidget* parent = nullptr);
};
