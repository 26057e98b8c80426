#pragma once
// Section 13 of the culture branch: cinemas. A value list: yes/no rows and typed values.
#include "ValueList.h"

class TS13_CULTFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS13_CULTFrame(QWidget* parent = nullptr);
};
