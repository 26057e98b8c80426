#pragma once
// Section 11 of the tourism branch: collective accommodation. A value list: yes/no rows and typed values.
#include "ValueList.h"

class TS11_TURFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS11_TURFrame(QWidget* parent = nullptr);
};
