#pragma once
// The fixed-asset classifier (OKOF). With s the id's first nine digits: a 7th
// digit 0 makes a root whose tree key is the first 6 digits, the 8th and "00";
// any other row hangs under its first 7 digits and "00".
#include "DictViewBaseFrameUnit.h"

class TOKOFViewFrame : public TDictViewBaseFrame {
    Q_OBJECT
public:
    explicit TOKOFViewFrame(QWidget* parent = nullptr);
};
