#pragma once
// Section 13 of the health branch: hospitals. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS13_HEALFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS13_HEALFrame(QWidget* parent = nullptr);
};
