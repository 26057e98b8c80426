#pragma once
// Section 16 of the culture branch: museums. A value list: yes/no rows and typed values.
#include "ValueList.h"

class TS16_CULTFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS16_CULTFrame(QWidget* parent = nullptr);
};
