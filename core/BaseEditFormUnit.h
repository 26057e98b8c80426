#pragma once
// The modal record window: Save and Cancel in a footer, one hosted frame to which
// it forwards save, cancel, the record identifier, refresh and read-only switching.
//
// A descendant builds its frame with the window as parent and puts it into
// ClientLayout() (the creation handler adds a forgotten one). The window is made
// with CreateForm<T>() (BaseFormUnit.h), whose creation handler finds the frame,
// opens its query and enlarges the fonts; then the caller runs SetId, optionally
// SetReadOnly, shows it with ui::ExecModal, reads GetId and frees it.
#include "BaseFormUnit.h"

#include <QPointer>

class QAction;
class QVBoxLayout;
class QWidget;
class TBaseFrame;

namespace ui {
class ModalButton;
}

class TBaseEditForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TBaseEditForm(QWidget* parent = nullptr);
    // Frees the frame first (a failure is logged with " (Destroy)"), then the
    // rest of the window (" (DestroyInherited)").
    ~TBaseEditForm() override;

    // Components.
    QWidget* Footer;
    ui::ModalButton* SaveBtn;   // SaveAction, modal result 1
    ui::ModalButton* CancelBtn; // CancelAction, modal result 2
    QAction* SaveAction;        // "Сохранить", Ctrl+S
    QAction* CancelAction;      // "Отмена", Esc

    // --- virtual operations ------------------------------------------------
    virtual void Save();                    // the frame's SaveData
    virtual void Cancel();                  // the frame's CancelChanges
    virtual void SetId(int id);             // the frame's Open; -1 opens a new record
    virtual int GetId();                    // the frame's Id; -1 without a frame
    virtual void Refresh();                 // the frame's OpenQuery
    virtual void SetReadOnly(bool value);   // the frame's SetReadOnly; SaveAction enabled := !value

    // The hosted frame, or null.
    TBaseFrame* GetFrame() const;

    // Creation handler: the last frame among the direct children becomes Frame,
    // its query is opened, and with FontInc >= 1 every control of the window and
    // of its frame (menus excepted) ends FontInc points larger.
    void FormCreate() override;

protected:
    // Handlers of the two actions. Save runs Save(); a failure keeps the window
    // open (the save button closes it only after a save that worked): a refused
    // database write shows its TSaveError text under "Внимание!", a refused value
    // has already shown its column's message. Cancel runs Cancel() and closes the
    // window with the cancel result.
    virtual void SaveActionExecute();
    virtual void CancelActionExecute();
    // Gives the input focus to the frame.
    virtual void FormShow();

    // The area above the footer, where the frame goes.
    QVBoxLayout* ClientLayout() const { return clientLayout_; }
    // For a window whose frame does not sit directly on it.
    void SetFrame(TBaseFrame* frame);

    void showEvent(QShowEvent* e) override;

private:
    friend class TBaseFrame; // a frame placed on the window becomes its Frame
    QPointer<TBaseFrame> Frame;
    QVBoxLayout* clientLayout_;
};

// Adds inc points to the font of each widget given (menus excepted), each
// ending exactly inc larger than before whatever it inherits from the others. A
// failure on one widget is ignored.
void IncreaseFonts(const QList<QWidget*>& controls, int inc);
