/*
 * Tests how a dictionary data file is loaded into the database. The file is an XML pack whose root
 * carries schemaVersion; the root's first child holds one element per dictionary table, giving its
 * name, column definitions and delimited rows. dict() and pack() build such text, and
 * writeDictFile writes it as the file to load. DataModuleCreate or a direct LoadDictionaryPack
 * call applies it, and the tests compare table rows through rows() and count log lines. A pack
 * whose version equals kStoredVersion changes nothing. The last test checks the row-splitting,
 * column-type and identifier rules on their own.
 */
#include "DataModuleFixture.h"
#include "core/DictionaryPackUnit.h"

namespace {

// One Dict of a dictionary data file. columns: "NAME TYPE [nn] [pk]" per column.
QString dict(const QString& table, const QStringList& columns, const QString& delimiter, const QString& rows)
{
    QString cols;
    for (const QString& c : columns) {
        // Each column string is split at '|' into name, type, then optional nn and pk values.
        QStringList p = c.split(QLatin1Char('|'));
        for (QString& a : p)
            a = a.toHtmlEscaped();
        // The nn and pk attributes are written only when the string has a third or a fourth part.
        cols += QStringLiteral("<Field n=\"%1\" t=\"%2\"%3%4/>")
                    .arg(p.value(0), p.value(1),
                         p.size() > 2 ? QStringLiteral(" nn=\"%1\"").arg(p[2]) : QString(),
                         p.size() > 3 ? QStringLiteral(" pk=\"%1\"").arg(p[3]) : QString());
    }
    // A null delimiter leaves the attribute out entirely; the loader then finds no valid delimiter
    // for that Dict.
    const QString delim = delimiter.isNull() ? QString() : QStringLiteral(" delimiter=\"%1\"").arg(delimiter);
    // Rows sit in CDATA, so tabs, quotes, semicolons and Cyrillic text reach the loader as
    // written.
    return QStringLiteral("<Dict><TableName>%1</TableName><Fields>%2</Fields><Data%3><![CDATA[%4]]></Data></Dict>")
        .arg(table, cols, delim, rows);
}

QString pack(const QString& version, const QString& dicts)
{
    // Dicts is written as the root's first child, where the loader looks for it.
    return QStringLiteral("<DictionaryPack schemaVersion=\"%1\">\n<Dicts>\n%2\n</Dicts>\n</DictionaryPack>").arg(version, dicts);
}

// ID as a non-null BIGINT primary key and NAME as VARCHAR(200).
const QStringList kIdName = {QStringLiteral("ID|BIGINT|true|true"), QStringLiteral("NAME|VARCHAR(200)")};

} // namespace

class DictionaryPackTest : public DataModuleFixture {};

// The same version: nothing is dropped, reloaded or logged.
TEST_F(DictionaryPackTest, SameVersionChangesNothing)
{
    // The pack carries the stored version, so its single row must not replace TBL_UNITS.
    writeDictFile(pack(kStoredVersion, dict(QStringLiteral("TBL_UNITS"), kIdName, QStringLiteral("tab"), QStringLiteral("1\tx"))));
    const QStringList before = rows(QStringLiteral("select ID, NAME from TBL_UNITS order by ID"));
    TData data;
    int opened = 0;
    // Wraps the region query's after-open handler to count opens while still filling the names. A
    // single open shows the queries were not closed and reopened for a load.
    data.RegionQuery->afterOpen = [&](db::Dataset& ds) { ++opened; data.RegionQueryAfterOpen(ds); };
    data.DataModuleCreate();
    EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_UNITS order by ID")), before);
    EXPECT_EQ(data.UNITSQuery->recordCount(), before.size());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(logLines().isEmpty());
    // The parsed file stays in XMLDict even when nothing from it is loaded.
    EXPECT_EQ(data.XMLDict.root()->attribute(QStringLiteral("schemaVersion")), kStoredVersion);
}

// A new version replaces the named tables: values as parameters (an apostrophe
// stays), empty fields null, no value after a final separator, blanks trimmed;
// the data module's queries show the new rows and the name lists hold them once;
// the role's right to read the table survives.
TEST_F(DictionaryPackTest, NewVersionReplacesTheTables)
{
    // Blank lines are skipped. "  2 ; O'Brien's "шт" ;" with its CR trims to ID 2 and NAME
    // O'Brien's "шт", and its final separator adds no field. "3;;" gives 3 and an empty field,
    // which is stored as null.
    const QString units = dict(QStringLiteral("TBL_UNITS"), kIdName, QStringLiteral("semicolon"),
                               QStringLiteral("\n1;штука\n\n  2 ; O'Brien's \"шт\" ;\r\n3;;\n"));
    // The table name is given in lower case; the file's ARTICLE_CODE column says not null and
    // primary key false. "a;;b" loads as a, null, b, and "c;d;e;" as c, d, e, since its last
    // separator adds nothing.
    const QString codes = dict(QStringLiteral("tbl_article_codes"),
                               {QStringLiteral("STR_NUM|VARCHAR(2)|true|true"), QStringLiteral("NOTE|VARCHAR(10)"),
                                QStringLiteral("ARTICLE_CODE|VARCHAR(10)|false|false")},
                               QStringLiteral("semicolon"), QStringLiteral("a;;b\nc;d;e;"));
    // A type text with a character set and a collation, as Russian dictionaries often declare their names.
    const QString regions = dict(QStringLiteral("TBL_REG_RF"),
                                 {QStringLiteral("ID|BIGINT|true|true"),
                                  QStringLiteral("NAME|VARCHAR(200) CHARACTER SET WIN1251 COLLATE PXW_CYRL")},
                                 QStringLiteral("comma"),
                                 QStringLiteral("77,Москва\n78,Санкт-Петербург"));
    // Written in windows-1251, so the Cyrillic names must come through the file's encoding
    // unchanged.
    writeDictFile(pack(QStringLiteral("2099.1"), units + codes + regions), "windows-1251");

    TData data;
    data.DataModuleCreate();
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_UNITS order by ID")),
              QStringList({QStringLiteral("1|штука"), QStringLiteral("2|O'Brien's \"шт\""), QStringLiteral("3|<null>")}));
    EXPECT_EQ(rows(QStringLiteral("select STR_NUM, NOTE, ARTICLE_CODE from TBL_ARTICLE_CODES order by 1")),
              QStringList({QStringLiteral("a|<null>|b"), QStringLiteral("c|d|e")}));

    for (db::Dataset* c : data.Components())
        EXPECT_TRUE(c->active()) << c->objectName().toStdString();
    EXPECT_EQ(data.UNITSQuery->recordCount(), 3);
    // Regions come in descending ID order, 78 before 77, each once after the load.
    EXPECT_EQ(data.RegionNames, QStringList({QStringLiteral("Санкт-Петербург"), QStringLiteral("Москва")}));
    // Exactly one select grant to the USERS role remains on the replaced table.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from rdb$user_privileges where rdb$relation_name = 'TBL_UNITS' "
                                  "and rdb$user = 'USERS' and rdb$privilege = 'S'")),
              QStringList({QStringLiteral("1")}));
    // The stored version is left as it was: the file is loaded again next time.
    EXPECT_EQ(rows(QStringLiteral("select VERSION from schemaversion where SCHEMA = 'DictionaryPack'")),
              QStringList({kStoredVersion}));
}

// A first Dict without a valid delimiter uses Tab; a later one keeps the previous separator.
TEST_F(DictionaryPackTest, SeparatorOfEachDict)
{
    // With no delimiter attribute Tab is used, so the semicolon stays inside NAME.
    const QString first = dict(QStringLiteral("TBL_UNITS"), kIdName, QString(), QStringLiteral("1\tа;б"));
    const QString comma = dict(QStringLiteral("TBL_YES_NO"), kIdName, QStringLiteral("comma"), QStringLiteral("0,нет\n1,да"));
    // "pipe" is not a valid delimiter, so the comma from the previous Dict applies and "5,вид"
    // splits into 5 and вид.
    const QString bogus = dict(QStringLiteral("TBL_TITLE_KIND"), kIdName, QStringLiteral("pipe"), QStringLiteral("5,вид"));
    writeDictFile(pack(QStringLiteral("2099.2"), first + comma + bogus));
    TData data;
    data.DataModuleCreate();
    EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_UNITS")), QStringList({QStringLiteral("1|а;б")}));
    EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_YES_NO order by ID")),
              QStringList({QStringLiteral("0|нет"), QStringLiteral("1|да")}));
    EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_TITLE_KIND")), QStringList({QStringLiteral("5|вид")}));
}

// Table names, column names and type texts come from outside: only dictionary
// tables, plain identifiers and known types pass; anything else is refused with
// one log line before any table is touched, and the loader goes on.
TEST_F(DictionaryPackTest, RefusesWhatCouldChangeTheSchema)
{
    struct Case {
        const char* label;
        QString dict;
    };
    // Each case puts one hostile part in a different place: a table outside the dictionary set, a
    // system table, statement text in the table name, a quote in a column name, statement text or
    // an unsupported clause in the type, and a column with no type.
    const Case cases[] = {
        {"a core table", dict(QStringLiteral("ORG"), kIdName, QStringLiteral("tab"), QStringLiteral("1\tx"))},
        {"a system table", dict(QStringLiteral("RDB$ROLES"), kIdName, QStringLiteral("tab"), QStringLiteral("1\tx"))},
        {"statement in the table name",
         dict(QStringLiteral("TBL_UNITS (ID INTEGER); drop table ORG; --"), kIdName, QStringLiteral("tab"), QString())},
        {"quote in a column name",
         dict(QStringLiteral("TBL_UNITS"), {QStringLiteral("ID\" INTEGER); drop table ORG; --|INTEGER")},
              QStringLiteral("tab"), QStringLiteral("1"))},
        {"statement in a type",
         dict(QStringLiteral("TBL_UNITS"), {QStringLiteral("ID|INTEGER); drop table ORG; --")}, QStringLiteral("tab"),
              QStringLiteral("1"))},
        {"unknown type", dict(QStringLiteral("TBL_UNITS"), {QStringLiteral("ID|INTEGER COMPUTED BY (1)")}, QStringLiteral("tab"), QString())},
        {"column without type", QStringLiteral("<Dict><T>TBL_UNITS</T><F><C n=\"ID\"/></F><D/></Dict>")},
    };
    const QString yesNo = dict(QStringLiteral("TBL_YES_NO"), kIdName, QStringLiteral("comma"), QStringLiteral("0,н"));
    const QStringList units = rows(QStringLiteral("select ID, NAME from TBL_UNITS order by ID"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh log for each case, so the count below belongs to this case alone.
        QFile::remove(LogFile);
        Logger = testing_support::freshLogger();
        // A new version for each case, so every pack is applied rather than skipped as already
        // stored; the valid TBL_YES_NO Dict follows the hostile one.
        writeDictFile(pack(QStringLiteral("2099.%1").arg(++n), c.dict + yesNo));
        {
            TData data;
            data.DataModuleCreate();
        }
        // One refusal line per case. TBL_UNITS keeps its rows, ORG and the USERS role still exist,
        // and the later TBL_YES_NO Dict is loaded.
        EXPECT_EQ(logLines().size(), 1) << logLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_UNITS order by ID")), units);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'ORG'")),
                  QStringList({QStringLiteral("1")}));
        EXPECT_EQ(rows(QStringLiteral("select count(*) from rdb$roles where rdb$role_name = 'USERS'")),
                  QStringList({QStringLiteral("1")}));
        EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_YES_NO")), QStringList({QStringLiteral("0|н")}));
        // Emptied so that the next case's check proves its own pack reloaded TBL_YES_NO.
        exec(QStringLiteral("delete from TBL_YES_NO"));
    }
}

// A table the engine cannot create (and that did not exist) is skipped with one
// log line; the next Dict is loaded.
TEST_F(DictionaryPackTest, TableThatCannotBeCreatedIsSkipped)
{
    // Dropped first, so the refused create has no old table to fall back on and must leave none
    // behind.
    exec(QStringLiteral("drop table TBL_TARGET_MARKET"));
    // VARCHAR(40000) passes the type grammar, but the engine cannot create the table.
    const QString bad = dict(QStringLiteral("TBL_TARGET_MARKET"), {QStringLiteral("ID|BIGINT"), QStringLiteral("NAME|VARCHAR(40000)")},
                             QStringLiteral("tab"), QStringLiteral("1\tx"));
    const QString good = dict(QStringLiteral("TBL_UNITS"), kIdName, QStringLiteral("tab"), QStringLiteral("7\tшт"));
    writeDictFile(pack(QStringLiteral("2099.3"), bad + good));
    TData data;
    data.DataModuleCreate();
    // Exactly one log line for the skipped Dict.
    EXPECT_EQ(logLines().size(), 1) << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'TBL_TARGET_MARKET'")),
              QStringList({QStringLiteral("0")}));
    EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_UNITS")), QStringList({QStringLiteral("7|шт")}));
}

// A new definition the engine refuses (though the type check lets it through)
// leaves the existing table as it was: its rows and its grants. The Dict is logged
// and skipped, the next one is loaded, and no scratch table is left behind.
TEST_F(DictionaryPackTest, ADefinitionTheEngineRefusesLeavesTheTableItsRowsAndGrants)
{
    const QString units = QStringLiteral("select ID, NAME from TBL_UNITS order by ID");
    const QString grants = QStringLiteral("select trim(rdb$user) || ' ' || rdb$privilege from rdb$user_privileges "
                                          "where rdb$relation_name = 'TBL_UNITS' order by 1");
    const QStringList rowsBefore = rows(units), grantsBefore = rows(grants);
    ASSERT_FALSE(rowsBefore.isEmpty());
    ASSERT_TRUE(grantsBefore.join(u' ').contains(QStringLiteral("USERS S")));
    TData data;
    // The module stays open while LoadDictionaryPack runs again for each definition, so its
    // queries use the very table being replaced.
    data.DataModuleCreate();
    // Each definition passes the type check but is refused by the engine: an oversized length, a
    // numeric precision, and an unknown character set.
    const QStringList refused[] = {
        {QStringLiteral("ID|BIGINT|true|true"), QStringLiteral("NAME|VARCHAR(40000)")},
        {QStringLiteral("ID|NUMERIC(19,2)|true|true"), QStringLiteral("NAME|VARCHAR(200)")},
        {QStringLiteral("ID|BIGINT|true|true"), QStringLiteral("NAME|VARCHAR(200) CHARACTER SET NO_SUCH_SET")},
    };
    int version = 0;
    for (const QStringList& columns : refused) {
        SCOPED_TRACE(columns.join(u' ').toStdString());
        QFile::remove(LogFile);
        Logger = testing_support::freshLogger();
        ++version;
        // Each round gets a new version and a TBL_TITLE_KIND row carrying the round number, so
        // that row proves this round's later Dict was loaded.
        writeDictFile(pack(QStringLiteral("2099.%1").arg(version),
                           dict(QStringLiteral("TBL_UNITS"), columns, QStringLiteral("tab"), QStringLiteral("1\tnew"))
                               + dict(QStringLiteral("TBL_TITLE_KIND"), kIdName, QStringLiteral("tab"),
                                      QStringLiteral("%1\tвид").arg(version))));
        LoadDictionaryPack(&data);
        EXPECT_EQ(rows(units), rowsBefore);
        EXPECT_EQ(rows(grants), grantsBefore);
        EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_TITLE_KIND")),
                  QStringList({QStringLiteral("%1|вид").arg(version)}));
        // No table whose name starts with DICTPACK may remain after the refused replacement.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name starting with 'DICTPACK'")),
                  QStringList({QStringLiteral("0")}));
        const QStringList log = logLines();
        // Two lines for each refused definition: the engine's message, then the skip, which names
        // the table.
        ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('\n')).toStdString(); // the engine's message, the skip
        EXPECT_TRUE(log[1].contains(QStringLiteral("TBL_UNITS"))) << log[1].toStdString();
        // The open query still shows the old rows.
        EXPECT_EQ(data.UNITSQuery->recordCount(), rowsBefore.size());
    }
}

// A row the engine refuses is skipped with two log lines (the statement, then the
// message); the others stay, whether rows are committed one by one or per table.
TEST_F(DictionaryPackTest, RefusedRowsAreSkipped)
{
    // The same refusals must leave the same rows whether each row or each table is committed.
    for (const bool commitEachRow : {false, true}) {
        SCOPED_TRACE(commitEachRow ? "commit each row" : "commit per table");
        QFile::remove(LogFile);
        Logger = testing_support::freshLogger();
        // A pack with the stored version lets DataModuleCreate open everything without loading
        // anything. The real pack is written afterwards and loaded directly with the chosen
        // options.
        writeDictFile(pack(kStoredVersion, QString()));
        TData data;
        data.DataModuleCreate();
        // "1;a" and "3;c" load. "1;duplicate" repeats a key, "2;b;extra" carries an extra field,
        // and "x;not a number" is not a BIGINT, so all three are refused.
        writeDictFile(pack(QStringLiteral("2099.4"),
                           dict(QStringLiteral("TBL_UNITS"), kIdName, QStringLiteral("semicolon"),
                                QStringLiteral("1;a\n1;duplicate\n2;b;extra\nx;not a number\n3;c"))));
        DictionaryPackOptions options;
        options.CommitEachRow = commitEachRow;
        LoadDictionaryPack(&data, options);
        EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_UNITS order by ID")),
                  QStringList({QStringLiteral("1|a"), QStringLiteral("3|c")}));
        const QStringList log = logLines();
        // Three refused rows, two lines each: the insert statement with quoted column names, then
        // the engine's message.
        ASSERT_EQ(log.size(), 6) << log.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < 6; i += 2) {
            EXPECT_TRUE(log[i].startsWith(QStringLiteral("insert into TBL_UNITS (\"ID\",\"NAME\") values (")))
                << log[i].toStdString();
            EXPECT_FALSE(log[i + 1].startsWith(QStringLiteral("insert"))) << log[i + 1].toStdString();
        }
        // The open query shows the two rows that were kept.
        EXPECT_EQ(data.UNITSQuery->recordCount(), 2);
    }
}

TEST_F(DictionaryPackTest, FileErrorsReachTheCaller)
{
    struct Case {
        const char* label;
        QString file;
        QByteArray content;
    };
    // A null name, a missing file, text that is not well-formed XML, an endless device and a
    // folder must each fail before any loading.
    const Case cases[] = {
        {"no file name", QString(), {}},
        {"missing file", QStringLiteral("none.xml"), {}},
        {"not XML", QStringLiteral("bad.xml"), QByteArray("<DictionaryPack schemaVersion=\"x\"><Dicts>")},
        // Read whole, these would never end: refused at once.
        {"an endless device", QStringLiteral("/dev/zero"), {}},
        {"a folder", dir.path(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // No name stays null; an absolute path is used as given; any other name is placed in the
        // test directory.
        LoadDictDataFile = c.file.isEmpty() ? QString() : c.file.startsWith(u'/') ? c.file : dir.file(c.file);
        // Content is written only for the not-XML case; the missing file is never created.
        if (!c.content.isEmpty()) {
            QFile f(LoadDictDataFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        int pickers = 0;
        TData::DictFindFormFactory = [&]() -> QWidget* { ++pickers; return nullptr; };
        TData data;
        // Each failure reaches the caller as xml::Error from DataModuleCreate, yet the picker is
        // made once and the dictionaries are open.
        EXPECT_THROW(data.DataModuleCreate(), xml::Error);
        EXPECT_EQ(pickers, 1); // the picker is made all the same
        EXPECT_TRUE(data.UNITSQuery->active());
    }
}

// The root's first child must be Dicts; otherwise nothing is replaced.
TEST_F(DictionaryPackTest, RootWithoutDictsFirstChangesNothing)
{
    // Info comes before Dicts, so the Dict inside is ignored and nothing is logged.
    writeDictFile(QStringLiteral("<Pack schemaVersion=\"2099.6\"><Info/><Dicts>%1</Dicts></Pack>")
                      .arg(dict(QStringLiteral("TBL_UNITS"), kIdName, QStringLiteral("tab"), QStringLiteral("1\tx"))));
    const QStringList before = rows(QStringLiteral("select ID, NAME from TBL_UNITS order by ID"));
    TData data;
    data.DataModuleCreate();
    EXPECT_EQ(rows(QStringLiteral("select ID, NAME from TBL_UNITS order by ID")), before);
    EXPECT_TRUE(logLines().isEmpty());
}

// The delivered dictionary data file, once its version differs, loads without a
// single log line and leaves each table with the rows the template database holds.
TEST_F(DictionaryPackTest, DeliveredFileReloadsTheSameRows)
{
    // Any version other than the file's makes the loader apply the delivered file.
    exec(QStringLiteral("update schemaversion set VERSION = 'older' where SCHEMA = 'DictionaryPack'"));
    LoadDictDataFile = QStringLiteral(TESSARO_SOURCE_DIR "/db/DictPack.xml");
    xml::Document file;
    file.loadFromFile(LoadDictDataFile);
    QStringList tables;
    // The table name is the text of each Dict's first child element, trimmed of the file's layout
    // whitespace.
    for (const xml::Node* d : file.root()->firstElement(QStringLiteral("Dicts"))->elements())
        tables << d->elementAt(0)->text().trimmed();
    ASSERT_FALSE(tables.isEmpty());
    QMap<QString, QStringList> before;
    for (const QString& t : tables)
        before[t] = rows(QStringLiteral("select * from %1 order by 1").arg(t));

    TData data;
    data.DataModuleCreate();
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join(QLatin1Char('\n')).toStdString();
    for (const QString& t : tables)
        EXPECT_EQ(rows(QStringLiteral("select * from %1 order by 1").arg(t)), before[t]) << t.toStdString();
    for (db::Dataset* c : data.Components())
        EXPECT_TRUE(c->active()) << c->objectName().toStdString();
}

TEST(DictionaryPackRules, SplitAndTypeGrammar)
{
    struct Split {
        QString line;
        QChar sep;
        QStringList fields;
    };
    // "a;b;" loses only its final separator, while "a;b;;" keeps one empty field; the line and
    // each field are trimmed. So a Tab-separated line with Tabs at both ends gives a, empty, b,
    // and ";" gives one empty field.
    const Split splits[] = {
        {QStringLiteral("a;;b"), QLatin1Char(';'), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a;b;"), QLatin1Char(';'), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a;b;;"), QLatin1Char(';'), {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {QStringLiteral(" \t a , b \r"), QLatin1Char(','), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("\ta\t\tb\t"), QLatin1Char('\t'), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral(";"), QLatin1Char(';'), {QString()}},
    };
    for (const Split& s : splits)
        EXPECT_EQ(SplitDictionaryRow(s.line, s.sep), s.fields) << s.line.toStdString();

    // Accepted are known base types in any letter case and spacing, with a length or precision and
    // scale. A character set and collation are allowed after character and text types, and BLOB
    // sub-types TEXT, BINARY and 1.
    for (const char* ok : {"INTEGER", "smallint", "BIGINT", "VARCHAR(255)", "varchar ( 10 )", "CHAR(1)",
                           "NUMERIC(15,2)", "DECIMAL(4)", "DATE", "TIMESTAMP", "DOUBLE PRECISION", "FLOAT",
                           "BLOB SUB_TYPE TEXT", "VARCHAR(200) CHARACTER SET WIN1251", "blob sub_type text character set UTF8",
                           "TIME", "BOOLEAN", "BLOB", "BLOB SUB_TYPE BINARY", "BLOB SUB_TYPE 1",
                           "VARCHAR(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL", "CHAR(2) COLLATE WIN1251_UA"})
        EXPECT_TRUE(IsDictionaryColumnType(QString::fromLatin1(ok))) << ok;
    // Refused are an empty text, constraints, defaults, computed columns, a missing or non-numeric
    // length, three numbers, a collation on INTEGER, BLOB sub-type 2, and any trailing statement.
    for (const char* bad : {"", "INTEGER NOT NULL", "VARCHAR", "VARCHAR(n)", "INTEGER)", "INTEGER; drop table ORG",
                            "INTEGER DEFAULT 0", "NUMERIC(15,2,1)", "COMPUTED BY (1)", "INTEGER CHECK (1=1)",
                            "INTEGER COLLATE PXW_CYRL", "BLOB SUB_TYPE 2", "VARCHAR(9) COLLATE X; drop table ORG"})
        EXPECT_FALSE(IsDictionaryColumnType(QString::fromLatin1(bad))) << bad;
    // Identifiers start with a letter, then take letters, digits, '_' and '$', at most 31
    // characters, and no quotes.
    EXPECT_TRUE(IsPlainIdentifier(QStringLiteral("TBL_X$1")));
    EXPECT_FALSE(IsPlainIdentifier(QStringLiteral("1X")));
    EXPECT_FALSE(IsPlainIdentifier(QStringLiteral("A234567890123456789012345678901X"))); // 32 characters
    EXPECT_FALSE(IsPlainIdentifier(QStringLiteral("ID\"")));
}
