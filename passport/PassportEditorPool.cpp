#include "PassportEditorPool.h"

#include "PassportEditFormUnit.h"
#include "PassportEditFrameUnit.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"

#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"

TPassportEditorPool::TPassportEditorPool(Creator creator)
    : creator_(std::move(creator))
{
}

TPassportEditorPool::~TPassportEditorPool() = default;

int TPassportEditorPool::branchOf(int passportId) const
{
    const QVariant branch = db::selectValue(Data->Db, Data->SelectTran,
                                            QStringLiteral("select o.SOC_SYSTEM_ID from PASSPORTS p "
                                                           "join ORG o on o.ORG_ID = p.ORG_ID where p.PASSPORT_ID = :ID"),
                                            {{QStringLiteral("ID"), passportId}});
    return branch.isNull() ? 0 : branch.toInt();
}

TPassportEditForm* TPassportEditorPool::Open(int passportId)
{
    // A passport without a branch gets an editor of its own, which fails as a
    // new editor would.
    const int branch = branchOf(passportId);
    std::shared_ptr<TPassportEditForm>& kept = editors_[branch];
    if (!kept || branch <= 0)
        kept = creator_ ? std::shared_ptr<TPassportEditForm>(creator_()) : std::shared_ptr<TPassportEditForm>(CreateForm<TPassportEditForm>());
    const std::shared_ptr<TPassportEditForm> editor = kept;
    try {
        editor->SetId(passportId);
        // A frame that could not open (its Open logs and keeps its previous
        // passport) fails the passport: nothing would be read or written in it.
        for (TBaseFrame* frame : editor->PassportEditFrame->SectionFrames())
            if (frame->GetId() != passportId || !frame->Query->active())
                throw AppError(QStringLiteral("раздел %1 паспорта не открывается (подробности в журнале)")
                                   .arg(frame->GetSectionName().isEmpty() ? QString::fromLatin1(frame->metaObject()->className())
                                                                          : frame->GetSectionName()));
    } catch (...) {
        editors_.remove(branch);
        throw;
    }
    // Nobody sees these editors: their grids no longer follow the datasets
    // (every event handler still runs), so that opening the next passport does
    // not lay out every grid again.
    for (db::Dataset* ds : editor->findChildren<db::Dataset*>())
        if (!ds->controlsDisabled())
            ds->disableControls();
    return editor.get();
}

void TPassportEditorPool::Release(TPassportEditForm* editor)
{
    if (!editor)
        return;
    // Every transaction of the editor's tree, in creation order, as the
    // destruction of its frames would end them.
    // Read-only transactions change nothing: they stay for the next opening,
    // which ends them itself.
    for (db::Transaction* t : editor->findChildren<db::Transaction*>()) {
        if (!t->active() || t->readOnly())
            continue;
        try {
            t->commit();
        } catch (const std::exception& e) {
            WriteLog(ui::ExceptionText(e));
            if (t->active()) {
                try {
                    t->rollback();
                } catch (const std::exception& e2) {
                    WriteLog(ui::ExceptionText(e2));
                }
            }
        }
    }
}

void TPassportEditorPool::Discard(TPassportEditForm* editor)
{
    for (auto it = editors_.begin(); it != editors_.end(); ++it) {
        if (it.value().get() == editor) {
            editors_.erase(it);
            return;
        }
    }
}
