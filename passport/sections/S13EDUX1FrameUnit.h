#pragma once
// Section 13 of the education branch, upper grid: schools (metadata section
// "S13_EDUX", table 17972). A value list whose metadata is that one table of the
// section: its rows, column titles and exchange cells come from table 17972 only;
// the export walks the frame's own rows and the copy takes every row unchanged.
#include "ValueList.h"

class TS13_EDUX_1Frame : public TValueListFrame {
    Q_OBJECT
public:
    explicit TS13_EDUX_1Frame(QWidget* parent = nullptr);

    static constexpr int MetaTable = 17972;
};
