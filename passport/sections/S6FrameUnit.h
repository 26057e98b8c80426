#pragma once
// Section 6, paid services: volume without and with tax, the tax, consumers; the
// user appends a row per kind of service. Every post of the user is committed at once.
#include "AddedRowList.h"

class TS6Frame : public TAddedRowListFrame {
    Q_OBJECT
public:
    explicit TS6Frame(QWidget* parent = nullptr);
    ~TS6Frame() override;

    static constexpr int AddedRowIndicator = 11062;
};
