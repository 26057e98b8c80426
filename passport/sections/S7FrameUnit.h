#pragma once
// Section 7, land plots: the indicator values of the passport's plots (rows hang on LANDS).
#include "passport/FRGridBaseFrameUnit.h"

namespace xml {
class Node;
}

class TS7Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS7Frame(QWidget* parent = nullptr);

    // Re-creates the passport's land plots from the TABLE elements of an imported
    // exchange file, before its cells arrive. Not built yet: nothing is created.
    void ImportTables(const xml::Node* tableEx);
};
