// The import on a private Firebird server that stops between two passports: the
// first passport is whole, the second is named, and nothing is left in the work
// folder. A server lost during a passport's cells: that passport leaves no row;
// one that comes back takes the rest, one that stays frozen is waited for once
// and the passports done and not done are named in one message.
#include "ArchiveFixture.h"
#include "tests/support/FirebirdServer.h"

namespace {

// A title section whose completeness check runs a test's step first (the
// export asks it of every passport just before writing the passport).
class SteppedTitle : public TS0Frame {
public:
    SteppedTitle(QWidget* page, std::function<void(int)> step) : TS0Frame(page), step_(std::move(step)) {}
    bool IsValid() override
    {
        step_(GetId());
        return true;
    }

private:
    std::function<void(int)> step_;
};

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
        limit = db::Connection::serverWaitLimit();
        db::Connection::setServerWaitLimit(2);
    }
    void TearDown() override
    {
        db::Connection::setServerWaitLimit(limit);
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
        ArchiveFixture::TearDown();
        server.reset();
        Server.clear();
    }

    // An archive of health passports with those codes, each with a name and both
    // addresses.
    QString archiveOf(const QString& name, const QStringList& codes)
    {
        QList<QPair<QString, QByteArray>> files;
        for (const QString& code : codes)
            files << qMakePair(code + QStringLiteral("/Passport.xml"),
                               exchangeFile(rootOf(code), {{7046, QStringLiteral("Больница ") + code.left(2)},
                                                           {7054, QStringLiteral("190000")},
                                                           {7066, QStringLiteral("190001")}}));
        return packFiles(name, files);
    }
    // The rows of the passport with that code, in every table that refers to it,
    // and its organisation's and addresses' rows, read from the database file.
    int rowsOf(const QString& code) const
    {
        const QString uuid = code.mid(0, 8) + '-' + code.mid(8, 4) + '-' + code.mid(12, 4) + '-' + code.mid(16, 4) + '-' +
                             code.mid(20);
        int n = 0;
        for (const QString& table : passportTables())
            n += rows(QStringLiteral("select count(*) from %1 t join PASSPORTS p on p.PASSPORT_ID = t.PASSPORT_ID "
                                     "where p.PASSPORT_UUID = char_to_uuid('%2')")
                          .arg(table == QLatin1String("PASSPORTS") ? QStringLiteral("PASSPORTS") : table, uuid))
                     .value(0)
                     .toInt();
        return n;
    }
    // The program and the server gone, the database file is read directly.
    void closeProgram()
    {
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
        server->stop();
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
    int limit = 0;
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

// The server restarts while the second passport's cells go in: the second leaves
// nothing and is named; the server answers again, and the third is whole.
TEST_F(ArchiveImportServerTest, TheServerRestartsDuringAPassportsCells)
{
    const QString codes[] = {QStringLiteral("B1000000000000000000000000000001"),
                             QStringLiteral("B1000000000000000000000000000002"),
                             QStringLiteral("B1000000000000000000000000000003")};
    const QString archive = archiveOf(QStringLiteral("restart"), {codes[0], codes[1], codes[2]});
    TPassportImport::BeforeCells = [&](const QString& file) {
        if (file.contains(codes[1])) {
            server->stop();
            server->start();
        }
    };
    asked.clear();
    importArchive(archive);
    QStringList warnings;
    for (const ui::DialogRequest& r : asked)
        if (r.icon == ui::MsgIcon::Warning)
            warnings << r.text;
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].contains(codes[1] + QStringLiteral(": "))) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(codes[0])) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(codes[2])) << warnings[0].toStdString();

    closeProgram();
    const int whole = rowsOf(codes[0]);
    EXPECT_GT(whole, 50); // the passport row and every section's rows
    EXPECT_EQ(rowsOf(codes[1]), 0);
    EXPECT_EQ(rowsOf(codes[2]), whole);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ORG")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ADDRESS")), QStringList{QStringLiteral("4")});
}

// The server freezes during the second of four passports' cells and stays
// frozen: it is waited for once more, then the run stops and one message names
// the first as loaded and the other three as not loaded.
TEST_F(ArchiveImportServerTest, AFrozenServerIsWaitedForOnceAndReportedOnce)
{
    QStringList codes;
    for (int i = 1; i <= 4; ++i)
        codes << QStringLiteral("C200000000000000000000000000000%1").arg(i);
    const QString archive = archiveOf(QStringLiteral("frozen"), codes);
    int cells = 0, passports = 0;
    TPassportImport::BeforePassport = [&](const QString&) { ++passports; };
    TPassportImport::BeforeCells = [&](const QString& file) {
        ++cells;
        if (file.contains(codes[1]))
            server->pause();
    };
    asked.clear();
    importArchive(archive);
    EXPECT_EQ(passports, 2); // the third and the fourth were not tried
    EXPECT_EQ(cells, 2);
    QStringList warnings;
    for (const ui::DialogRequest& r : asked)
        if (r.icon == ui::MsgIcon::Warning)
            warnings << r.text;
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    const QString text = warnings[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Нет связи с сервером базы данных."))) << text.toStdString();
    const qsizetype notDone = text.indexOf(QStringLiteral("Не загружены (3):"));
    ASSERT_GT(notDone, 0) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Загружены (1):"))) << text.toStdString();
    EXPECT_LT(text.indexOf(codes[0]), notDone);
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(text.indexOf(codes[i]), notDone) << codes[i].toStdString();

    closeProgram();
    EXPECT_GT(rowsOf(codes[0]), 50);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(rowsOf(codes[i]), 0) << codes[i].toStdString();
}

// The server freezes while the second of three passports is exported: the
// export stops, the third is not tried, and one message names the passport
// exported and the two not exported; the list is not read again.
TEST_F(ArchiveImportServerTest, AFrozenServerStopsTheExportOnce)
{
    for (int i = 1; i <= 3; ++i) {
        Data->Db->executeImmediate(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values "
                                                  "(%1, 'Организация %2', 1, 1)")
                                       .arg(900 + i)
                                       .arg(i));
        Data->Db->executeImmediate(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) "
                                                  "values (%1, %1, 2013, 1)")
                                       .arg(900 + i));
    }
    int checked = 0;
    list->CreatePassportEditor = [&] {
        auto form = CreateForm<TPassportEditForm>();
        form->PassportEditFrame->CreateFrame = [&](const QString& cls, QWidget* page) -> TBaseFrame* {
            if (cls == QLatin1String("TS0Frame"))
                return new SteppedTitle(page, [&](int id) {
                    ++checked;
                    if (id == 902)
                        server->pause();
                });
            if (cls == QLatin1String("TS2Frame"))
                return new CheckedFrame<TS2Frame>(page, nullptr);
            return TPassportEditFrame::CreateDefaultFrame(cls, page);
        };
        return form;
    };
    list->OpenQuery();
    markAll();
    asked.clear();
    exportMarked(dir.file(QStringLiteral("frozen.z")));
    EXPECT_EQ(checked, 2);
    QStringList warnings;
    for (const ui::DialogRequest& r : asked)
        if (r.icon == ui::MsgIcon::Warning || r.icon == ui::MsgIcon::Error)
            warnings << r.text;
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    const QString text = warnings[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Нет связи с сервером базы данных."))) << text.toStdString();
    const qsizetype notDone = text.indexOf(QStringLiteral("Не экспортированы (2):"));
    ASSERT_GT(notDone, 0) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Организация 1")), notDone) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("Организация 2")), notDone) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("Организация 3")), notDone) << text.toStdString();
}

} // namespace
