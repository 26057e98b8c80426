#pragma once
// Section 11 of the sport branch: sports facilities by kind, with a total row that
// holds the sums of the other rows and their average visit time.
#include "AddedRowList.h"

class TS11_FKSFrame : public TAddedRowListFrame {
    Q_OBJECT
public:
    explicit TS11_FKSFrame(QWidget* parent = nullptr);

    // The grid of a facility table by kind (also the schools' sports facilities of
    // the education branch): the kind from the organisation kinds, the row number
    // and the eight value columns; the total row of order totalOrdr is locked,
    // shaded and holds the totals.
    static SectionLayout FacilityLayout(int addedRowIndicator, int totalOrdr);
    // The checks of the facility columns (colour, post, typing); the hours as
    // typed are held to typedHours.
    static QList<ValueRule> FacilityRules(const QRegularExpression& typedHours);
    // The added rows of a facility table.
    static AddedRowPolicy FacilityPolicy(int addedRowIndicator, int totalRowIndicator);

    static constexpr int AddedRowIndicator = 14880;
    static constexpr int TotalRowIndicator = 42736;
    static constexpr int TotalRowOrdr = 0;
};
