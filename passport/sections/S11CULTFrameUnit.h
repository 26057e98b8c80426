#pragma once
// Section 11 of the culture branch: libraries. A value list: yes/no rows and typed values.
#include "ValueList.h"

class TS11_CULTFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS11_CULTFrame(QWidget* parent = nullptr);
};
