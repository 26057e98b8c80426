#pragma once
// The passport window: the editor frame over the whole window and a footer with
// "Сохранить изменения" (saves the active tab, the window stays open), "Сохранить и
// выйти" and "Закрыть". Closing it in any way but "Сохранить и выйти" cancels the
// changes once; for a new passport that deletes the passport again (after a
// question when it holds anything saved or typed).
//
// The passports list and the import use the same window without showing it:
//   auto editor = CreateForm<TPassportEditForm>();
//   editor->SetId(passportId);
//   editor->PassportEditFrame->DeleteRecord();   // or CloneActionExecute(), IsValid() ...
//   editor.reset();                              // the sections' posted rows are committed
#include "core/BaseEditFormUnit.h"

#include <QPointer>

class QAction;
class QKeyEvent;
class TPassportEditFrame;

class TPassportEditForm : public TBaseEditForm {
    Q_OBJECT
public:
    explicit TPassportEditForm(QWidget* parent = nullptr);
    ~TPassportEditForm() override;

    // Components.
    TPassportEditFrame* PassportEditFrame;
    ui::ModalButton* SaveDataBtn; // "Сохранить изменения"
    QAction* ExportAction;        // "Экспорт данных": the frame's ExportXml
    QAction* CloneAction;         // "Копия паспорта": the frame's CloneData(-1)

    // The inherited creation, then the window becomes ActivePassportForm.
    void FormCreate() override;

    // Handlers; called directly, their exceptions reach the caller.
    void ExportActionExecute();
    void CloneActionExecute();
    void SaveDataBtnClick();

    // The window ends with the result: anything but OK cancels the changes (once
    // per window; a failure goes to the error box). ActivePassportForm is cleared.
    void FormClose(int result);
    // Closing in any way but "Сохранить и выйти" drops what was typed and not
    // posted on every tab (DropUnsavedEdits), then cancels (FormClose). For a new
    // passport that holds anything saved or typed, the user is asked first
    // ("Паспорт не сохранён и будет удалён. Закрыть окно?", No by default); on No
    // the window stays open and nothing is dropped or deleted.
    void done(int result) override;

protected:
    // Esc closes with the cancel result (the close itself cancels).
    void CancelActionExecute() override;
    // Enter moves to the next control; on a button it presses the button.
    void keyPressEvent(QKeyEvent* e) override;

private:
    // True when the window may close for good: an existing passport, a new one
    // that holds nothing yet, or the user's Yes to deleting it.
    bool MayDropNewPassport();
    bool closed_ = false;
};

// The passport window that is open (the section grids anchor their help on it).
extern QPointer<TPassportEditForm> ActivePassportForm;
