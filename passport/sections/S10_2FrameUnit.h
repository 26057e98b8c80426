#pragma once
// Section 10, lower grid: the suppliers of energy and water (metadata section "S10",
// table 12694), one appended row per supplier with the kind of resource it supplies.
#include "AddedRowList.h"

class TS10_2Frame : public TAddedRowListFrame {
    Q_OBJECT
public:
    explicit TS10_2Frame(QWidget* parent = nullptr);

    static constexpr int MetaTable = 12694;
    static constexpr int AddedRowIndicator = 12704;
    // F1 looks the help text up in this table whatever the row's own.
    int HelpTableVersion() const override { return MetaTable; }

    // Tab or Enter in the resource kind of the last supplier: the focus goes to the
    // passport's tab strip. Otherwise only the frame's own shortcuts are taken
    // here: the rule of dictionary-only rows does not apply to the suppliers.
    void DataGridKeyDown(QKeyEvent* event, bool& swallow) override;
};
