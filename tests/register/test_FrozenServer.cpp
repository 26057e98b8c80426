// The main window on a private Firebird server that stops answering (its process
// frozen, as a hung server): refreshing the passports list (F5), opening a
// passport and a new passport whose branch is chosen after the freeze each end,
// without waiting for the server again, with one message in Russian (the new
// passport's says it is not created, and nothing of it is stored); the engine's
// own text goes to the log. Once the server answers again, the same actions work.
#include "RegisterFixture.h"
#include "core/SelectSocSystemUnit.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/RussianText.h"

#include <QAction>
#include <QComboBox>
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
        // Short, yet long enough for a server just started on a busy machine to answer
        // its first handshake (a shorter bound refuses the connection outright).
        db::Connection::setServerWaitLimit(4);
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
    const auto count = [&](const char* table) {
        db::ScopedTransaction t(Data->Db);
        return db::selectValue(Data->Db, t.get(), QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
            .toInt();
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        bool frozenByAct; // else frozen before it
        QString starts;   // the message's first words
    } cases[] = {
        {"F5 on the passports list", [&] { main->RefreshAction->trigger(); }, false,
         QStringLiteral("Нет связи с сервером базы данных")},
        {"opening a passport of the list", [&] { main->EditPassportAction->trigger(); }, false,
         QStringLiteral("Нет связи с сервером базы данных")},
        {"a new passport, the server frozen while its branch is chosen",
         [&] {
             ui::DialogSeam::setModalDriver([&](QDialog* d) {
                 auto* chooser = qobject_cast<TSelectSocSystemForm*>(d);
                 if (!chooser)
                     return int(ui::mrCancel);
                 server->pause();
                 chooser->SocSystemLookup->setCurrentIndex(chooser->SocSystemLookup->findText(QStringLiteral("Образование")));
                 chooser->JvFooterBtn1->click();
                 return ui::ModalResult(d);
             });
             main->NewPassportAction->trigger();
             ui::DialogSeam::setModalDriver(nullptr);
         },
         true, QStringLiteral("Паспорт не создан.\n\rНет связи с сервером базы данных")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passport}));
        const int orgs = count("ORG"), passports = count("PASSPORTS");
        const qsizetype logged = logLines().size();
        if (!c.frozenByAct)
            server->pause();
        asked.clear();
        c.act();
        server->resume();

        ASSERT_EQ(asked.size(), 1) << texts(asked);
        EXPECT_TRUE(asked[0].text.startsWith(c.starts)) << texts(asked);
        EXPECT_FALSE(testing_support::hasLatinLetters(asked[0].text)) << texts(asked);
        // The engine's own words are in the log.
        const QStringList lines = logLines().mid(logged);
        EXPECT_TRUE(testing_support::anyHasLatinLetters(lines)) << lines.join(QLatin1Char('\n')).toStdString();

        // The server answers again: the list is read without a word; nothing was written.
        asked.clear();
        main->RefreshAction->trigger();
        EXPECT_TRUE(asked.isEmpty()) << texts(asked);
        EXPECT_EQ(count("ORG"), orgs);
        EXPECT_EQ(count("PASSPORTS"), passports);
        EXPECT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passport}));
    }
}

} // namespace
