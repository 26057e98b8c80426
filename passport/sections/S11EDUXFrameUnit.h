#pragma once
// Section 11 of the education branch: pre-school institutions. A value list: yes/no rows and typed values.
#include "ValueList.h"

class TS11_EDUXFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS11_EDUXFrame(QWidget* parent = nullptr);
};
