#pragma once
// The sections whose rows the user appends and deletes (capacity, paid services,
// licences, utility suppliers, new tourist routes and the facility tables with a
// total row). Every appended row carries the section's added-row indicator, an
// order after the last row and a two-digit row number; in the exchange file it
// travels as a POK element whose cells point to it. What differs between the
// sections is data, declared once per section in an AddedRowPolicy beside the
// layout's AddedRowIndicators.
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/PassportXmlReader.h"

#include <climits>

struct AddedRowPolicy {
    // Where the name of a row comes from.
    enum class NameSource {
        Text,     // POK_NAME, typed by the user
        Activity, // the economic activity of OKVED_ID (no name column; the name is the activity's)
        Kind,     // the organisation kind of KIND_ORG_ID
    };

    int Indicator = 0;       // the added-row indicator
    int TotalIndicator = 0;  // the total row of a facility table (0: none): made by the fill, never deleted
    int TotalKind = 9001;    // the total row's organisation kind
    NameSource Names = NameSource::Text;
    QString NewName;         // the name of an appended row (empty: none)
    int FirstOrdr = 0;       // the order of the first row of an empty list
    int NumberOffset = 0;    // NUM_ROW = ORDR + NumberOffset, in two digits
    int MinDeletableOrdr = INT_MIN; // rows of a lower order are never deleted
    int MinRowsToDelete = 1;        // Delete does nothing while the list has fewer rows
    bool AskBeforeDelete = true;    // "Вы действительно хотите удалить строку?"
    // After a deletion the rows that followed it move up by one (order and number)
    // when the deleted row sat at this position of the list or later; -1: never.
    int RenumberFromRow = -1;
    // The rows other than the total row are numbered 1, 2, 3 ... in order by every
    // run of the totals (the facility tables).
    bool RenumberByTotals = false;
    // The copy to the next year takes every row unchanged (else the base copy of
    // the indicator rows).
    bool CopyEveryRow = true;
    // Value columns at the end of the grid that the exchange file does not carry.
    int UnexportedColumns = 0;
    // Opening puts the last row current (the facility tables, whose total row comes first).
    bool OpenOnLastRow = false;
};

class TAddedRowListFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    // The two-digit row number ("00" .. "99"); empty outside that range.
    static QString RowNumberText(int number);
    static constexpr int MaxRowNumber = 99;

    const AddedRowPolicy& Policy() const { return policy_; }
    // The order an appended row takes: the largest order of the list's rows + 1
    // (FirstOrdr in an empty list), so that a gap left by a deletion never makes
    // two rows of one order.
    int NextOrdr() const;
    // The name of a row of rows (the frame's query or a copy) as the grid shows it
    // (an activity or a kind by its name).
    QString RowName(const db::Dataset& rows, int row) const;

    void Open(int passportId) override;
    // Add (Insert): one new added row, committed; the 100th number is refused with a
    // message. The grid takes the focus on the new row's first editable cell, so
    // that what is typed next goes there.
    void AddActionExecute() override;
    // Delete (Ctrl+Del): the current row by the policy, with the question where it
    // asks; the deletion and the renumbering of the rows that follow are one
    // transaction.
    void DellActionExecute() override;
    // One POK per added row (a fresh id from GEN_ADDIT_POK_ID, the name as shown,
    // ORD = ORDR) and a CELL for every row and value column, with empty metadata
    // where TBL_TABLE_CELLS has no cell.
    void ExportXml() override;
    void CloneData(int newPassportId) override;
    void FillMissingRows() override;
    // The renumbering (RenumberByTotals), then the base totals.
    void WriteTotals() override;
    // A file's added row is found by its order or made with its name and number;
    // one whose number would pass 99 is refused (raised).
    bool LocateImportedRow(int pokVersion, int tableVersion, int additOrd, const QString& additPokName) override;
    // Re-creates the file's added rows of this section (its indicator) with their
    // names and numbers before their cells arrive, so that a row whose values are
    // all empty arrives too; a row that is there already is found, not doubled.
    // A row that cannot be stored is logged and counted as refused.
    void ImportAddedRows(const QList<ImportedAddedRow>& rows);

protected:
    explicit TAddedRowListFrame(QWidget* parent);
    // Declares the section and its added rows (called by the section's constructor).
    void SetUpAddedRows(SectionLayout layout, const AddedRowPolicy& policy);
    // The organisation kind of a name (null when none).
    static QVariant KindByName(const QString& name);
    // Writes NUM_ROW and ORDR of the rows other than the total row (1, 2, 3 ...) in UpdTran.
    void RenumberRows();
    // After the frame's own writes: the grid reopened on the row of that key (or the row at position).
    void ReopenAt(const QVariant& key, int position);

    // True while the program itself posts rows (add, delete, import, fill).
    bool ProgramPosting = false;

private:
    // The grid focused on the current row's first cell that can be edited.
    void FocusFirstEditableCell();
    // The current row deleted and the rows after the order moved up, in UpdTran.
    void DeleteAndRenumber(bool renumber, int ordr);
    void CopyEveryRowTo(int newPassportId);
    // The table version of the added-row indicator's cells in the section's metadata
    // (what its cells would bring), else the last row's as Add takes it.
    int AddedRowTableVersion();
    bool IsTotalRow(int row) const;

    AddedRowPolicy policy_;
};
