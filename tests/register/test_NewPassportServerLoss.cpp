// A new passport (Insert, a branch, "Выбрать") on a private Firebird server that
// is lost while the new passport's sections are filled: killed after a row of
// section 4 (its first, a middle one, its last) and down until the user is told,
// killed and started again at once, or frozen until the user is told. Whatever
// way the action ends, the user gets at most one message and it says what the
// database holds: the passport is stored, the sections it names are incomplete
// (or, without a message, every row is there), and the next opening of the
// passport, the server back, makes every missing row.
#include "RegisterFixture.h"
#include "core/SelectSocSystemUnit.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/RussianText.h"

#include <QComboBox>
#include <functional>

namespace {

const QString kStaffSection = QStringLiteral("Раздел 4: Кадровый состав учреждения");
const QString kWholeSection = QStringLiteral("Раздел 2:"); // filled before section 4

class NewPassportServerLossTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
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
        TFRGridBaseFrame::AfterFillRow = nullptr;
        TPassportEditFrame::BeforeNewRowCommit = nullptr;
        db::Connection::setServerWaitLimit(limit);
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
        RegisterFixture::TearDown();
        server.reset();
        Server.clear();
    }

    // Rows read on a connection of the test's own to the server.
    QStringList stored(const QString& sql) const
    {
        db::Connection c;
        c.setDatabaseName(server->connectionString(DbFile));
        c.params() = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + server->sysdbaPassword(),
                      QStringLiteral("lc_ctype=WIN1251")};
        c.open();
        QStringList result;
        {
            db::Transaction t(&c, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
            result = ReadRows(&c, &t, sql);
            t.commit();
        }
        c.close();
        return result;
    }
    // The passport's rows in every table that refers to passports, by table.
    QMap<QString, int> storedCounts(int passport) const
    {
        QStringList parts;
        for (const QString& t : stored(QStringLiteral(
                 "select trim(rf.RDB$RELATION_NAME) from RDB$RELATION_FIELDS rf "
                 "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                 "where rf.RDB$FIELD_NAME = 'PASSPORT_ID' and r.RDB$VIEW_BLR is null "
                 "and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 order by 1")))
            parts << QStringLiteral("select '%1', count(*) from %1 where PASSPORT_ID = %2").arg(t).arg(passport);
        QMap<QString, int> out;
        for (const QString& r : stored(parts.join(QStringLiteral(" union all "))))
            out.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1).toInt());
        return out;
    }
    // The passports of the organisation the last new-passport action made.
    QStringList passportsOfNewOrg() const
    {
        return stored(QStringLiteral("select PASSPORT_ID from PASSPORTS where ORG_ID = %1").arg(OrgId));
    }

    // Runs the new-passport action for the education branch. atWindow runs when
    // the passport's window is up; the window is then closed with "Сохранить и
    // выйти" as its result (the passport is kept).
    void newPassport(const std::function<void()>& atWindow)
    {
        windowOpened = false;
        ui::DialogSeam::setModalDriver([&](QDialog* d) {
            if (auto* chooser = qobject_cast<TSelectSocSystemForm*>(d)) {
                chooser->SocSystemLookup->setCurrentIndex(chooser->SocSystemLookup->findText(QStringLiteral("Образование")));
                chooser->JvFooterBtn1->click();
                return ui::ModalResult(d);
            }
            if (qobject_cast<TPassportEditForm*>(d)) {
                windowOpened = true;
                atWindow();
                return int(ui::mrOk);
            }
            return int(ui::mrCancel);
        });
        main->NewPassportAction->trigger();
        ui::DialogSeam::setModalDriver(nullptr);
    }

    static std::string texts(const QList<ui::DialogRequest>& requests)
    {
        QStringList t;
        for (const ui::DialogRequest& r : requests)
            t << r.text;
        return t.join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<testing_support::FirebirdServer> server;
    bool windowOpened = false;
    int limit = db::Connection::serverWaitLimit();
};

TEST_F(NewPassportServerLossTest, TheOneMessageSaysWhatIsStoredAndTheNextOpeningMakesTheRest)
{
    // A new passport made without trouble: every row of every section.
    asked.clear();
    newPassport([] {});
    ASSERT_TRUE(windowOpened);
    ASSERT_TRUE(asked.isEmpty()) << texts(asked);
    ASSERT_EQ(passportsOfNewOrg().size(), 1);
    const QMap<QString, int> whole = storedCounts(passportsOfNewOrg()[0].toInt());
    ASSERT_GT(whole.value(QStringLiteral("S4_UNIVERSAL")), 2);

    enum class Loss { KilledTillTold, KilledAndBackAtOnce, FrozenTillTold };
    enum class At { FirstRow, MiddleRow, LastRow, PassportRowCommit }; // rows of section 4
    enum class Told { Nothing, Created, NotCreated, NotKnown };
    const struct {
        const char* name;
        Loss loss;
        At at;
        Told told;
    } cases[] = {
        {"killed after the first row of section 4, down until the user is told", Loss::KilledTillTold, At::FirstRow,
         Told::Created},
        {"killed after a middle row of section 4, down until the user is told", Loss::KilledTillTold, At::MiddleRow,
         Told::Created},
        {"killed after the last row of section 4, down until the user is told", Loss::KilledTillTold, At::LastRow,
         Told::Created},
        {"killed after a middle row of section 4 and started again at once", Loss::KilledAndBackAtOnce, At::MiddleRow,
         Told::Nothing},
        {"frozen after a middle row of section 4 until the user is told", Loss::FrozenTillTold, At::MiddleRow,
         Told::Created},
        {"killed before the passport's row is committed and started again at once", Loss::KilledAndBackAtOnce,
         At::PassportRowCommit, Told::NotCreated},
        {"frozen before the passport's row is committed until the user is told", Loss::FrozenTillTold,
         At::PassportRowCommit, Told::NotKnown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool lost = false, away = false;
        const auto back = [&] {
            if (!away)
                return;
            away = false;
            if (c.loss == Loss::FrozenTillTold)
                server->resume();
            else
                server->start();
        };
        const auto lose = [&] {
            lost = true;
            away = true;
            if (c.loss == Loss::FrozenTillTold) {
                server->pause();
                return;
            }
            server->stop();
            if (c.loss == Loss::KilledAndBackAtOnce)
                back();
        };
        TFRGridBaseFrame::AfterFillRow = [&](TFRGridBaseFrame& frame, qsizetype posted, qsizetype rows) {
            if (lost || c.at == At::PassportRowCommit
                || QString::fromLatin1(frame.metaObject()->className()) != QStringLiteral("TS4_UNIVERSALFrame"))
                return;
            if (posted == (c.at == At::FirstRow ? 1 : c.at == At::MiddleRow ? rows / 2 : rows))
                lose();
        };
        TPassportEditFrame::BeforeNewRowCommit = [&] {
            if (!lost && c.at == At::PassportRowCommit)
                lose();
        };
        // The user reads the message (or sees the window) when the server is back.
        ui::DialogSeam::setMessageAnswerer([&](const ui::DialogRequest& r) {
            asked << r;
            back();
            return int(ui::mrOk);
        });
        asked.clear();
        const qsizetype logged = logLines().size();
        const quint64 silentRounds = db::Connection::silentRounds();
        newPassport(back);
        const quint64 waits = db::Connection::silentRounds() - silentRounds;
        TFRGridBaseFrame::AfterFillRow = nullptr;
        TPassportEditFrame::BeforeNewRowCommit = nullptr;
        back();
        ASSERT_TRUE(lost);
        // A frozen server is waited for once, a stopped one not at all.
        EXPECT_EQ(waits, c.loss == Loss::FrozenTillTold ? 1u : 0u);

        // What is stored, and what the user was told.
        const QStringList made = passportsOfNewOrg();
        ASSERT_LE(made.size(), 1);
        const int passport = made.isEmpty() ? 0 : made[0].toInt();
        const QMap<QString, int> counts = passport ? storedCounts(passport) : QMap<QString, int>();
        const bool whole_ = counts == whole;
        if (c.told == Told::Nothing) {
            EXPECT_TRUE(asked.isEmpty()) << texts(asked);
            EXPECT_TRUE(windowOpened);
        } else {
            ASSERT_EQ(asked.size(), 1) << texts(asked);
        }
        const QString told = asked.isEmpty() ? QString() : asked[0].text;
        EXPECT_FALSE(testing_support::hasLatinLetters(told)) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("ошибка"))) << told.toStdString();
        switch (c.told) {
        case Told::Nothing:
            EXPECT_TRUE(passport && whole_);
            break;
        case Told::Created:
            // The passport is there, section 4 short, and the message says so
            // (a window that opens names the section).
            EXPECT_TRUE(passport);
            EXPECT_LT(counts.value(QStringLiteral("S4_UNIVERSAL")), whole.value(QStringLiteral("S4_UNIVERSAL")));
            EXPECT_TRUE(told.contains(QStringLiteral("не все строки созданы"))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("не создан"))) << told.toStdString();
            // The message names the section the loss cut short, and none that is whole.
            EXPECT_TRUE(told.contains(kStaffSection)) << told.toStdString();
            EXPECT_FALSE(told.contains(kWholeSection)) << told.toStdString();
            break;
        case Told::NotCreated:
            EXPECT_FALSE(passport);
            EXPECT_TRUE(told.startsWith(QStringLiteral("Паспорт не создан."))) << told.toStdString();
            break;
        case Told::NotKnown:
            // The server may have stored the row when it went on: either way is told.
            EXPECT_TRUE(told.startsWith(QStringLiteral("Неизвестно, создан ли паспорт"))) << told.toStdString();
            break;
        }
        if (c.told != Told::Nothing) {
            // The engine's words of the loss are in the log only.
            const QStringList lines = logLines().mid(logged);
            EXPECT_TRUE(testing_support::anyHasLatinLetters(lines)) << lines.join(QLatin1Char('\n')).toStdString();
        }

        // The list shows what is stored without a word; the passport's next
        // opening makes every missing row.
        asked.clear();
        main->RefreshAction->trigger();
        EXPECT_TRUE(asked.isEmpty()) << texts(asked);
        if (!passport)
            continue;
        EXPECT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passport}));
        {
            auto editor = openEditor(passport);
            EXPECT_TRUE(editor->PassportEditFrame->FillBlockedText().isEmpty());
        }
        EXPECT_EQ(storedCounts(passport), whole);
        EXPECT_TRUE(asked.isEmpty()) << texts(asked);
    }
}

} // namespace
