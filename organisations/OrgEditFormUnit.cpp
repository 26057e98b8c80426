/*
 * Wraps the organisation card frame in an edit window. SetId loads the row through the base class,
 * then refuses a row that no longer exists. SaveActionExecute commits the typed text, judges the
 * card, saves it, and sets the modal result that either closes the window or keeps it open.
 */
#include "OrgEditFormUnit.h"

#include "OrgChecks.h"
#include "OrgEditFrameUnit.h"

#include "core/appUtil.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EnterAsTab.h"

#include <QAction>
#include <QVBoxLayout>

TOrgEditForm::TOrgEditForm(QWidget* owner)
    : TBaseEditForm(owner)
{
    setObjectName(QStringLiteral("OrgEditForm"));
    setWindowTitle(QStringLiteral("Редактирование данных организации"));
    resize(900, 560);
    // The save button closes the window only after a valid card was saved.
    SaveBtn->setModalResult(ui::mrNone);
    OrgEditFrame = new TOrgEditFrame(this);
    ClientLayout()->addWidget(OrgEditFrame);
}

void TOrgEditForm::FormCreate()
{
    TBaseEditForm::FormCreate();
    // Enter-as-Tab is installed after the base class has finished creating the form.
    ui::EnterAsTab::install(this);
}

void TOrgEditForm::SetId(int id)
{
    TBaseEditForm::SetId(id);
    if (id == -1 || !OrgEditFrame->Query->active() || OrgEditFrame->Query->state() != db::DataState::Insert)
        return;
    // Opening an id whose row is gone would start a new organisation.
    OrgEditFrame->Query->cancel();
    // The card becomes read-only and Save is disabled, so the cancelled insert cannot be saved by
    // mistake.
    OrgEditFrame->SetReadOnly(true);
    SaveAction->setEnabled(false);
    ui::MessageBox(this, QStringLiteral("Организация не найдена: она удалена на другом рабочем месте."),
                   QStringLiteral("Внимание!"), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
}

void TOrgEditForm::SaveActionExecute()
{
    // A typed text is taken over (with its checks) before the card is judged.
    try {
        // The INN and KPP handlers throw SilentAbort after showing their own message. The window
        // then stays open without a second message.
        OrgEditFrame->CommitEditors();
    } catch (const db::SilentAbort&) {
        ui::SetModalResult(this, ui::mrNone);
        return;
    }
    if (!OrgEditFrame->IsValid()) {
        QString lines;
        // The check lines are rebuilt from the row, so they match the IsValid call just made.
        OrgEditFrame->GetCheckMessages(lines);
        ui::MessageBox(this,
                       QStringLiteral("В паспорте организации заполнены не все обязательные поля!") + orgcheck::LineBreak
                           + lines,
                       QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
        ui::SetModalResult(this, ui::mrNone);
        return;
    }
    try {
        Save();
    } catch (const TSaveError& e) {
        ShowSaveError(this, e);
        ui::SetModalResult(this, ui::mrNone);
        return;
    } catch (const db::SilentAbort&) {
        ui::SetModalResult(this, ui::mrNone);
        return;
    } catch (const std::exception& e) {
        // Any other failure is logged and shown as a refused save, and the window stays open.
        WriteLog(ui::ExceptionText(e));
        ShowSaveError(this, TSaveError(ui::ExceptionText(e), QString(), TSaveError::Cause::Refused));
        ui::SetModalResult(this, ui::mrNone);
        return;
    }
    // OK is set only after Save has returned normally.
    ui::SetModalResult(this, ui::mrOk);
}
