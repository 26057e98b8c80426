#pragma once
// Section 11 of the youth branch: youth work institutions. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS11_RDMFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS11_RDMFrame(QWidget* parent = nullptr);
};
