#pragma once
// The branches with their organisation types; the branches are title rows.
// For browsing only: the rows have no ID column.
#include "DictViewBaseFrameUnit.h"

class TTypeOrgViewFrame : public TDictViewBaseFrame {
    Q_OBJECT
public:
    explicit TTypeOrgViewFrame(QWidget* parent = nullptr);
};
