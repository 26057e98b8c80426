#pragma once
// Section 11 of the social-protection branch: in-patient social-service institutions. One value per indicator (a plain numeric list).
#include "PlainNumericList.h"

class TS11_WELFFrame : public TPlainNumericListFrame {
    Q_OBJECT
public:
    explicit TS11_WELFFrame(QWidget* parent = nullptr);
};
