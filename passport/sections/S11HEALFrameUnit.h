#pragma once
// Section 11 of the health branch: out-patient clinics. One value per indicator (a plain numeric list).
#include "PlainNumericList.h"

class TS11_HEALFrame : public TPlainNumericListFrame {
    Q_OBJECT
public:
    explicit TS11_HEALFrame(QWidget* parent = nullptr);
};
