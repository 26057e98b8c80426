#pragma once
// Section 3, licences: one row per licensed economic activity (OKVED).
#include "passport/FRGridBaseFrameUnit.h"

class TS3Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS3Frame(QWidget* parent = nullptr);

    static constexpr int AddedRowIndicator = 8006;
};
