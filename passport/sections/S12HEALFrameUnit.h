#pragma once
// Section 12 of the health branch: ambulance stations. One value per indicator (a plain numeric list).
#include "PlainNumericList.h"

class TS12_HEALFrame : public TPlainNumericListFrame {
    Q_OBJECT
public:
    explicit TS12_HEALFrame(QWidget* parent = nullptr);
};
