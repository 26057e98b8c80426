#pragma once
// Section 5, spending by source of finance, with the budget article code of each row.
#include "passport/FRGridBaseFrameUnit.h"

class TS5Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS5Frame(QWidget* parent = nullptr);
};
