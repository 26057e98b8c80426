#pragma once
// The title section of a passport (the first tab of the passport editor). For now
// only its place: the section name "S0" and the passport's row, read-only; the
// reporting year, the register holder and the organisation card come with it later.
#include "core/BaseFrameUnit.h"

class TS0Frame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TS0Frame(QWidget* parent = nullptr);

    // Id := the passport, and its row is read; nothing is put into edit.
    void Open(int id) override;
    void Init() override;
};
