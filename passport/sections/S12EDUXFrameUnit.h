#pragma once
// Section 12 of the education branch: higher education institutions. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS12_EDUXFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS12_EDUXFrame(QWidget* parent = nullptr);
};
