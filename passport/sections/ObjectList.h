#pragma once
// The sections whose indicator rows hang on objects of the passport (land plots,
// buildings): on the left the list of the passport's objects (MasterGrid over
// MasterQuery, in ORDR order), on the right the grid of the selected object's
// rows, each object with its own complete set of the section's indicator rows.
// Add creates an object with its rows, Delete removes it with them, each in one
// transaction; the name is edited in the list and posted when the list is left.
// The value column shows a calculated text (a dictionary name through the
// display resolver); values are typed into editors laid over the focused value
// cell, chosen by the row's ORDR. In the exchange file every object is a TABLE
// under TABLE_EX and every row's value a CELL pointing to it.
//
// A section states what differs as data (ObjectListPolicy) and overrides the
// hooks below for its editors, typing, checks and exported values.
#include "passport/FRGridBaseFrameUnit.h"

class DisplayResolver;
class QKeyEvent;
class QSplitter;

namespace ui {
class CellEditorHost;
class DbEdit;
class DbLookupCombo;
}

namespace xml {
class Node;
}

struct ObjectListPolicy {
    // The owner table, its key, name column and generator.
    QString OwnerTable;     // "LANDS"
    QString OwnerKey;       // "LAND_ID"
    QString OwnerName;      // "LAND_NAME"
    QString OwnerGenerator; // "GEN_LAND_ID"
    // The detail query's parameter that holds the selected object's key.
    QString OwnerParam;     // "LandID"
    // The section's table (TABLE_VERSION of its rows and of its TABLE elements).
    int TableVersion = 0;
    // The name of an added object; the refusal of an empty name.
    QString NewName;
    QString EmptyNameMessage;
    // The list: its width, the name column's title and width; Enter acts as Tab
    // inside the list (Tab and Enter leave it for the grid either way).
    int ListWidth = 177;
    QString NameTitle;
    int NameWidth = 150;
    bool ListEnterAsTab = true;
    // F5 reloads the list too (and returns to the selected object); false: the
    // grid frame's refresh of the rows only.
    bool RefreshReloadsList = true;
    // The width of the value column.
    int ValueWidth = 250;
    // Removes the rows of one object: parameters ID (the passport) and OwnerParam.
    QString DeleteRowsSql;
    // Value checks on POK_VAL by row: the colour of the value cell and the check
    // before posting (the value column is selected after a refusal). Empty: none.
    QList<ValueRule> Checks;
};

class TObjectListFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    ~TObjectListFrame() override;

    // Components (objectName = the name).
    ui::DataGrid* MasterGrid = nullptr;
    db::Dataset* MasterQuery = nullptr;   // in the data module's read transaction
    db::UpdateSql* MasterUpdSQL = nullptr; // writes the list's name edits in UpdTran
    QSplitter* Splitter = nullptr;
    ui::DbEdit* ValEdit = nullptr;         // bound to POK_VAL; the editor of rows without one of their own
    ui::CellEditorHost* CellEditors = nullptr;
    DisplayResolver* Display = nullptr;    // fills POK_VAL_CALC

    const ObjectListPolicy& Policy() const { return policy_; }

    // The object added or imported last (at opening: the first object); 0: none.
    qint64 LastObjectId() const { return lastObjectId_; }
    // True while this frame writes or reads the exchange file.
    bool XmlInProgress() const { return xmlInProgress_; }
    // The selected object's key (0: the list is empty).
    qint64 SelectedObjectId() const;
    // The order an added object takes: the passport's largest ORDR + 1, 0 for the first.
    int NextObjectOrdr() const;
    // Creates an object and its indicator rows in one transaction and commits;
    // a database error rolls everything back and is raised as TSaveError. The new key.
    qint64 CreateObject(const QString& name, int ordr);

    // --- operations -----------------------------------------------------------
    // Id := passport, the list and the selected object's rows opened; no rows are
    // created. A failure restores the old Id silently.
    void Open(int passportId) override;
    // The list opened when closed (a failure logged and raised), then the rows of
    // the selected object (none for an empty list), first row.
    void OpenQuery() override;
    // Add (Insert): a pending value is posted, a new object with its rows is made
    // and selected. A database error writes nothing and is shown.
    void AddActionExecute() override;
    // The new object and its rows (what Add makes).
    void FillMissingRows() override;
    // Delete (Ctrl+Del): after the question, the selected object and its rows in
    // one transaction; the list moves to a neighbour.
    void DellActionExecute() override;
    // F5: a pending value posted; the list reloaded (by the policy) on the same
    // object, the rows reopened.
    void RefreshActionExecute() override;
    // The list's pending name posted, then the grid frame's save of the rows:
    // one write transaction; a refused name fails the save (TSaveError) and stays
    // typed in the list.
    void SaveData() override;
    // Every object with all its rows to another passport, whichever is selected.
    void CloneData(int newPassportId) override;
    // One TABLE per object (a fresh GEN_TABLE_EX_ID, the name, the table version
    // of its first row, ORD = its position from 0) and a CELL for every row.
    void ExportXml() override;
    // Stores one imported cell in the row of the object found by name (ignoring
    // case) and ORDR and of the indicator; the section's checks apply.
    void ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                   const QString& additPokName, const QString& tableName, int tableOrd) override;
    bool LocateImportedRow(int pokVersion, int tableVersion, int additOrd, const QString& additPokName) override;
    // Creates the objects of the section's TABLE elements with their rows, before
    // the cells arrive. An element of another table is skipped; one whose
    // TABLE_VERSION or ORD is no number (an object exported without rows) is
    // logged and skipped.
    void ImportTables(const xml::Node* tableEx);

    void HideCellEditors() override;
    void DataGridDrawColumnCell(ui::DrawCellArgs& args) override;
    void DataGridKeyDown(QKeyEvent* event, bool& swallow) override;
    void DataGridGetCellParams(ui::CellParams& params) override;
    void SetReadOnly(bool value) override;

    // --- hooks of the sections ------------------------------------------------
    // The editor of a row by its ORDR (title rows get none). Base: ValEdit.
    virtual QWidget* EditorForOrdr(int ordr) const;
    // Whether ValEdit takes a typed character on the current row. Base: any.
    virtual bool ValEditAccepts(const QString& typed) const;
    // Checks of the current row before it is posted, after the policy's checks
    // (refuse with RefusePost or RefuseRow). Base: nothing.
    virtual void CheckRowBeforePost();
    // The exchange file's VAL of field in a row of rows (every row of the passport's
    // section table). Base: the value as stored.
    virtual QString ExportedValue(const db::Dataset& rows, int row, const QString& field) const;

    // The editor of a dataset row (none on title rows).
    QWidget* EditorForRow(int row) const;
    // Focus into the grid (Tab or Enter in the list).
    void FocusGrid();

protected:
    explicit TObjectListFrame(QWidget* parent);
    // Declares the section; called by the section's constructor (the section takes
    // its name from its class).
    void SetUpObjectList(const ObjectListPolicy& policy, SectionLayout layout = {});
    // A lookup over list bound to POK_VAL, taken by the editor host (hidden until placed).
    ui::DbLookupCombo* AddLookup(const QString& name, db::Dataset* list, int dropDownRows);
    // Takes any other editor (a plain widget gives the host onPlace / onCommit).
    void AddCellEditor(QWidget* editor);
    // A field of the current row as an integer (-1 when null or unknown).
    int CurrentInt(const QString& field) const;
    // A refusal whose message shows, then the listed fields are selected in order.
    [[noreturn]] void RefuseRow(const QString& message, const QStringList& selectFields);

    void QueryAfterOpen() override;
    void QueryBeforePost() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OpenRows();
    void ReopenList(qint64 selectId);
    void MasterAfterScroll();
    void MasterBeforePost();
    void PostPendingName();
    // HideCellEditors (the open editor's text to its row), then the pending row posted.
    void PostPendingValue();
    void ExecInUpd(const QString& sql, const QVariantMap& params);
    QStringList TableColumns() const;

    ObjectListPolicy policy_;
    qint64 lastObjectId_ = 0;
    bool xmlInProgress_ = false;
    bool listReopening_ = false;
    bool batch_ = false;
    QString importName_;
    int importOrd_ = 0;
};
