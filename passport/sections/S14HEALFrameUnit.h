#pragma once
// Section 14 of the health branch: blood-transfusion stations. One value per indicator (a plain numeric list).
#include "PlainNumericList.h"

class TS14_HEALFrame : public TPlainNumericListFrame {
    Q_OBJECT
public:
    explicit TS14_HEALFrame(QWidget* parent = nullptr);
};
