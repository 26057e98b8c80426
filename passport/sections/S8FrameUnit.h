#pragma once
// Section 8, buildings: the indicator values of the passport's buildings (rows hang on BUILDINGS).
#include "passport/FRGridBaseFrameUnit.h"

namespace xml {
class Node;
}

class TS8Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS8Frame(QWidget* parent = nullptr);

    // Re-creates the passport's buildings from the TABLE elements of an imported
    // exchange file, before its cells arrive. Not built yet: nothing is created.
    void ImportTables(const xml::Node* tableEx);
};
