/*
 * Connects the classifier viewers to the main window and the data module by filling their hook
 * slots with this module's factories. Viewer frames are created here, wrapped in a browser or
 * picker form, and shown or handed over.
 */
#include "OrganisationsModule.h"

#include "DictFindFormUnit.h"
#include "DictViewFormUnit.h"
#include "FindTerrFormUnit.h"
#include "KindOrgViewFrameUnit.h"
#include "OKATOViewFrameUnit.h"
#include "OKFSViewFrameUnit.h"
#include "OKOFViewFrameUnit.h"
#include "OKTMOViewFpUnit.h"
#include "OKTMOViewFrameUnit.h"
#include "OKVEDViewFrameUnit.h"
#include "SelectOrgFormUnit.h"
#include "TypeOrgViewFrameUnit.h"

#include "core/DataUnit.h"
#include "core/MainFormUnit.h"
#include "platform/ui/Dialogs.h"

// Each call creates a new, unowned frame; a value outside the listed cases returns nullptr.
TDictViewBaseFrame* CreateClassifierFrame(ClassifierView view)
{
    switch (view) {
    case ClassifierView::OKTMO:
        return new TOKTMOViewFrame;
    case ClassifierView::OKATO:
        return new TOKATOViewFrame;
    case ClassifierView::OKFS:
        return new TOKFSViewFrame;
    case ClassifierView::OKVED:
        return new TOKVEDViewFrame;
    case ClassifierView::OKOF:
        return new TOKOFViewFrame;
    case ClassifierView::OrgType:
        return new TTypeOrgViewFrame;
    case ClassifierView::OrgKind:
        return new TKindOrgViewFrame;
    }
    return nullptr;
}

void ShowClassifier(QWidget* owner, ClassifierView view)
{
    // The form takes the new frame. The smart pointer frees the form when this function returns,
    // after the modal run.
    auto form = TDictViewForm::CreateWithFrame(owner, CreateClassifierFrame(view));
    ui::ExecModal(form.get());
}

QWidget* CreateSharedDictFindForm()
{
    // release() passes ownership of the picker to the caller, which is the data module's factory
    // slot.
    return TDictFindForm::CreateWithFrame(nullptr, new TOKTMOViewFpFrame).release();
}

void RegisterOrganisationsModule()
{
    // Only the hooks are assigned here; they are called later by the main window and the data
    // module.
    MainFormExt.ShowClassifier = ShowClassifier;
    MainFormExt.ShowOrganisations = ShowOrganisations;
    MainFormExt.CreateTerritoryPicker = [](QWidget* owner) -> QDialog* { return CreateFindTerrForm(owner); };
    TData::DictFindFormFactory = CreateSharedDictFindForm;
}
