#pragma once
// Section 7, land plots: the list of the passport's plots (LANDS) beside the
// indicator rows of the selected plot (S7). The title deed and the kind of title
// are chosen from their dictionaries, the other values typed; the area (row
// "03") takes a number with up to three fraction digits.
#include "passport/sections/ObjectList.h"

class TS7Frame : public TObjectListFrame {
    Q_OBJECT
public:
    explicit TS7Frame(QWidget* parent = nullptr);

    // The policy of the section (owner table, names, messages, checks).
    static ObjectListPolicy LandPolicy();

    // Components (objectName = the name).
    ui::DbLookupCombo* TitleDeedLookup = nullptr;
    ui::DbLookupCombo* TitleKindLookup = nullptr;

    // ORDR 0: the title deed, 1: the kind of title, any other: ValEdit.
    QWidget* EditorForOrdr(int ordr) const override;
    // On row "03" only digits, "," and "." that keep the text a number with up to
    // three fraction digits; other rows take any text.
    bool ValEditAccepts(const QString& typed) const override;
};
