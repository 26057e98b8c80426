#pragma once
// The municipal-territory classifier (OKTMO) as a tree and a grid. Besides the
// rows of the classifier the statement makes up four grouping rows: 0 "Все
// территории" (grid only), 460 "Муниципальные районы" and 461 "Городские округа"
// under the region 46, and 99999999 "Иные субъекты РФ" above the other subjects.
#include "DictViewBaseFrameUnit.h"

class TOKTMOViewFrame : public TDictViewBaseFrame {
    Q_OBJECT
public:
    explicit TOKTMOViewFrame(QWidget* parent = nullptr);

    // The viewer's statement; placeOfLocation: without the row 99999999 and with
    // only the region, the city and the rows whose id is above 100.
    static QString ViewSql(bool placeOfLocation);
};
