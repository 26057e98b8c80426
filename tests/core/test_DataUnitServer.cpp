// The data module against a private Firebird server: the role by user name, a
// refused login, and a replaced dictionary that the role can still read.
#include "DataModuleFixture.h"
#include "core/Startup.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/QtApp.h"

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TDataServerTest : public DataModuleFixture {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<testing_support::FirebirdServer>();
        server->createUser(QStringLiteral("IVANOV"), QStringLiteral("secret"));
        // The program's connections name WIN1251, which the server serves only
        // when it finds its international module.
        db::Connection probe;
        probe.setDatabaseName(server->connectionString(testing_support::copyTemplateDatabase(server->dataDir(), QStringLiteral("probe.fdb"))));
        probe.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + server->sysdbaPassword()
                       << QStringLiteral("lc_ctype=") + TData::ConnectionCharset;
        try {
            probe.open();
            probe.close();
        } catch (const db::Error& e) {
            noCharset = e.message();
        }
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!noCharset.isEmpty())
            GTEST_SKIP() << "the test server cannot serve " << TData::ConnectionCharset.toStdString() << ": "
                         << noCharset.toStdString();
        DataModuleFixture::SetUp();
        dbPath = testing_support::copyTemplateDatabase(server->dataDir(),
                                                       QStringLiteral("%1.fdb").arg(QLatin1String(
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name())));
        exec(QStringLiteral("GRANT USERS TO IVANOV"));
        exec(QStringLiteral("GRANT USERS TO SYSDBA")); // so that the role shows when it is asked for
        Server = server->host();
        DbFile = dbPath;
    }

    void login(const QString& user, const QString& password)
    {
        UserName = user;
        Password = password;
    }

    static QString whoAmI(TData& data)
    {
        return db::selectValue(data.Db, data.SelectTran,
                               QStringLiteral("select trim(current_user) || ' ' || trim(current_role) from rdb$database"))
            .toString();
    }

    // Every row of a query, read over the server (null as "<null>").
    QStringList serverRows(const QString& sql) const
    {
        db::Connection c;
        c.setDatabaseName(server->connectionString(dbPath));
        c.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + server->sysdbaPassword()
                   << QStringLiteral("lc_ctype=") + TData::ConnectionCharset;
        c.open();
        db::Transaction t(&c, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        QStringList result = ReadRows(&c, &t, sql);
        t.commit();
        return result;
    }

    static inline std::unique_ptr<testing_support::FirebirdServer> server;
    static inline QString noCharset;
};

TEST_F(TDataServerTest, RoleByUserName)
{
    struct Case {
        QString user, password, expected;
    };
    const Case cases[] = {
        {QStringLiteral("SYSDBA"), server->sysdbaPassword(), QStringLiteral("SYSDBA NONE")},
        {QStringLiteral("sysdba"), server->sysdbaPassword(), QStringLiteral("SYSDBA USERS")},
        {QStringLiteral("IVANOV"), QStringLiteral("secret"), QStringLiteral("IVANOV USERS")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        login(c.user, c.password);
        TData data;
        ASSERT_NO_THROW(data.DataModuleCreate()) << logLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(data.Db->databaseName(), server->connectionString(dbPath));
        EXPECT_EQ(whoAmI(data), c.expected);
        for (db::Dataset* q : data.Components())
            EXPECT_TRUE(q->active()) << q->objectName().toStdString();
        EXPECT_FALSE(data.TownNames.isEmpty());
    }
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join(QLatin1Char('\n')).toStdString();
}

// A refused login is logged (the server's -902 message) and the first query fails.
TEST_F(TDataServerTest, WrongPasswordIsLoggedAndTheDictionariesStayClosed)
{
    login(QStringLiteral("IVANOV"), QStringLiteral("wrong"));
    db::Connection probe;
    const auto s = TData::ConnectionParams(Server, DbFile, UserName, Password, DbAdminPass);
    probe.setDatabaseName(s.DatabaseName);
    probe.params() = s.Params;
    QString refusal;
    try {
        probe.open();
        ADD_FAILURE() << "connected";
    } catch (const db::EngineError& e) {
        EXPECT_EQ(e.sqlCode(), -902);
        refusal = e.message();
    }

    TData data;
    EXPECT_THROW(data.DataModuleCreate(), db::Error);
    EXPECT_FALSE(data.Db->connected());
    EXPECT_EQ(logLines(), QStringList({QString(refusal).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'))}));
    for (db::Dataset* q : data.Components())
        EXPECT_FALSE(q->active());
}

// SYSDBA replaces a dictionary; a user with the role still reads it afterwards.
TEST_F(TDataServerTest, ReplacedDictionaryStaysReadableForTheRole)
{
    login(QStringLiteral("SYSDBA"), server->sysdbaPassword());
    writeDictFile(QStringLiteral("<P schemaVersion=\"2099.7\"><Dicts><Dict><N>TBL_UNITS</N><F>"
                                 "<C n=\"ID\" t=\"BIGINT\" nn=\"true\" pk=\"true\"/><C n=\"NAME\" t=\"VARCHAR(200)\"/>"
                                 "</F><D delimiter=\"tab\">1\tштука\n2\tпара</D></Dict></Dicts></P>"));
    {
        TData data;
        data.DataModuleCreate();
        EXPECT_EQ(data.UNITSQuery->recordCount(), 2);
    }
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join(QLatin1Char('\n')).toStdString();

    login(QStringLiteral("IVANOV"), QStringLiteral("secret"));
    writeDictFile(QStringLiteral("<P schemaVersion=\"%1\"><Dicts/></P>").arg(kStoredVersion));
    TData data;
    data.DataModuleCreate();
    EXPECT_EQ(whoAmI(data), QStringLiteral("IVANOV USERS"));
    ASSERT_TRUE(data.UNITSQuery->active());
    EXPECT_EQ(data.UNITSQuery->recordCount(), 2);
    EXPECT_TRUE(data.UNITSQuery->locate(QStringLiteral("NAME"), {QStringLiteral("пара")}));
}

// Workstation A is working (its data module keeps its statements on the
// dictionary tables); B starts with a newer dictionary data file. A file whose
// tables keep their columns is stored beside A, whole. One that changes a table's
// columns cannot be while A holds that table: nothing of it is stored (not even
// its tables that keep their columns), B's user is told why, the stored version
// stays, and a later start without A stores it.
TEST_F(TDataServerTest, ADictionaryPackBesideAnotherWorkstationIsStoredWholeOrNotAtAll)
{
    testing_support::ensureApplication();
    login(QStringLiteral("SYSDBA"), server->sysdbaPassword());
    auto a = std::make_unique<TData>();
    a->DataModuleCreate();
    ASSERT_TRUE(a->UNITSQuery->active());

    const QString units = QStringLiteral("select ID, NAME from TBL_UNITS order by ID");
    const QString chars = QStringLiteral("select ID, NAME from TBL_SETTLEMENT_CHAR order by ID");
    const QString types = QStringLiteral("select ID, NAME from TBL_BUILDING_TYPE order by ID");
    const QString version = QStringLiteral("select VERSION from schemaversion where SCHEMA = 'DictionaryPack'");
    const QStringList unitsBefore = serverRows(units), charsBefore = serverRows(chars), typesBefore = serverRows(types);
    ASSERT_GE(unitsBefore.size(), 2);
    ASSERT_FALSE(charsBefore.isEmpty());
    ASSERT_FALSE(typesBefore.isEmpty());

    const auto dictOf = [](const QString& table, const QString& nameType, const QStringList& rows) {
        QString data;
        for (const QString& r : rows)
            data += QString(r).replace(QLatin1Char('|'), QLatin1Char('\t')) + QLatin1Char('\n');
        return QStringLiteral("<Dict><N>%1</N><F><C n=\"ID\" t=\"BIGINT\" nn=\"true\" pk=\"true\"/>"
                              "<C n=\"NAME\" t=\"%2\"/></F><D delimiter=\"tab\"><![CDATA[%3]]></D></Dict>")
            .arg(table, nameType, data);
    };
    const auto packOf = [](const QString& v, const QString& dicts) {
        return QStringLiteral("<P schemaVersion=\"%1\"><Dicts>%2</Dicts></P>").arg(v, dicts);
    };

    // One unit renamed, one added; the other two tables as they are, with the same columns.
    QStringList unitsKept = unitsBefore;
    unitsKept[0] = unitsKept[0].section(QLatin1Char('|'), 0, 0) + QStringLiteral("|переименованная");
    unitsKept << QStringLiteral("9001|новая");
    QStringList charsKept = charsBefore;
    charsKept << QStringLiteral("9002|новый признак");
    writeDictFile(packOf(QStringLiteral("2099.8"), dictOf(QStringLiteral("TBL_UNITS"), QStringLiteral("VARCHAR(200)"), unitsKept)
                                                       + dictOf(QStringLiteral("TBL_SETTLEMENT_CHAR"), QStringLiteral("VARCHAR(200)"), charsKept)
                                                       + dictOf(QStringLiteral("TBL_BUILDING_TYPE"), QStringLiteral("VARCHAR(255)"), typesBefore)));
    {
        TData b;
        b.DataModuleCreate();
        EXPECT_TRUE(b.DictPackRefusal.isEmpty()) << b.DictPackRefusal.toStdString();
        EXPECT_EQ(b.UNITSQuery->recordCount(), unitsKept.size());
    }
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(serverRows(units), unitsKept);
    EXPECT_EQ(serverRows(chars), charsKept);
    EXPECT_EQ(serverRows(types), typesBefore);

    // The units' names grow longer: their table must be made again, which A's
    // statements on it forbid. The other table's new row must not come alone.
    QStringList unitsWider = unitsKept;
    unitsWider << QStringLiteral("9003|ещё одна");
    QStringList charsChanged = charsKept;
    charsChanged.removeLast();
    writeDictFile(packOf(QStringLiteral("2099.9"), dictOf(QStringLiteral("TBL_SETTLEMENT_CHAR"), QStringLiteral("VARCHAR(200)"), charsChanged)
                                                       + dictOf(QStringLiteral("TBL_UNITS"), QStringLiteral("VARCHAR(300)"), unitsWider)));
    ui::DialogSeam::reset();
    ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return ui::mrOk; });
    {
        std::unique_ptr<QObject> b(CreateDataModule());
        ASSERT_TRUE(qobject_cast<TData*>(b.get()));
        for (db::Dataset* q : qobject_cast<TData*>(b.get())->Components())
            EXPECT_TRUE(q->active()) << q->objectName().toStdString();
    }
    const QList<ui::DialogRequest> asked = ui::DialogSeam::history();
    ui::DialogSeam::reset();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Справочники не обновлены из файла данных справочников (версия 2099.9): "
                                                        "к базе данных подключены другие рабочие места")))
        << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("В базе данных остались прежние справочники.")))
        << asked[0].text.toStdString();
    EXPECT_EQ(serverRows(units), unitsKept);
    EXPECT_EQ(serverRows(chars), charsKept);
    EXPECT_EQ(serverRows(version), QStringList{kStoredVersion});

    // A has closed: the next start stores the file.
    a.reset();
    {
        TData c;
        c.DataModuleCreate();
        EXPECT_TRUE(c.DictPackRefusal.isEmpty()) << c.DictPackRefusal.toStdString();
        EXPECT_EQ(c.UNITSQuery->recordCount(), unitsWider.size());
    }
    EXPECT_EQ(serverRows(units), unitsWider);
    EXPECT_EQ(serverRows(chars), charsChanged);
    EXPECT_EQ(serverRows(QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f "
                                        "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = 'TBL_UNITS' "
                                        "and rf.RDB$FIELD_NAME = 'NAME'")),
              QStringList{QStringLiteral("300")});
}
