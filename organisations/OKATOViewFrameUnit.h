#pragma once
// The territory classifier (OKATO) as a tree and a grid. Codes are 11 digits;
// a code stored as a number that lost its leading zero is padded back to 11
// before its parent is read from the positions. The code 46550000000 is left out.
#include "DictViewBaseFrameUnit.h"

class TOKATOViewFrame : public TDictViewBaseFrame {
    Q_OBJECT
public:
    explicit TOKATOViewFrame(QWidget* parent = nullptr);
};
