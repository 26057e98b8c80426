/*
 * Tests the data module TData: how connection settings follow from server, user and passwords, and
 * what creating it does. Creation connects, opens every dictionary query and fills the name lists.
 * The tests also cover a failed connection, a missing dictionary table and odd settlement names.
 * Each test creates a TData, calls DataModuleCreate, then checks Components(), the name lists and
 * logLines(). Destruction or DataModuleDestroy must undo what creation set, including the global
 * Data and DictFindForm pointers.
 */
#include "DataModuleFixture.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

// Creates the one QApplication on the first call and returns it afterwards. argc and argv are
// static because QApplication keeps references to them, so they must outlive it.
QApplication& app()
{
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    static QApplication a(argc, argv);
    return a;
}

} // namespace

// An empty server means a local file: the given login is ignored, and SYSDBA signs in with the
// fifth argument as password. A non-null server, even a single blank, is put before the file as
// "server:". On a server, sql_role_name=USERS is added unless the user is exactly SYSDBA, so
// lower-case sysdba gets the role. In every case lc_ctype comes last.
TEST(TDataConnectionParams, LocalAndServerModes)
{
    struct Case {
        const char* label;
        QString server, user, password;
        QString database;
        QStringList params;
    };
    const QString file = QStringLiteral("data/Data.fdb");
    const QString lc = QStringLiteral("lc_ctype=") + TData::ConnectionCharset;
    const Case cases[] = {
        {"local ignores the login", QString(), QStringLiteral("ivanov"), QStringLiteral("secret"), file,
         {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=plumbwick"), lc}},
        {"server SYSDBA has no role", QStringLiteral("srv"), QStringLiteral("SYSDBA"), QStringLiteral("pw"),
         QStringLiteral("srv:") + file, {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=pw"), lc}},
        {"server sysdba gets the role", QStringLiteral("srv"), QStringLiteral("sysdba"), QStringLiteral("pw"),
         QStringLiteral("srv:") + file,
         {QStringLiteral("user_name=sysdba"), QStringLiteral("password=pw"), QStringLiteral("sql_role_name=USERS"), lc}},
        {"server user gets the role", QStringLiteral("10.0.0.5/3051"), QStringLiteral("Иванов"), QStringLiteral("p w"),
         QStringLiteral("10.0.0.5/3051:") + file,
         {QStringLiteral("user_name=Иванов"), QStringLiteral("password=p w"), QStringLiteral("sql_role_name=USERS"), lc}},
        {"a server of one blank is a server", QStringLiteral(" "), QStringLiteral("SYSDBA"), QString(),
         QStringLiteral(" :") + file, {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password="), lc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto s = TData::ConnectionParams(c.server, file, c.user, c.password, QStringLiteral("plumbwick"));
        EXPECT_EQ(s.DatabaseName, c.database);
        EXPECT_EQ(s.Params, c.params);
    }
}

class TDataTest : public DataModuleFixture {};

TEST_F(TDataTest, OpensEveryDictionaryAndFillsTheNameLists)
{
    // QWidget needs a QApplication to exist before the factory below runs.
    app();
    int repaints = 0;
    QPointer<QWidget> picker;
    // The factory keeps its widget in a QPointer, which turns null once the widget is deleted;
    // that shows whether the data module frees the picker.
    TData::DictFindFormFactory = [&] { return picker = new QWidget; };
    {
        TData data;
        // The global Data points at the instance from construction on; once the block ends it must
        // be null again.
        EXPECT_EQ(Data, &data);
        // The hook is expected to run once for each component as it opens.
        data.OnComponentOpening = [&] { ++repaints; };
        data.DataModuleCreate();

        EXPECT_TRUE(data.Db->connected());
        EXPECT_EQ(repaints, data.Components().size());
        EXPECT_EQ(data.Components().size(), 29);
        for (db::Dataset* c : data.Components())
            EXPECT_TRUE(c->active()) << c->objectName().toStdString();
        // These must hold rows; an empty result would pass the active() check above unnoticed.
        for (db::Dataset* c : {data.UNITSQuery, data.SOCSYSTEMQuery, data.OKTMOQuery, data.OKATOQuery,
                               data.OKTMORegMemTable, data.TerVrgOwnQuery, data.KINDORGQuery})
            EXPECT_GT(c->recordCount(), 0) << c->objectName().toStdString();
        // The memory table holds as many rows as the query it is filled from.
        EXPECT_EQ(data.OKTMORegMemTable->recordCount(), data.OKTMORegQuery->recordCount());
        EXPECT_EQ(data.OKVEDSource, data.OKVEDQuery);

        // Texts come through the connection's character set unchanged.
        ASSERT_TRUE(data.YESNOQuery->locate(QStringLiteral("ID"), {0}));
        EXPECT_EQ(data.YESNOQuery->field(QStringLiteral("NAME")).asString(), QStringLiteral("Нет"));
        // Locates the ID read from row 0, column 0, so no fixed ID is assumed. That row's NAME
        // must read CODE, four spaces, then the table's own NAME for the same ID.
        ASSERT_TRUE(data.LEGALFORMQuery->locate(QStringLiteral("ID"), {data.LEGALFORMQuery->rowValue(0, 0)}));
        EXPECT_EQ(data.LEGALFORMQuery->field(QStringLiteral("NAME")).asString(),
                  data.LEGALFORMQuery->field(QStringLiteral("CODE")).asString() + QStringLiteral("    ")
                      + rows(QStringLiteral("select NAME from TBL_LEGAL_FORM where ID = %1")
                                 .arg(data.LEGALFORMQuery->field(QStringLiteral("ID")).asInteger()))
                            .value(0));

        // Region names come in descending ID order and sub-region names in ascending order; these
        // comparisons are order-sensitive.
        EXPECT_EQ(data.RegionNames, rows(QStringLiteral("select NAME from TBL_REG_RF order by ID desc")));
        EXPECT_EQ(data.SubRegionNames, rows(QStringLiteral("select NAME from TBL_Mun_Area order by Id")));
        // One town name per settlement row; the count is compared because names are derived, not
        // copied.
        EXPECT_EQ(data.TownNames.size(), rows(QStringLiteral("select ID from tbl_settlement")).size());
        EXPECT_TRUE(data.TownNames.contains(QStringLiteral("Липовское")));
        EXPECT_FALSE(data.RegionNames.isEmpty());

        // The factory ran, and its widget became DictFindForm with no parent.
        ASSERT_FALSE(picker.isNull());
        EXPECT_EQ(DictFindForm, picker.data());
        EXPECT_EQ(picker->parent(), nullptr);
        EXPECT_TRUE(logLines().isEmpty()) << logLines().join(QLatin1Char('\n')).toStdString();

        // Reopening after the dictionaries were closed fills each list once.
        const QStringList regions = data.RegionNames;
        // Closing and reopening must give the same region list, not one with each name twice.
        data.CloseDictionaries();
        EXPECT_FALSE(data.RegionQuery->active());
        EXPECT_TRUE(data.OKTMORegMemTable->active() == false);
        data.ReopenDictionaries();
        EXPECT_EQ(data.RegionNames, regions);

        // DataModuleDestroy disconnects, empties the lists and deletes the picker, which the
        // QPointer then shows as null.
        data.DataModuleDestroy();
        EXPECT_FALSE(data.Db->connected());
        EXPECT_TRUE(data.RegionNames.isEmpty());
        EXPECT_TRUE(picker.isNull()); // the data module frees the picker
        EXPECT_EQ(DictFindForm, nullptr);
    }
    EXPECT_EQ(Data, nullptr);
}

// Settlement names that lack "поселение " or " муниципального", or carry them in
// the other order, give their whole trimmed name instead of an engine error that
// would leave every later dictionary closed.
TEST_F(TDataTest, TownNamesFromAnySettlementName)
{
    // For "Городское поселение Верхний Лог Озерного муниципального района", the text between
    // "поселение " and " муниципального" is "Верхний Лог Озерного"; dropping its last word gives
    // "Верхний Лог". The same step leaves nothing of "Одно".
    const QStringList names = {
        QStringLiteral("Сельское поселение Липовское Березовского муниципального района"),
        QStringLiteral("Городское поселение Верхний Лог Озерного муниципального района"),
        QStringLiteral("Сельское поселение Рыбацкое Озерного района"),
        QStringLiteral("  Городской округ Звездный  "),
        QStringLiteral("Поселок Ключи муниципального района"),
        QStringLiteral("Деревня Сосновка муниципального района, поселение Ключ"),
        QStringLiteral("Сельское поселение Одно муниципального района"),
    };
    {
        // The settlement rows are replaced and committed before the data module opens, so it reads
        // only these seven.
        auto c = connect();
        db::ScopedTransaction t(c.get());
        db::Dataset q(c.get(), t.get());
        q.setSQL(QStringLiteral("delete from tbl_settlement"));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into tbl_settlement (ID, NAME) values (:ID, :NAME)"));
        for (int i = 0; i < names.size(); ++i) {
            q.setParam(QStringLiteral("ID"), i + 1);
            q.setParam(QStringLiteral("NAME"), names[i]);
            q.execSQL();
        }
        t.commit();
    }
    TData data;
    data.DataModuleCreate();
    // Every query being open shows that no settlement name made the town query fail.
    for (db::Dataset* c : data.Components())
        EXPECT_TRUE(c->active()) << c->objectName().toStdString();
    // TownNames must equal this list in this order: ascending by text, with the empty name first.
    const QStringList expected = {
        QString(), // one word before " муниципального": the rule drops the last word
        QStringLiteral("Верхний Лог"),
        QStringLiteral("Городской округ Звездный"),
        QStringLiteral("Деревня Сосновка муниципального района, поселение Ключ"),
        QStringLiteral("Липовское"),
        QStringLiteral("Поселок Ключи муниципального района"),
        QStringLiteral("Сельское поселение Рыбацкое Озерного района"),
    };
    EXPECT_EQ(data.TownNames, expected);
}

// Without a connection the first query fails and the rest stay closed; the
// connection's failure is in the log.
TEST_F(TDataTest, FailedConnectionLeavesTheDictionariesClosed)
{
    // The database path lies in a folder that does not exist, so opening the connection fails.
    DbFile = dir.file(QStringLiteral("missing/Data.fdb"));
    int pickers = 0;
    // The factory counts its calls; none are expected, because creation stops before the picker is
    // made.
    TData::DictFindFormFactory = [&]() -> QWidget* { ++pickers; return nullptr; };
    TData data;
    EXPECT_THROW(data.DataModuleCreate(), db::Error);
    EXPECT_FALSE(data.Db->connected());
    for (db::Dataset* c : data.Components())
        EXPECT_FALSE(c->active()) << c->objectName().toStdString();
    // Only the connection's failure is logged, not a line for each closed query.
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_EQ(pickers, 0);
}

// A missing dictionary table closes only its own query: every other one opens,
// the failure is logged and reported once to the caller; the picker exists.
TEST_F(TDataTest, AMissingDictionaryTableLeavesTheOthersOpen)
{
    // With two tables dropped, each failing query is logged. DataModuleCreate still throws only
    // once, after the other queries have opened and the picker has been made.
    exec(QStringLiteral("drop table TBL_OKPO"));
    exec(QStringLiteral("drop table TBL_UNITS"));
    int pickers = 0;
    TData::DictFindFormFactory = [&]() -> QWidget* { ++pickers; return nullptr; };
    TData data;
    EXPECT_THROW(data.DataModuleCreate(), db::EngineError);
    for (db::Dataset* c : data.Components())
        EXPECT_EQ(c->active(), c != data.OKPOQuery && c != data.UNITSQuery) << c->objectName().toStdString();
    EXPECT_FALSE(data.TownNames.isEmpty());
    EXPECT_EQ(logLines().size(), 2) << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pickers, 1);
}

// A dictionary data file that brings the missing table back opens its query too,
// and nothing is reported.
TEST_F(TDataTest, TheDictionaryFileCanBringAMissingTableBack)
{
    exec(QStringLiteral("drop table TBL_UNITS"));
    // The pack's version differs from the stored one. It defines TBL_UNITS with ID and NAME and
    // one tab-separated row, so loading it brings back the dropped table before the queries open.
    writeDictFile(QStringLiteral("<DictionaryPack schemaVersion=\"2099.1\"><Dicts><Dict><TableName>TBL_UNITS</TableName>"
                                 "<Fields><F n=\"ID\" t=\"BIGINT\" nn=\"true\" pk=\"true\"/><F n=\"NAME\" t=\"VARCHAR(200)\"/>"
                                 "</Fields><Data delimiter=\"tab\"><![CDATA[1\tшт]]></Data></Dict></Dicts></DictionaryPack>"));
    TData data;
    EXPECT_NO_THROW(data.DataModuleCreate());
    for (db::Dataset* c : data.Components())
        EXPECT_TRUE(c->active()) << c->objectName().toStdString();
    // The table holds only the pack's single row.
    EXPECT_EQ(data.UNITSQuery->recordCount(), 1);
}
