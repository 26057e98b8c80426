#pragma once
// The program's one data module: the database connection, the shared read and
// write transactions, the dictionary queries that the record windows and section
// grids use as lookups, the database services, the document of the dictionary
// data file, the address editor's three name lists and the shared OKATO picker.
#include "appUtil.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "platform/xml/XmlDocument.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>

class QWidget;

// The local database file is open in another process (another copy of the
// program, or another program on the embedded engine), which keeps it to itself:
// the program cannot work on it. The text says so to the user.
class TDatabaseInUse : public AppError {
public:
    explicit TDatabaseInUse(const QString& dbFile);
};

class TData : public QObject {
    Q_OBJECT
public:
    // Builds the components, unconnected. The start-up then sets OnComponentOpening
    // and calls DataModuleCreate; the destructor runs DataModuleDestroy.
    explicit TData(QObject* parent = nullptr);
    ~TData() override;

    // Database name and parameter list of the program's connection. Local mode
    // (empty server): the file, as SYSDBA with the administrator password. Server
    // mode: "server:file" with the login's user and password, and the role USERS
    // for every user but exactly "SYSDBA".
    struct ConnectionSettings {
        QString DatabaseName;
        QStringList Params;
    };
    static ConnectionSettings ConnectionParams(const QString& server, const QString& dbFile, const QString& userName,
                                               const QString& password, const QString& dbAdminPass);
    // The character set the connection names (lc_ctype).
    static const QString ConnectionCharset;

    // Connects with the settings and the login's values, opens every query in
    // creation order, loads a changed dictionary data file and creates the shared
    // OKATO picker. Each query opens on its own (a failure is logged and the rest
    // go on); the first failure of a query still closed at the end propagates.
    // Without a connection the first query's failure propagates at once; a
    // database file that another process holds raises TDatabaseInUse before
    // anything is opened (the engine's words are in the log).
    void DataModuleCreate();
    // Frees the OKATO picker, closes the connection and clears the name lists;
    // errors are logged with " (DataDestroyInherited)".
    void DataModuleDestroy();

    // After-open handlers: append NAME of every row from the current one on.
    void RegionQueryAfterOpen(db::Dataset& ds);
    void SubRegionQueryAfterOpen(db::Dataset& ds);
    void TownQueryAfterOpen(db::Dataset& ds);

    // The queries and the in-memory table, in creation (and opening) order.
    const QList<db::Dataset*>& Components() const { return components_; }
    // Closes every query and the in-memory table (a dictionary table can only be
    // dropped when no open statement uses it).
    void CloseDictionaries();
    // Reopens every closed query and the in-memory table in creation order; the
    // name lists are emptied first so that they are filled once. Each opens on its
    // own, a failure logged; the first failure propagates afterwards.
    void ReopenDictionaries();

    // Run before each component is opened: the start-up repaints the splash here.
    std::function<void()> OnComponentOpening;

    // --- components --------------------------------------------------------
    db::Connection* Db;
    db::Transaction* SelectTran;   // read_committed, rec_version, nowait, read
    db::Transaction* UpdateTran;   // read_committed, rec_version, nowait
    db::Transaction* DictPackTran; // the dictionary data file's own changes
    xml::Document XMLDict;         // the dictionary data file
    // Why the dictionary data file's dictionaries were not stored at the last
    // DataModuleCreate (Russian, for the user); empty when they were or had not changed.
    QString DictPackRefusal;

    // Dictionary queries; each "Source" is the query a grid or lookup shows.
    db::Dataset *YESNOQuery, *YESNOSource;
    db::Dataset *UNITSQuery, *UNITSSource;
    db::Dataset *TYPEORGQuery, *TYPEORGSource;
    db::Dataset *TITLEKINDQuery, *TITLEKINDSource;
    db::Dataset *TITLEDEEDQuery, *TITLEDEEDSource;
    db::Dataset *SOCSYSTEMQuery, *SOCSYSTEMSource;
    db::Dataset *SETTLEMENTCHARQuery, *SETTLEMENTCHARSource;
    db::Dataset *SETTLEMENTQuery, *SETTLEMENTSource;
    db::Dataset *REGRFQuery, *REGRFSource;
    db::Dataset *RESOURCEKINDQuery, *RESOURCEKINDSource;
    db::Dataset *REGPASPHOLDERQuery, *REGPASPHOLDERSource;
    db::Dataset *OKVEDQuery, *OKVEDSource;
    db::Dataset *OKTMOQuery, *OKTMOSource;
    db::Dataset *OKPOQuery, *OKPOSource;
    db::Dataset *OKOFQuery, *OKOFSource;
    db::Dataset *MUNAREAQuery, *MUNAREASource;
    db::Dataset *LEGALFORMQuery, *LEGALFORMSource;
    db::Dataset *KINDORGQuery, *KINDORGSource;
    db::Dataset *FORMSOBQuery, *FORMSOBSource;
    db::Dataset *BUILDINGTYPEQuery, *BUILDINGTYPESource;
    db::Dataset *YESNOFULLQuery, *YESNOFULLSource;
    db::Dataset *RegionQuery, *RegionSource;
    db::Dataset *SubRegionQuery, *SubRegionSource;
    db::Dataset *TownQuery, *TownSource;
    db::Dataset *OKATOQuery, *OKATOSource;
    db::Dataset *POKTYPEQuery, *POKTYPESource;

    // The database services; the settings window sets server, database and
    // account before each use.
    db::Services *DBBackup, *DBRestore, *DbValidate, *DbSecurity;

    // The region's municipal territories that own further territories, and the
    // top-level entries other than 45; OKTMORegMemTable is its in-memory copy for
    // the OKATO picker and the card's checks: it has a read transaction of its own,
    // so committing SelectTran leaves it open.
    db::Dataset *OKTMORegQuery, *OKTMORegSource, *OKTMORegMemTable;
    db::Dataset* TerVrgOwnQuery; // the territories that joined the city in 2012

    // The address editor's region, sub-region and town names.
    QStringList RegionNames, SubRegionNames, TownNames;

    // The SQL of the town names: the settlement's name after "поселение " up to the
    // last blank before " муниципального", trimmed; a name without both markers in
    // that order gives the whole trimmed name.
    static const QString TownSql;

    // Builds the shared OKATO picker (the classifier pickers install it); without
    // one, DictFindForm stays null.
    static std::function<QWidget*()> DictFindFormFactory;

private:
    db::Dataset* addQuery(const QString& name, const QString& sql);
    // Opens every closed component on its own, logging each failure; returns the
    // first. announce: run OnComponentOpening before each component.
    std::exception_ptr openEach(bool announce);
    db::Transaction* memTableTran_;
    QList<db::Dataset*> components_;
};

// The data module of the run and the shared OKATO picker (owned by the data module).
extern TData* Data;
extern QWidget* DictFindForm;
