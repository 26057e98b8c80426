/*
 * Runs a section grid whose rows of one indicator, policy_.Indicator, are added and deleted by the
 * user, on top of the base grid frame. SetUpAddedRows stores the policy that every other method
 * reads, and an indicator of 0 disables adding, deleting and added-row import and leaves export to
 * the base frame. Writes go through WriteAndCommitUpd while ProgramPosting is held, and afterwards
 * the query is reopened and the cursor put back. ORDR and the two-character NUM_ROW are kept in
 * step by NextOrdr, RowNumberText and the renumbering methods.
 */
#include "AddedRowList.h"

#include "passport/PassportXml.h"

#include "core/DataUnit.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"
#include "platform/ui/Dialogs.h"

#include <QHash>
#include <QScopeGuard>

namespace {

const QString kAttention = QStringLiteral("Внимание!");

// Sets a flag for the lifetime of the guard.
auto holdFlag(bool& flag)
{
    // The guard clears the flag when its scope ends, by return or by exception. It holds the flag
    // by reference, so the flag must outlive it.
    flag = true;
    return qScopeGuard([&flag] { flag = false; });
}

} // namespace

TAddedRowListFrame::TAddedRowListFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
}

// layout is a copy, so the indicator is added once, to this frame's layout only. An indicator of 0
// means no added rows, and both actions are disabled.
void TAddedRowListFrame::SetUpAddedRows(SectionLayout layout, const AddedRowPolicy& policy)
{
    policy_ = policy;
    if (policy.Indicator != 0 && !layout.AddedRowIndicators.contains(policy.Indicator))
        layout.AddedRowIndicators << policy.Indicator;
    SetUpSection(layout);
    AddAction->setEnabled(policy.Indicator != 0);
    DellAction->setEnabled(policy.Indicator != 0);
}

// Zero-padded to two digits: 7 gives "07" and 42 gives "42". A number below 0 or above
// MaxRowNumber gives an empty string, which callers treat as a refusal.
QString TAddedRowListFrame::RowNumberText(int number)
{
    if (number < 0 || number > MaxRowNumber)
        return {};
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Takes the largest ORDR among the loaded rows of any indicator, never below FirstOrdr - 1, and
// adds one. With FirstOrdr 1 and orders 1, 2 and 5 the result is 6. With no rows or no ORDR field
// it is FirstOrdr, and null orders are ignored.
int TAddedRowListFrame::NextOrdr() const
{
    int largest = policy_.FirstOrdr - 1;
    if (Query->active()) {
        const db::Field* ordr = Query->findField(QStringLiteral("ORDR"));
        for (int row = 0; ordr && row < Query->recordCount(); ++row) {
            const QVariant v = Query->rowValue(row, ordr->index());
            if (v.isValid() && !v.isNull())
                largest = qMax(largest, v.toInt());
        }
    }
    return largest + 1;
}

// Reads the row's POK_NAME column as the grid shows it: a lookup column is translated through its
// lookup list, and others give the stored value as text. The result is empty for a row out of
// range, an absent column or field, or a null lookup value.
QString TAddedRowListFrame::RowName(const db::Dataset& rows, int row) const
{
    if (!rows.active() || row < 0 || row >= rows.recordCount())
        return {};
    for (int c = 0; c < DataGrid->columnCount(); ++c) {
        if (ColumnName(c) != QLatin1String("POK_NAME"))
            continue;
        const ui::GridColumn& col = DataGrid->column(c);
        const db::Field* f = rows.findField(col.field);
        if (!f)
            return {};
        const QVariant value = rows.rowValue(row, f->index());
        if (col.kind != ui::ColumnKind::Lookup || !col.lookupList)
            return value.toString();
        if (!value.isValid() || value.isNull())
            return {};
        return col.lookupList->lookup(col.lookupKeyField, {value}, col.lookupDisplayField).toString();
    }
    return {};
}

bool TAddedRowListFrame::IsTotalRow(int row) const
{
    if (policy_.TotalIndicator == 0 || row < 0 || row >= Query->recordCount())
        return false;
    const db::Field* pok = Query->findField(QStringLiteral("POK_VERSION"));
    return pok && Query->rowValue(row, pok->index()).toInt() == policy_.TotalIndicator;
}

// Takes the smallest ID among kinds with exactly this name. An empty name gives an invalid
// QVariant without a query.
QVariant TAddedRowListFrame::KindByName(const QString& name)
{
    if (name.isEmpty() || !Data)
        return {};
    return db::selectValue(Data->Db, Data->SelectTran,
                           QStringLiteral("select first 1 ID from TBL_KIND_ORG where NAME = :NAME order by ID"),
                           {{QStringLiteral("NAME"), name}});
}

// After reopening, the row with this key is sought first. Failing that, the cursor goes to the
// given position, clamped to the last record, and a position of -1 leaves it where reopening put
// it.
void TAddedRowListFrame::ReopenAt(const QVariant& key, int position)
{
    OpenQuery();
    if (Query->isEmpty())
        return;
    if (key.isValid() && !key.isNull() && Query->locate(SectionName + QStringLiteral("_ID"), {key}))
        return;
    if (position >= 0)
        Query->setRecNo(qMin(position, Query->recordCount() - 1));
}

void TAddedRowListFrame::Open(int passportId)
{
    TFRGridBaseFrame::Open(passportId);
    if (policy_.OpenOnLastRow && Query->active() && !Query->isEmpty())
        Query->last();
}

// ---------------------------------------------------------------- add and delete

void TAddedRowListFrame::AddActionExecute()
{
    if (policy_.Indicator == 0 || Id <= 0 || !Query->active())
        return;
    try {
        // Pending edits are posted first, so NextOrdr reads posted rows. If that fails, the error
        // is shown and no row is added.
        PostPending();
    } catch (const TSaveError& e) {
        ShowSaveError(DialogParent(), e);
        return;
    }
    // With orders up to 5 and NumberOffset 0, the new row gets ORDR 6 and NUM_ROW "06".
    const int ordr = NextOrdr();
    const QString number = RowNumberText(ordr + policy_.NumberOffset);
    if (number.isEmpty()) {
        // NUM_ROW holds two characters: a 100th number would be cut to "10".
        ui::MessageBox(DialogParent(),
                       QStringLiteral("Строка не добавлена: номер строки не может быть больше %1").arg(MaxRowNumber),
                       kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
        return;
    }
    // The new row takes the TABLE_VERSION of the last loaded row, or 0 in an empty section.
    QVariant tableVersion = 0;
    if (!Query->isEmpty())
        tableVersion = Query->rowValue(Query->recordCount() - 1, Query->field(QStringLiteral("TABLE_VERSION")).index());
    const QString keyName = SectionName + QStringLiteral("_ID");
    QVariant key;
    try {
        // ProgramPosting stays set from the append to the end of the write, and it is cleared on
        // any exit.
        const auto posting = holdFlag(ProgramPosting);
        WriteAndCommitUpd([&] {
            Query->append();
            Query->field(QStringLiteral("PASSPORT_ID")).setValue(Id);
            Query->field(QStringLiteral("POK_VERSION")).setValue(policy_.Indicator);
            Query->field(QStringLiteral("ORDR")).setValue(ordr);
            Query->field(QStringLiteral("NUM_ROW")).setValue(number);
            Query->field(QStringLiteral("FIXED")).setValue(0);
            Query->field(QStringLiteral("TABLE_VERSION")).setValue(tableVersion);
            // A name is written only for text names and only into a stored field. Other name
            // sources leave it empty.
            if (db::Field* name = Query->findField(QStringLiteral("POK_NAME"));
                name && name->kind() == db::FieldKind::Data && policy_.Names == AddedRowPolicy::NameSource::Text)
                name->setValue(policy_.NewName);
            Query->post();
            key = Query->field(keyName).value();
        });
    } catch (const TSaveError& e) {
        // Without the cancel, an append that did not post would stay in the grid as an insert.
        if (Query->state() == db::DataState::Insert)
            Query->cancel();
        ShowSaveError(DialogParent(), e);
        return;
    }
    ReopenAt(key, -1);
    FocusFirstEditableCell();
}

// Selects the first visible editable column of the current row, so typing starts in the new row's
// first cell.
void TAddedRowListFrame::FocusFirstEditableCell()
{
    if (!Query->active() || Query->isEmpty())
        return;
    const int row = Query->recNo();
    for (int c = 0; c < DataGrid->columnCount(); ++c) {
        if (!DataGrid->column(c).visible || !DataGrid->model()->cellEditable(row, c))
            continue;
        DataGrid->setSelectedColumn(c);
        break;
    }
    DataGrid->setFocus(Qt::OtherFocusReason);
}

void TAddedRowListFrame::DellActionExecute()
{
    // No deletion when the section takes no added rows, has no passport, or has fewer than
    // MinRowsToDelete rows.
    if (policy_.Indicator == 0 || Id <= 0 || !Query->active() || Query->isEmpty()
        || Query->recordCount() < policy_.MinRowsToDelete)
        return;
    // Kept to put the cursor back on the neighbouring row after reopening.
    const int row = Query->recNo();
    const db::Field& ordrField = Query->field(QStringLiteral("ORDR"));
    // A null ORDR counts as 0, so it falls under any positive MinDeletableOrdr. The total row is
    // never deleted.
    const int ordr = ordrField.isNull() ? 0 : int(ordrField.asInteger());
    if (ordr < policy_.MinDeletableOrdr || IsTotalRow(row))
        return;
    if (policy_.AskBeforeDelete
        && ui::MessageBox(DialogParent(), QStringLiteral("Вы действительно хотите удалить строку?"), kAttention,
                          ui::MsgIcon::Question, ui::MsgButtons::OkCancel, ui::mrCancel)
               != ui::mrOk)
        return;
    // The rows that follow move up in the same transaction as the deletion: a
    // failure leaves neither half. A failure undoes both back to a savepoint, so
    // that the deletion does not stay pending for the next save to commit, while
    // rows posted before it stay in UpdTran.
    const bool renumber = policy_.RenumberFromRow >= 0 && row >= policy_.RenumberFromRow;
    const QString savepoint = QStringLiteral("ROW_DELETE");
    try {
        const auto posting = holdFlag(ProgramPosting);
        // An open edit or insert is cancelled first, so its unposted values are not written with
        // the deletion.
        if (Query->state() != db::DataState::Browse)
            Query->cancel();
        WriteAndCommitUpd([&] {
            SetSavepoint(savepoint);
            try {
                DeleteAndRenumber(renumber, ordr);
            } catch (const db::EngineError&) {
                RollBackToSavepoint(savepoint);
                throw;
            }
        });
    } catch (const TSaveError& e) {
        ShowSaveError(DialogParent(), e);
        // After a failure the query is reopened at the same position, to show the rows as the
        // database has them.
        ReopenAt({}, row);
        return;
    }
    if (policy_.RenumberByTotals) {
        // Reopened first so Calculate sees the renumbered rows. An engine error there is logged,
        // not shown, and the cursor is still put back.
        OpenQuery();
        try {
            Calculate();
        } catch (const db::EngineError& e) {
            WriteLog(e.message());
        }
    }
    ReopenAt({}, row);
}

// The statement moves each later row of the passport up one order and derives NUM_ROW from the new
// order. Deleting ORDR 3 with NumberOffset 0 turns ORDR 4 into ORDR 3 with NUM_ROW "03".
void TAddedRowListFrame::DeleteAndRenumber(bool renumber, int ordr)
{
    Query->deleteRecord();
    if (renumber) {
        db::Dataset q(Query->database(), UpdTran);
        // NUM_ROW first, from the order before the move.
        q.setSQL(QStringLiteral("update %1 set NUM_ROW = lpad(cast(ORDR - 1 + (%2) as varchar(11)), 2, '0'), "
                                "ORDR = ORDR - 1 where PASSPORT_ID = :ID and ORDR > :K")
                     .arg(SectionName)
                     .arg(policy_.NumberOffset));
        q.setParam(QStringLiteral("ID"), Id);
        q.setParam(QStringLiteral("K"), ordr);
        q.execSQL();
    }
    if (policy_.RenumberByTotals)
        RenumberRows();
}

// Numbers the loaded rows 1, 2, 3… in query order, skipping total rows, and writes only rows whose
// ORDR or NUM_ROW differ. Orders 1, 3 and 4 with offset 0 become 1, 2 and 3, and only the last two
// are written. A number past MaxRowNumber is stored as null, and UpdTran is started if needed but
// not committed here.
void TAddedRowListFrame::RenumberRows()
{
    if (!Query->active())
        return;
    const db::Field& key = Query->field(SectionName + QStringLiteral("_ID"));
    const db::Field& ordr = Query->field(QStringLiteral("ORDR"));
    const db::Field& num = Query->field(QStringLiteral("NUM_ROW"));
    db::Dataset q(Query->database(), UpdTran);
    q.setSQL(QStringLiteral("update %1 set ORDR = :ORDR, NUM_ROW = :NUM where %1_ID = :K").arg(SectionName));
    if (!UpdTran->active())
        UpdTran->start();
    int k = 0;
    for (int row = 0; row < Query->recordCount(); ++row) {
        if (IsTotalRow(row))
            continue;
        ++k;
        const QString number = RowNumberText(k + policy_.NumberOffset);
        if (Query->rowValue(row, ordr.index()).toInt() == k && !Query->rowValue(row, ordr.index()).isNull()
            && Query->rowValue(row, num.index()).toString() == number)
            continue;
        q.setParam(QStringLiteral("ORDR"), k);
        q.setParam(QStringLiteral("NUM"), number.isEmpty() ? QVariant() : QVariant(number));
        q.setParam(QStringLiteral("K"), Query->rowValue(row, key.index()));
        q.execSQL();
    }
}

void TAddedRowListFrame::WriteTotals()
{
    // The pending values have been posted by the caller: a later post would write
    // the old orders back.
    if (policy_.RenumberByTotals && Id > 0 && Query->active())
        RenumberRows();
    TFRGridBaseFrame::WriteTotals();
}

// ---------------------------------------------------------------- fill and copy

void TAddedRowListFrame::FillMissingRows()
{
    // ProgramPosting is held through the base fill and through the kind update below.
    const auto posting = holdFlag(ProgramPosting);
    TFRGridBaseFrame::FillMissingRows();
    if (policy_.TotalIndicator == 0 || Id <= 0)
        return;
    // The total row's kind, which the metadata does not carry.
    try {
        WriteAndCommitUpd([&] {
            db::Dataset q(Query->database(), UpdTran);
            // Only rows without a kind are touched, so opening the passport again writes nothing.
            q.setSQL(QStringLiteral("update %1 set KIND_ORG_ID = :KIND where PASSPORT_ID = :ID and POK_VERSION = :POK "
                                    "and KIND_ORG_ID is null")
                         .arg(SectionName));
            q.setParam(QStringLiteral("KIND"), policy_.TotalKind);
            q.setParam(QStringLiteral("ID"), Id);
            q.setParam(QStringLiteral("POK"), policy_.TotalIndicator);
            q.execSQL();
        });
    } catch (const TSaveError&) {
        // Logged; another workstation opening the passport at the same time is
        // setting the same kind, and the section opens all the same.
        if (UpdTran->active())
            UpdTran->rollback();
    }
    // Reopened so the grid shows the filled rows and the kinds just set.
    OpenQuery();
}

void TAddedRowListFrame::CloneData(int newPassportId)
{
    if (!policy_.CopyEveryRow) {
        TFRGridBaseFrame::CloneData(newPassportId);
        return;
    }
    try {
        if (!Query->active())
            OpenQuery();
        // A modified row is posted first, so the copy includes the values on screen.
        if (Query->state() != db::DataState::Browse && Query->modified())
            Query->post();
        // Rebuilt before copying, because CopyEveryRowTo reuses the insert statement and generator
        // of UpdSQL.
        BuildUpdateSql();
        CopyEveryRowTo(newPassportId);
    } catch (const db::EngineError& e) {
        throw TSaveError(e);
    }
}

// A second dataset, opened on the frame's SQL for the new passport, gets one appended row per
// loaded row through its own update object in UpdTran. Every stored field is copied except the
// key, which is left to the generator, and PASSPORT_ID, which is set to the new passport.
void TAddedRowListFrame::CopyEveryRowTo(int newPassportId)
{
    db::UpdateSql update;
    update.setTransaction(UpdTran);
    update.insertSQL = UpdSQL->insertSQL;
    update.setGenerator(UpdSQL->generatorField(), UpdSQL->generatorName());
    db::Dataset target(Query->database(), Query->transaction());
    target.setSQL(Query->sql());
    target.setParam(QStringLiteral("ID"), newPassportId);
    target.setUpdateObject(&update);
    target.open();

    const QString key = SectionName + QStringLiteral("_ID");
    if (!UpdTran->active())
        UpdTran->start();
    try {
        // Every row as it is: names, numbers, orders, indicators and values.
        for (int row = 0; row < Query->recordCount(); ++row) {
            target.append();
            for (int i = 0; i < Query->fieldCount(); ++i) {
                const db::Field& f = Query->field(i);
                if (f.kind() != db::FieldKind::Data || f.name() == key || f.name() == QLatin1String("PASSPORT_ID"))
                    continue;
                if (db::Field* t = target.findField(f.name()))
                    t->setValue(Query->rowValue(row, i));
            }
            target.field(QStringLiteral("PASSPORT_ID")).setValue(newPassportId);
            target.post();
        }
        // All rows commit together. Any exception rolls back and is raised again.
        UpdTran->commit();
    } catch (...) {
        if (UpdTran->active())
            UpdTran->rollback();
        throw;
    }
}

// ---------------------------------------------------------------- exchange file

void TAddedRowListFrame::ExportXml()
{
    if (policy_.Indicator == 0) {
        TFRGridBaseFrame::ExportXml();
        return;
    }
    if (!PokValNode || !AdditPokNode)
        throw AppError(QStringLiteral("The exchange document is not being written"));
    // Maps a value column's index, counted from FirstValueColumn, to the column id used for the
    // cell lookup.
    const QHash<int, qlonglong> columnOf = ValueColumnsByOrder();

    db::Dataset cells(Data->Db, Data->SelectTran);
    cells.setSQL(QStringLiteral("select CELL_VERSION, \"TYPE\", SPRAV_CODE from TBL_TABLE_CELLS "
                                "where POK_VERSION = :POK_ID and COLUMN_VERSION = :COL_ID order by CELL_VERSION"));
    QHash<QPair<qlonglong, qlonglong>, ExchangeCell> cellOf;
    // Caches the cell description per indicator and column, so each pair is queried once. A pair
    // without a cell row gives an empty ExchangeCell.
    const auto cellFor = [&](qlonglong pok, qlonglong column) {
        const QPair<qlonglong, qlonglong> k(pok, column);
        auto found = cellOf.constFind(k);
        if (found != cellOf.constEnd())
            return found.value();
        ExchangeCell c;
        cells.setParam(QStringLiteral("POK_ID"), pok);
        cells.setParam(QStringLiteral("COL_ID"), column);
        cells.open();
        if (!cells.isEmpty()) {
            c.CellVersion = cells.field(0).asString();
            c.Type = cells.field(1).asString();
            c.SpravCode = cells.field(2).asString();
        }
        cells.close();
        cellOf.insert(k, c);
        return c;
    };

    // A copy of the query: the grid keeps its position and its handlers stay quiet.
    db::Dataset copy(Query->database(), Query->transaction());
    copy.setSQL(Query->sql());
    copy.setParam(QStringLiteral("ID"), Id);
    copy.open();
    const db::Field& pok = copy.field(QStringLiteral("POK_VERSION"));
    const db::Field& ordr = copy.field(QStringLiteral("ORDR"));
    const int end = DataGrid->columnCount() - policy_.UnexportedColumns;
    // The ids of the added rows' POKs: one statement prepared for all the rows.
    db::Dataset draw(Data->Db, Data->SelectTran);
    draw.setKeepPrepared(true);
    draw.setSQL(QStringLiteral("select gen_id(GEN_ADDIT_POK_ID, 1) from rdb$database"));
    for (copy.first(); !copy.eof(); copy.next()) {
        const qlonglong pokVersion = pok.asInteger();
        QString added = QStringLiteral("0");
        // Each added row draws a fresh id from GEN_ADDIT_POK_ID and is written as an added
        // indicator with its name and ORDR. Its cells carry that id in AdditPok, while other rows
        // carry "0".
        if (pokVersion == policy_.Indicator) {
            draw.open();
            const qlonglong id = draw.field(0).asInteger();
            draw.close();
            AddPokElement(AdditPokNode, id, int(pokVersion), RowName(copy, copy.recNo()), int(ordr.asInteger()));
            added = QString::number(id);
        }
        // No cells are written when FirstValueColumn is 0 or less. A column absent from columnOf
        // gets an empty cell description but still its value.
        for (int position = FirstValueColumn; FirstValueColumn > 0 && position < end; ++position) {
            const auto column = columnOf.constFind(position - FirstValueColumn);
            ExchangeCell c = column == columnOf.constEnd() ? ExchangeCell() : cellFor(pokVersion, column.value());
            if (const db::Field* f = copy.findField(StoredFieldOf(position)))
                c.Val = ExchangeValueText(*f);
            c.AdditPok = added;
            c.TableEx = QStringLiteral("0");
            AddCellElement(PokValNode, c);
        }
    }
    copy.close();
}

// Puts the cursor on the row an imported cell belongs to, creating an added row when needed. Any
// edit or append is left open for the caller to post. It returns false only for a non-added
// indicator row that is not loaded.
bool TAddedRowListFrame::LocateImportedRow(int pokVersion, int tableVersion, int additOrd, const QString& additPokName)
{
    if (pokVersion != policy_.Indicator) {
        // A cell of an indicator row (or the total row) goes to its row and never makes one.
        return Query->locate(QStringLiteral("POK_VERSION"), {pokVersion});
    }
    const bool textNames = policy_.Names == AddedRowPolicy::NameSource::Text;
    const bool kindNames = policy_.Names == AddedRowPolicy::NameSource::Kind;
    // Added rows are matched by indicator and ORDR. A found row keeps any name or kind it already
    // has, and an unknown kind name leaves it without one.
    if (Query->locate(QStringLiteral("POK_VERSION;ORDR"), {pokVersion, additOrd})) {
        // A row without a name (or kind) takes the file's.
        if (textNames && !additPokName.isEmpty()) {
            if (db::Field* name = Query->findField(QStringLiteral("POK_NAME")); name && name->asString().isEmpty()) {
                Query->edit();
                name->setValue(additPokName);
            }
        } else if (kindNames && Query->field(QStringLiteral("KIND_ORG_ID")).isNull()) {
            const QVariant kind = KindByName(additPokName);
            if (kind.isValid() && !kind.isNull()) {
                Query->edit();
                Query->field(QStringLiteral("KIND_ORG_ID")).setValue(kind);
            }
        }
        return true;
    }
    const QString number = RowNumberText(additOrd + policy_.NumberOffset);
    if (number.isEmpty()) {
        // Refused like a value the section does not take: logged and counted.
        throw AppError(QStringLiteral("добавленная строка с порядком %1 (\"%2\") не создана: номер строки вне 00..%3")
                           .arg(additOrd)
                           .arg(additPokName)
                           .arg(MaxRowNumber));
    }
    Query->append();
    Query->field(QStringLiteral("PASSPORT_ID")).setValue(Id);
    Query->field(QStringLiteral("POK_VERSION")).setValue(pokVersion);
    Query->field(QStringLiteral("ORDR")).setValue(additOrd);
    Query->field(QStringLiteral("NUM_ROW")).setValue(number);
    Query->field(QStringLiteral("FIXED")).setValue(0);
    Query->field(QStringLiteral("TABLE_VERSION")).setValue(tableVersion);
    if (textNames) {
        if (db::Field* name = Query->findField(QStringLiteral("POK_NAME")); name && name->kind() == db::FieldKind::Data)
            name->setValue(additPokName);
    } else if (kindNames) {
        Query->field(QStringLiteral("KIND_ORG_ID")).setValue(KindByName(additPokName));
    }
    return true;
}

// Gives the smallest table version among the columns with a cell for the indicator. Failing that,
// it gives the last loaded row's TABLE_VERSION, and otherwise 0.
int TAddedRowListFrame::AddedRowTableVersion()
{
    const auto q = SectionMetadata(
        QStringLiteral("select col.TABLE_VER from TBL_TABLE_CELLS cell "
                       "join tbl_table_columns col on col.COLUMN_VER = cell.COLUMN_VERSION"),
        QStringLiteral("col"), QStringLiteral(" and cell.POK_VERSION = :POK order by col.TABLE_VER"));
    q->setParam(QStringLiteral("POK"), policy_.Indicator);
    q->open();
    if (!q->isEmpty() && !q->field(0).isNull())
        return int(q->field(0).asInteger());
    if (Query->active() && !Query->isEmpty())
        return Query->rowValue(Query->recordCount() - 1, Query->field(QStringLiteral("TABLE_VERSION")).index()).toInt();
    return 0;
}

// Rows of other indicators are skipped. The table version is looked up once, at the first matching
// row, and a failing row goes to RefuseImported while the loop moves on.
void TAddedRowListFrame::ImportAddedRows(const QList<ImportedAddedRow>& rows)
{
    if (policy_.Indicator == 0 || Id <= 0 || !Query->active())
        return;
    int tableVersion = -1;
    const auto posting = holdFlag(ProgramPosting);
    for (const ImportedAddedRow& row : rows) {
        if (row.PokVersion != policy_.Indicator)
            continue;
        try {
            if (tableVersion < 0)
                tableVersion = AddedRowTableVersion();
            if (!LocateImportedRow(row.PokVersion, tableVersion, row.Ord, row.Name))
                continue;
            // A row that LocateImportedRow left in edit or insert is posted before the next one is
            // located.
            if (Query->state() != db::DataState::Browse)
                PostImportedRow();
        } catch (const std::exception& e) {
            RefuseImported(e);
        }
    }
}
