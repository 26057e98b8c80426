#pragma once
// Section 13 of the tourism branch: the tourist routes created in the year, one
// appended row per route with its name and one value.
#include "AddedRowList.h"

class TS13_TURFrame : public TAddedRowListFrame {
    Q_OBJECT
public:
    explicit TS13_TURFrame(QWidget* parent = nullptr);

    static constexpr int AddedRowIndicator = 41668;
};
