#pragma once
// Section 12 of the social-protection branch: non-residential social-service institutions. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS12_WELFFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS12_WELFFrame(QWidget* parent = nullptr);
};
