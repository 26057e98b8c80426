#include "PassportModule.h"

#include "PassportEditFormUnit.h"
#include "PassportEditFrameUnit.h"

#include "core/MainFormUnit.h"

void ShowPassportEditor(QWidget*, int passportId)
{
    auto form = CreateForm<TPassportEditForm>();
    try {
        form->SetId(passportId);
    } catch (...) {
        if (form->PassportEditFrame->IsNew() && form->PassportEditFrame->PassportRowId() >= 0)
            form->FormClose(ui::mrCancel);
        throw;
    }
    form->FormClose(ui::ExecModal(form.get()));
}

void DeletePassport(int passportId)
{
    // A hidden editor: a failure of its creation is the caller's to report.
    auto editor = std::make_unique<TPassportEditForm>();
    editor->FormCreate();
    editor->SetId(passportId);
    editor->PassportEditFrame->DeleteRecord();
}

void RegisterPassportModule()
{
    MainFormExt.ShowPassportEditor = ShowPassportEditor;
}
