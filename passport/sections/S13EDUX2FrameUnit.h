#pragma once
// Section 13 of the education branch, lower grid: sports facilities of the schools
// (metadata section "S13_EDUX", table 18018), with a total row as section 11 of sport.
#include "AddedRowList.h"

class TS13_EDUX_2Frame : public TAddedRowListFrame {
    Q_OBJECT
public:
    explicit TS13_EDUX_2Frame(QWidget* parent = nullptr);

    static constexpr int MetaTable = 18018;
    static constexpr int AddedRowIndicator = 18042;
    static constexpr int TotalRowIndicator = 42620;
    static constexpr int TotalRowOrdr = -1;
};
