// Two workstations on a private server. On the first a passport window is open
// and holds its statements prepared from one save to the next. Meanwhile the
// second saves another passport, deletes one, imports an archive, backs the
// database up and lists the users and the connected users: none of it waits on
// the kept statements. Once the first closes its window, its connection holds no
// statement on a table of the passports (MON$STATEMENTS).
#include "ArchiveFixture.h"

#include "platform/db/Services.h"
#include "tests/support/FirebirdServer.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Two workstations, each a TData with its own connection to one private server; assigning the
// global Data selects the workstation that openEditor and openMain act on.
class KeptStatementsServerTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        server = std::make_unique<testing_support::FirebirdServer>();
    }
    // The editor window, the main window and both workstations are released before the fixture's
    // teardown, and the server is released last, after every object holding a connection to it.
    void TearDown() override
    {
        SetAppMainForm(nullptr);
        main.reset();
        other.reset();
        data.reset();
        Data = nullptr;
        ArchiveFixture::TearDown();
        server.reset();
        Server.clear();
    }

    // A connection of the test's own beside the two workstations.
    std::unique_ptr<db::Connection> connection() const
    {
        // A SYSDBA connection through the server's connection string with the program's charset,
        // opened before return; the caller owns it.
        auto c = std::make_unique<db::Connection>();
        c->setDatabaseName(server->connectionString(DbFile));
        c->params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + server->sysdbaPassword()
                    << QStringLiteral("lc_ctype=") + TData::ConnectionCharset;
        c->open();
        return c;
    }
    QStringList serverRows(const QString& sql) const
    {
        auto c = connection();
        // Read-only read-committed transaction, committed once the rows are read; each row comes
        // back as its fields joined by '|'.
        db::Transaction t(c.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        db::Dataset q(c.get(), &t);
        q.setSQL(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << q.field(i).asString();
            out << fields.join(QLatin1Char('|'));
        }
        q.close();
        t.commit();
        return out;
    }
    // The texts of the statements a workstation's connection holds prepared.
    QStringList preparedBy(TData& workstation) const
    {
        // current_connection gives this workstation's attachment id, which is what MON$STATEMENTS
        // is filtered by.
        const QString id = db::selectValue(workstation.Db, nullptr, QStringLiteral("select current_connection from rdb$database"))
                               .toString();
        return serverRows(QStringLiteral("select MON$SQL_TEXT from MON$STATEMENTS where MON$ATTACHMENT_ID = %1").arg(id));
    }
    static QStringList naming(const QStringList& texts, const QString& table)
    {
        // Whole-word, case-insensitive match: "S5" matches "from S5 where" but not "S50"; as '_'
        // is a word character, "S4" does not match "S4_UNIVERSAL".
        return texts.filter(QRegularExpression(QStringLiteral("\\b%1\\b").arg(table), QRegularExpression::CaseInsensitiveOption));
    }
    void typeAndSave(TPassportEditForm& editor, const QString& value)
    {
        TPassportEditFrame* frame = editor.PassportEditFrame;
        // Section 5's first frame holds the S5 rows; the row with ORDR 4 gets the new SPEND_RF
        // value, then the window's save button is pressed.
        frame->PassportSectionPageControl->setCurrentIndex(5);
        db::Dataset* s5 = frame->TabFrames(5).at(0)->Query;
        ASSERT_TRUE(s5->locate(QStringLiteral("ORDR"), {4}));
        s5->edit();
        s5->field(QStringLiteral("SPEND_RF")).setAsString(value);
        editor.SaveDataBtn->click();
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
    std::unique_ptr<TData> other; // the second workstation
};

TEST_F(KeptStatementsServerTest, KeptStatementsBlockNoOtherWorkstationAndGoWithTheWindow)
{
    // Each passport gets an S5 row with ORDR 4 and a null SPEND_RF; they are added before
    // moveToServer so that they travel to the server with the database.
    const int kept = addPassport(addOrg(1)), saved = addPassport(addOrg(1)), deleted = addPassport(addOrg(1));
    for (int p : {kept, saved, deleted})
        addRow(QStringLiteral("S5"), 8702, p, 4, QStringLiteral("SPEND_RF"), QStringLiteral("null"));
    if (const QString why = moveToServer(*server); !why.isEmpty())
        GTEST_SKIP() << "the test server cannot serve the program's connection: " << why.toStdString();
    TData& first = *data;
    other = std::make_unique<TData>();
    other->DataModuleCreate();

    // The first workstation: a passport window that has saved twice.
    Data = &first;
    // This window stays open until near the end; two saves leave its statements prepared, and the
    // assertion checks that at least one of them names S5.
    auto window = openEditor(kept);
    typeAndSave(*window, QStringLiteral("1"));
    typeAndSave(*window, QStringLiteral("2"));
    ASSERT_FALSE(naming(preparedBy(first), QStringLiteral("S5")).isEmpty());

    // The second workstation, all the while.
    Data = other.get();
    asked.clear();
    {
        auto editor = openEditor(saved);
        // Typed with a decimal comma, it must read back from the server as 7.5.
        typeAndSave(*editor, QStringLiteral("7,5"));
    }
    openMain();
    mark(deleted);
    // The confirmation question is answered OK, so the delete goes ahead.
    answer = ui::mrOk;
    main->DeletePassportAction->trigger();
    const QString code = QStringLiteral("B1000000000000000000000000000001");
    importArchive(packFiles(QStringLiteral("one"),
                            {{code + QStringLiteral("/Passport.xml"),
                              exchangeFile(rootOf(code), {{7046, QStringLiteral("Больница")},
                                                          {7054, QStringLiteral("190000")},
                                                          {7066, QStringLiteral("190001")}})}}));
    SetAppMainForm(nullptr);
    main.reset();
    EXPECT_TRUE(messagesWith(ui::MsgIcon::Error).isEmpty()) << messagesWith(ui::MsgIcon::Error).value(0).text.toStdString();
    EXPECT_EQ(serverRows(QStringLiteral("select SPEND_RF from S5 where PASSPORT_ID = %1 and ORDR = 4").arg(saved)),
              QStringList({"7.5"}));
    EXPECT_EQ(serverRows(QStringLiteral("select count(*) from PASSPORTS where PASSPORT_ID = %1").arg(deleted)),
              QStringList({"0"}));
    EXPECT_EQ(serverRows(QStringLiteral("select count(*) from PASSPORTS where PASSPORT_UUID = "
                                        "char_to_uuid('B1000000-0000-0000-0000-000000000001')")),
              QStringList({"1"}));

    db::Services services;
    services.setServer(server->host());
    services.setCredentials(QStringLiteral("SYSDBA"), server->sysdbaPassword());
    services.attach();
    const QString backup = server->dataDir() + QStringLiteral("/kept.fbk");
    services.backup(DbFile, backup, db::Services::NonTransportable, false);
    EXPECT_GT(QFileInfo(backup).size(), 0);
    bool sysdba = false;
    for (const db::Services::User& u : services.displayUsers())
        sysdba = sysdba || u.userName == QLatin1String("SYSDBA");
    EXPECT_TRUE(sysdba);
    // At least two user attachments, so the first workstation is still connected while the second
    // works.
    EXPECT_GE(db::selectValue(other->Db, nullptr, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0"))
                  .toInt(),
              2);

    // The first workstation's window, still open, saves once more; then it closes.
    Data = &first;
    // The kept statements still serve a save after everything the second workstation did.
    typeAndSave(*window, QStringLiteral("3"));
    EXPECT_EQ(serverRows(QStringLiteral("select SPEND_RF from S5 where PASSPORT_ID = %1 and ORDR = 4").arg(kept)),
              QStringList({"3"}));
    // Closing the window must release every statement on the passport tables, checked for five of
    // them.
    window.reset();
    const QStringList left = preparedBy(first);
    for (const QString& table : {QStringLiteral("S5"), QStringLiteral("S1"), QStringLiteral("S4_UNIVERSAL"),
                                 QStringLiteral("LANDS"), QStringLiteral("BUILDINGS")})
        EXPECT_TRUE(naming(left, table).isEmpty()) << table.toStdString() << ": "
                                                   << naming(left, table).join(QStringLiteral("\n")).toStdString();
}

} // namespace
