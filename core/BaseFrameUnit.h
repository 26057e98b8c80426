#pragma once
// The base of every list, card, classifier view and passport section: a frame
// with its own query, update object and read and write transactions on the one
// database connection (Data->Db, taken when the frame is built), and the virtual operations that the record windows, the
// passport editor and the main window call.
//
// Components. A frame's components are the QObjects inside it whose nearest
// enclosing frame is this one: its datasets (db::Dataset) and child frames,
// wherever they sit (directly on the frame, on a panel, on a tab page), in the
// order of the object tree, which is creation order. Build them with the frame
// (or a widget inside it) as parent:
//   - Init opens every dataset that has an objectName (a dataset created at run
//     time without a name is not opened) and runs Init of every child frame;
//   - SetReadOnly switches every data-aware control and runs SetReadOnly of every
//     child frame. Data-aware controls are ui::DataGrid and any widget class that
//     declares Q_CLASSINFO("DataAware", "true") together with a writable
//     Q_PROPERTY(bool readOnly ...); other controls are left alone.
//
// Event handlers. Query's after-open and before-post events call the virtual
// QueryAfterOpen and QueryBeforePost; a descendant overrides them and calls the
// inherited one first. Handlers of widget signals run inside ui::Handler (see
// platform/ui/Dialogs.h), so that the silent abort unwinds quietly.
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSql.h"

#include "appUtil.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class TBaseEditForm;

namespace db {
class EngineError;
}

// A write of a frame (a save or a delete) that the database refused. The engine's
// message is in the log already; Text() is what the user is told: a plain Russian
// reason (another workstation changing the same data, the server out of reach, or
// a refusal) and the server's own message. Nothing typed is dropped by the
// failure: the frame's dataset keeps the rows and values that were not stored, and
// its write transaction keeps what the engine did store (Firebird undoes only the
// statement that failed), so that the same save can be run again.
class TSaveError : public AppError {
public:
    // Gone: what the frame writes for (the passport) no longer exists in the
    // database; nothing of the save was stored.
    enum class Cause { Refused, Conflict, ServerLost, Gone };
    TSaveError(const QString& text, const QString& serverMessage, Cause cause);
    // From an engine error: the reason by its codes, then the server's message
    // (none for a lost connection: its text is Russian only).
    explicit TSaveError(const db::EngineError& e);
    QString Text() const { return message(); }
    QString ServerMessage() const { return serverMessage_; }
    Cause GetCause() const { return cause_; }
    // The same failure with a first line naming where it happened.
    TSaveError WithPlace(const QString& place) const;

private:
    QString serverMessage_;
    Cause cause_;
};

// The message box of a failed save: the text under "Внимание!" with the error icon.
void ShowSaveError(QWidget* parent, const TSaveError& e);

class TBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TBaseFrame(QWidget* parent = nullptr);
    ~TBaseFrame() override;

    // Components (objectName = the name).
    db::Transaction* UpdTran;  // write transaction: the server's default isolation; descendants may set params
    db::UpdateSql* UpdSQL;     // writes Query's posted rows in UpdTran; not committed by itself
    db::Dataset* Query;        // in SelTran; SQL given by the descendant, as a rule with the parameter ID
    db::Transaction* SelTran;  // read_committed, rec_version, nowait, read

    // The identifier of the frame's record: -1 = none or new.
    int GetId() const { return Id; }
    QString GetSectionName() const { return SectionName; }

    // --- virtual operations, with the base behaviour -------------------------
    // Id := id, OpenQuery, Init, then Query.Insert for -1, else Query.Edit (on an
    // empty query that inserts). Any failure is swallowed and the old Id restored.
    virtual void Open(int id);
    virtual void SetSectionName(const QString& name);
    // Copies the frame's rows to another passport (sections). Base: nothing.
    virtual void CloneData(int newPassportId);
    // Hands the open cell editors' texts to their fields (CommitEditors), starts
    // UpdTran when inactive, posts Query's pending change, commits UpdTran. A
    // database-engine error is logged and raised as TSaveError, with the unsaved
    // values kept in Query and UpdTran left usable for the next save; any other
    // exception (the silent abort of a refused value too) propagates with UpdTran
    // still active.
    virtual void SaveData();
    // Commits SelTran when active, sets the parameter ID to Id and opens Query.
    // Any failure is logged and raised again.
    virtual void OpenQuery();
    // Starts UpdTran when inactive, deletes Query's current row, commits UpdTran;
    // failures as SaveData (the row stays).
    virtual void DeleteRecord();
    // Rolls UpdTran back when it is active.
    virtual void CancelChanges();
    // Asked in UpdTran after a write's statements and before its commit (every
    // SaveData and DeleteRecord): it raises TSaveError when the record the frame
    // writes for is gone, and the write is then rolled back, so that nothing is
    // stored for it. None by default; the passport editor sets it on its frames.
    std::function<void(db::Transaction*)> CheckBeforeCommit;
    // Writes the frame's part of the exchange file. Base: nothing.
    virtual void ExportXml();
    // Stores one imported cell: the value text, the table version of the cell's
    // column, the row's indicator (POK_VERSION), the column order (0 for the first
    // value column), the added row's order (0 when none) and name, the land plot's
    // or building's name and order (empty and 0 when none). Base: nothing.
    virtual void ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                           const QString& additPokName, const QString& tableName, int tableOrd);
    // For every component in order: child frames get Init; named datasets that
    // are closed are opened (a failure is logged and the next one follows).
    virtual void Init();
    // Asked by QueryBeforePost. Base: true.
    virtual bool CanPost();
    // Data-aware controls get read-only := value and the read-only or the normal
    // background; child frames get SetReadOnly.
    virtual void SetReadOnly(bool value);
    // Completeness check of the frame's data. Base: true.
    virtual bool IsValid();
    // Recomputes totals. Base: nothing.
    virtual void Calculate();
    // The text of the failed completeness checks. Base: empty.
    virtual void GetCheckMessages(QString& text);

    // The frame's components in order (see the top of this file).
    QList<QObject*> Components() const;

    // Hands the text of an open cell editor of the frame's own grids, and the typed
    // text of its data-aware edits (ui::DataControl), to its field through the
    // column's or the edit's checks. A refused text stops the caller with the silent
    // abort (the column has shown its message; the editor stays open on the text).
    void CommitEditors();
    // CommitEditors, then posts Query's pending change (edit or insert with a
    // changed field) into UpdTran without committing, as moving to another row
    // does. A database-engine error is logged and raised as TSaveError.
    void PostPending();
    // Drops what was typed and not posted: the open cell editors of the frame's
    // own grids close without handing over their text, and Query's pending
    // change is cancelled. Rows posted before stay in UpdTran.
    void DropEdits();

protected:
    // Query's after-open handler: runs Init.
    virtual void QueryAfterOpen();
    // Query's before-post handler: throws db::SilentAbort when CanPost is false.
    virtual void QueryBeforePost();

    bool event(QEvent* e) override;

    // Runs work in UpdTran (started when inactive) and commits it; a
    // database-engine error goes to WriteFailed.
    void WriteAndCommitUpd(const std::function<void()>& work);
    // Logs the engine's message and raises it as TSaveError (SaveFailure); UpdTran
    // stays as the engine left it, unless the record is gone.
    [[noreturn]] void WriteFailed(const db::EngineError& e);
    // A failed write as the user is told it: when CheckBeforeCommit finds the
    // record gone (a refused insert of a row for a deleted passport, say), that
    // failure, with UpdTran rolled back; otherwise TSaveError(e).
    TSaveError SaveFailure(const db::EngineError& e);

    int Id = -1;
    QString SectionName;

private:
    // The new parent is a record window without a frame: this becomes its frame.
    void ParentChanged();
};
