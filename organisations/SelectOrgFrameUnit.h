#pragma once
// The organisation list: every organisation (V_ORG) in a read-only grid with the
// actions new, edit, delete, refresh and grid columns. Its save makes the current
// row the current organisation (OrgId); nothing is posted.
#include "core/BaseFrameUnit.h"

class QAction;
class QToolBar;

namespace ui {
class DataGrid;
}

class TSelectOrgFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TSelectOrgFrame(QWidget* parent = nullptr);

    // Components.
    ui::DataGrid* OrgGrid;
    QToolBar* ToolBar;
    db::Dataset* CountQuery; // the organisation's passports, on the data module's read transaction
    QAction *NewAction, *EditAction, *FindAction, *RefreshAction, *ParamGridAction, *DeleteAction;

    // OrgId := ORG_ID of the current row when the list has rows.
    void SaveData() override;
    // Reopens the list and returns to the organisation that was current (by its
    // ORG_ID). A failure is logged and raised again.
    void OpenQuery() override;

    // The list's row of the organisation becomes current; false when it has none.
    bool LocateOrg(int orgId);

    // Handlers.
    void NewActionExecute();
    void EditActionExecute();
    void RefreshActionExecute() { OpenQuery(); }
    void ParamGridActionExecute();
    // Refused with a warning naming the count when the organisation has passports;
    // else deleted and committed at once. A database refusal is logged and raised
    // (the row stays); with no row nothing happens.
    void DeleteActionExecute();
    void OrgGridDblClick();

protected:
    void QueryAfterOpen() override;
};
