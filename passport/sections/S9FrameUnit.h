#pragma once
// Section 9, non-financial assets (AMORT_FUND is kept but not shown): one decimal,
// signed in COST_ALL and UCHET_IZNOS, unsigned elsewhere.
#include "passport/FRGridBaseFrameUnit.h"

class TS9Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS9Frame(QWidget* parent = nullptr);

    static const QString SignedMsg;
    static const QString UnsignedMsg;
    static const QString NegativeNote;
};
