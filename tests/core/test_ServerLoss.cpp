// A record window on a private Firebird server that goes away while a value is
// typed: the save says the server is out of reach and keeps the value and the
// window; once the server answers again, the same save stores it without a
// restart of the program. The same for a server that stops answering (its
// process frozen): the save returns with the message instead of waiting for ever.
// The message is Russian only: the engine's text is for the log.
#include "DataModuleFixture.h"
#include "core/BaseEditFormUnit.h"
#include "core/BaseFrameUnit.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/QtApp.h"
#include "tests/support/RussianText.h"

#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

class TRecordFrame : public TBaseFrame {
public:
    explicit TRecordFrame(QWidget* parent = nullptr)
        : TBaseFrame(parent)
    {
        Query->setSQL(QStringLiteral("select ID, NAME from T_RECORD where ID = :ID"));
        UpdSQL->modifySQL = QStringLiteral("update T_RECORD set NAME = :NAME where ID = :OLD_ID");
    }
};

class TRecordForm : public TBaseEditForm {
public:
    TRecordForm() { ClientLayout()->addWidget(frame = new TRecordFrame(this)); }
    TRecordFrame* frame = nullptr;
};

class ServerLossTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        DataModuleFixture::SetUp();
        server = std::make_unique<testing_support::FirebirdServer>();
        dbPath = testing_support::copyTemplateDatabase(server->dataDir());
        Server = server->host();
        DbFile = dbPath;
        UserName = QStringLiteral("SYSDBA");
        Password = server->sysdbaPassword();
        data = std::make_unique<TData>();
        try {
            data->DataModuleCreate();
        } catch (const db::Error& e) {
            GTEST_SKIP() << "the test server cannot serve the program's connection: " << e.message().toStdString();
        }
        data->Db->executeImmediate(QStringLiteral("create table T_RECORD (ID integer not null primary key, NAME varchar(20))"));
        data->Db->executeImmediate(QStringLiteral("insert into T_RECORD (ID, NAME) values (1, 'старое')"));
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
            asked << r.text;
            return ui::mrOk;
        });
        db::Connection::setServerWaitLimit(1);
    }
    void TearDown() override
    {
        db::Connection::setServerWaitLimit(limit);
        ui::DialogSeam::reset();
        data.reset();
        Data = nullptr;
        server.reset();
        DataModuleFixture::TearDown();
    }

    QString stored() const
    {
        db::Connection c;
        c.setDatabaseName(server->connectionString(dbPath));
        c.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + server->sysdbaPassword();
        c.open();
        db::ScopedTransaction t(&c);
        return db::selectValue(&c, t.get(), QStringLiteral("select NAME from T_RECORD where ID = 1")).toString();
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
    std::unique_ptr<TData> data;
    QStringList asked;
    int limit = db::Connection::serverWaitLimit();
};

TEST_F(ServerLossTest, ASaveWhileTheServerIsAwayIsStoredOnceItIsBack)
{
    struct Case {
        const char* name;
        std::function<void(testing_support::FirebirdServer&)> away, back;
    } cases[] = {
        {"stopped and started again", [](auto& s) { s.stop(); }, [](auto& s) { s.start(); }},
        {"frozen and let go", [](auto& s) { s.pause(); }, [](auto& s) { s.resume(); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = QStringLiteral("новое %1").arg(++round);
        auto form = CreateForm<TRecordForm>();
        form->SetId(1);
        form->show();
        form->frame->Query->field(QStringLiteral("NAME")).setAsString(typed);

        c.away(*server);
        asked.clear();
        form->SaveBtn->click();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Нет связи с сервером базы данных"))) << asked[0].toStdString();
        EXPECT_FALSE(testing_support::hasLatinLetters(asked[0])) << asked[0].toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->frame->Query->field(QStringLiteral("NAME")).asString(), typed);

        c.back(*server);
        asked.clear();
        form->SaveBtn->click();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(stored(), typed);
    }
}

// The server restarted while the window was idle: the first save finds the old
// connection gone and stores the value on a new one, without a message.
TEST_F(ServerLossTest, TheFirstSaveAfterAnIdleRestartIsStored)
{
    auto form = CreateForm<TRecordForm>();
    form->SetId(1);
    form->show();
    form->frame->Query->field(QStringLiteral("NAME")).setAsString(QStringLiteral("после"));
    server->stop();
    server->start();
    asked.clear();
    form->SaveBtn->click();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(), QStringLiteral("после"));
}

} // namespace
