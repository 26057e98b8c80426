#pragma once
// Section 12 of the social-protection branch: non-residential social-service institutions. One value per indicator (a plain numeric list).
#include "PlainNumericList.h"

class TS12_WELFFrame : public TPlainNumericListFrame {
    Q_OBJECT
public:
    explicit TS12_WELFFrame(QWidget* parent = nullptr);
};
