#pragma once
// Section 7, land plots: the indicator values of the passport's plots (rows hang on LANDS).
#include "passport/FRGridBaseFrameUnit.h"

class TS7Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS7Frame(QWidget* parent = nullptr);
};
