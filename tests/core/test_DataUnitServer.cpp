// The data module against a private Firebird server: the role by user name, a
// refused login, and a replaced dictionary that the role can still read.
#include "DataModuleFixture.h"
#include "tests/support/FirebirdServer.h"

#include <memory>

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
