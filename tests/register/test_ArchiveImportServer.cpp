// The import on a private Firebird server that stops between two passports: the
// first passport is whole, the second is named, and nothing is left in the work
// folder.
#include "ArchiveFixture.h"
#include "tests/support/FirebirdServer.h"

namespace {

const QString kFirst = QStringLiteral("A1000000000000000000000000000001");
const QString kSecond = QStringLiteral("A2000000000000000000000000000002");

class ArchiveImportServerTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        data.reset();
        Data = nullptr;
        server = std::make_unique<testing_support::FirebirdServer>();
        dbPath = testing_support::copyTemplateDatabase(server->dataDir(), QStringLiteral("Server.fdb"));
        Server = server->host();
        DbFile = dbPath;
        UserName = QStringLiteral("SYSDBA");
        Password = server->sysdbaPassword();
        try {
            data = std::make_unique<TData>();
            data->DataModuleCreate();
        } catch (const db::Error& e) {
            GTEST_SKIP() << "the test server cannot serve the program's connection: " << e.message().toStdString();
        }
        openMain();
    }
    void TearDown() override
    {
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
        ArchiveFixture::TearDown();
        server.reset();
        Server.clear();
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
};

TEST_F(ArchiveImportServerTest, TheServerStopsBetweenTwoPassports)
{
    const QList<QPair<int, QString>> attrs = {{7046, QStringLiteral("Больница")},
                                              {7054, QStringLiteral("190000")},
                                              {7066, QStringLiteral("190001")}};
    const QString archive = packFiles(QStringLiteral("two"),
                                      {{kFirst + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(kFirst), attrs)},
                                       {kSecond + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(kSecond), attrs)}});
    int seen = 0;
    TPassportImport::BeforePassport = [&](const QString&) {
        if (++seen == 2)
            server->stop();
    };
    importArchive(archive);

    // The second is named in the warning at the end.
    bool named = false;
    for (const ui::DialogRequest& r : asked)
        named = named || (r.icon == ui::MsgIcon::Warning && r.text.contains(kSecond + QStringLiteral(": ")));
    EXPECT_TRUE(named);
    EXPECT_EQ(workEntries(), QStringList());

    // The database file read directly once the server is gone: the first whole.
    SetAppMainForm(nullptr);
    main.reset();
    data.reset();
    Data = nullptr;
    EXPECT_EQ(rows(QStringLiteral("select o.ORG_NAME, ja.ZIP, fa.ZIP from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID "
                                  "join ADDRESS ja on ja.ADDRESS_ID = o.J_ADDRESS_ID "
                                  "join ADDRESS fa on fa.ADDRESS_ID = o.F_ADDRESS_ID "
                                  "where p.PASSPORT_UUID = char_to_uuid('A1000000-0000-0000-0000-000000000001')")),
              QStringList({QStringLiteral("Больница|190000|190001")}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS where PASSPORT_UUID = "
                                  "char_to_uuid('A2000000-0000-0000-0000-000000000002')")),
              QStringList({QStringLiteral("0")}));
    // Its sections' rows are there too.
    EXPECT_GT(rows(QStringLiteral("select count(*) from S5 s join PASSPORTS p on p.PASSPORT_ID = s.PASSPORT_ID "
                                  "where p.PASSPORT_UUID = char_to_uuid('A1000000-0000-0000-0000-000000000001')"))
                  .value(0)
                  .toInt(),
              0);
}

} // namespace
