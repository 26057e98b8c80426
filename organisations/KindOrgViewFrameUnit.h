#pragma once
// The branches, their organisation types and the kinds of each type (without the
// summary kind 9001). Branches and types are title rows. For browsing only: the
// rows have no ID column.
#include "DictViewBaseFrameUnit.h"

class TKindOrgViewFrame : public TDictViewBaseFrame {
    Q_OBJECT
public:
    explicit TKindOrgViewFrame(QWidget* parent = nullptr);

    // A row is a title row when its parent key is 0 or the 4th and 5th characters
    // of the parent key's text are anything but "00" (a shorter key included).
    static bool IsTitleParent(const QVariant& parentKey);
};
