#include "PassportModule.h"

#include "PassportEditFormUnit.h"
#include "PassportEditFrameUnit.h"

#include "core/MainFormUnit.h"
#include "core/ServerLoss.h"
#include "core/appUtil.h"
#include "platform/ui/Dialogs.h"

void ShowPassportEditor(QWidget*, int passportId)
{
    // A window that cannot read the database at its creation cannot open the
    // passport either: the failure goes to the caller, which tells it once,
    // instead of a message here and the server asked again by the opening.
    auto form = std::make_unique<TPassportEditForm>();
    form->FormCreate();
    try {
        form->SetId(passportId);
    } catch (const std::exception& e) {
        TPassportEditFrame* frame = form->PassportEditFrame;
        // A new passport that lost the server is not deleted (that would wait on
        // the server again): the user learns once what is stored, and the rows
        // its sections lack are made when it is opened again.
        if (frame->IsNew() && IsServerLost(e)) {
            if (TLogger* l = Logger)
                l->Log(ui::ExceptionText(e));
            const auto* engine = dynamic_cast<const db::EngineError*>(&e);
            const QString told = frame->NewPassportLostText(engine && engine->serverSilent());
            const bool created = frame->PassportRowId() >= 0 || !told.startsWith(QStringLiteral("Паспорт не создан"));
            ui::MessageBox(form.get(), told, created ? QStringLiteral("Внимание!") : QStringLiteral("Ошибка создания"),
                           created ? ui::MsgIcon::Warning : ui::MsgIcon::Error, ui::MsgButtons::Ok);
            throw ServerLossTold();
        }
        if (frame->IsNew() && frame->PassportRowId() >= 0)
            form->FormClose(ui::mrCancel);
        throw;
    }
    // Sections whose rows another workstation holds open, or whose fill lost the
    // server: the window opens with what there is, and says so.
    if (const QString blocked = form->PassportEditFrame->FillBlockedText(); !blocked.isEmpty())
        ui::MessageBox(form.get(), blocked, QStringLiteral("Внимание!"), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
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
