/*
 * Builds a fixed-size territory picker over one read-only TBL_OKTMO query, which feeds both the
 * tree and the grid. CreateFindTerrForm makes it and runs FormCreate, which raises the fonts and
 * opens the query. Each showing records TerritoryId. Ok copies the current row's ID into
 * TerritoryId, and Cancel restores the recorded value before closing.
 */
#include "FindTerrFormUnit.h"

#include "core/BaseEditFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataTree.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

// The territory order: rows without a key (those under the city) first, then the
// city 45, the region 46, the children and grandchildren of 46 and the other
// top-level rows, each by id.
const QString TFindTerrForm::TerritoryOrder = QStringLiteral(
    "order by\n"
    " case\n"
    "  when ID = 45 then '0'\n"
    "  when ID = 46 then '1'\n"
    "  when OWNER = 46 or OWNER in (select t.ID from TBL_OKTMO t where t.OWNER = 46) then '3' || ID\n"
    "  when OWNER is null then '4' || ID\n"
    " end nulls first, ID");

// CODE, the ID as text, is the tree key; a null OWNER becomes 0, so top-level rows match the
// tree's root value 0.
const QString TFindTerrForm::TerrSql = QStringLiteral(
    "select ID, cast(ID as varchar(15)) as CODE, NAME, coalesce(OWNER, 0) as OWNER\n"
    "from TBL_OKTMO\n") + TFindTerrForm::TerritoryOrder;

TFindTerrForm::TFindTerrForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FindTerrForm"));
    setWindowTitle(QStringLiteral("Выбор территории "));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(720, 480);

    SaveAction = new QAction(QStringLiteral("Ок"), this);
    SaveAction->setObjectName(QStringLiteral("SaveAction"));
    SaveAction->setToolTip(QStringLiteral("Сохранить данные"));
    SaveAction->setStatusTip(QStringLiteral("Сохранить данные"));
    SaveAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    SaveAction->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Added to the dialog itself, so Return, Enter and Esc act anywhere in the window.
    addAction(SaveAction);
    connect(SaveAction, &QAction::triggered, this, ui::Handler([this] { SaveActionExecute(); }));

    CancelAction = new QAction(QStringLiteral("Отмена"), this);
    CancelAction->setObjectName(QStringLiteral("CancelAction"));
    CancelAction->setToolTip(QStringLiteral("Закрыть форму без сохранения"));
    CancelAction->setStatusTip(QStringLiteral("Закрыть форму без сохранения"));
    CancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
    CancelAction->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    addAction(CancelAction);
    connect(CancelAction, &QAction::triggered, this, ui::Handler([this] { CancelActionExecute(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    InfoPanel = new QFrame(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setFixedHeight(20);
    layout->addWidget(InfoPanel);

    // Without the shared data module, the dataset gets no connection and no transaction.
    TerrQuery = new db::Dataset(Data ? Data->Db : nullptr, Data ? Data->SelectTran : nullptr, this);
    TerrQuery->setObjectName(QStringLiteral("TerrQuery"));
    TerrQuery->setSQL(TerrSql);
    TerrQuery->setReadOnly(true);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter, 1);

    TerrTreeView = new ui::DataTree(Splitter);
    TerrTreeView->setObjectName(QStringLiteral("TerrTreeView"));
    TerrTreeView->setFields(QStringLiteral("CODE"), QStringLiteral("OWNER"), QStringLiteral("NAME"));
    TerrTreeView->setRootValue(0);
    TerrTreeView->setDataset(TerrQuery);

    TerrGrid = new ui::DataGrid(Splitter);
    TerrGrid->setObjectName(QStringLiteral("TerrGrid"));
    ui::GridOptions options;
    options.readOnly = true;
    options.enterAsTab = false; // Enter chooses the row
    options.rowSelect = true;
    TerrGrid->setOptions(options);
    TerrGrid->setColumns({
        {.field = QStringLiteral("CODE"), .title = QStringLiteral("Код ОКТМО"), .width = 85},
        {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 266, .minWidth = 150},
    });
    TerrGrid->setDataset(TerrQuery);
    // Return and Enter trigger the same save as the Ок button and are reported as handled; for
    // other keys the handler returns false.
    TerrGrid->onKeyDown = [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        SaveAction->trigger();
        return true;
    };
    Splitter->addWidget(TerrTreeView);
    Splitter->addWidget(TerrGrid);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);

    Footer = new QWidget(this);
    Footer->setObjectName(QStringLiteral("Footer"));
    auto* footer = new QHBoxLayout(Footer);
    footer->setContentsMargins(6, 6, 6, 6);
    footer->addStretch(1);
    SaveBtn = new ui::ModalButton(QString(), ui::mrOk, Footer);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setAction(SaveAction);
    footer->addWidget(SaveBtn);
    CancelBtn = new ui::ModalButton(QString(), ui::mrCancel, Footer);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAction(CancelAction);
    footer->addWidget(CancelBtn);
    layout->addWidget(Footer);
}

void TFindTerrForm::FormCreate()
{
    // Recorded here as well, so a Cancel before any showing restores the value present at
    // creation.
    SavedTerritoryId = TerritoryId;
    if (FontInc > 0) {
        IncreaseFonts(findChildren<QWidget*>(), FontInc);
        // The grid, the tree and their children are raised a second time: with FontInc 2 they end
        // up 4 points larger, while the rest of the window is 2 points larger.
        QList<QWidget*> again{TerrGrid, TerrTreeView};
        again += TerrGrid->findChildren<QWidget*>();
        again += TerrTreeView->findChildren<QWidget*>();
        IncreaseFonts(again, FontInc);
    }
    // Opened last; a failure here ends the creation step, which the guard in CreateFindTerrForm
    // reports.
    TerrQuery->open();
}

void TFindTerrForm::showEvent(QShowEvent* e)
{
    // Cancel puts back the value from before this showing.
    SavedTerritoryId = TerritoryId;
    QDialog::showEvent(e);
}

void TFindTerrForm::SaveActionExecute()
{
    // With no open query, no current record or a null ID, TerritoryId stays as it was, yet the
    // window still closes with OK.
    if (TerrQuery->active() && TerrQuery->recNo() >= 0) {
        const db::Field& id = TerrQuery->field(QStringLiteral("ID"));
        if (!id.isNull())
            TerritoryId = int(id.asInteger());
    }
    ui::SetModalResult(this, ui::mrOk);
}

void TFindTerrForm::CancelActionExecute()
{
    // Restores the value recorded at the last showing, or at creation if the window was never
    // shown.
    TerritoryId = SavedTerritoryId;
    ui::SetModalResult(this, ui::mrCancel);
}

TFindTerrForm* CreateFindTerrForm(QWidget* owner)
{
    auto* form = new TFindTerrForm(owner);
    // The form is parented to owner, so Qt deletes it with the owner; the guard lets the pointer
    // be returned even when FormCreate fails.
    ui::Guard([form] { form->FormCreate(); });
    return form;
}
