#pragma once
// Section 11 of the social-protection branch: in-patient social-service institutions. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS11_WELFFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS11_WELFFrame(QWidget* parent = nullptr);
};
