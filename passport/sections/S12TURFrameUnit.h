#pragma once
// Section 12 of the tourism branch: tour firms. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS12_TURFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS12_TURFrame(QWidget* parent = nullptr);
};
