#pragma once
// Section 14 of the culture branch: theatres and concert organisations. A value list: yes/no rows and typed values.
#include "ValueList.h"

class TS14_CULTFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS14_CULTFrame(QWidget* parent = nullptr);
};
