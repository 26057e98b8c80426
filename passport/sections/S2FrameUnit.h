#pragma once
// Section 2, capacity: the unit, planned and actual capacity per subdivision; the
// user appends a row per subdivision.
#include "AddedRowList.h"

class TS2Frame : public TAddedRowListFrame {
    Q_OBJECT
public:
    explicit TS2Frame(QWidget* parent = nullptr);

    static constexpr int AddedRowIndicator = 7720;
    // The units the user may choose.
    static const QList<int> UnitIds;

    db::Dataset* UnitsQuery;

    // True when every numbered row has its name, unit, planned and actual capacity
    // (with only the two leading rows: the first row's unit and capacities).
    bool IsValid() override;
    // One line per missing value, each ended by LF and CR.
    void GetCheckMessages(QString& text) override;
    void DataGridGetCellParams(ui::CellParams& params) override;

    // The light pink of an empty subdivision name.
    static QColor EmptyNameColor();
};
