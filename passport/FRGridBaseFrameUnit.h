#pragma once
// The indicator grid from which every numbered passport section descends: one
// editable grid row per indicator of the section and passport, one column per
// value. The frame takes its section name from its class name ("TS5Frame" ->
// "S5"), reads and writes the section table of that name, creates the passport's
// missing indicator rows from the section metadata, titles its value columns
// from the metadata, saves with the section's totals, deletes, refreshes, copies
// the section to another passport, writes and reads the section's cells of the
// exchange file, exports the grid as XLS, RTF or HTML, and carries the cell rules
// of every section grid: title rows, leaving the grid at its end, rows whose value
// comes only from a dictionary, the check-and-colour convention, the help balloon
// (F1) and the help-text editor (F12).
//
// A section frame states what differs as data (SectionLayout: its columns, rules
// and metadata selection) in its constructor, and overrides the virtual
// operations where its behaviour differs; an override normally runs the base
// operation first.
#include "core/BaseFrameUnit.h"
#include "passport/SectionRules.h"
#include "passport/SectionTotals.h"

#include "platform/ui/GridColumn.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct ExchangeCell;
class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace ui {
class CellEditorHost;
class DataGrid;
}

// The help balloon: a small window anchored at a point, with a text and an
// information icon, hidden after its visible time, when another balloon is shown
// or by CancelHint.
class TBalloonHint : public QObject {
    Q_OBJECT
public:
    explicit TBalloonHint(QObject* parent = nullptr);
    ~TBalloonHint() override;

    // Shows text at the point of the anchor window's client area for ms milliseconds.
    void ActivateHint(QWidget* anchor, const QPoint& point, const QString& text, int ms);
    void CancelHint();
    bool Visible() const;

    // What the last balloon showed (kept after it is hidden).
    QString LastText() const { return lastText_; }
    int LastDuration() const { return lastDuration_; }
    QPoint LastPoint() const { return lastPoint_; }
    QWidget* Window() const;

private:
    QPointer<QWidget> window_;
    QTimer* timer_;
    QString lastText_;
    int lastDuration_ = 0;
    QPoint lastPoint_;
};

// What a section frame declares about itself.
struct SectionLayout {
    // The grid's columns in order: FIXED (hidden), the name, descriptive columns,
    // NUM_ROW, then the value columns in the order of tbl_table_columns."ORDER".
    QList<ui::GridColumn> Columns;
    // The column names of the design where a grid column shows a stored key
    // through a list (position -> name, e.g. 1 -> "POK_NAME"): help texts and the
    // help balloon's captions use them.
    QMap<int, QString> ColumnNames;
    // The metadata section (tbl_razdel.NAME_SYS) and one of its tables, for the
    // frames of a two-table section; empty and 0: the section name, every table.
    QString MetaSection;
    int MetaTable = 0;
    // Indicators that stand for rows added by the user: never created by the fill.
    QList<int> AddedRowIndicators;
    // Grid settings of the form.
    bool FitColumns = true;
    int FrozenColumns = 0;
    int TitleHeight = 0;
    bool RowHeightFollowsText = true;
    // A note shown in the info panel above the grid; empty: the panel stays hidden.
    QString InfoNote;
    // The first value column refuses a non-integer typed into a dictionary-only row.
    bool DictionaryCheckOnUpdate = false;
    // Checks and colours of typed values (empty for a section without checks).
    QList<ValueRule> Rules;
    // The section table's columns that the update statements write; empty: every
    // data column of the query ("select *" of the section table).
    QStringList TableColumns;
    // Sections whose rows hang on a land plot or a building: the owner table, its
    // key column and generator. Their rows are made per owner, never on opening,
    // and the copy to another passport copies the owners with their rows.
    QString OwnerTable, OwnerKey, OwnerGenerator;
    // Group, locked and shaded rows and computed columns. Title rows, locked rows
    // and computed columns refuse typing through the grid's per-cell hook; the
    // program's own writes never meet them.
    RowRoles Roles;
    // The totals of Calculate (row sums and group rows); empty: none.
    SectionTotals Totals;
    // Characters the grid lets through.
    KeyFilter Keys = KeyFilter::None;
    // A note appended to the help balloon (GetColumnNote): on value columns only,
    // or on every column.
    QString ColumnNote;
    bool ColumnNoteOnValueColumnsOnly = false;
    // The export reads the rows by moving the frame's own query (the grid is left
    // on the last row) instead of a copy of it.
    bool ExportWalksQuery = false;
    // The copy to another passport takes every row as it is, without asking the
    // metadata (rows whose indicator is gone and old names included).
    bool CloneRowsUnchanged = false;
};

class TFRGridBaseFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TFRGridBaseFrame(QWidget* parent = nullptr);
    ~TFRGridBaseFrame() override;

    // Components (objectName = the name).
    QWidget* TopPanel;
    QToolBar* ToolBar;
    QToolButton *AddButton, *DelButton, *SaveButton, *RefreshButton, *CalcButton, *ExportButton, *HelpButton;
    QFrame* InfoPanel;   // hidden unless the section shows a note
    QLabel* InfoLabel;
    ui::DataGrid* DataGrid;
    QAction *AddAction, *DellAction, *RefreshAction, *CalcAction, *ExportToXlsAction, *ExportToDocAction,
        *ExportToHtmlAction, *SaveAction, *HelpAction, *EditHepMsgAction;
    QMenu* ExportPopupMenu;
    QMenu* PopupMenu;
    TBalloonHint* BalloonHint;

    // The default text of InfoLabel.
    static const QString ThousandsNote;

    // "TS4_UNIVERSALFrame" -> "S4_UNIVERSAL": every "Frame" removed (any case),
    // then the first "T" (exact case).
    static QString SectionNameOf(const QString& className);
    // The metadata section of the frame (the section name unless the layout names another).
    QString MetaSectionName() const;
    int MetaTableVersion() const { return layout_.MetaTable; }
    // The section stores totals over its rows (run before each save).
    bool HasTotals() const { return !layout_.Totals.IsEmpty(); }
    int GetFirstValueColumn() const { return FirstValueColumn; }
    bool IsBusy() const { return Busy; }

    // --- TBaseFrame -----------------------------------------------------------
    // Id := passport; query opened; for a passport (not -1) the missing rows are
    // created (not in a section with owners), UpdTran started and the current row put into edit state (an empty
    // section stays in browse state). Failures are swallowed, the old Id restored.
    void Open(int passportId) override;
    // Copies the rows that have an indicator in the metadata (names refreshed) to
    // another passport, in UpdTran. A section with owners copies every owner (a
    // new key) with all its rows unchanged. A failure is raised to the caller (an
    // engine error as TSaveError, after the copy's rows were rolled back); the
    // passport editor logs it with the section's name and goes on.
    void CloneData(int newPassportId) override;
    // The open cell editor's text to its field, the pending row posted, the
    // section's totals written once (WriteTotals), then the base save, which
    // commits: one write transaction, committed once. An engine error fails the
    // save as the base save's do (TSaveError, nothing typed dropped, nothing
    // committed; the totals' writes undone, the posted rows kept in UpdTran).
    void SaveData() override;
    // The section's CELL elements under PokValNode (cells that TBL_TABLE_CELLS names).
    void ExportXml() override;
    // Stores one imported cell in the row of the indicator and the value column of
    // the column order; a cell without a row is skipped; failures are logged with
    // the section name. The value arrives with its XML entities already resolved
    // (the document reader resolves them once) and is stored as it is.
    void ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                   const QString& additPokName, const QString& tableName, int tableOrd) override;
    // Section name from the class name, FirstValueColumn, then the base Init.
    void Init() override;
    // Base of every section's totals: hands an open cell editor's text to its
    // field (a refused one stops with the silent abort), posts a pending edit;
    // then, for a section that declares totals, runs them in UpdTran (committed)
    // and reopens the query.
    void Calculate() override;
    // The section's totals in UpdTran, not committed: one run gives every total
    // its final value. A section that renumbers its rows with the totals does it
    // here first.
    virtual void WriteTotals();

    // --- virtual operations of the grid frame -----------------------------------
    virtual void RefreshActionExecute();
    virtual void DellActionExecute();
    virtual void AddActionExecute();
    virtual void DataGridDrawColumnCell(ui::DrawCellArgs& args);
    virtual void pass();
    virtual void QueryBeforeScroll();
    virtual void DataGridKeyDown(QKeyEvent* event, bool& swallow);
    virtual void CalcActionExecute();
    virtual void ExportToXlsActionExecute();
    virtual void ExportToDocActionExecute();
    virtual void ExportToHtmlActionExecute();
    virtual void DataGridColumns3UpdateData(ui::UpdateDataArgs& args);
    virtual void QueryAfterScroll();
    virtual void GetColumnNote(QString& text);
    virtual void HideCellEditors();
    // Creates the passport's missing indicator rows (one per indicator, in one
    // transaction). Safe beside another workstation's fill of the same passport:
    // a row the other has made is refused by the database as a duplicate, and the
    // grid then shows the other's row.
    virtual void FillMissingRows();
    // The engine refused a row as a second one for the same key.
    static bool IsDuplicateRow(const db::EngineError& e);
    // A row of the passport with the indicator is committed (another transaction
    // has not merely written it).
    bool RowCommitted(const QVariant& pokVersion);
    // The last fill met a row that another workstation holds in a transaction
    // still open and stopped there (after its lock timeout, or at once when it
    // does not wait): the section shows the rows it has, the rest come at a later
    // opening.
    bool FillBlocked() const { return fillBlocked_; }
    // The last fill lost its connection to the server and could not make its
    // rows on a new one: the section lacks rows until a later opening.
    bool FillCutOff() const { return fillCutOff_; }
    // Whether the fill waits, up to the lock timeout, for a row another
    // workstation is making (true by default); without waiting such a row stops
    // the fill at once.
    void SetFillWaits(bool value) { fillWaits_ = value; }
    // A committed row of the section has this key.
    bool KeyTaken(const QVariant& key);
    // Removes the rows of this fill's keys that the engine refused yet kept.
    void RemoveRefusedRows(const QList<std::pair<QVariant, QVariant>>& refused);
    // Moves the update object's generator past the highest key of the section's
    // table (a server that stopped before storing the generator gives old keys
    // again); false when it could not.
    bool MoveGeneratorPastRows();
    // Keys for count new rows from the update object's generator in one call.
    QList<QVariant> DrawRowKeys(qsizetype count);
    virtual void SetColumnTitles();
    // Colours and fonts of a cell before it is painted (the layout's rules).
    virtual void DataGridGetCellParams(ui::CellParams& params);
    // Makes the row of an imported cell current (a new row may be left in insert
    // state); false: the cell has no row and is skipped. Base: the first row of
    // the indicator.
    virtual bool LocateImportedRow(int pokVersion, int tableVersion, int additOrd, const QString& additPokName);
    // The table whose help texts F1 shows for every row of a section with one of
    // its own, shown for 5000 ms; 0 (the base): the row's TABLE_VERSION.
    virtual int HelpTableVersion() const { return 0; }
    // The exchange file's cell of a row as the export writes it (its VAL from the
    // stored field); a section may write a row's value differently. Base: unchanged.
    virtual void ExportCellValue(const db::Dataset& row, ExchangeCell& cell);

    // Handlers that are not virtual. The save (Ctrl+S) reopens the grid only
    // after a save that worked; a failure is shown and the grid keeps its values.
    // The refresh, the calculation and the exports first hand an open cell
    // editor's text to its field (the refresh also posts the pending row).
    void SaveActionExecute();
    void HelpActionExecute();
    void EditHepMsgActionExecute();
    void DataGridEnter();
    void DataGridExit();

    // --- shared rules for the section frames ------------------------------------
    // The cell type of an indicator (TBL_TABLE_CELLS."TYPE" through the data
    // module's list of indicator and type pairs): the first pair in the order of
    // indicator and type, so the answer never depends on the order the server
    // returns equal indicators in; 0 when the indicator has no cell.
    static int CellType(int pokVersion);
    // The current row is a dictionary-only row (cell type 5).
    bool IsDictionaryRow() const;
    bool IsTitleRow() const; // FIXED = 1
    // Whether the user may edit a cell (dataset row, grid column): the column's
    // setting, then title rows, locked rows and computed columns refuse.
    bool CellEditable(int row, int column) const;
    // A column the user never types into: read-only in the layout or computed.
    bool ColumnReadOnly(int column) const;
    // The rule of a column for a use on a dataset row (-1: the current row); null when none.
    const ValueRule* RuleFor(const QString& field, int use, int row = -1) const;
    // The typing checks of the rule table on a text the grid is about to store:
    // clears it or brings back the stored value, with the rule's message.
    void ApplyTypingRules(ui::UpdateDataArgs& args);
    // A number typed into a column with a check before posting is checked as
    // typed, before the field rounds it to its scale: a text that fails is refused
    // with the rule's message and the field keeps its value. Columns with a typing
    // rule of their own and text fields (which keep the text for the check before
    // posting) are left alone.
    void RefuseTypedText(ui::UpdateDataArgs& args);
    // True while an imported cell is stored: a refused value is logged, never shown.
    bool IsImporting() const { return importing_; }
    // The imported values this frame refused (each logged) since the count was reset.
    int ImportRefusals() const { return importRefusals_; }
    void ResetImportRefusals() { importRefusals_ = 0; }
    // The check-and-colour convention: a refused value shows the message under
    // "Внимание!" with the error icon, selects NUM_ROW and then the failing field,
    // and stops the post with the silent abort.
    [[noreturn]] void RefusePost(const QString& message, const QString& field);
    // Paints a cell's text bold red when it fails the pattern, else regular in the
    // grid's font colour.
    static void PaintByPattern(ui::CellParams& params, const QRegularExpression& pattern, const QString& text);
    // The visible time of the help balloon for a help text: 75 ms per character
    // (up to the first NUL), at least 5000 and at most 30000 ms.
    static int BalloonDuration(const QString& message);
    // The design name of the grid column at a position (the field it shows unless
    // the layout names it otherwise).
    QString ColumnName(int position) const;
    // The stored field a grid column stands for in the exchange file: the column's
    // field with the first "_CALC" removed (any case).
    QString StoredFieldOf(int position) const;

    // The height that shows the top panel and every row of the grid with its
    // titles, without a vertical scroll bar.
    int ContentHeight() const;

    // The open passport window, which anchors the help balloon (null: none open,
    // F1 does nothing). By default ActivePassportForm; tests may set another.
    static std::function<QWidget*()> ActivePassportFormFinder;
    // Run after each row the fill of a passport's missing rows has posted, with
    // the rows posted so far and the rows it makes (null: nothing; for tests).
    static std::function<void(TFRGridBaseFrame& frame, qsizetype posted, qsizetype rows)> AfterFillRow;

protected:
    // Posts Query's pending imported row with the checks in their import form
    // (a refused value raises, no message box).
    void PostImportedRow();
    // An imported value or row left out: counted, and logged with the section name;
    // Query's pending change is dropped.
    void RefuseImported(const std::exception& e);

    // Column helpers of the section forms (the base pattern: FIXED hidden, the
    // indicator's name, NUM_ROW, then the value columns).
    static ui::GridColumn FixedColumn();
    static ui::GridColumn NameColumn(int width = 200, bool readOnly = true, bool wordWrap = false);
    static ui::GridColumn NumRowColumn(const QString& title = QStringLiteral("Номер строки| 2"));
    static ui::GridColumn ValueColumn(const QString& field, int width = 100, int minWidth = 0);
    static ui::GridColumn HiddenColumn(const QString& field);
    // A column that shows a stored key as the list's text and offers the list.
    static ui::GridColumn ListColumn(const QString& keyField, db::Dataset* list, const QString& listKey,
                                     const QString& listText, const QString& title, int width);
    // FIXED, the name, NUM_ROW and the value columns.
    static QList<ui::GridColumn> StandardColumns(const QStringList& valueFields, int valueWidth = 100);

    // Declares the section: columns, rules, metadata selection; sets the query
    // "select * from <section table> where PASSPORT_ID = :ID order by ORDR, <key>"
    // and the key's generator. Called by the section frame's constructor. A frame
    // whose query joins other tables sets its own SQL afterwards and names the
    // section table's columns in TableColumns, from which the update statements
    // are written at the first opening.
    void SetUpSection(const SectionLayout& layout);
    const SectionLayout& Layout() const { return layout_; }

    void QueryAfterOpen() override;
    void QueryBeforePost() override;

    // The frame's own shortcuts win over the window's while the focus is inside the
    // frame (Ctrl+S saves the section, not the passport window): the frame claims
    // the key and runs its action when the key arrives.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QAction* OwnShortcut(const QKeyEvent* e) const;

    // The metadata selection of the frame's section for a statement whose tables
    // tbl_razdel and tbl_razdel_tables are aliased r and t: the condition (with the
    // parameter NAME_SYS) and the parameters to set.
    QString MetaCondition() const;
    void SetMetaParams(db::Dataset& ds) const;
    // A read of the section's metadata in the data module's read transaction,
    // parameters set: select names one metadata table (with a TABLE_VER column)
    // as alias, which is joined to the section; tail follows the condition.
    std::unique_ptr<db::Dataset> SectionMetadata(const QString& select, const QString& alias, const QString& tail) const;
    // The section's value columns: COLUMN_VER by "ORDER" (the lowest version where two share one).
    QHash<int, qlonglong> ValueColumnsByOrder() const;
    // The section's exchange cells (version, type, dictionary code) by indicator and
    // column version; the first cell by CELL_VERSION where several match.
    QHash<QPair<qlonglong, qlonglong>, ExchangeCell> ExchangeCellsByIndicatorAndColumn() const;
    // Writes the update statements from the table's columns (once).
    void BuildUpdateSql();
    // A savepoint of UpdTran (started when inactive; name: a plain identifier of
    // the program's own), and the way back to it: what was written after it is
    // undone, what came before stays in UpdTran. The way back logs a failure
    // (a lost connection has undone everything anyway).
    void SetSavepoint(const QString& name);
    void RollBackToSavepoint(const QString& name);
    // The dialog owner for messages.
    QWidget* DialogParent();

    // Shared wiring of the editors laid over a section's value column.
    // Hands the open editor's text to its row; a refused text stops the move (SilentAbort).
    static void HideOverlayEditors(ui::CellEditorHost* editors);
    // Whether a row of the open query takes a value: in range and no title row (FIXED = 1).
    bool RowTakesValue(int row) const;
    // The ORDR of a row of the open query; -1 when out of range, missing or null.
    int RowOrdr(int row) const;
    // The key press typed into edit without Ctrl or Alt; null for any other event.
    static QKeyEvent* PlainKeyPressInto(const QObject* edit, const QObject* watched, QEvent* e);

    int LastRecNo = -1;
    int FirstValueColumn = 0;
    bool Busy = false;
    db::Bookmark SaveBookmark = -1;
    db::Bookmark RefreshBookmark = -1;

private:
    void BuildForm();
    // The copy of the rows that have an indicator, and of the owners with their rows.
    void CloneIndicatorRows(int newPassportId);
    void CloneOwnedRows(int newPassportId);
    // Runs the copy's inserts in UpdTran and commits; an engine error rolls back and is raised.
    void InsertCopies(const std::function<void()>& inserts);
    void LeaveGrid();
    QWidget* HelpAnchor() const;

    SectionLayout layout_;
    bool importing_ = false;
    int importRefusals_ = 0;
    // The section's column names by "ORDER", read at the first opening.
    QList<QPair<int, QString>> columnNames_;
    bool columnNamesRead_ = false;
    // The value columns and exchange cells of the section, read at their first use.
    mutable std::shared_ptr<const QHash<int, qlonglong>> valueColumns_;
    mutable std::shared_ptr<const QHash<QPair<qlonglong, qlonglong>, ExchangeCell>> exchangeCells_;
    // The section's indicators (VERSION, TABLE_VER, NAME, STR_NUM, TITLE, ORDER) for the fill.
    std::shared_ptr<const QList<QVariantList>> indicators_;
    bool fillBlocked_ = false;
    bool fillCutOff_ = false;
    bool fillWaits_ = true;
};
