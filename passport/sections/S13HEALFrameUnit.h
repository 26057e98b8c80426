#pragma once
// Section 13 of the health branch: hospitals. One value per indicator (a plain numeric list).
#include "PlainNumericList.h"

class TS13_HEALFrame : public TPlainNumericListFrame {
    Q_OBJECT
public:
    explicit TS13_HEALFrame(QWidget* parent = nullptr);
};
