#pragma once
// The organisation chooser: the organisation list in a record window. "Выбрать"
// makes the current row the current organisation (OrgId) and closes; with an
// empty list it does nothing.
#include "core/BaseEditFormUnit.h"

class TSelectOrgFrame;

class TSelectOrgForm : public TBaseEditForm {
    Q_OBJECT
public:
    explicit TSelectOrgForm(QWidget* owner = nullptr);

    TSelectOrgFrame* SelectOrgFrame;

    void FormCreate() override;

protected:
    void SaveActionExecute() override;
};

// The main window's organisation action: the chooser refreshed, on OrgId, modally.
void ShowOrganisations(QWidget* owner);
