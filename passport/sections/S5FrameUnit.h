#pragma once
// Section 5, spending by source of finance, with the budget article code of each row.
#include "passport/FRGridBaseFrameUnit.h"

class TS5Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS5Frame(QWidget* parent = nullptr);

    // The section's rows and totals: row totals of the sources, group rows 0, 2, 8
    // and 25 over their member rows, locked rows, shading, computed columns.
    static RowRoles Roles();
    static SectionTotals Totals();

    // The base fill, then every row's article code from TBL_ARTICLE_CODES by its
    // row number (none: empty), at every opening.
    void FillMissingRows() override;

    static const QString FormatMsg;
    static const QString UnitNote;
};
