#pragma once
// The classifier browser: one viewer frame in a record window, for reading only
// (no save button); Esc closes it.
#include "core/BaseEditFormUnit.h"

class TDictViewBaseFrame;

class TDictViewForm : public TBaseEditForm {
    Q_OBJECT
public:
    // As TDictFindForm's: the frame becomes the window's, fonts raised once here
    // and once more by the creation step. Make it with CreateForm<TDictViewForm>(owner, frame).
    TDictViewForm(QWidget* owner, TDictViewBaseFrame* frame);

    TDictViewBaseFrame* ViewFrame() const;
};
