#pragma once
// The import of an exchange archive: every passport folder of the archive becomes
// a new organisation with its addresses and a new passport carrying the file's
// UUID, then the cells of the sections go in through a hidden passport editor
// (one per branch, opened on each passport of that branch in turn).
//
// Each passport goes in whole or not at all: the header (organisation, addresses,
// passport row and their values), the sections' fills and the cells are written
// in one transaction of the passport (the editor's frames join it), committed
// once at the end or rolled back: a passport that fails leaves no row. A file that is refused (its year, branch or a header value the database
// does not take included) skips only its own passport and is named with the
// reason in one warning at the end; a passport whose UUID is already there is
// skipped with a warning of its own.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TPassportEditorPool;
class TPassportEditForm;
struct CellRoute;
using CellRoutes = QHash<int, CellRoute>;

class TPassportImport {
public:
    explicit TPassportImport(QWidget* parent = nullptr);
    ~TPassportImport();

    // The import action: the archive chosen in the open dialog (Cancel: nothing
    // happens) is checked and extracted into a new folder ddMMyyyy_Hmmss of the
    // import's own inside the work folder (nothing else there is touched, so an
    // archive kept there stays); each passport folder holding "Passport.xml" is
    // imported in name order; the extraction folder is removed. At the end one
    // warning names the refused passports, another those taken with values left
    // out. A passport that fails for the lost server is followed by one more try
    // of the server, unless it has just not answered: when it answers, a
    // passport lost during its commit is looked up (the server may have stored
    // it), else it is tried once more from its start; when it does not, the rest
    // are not tried and one warning names the passports loaded, not loaded and
    // those whose commit went unanswered. The number of passports imported; -1
    // when cancelled.
    int ImportActionExecute();

    // Imports one exchange file "<folder>/<CODE>/Passport.xml" (CODE: the folder
    // name, which must be the file's PassportUUID). True when the passport was
    // imported; false when it was there already or was refused (Failures then
    // names it).
    bool ImportPassport(const QString& fileName);

    // The last run stopped because the server was lost (and did not answer again).
    bool StoppedForLostServer() const { return serverLost_; }

    // Makes the hidden editors the cells go in through (null: the usual window).
    std::function<std::unique_ptr<TPassportEditForm>()> CreatePassportEditor;

    // "<folder>: <reason>" for each refused passport of this run.
    QStringList Failures;
    // For each passport taken with values its sections refused: "<folder>
    // "<organisation>": не принято значений: <count>" (the values are in the log).
    QStringList LeftOut;

    // Run before each passport file of an archive, and before a passport's cells
    // go in (its header written, its editor open) (tests stop a server here).
    static std::function<void(const QString& fileName)> BeforePassport;
    static std::function<void(const QString& fileName)> BeforeCells;
    // Run just before a passport's transaction commits.
    static std::function<void(const QString& fileName)> BeforeCommit;

private:
    struct Target {
        QString table;
        QString column;
    };
    void readMetadata();
    // After a passport lost the server: whether it answers again (one bounded wait).
    bool serverAnswers();
    // Whether the passport with that code (its folder's name) is in PASSPORTS: 1,
    // 0, or -1 when the server could not be asked.
    int passportStored(const QString& code);
    void refuse(const QString& folder, const QString& reason);
    void noteLeftOut(const QString& folder, qlonglong orgId, int count);

    QWidget* parent_;
    bool metadataRead_ = false;
    bool serverLost_ = false; // the last passport failed for the lost server
    bool lostSilent_ = false; // ... on a server that had just not answered
    bool inDoubt_ = false;    // ... while its commit was unanswered: it may be stored
    QHash<int, Target> map_;                 // IMP_TABLE_ATTR: the first row per VERSION
    QHash<QString, QSet<QString>> columns_;  // the columns a value may go into, per table
    std::shared_ptr<const CellRoutes> routes_; // the section metadata's cells, for every passport of the run
    // The hidden editors the cells go in through, one per branch, kept for the
    // passports of one run.
    std::unique_ptr<TPassportEditorPool> editors_;
};
