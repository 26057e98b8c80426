#pragma once
// Section 13 of the tourism branch: new tourist routes. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS13_TURFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS13_TURFrame(QWidget* parent = nullptr);
};
