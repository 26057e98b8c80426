// Deleting marked passports while the private Firebird server is stopped: one
// Russian message saying the server is out of reach, a log line naming the
// connection (not a missing passport), and the passport whole once the server
// is back.
#include "RegisterFixture.h"
#include "tests/support/FirebirdServer.h"

#include <QAction>

namespace {

class DeleteServerLossTest : public RegisterFixture {
protected:
    void TearDown() override
    {
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
        RegisterFixture::TearDown();
        server.reset();
        Server.clear();
    }

    // The database prepared locally moves to a server of its own.
    void startServer()
    {
        server = std::make_unique<testing_support::FirebirdServer>();
        if (const QString refused = moveToServer(*server); !refused.isEmpty())
            GTEST_SKIP() << "the test server cannot serve the program's connection: " << refused.toStdString();
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
};

TEST_F(DeleteServerLossTest, TheServerIsNamedOnceAndThePassportStays)
{
    const int passport = addPassport(addOrgWith(QStringLiteral("Больница"), 1, 0, 0));
    startServer();
    if (IsSkipped())
        return;
    openMain();
    mark(passport);
    server->stop();
    const qsizetype logged = logLines().size();
    main->DeletePassportAction->trigger();

    ASSERT_EQ(asked.size(), 2) << [&] {
        QStringList t;
        for (const ui::DialogRequest& r : asked)
            t << r.text;
        return t.join(QLatin1Char('\n')).toStdString();
    }();
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Вы действительно хотите удалить")));
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("Нет связи с сервером базы данных"))) << asked[1].text.toStdString();
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("Больница"))) << asked[1].text.toStdString();
    const QStringList lines = logLines().mid(logged);
    EXPECT_TRUE(lines.filter(QStringLiteral("Паспорт не найден")).isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("(Delete %1)").arg(passport)).isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();

    server->start();
    db::ScopedTransaction t(Data->Db);
    EXPECT_EQ(db::selectValue(Data->Db, t.get(), QStringLiteral("select count(*) from PASSPORTS where PASSPORT_ID = %1")
                                                  .arg(passport))
                  .toInt(),
              1);
}

} // namespace
