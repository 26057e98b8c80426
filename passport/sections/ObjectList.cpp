/*
 * Shows a list of owner objects in a master grid and, beside it in a splitter, the indicator rows
 * of the selected object. Scrolling the list first posts any pending value, then reopens the rows
 * for the newly selected object. Creating, deleting and copying objects each run in UpdTran as one
 * statement batch that is committed or rolled back as a whole; batch_ stops the per-post commit
 * while they run. Export writes one TABLE per object with a CELL for every row and value column.
 * Import first re-creates the objects from the TABLE elements; each value then finds its object by
 * order and name through LocateImportedRow. Overlay cell editors sit on the calculated display
 * column and write POK_VAL.
 */
#include "ObjectList.h"

#include "passport/DisplayResolver.h"
#include "passport/PassportXml.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"

#include "platform/db/DbError.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/GridTexts.h"
#include "platform/ui/Dialogs.h"
#include "platform/xml/XmlDocument.h"

#include <QBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>

namespace {

const QString kAttention = QStringLiteral("Внимание!");
// POK_VAL is the stored value that the editors write; POK_VAL_CALC is the calculated text that the
// grid shows in its place.
const QString kValue = QStringLiteral("POK_VAL");
const QString kDisplay = QStringLiteral("POK_VAL_CALC");

// Sets a flag for the lifetime of the guard (restoring the old value).
auto holdFlag(bool& flag)
{
    // The guard captures the flag by reference, so the flag must outlive the guard. Nested holds
    // restore in reverse order: an inner hold taken while the flag is already true leaves it true
    // when the inner guard ends.
    const bool old = flag;
    flag = true;
    return qScopeGuard([&flag, old] { flag = old; });
}

} // namespace

TObjectListFrame::TObjectListFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
}

TObjectListFrame::~TObjectListFrame()
{
    // The handlers reach members that are gone once the base class frees the components.
    if (MasterQuery) {
        MasterQuery->afterOpen = nullptr;
        MasterQuery->beforeScroll = nullptr;
        MasterQuery->afterScroll = nullptr;
        MasterQuery->beforePost = nullptr;
    }
    // Query is cleared without a check, so it must exist for the whole life of the frame.
    Query->afterPost = nullptr;
    if (MasterGrid) {
        MasterGrid->disconnect(this);
        MasterGrid->onKeyDown = nullptr;
    }
    // CellEditors is deleted in the derived destructor, which runs before the base class
    // destructor frees the components.
    delete CellEditors;
    CellEditors = nullptr;
}

// The row table's columns. <SectionName>_ID keys a row and OwnerKey ties it to its object.
// CloneData copies every column except those two keys and PASSPORT_ID.
QStringList TObjectListFrame::TableColumns() const
{
    return {SectionName + QStringLiteral("_ID"), policy_.OwnerKey, QStringLiteral("POK_NAME"), QStringLiteral("NUM_ROW"),
            QStringLiteral("PASSPORT_ID"), kValue, QStringLiteral("ORDR"), QStringLiteral("FIXED"),
            QStringLiteral("POK_VERSION"), QStringLiteral("TABLE_VERSION")};
}

// Creates MasterQuery, MasterGrid, the splitter, ValEdit and CellEditors, which most other methods
// dereference unchecked, so it must run before them; AddLookup and AddCellEditor need CellEditors
// too.
void TObjectListFrame::SetUpObjectList(const ObjectListPolicy& policy, SectionLayout layout)
{
    policy_ = policy;
    ui::GridColumn value = ValueColumn(kDisplay, policy.ValueWidth);
    value.readOnly = true; // a calculated text: the editors write the value
    layout.Columns = {FixedColumn(), NameColumn(), NumRowColumn(), value};
    layout.OwnerTable = policy.OwnerTable;
    layout.OwnerKey = policy.OwnerKey;
    layout.OwnerGenerator = policy.OwnerGenerator;
    // SectionName must be set before TableColumns and the query SQL are built, because both derive
    // the key column name from it.
    SetSectionName(SectionNameOf(QString::fromLatin1(metaObject()->className())));
    layout.TableColumns = TableColumns();
    SetUpSection(layout);

    // The selected object's rows, each with the first cell's dictionary code of its indicator.
    Query->setSQL(DisplayResolver::SectionQuerySql(SectionName, TableColumns(), policy.OwnerKey, policy.OwnerParam));
    // The display text is a calculated field, which DisplayResolver fills once it is bound below.
    Query->addCalculatedField(kDisplay, db::FieldType::String, 255);
    // Every posted value is committed at once, so that the rows of an object read
    // again (another object selected and back) show it.
    Query->afterPost = [this](db::Dataset&) {
        // Create, delete and clone hold batch_ and commit themselves. commitRetaining keeps
        // UpdTran open for the next edit.
        if (!batch_ && UpdTran->active())
            UpdTran->commitRetaining();
    };
    AddAction->setEnabled(true);
    DellAction->setEnabled(true);

    Display = new DisplayResolver(this);
    Display->bind(Query, kDisplay);

    // The list of objects.
    MasterQuery = new db::Dataset(Query->database(), Data ? Data->SelectTran : nullptr, this);
    MasterQuery->setObjectName(QStringLiteral("MasterQuery"));
    // Read in the data module's transaction, it keeps its statement itself, so
    // that the statement goes with the frame.
    MasterQuery->setKeepPrepared(true);
    // :ID is the passport. Ordering by ORDR and then the key keeps objects with equal orders in a
    // stable order.
    MasterQuery->setSQL(QStringLiteral("select %1, %2, ORDR, PASSPORT_ID from %3 where PASSPORT_ID = :ID order by ORDR, %1")
                            .arg(policy.OwnerKey, policy.OwnerName, policy.OwnerTable));
    MasterUpdSQL = new db::UpdateSql(this);
    MasterUpdSQL->setObjectName(QStringLiteral("MasterUpdSQL"));
    // The list's name edits go through the same write transaction as the rows, so SaveData can
    // post a pending name together with them.
    MasterUpdSQL->setTransaction(UpdTran);
    MasterUpdSQL->setGenerator(policy.OwnerKey, policy.OwnerGenerator);
    MasterUpdSQL->insertSQL = QStringLiteral("insert into %3 (%1, %2, ORDR, PASSPORT_ID) values (:%1, :%2, :ORDR, :PASSPORT_ID)")
                                  .arg(policy.OwnerKey, policy.OwnerName, policy.OwnerTable);
    MasterUpdSQL->modifySQL = QStringLiteral("update %3 set %2 = :%2, ORDR = :ORDR, PASSPORT_ID = :PASSPORT_ID where %1 = :OLD_%1")
                                  .arg(policy.OwnerKey, policy.OwnerName, policy.OwnerTable);
    MasterUpdSQL->deleteSQL = QStringLiteral("delete from %2 where %1 = :OLD_%1").arg(policy.OwnerKey, policy.OwnerTable);
    MasterQuery->setUpdateObject(MasterUpdSQL);
    // Only the first object of a freshly opened list is remembered; Open resets lastObjectId_ to 0
    // so that a new passport takes its own first object.
    MasterQuery->afterOpen = [this](db::Dataset& ds) {
        if (lastObjectId_ <= 0 && !ds.isEmpty())
            lastObjectId_ = ds.field(policy_.OwnerKey).asInteger();
    };
    // A value typed into the grid goes to its object before another one is shown;
    // a refused value keeps the object selected.
    MasterQuery->beforeScroll = [this](db::Dataset&) {
        // While the frame closes and reopens the list itself, listReopening_ keeps these scroll
        // handlers from posting values and reopening rows.
        if (!listReopening_)
            PostPendingValue();
    };
    MasterQuery->afterScroll = [this](db::Dataset&) { MasterAfterScroll(); };
    MasterQuery->beforePost = [this](db::Dataset&) { MasterBeforePost(); };

    MasterGrid = new ui::DataGrid(this);
    MasterGrid->setObjectName(QStringLiteral("MasterGrid"));
    ui::GridOptions options;
    options.tabs = true;
    options.enterAsTab = policy.ListEnterAsTab;
    options.fitColumns = true;
    options.findDialog = true;
    options.rowHeightFollowsText = true;
    MasterGrid->setOptions(options);
    MasterGrid->setDataset(MasterQuery);
    MasterGrid->setColumns({{.field = policy.OwnerKey, .visible = false},
                            {.field = policy.OwnerName, .title = policy.NameTitle, .width = policy.NameWidth,
                             .toolTips = true, .wordWrap = true}});
    MasterGrid->setContextMenu(PopupMenu);
    // Tab, Return and Enter in the list move into the rows grid instead of to the next list
    // column. Returning true swallows the key.
    MasterGrid->onKeyDown = [this](QKeyEvent* e) {
        if (e->type() == QEvent::KeyPress
            && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            ui::Handler([this] { FocusGrid(); })();
            return true;
        }
        return false;
    };
    // Leaving the list posts its pending name. A TSaveError from that write is shown to the user
    // here rather than passed on.
    connect(MasterGrid, &ui::DataGrid::exited, this, ui::Handler([this] {
                try {
                    PostPendingName();
                } catch (const TSaveError& e) {
                    ShowSaveError(DialogParent(), e);
                }
            }));

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    // DataGrid is taken out of the frame's box layout and put into the splitter to the right of
    // the list. Only the splitter goes back into the layout, with stretch 1.
    if (auto* box = qobject_cast<QBoxLayout*>(QWidget::layout()))
        box->removeWidget(DataGrid);
    Splitter->addWidget(MasterGrid);
    Splitter->addWidget(DataGrid);
    // The rows grid takes the extra width when the frame grows; the list starts at ListWidth.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({policy.ListWidth, 600});
    if (auto* box = qobject_cast<QBoxLayout*>(QWidget::layout()))
        box->addWidget(Splitter, 1);

    // The editors over the value column.
    ValEdit = new ui::DbEdit(this);
    ValEdit->setObjectName(QStringLiteral("ValEdit"));
    // A stored number is edited with the user's decimal separator, as the grid shows it.
    ValEdit->displayText = ui::localeNumberText;
    ValEdit->setField(Query, kValue);
    // Editors are at least 21 pixels high and as wide as the value column.
    ValEdit->resize(policy.ValueWidth, qMax(21, ValEdit->sizeHint().height()));
    ValEdit->installEventFilter(this);
    CellEditors = new ui::CellEditorHost(DataGrid, kDisplay, this);
    CellEditors->setObjectName(QStringLiteral("CellEditors"));
    CellEditors->addEditor(ValEdit);
    // The host asks, for each row, which editor to show; a null result leaves that row without an
    // editor.
    CellEditors->editorFor = [this](int row) { return EditorForRow(row); };
}

// Adds a dictionary combo that lists the ID and NAME of list and writes the chosen ID to POK_VAL.
// Only dropDownRows > 0 replaces the combo's default number of rows.
ui::DbLookupCombo* TObjectListFrame::AddLookup(const QString& name, db::Dataset* list, int dropDownRows)
{
    auto* lookup = new ui::DbLookupCombo(this);
    lookup->setObjectName(name);
    lookup->setListSource(list, QStringLiteral("ID"), QStringLiteral("NAME"));
    if (dropDownRows > 0)
        lookup->setDropDownRows(dropDownRows);
    lookup->setField(Query, kValue);
    lookup->setDropDownOnTyping(true);
    lookup->resize(policy_.ValueWidth, qMax(21, lookup->sizeHint().height()));
    CellEditors->addEditor(lookup);
    return lookup;
}

void TObjectListFrame::AddCellEditor(QWidget* editor)
{
    CellEditors->addEditor(editor);
}

// ---------------------------------------------------------------- the list

qint64 TObjectListFrame::SelectedObjectId() const
{
    // 0 stands for "no object" throughout: OpenRows binds it as the owner, and ReopenList does not
    // try to locate it.
    if (!MasterQuery || !MasterQuery->active() || MasterQuery->isEmpty())
        return 0;
    return MasterQuery->field(policy_.OwnerKey).asInteger();
}

int TObjectListFrame::NextObjectOrdr() const
{
    // Read in UpdTran so that objects written there but not yet seen by the list still count. No
    // objects gives 0; orders 0 and 3 give 4.
    const QVariant largest = db::selectValue(Query->database(), UpdTran,
                                             QStringLiteral("select max(ORDR) from %1 where PASSPORT_ID = :ID").arg(policy_.OwnerTable),
                                             {{QStringLiteral("ID"), Id}});
    return largest.isNull() ? 0 : largest.toInt() + 1;
}

void TObjectListFrame::MasterAfterScroll()
{
    if (listReopening_)
        return;
    OpenRows();
    // During an import or export (xmlInProgress_), or while the grid is hidden, the focus stays
    // where it is.
    if (!xmlInProgress_ && DataGrid->isVisible())
        DataGrid->view()->setFocus(Qt::OtherFocusReason);
}

void TObjectListFrame::MasterBeforePost()
{
    // A name of only spaces counts as empty.
    if (!MasterQuery->field(policy_.OwnerName).asString().trimmed().isEmpty())
        return;
    ui::MessageBox(DialogParent(), policy_.EmptyNameMessage, kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
    MasterGrid->view()->setFocus(Qt::OtherFocusReason);
    MasterGrid->setSelectedField(policy_.OwnerName);
    // SilentAbort cancels the post without a further message and leaves the list in edit state
    // with the name column focused.
    throw db::SilentAbort();
}

void TObjectListFrame::PostPendingName()
{
    if (!MasterQuery->active() || MasterQuery->state() == db::DataState::Browse)
        return;
    // An appended or edited list row that was never changed is cancelled, so it never triggers the
    // empty-name message.
    if (!MasterQuery->modified()) {
        MasterQuery->cancel();
        return;
    }
    // An empty name stops here with the silent abort; the list stays in edit state.
    WriteAndCommitUpd([this] { MasterQuery->post(); });
}

void TObjectListFrame::FocusGrid()
{
    PostPendingName();
    DataGrid->view()->setFocus(Qt::TabFocusReason);
    DataGrid->setSelectedField(kDisplay);
}

void TObjectListFrame::PostPendingValue()
{
    // The open editor's text goes to its row first (a refused text stops here with the silent abort).
    HideCellEditors();
    // PostPending posts the rows grid's pending edit through the base class.
    PostPending();
}

void TObjectListFrame::OpenRows()
{
    // The rows query takes the selected object's key, or 0 when nothing is selected.
    Query->setParam(policy_.OwnerParam, SelectedObjectId());
    TFRGridBaseFrame::OpenQuery();
    Query->first();
}

// listReopening_ is held only while the list itself is reopened. OpenRows runs once, after the
// guard ends, for whatever object ends up selected.
void TObjectListFrame::ReopenList(qint64 selectId)
{
    {
        const auto quiet = holdFlag(listReopening_);
        const int row = MasterQuery->active() ? MasterQuery->recNo() : 0;
        MasterQuery->close();
        MasterQuery->setParam(QStringLiteral("ID"), Id);
        MasterQuery->open();
        // When the object is gone, the same position is kept within bounds. If the third object
        // (row 2) was deleted and two remain, qBound(0, 2, 1) selects row 1, the new last object.
        if (selectId <= 0 || !MasterQuery->locate(policy_.OwnerKey, {selectId})) {
            // The object is gone: its neighbour.
            if (!MasterQuery->isEmpty())
                MasterQuery->setRecNo(qBound(0, row, MasterQuery->recordCount() - 1));
        }
    }
    OpenRows();
}

// ---------------------------------------------------------------- operations

void TObjectListFrame::Open(int passportId)
{
    // On any exception Id goes back to the previous passport and the exception goes no further.
    const int oldId = Id;
    try {
        Id = passportId;
        {
            // The list is closed under the guard so that closing it does not post or reopen rows;
            // OpenQuery reopens it for the new passport.
            const auto quiet = holdFlag(listReopening_);
            MasterQuery->close();
            MasterQuery->setParam(QStringLiteral("ID"), Id);
        }
        lastObjectId_ = 0;
        // The owner parameter is reset to 0 until OpenQuery binds the selected object of the new
        // passport.
        Query->setParam(policy_.OwnerParam, 0);
        OpenQuery();
        Init();
        // -1 stands for no passport; any other passport gets an open write transaction.
        if (passportId != -1 && !UpdTran->active())
            UpdTran->start();
    } catch (...) {
        Id = oldId;
    }
}

void TObjectListFrame::OpenQuery()
{
    // The list is opened only when it is closed. A failure is logged and rethrown; OpenRows always
    // runs after a successful open.
    if (!MasterQuery->active()) {
        try {
            const auto quiet = holdFlag(listReopening_);
            MasterQuery->setParam(QStringLiteral("ID"), Id);
            MasterQuery->open();
        } catch (const std::exception& e) {
            WriteLog(ui::ExceptionText(e));
            throw;
        }
    }
    OpenRows();
}

void TObjectListFrame::ExecInUpd(const QString& sql, const QVariantMap& params)
{
    // The statement runs in UpdTran and is freed when the function returns; it commits nothing
    // itself.
    db::Dataset st(Query->database(), UpdTran);
    st.setSQL(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        st.setParam(it.key(), it.value());
    st.execSQL();
}

// Creates an object and its indicator rows in one committed transaction and returns the object's
// new key. batch_ keeps afterPost from committing in the middle of it.
qint64 TObjectListFrame::CreateObject(const QString& name, int ordr)
{
    const auto batch = holdFlag(batch_);
    try {
        UpdTran->ensureStarted();
        // The key is drawn from the owner generator first, so that the row insert below can refer
        // to it.
        const qint64 key = db::selectValue(Query->database(), UpdTran,
                                           QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(policy_.OwnerGenerator))
                               .toLongLong();
        ExecInUpd(QStringLiteral("insert into %1 (%2, PASSPORT_ID, %3, ORDR) values (:KEY, :ID, :NAME, :ORDR)")
                      .arg(policy_.OwnerTable, policy_.OwnerKey, policy_.OwnerName),
                  {{QStringLiteral("KEY"), key}, {QStringLiteral("ID"), Id}, {QStringLiteral("NAME"), name},
                   {QStringLiteral("ORDR"), ordr}});
        // One row per indicator of the section, in the same transaction.
        QVariantMap params{{QStringLiteral("ID"), Id}, {QStringLiteral("OWNER"), key},
                           {QStringLiteral("NAME_SYS"), MetaSectionName()}};
        // META_TABLE is bound only when the section has a nonzero metadata table version.
        if (MetaTableVersion() != 0)
            params.insert(QStringLiteral("META_TABLE"), MetaTableVersion());
        // The rows come from tbl_pok through the section's metadata tables: name, number, order,
        // fixed flag and versions. POK_VAL is not inserted, so every new row starts without a
        // value.
        ExecInUpd(QStringLiteral("insert into %1 (PASSPORT_ID, %2, POK_NAME, NUM_ROW, ORDR, FIXED, POK_VERSION, TABLE_VERSION) "
                                 "select cast(:ID as bigint), cast(:OWNER as bigint), p.NAME, p.STR_NUM, p.\"ORDER\", p.TITLE, "
                                 "p.\"VERSION\", p.TABLE_VER from tbl_pok p "
                                 "join tbl_razdel_tables t on t.table_version = p.table_ver "
                                 "join tbl_razdel r on r.razdel_ver = t.razdel_ver where ")
                          .arg(SectionName, policy_.OwnerKey)
                      + MetaCondition(),
                  params);
        UpdTran->commit();
        return key;
    } catch (const db::EngineError& e) {
        // Nothing of the object stays: neither the object nor a part of its rows.
        WriteLog(e.message());
        if (UpdTran->active())
            UpdTran->rollback();
        // The engine error is rethrown as a save failure, for callers that catch TSaveError.
        throw SaveFailure(e);
    }
}

void TObjectListFrame::FillMissingRows()
{
    // Ids of -1 and below stand for no passport, and nothing is appended.
    if (Id <= -1)
        return;
    PostPendingName();
    // The new object takes NewName and the order after the last one, and is remembered so the list
    // can select it.
    lastObjectId_ = CreateObject(policy_.NewName, NextObjectOrdr());
}

void TObjectListFrame::AddActionExecute()
{
    // A refused pending value ends Add here through the silent abort, before anything is created.
    if (Id <= -1)
        return;
    PostPendingValue();
    try {
        FillMissingRows();
    } catch (const TSaveError& e) {
        // On failure the list is reopened on the object that was selected before; on success, on
        // the new object.
        ShowSaveError(DialogParent(), e);
        ReopenList(SelectedObjectId());
        return;
    }
    ReopenList(lastObjectId_);
}

void TObjectListFrame::DellActionExecute()
{
    if (!MasterQuery->active() || MasterQuery->isEmpty())
        return;
    const QString name = MasterQuery->field(policy_.OwnerName).asString();
    if (ui::MessageBox(DialogParent(), QStringLiteral("Вы действительно хотите удалить \"%1\"").arg(name), kAttention,
                       ui::MsgIcon::Warning, ui::MsgButtons::OkCancel)
        != ui::mrOk)
        return;
    // What was typed for the object goes with it.
    if (CellEditors)
        CellEditors->hideEditors();
    // Both pending edits are dropped rather than posted, because what was typed belongs to the
    // object being deleted.
    if (Query->active() && Query->state() != db::DataState::Browse)
        Query->cancel();
    if (MasterQuery->state() != db::DataState::Browse)
        MasterQuery->cancel();
    // Read after the cancels, so that an appended but unsaved list row gives way to the stored
    // object beneath it.
    const qint64 key = SelectedObjectId();
    {
        const auto batch = holdFlag(batch_);
        try {
            UpdTran->ensureStarted();
            // The object's rows are deleted before the object itself, both in one transaction.
            // DeleteRowsSql receives the passport and the object key.
            ExecInUpd(policy_.DeleteRowsSql, {{QStringLiteral("ID"), Id}, {policy_.OwnerParam, key}});
            ExecInUpd(QStringLiteral("delete from %1 where %2 = :KEY").arg(policy_.OwnerTable, policy_.OwnerKey),
                      {{QStringLiteral("KEY"), key}});
            UpdTran->commit();
        } catch (const db::EngineError& e) {
            WriteLog(e.message());
            if (UpdTran->active())
                UpdTran->rollback();
            ShowSaveError(DialogParent(), SaveFailure(e));
            return;
        }
    }
    // A remembered object that was just deleted is forgotten.
    if (lastObjectId_ == key)
        lastObjectId_ = 0;
    // With 0 nothing is located, so the neighbour at the same position is selected.
    ReopenList(0);
}

void TObjectListFrame::RefreshActionExecute()
{
    if (!policy_.RefreshReloadsList) {
        TFRGridBaseFrame::RefreshActionExecute();
        return;
    }
    PostPendingValue();
    PostPendingName();
    // The current row is restored by position. Row 4 comes back if the object still has at least
    // five rows; otherwise the position set when the rows opened stays.
    const int row = Query->active() ? Query->recNo() : -1;
    ReopenList(SelectedObjectId());
    if (row >= 0 && row < Query->recordCount())
        Query->setRecNo(row);
}

void TObjectListFrame::SaveData()
{
    // The list's pending name goes into the save's one write transaction with the
    // rows: a refused name fails the save as a refused value does (reported, the
    // typed name kept in the list, nothing committed).
    if (MasterQuery->active() && MasterQuery->state() != db::DataState::Browse) {
        if (!MasterQuery->modified()) {
            MasterQuery->cancel();
        } else {
            try {
                UpdTran->ensureStarted();
                // The pending name is posted in the transaction that the base SaveData goes on to
                // use for the rows.
                MasterQuery->post();
            } catch (const db::EngineError& e) {
                WriteFailed(e);
            }
        }
    }
    TFRGridBaseFrame::SaveData();
}

void TObjectListFrame::CloneData(int newPassportId)
{
    PostPendingValue();
    PostPendingName();
    // Clone commits once for every object; batch_ keeps the afterPost commit out of it.
    const auto batch = holdFlag(batch_);
    try {
        UpdTran->ensureStarted();
        // Every object of the passport with every row, read in the writing
        // transaction: the list's and the grid's positions do not matter.
        db::Dataset owners(Query->database(), UpdTran);
        // Every owner column except the key and PASSPORT_ID is copied, whatever columns the owner
        // table has.
        owners.setSQL(QStringLiteral("select * from %1 where PASSPORT_ID = :ID order by ORDR, %2").arg(policy_.OwnerTable, policy_.OwnerKey));
        owners.setParam(QStringLiteral("ID"), Id);
        owners.open();
        QStringList ownerColumns, ownerParams;
        for (int i = 0; i < owners.fieldCount(); ++i) {
            const QString c = owners.field(i).name();
            if (c != policy_.OwnerKey && c != QLatin1String("PASSPORT_ID")) {
                ownerColumns << c;
                ownerParams << QLatin1Char(':') + c;
            }
        }
        QStringList rowColumns;
        for (const QString& c : TableColumns())
            if (c != SectionName + QStringLiteral("_ID") && c != QLatin1String("PASSPORT_ID") && c != policy_.OwnerKey)
                rowColumns << c;
        const QString insertOwner = QStringLiteral("insert into %1 (%2, PASSPORT_ID, %3) values (:NEW_KEY, :NEW_ID, %4)")
                                        .arg(policy_.OwnerTable, policy_.OwnerKey, ownerColumns.join(QStringLiteral(", ")),
                                             ownerParams.join(QStringLiteral(", ")));
        // Each object's rows are copied by insert-select under the new passport and the new object
        // key, keeping every other row column as it is.
        const QString copyRows = QStringLiteral("insert into %1 (PASSPORT_ID, %2, %3) select cast(:NEW_ID as bigint), "
                                                "cast(:NEW_KEY as bigint), %3 from %1 where PASSPORT_ID = :ID and %2 = :OLD_KEY "
                                                "order by ORDR, %1_ID")
                                     .arg(SectionName, policy_.OwnerKey, rowColumns.join(QStringLiteral(", ")));
        // Every owner is read into copies, and the dataset is closed, before the first insert.
        QList<QVariantMap> copies;
        for (owners.first(); !owners.eof(); owners.next()) {
            QVariantMap p{{QStringLiteral("NEW_ID"), newPassportId}, {QStringLiteral("OLD_KEY"), owners.field(policy_.OwnerKey).value()}};
            for (const QString& c : ownerColumns)
                p.insert(c, owners.field(c).value());
            copies << p;
        }
        owners.close();
        // p is taken by value, so adding NEW_KEY does not change copies.
        for (QVariantMap p : copies) {
            const QVariant newKey = db::selectValue(Query->database(), UpdTran,
                                                    QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(policy_.OwnerGenerator));
            p.insert(QStringLiteral("NEW_KEY"), newKey);
            QVariantMap ownerParamsMap = p;
            // insertOwner has no :OLD_KEY parameter; the old key is needed only to select the rows
            // to copy.
            ownerParamsMap.remove(QStringLiteral("OLD_KEY"));
            ExecInUpd(insertOwner, ownerParamsMap);
            ExecInUpd(copyRows, {{QStringLiteral("NEW_ID"), newPassportId}, {QStringLiteral("NEW_KEY"), newKey},
                                 {QStringLiteral("ID"), Id}, {QStringLiteral("OLD_KEY"), p.value(QStringLiteral("OLD_KEY"))}});
        }
        UpdTran->commit();
    } catch (const db::EngineError& e) {
        // No half copy is kept; the caller logs and goes on.
        if (UpdTran->active())
            UpdTran->rollback();
        // Rethrown as TSaveError so the caller can log it and go on.
        throw TSaveError(e);
    }
}

// ---------------------------------------------------------------- exchange file

QString TObjectListFrame::ExportedValue(const db::Dataset& rows, int row, const QString& field) const
{
    // A missing field, a null value or an invalid value all export as empty text.
    const db::Field* f = rows.findField(field);
    if (!f)
        return {};
    const QVariant v = rows.rowValue(row, f->index());
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

void TObjectListFrame::ExportXml()
{
    // Export needs the exchange document's POK value node and table node to have been created
    // first.
    if (!PokValNode || !TableExNode)
        throw AppError(QStringLiteral("The exchange document is not being written"));
    // xmlInProgress_ keeps MasterAfterScroll from moving the focus while the export posts pending
    // edits.
    const auto busy = holdFlag(xmlInProgress_);
    PostPendingValue();
    PostPendingName();

    // The value columns by "ORDER" and the section's cells by indicator and column.
    const QHash<int, qlonglong> columnOf = ValueColumnsByOrder();
    const QHash<QPair<qlonglong, qlonglong>, ExchangeCell> cellOf = ExchangeCellsByIndicatorAndColumn();

    // Every row of the passport at once, grouped by object.
    db::Dataset rows(Query->database(), Query->transaction());
    rows.setSQL(QStringLiteral("select * from %1 where PASSPORT_ID = :ID order by %2, ORDR, %1_ID").arg(SectionName, policy_.OwnerKey));
    rows.setParam(QStringLiteral("ID"), Id);
    rows.open();
    QHash<qlonglong, QList<int>> rowsOf;
    const int ownerOfRow = rows.field(policy_.OwnerKey).index();
    for (int r = 0; r < rows.recordCount(); ++r)
        rowsOf[rows.rowValue(r, ownerOfRow).toLongLong()] << r;
    const int pokIndex = rows.field(QStringLiteral("POK_VERSION")).index();
    const int tableIndex = rows.field(QStringLiteral("TABLE_VERSION")).index();

    db::Dataset owners(Query->database(), Query->transaction());
    owners.setSQL(QStringLiteral("select %1, %2 from %3 where PASSPORT_ID = :ID order by ORDR, %1")
                      .arg(policy_.OwnerKey, policy_.OwnerName, policy_.OwnerTable));
    owners.setParam(QStringLiteral("ID"), Id);
    owners.open();
    int ord = 0;
    // ord counts objects from 0 in list order; the file's ORD is what import compares with ORDR.
    for (owners.first(); !owners.eof(); owners.next(), ++ord) {
        // Each object gets a fresh TABLE_EX id, which every CELL of that object refers to.
        const qlonglong tableId = db::selectValue(Query->database(), UpdTran,
                                                  QStringLiteral("SELECT GEN_ID(GEN_TABLE_EX_ID, 1) as ID FROM RDB$DATABASE"))
                                      .toLongLong();
        const QList<int> own = rowsOf.value(owners.field(0).asInteger());
        // The table version is taken from the object's first row. An object with no rows gets an
        // empty TABLE_VERSION, and ImportTables skips any TABLE whose version is not a number.
        const int tableVersion = own.isEmpty() ? 0 : rows.rowValue(own.first(), tableIndex).toInt();
        xml::Node* table = AddTableElement(TableExNode, tableId, owners.field(1).asString(), tableVersion, ord);
        if (own.isEmpty())
            table->firstElement(QStringLiteral("TABLE_VERSION"))->setText(QString());
        for (int r : own) {
            const qlonglong pok = rows.rowValue(r, pokIndex).toLongLong();
            // Only the grid's value columns are exported, and none when FirstValueColumn is 0 or
            // less.
            for (int position = FirstValueColumn; FirstValueColumn > 0 && position < DataGrid->columnCount(); ++position) {
                ExchangeCell c;
                // Grid positions map to column orders. With FirstValueColumn 4, position 5 is
                // order 1.
                const auto column = columnOf.constFind(position - FirstValueColumn);
                if (column != columnOf.constEnd())
                    c = cellOf.value({pok, column.value()});
                // An object's rows are not added rows, so AdditPok is always "0".
                c.AdditPok = QStringLiteral("0");
                c.TableEx = QString::number(tableId);
                c.Val = ExportedValue(rows, r, StoredFieldOf(position));
                AddCellElement(PokValNode, c);
            }
        }
    }
    owners.close();
    rows.close();
}

void TObjectListFrame::ImportTables(const xml::Node* tableEx)
{
    if (!tableEx || Id <= -1)
        return;
    const auto busy = holdFlag(xmlInProgress_);
    // xmlInProgress_ keeps the focus still while objects are made; the pending name is posted
    // before the first one.
    PostPendingName();
    // The list is read again only after an object of this section was made (or
    // refused): a file without one changes nothing here.
    bool tried = false;
    for (const xml::Node* table : tableEx->elements()) {
        if (table->name() != QLatin1String("TABLE"))
            continue;
        const auto text = [table](const char* name) {
            const xml::Node* n = table->firstElement(QLatin1String(name));
            return n ? n->text() : QString();
        };
        const QString name = text("TABLE_NAME");
        bool ok = false;
        const int version = text("TABLE_VERSION").trimmed().toInt(&ok);
        if (!ok) {
            // An object exported without rows, or a damaged element: the others still come.
            WriteLog(QStringLiteral("%1: TABLE \"%2\" skipped, its TABLE_VERSION \"%3\" is no number")
                         .arg(SectionName, name, text("TABLE_VERSION")));
            continue;
        }
        // Only TABLE elements of this section's table version become objects.
        if (version != policy_.TableVersion)
            continue; // another section's object
        const int ord = text("ORD").trimmed().toInt(&ok);
        if (!ok) {
            WriteLog(QStringLiteral("%1: TABLE \"%2\" skipped, its ORD \"%3\" is no number").arg(SectionName, name, text("ORD")));
            continue;
        }
        tried = true;
        try {
            // Each created object is committed on its own, so a refused one does not undo the ones
            // made before it.
            lastObjectId_ = CreateObject(name, ord);
        } catch (const std::exception& e) {
            RefuseImported(e); // logged, and named at the end of the import
        }
    }
    if (tried)
        ReopenList(SelectedObjectId());
}

// The TABLE's name and ORD are kept for LocateImportedRow, which the base import calls to find the
// value's row.
void TObjectListFrame::ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                                 const QString& additPokName, const QString& tableName, int tableOrd)
{
    const auto busy = holdFlag(xmlInProgress_);
    importName_ = tableName;
    importOrd_ = tableOrd;
    TFRGridBaseFrame::ImportXml(value, tableVersion, pokVersion, columnOrder, additOrd, additPokName, tableName, tableOrd);
}

// Only pokVersion is used here; the object is chosen by the TABLE's order and name from ImportXml.
bool TObjectListFrame::LocateImportedRow(int pokVersion, int, int, const QString&)
{
    if (!MasterQuery->active() || MasterQuery->isEmpty())
        return false;
    const int nameIndex = MasterQuery->field(policy_.OwnerName).index();
    const int ordrIndex = MasterQuery->field(QStringLiteral("ORDR")).index();
    // A match needs a non-null ORDR equal to the file's ORD and a name equal to the file's name,
    // ignoring case.
    const auto matches = [&](int row) {
        const QVariant ordr = MasterQuery->rowValue(row, ordrIndex);
        return !ordr.isNull() && ordr.toInt() == importOrd_
               && MasterQuery->rowValue(row, nameIndex).toString().compare(importName_, Qt::CaseInsensitive) == 0;
    };
    // The current object is tried first, so the consecutive cells of one object need no scan.
    if (!matches(MasterQuery->recNo())) {
        int found = -1;
        for (int row = 0; row < MasterQuery->recordCount() && found < 0; ++row)
            if (matches(row))
                found = row;
        if (found < 0)
            return false;
        // Moving the list fires its scroll handlers: the pending value is posted and the rows of
        // the found object are opened.
        MasterQuery->setRecNo(found);
    }
    return Query->locate(QStringLiteral("POK_VERSION"), {pokVersion});
}

// ---------------------------------------------------------------- cells

int TObjectListFrame::CurrentInt(const QString& field) const
{
    // -1 when the field does not exist, the rows are closed or empty, or the value is null.
    const db::Field* f = Query->findField(field);
    if (!f || !Query->active() || Query->isEmpty() || f->isNull())
        return -1;
    return int(f->asInteger());
}

// By default, every row that takes a value is edited with ValEdit, whatever its order.
QWidget* TObjectListFrame::EditorForOrdr(int) const
{
    return ValEdit;
}

bool TObjectListFrame::ValEditAccepts(const QString&) const
{
    return true;
}

void TObjectListFrame::CheckRowBeforePost() {}

// Rows that take no value get no editor.
QWidget* TObjectListFrame::EditorForRow(int row) const
{
    return RowTakesValue(row) ? EditorForOrdr(RowOrdr(row)) : nullptr;
}

// A printable key typed into ValEdit that ValEditAccepts refuses is swallowed, so it never reaches
// the editor.
bool TObjectListFrame::eventFilter(QObject* watched, QEvent* e)
{
    // Control characters pass the filter here.
    if (const QKeyEvent* ke = PlainKeyPressInto(ValEdit, watched, e))
        if (!ke->text().isEmpty() && ke->text().at(0).category() != QChar::Other_Control && !ValEditAccepts(ke->text()))
            return true;
    return TFRGridBaseFrame::eventFilter(watched, e);
}

void TObjectListFrame::HideCellEditors()
{
    // Typed text goes to its own row before the cursor leaves it.
    HideOverlayEditors(CellEditors);
}

void TObjectListFrame::DataGridDrawColumnCell(ui::DrawCellArgs& args)
{
    TFRGridBaseFrame::DataGridDrawColumnCell(args);
    // The editor host hears of painted cells only while the rows are open and not empty.
    if (CellEditors && Query->active() && !Query->isEmpty())
        CellEditors->cellPainted(args);
}

void TObjectListFrame::DataGridKeyDown(QKeyEvent* event, bool& swallow)
{
    // The editor host sees the key before the base handler does.
    if (CellEditors)
        CellEditors->keyDown(event);
    TFRGridBaseFrame::DataGridKeyDown(event, swallow);
}

void TObjectListFrame::DataGridGetCellParams(ui::CellParams& params)
{
    TFRGridBaseFrame::DataGridGetCellParams(params);
    // Colour rules apply only to the display column, and only when the policy has checks.
    if (policy_.Checks.isEmpty() || params.column < 0 || params.column >= DataGrid->columnCount()
        || DataGrid->column(params.column).field != kDisplay)
        return;
    const ValueRule* rule = FindRule(policy_.Checks, kValue, RuleColour, [&params](const QString& f) { return params.value(f); });
    if (rule)
        PaintByPattern(params, *rule->Pattern, params.displayText(kDisplay));
    else {
        params.font.setBold(false);
        params.foreground = DataGrid->palette().color(QPalette::Text);
    }
}

void TObjectListFrame::SetReadOnly(bool value)
{
    TFRGridBaseFrame::SetReadOnly(value);
    if (CellEditors)
        CellEditors->setReadOnly(value);
}

void TObjectListFrame::QueryAfterOpen()
{
    TFRGridBaseFrame::QueryAfterOpen();
    DataGrid->setSelectedField(kDisplay);
}

// The checks run in order: the base checks, then the first matching post rule against POK_VAL's
// text, then CheckRowBeforePost.
void TObjectListFrame::QueryBeforePost()
{
    TFRGridBaseFrame::QueryBeforePost();
    if (!policy_.Checks.isEmpty()) {
        const ValueRule* rule = FindRule(policy_.Checks, kValue, RulePost, [this](const QString& f) -> QVariant {
            const db::Field* field = Query->findField(f);
            return field ? field->value() : QVariant();
        });
        if (rule && !MatchesPattern(*rule->Pattern, Query->field(kValue).asString()))
            RefusePost(rule->Message, kDisplay);
    }
    CheckRowBeforePost();
}

void TObjectListFrame::RefuseRow(const QString& message, const QStringList& selectFields)
{
    if (IsImporting())
        RefusePost(message, kValue); // logged by the import, never shown
    ui::MessageBox(DialogParent(), message, kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
    for (const QString& f : selectFields)
        DataGrid->setSelectedField(f);
    // Outside an import the message is shown and the given fields are selected in turn;
    // SilentAbort then stops the post with no further message.
    throw db::SilentAbort();
}
