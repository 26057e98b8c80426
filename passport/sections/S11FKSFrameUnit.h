#pragma once
// Section 11 of the sport branch: sports facilities by kind, with a total row.
#include "passport/FRGridBaseFrameUnit.h"

class TS11_FKSFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS11_FKSFrame(QWidget* parent = nullptr);

    // The grid of a facility table by kind (also the schools' sports facilities of
    // the education branch): the kind from the organisation kinds, the row number
    // and the eight value columns; rows of the added-row indicator are never filled in.
    static SectionLayout FacilityLayout(int addedRowIndicator);

    static constexpr int AddedRowIndicator = 14880;
    static constexpr int TotalRowIndicator = 42736;
};
