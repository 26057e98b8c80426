#pragma once
// The classifier picker: one viewer frame in a record window. "Выбрать" hands the
// current row's id back in DictFindResult and closes with OK; "Отмена" closes and
// leaves DictFindResult as the caller put it. A row that names no entry of the
// classifier (a grouping row, or no row at all) is not handed back: the window
// stays open.
//
// The caller puts the current value into DictFindResult, shows the window
// modally and reads DictFindResult back whatever the result.
#include "core/BaseEditFormUnit.h"

#include <memory>

class TDictViewBaseFrame;

class TDictFindForm : public TBaseEditForm {
    Q_OBJECT
public:
    // Takes the frame (made by the caller, id -1) as the window's frame and puts
    // it in the window; with FontInc above 0 every control of the window and the
    // frame gets FontInc points more (the creation step adds them once more).
    // Make it with CreateWithFrame.
    TDictFindForm(QWidget* owner, TDictViewBaseFrame* frame);

    // The constructor followed by the creation step (which opens the frame).
    static std::unique_ptr<TDictFindForm> CreateWithFrame(QWidget* owner, TDictViewBaseFrame* frame);

    TDictViewBaseFrame* ViewFrame() const;

protected:
    void SaveActionExecute() override;
};

// Adds FontInc (when above 0) to the font of every control of the window, menus
// excepted: the first of the two raises of the classifier windows.
void RaiseDictWindowFonts(QWidget* window);
