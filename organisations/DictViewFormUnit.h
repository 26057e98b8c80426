#pragma once
// The classifier browser: one viewer frame in a record window, for reading only
// (no save button); Esc closes it.
#include "core/BaseEditFormUnit.h"

#include <memory>

class TDictViewBaseFrame;

class TDictViewForm : public TBaseEditForm {
    Q_OBJECT
public:
    // As TDictFindForm's: the frame becomes the window's, fonts raised once here
    // and once more by the creation step. Make it with CreateWithFrame.
    TDictViewForm(QWidget* owner, TDictViewBaseFrame* frame);

    // The constructor followed by the creation step (which opens the frame).
    static std::unique_ptr<TDictViewForm> CreateWithFrame(QWidget* owner, TDictViewBaseFrame* frame);

    TDictViewBaseFrame* ViewFrame() const;
};
