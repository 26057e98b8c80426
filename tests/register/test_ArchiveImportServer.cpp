// The import on a private Firebird server that stops between two passports: the
// first passport is whole, the second is named with the Russian reason, and
// nothing is left in the work folder. A passport that lost a server that comes
// back (restarted) is tried once more from its start and is whole; a server that
// stays frozen is not waited for again, and the passports done, not done and in
// doubt (their commit unanswered) are named in one message. An export whose marking
// meets a frozen server says that the archive is written and the passports are
// not marked.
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

    // The export's hidden editors with a title whose completeness check runs
    // step first (with the passport's id); every passport complete.
    void stepAtTitle(std::function<void(int)> step)
    {
        list->CreatePassportEditor = [step] {
            auto form = CreateForm<TPassportEditForm>();
            form->PassportEditFrame->CreateFrame = [step](const QString& cls, QWidget* page) -> TBaseFrame* {
                if (cls == QLatin1String("TS0Frame"))
                    return new SteppedTitle(page, step);
                if (cls == QLatin1String("TS2Frame"))
                    return new CheckedFrame<TS2Frame>(page, nullptr);
                return TPassportEditFrame::CreateDefaultFrame(cls, page);
            };
            return form;
        };
    }
    // The warnings and errors asked since the last clear, in their order.
    QStringList warningsAndErrors() const
    {
        QStringList out;
        for (const ui::DialogRequest& r : asked)
            if (r.icon == ui::MsgIcon::Warning || r.icon == ui::MsgIcon::Error)
                out << r.text;
        return out;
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

    // The second is named in the warning at the end, in the program's words.
    bool named = false;
    for (const ui::DialogRequest& r : asked)
        if (r.icon == ui::MsgIcon::Warning && r.text.contains(kSecond + QStringLiteral(": "))) {
            named = true;
            EXPECT_TRUE(r.text.contains(kSecond + QStringLiteral(": нет связи с сервером базы данных")))
                << r.text.toStdString();
            EXPECT_FALSE(r.text.contains(QStringLiteral("сообщение базы данных"))) << r.text.toStdString();
        }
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

// The server restarts while the second passport goes in (during its cells, or
// just before its commit): its transaction is lost, so it is tried once more from
// its start on the new connection; every passport is whole, once, and nothing is
// reported as not loaded.
TEST_F(ArchiveImportServerTest, APassportLostToARestartIsTriedOnceMoreFromItsStart)
{
    const auto restartCode = [](int round, int i) {
        return QStringLiteral("B") + QString::number(round) + QString(29, u'0') + QString::number(i);
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)>* hook;
    } cases[] = {
        {"during its cells", &TPassportImport::BeforeCells},
        {"just before its commit", &TPassportImport::BeforeCommit},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        QStringList codes;
        for (int i = 1; i <= 3; ++i)
            codes << restartCode(round, i);
        const QString archive = archiveOf(QStringLiteral("restart%1").arg(round), codes);
        int restarts = 0;
        *c.hook = [&](const QString& file) {
            if (file.contains(codes[1]) && restarts++ == 0) {
                server->stop();
                server->start();
            }
        };
        asked.clear();
        importArchive(archive);
        *c.hook = nullptr;
        EXPECT_EQ(restarts, 2); // the passport was tried again and reached the step again
        const QStringList warnings = warningsAndErrors();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }

    closeProgram();
    const int whole = rowsOf(restartCode(1, 1));
    EXPECT_GT(whole, 50); // the passport row and every section's rows
    for (int r = 1; r <= 2; ++r)
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(rowsOf(restartCode(r, i)), whole) << r << i;
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ORG")), QStringList{QStringLiteral("6")});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ADDRESS")), QStringList{QStringLiteral("12")});
}

// The server freezes before the second of four passports' cells and stays
// frozen (the passports hold header values only, so the next call on it is the
// passport's commit): once that call is broken off the run stops, without waiting
// for the server again, and one message names the first as loaded, the third and
// fourth as not loaded and the second as not known to be loaded (the server may
// store it when it answers again). It is whole or absent.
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
    const QStringList warnings = warningsAndErrors();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    const QString text = warnings[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Нет связи с сервером базы данных."))) << text.toStdString();
    const qsizetype notDone = text.indexOf(QStringLiteral("Не загружены (2):"));
    const qsizetype unknown = text.indexOf(QStringLiteral("Неизвестно, загружены ли"));
    ASSERT_GT(notDone, 0) << text.toStdString();
    ASSERT_GT(unknown, notDone) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Загружены (1):"))) << text.toStdString();
    EXPECT_LT(text.indexOf(codes[0]), notDone);
    for (int i = 2; i < 4; ++i) {
        EXPECT_GT(text.indexOf(codes[i]), notDone) << codes[i].toStdString();
        EXPECT_LT(text.indexOf(codes[i]), unknown) << codes[i].toStdString();
    }
    EXPECT_GT(text.indexOf(codes[1]), unknown);

    server->resume();
    closeProgram();
    const int whole = rowsOf(codes[0]);
    EXPECT_GT(whole, 50);
    const int inDoubt = rowsOf(codes[1]);
    EXPECT_TRUE(inDoubt == 0 || inDoubt == whole) << inDoubt;
    for (int i = 2; i < 4; ++i)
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
    stepAtTitle([&](int id) {
        ++checked;
        if (id == 902)
            server->pause();
    });
    list->OpenQuery();
    markAll();
    asked.clear();
    exportMarked(dir.file(QStringLiteral("frozen.z")));
    EXPECT_EQ(checked, 2);
    const QStringList warnings = warningsAndErrors();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    const QString text = warnings[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Нет связи с сервером базы данных."))) << text.toStdString();
    const qsizetype notDone = text.indexOf(QStringLiteral("Не экспортированы (2):"));
    ASSERT_GT(notDone, 0) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Организация 1")), notDone) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("Организация 2")), notDone) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("Организация 3")), notDone) << text.toStdString();
}

// The server freezes right after the archive is written, when the exported
// passports are to be marked: the one message says how many passports the
// archive holds, that it is written, and that they are not marked; none is.
TEST_F(ArchiveImportServerTest, AnExportWhoseMarkingMeetsAFrozenServerSaysTheArchiveIsWritten)
{
    for (int i = 1; i <= 2; ++i) {
        Data->Db->executeImmediate(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values "
                                                  "(%1, 'Организация %2', 1, 1)")
                                       .arg(900 + i)
                                       .arg(i));
        Data->Db->executeImmediate(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) "
                                                  "values (%1, %1, 2013, 1)")
                                       .arg(900 + i));
    }
    decideCompleteness();
    list->OpenQuery();
    markAll();
    const QString archive = dir.file(QStringLiteral("marking.z"));
    // The archive's name is asked once the passports are written: the server
    // stops answering there.
    ui::DialogSeam::setFileAnswerer([&](const ui::DialogRequest&) {
        server->pause();
        return archive;
    });
    asked.clear();
    main->ExportAction->trigger();
    ASSERT_EQ(asked.size(), 1) << [&] {
        QStringList t;
        for (const ui::DialogRequest& r : asked)
            t << r.text;
        return t.join(QLatin1Char('\n')).toStdString();
    }();
    const QString text = asked[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Всего экспортировано паспортов: 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Архив \"%1\" записан, но паспорта в нём не отмечены в списке как "
                                             "экспортированные: нет связи с сервером базы данных.")
                                  .arg(archive)))
        << text.toStdString();
    EXPECT_EQ(asked[0].icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(QFileInfo(archive).isFile());

    server->resume();
    closeProgram();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS where IS_EXPORT = 1")), QStringList{QStringLiteral("0")});
}

// With the program's own wait limit (the README's 10 seconds, not the tests'
// short one), an export that meets a frozen server, while a passport is written
// or when the exported passports are marked, waits for the server once (one
// round in which it did not answer) and gives one warning: the stop takes one
// bound, not one per step that still asks the server.
TEST_F(ArchiveImportServerTest, AtTheProgramsOwnBoundTheExportWaitsForAFrozenServerOnce)
{
    db::Connection::setServerWaitLimit(limit);
    ASSERT_EQ(db::Connection::serverWaitLimit(), 10);
    const struct {
        const char* name;
        bool atMarking; // else while the second passport is written
    } cases[] = {{"while the second passport is written", false}, {"when the exported passports are marked", true}};
    int next = 920;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int first = next + 1, second = next + 2;
        next += 2;
        for (int id : {first, second}) {
            Data->Db->executeImmediate(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) "
                                                      "values (%1, 'Организация %1', 1, 1)")
                                           .arg(id));
            Data->Db->executeImmediate(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, "
                                                      "SCHEMA_ID) values (%1, %1, 2013, 1)")
                                           .arg(id));
        }
        stepAtTitle([&](int id) {
            if (!c.atMarking && id == second)
                server->pause();
        });
        list->OpenQuery();
        markAll();
        const QString archive = dir.file(QStringLiteral("default_%1.z").arg(first));
        ui::DialogSeam::setFileAnswerer([&](const ui::DialogRequest&) {
            if (c.atMarking)
                server->pause();
            return archive;
        });
        asked.clear();
        const quint64 rounds = db::Connection::silentRounds();
        main->ExportAction->trigger();
        EXPECT_EQ(db::Connection::silentRounds() - rounds, 1u);
        const QStringList warnings = warningsAndErrors();
        EXPECT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QFileInfo(archive).isFile());
        server->resume();
    }
}

} // namespace
