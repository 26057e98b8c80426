/*
 * Builds the program's shared data module: one database connection, its read and write
 * transactions and the dictionary datasets, all created in the constructor and listed in
 * components_ in opening order. DataModuleCreate reads Server, DbFile, UserName, Password and
 * DbAdminPass to connect, then opens each dictionary, loads the dictionary data file and makes the
 * picker. After-open handlers of the region, subregion and town queries append their NAME column
 * to string lists. CloseDictionaries and ReopenDictionaries release and restore the datasets, and
 * the destructor frees everything, datasets first.
 */
#include "DataUnit.h"

#include "DictionaryPackUnit.h"
#include "appUtil.h"

#include "platform/db/DbError.h"
#include "platform/db/Statements.h"

#include <QWidget>

#include <algorithm>

// Only the first TData constructed takes this global, which the frames use to reach Db and
// SelectTran; the destructor clears it only while it still points at that object.
TData* Data = nullptr;
// The dictionary picker that DataModuleCreate builds through DictFindFormFactory;
// DataModuleDestroy deletes it and sets this back to null.
QWidget* DictFindForm = nullptr;
// Assigned from outside; while it is empty, DataModuleCreate makes no picker and DictFindForm
// stays as it was.
std::function<QWidget*()> TData::DictFindFormFactory;

// Sent as lc_ctype in every parameter list built by ConnectionParams.
const QString TData::ConnectionCharset = QStringLiteral("WIN1251");

namespace {

// Line break that joins the pieces of the SQL texts below.
const QString nl = QStringLiteral("\n");

} // namespace

// Guarded: a name without "поселение " before " муниципального" would make the
// length of the substring negative, which the engine refuses, and every later
// dictionary would stay closed.
const QString TData::TownSql = QStringLiteral(
    "select trim(case when position('поселение ' in NAME) > 0\n"
    " and position(' муниципального' in NAME) >= position('поселение ' in NAME)+9\n"
    "then substring(NAME from  position('поселение ' in NAME)+9\n"
    "for (char_length(substring(NAME from position('поселение ' in NAME)+9\n"
    "for (position(' муниципального' in NAME)-(position('поселение ' in NAME)+9))-position(' ' in "
    "REVERSE(substring(NAME from position('поселение ' in NAME)+9 for position(' муниципального' in "
    "NAME)-(position('поселение ' in NAME)+9))))\n"
    "))))\n"
    "else NAME end) as Name\n"
    "from tbl_settlement\n"
    "order by 1\n");

// With a server, the database name is "server:file" and the given user logs in, e.g. server "srv"
// and file "base.fdb" give "srv:base.fdb". Without one, the file is opened by its own name as
// SYSDBA with the admin password, and the user's name and password are not used.
TData::ConnectionSettings TData::ConnectionParams(const QString& server, const QString& dbFile,
                                                  const QString& userName, const QString& password,
                                                  const QString& dbAdminPass)
{
    ConnectionSettings s;
    if (!server.isEmpty()) {
        s.DatabaseName = server + QLatin1Char(':') + dbFile;
        s.Params << QStringLiteral("user_name=") + userName << QStringLiteral("password=") + password;
        // Every login other than SYSDBA is given the USERS role.
        if (userName != QLatin1String("SYSDBA"))
            s.Params << QStringLiteral("sql_role_name=USERS");
    } else {
        s.DatabaseName = dbFile;
        s.Params << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + dbAdminPass;
    }
    s.Params << QStringLiteral("lc_ctype=") + ConnectionCharset;
    return s;
}

// The new dataset reads through SelectTran and goes to the end of components_. That order is the
// order in which the datasets are opened and, reversed, the order in which they are deleted.
db::Dataset* TData::addQuery(const QString& name, const QString& sql)
{
    auto* q = new db::Dataset(Db, SelectTran, this);
    q->setObjectName(name);
    q->setSQL(sql);
    components_ << q;
    return q;
}

// Nothing connects here: the connection gets its settings and opens only in DataModuleCreate.
TData::TData(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Data"));
    if (!Data)
        Data = this;

    Db = new db::Connection(this);
    Db->setObjectName(QStringLiteral("Db"));
    SelectTran = new db::Transaction(Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                          QStringLiteral("nowait"), QStringLiteral("read")}, this);
    SelectTran->setObjectName(QStringLiteral("SelectTran"));
    // Statements run without a transaction of their own use the read transaction.
    Db->setDefaultTransaction(SelectTran);
    UpdateTran = new db::Transaction(Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                          QStringLiteral("nowait")}, this);
    UpdateTran->setObjectName(QStringLiteral("UpdateTran"));
    DictPackTran = new db::Transaction(Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                            QStringLiteral("nowait")}, this);
    DictPackTran->setObjectName(QStringLiteral("DictPackTran"));
    // A separate read transaction, used only by OKTMORegMemTable. It has no object name and is
    // deleted by the destructor itself.
    memTableTran_ = new db::Transaction(Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                             QStringLiteral("nowait"), QStringLiteral("read")}, this);

    // The dictionary queries, in the order in which they are opened.
    YESNOSource = YESNOQuery = addQuery(QStringLiteral("YESNOQuery"),
        QStringLiteral("select ID, case when id=0 then 'Нет' else 'Да' end  as Name from TBL_YES_NO;"));
    // Each ...Source is assigned the same new dataset as its ...Query; both names are kept for the
    // code that uses either.
    UNITSSource = UNITSQuery = addQuery(QStringLiteral("UNITSQuery"), QStringLiteral("select ID,NAME from tbl_units"));
    TYPEORGSource = TYPEORGQuery = addQuery(QStringLiteral("TYPEORGQuery"),
        QStringLiteral("select ID, NAME, READACCESS, BRANCH_ID from TBL_TYPE_ORG"));
    TITLEKINDSource = TITLEKINDQuery = addQuery(QStringLiteral("TITLEKINDQuery"),
        QStringLiteral("select ID, NAME from TBL_TITLE_KIND") + nl + QStringLiteral("order by id"));
    TITLEDEEDSource = TITLEDEEDQuery = addQuery(QStringLiteral("TITLEDEEDQuery"),
        QStringLiteral("select ID, NAME from TBL_TITLE_DEED ") + nl + QStringLiteral("order by id"));
    SOCSYSTEMSource = SOCSYSTEMQuery = addQuery(QStringLiteral("SOCSYSTEMQuery"),
        QStringLiteral("select ID, NAME from TBL_SOC_SYSTEM"));
    SETTLEMENTCHARSource = SETTLEMENTCHARQuery = addQuery(QStringLiteral("SETTLEMENTCHARQuery"),
        QStringLiteral("select ID, NAME from TBL_SETTLEMENT_CHAR"));
    SETTLEMENTSource = SETTLEMENTQuery = addQuery(QStringLiteral("SETTLEMENTQuery"),
        QStringLiteral("select ID, NAME from TBL_SETTLEMENT"));
    REGRFSource = REGRFQuery = addQuery(QStringLiteral("REGRFQuery"), QStringLiteral("select ID, NAME from TBL_REG_RF"));
    RESOURCEKINDSource = RESOURCEKINDQuery = addQuery(QStringLiteral("RESOURCEKINDQuery"),
        QStringLiteral("select ID, NAME from TBL_RESOURCE_KIND") + nl + QStringLiteral("order by id"));
    REGPASPHOLDERSource = REGPASPHOLDERQuery = addQuery(QStringLiteral("REGPASPHOLDERQuery"),
        QStringLiteral("select ID, NAME from TBL_REG_PASP_HOLDER"));
    OKVEDSource = OKVEDQuery = addQuery(QStringLiteral("OKVEDQuery"), QStringLiteral("select ID, CODE, NAME from TBL_OKVED"));
    OKTMOSource = OKTMOQuery = addQuery(QStringLiteral("OKTMOQuery"), QStringLiteral("select ID, NAME, OWNER from TBL_OKTMO"));
    OKPOSource = OKPOQuery = addQuery(QStringLiteral("OKPOQuery"),
        QStringLiteral("select ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED from TBL_OKPO"));
    OKOFSource = OKOFQuery = addQuery(QStringLiteral("OKOFQuery"), QStringLiteral("select ID, NAME from TBL_OKOF"));
    MUNAREASource = MUNAREAQuery = addQuery(QStringLiteral("MUNAREAQuery"),
        QStringLiteral("select ID, KEY, MAPID, NAME from TBL_MUN_AREA"));
    LEGALFORMSource = LEGALFORMQuery = addQuery(QStringLiteral("LEGALFORMQuery"),
        QStringLiteral("select ID, cast(CODE as varchar(25))||'    '||NAME as NAME, CODE from TBL_LEGAL_FORM"));
    KINDORGSource = KINDORGQuery = addQuery(QStringLiteral("KINDORGQuery"),
        QStringLiteral("select ID, BRANCH_ID, NAME, TYPE_ORG_ID from TBL_KIND_ORG "));
    FORMSOBSource = FORMSOBQuery = addQuery(QStringLiteral("FORMSOBQuery"), QStringLiteral("select ID, NAME from TBL_FORM_SOB"));
    BUILDINGTYPESource = BUILDINGTYPEQuery = addQuery(QStringLiteral("BUILDINGTYPEQuery"),
        QStringLiteral("select ID, NAME from TBL_BUILDING_TYPE"));
    YESNOFULLSource = YESNOFULLQuery = addQuery(QStringLiteral("YESNOFULLQuery"),
        QStringLiteral("select ID,  Name from TBL_YES_NO;"));
    RegionSource = RegionQuery = addQuery(QStringLiteral("RegionQuery"),
        QStringLiteral("select ID, NAME from TBL_REG_RF") + nl + QStringLiteral("order by ID desc"));
    // The subregion query is created here, before TownQuery, so it opens before it; its Source is
    // assigned after the town query.
    SubRegionQuery = addQuery(QStringLiteral("SubRegionQuery"), QStringLiteral("select ID, NAME from TBL_Mun_Area order by Id"));
    TownSource = TownQuery = addQuery(QStringLiteral("TownQuery"), TownSql);
    SubRegionSource = SubRegionQuery;
    OKATOSource = OKATOQuery = addQuery(QStringLiteral("OKATOQuery"), QStringLiteral("select ID, CODE, NAME  from TBL_OKATO"));
    POKTYPESource = POKTYPEQuery = addQuery(QStringLiteral("POKTYPEQuery"),
        QStringLiteral("select pok_version,type from  tbl_table_cells") + nl + QStringLiteral("order by pok_version"));

    // These three handlers append names to lists that are never cleared before they are filled.
    // Reopening one of these queries would add its names a second time unless the list is cleared
    // first, as ReopenDictionaries does.
    RegionQuery->afterOpen = [this](db::Dataset& ds) { RegionQueryAfterOpen(ds); };
    SubRegionQuery->afterOpen = [this](db::Dataset& ds) { SubRegionQueryAfterOpen(ds); };
    TownQuery->afterOpen = [this](db::Dataset& ds) { TownQueryAfterOpen(ds); };

    // The four service objects are only created and named here; nothing in this file configures or
    // runs them.
    DBBackup = new db::Services(this);
    DBBackup->setObjectName(QStringLiteral("DBBackup"));
    DBRestore = new db::Services(this);
    DBRestore->setObjectName(QStringLiteral("DBRestore"));
    DbValidate = new db::Services(this);
    DbValidate->setObjectName(QStringLiteral("DbValidate"));
    DbSecurity = new db::Services(this);
    DbSecurity->setObjectName(QStringLiteral("DbSecurity"));

    const QString okatoRegSql =
        QStringLiteral("select * from tbl_oktmo where  ((owner=46) and (id  in (select owner from tbl_oktmo where "
                       "(owner in (select id from tbl_oktmo where owner=46)))))")
        + nl + QStringLiteral("or (owner is null and id<>45)");
    // The same statement serves two datasets: this query on SelectTran and the dataset below on
    // its own read transaction.
    OKTMORegSource = OKTMORegQuery = addQuery(QStringLiteral("OKTMORegQuery"), okatoRegSql);
    // Built without addQuery so that it reads through memTableTran_. It is still added to
    // components_, so it is opened, closed and deleted with the dictionaries.
    OKTMORegMemTable = new db::Dataset(Db, memTableTran_, this);
    OKTMORegMemTable->setObjectName(QStringLiteral("OKTMORegMemTable"));
    OKTMORegMemTable->setSQL(okatoRegSql);
    components_ << OKTMORegMemTable;
    TerVrgOwnQuery = addQuery(QStringLiteral("TerVrgOwnQuery"), QStringLiteral("select * from TBL_TER_VRG_OWN"));
}

TData::~TData()
{
    // The picker is deleted and the connection closed while the datasets and transactions still
    // exist.
    DataModuleDestroy();
    // Datasets before their transactions, transactions before the connection.
    for (int i = int(components_.size()) - 1; i >= 0; --i)
        delete components_[i];
    components_.clear();
    delete memTableTran_;
    delete DictPackTran;
    delete UpdateTran;
    delete SelectTran;
    delete Db;
    // A second TData never clears the global that belongs to the first.
    if (Data == this)
        Data = nullptr;
}

// The message names the database file and tells the user that the program will close.
TDatabaseInUse::TDatabaseInUse(const QString& dbFile)
    : AppError(QStringLiteral("База данных %1 уже используется другой копией программы или другой программой. "
                              "Работать с ней одновременно нельзя: программа будет закрыта. Закройте другую копию "
                              "программы и запустите программу снова.")
                   .arg(dbFile))
{
}

// Runs the whole start-up sequence: configure and open the connection, open the dictionaries, load
// the dictionary data file, make the picker, and finally report a dictionary that stayed closed.
void TData::DataModuleCreate()
{
    // Closing and clearing first means that a repeated call connects with the current settings
    // alone, not with parameters left from an earlier call.
    Db->close();
    Db->params().clear();
    const ConnectionSettings s = ConnectionParams(Server, DbFile, UserName, Password, DbAdminPass);
    Db->setDatabaseName(s.DatabaseName);
    Db->params() = s.Params;
    try {
        Db->open();
    } catch (const db::EngineError& e) {
        WriteLog(e.message());
        if (e.hasCode(db::codes::AlreadyOpened))
            throw TDatabaseInUse(DbFile);
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()));
    }

    // Without a connection nothing can open: the first query's failure ends the creation.
    if (!Db->connected()) {
        for (db::Dataset* c : components_) {
            if (OnComponentOpening)
                OnComponentOpening();
            c->open();
        }
    }
    // Each query opens on its own: a missing dictionary table closes only its own
    // query (logged), and the dictionary data file may still bring the table back.
    const std::exception_ptr failure = openEach(true);

    // The rest of the program expects the picker, so it is made also when the
    // dictionary data file cannot be loaded; that error then goes on to the caller.
    DictPackRefusal.clear();
    try {
        // Its result is kept in DictPackRefusal. An exception from the load still gets the picker
        // made before it goes on to the caller.
        DictPackRefusal = LoadDictionaryPack(this);
    } catch (...) {
        if (DictFindFormFactory)
            DictFindForm = DictFindFormFactory();
        throw;
    }
    if (DictFindFormFactory)
        DictFindForm = DictFindFormFactory();
    // A query that is still closed is reported to the user once, as before.
    if (failure && std::any_of(components_.begin(), components_.end(), [](db::Dataset* c) { return !c->active(); }))
        std::rethrow_exception(failure);
}

// Tries every component in order, skipping those already open. A db::Error is logged and the loop
// goes on, while any other exception stops it. The result is the first db::Error caught, or null
// when nothing failed. The progress callback runs before the active test, so with announce set it
// is called once for each component, open or not.
std::exception_ptr TData::openEach(bool announce)
{
    std::exception_ptr first;
    for (db::Dataset* c : components_) {
        if (announce && OnComponentOpening)
            OnComponentOpening();
        if (c->active())
            continue;
        try {
            c->open();
        } catch (const db::Error& e) {
            WriteLog(e.message());
            if (!first)
                first = std::current_exception();
        }
    }
    return first;
}

// Runs at the start of the destructor; the datasets stay allocated, only the connection is closed.
void TData::DataModuleDestroy()
{
    delete DictFindForm;
    DictFindForm = nullptr;
    try {
        if (Db->connected())
            Db->close();
        // Lists are cleared only when closing the connection did not throw.
        RegionNames.clear();
        SubRegionNames.clear();
        TownNames.clear();
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()) + QStringLiteral(" (DataDestroyInherited)"));
    }
}

namespace {

// Appends the NAME of each row from the current record to the end, treating a negative record
// number as 0. For example, with recNo -1 and three rows, rows 0, 1 and 2 are added.
void appendNames(db::Dataset& ds, QStringList& list)
{
    const int name = ds.field(QStringLiteral("NAME")).index();
    for (int row = qMax(ds.recNo(), 0); row < ds.recordCount(); ++row)
        list << ds.rowValue(row, name).toString();
}

} // namespace

void TData::RegionQueryAfterOpen(db::Dataset& ds) { appendNames(ds, RegionNames); }
void TData::SubRegionQueryAfterOpen(db::Dataset& ds) { appendNames(ds, SubRegionNames); }
void TData::TownQueryAfterOpen(db::Dataset& ds) { appendNames(ds, TownNames); }

// Closes every dataset, then commits both read transactions so that nothing stays open in them.
void TData::CloseDictionaries()
{
    for (db::Dataset* c : components_)
        c->close();
    if (SelectTran->active())
        SelectTran->commit();
    if (memTableTran_->active())
        memTableTran_->commit();
    // Statements stay prepared across commits: they go too, so that no table is
    // held in use.
    db::dropStatements(Db);
}

// Only the list of a closed query is cleared, because only that query opens again and appends its
// names afresh; an open query keeps both its rows and its list.
void TData::ReopenDictionaries()
{
    if (!RegionQuery->active())
        RegionNames.clear();
    if (!SubRegionQuery->active())
        SubRegionNames.clear();
    if (!TownQuery->active())
        TownNames.clear();
    // Opens without progress calls; the first failure is raised only after every closed dataset
    // has been tried.
    if (const std::exception_ptr failure = openEach(false))
        std::rethrow_exception(failure);
}
