#pragma once
// Section 11 of the tourism branch: collective accommodation. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS11_TURFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS11_TURFrame(QWidget* parent = nullptr);
};
