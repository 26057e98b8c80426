// The main window on a private Firebird server that stops answering (its process
// frozen, as a hung server): refreshing the passports list (F5) and opening a
// passport each end, without waiting for the server, with one message in Russian;
// the engine's own text goes to the log. Once the server answers again, the same
// actions work.
#include "RegisterFixture.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/RussianText.h"

#include <QAction>
#include <functional>

namespace {

class FrozenServerTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        passport = addPassport(addOrgWith(QStringLiteral("Больница"), 1, 0, 0));
        server = std::make_unique<testing_support::FirebirdServer>();
        if (const QString refused = moveToServer(*server); !refused.isEmpty())
            GTEST_SKIP() << "the test server cannot serve the program's connection: " << refused.toStdString();
        db::Connection::setServerWaitLimit(1);
        openMain();
    }
    void TearDown() override
    {
        db::Connection::setServerWaitLimit(limit);
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
        RegisterFixture::TearDown();
        server.reset();
        Server.clear();
    }

    static std::string texts(const QList<ui::DialogRequest>& requests)
    {
        QStringList t;
        for (const ui::DialogRequest& r : requests)
            t << r.text;
        return t.join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
    int passport = 0;
    int limit = db::Connection::serverWaitLimit();
};

TEST_F(FrozenServerTest, EachActionEndsWithOneRussianMessage)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"F5 on the passports list", [&] { main->RefreshAction->trigger(); }},
        {"opening a passport of the list", [&] { main->EditPassportAction->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passport}));
        const qsizetype logged = logLines().size();
        server->pause();
        asked.clear();
        c.act();
        server->resume();

        ASSERT_EQ(asked.size(), 1) << texts(asked);
        EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Нет связи с сервером базы данных"))) << texts(asked);
        EXPECT_FALSE(testing_support::hasLatinLetters(asked[0].text)) << texts(asked);
        // The engine's own words are in the log.
        const QStringList lines = logLines().mid(logged);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return testing_support::hasLatinLetters(l);
        })) << lines.join(QLatin1Char('\n')).toStdString();

        // The server answers again: the list is read without a word.
        asked.clear();
        main->RefreshAction->trigger();
        EXPECT_TRUE(asked.isEmpty()) << texts(asked);
        EXPECT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passport}));
    }
}

} // namespace
