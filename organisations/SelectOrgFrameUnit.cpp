/*
 * Organisation list frame: V_ORG is shown in a read-only, row-select grid, and toolbar actions
 * operate on the current row. New and Edit open the organisation editor modally and reopen the
 * list afterwards, keeping the same organisation current. Delete first counts the organisation's
 * passports with CountQuery and deletes only when there are none, rolling back UpdTran if the
 * delete throws. SaveData and a double click copy the current ORG_ID into OrgId.
 */
#include "SelectOrgFrameUnit.h"

#include "OrgEditFormUnit.h"

#include "core/DataUnit.h"
#include "core/GridParamFormUnit.h"
#include "core/appUtil.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The shortcut is limited to the frame and its children, so the same key in another window does
// not trigger it. Adding the action to the owner is what makes the shortcut active.
QAction* makeAction(QWidget* owner, const char* name, const QString& text, const QString& hint,
                    const QKeySequence& shortcut = {})
{
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    owner->addAction(a);
    return a;
}

} // namespace

TSelectOrgFrame::TSelectOrgFrame(QWidget* parent)
    : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("SelectOrgFrame"));
    // The list reads the view, while deletes go to the ORG table, keyed on the old ORG_ID of the
    // current row.
    Query->setSQL(QStringLiteral("select  * from V_ORG"));
    UpdSQL->deleteSQL = QStringLiteral("delete from ORG where ORG_ID = :OLD_ORG_ID");

    // Without a data module, the count query is built with no database or transaction.
    CountQuery = new db::Dataset(Data ? Data->Db : nullptr, Data ? Data->SelectTran : nullptr, this);
    CountQuery->setSQL(QStringLiteral("select count(*) as cnt from PASSPORTS where Org_id =:ID"));

    OrgGrid = new ui::DataGrid(this);
    OrgGrid->setObjectName(QStringLiteral("OrgGrid"));
    ui::GridOptions options;
    options.readOnly = true;
    options.rowSelect = true;
    options.findDialog = false;
    OrgGrid->setOptions(options);
    ui::GridColumn name;
    name.field = QStringLiteral("ORG_NAME");
    name.title = QStringLiteral("Название организации");
    name.width = 250;
    ui::GridColumn inn;
    inn.field = QStringLiteral("INN");
    inn.title = QStringLiteral("ИНН");
    inn.width = 75;
    // KPP and OKPO_CODE are copied from the INN column, so they keep its width of 75; both are
    // created hidden.
    ui::GridColumn kpp = inn;
    kpp.field = QStringLiteral("KPP");
    kpp.title = QStringLiteral("КПП");
    kpp.visible = false;
    ui::GridColumn okpo = kpp;
    okpo.field = QStringLiteral("OKPO_CODE");
    okpo.title = QStringLiteral("Код ОКПО");
    OrgGrid->setColumns({name, inn, kpp, okpo});
    OrgGrid->setDataset(Query);

    NewAction = makeAction(this, "NewAction", QStringLiteral("Добавить..."),
                           QStringLiteral("Добавить новую организацию... (Ins)"), QKeySequence(Qt::Key_Insert));
    NewAction->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    EditAction = makeAction(this, "EditAction", QStringLiteral("Редактировать..."),
                            QStringLiteral("Редактировать данные организации... (F4)"), QKeySequence(Qt::Key_F2));
    EditAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    FindAction = makeAction(this, "FindAction", QStringLiteral("Поиск..."), QStringLiteral("Поиск организации... (Ctrl+F)"));
    // Find is hidden and has no handler connected below.
    FindAction->setVisible(false);
    RefreshAction = makeAction(this, "RefreshAction", QStringLiteral("Обновить"), QStringLiteral("Обновить данные (F5)"),
                               QKeySequence(Qt::Key_F5));
    RefreshAction->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ParamGridAction = makeAction(this, "ParamGridAction", QStringLiteral("Параметры таблицы"),
                                 QStringLiteral("Выбор доступных столбцов таблицы"));
    ParamGridAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    DeleteAction = makeAction(this, "DeleteAction", QStringLiteral("Удалить"), QStringLiteral("Удалить организацию"));
    DeleteAction->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->addAction(NewAction);
    ToolBar->addAction(EditAction);
    ToolBar->addAction(DeleteAction);
    ToolBar->addSeparator();
    ToolBar->addAction(FindAction);
    ToolBar->addSeparator();
    ToolBar->addAction(RefreshAction);
    ToolBar->addAction(ParamGridAction);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(OrgGrid, 1);

    connect(NewAction, &QAction::triggered, this, ui::Handler([this] { NewActionExecute(); }));
    connect(EditAction, &QAction::triggered, this, ui::Handler([this] { EditActionExecute(); }));
    connect(RefreshAction, &QAction::triggered, this, ui::Handler([this] { RefreshActionExecute(); }));
    connect(ParamGridAction, &QAction::triggered, this, ui::Handler([this] { ParamGridActionExecute(); }));
    connect(DeleteAction, &QAction::triggered, this, ui::Handler([this] { DeleteActionExecute(); }));
    connect(OrgGrid, &ui::DataGrid::doubleClicked, this, ui::Handler([this] { OrgGridDblClick(); }));
}

void TSelectOrgFrame::SaveData()
{
    // An inactive or empty list leaves OrgId unchanged.
    if (Query->active() && !Query->isEmpty())
        OrgId = int(Query->field(QStringLiteral("ORG_ID")).asInteger());
}

void TSelectOrgFrame::OpenQuery()
{
    try {
        QVariant current;
        // The current ORG_ID is remembered before closing, so the same organisation can be found
        // again after reopening.
        if (Query->active() && !Query->isEmpty())
            current = Query->field(QStringLiteral("ORG_ID")).value();
        // Committing the read transaction lets the reopened list include rows that were committed
        // in the meantime.
        if (SelTran->active())
            SelTran->commit();
        Query->close();
        Query->open();
        // If the remembered row has been deleted, locate fails and the row that opening leaves
        // current is kept.
        if (current.isValid() && !current.isNull())
            Query->locate(QStringLiteral("ORG_ID"), {current});
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e));
        throw;
    }
}

bool TSelectOrgFrame::LocateOrg(int orgId)
{
    // Returns false without searching when the list is not open.
    return Query->active() && Query->locate(QStringLiteral("ORG_ID"), {orgId});
}

void TSelectOrgFrame::QueryAfterOpen()
{
    TBaseFrame::QueryAfterOpen();
    // Edit and Delete are enabled only when the reopened list has rows.
    const bool rows = !Query->isEmpty();
    EditAction->setEnabled(rows);
    DeleteAction->setEnabled(rows);
}

// The inner scope destroys the editor before the list is reopened. An id of -1 asks the editor for
// a new record.
void TSelectOrgFrame::NewActionExecute()
{
    {
        auto form = CreateForm<TOrgEditForm>(window());
        form->SetId(-1);
        ui::ExecModal(form.get());
    }
    OpenQuery();
}

void TSelectOrgFrame::EditActionExecute()
{
    // With no row to edit, Edit behaves like New.
    if (!Query->active() || Query->isEmpty()) {
        NewActionExecute();
        return;
    }
    {
        auto form = CreateForm<TOrgEditForm>(window());
        form->SetId(int(Query->field(QStringLiteral("ORG_ID")).asInteger()));
        ui::ExecModal(form.get());
    }
    OpenQuery();
}

void TSelectOrgFrame::OrgGridDblClick()
{
    if (!Query->active() || Query->isEmpty()) {
        NewActionExecute();
        return;
    }
    // Only OrgId is set here; the window around the frame is not closed.
    SaveData();
}

void TSelectOrgFrame::ParamGridActionExecute()
{
    auto form = CreateForm<TGridParamForm>(this);
    form->SetColumns(OrgGrid);
    ui::ExecModal(form.get());
}

void TSelectOrgFrame::DeleteActionExecute()
{
    if (!Query->active() || Query->isEmpty())
        return;
    // The count is read on the read transaction, with the current row's ORG_ID as the parameter.
    CountQuery->close();
    CountQuery->setParam(QStringLiteral("ID"), Query->field(QStringLiteral("ORG_ID")).value());
    CountQuery->open();
    const db::Field& count = CountQuery->field(QStringLiteral("CNT"));
    // A null count is treated as no passports.
    const bool hasPassports = !count.isNull() && count.asInteger() > 0;
    const qlonglong n = count.asInteger();
    CountQuery->close();
    if (hasPassports) {
        const QString br = QStringLiteral("\n\r");
        ui::MessageBox(window(),
                       QStringLiteral("Внимание! На данную организацию заведено ") + br
                           + QStringLiteral("паспортов в количестве: ") + QString::number(n) + QStringLiteral(" шт.")
                           + br + QStringLiteral("Перед удалением организации удалите заведенные на нее паспорта"),
                       QStringLiteral("Внимание!"), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        return;
    }
    try {
        // On any exception, the update transaction is rolled back before the exception is
        // rethrown.
        DeleteRecord();
    } catch (...) {
        // Nothing of a refused delete stays pending.
        if (UpdTran->active())
            UpdTran->rollback();
        throw;
    }
}
