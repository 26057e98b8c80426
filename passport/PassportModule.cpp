#include "PassportModule.h"

#include "PassportEditFormUnit.h"
#include "PassportEditFrameUnit.h"

#include "core/MainFormUnit.h"
#include "core/PassportsListFrameUnit.h"

#include "platform/db/Dataset.h"

namespace {

// The plain passports list with its deletion of the marked passports.
class PassportsListWithDelete : public TPassportsListFrame {
public:
    using TPassportsListFrame::TPassportsListFrame;

    void DeletePassports() override
    {
        if (!PassportMemTable->active())
            return;
        PassportMemTable->checkBrowseMode();
        const int check = PassportMemTable->field(QStringLiteral("IS_CHECK")).index();
        const int id = PassportMemTable->field(QStringLiteral("PASSPORT_ID")).index();
        QList<int> marked;
        for (int row = 0; row < PassportMemTable->recordCount(); ++row)
            if (PassportMemTable->rowValue(row, check).toInt() == 1)
                marked << PassportMemTable->rowValue(row, id).toInt();
        for (int passportId : marked)
            DeletePassport(passportId);
    }
};

} // namespace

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
    auto editor = CreateForm<TPassportEditForm>();
    editor->SetId(passportId);
    editor->PassportEditFrame->DeleteRecord();
}

void RegisterPassportModule()
{
    MainFormExt.ShowPassportEditor = ShowPassportEditor;
    if (!MainFormExt.CreatePassportsFrame)
        MainFormExt.CreatePassportsFrame = [](QWidget* parent) -> TPassportsListFrame* {
            return new PassportsListWithDelete(parent);
        };
}
