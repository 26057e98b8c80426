#pragma once
// The passport editor: one passport (one organisation, one reporting year) as a
// page control with one tab per section of the organisation's branch. The editor
// owns the PASSPORTS row only; every section frame reads and writes its own table
// in its own transactions.
//
// How the editor drives its section frames, in this order:
//   - Open: each frame is created on its tab page (parent = the page) and opened at
//     once with the passport id (Open(PassportId)); then, tab by tab, every grid
//     frame (TFRGridBaseFrame) gets the tab caption in its InfoPanel and its
//     RefreshActionExecute. Frames take their section name themselves.
//   - SaveData: SaveData of the frames of the active tab, upper frame first.
//   - CloneData: CloneData(newPassportId) of every frame, tab by tab.
//   - IsValid: IsValid, and on failure GetCheckMessages, of the frames whose
//     section name is "S0" or "S2".
//   - DeleteRecord: every frame's write transaction is committed first (as their
//     destruction would), then the passport is deleted in the editor's own.
//   - Destruction: the frames go first; a write transaction still active commits.
#include "core/BaseFrameUnit.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QTabWidget;
namespace xml {
class Document;
class Node;
}
struct ImportedCell;

// Where a cell id of an exchange file leads in the section metadata.
struct CellRoute {
    QString NameSys;
    int TableVer = 0;
    int PokVersion = 0;
    int Order = 0;
};
using CellRoutes = QHash<int, CellRoute>;
// Every cell of the section metadata by its id, in one read (the first row of an id).
CellRoutes ReadCellRoutes();

// One tab of the editor: its caption and the frame classes on it (two on tab 10,
// and on tab 13 of education: the upper one first).
struct PassportTab {
    QString Caption;
    QStringList FrameClasses;
};

// The title tab and tabs 1 to 3, which every branch has.
QList<PassportTab> CommonPassportTabs();
// The tabs from tab 4 on for a branch (1 to 7; any other gets tabs 4 to 10).
QList<PassportTab> BranchPassportTabs(int socSystemId);

class TPassportEditFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TPassportEditFrame(QWidget* parent = nullptr);
    // The pages go with the base's components (their frames commit); the page
    // control's signals no longer reach this frame by then.
    ~TPassportEditFrame() override;

    // Components.
    QTabWidget* PassportSectionPageControl;
    db::Dataset* OrgParamQuery;    // SOC_SYSTEM_ID of the organisation, in Data->SelectTran
    db::Dataset* SelTblListQuery;  // the tables that refer to a table, from the system tables
    db::Dataset* DelQuery;         // one delete statement at a time, in UpdTran (unnamed: Init leaves it alone)

    // Makes the frame of one class on a tab page. The default: the title section,
    // the section frame of that class (CreateSectionFrame), else a plain frame over
    // the section's table. Set before Open to build other frames.
    using FrameCreator = std::function<TBaseFrame*(const QString& className, QWidget* page)>;
    static TBaseFrame* CreateDefaultFrame(const QString& className, QWidget* page);
    FrameCreator CreateFrame = CreateDefaultFrame;

    // Opens the passport (-1: inserts a new one for OrgId, SchemaId and
    // PresentYear and commits it) and builds its tabs. A failed insert is rolled
    // back and raised: no tabs are built. Failures of the tabs (an organisation
    // without a branch, a section's Open) are raised too; the tabs built so far remain.
    // An existing passport of the branch whose tabs are built already is opened
    // in the same frames (each frame's Open, then the refresh), so that a run
    // over many passports builds its frames once per branch. CheckMessages
    // starts empty for every passport.
    void Open(int id) override;
    // Saves the frames of the active tab, upper frame first; the first that fails
    // stops the save with its TSaveError, whose first line names the section.
    void SaveData() override;
    // Drops what was typed and not posted on every tab (open cell editors and
    // pending row edits): closing the window without saving keeps none of it.
    void DropUnsavedEdits();
    // New passport: saves the active tab, then deletes the passport. Existing
    // passport: rolls the editor's own write transaction back; a section with
    // totals that holds rows posted but not saved (the user moved on to another
    // row or tab) is saved, so that those rows are stored with their totals (the
    // window's end would commit them without); when that save fails, neither is
    // stored.
    void CancelChanges() override;
    // Deletes the passport with every row that refers to it, in one transaction:
    // all or nothing. A failure is logged and raised.
    void DeleteRecord() override;
    // Creates the copy for the next reporting year (the argument is not used) and
    // copies every section into it. When the copy's row cannot be inserted the
    // error is raised and no section is copied. A section that fails is logged
    // with " (Clone <section>)" and the others follow; then a TSaveError naming
    // the failed sections tells the caller, and CloneFailures names them too.
    void CloneData(int unused) override;
    // The copy made by the last CloneData (-1: none) and the section names whose
    // copy failed there (empty: every section was copied).
    int ClonedPassportId() const { return clonedId_; }
    QStringList CloneFailures() const { return cloneFailures_; }
    // The title section's and section 2's completeness; the texts of the failed
    // checks are appended to CheckMessages (emptied when a passport is opened).
    bool IsValid() override;
    // Writes the passport as the exchange file "Passport.xml" in the folder
    // named by its code in the working folder: the root PASSPORT with its
    // attributes and four lists, then every frame's part, tab by tab (each frame
    // runs its totals and is read afresh first). On success the code is appended to
    // ExportedFolders. Nothing is caught: a failure leaves no file and lists
    // no code. The current folder and the setting TmpDir stay as they are
    // (TmpDir changes once, to "./Temp", when its folder is missing).
    void ExportXml() override;
    // Hands every CELL of an exchange document (root PASSPORT) to the section
    // frames that own it: the document is checked as a whole first (a
    // PassportFileError leaves every row as it was); cells that the metadata
    // does not know are skipped; a failing hand-over is logged and the next
    // follows. A failure of the metadata read, or any failure after hand-overs
    // began, rolls back every frame's write transaction (the card's too) and is
    // raised. The file's added rows (POK) are re-created first, also those
    // without any value. The result: how many values and rows the sections
    // refused (each is in the log).
    int ImportPassportCells(const xml::Node* root);
    // The same for a caller that imports many documents: the document's cells
    // as ReadPassportCells gave them and the metadata's routes read once.
    int ImportPassportCells(const xml::Node* root, const QList<ImportedCell>& cells, const CellRoutes& routes);

    // The exchange document the export writes (PassportXml while it runs).
    std::unique_ptr<xml::Document> XMLDoc;

    // The passport's id (the new row's for a new passport), -1 before Open.
    int PassportRowId() const { return passportId_; }
    bool IsNew() const { return isNew_; }
    // Something was saved or typed since the passport was opened: a row was
    // posted (or saved) on any tab, or a tab holds typed text or a changed row
    // not yet posted.
    bool HoldsEntries() const;
    // Something was saved or posted since the passport was opened (typed text not
    // yet posted left out).
    bool HoldsStoredEntries() const { return WritesSoFar() != openedWrites_; }
    QString CheckMessages() const { return checkMessages_; }
    // The captions of the tabs whose rows the last opening could not all make:
    // another workstation held some of them in a transaction it kept open. After
    // the first such section the others do not wait for held rows, so that the
    // opening waits at most one lock timeout.
    QStringList FillBlockedSections() const { return fillBlocked_; }
    // The captions of the tabs whose fill lost its connection to the server and
    // could not make its rows on a new one.
    QStringList FillCutOffSections() const { return fillCutOff_; }
    // What the window says about both (empty when there are none).
    QString FillBlockedText() const;
    // A new passport whose opening lost the server: what the database holds, in
    // the user's words. A row whose commit went unanswered is looked for once,
    // unless the server did not answer within its bound (serverSilent).
    QString NewPassportLostText(bool serverSilent);
    // Run just before a new passport's row is committed (null: nothing; for tests).
    static std::function<void()> BeforeNewRowCommit;

    // The section frames, tab by tab in creation order, and those of one tab.
    QList<TBaseFrame*> SectionFrames() const;
    QList<TBaseFrame*> TabFrames(int tabIndex) const;

protected:
    void PassportSectionPageControlChange(int index);

private:
    int importCells(const xml::Node* root, const QList<ImportedCell>& cells, const CellRoutes* knownRoutes);
    struct Tab {
        QPointer<QWidget> page;
        QList<QPointer<TBaseFrame>> frames;
    };
    void ClearTabs();
    void OpenExisting(int id);
    void AddTab(const PassportTab& tab);
    // Opens a section frame on the passport, minding a fill that another
    // workstation's open transaction stopped.
    void OpenSection(TBaseFrame* frame, const QString& caption);
    void ShowCaptionsAndRefresh(bool captions);
    int ReadBranch();
    bool ReopenTabs();
    void CommitSectionFrames();
    void PostTab(int tab);
    // The failure with a first line naming the tab's section (a passport that is
    // gone is told as it is: the whole passport, not one section).
    TSaveError SectionFailed(int tab, const TSaveError& e) const;
    // Raises TSaveError (cause Gone) when the passport's row is no longer in the
    // database (another workstation deleted it), read in the transaction given:
    // every frame of the tabs (the title's card too) asks it before each commit,
    // so that nothing is written for a passport that is gone.
    void RequirePassport(db::Transaction* t) const;
    // Runs work in the editor's write transaction and commits; a failure is rolled
    // back, logged and raised.
    void WriteAndCommit(const std::function<void()>& work);
    void Log(const QString& text) const;
    // Rows posted so far through the update objects of the editor and its frames.
    quint64 WritesSoFar() const;

    QList<Tab> tabs_;
    int builtBranch_ = -1; // the branch whose tabs are built; -1: none or not complete
    bool isNew_ = false;
    quint64 openedWrites_ = 0; // WritesSoFar when Open ended
    int shownTab_ = -1; // the tab shown before the current change
    int passportId_ = -1;
    int rowInDoubt_ = -1; // a new passport's row whose commit met a lost server
    quint64 silentAtOpen_ = 0; // db::Connection::silentRounds() when Open began
    QString checkMessages_;
    QStringList fillBlocked_;
    QStringList fillCutOff_;
    QString openingSection_; // the section being opened, until it is open
    int clonedId_ = -1;
    QStringList cloneFailures_;
};
