#pragma once
// The economic-activity classifier (OKVED): a code of up to 2 characters is a
// root, one of up to 5 hangs under its first 2, a longer one under its first 5.
#include "DictViewBaseFrameUnit.h"

class TOKVEDViewFrame : public TDictViewBaseFrame {
    Q_OBJECT
public:
    explicit TOKVEDViewFrame(QWidget* parent = nullptr);
};
