#pragma once
// The import of an exchange archive: every passport folder of the archive becomes
// a new organisation with its addresses and a new passport carrying the file's
// UUID, then the cells of the sections go in through a hidden passport editor
// (one per branch, opened on each passport of that branch in turn).
//
// Each passport goes in whole or not at all: the header (organisation, addresses,
// passport row and their values) is written in one transaction, and a failure
// while the cells go in deletes the passport with its organisation and addresses
// again. A file that is refused skips only its own passport and is named in one
// warning at the end; a passport whose UUID is already there is skipped with a
// warning of its own.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TPassportEditorPool;

class TPassportImport {
public:
    explicit TPassportImport(QWidget* parent = nullptr);
    ~TPassportImport();

    // The import action: the archive chosen in the open dialog (Cancel: nothing
    // happens) is checked and extracted into a new folder ddMMyyyy_Hmmss inside
    // the emptied work folder; each passport folder holding "Passport.xml" is
    // imported in name order; the extraction folder is removed. The number of
    // passports imported; -1 when cancelled.
    int ImportActionExecute();

    // Imports one exchange file "<folder>/<CODE>/Passport.xml" (CODE: the folder
    // name, which must be the file's PassportUUID). True when the passport was
    // imported; false when it was there already or was refused (Failures then
    // names it).
    bool ImportPassport(const QString& fileName);

    // "<folder>: <reason>" for each refused passport of this run.
    QStringList Failures;

    // Run before each passport file of an archive (tests stop a server here).
    static std::function<void(const QString& fileName)> BeforePassport;

private:
    struct Target {
        QString table;
        QString column;
    };
    void readMetadata();
    void refuse(const QString& folder, const QString& reason);

    QWidget* parent_;
    bool metadataRead_ = false;
    QHash<int, Target> map_;                 // IMP_TABLE_ATTR: the first row per VERSION
    QHash<QString, QSet<QString>> columns_;  // the columns a value may go into, per table
    // The hidden editors the cells go in through, one per branch, kept for the
    // passports of one run.
    std::unique_ptr<TPassportEditorPool> editors_;
};
