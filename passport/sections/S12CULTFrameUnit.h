#pragma once
// Section 12 of the culture branch: cultural and leisure institutions. A value list: yes/no rows and typed values.
#include "ValueList.h"

class TS12_CULTFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS12_CULTFrame(QWidget* parent = nullptr);
};
