#pragma once
// Section 11 of the education branch: pre-school institutions. One value per indicator.
#include "passport/FRGridBaseFrameUnit.h"

class TS11_EDUXFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS11_EDUXFrame(QWidget* parent = nullptr);
};
