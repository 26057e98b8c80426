#pragma once
// Section 8, buildings: the indicator values of the passport's buildings (rows hang on BUILDINGS).
#include "passport/FRGridBaseFrameUnit.h"

class TS8Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS8Frame(QWidget* parent = nullptr);
};
