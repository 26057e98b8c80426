#pragma once
// The ownership forms (OKFS): a flat list, no tree.
#include "DictViewBaseFrameUnit.h"

class TOKFSViewFrame : public TDictViewBaseFrame {
    Q_OBJECT
public:
    explicit TOKFSViewFrame(QWidget* parent = nullptr);
};
