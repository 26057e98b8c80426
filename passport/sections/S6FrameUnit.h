#pragma once
// Section 6, paid services: volume without and with tax, the tax, consumers.
#include "passport/FRGridBaseFrameUnit.h"

class TS6Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS6Frame(QWidget* parent = nullptr);

    static constexpr int AddedRowIndicator = 11062;
};
