#pragma once
// Section 4, staff (every branch but tourism): positions and the wage fund by source.
#include "passport/FRGridBaseFrameUnit.h"

class TS4_UNIVERSALFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS4_UNIVERSALFrame(QWidget* parent = nullptr);
};
