#pragma once
// Section 11 of the youth branch: youth work institutions. A value list: yes/no rows and typed values.
#include "ValueList.h"

class TS11_RDMFrame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS11_RDMFrame(QWidget* parent = nullptr);
};
