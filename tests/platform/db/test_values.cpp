// Values on their way into the database and back: parameters, every column type,
// text in the database's WIN1251, numbers typed with a comma, dates, blobs, octets.
#include "DbTestSupport.h"

#include "platform/db/DbError.h"

#include <limits>

using namespace db;

namespace {

class ValuesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // There is one column for each type under test; the two NUMERIC scales, 2 and 1, drive the
        // rounding and range cases below.
        exec({"CREATE TABLE V (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(40), C CHAR(10), N NUMERIC(15,2),"
              " N1 NUMERIC(9,1), D DATE, TS TIMESTAMP, TM TIME, DBL DOUBLE PRECISION, BI BIGINT, SI SMALLINT,"
              " TB BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY, U CHAR(16) CHARACTER SET OCTETS, B BOOLEAN)"});
    }

    // Each call commits in a transaction of its own, so every row stands alone. The column name is
    // pasted into the SQL, while the value goes in as the :V parameter.
    void insert(int id, const QString& column, const QVariant& v)
    {
        Transaction t(&conn);
        Dataset q(&conn, &t);
        q.setSQL(QStringLiteral("insert into V (ID, %1) values (:ID, :V)").arg(column));
        q.setParam("ID", id);
        q.setParam("V", v);
        q.execSQL();
        t.commit();
    }

    // The column argument may be any select expression, such as octet_length(S) or a cast.
    QVariant read(int id, const QString& column)
    {
        return value(QStringLiteral("select %1 from V where ID = :ID").arg(column), {{"ID", id}});
    }

    // A dataset over V with an update object, for edits through fields.
    struct Editor {
        // The dataset reads through sel, and its posted rows are written by us inside upd, so a
        // test must commit upd to store them. The insert and modify lists name only ID, S, N, N1,
        // D, TS, TB, BB and U. Edits to the other fields stay in the dataset and are never
        // written. The modify statement finds the row by :OLD_ID, the ID before the edit.
        Editor(Connection* c)
            : sel(c)
            , upd(c)
            , ds(c, &sel)
        {
            us.setTransaction(&upd);
            us.insertSQL = "insert into V (ID, S, N, N1, D, TS, TB, BB, U) values (:ID, :S, :N, :N1, :D, :TS, :TB, :BB, :U)";
            us.modifySQL = "update V set S = :S, N = :N, N1 = :N1, D = :D, TS = :TS, TB = :TB, BB = :BB, U = :U where ID = :OLD_ID";
            ds.setSQL("select * from V order by ID");
            ds.setUpdateObject(&us);
            ds.open();
        }
        Transaction sel, upd;
        UpdateSql us;
        Dataset ds;
    };
};

TEST_F(ValuesTest, EveryColumnTypeRoundTripsThroughParameters)
{
    // The bytes are 0, 17, 34 and so on up to 255, so the set includes a zero byte and one with
    // the high bit set.
    QByteArray uuid(16, '\0');
    for (int i = 0; i < 16; ++i)
        uuid[i] = char(i * 17);
    // The out value differs from the in value where the column changes it. A NUMERIC(9,1) rounds
    // 0.05 to 0.1, SMALLINT comes back as qlonglong, and a date in a TIMESTAMP gains midnight. BI
    // takes 2^53+1, which a double cannot hold exactly.
    const struct {
        const char* column;
        QVariant in;
        QVariant out;
    } cases[] = {
        {"S", QString("текст"), QString("текст")},
        {"C", QString("abc"), QString("abc")},
        {"N", 12.34, 12.34},
        {"N", QString("12.5"), 12.5},
        {"N", 7, 7.0},
        {"N1", 0.05, 0.1},
        {"N", 1.005, 1.01}, // a half rounds away from zero as written, though the double lies below it
        {"N", -0.285, -0.29},
        {"D", QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {"TS", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123))},
        {"TS", QDate(2024, 3, 1), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"TM", QTime(8, 5, 9), QTime(8, 5, 9)},
        {"DBL", 1.0 / 3, 1.0 / 3},
        {"BI", qlonglong(9007199254740993LL), qlonglong(9007199254740993LL)},
        {"SI", -5, qlonglong(-5)},
        {"TB", QString("блоб"), QString("блоб")},
        {"BB", QByteArray("\0\1\xff", 3), QByteArray("\0\1\xff", 3)},
        {"U", uuid, uuid},
        {"B", true, true},
    };
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        insert(id, c.column, c.in);
        EXPECT_EQ(read(id, c.column), c.out) << c.column << " " << c.in.toString().toStdString();
        // Rows 1000 and up check that an invalid QVariant is stored as NULL and read back invalid.
        insert(1000 + id, c.column, QVariant());
        EXPECT_FALSE(read(1000 + id, c.column).isValid()) << c.column;
    }
}

TEST_F(ValuesTest, CyrillicTextIsStoredInWin1251AndReadInEitherConnectionCharset)
{
    const QString text = QStringLiteral("Привет, ёЁ № «мир»");
    insert(1, "S", text);
    insert(2, "C", QStringLiteral("Щука"));
    EXPECT_EQ(read(1, "S").toString(), text);
    // The byte length equals the letter count only if each letter takes one byte.
    EXPECT_EQ(read(1, "octet_length(S)").toLongLong(), text.size()); // one byte a letter: WIN1251
    EXPECT_EQ(read(2, "C").toString(), QStringLiteral("Щука"));      // CHAR comes without its padding
    EXPECT_EQ(value("select count(*) from V where S = :S", {{"S", text}}).toLongLong(), 1);

    Connection win;
    win.setDatabaseName(path);
    win.params() << "user_name=SYSDBA" << "password=x" << "lc_ctype=WIN1251";
    win.open();
    EXPECT_EQ(win.characterSet(), "WIN1251");
    ScopedTransaction t(&win);
    EXPECT_EQ(selectValue(&win, t.get(), "select S from V where ID = 1").toString(), text);
    EXPECT_EQ(selectValue(&win, t.get(), "select count(*) from V where S = :S", {{"S", text}}).toLongLong(), 1);

    // A character WIN1251 cannot hold arrives as "?", never as an invisible control character.
    {
        Transaction w(&win);
        Dataset ins(&win, &w);
        ins.setSQL("insert into V (ID, S) values (3, :S)");
        ins.setParam("S", QStringLiteral("Müller 日本 ж"));
        ins.execSQL();
        w.commit();
    }
    EXPECT_EQ(read(3, "S").toString(), QStringLiteral("M?ller ?? ж"));

    Dataset q(&conn, nullptr);
    Transaction sel(&conn);
    q.setTransaction(&sel);
    q.setSQL("select S, C from V");
    q.open();
    // The size is the declared length in characters, 40 and 10, whatever the text holds.
    EXPECT_EQ(q.field("S").size(), 40);
    EXPECT_EQ(q.field("C").size(), 10);
}

TEST_F(ValuesTest, NumericFieldsTakeACommaOrAPoint)
{
    // The row is appended with ID 1 and is posted only once, at the end.
    Editor e(&conn);
    e.ds.append();
    e.ds.field("ID").setValue(1);
    // Text is parsed with a comma or a point and trimmed of spaces. It is rounded to the column's
    // scale, for example 0,125 to 0.13 in N. It is shown without trailing zeros, so 3.0 shows as
    // "3".
    const struct {
        const char* field;
        QString typed;
        double stored;
        const char* shown;
    } cases[] = {
        {"N", "12,5", 12.5, "12.5"},
        {"N", " 12.5 ", 12.5, "12.5"},
        {"N", "0,125", 0.13, "0.13"},
        {"N", "-1234567,89", -1234567.89, "-1234567.89"},
        {"N", "3", 3.0, "3"},
        // Halves round away from zero as written, although the nearest double lies a hair below.
        {"N", "0,285", 0.29, "0.29"},
        {"N", "1.005", 1.01, "1.01"},
        {"N", "-2,675", -2.68, "-2.68"},
        {"N1", "0,35", 0.4, "0.4"},
        {"N1", "2,25", 2.3, "2.3"}, // last: the value posted below
    };
    for (const auto& c : cases) {
        e.ds.field(c.field).setAsString(c.typed);
        EXPECT_DOUBLE_EQ(e.ds.field(c.field).asDouble(), c.stored) << c.typed.toStdString();
        EXPECT_EQ(e.ds.field(c.field).asString(), c.shown) << c.typed.toStdString();
    }
    e.ds.field("N").setAsDouble(1.005);
    EXPECT_EQ(e.ds.field("N").asString(), "1.01");
    // The sum 0.1 + 0.2 is 0.30000000000000004 as a double; rounding to scale 2 gives "0.3".
    e.ds.field("N").setAsDouble(0.1 + 0.2);
    EXPECT_EQ(e.ds.field("N").asString(), "0.3");
    // A trailing letter or a second comma is refused rather than ignored.
    EXPECT_THROW(e.ds.field("N").setAsString("12,5x"), ClientError);
    EXPECT_THROW(e.ds.field("N").setAsString("1,2,3"), ClientError);
    // Empty text makes the field NULL instead of zero.
    e.ds.field("N").setAsString("");
    EXPECT_TRUE(e.ds.field("N").isNull());
    e.ds.field("N").setAsString("1234,56");
    e.ds.post();
    e.upd.commit();
    // Casting to varchar shows the stored decimal exactly, not a double's approximation.
    EXPECT_EQ(read(1, "cast(N as varchar(20))").toString(), "1234.56");
    EXPECT_EQ(read(1, "cast(N1 as varchar(20))").toString(), "2.3");
}

// A number outside what its column stores, or one that is not finite, is refused
// with an error and nothing of it is stored: typed into a field, or passed as a
// parameter. Before, 1e17 in a NUMERIC(15,2) wrapped around to -92233720368547758.08.
TEST_F(ValuesTest, NumbersOutOfRangeOrNotFiniteAreRefused)
{
    Editor e(&conn);
    e.ds.append();
    e.ds.field("ID").setValue(1);
    e.ds.field("N").setAsString("1234,56");
    const struct {
        const char* field;
        const char* typed;
    } refused[] = {
        {"N", "1e17"}, {"N", "1e20"}, {"N", "99999999999999999999"}, {"N", "-1e17"},
        {"N", "inf"},  {"N", "-inf"}, {"N", "nan"},                  {"N", "Infinity"},
        {"DBL", "inf"}, {"DBL", "nan"},
        {"N1", "300000000"},          // NUMERIC(9,1) is held in 32 bits
        {"SI", "40000"},  {"BI", "99999999999999999999"}, {"BI", "1e20"}, {"SI", "nan"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // The field must keep its old value after the refused input.
        const QVariant before = e.ds.field(c.field).value();
        EXPECT_THROW(e.ds.field(c.field).setAsString(QString::fromLatin1(c.typed)), ClientError);
        EXPECT_EQ(e.ds.field(c.field).value(), before);
    }
    EXPECT_THROW(e.ds.field("N").setAsDouble(1e20), ClientError);
    EXPECT_THROW(e.ds.field("N").setAsDouble(std::numeric_limits<double>::quiet_NaN()), ClientError);
    EXPECT_THROW(e.ds.field("N").setAsDouble(std::numeric_limits<double>::infinity()), ClientError);
    // The largest values still fit.
    EXPECT_NO_THROW(e.ds.field("N1").setAsString("200000000"));
    EXPECT_NO_THROW(e.ds.field("SI").setAsString("-32768"));
    EXPECT_NO_THROW(e.ds.field("N").setAsString("10000000000000000"));
    e.ds.field("N").setAsString("1234,56");
    e.ds.post();
    e.upd.commit();
    EXPECT_EQ(read(1, "cast(N as varchar(30))").toString(), "1234.56");

    // Parameters: refused before the statement runs (text is the engine's to refuse).
    EXPECT_THROW(insert(2, "N", 1e17), ClientError);
    EXPECT_THROW(insert(3, "N", -1e20), ClientError);
    EXPECT_THROW(insert(4, "N", std::numeric_limits<double>::quiet_NaN()), ClientError);
    EXPECT_THROW(insert(5, "DBL", std::numeric_limits<double>::infinity()), ClientError);
    EXPECT_THROW(insert(6, "N", QStringLiteral("99999999999999999999")), Error);
    // None of the refused inserts, IDs 2 to 6, left a row.
    EXPECT_EQ(value("select count(*) from V where ID > 1").toInt(), 0);
}

TEST_F(ValuesTest, TextFieldsKeepAtMostTheirSize)
{
    Editor e(&conn);
    e.ds.append();
    e.ds.field("ID").setValue(1);
    // The text is 40 letters ж plus five digits, 45 characters in all, so the field keeps only the
    // letters.
    const QString long45 = QString(40, QChar(u'ж')) + QStringLiteral("12345");
    e.ds.field("S").setAsString(long45);
    EXPECT_EQ(e.ds.field("S").asString(), long45.left(40));
    e.ds.post(); // the engine would refuse 45 characters in VARCHAR(40)
    e.upd.commit();
    EXPECT_EQ(read(1, "S").toString(), long45.left(40));
}

TEST_F(ValuesTest, DatesAndTimestampsThroughFields)
{
    Editor e(&conn);
    e.ds.append();
    e.ds.field("ID").setValue(1);
    // Dates are typed and shown as day.month.year. Times are shown without a leading zero on the
    // hour.
    e.ds.field("D").setAsString("31.12.2024");
    EXPECT_EQ(e.ds.field("D").asDate(), QDate(2024, 12, 31));
    EXPECT_EQ(e.ds.field("D").asString(), "31.12.2024");
    e.ds.field("TS").setAsString("01.02.2025 8:05:09");
    EXPECT_EQ(e.ds.field("TS").asString(), "01.02.2025 8:05:09");
    // 31 February does not exist and is refused, not rolled over into March.
    EXPECT_THROW(e.ds.field("D").setAsString("31.02.2024"), ClientError);
    e.ds.post();
    e.upd.commit();
    EXPECT_EQ(read(1, "D"), QVariant(QDate(2024, 12, 31)));
    EXPECT_EQ(read(1, "TS"), QVariant(QDateTime(QDate(2025, 2, 1), QTime(8, 5, 9))));

    e.ds.field("TS").setAsDate(QDate(2025, 3, 4));
    EXPECT_EQ(e.ds.field("TS").asString(), "04.03.2025"); // midnight shows the date only
    // A timestamp put into a DATE field loses its time.
    e.ds.field("D").setValue(QDateTime(QDate(2025, 5, 6), QTime(10, 0)));
    EXPECT_EQ(e.ds.field("D").value(), QVariant(QDate(2025, 5, 6)));
    // The cancel drops the unposted edits, so nothing more is written.
    e.ds.cancel();
}

TEST_F(ValuesTest, BlobsAreReadAndWrittenWhole)
{
    QString text;
    // The blobs are tens of kilobytes. The bytes cycle through every value from 0 to 255.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("строка %1\n").arg(i); // well over one segment
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i % 256));

    Editor e(&conn);
    e.ds.append();
    e.ds.field("ID").setValue(1);
    e.ds.field("TB").setValue(text);
    e.ds.field("BB").setValue(bytes);
    e.ds.post();
    e.upd.commit();
    EXPECT_EQ(read(1, "char_length(TB)").toLongLong(), text.size());
    EXPECT_EQ(read(1, "octet_length(TB)").toLongLong(), text.size()); // stored in WIN1251 too

    // Ending the read transaction and opening again makes the fields show the stored row, so the
    // blobs are read back whole.
    e.sel.commit();
    e.ds.open();
    EXPECT_EQ(e.ds.field("TB").value().toString(), text);
    EXPECT_EQ(e.ds.field("BB").value().toByteArray(), bytes);
    EXPECT_EQ(e.ds.field("TB").type(), FieldType::Blob);

    // This edits the reopened row, so the modify statement writes the shorter text over the long
    // one.
    e.ds.field("TB").setValue(QStringLiteral("короче"));
    e.ds.post();
    e.upd.commit();
    EXPECT_EQ(read(1, "TB").toString(), QStringLiteral("короче"));
}

TEST_F(ValuesTest, OctetsHoldUuids)
{
    exec({"INSERT INTO V (ID, U) VALUES (1, GEN_UUID())"});
    Editor e(&conn);
    const QByteArray uuid = e.ds.field("U").value().toByteArray();
    ASSERT_EQ(uuid.size(), 16);
    EXPECT_EQ(e.ds.field("U").type(), FieldType::Octets);
    // Octets show as upper-case hex, two digits a byte, 32 for a UUID.
    EXPECT_EQ(e.ds.field("U").asString(), QString::fromLatin1(uuid.toHex().toUpper()));
    EXPECT_EQ(value("select count(*) from V where U = :U", {{"U", uuid}}).toLongLong(), 1);

    // The field takes 32 hex digits as 16 bytes; "xyz" is not hex and is refused.
    e.ds.field("U").setAsString("00112233445566778899AABBCCDDEEFF");
    e.ds.post();
    e.upd.commit();
    EXPECT_EQ(read(1, "U").toByteArray().toHex(), "00112233445566778899aabbccddeeff");
    EXPECT_THROW(e.ds.field("U").setAsString("xyz"), ClientError);
}

TEST_F(ValuesTest, NamedParametersIgnoreColonsInLiteralsAndComments)
{
    // Parameter names come upper-cased in order of first use, with :a and :A counted once. Colons
    // inside strings, quoted names, comments and "::" are not parameters.
    const struct {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"select ':X' from rdb$database where 1 = :A", {"A"}},
        {"select 1 from rdb$database where 'it''s :X' = :Y", {"Y"}},
        {"select 1 from rdb$database where :A = 1 -- :B\n and :c = 1", {"A", "C"}},
        {"/* :B */ select :a, :A, :b_2 from rdb$database", {"A", "B_2"}},
        {"select \"a:b\" from t where x = :P and y = :: z", {"P"}},
    };
    Dataset q(&conn);
    for (const auto& c : cases) {
        q.setSQL(c.sql);
        EXPECT_EQ(q.paramNames(), c.names) << c.sql;
    }
    EXPECT_THROW(q.setParam("NOPE", 1), ClientError);

    // :A and :a are one parameter, so 21 + 21 gives 42.
    EXPECT_EQ(value("select cast(:A as integer) + cast(:a as integer) from rdb$database where ':A' = ':A'", {{"A", 21}})
                  .toLongLong(), 42);
    EXPECT_EQ(value("select count(*) from rdb$database where :P is null", {{"P", QVariant()}}).toLongLong(), 1);
    // A parameter that is named but given no value fails before the statement runs.
    EXPECT_THROW(value("select 1 from rdb$database where 1 = :MISSING"), ClientError);
    // A query with no rows yields an invalid QVariant.
    EXPECT_FALSE(value("select 1 from rdb$database where 1 = 0").isValid());
}

} // namespace
