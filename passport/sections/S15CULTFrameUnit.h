#pragma once
// Section 15 of the culture branch: culture parks. One value per indicator (a plain numeric list).
#include "PlainNumericList.h"

class TS15_CULTFrame : public TPlainNumericListFrame {
    Q_OBJECT
public:
    explicit TS15_CULTFrame(QWidget* parent = nullptr);
};
