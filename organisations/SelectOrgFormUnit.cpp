/*
 * Record window around the organisation list: the Save action is renamed "Выбрать", the list frame
 * fills the client area, and the toolbar buttons get longer hints. Choosing only proceeds when the
 * list is open and has a row; in every other case the modal result is cleared so the window stays
 * open.
 */
#include "SelectOrgFormUnit.h"

#include "SelectOrgFrameUnit.h"

#include "core/appUtil.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

TSelectOrgForm::TSelectOrgForm(QWidget* owner)
    : TBaseEditForm(owner)
{
    setObjectName(QStringLiteral("SelectOrgForm"));
    setWindowTitle(QStringLiteral("Выбор организации"));
    setMinimumSize(350, 250);
    resize(640, 480);
    SaveAction->setText(QStringLiteral("Выбрать"));
    SelectOrgFrame = new TSelectOrgFrame(this);
    ClientLayout()->addWidget(SelectOrgFrame);
    const QList<QPair<QAction*, QString>> hints{
        {SelectOrgFrame->NewAction, QStringLiteral("Добавить новую организацию...")},
        {SelectOrgFrame->EditAction, QStringLiteral("Редактировать данные организации...")},
        {SelectOrgFrame->FindAction, QStringLiteral("Поиск организации...")},
        {SelectOrgFrame->RefreshAction, QStringLiteral("Обновить данные")},
    };
    // An action that has no widget on the toolbar gets no hint; it is simply skipped.
    for (const auto& [action, hint] : hints)
        if (QWidget* button = SelectOrgFrame->ToolBar->widgetForAction(action))
            button->setToolTip(hint);
}

void TSelectOrgForm::FormCreate()
{
    TBaseEditForm::FormCreate();
    // With an empty list, the Save button no longer closes the window by its own modal result.
    if (SelectOrgFrame->Query->isEmpty())
        SaveBtn->setModalResult(ui::mrNone);
}

void TSelectOrgForm::SaveActionExecute()
{
    // Checked again at click time, since the list may have been emptied or closed since the form
    // was created.
    if (!SelectOrgFrame->Query->active() || SelectOrgFrame->Query->isEmpty()) {
        ui::SetModalResult(this, ui::mrNone);
        return;
    }
    // Save() runs before the Ok result, so the window closes only after it returns without
    // throwing.
    Save();
    ui::SetModalResult(this, ui::mrOk);
}

void ShowOrganisations(QWidget* owner)
{
    auto form = CreateForm<TSelectOrgForm>(owner);
    // Refresh opens the list first, because LocateOrg needs an active query. If OrgId is not
    // found, the row that opening left current stays current.
    form->Refresh();
    form->SelectOrgFrame->LocateOrg(OrgId);
    ui::ExecModal(form.get());
}
