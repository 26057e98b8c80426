// The core tables of a new database: the passport's UUID and its 32-digit code,
// the insertion and update stamps, and what the role USERS may and may not do.
#include "tests/platform/db/DbTestSupport.h"

#include <QRegularExpression>

namespace {

// Fixture that adds helpers for creating committed passports on top of DbTest's connection and
// value queries.
class CoreSchemaTest : public DbTest {
protected:
    // A new organisation and a passport of it; uuid empty = let the database assign one.
    qlonglong newPassport(const QString& uuid = {})
    {
        // Everything runs in one transaction committed at the end: two generator values are drawn,
        // then an ORG row and a PASSPORTS row naming that ORG_ID are inserted, and the passport id
        // is returned.
        db::ScopedTransaction t(&conn);
        const qlonglong org = db::selectValue(&conn, t.get(), "SELECT GEN_ID(GEN_ORG_ID, 1) as ID FROM RDB$DATABASE").toLongLong();
        const qlonglong id = db::selectValue(&conn, t.get(), "SELECT GEN_ID(GEN_PASSPORTS_ID, 1) FROM RDB$DATABASE").toLongLong();
        db::Dataset q(&conn, t.get());
        q.setSQL("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (:ID, :NAME, 6805, 4)");
        q.setParam("ID", org);
        // The name holds guillemets and an apostrophe; because it is bound as a parameter, the SQL
        // needs no quoting.
        q.setParam("NAME", QStringLiteral("МБУК «Библиотека» им. О'Генри"));
        q.execSQL();
        // With no UUID, PASSPORT_UUID is left out of the insert so the database fills it; the next
        // test relies on that column being set.
        if (uuid.isEmpty()) {
            q.setSQL("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (:ID, :ORG, 2013, 6805)");
        } else {
            // char_to_uuid turns the hyphenated text into the 16 octets stored in PASSPORT_UUID.
            q.setSQL("insert into PASSPORTS (PASSPORT_ID, PASSPORT_UUID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) "
                     "values (:ID, char_to_uuid(:UUID), :ORG, 2013, 6805)");
            q.setParam("UUID", uuid);
        }
        q.setParam("ID", id);
        q.setParam("ORG", org);
        q.execSQL();
        t.commit();
        return id;
    }
};

TEST_F(CoreSchemaTest, ANewPassportGetsAUuidAndItsCodeIsThirtyTwoHexDigits)
{
    const qlonglong a = newPassport();
    const qlonglong b = newPassport();
    const QString codeA = value("select PASSPORT_CODE from V_PASSPORTS_FULL where PASSPORT_ID = :ID", {{"ID", a}}).toString();
    const QString codeB = value("select PASSPORT_CODE from V_PASSPORTS_FULL where PASSPORT_ID = :ID", {{"ID", b}}).toString();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(codeA).hasMatch()) << codeA.toStdString();
    // Two passports made one after the other must not share a code, so the code cannot be a
    // constant.
    EXPECT_NE(codeA, codeB);
    // The list, the copy check's view and the stored octets agree on the code.
    EXPECT_EQ(value("select PASSPORT_CODE from V_PASSPORT where PASSPORT_ID = :ID", {{"ID", a}}).toString(), codeA);
    // The code is the stored octets in upper-case hex: 16 octets give 32 digits, e.g. octets 0A 1B
    // give "0A1B".
    const QByteArray raw = value("select PASSPORT_UUID from PASSPORTS where PASSPORT_ID = :ID", {{"ID", a}}).toByteArray();
    ASSERT_EQ(raw.size(), 16);
    EXPECT_EQ(QString::fromLatin1(raw.toHex().toUpper()), codeA);
}

TEST_F(CoreSchemaTest, AUuidGivenOnInsertIsKept)
{
    // The expected code is the given UUID with its four hyphens removed: 36 characters become 32.
    const qlonglong id = newPassport(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
    EXPECT_EQ(value("select PASSPORT_CODE from V_PASSPORTS_FULL where PASSPORT_ID = :ID", {{"ID", id}}).toString(),
              QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
}

TEST_F(CoreSchemaTest, StampsMarkInsertionAndUpdate)
{
    const qlonglong id = newPassport();
    const QVariant inserted = value("select PASSPORT_INSDT from PASSPORTS where PASSPORT_ID = :ID", {{"ID", id}});
    EXPECT_TRUE(inserted.isValid());
    // Right after insertion only the insertion stamp is expected; the update stamp stays null
    // until the row is changed.
    EXPECT_FALSE(value("select PASSPORT_UPDDT from PASSPORTS where PASSPORT_ID = :ID", {{"ID", id}}).isValid());
    {
        db::ScopedTransaction t(&conn);
        db::Dataset q(&conn, t.get());
        // Any change to the row will do; PRESENT_DATE is only the column touched to trigger the
        // update stamp.
        q.setSQL("update PASSPORTS set PRESENT_DATE = current_date where PASSPORT_ID = :ID");
        q.setParam("ID", id);
        q.execSQL();
        t.commit();
    }
    EXPECT_EQ(value("select PASSPORT_INSDT from PASSPORTS where PASSPORT_ID = :ID", {{"ID", id}}), inserted);
    EXPECT_TRUE(value("select PASSPORT_UPDDT from PASSPORTS where PASSPORT_ID = :ID", {{"ID", id}}).isValid());
    EXPECT_TRUE(value("select ORG_INSDT from ORG o join PASSPORTS p on p.ORG_ID = o.ORG_ID where p.PASSPORT_ID = :ID",
                      {{"ID", id}}).isValid());
}

// What a server user holding the role USERS may do, checked through the embedded
// engine, which applies the same rights to the user name it is given.
TEST_F(CoreSchemaTest, TheRoleUsersWritesPassportsAndOnlyReadsDictionaries)
{
    // The grant is made through the fixture's connection; a second connection then logs in as
    // IVANOV with the role USERS, so its rights are the ones being tested.
    conn.executeImmediate("GRANT USERS TO IVANOV");
    db::Connection user;
    user.setDatabaseName(path);
    user.params() << "user_name=IVANOV" << "password=x" << "sql_role_name=USERS";
    user.open();

    struct Case {
        const char* sql;
        bool allowed;
    };
    // The order matters: the PASSPORTS insert names ORG_ID 900001 from the ORG insert just before
    // it.
    const Case cases[] = {
        {"select count(*) from TBL_OKTMO", true},
        {"select count(*) from V_PASSPORTS_FULL", true},
        {"select count(*) from TBL_TABLE_CELLS", true},
        {"select GEN_ID(GEN_ORG_ID, 1) from RDB$DATABASE", true},
        {"select GEN_ID(GEN_PASSPORTS_ID, 1) from RDB$DATABASE", true},
        {"insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID) values (900001, 'x', 6805)", true},
        {"insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (900001, 900001, 2013, 6805)", true},
        {"insert into TBL_UNITS (ID, NAME) values (99999, 'x')", false},
        {"delete from TBL_OKTMO", false},
    };
    // One transaction serves all cases; nowait makes a lock conflict fail at once instead of
    // waiting.
    db::Transaction t(&user, {"read_committed", "rec_version", "nowait"});
    t.start();
    for (const Case& c : cases) {
        db::Dataset q(&user, &t);
        q.setSQL(c.sql);
        bool ok = true;
        try {
            // Statements starting with "select" are opened as queries and the rest are executed; a
            // refused right surfaces as db::EngineError and sets ok to false.
            if (QString(c.sql).startsWith("select"))
                q.open();
            else
                q.execSQL();
        } catch (const db::EngineError&) {
            ok = false;
        }
        EXPECT_EQ(ok, c.allowed) << c.sql;
    }
    // Rolling back discards the rows the allowed inserts added.
    t.rollback();
}

} // namespace
