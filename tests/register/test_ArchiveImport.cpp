// The import of exchange archives from the main window: new organisations,
// addresses and passports from the files, the duplicate warning, each passport
// whole or absent, hostile archives made with 7-Zip itself, and the work folder
// left empty.
#include "ArchiveFixture.h"

#include "organisations/AddressEditFormUnit.h"
#include "organisations/AddressEditFrameUnit.h"
#include "passport/sections/S5FrameUnit.h"

namespace {

const QString kA = QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
const QString kB = QStringLiteral("A0000000000000000000000000000002");
const QString kC = QStringLiteral("B0000000000000000000000000000003");

// The header values of a health passport: name, holder, branch, both addresses.
QList<QPair<int, QString>> healthAttrs(const QString& name)
{
    // Pairs of attribute id and value. The first test's expected header shows where the values
    // land: "2" as the holder, "1" as the branch, the INN with its trailing spaces dropped, 190000
    // and the quoted street in the legal address, and 190001 and Нижнеград in the factual one; 46
    // and Верхнеград are not among the columns read back.
    return {{7088, QStringLiteral("2")},      {7080, QStringLiteral("1")},         {7046, name},
            {7050, QStringLiteral("7701234567  ")}, {7054, QStringLiteral("190000")}, {7056, QStringLiteral("46")},
            {7060, QStringLiteral("Верхнеград")},  {7062, QStringLiteral("ул. \"Мира\" & <Садовая>")},
            {7066, QStringLiteral("190001")},     {7072, QStringLiteral("Нижнеград")}};
}

// A section frame whose opening fails for the passport *failing (its Open keeps
// the previous passport, as a failed opening does).
class FailingOpenFrame : public TS5Frame {
public:
    FailingOpenFrame(QWidget* page, const bool* failing) : TS5Frame(page), failing_(failing) {}
    void Open(int id) override
    {
        // Reads the flag at each call rather than at construction, so BeforePassport can switch it
        // between passports; while it is set, this section does not open the passport.
        if (!*failing_)
            TS5Frame::Open(id);
    }

private:
    // Not owned: it points at a bool of the test, which must outlive every frame built with it.
    const bool* failing_;
};

// Fixture with the main window open; its helpers count rows and read one passport back by its
// undashed code.
class ArchiveImportTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        openMain();
    }
    int passports() const { return count(QStringLiteral("select count(*) from PASSPORTS")); }
    int orgs() const { return count(QStringLiteral("select count(*) from ORG")); }
    int addresses() const { return count(QStringLiteral("select count(*) from ADDRESS")); }
    // Joins a passport to its organisation and both addresses; the left joins keep the row when an
    // address is absent, with '-' in its columns, while nulls not wrapped in coalesce appear as
    // <null> in the expectations. The code is dashed for char_to_uuid, e.g.
    // C1000000000000000000000000000001 becomes C1000000-0000-0000-0000-000000000001. An empty
    // string means no such passport.
    QString header(const QString& code) const
    {
        return rows(QStringLiteral(
                        "select p.PRESENT_YEAR, coalesce(cast(p.PRESENT_DATE as varchar(10)), '-'), p.REG_PASP_HOLDER_ID, "
                        "o.ORG_NAME, o.SOC_SYSTEM_ID, o.INN, coalesce(ja.ZIP, '-'), coalesce(ja.STREET, '-'), "
                        "coalesce(fa.ZIP, '-'), coalesce(fa.TOWN, '-') from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID "
                        "left join ADDRESS ja on ja.ADDRESS_ID = o.J_ADDRESS_ID "
                        "left join ADDRESS fa on fa.ADDRESS_ID = o.F_ADDRESS_ID "
                        "where p.PASSPORT_UUID = char_to_uuid('%1-%2-%3-%4-%5')")
                        .arg(code.mid(0, 8), code.mid(8, 4), code.mid(12, 4), code.mid(16, 4), code.mid(20)))
            .value(0);
    }
    // The header query joins ORG without "left", so a passport counts as imported only together
    // with its organisation row.
    bool imported(const QString& code) const { return !header(code).isEmpty(); }
    // Nothing left behind: no extraction folder; only what was there before stays.
    void expectCleanWorkFolder(const QStringList& before = {}) const { EXPECT_EQ(workEntries(), before); }
};

TEST_F(ArchiveImportTest, AnArchiveAddsItsPassportsOnceAndWarnsForEachTheSecondTime)
{
    // A file of the user's in a subfolder of the work folder; it must survive the import's
    // cleanup.
    testing_support::writeFile(work + QStringLiteral("/stray/old.txt"), "left over");
    // kA carries the full header; kB gets an empty second argument to rootOf, the date, and only a
    // name and a branch, so it gets no address.
    const QString archive = packFiles(
        QStringLiteral("two"),
        {{kA + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(kA), healthAttrs(QStringLiteral("Больница д'Арк")))},
         {kB + QStringLiteral("/Passport.xml"),
          exchangeFile(rootOf(kB, QString()), {{7046, QStringLiteral("ООО \"Ромашка\"")}, {7080, QStringLiteral("1")}})}});
    const int p0 = passports(), o0 = orgs(), a0 = addresses();
    importArchive(archive);

    // One open-file dialog, with the same filter the export uses.
    EXPECT_EQ(fileAsked.size(), 1);
    EXPECT_EQ(fileAsked.value(0).kind, ui::RequestKind::OpenFile);
    EXPECT_EQ(fileAsked.value(0).filter, QStringLiteral("Файлы экспорта (*.z)|*.z|Все файлы (*.*)|*.*"));
    // A clean first import shows no message at all.
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    EXPECT_EQ(passports(), p0 + 2);
    EXPECT_EQ(orgs(), o0 + 2);
    EXPECT_EQ(addresses(), a0 + 2); // both of the first, none of the second
    // The date cast to varchar gives the ISO form 2013-03-01; the year and date come from rootOf's
    // defaults.
    EXPECT_EQ(header(kA), QStringLiteral("2013|2013-03-01|2|Больница д'Арк|1|7701234567|190000|ул. \"Мира\" & "
                                         "<Садовая>|190001|Нижнеград"));
    // The empty date is stored as null, with no INN and no addresses.
    EXPECT_EQ(header(kB), QStringLiteral("2013|-|<null>|ООО \"Ромашка\"|1|<null>|-|-|-|-"));
    // The list was reopened and now holds the two new passports.
    EXPECT_EQ(list->PassportMemTable->recordCount(), p0 + 2); // reopened
    expectCleanWorkFolder({QStringLiteral("stray")});
    EXPECT_EQ(testing_support::readFile(work + QStringLiteral("/stray/old.txt")), QByteArray("left over"));

    // The same archive again: both of its passports are now duplicates.
    importArchive(archive);
    const auto warnings = messagesWith(ui::MsgIcon::Warning);
    // One warning per passport, in the archive's order.
    ASSERT_EQ(warnings.size(), 2);
    // The lines are separated by a bare "\r".
    EXPECT_EQ(warnings[0].text, QStringLiteral("Паспорт с кодом ") + kA
                                    + QStringLiteral(" существует!\rЗагрузка данных паспорта будет пропущена\rУдалите его "
                                                     "если хотите загрузить паспорт из файла"));
    EXPECT_EQ(warnings[0].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(warnings[1].text.startsWith(QStringLiteral("Паспорт с кодом ") + kB));
    EXPECT_EQ(passports(), p0 + 2);
    EXPECT_EQ(orgs(), o0 + 2);
    EXPECT_EQ(addresses(), a0 + 2);
    // The first line of the warning is also logged as a line of its own.
    EXPECT_TRUE(logLines().contains(QStringLiteral("Паспорт с кодом ") + kA + QStringLiteral(" существует!")));
    expectCleanWorkFolder({QStringLiteral("stray")});
}

// The one-line addresses of an imported passport are the address editor's own
// text of the stored parts: the district by its listed name, and only in the
// region that lists districts.
TEST_F(ArchiveImportTest, ImportedAddressesGetTheEditorsOneLineText)
{
    // The legal address gets a zip, region 35, a district, a town, a street and a house; the
    // factual one only region 46, a district value and a street, and its expected text below has
    // an empty district.
    const QList<QPair<int, QString>> attrs = {
        {7080, QStringLiteral("1")},          {7046, QStringLiteral("Больница")},
        {7054, QStringLiteral("143100")},     {7056, QStringLiteral("35")},
        {7058, QStringLiteral("7")},          {7060, QStringLiteral("Ивановка")},
        {7062, QStringLiteral("ул. \"Мира\" & <Садовая>")}, {7064, QStringLiteral("5а")},
        {7068, QStringLiteral("46")},         {7070, QStringLiteral("4")},
        {7074, QStringLiteral("Ленина")}};
    importArchive(packFiles(QStringLiteral("addresses"),
                            {{kA + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(kA), attrs)}}));
    // If the passport did not arrive, the first message is shown in the failure output.
    ASSERT_TRUE(imported(kA)) << asked.value(0).text.toStdString();
    // In SQL, || yields null when either id is null, so a missing address leaves nothing to split
    // on and fails the size check.
    const QStringList ids = rows(QStringLiteral(
        "select o.J_ADDRESS_ID || '|' || o.F_ADDRESS_ID from ORG o join PASSPORTS p on p.ORG_ID = o.ORG_ID "
        "where p.PASSPORT_UUID = char_to_uuid('0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0')"))
                                .value(0)
                                .split(QLatin1Char('|'));
    ASSERT_EQ(ids.size(), 2);
    // Region names are read from the reference table rather than written into the test.
    const QString region = rows(QStringLiteral("select NAME from TBL_REG_RF where ID = 35")).value(0);
    // Parts joined by "; " in the order zip, region, district, town, street, house, then a
    // trailing space; empty parts keep their places, as in the factual line.
    const QStringList expected = {
        QStringLiteral("143100; %1; Лесной городской округ; Ивановка; ул. \"Мира\" & <Садовая>; 5а ").arg(region),
        QStringLiteral("; %1; ; ; Ленина;  ").arg(rows(QStringLiteral("select NAME from TBL_REG_RF where ID = 46")).value(0))};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString stored =
            rows(QStringLiteral("select ADDRESS_ADDRESS from ADDRESS where ADDRESS_ID = %1").arg(ids[i])).value(0);
        EXPECT_EQ(stored, expected[i]);
        // What the editor itself makes of the same row.
        auto form = CreateForm<TAddressEditForm>();
        form->SetId(ids[i].toInt());
        EXPECT_EQ(form->AddressEditFrame->BuildAddressText(), stored);
    }
}

// Values that their section refuses: the passport comes in with the others,
// and the end of the import names it with the count; the log has each value.
TEST_F(ArchiveImportTest, ThePassportsTakenWithValuesLeftOutAreNamedAtTheEnd)
{
    // Picks the lowest cell version of column 1 in section S2 that meets the rest of the where
    // clause; all three values below target this one cell.
    const QString cell = rows(QStringLiteral(
        "select first 1 cell.CELL_VERSION from TBL_TABLE_CELLS cell "
        "join tbl_table_columns col on col.COLUMN_VER = cell.COLUMN_VERSION "
        "join tbl_razdel_tables t on t.table_version = col.table_ver join tbl_razdel r on r.razdel_ver = t.razdel_ver "
        "join tbl_pok p on p.VERSION = cell.POK_VERSION "
        "where r.NAME_SYS = 'S2' and col.\"ORDER\" = 1 and cell.POK_VERSION <> 7720 and p.\"ORDER\" <> 2 "
        "order by cell.CELL_VERSION")).value(0);
    // Without such a cell the rest would check nothing.
    ASSERT_FALSE(cell.isEmpty());
    QString cells;
    // Three values for one cell: "12,5" is taken and stored as 12.5, and the warning below counts
    // the other two as refused.
    for (const char* value : {"12,5", "abc", "1E40"})
        cells += QStringLiteral("    <CELL><VAL>%1</VAL><CELL_VERSION>%2</CELL_VERSION><TYPE>2</TYPE><SPRAV_CODE/>"
                                "<ADDIT_POK>0</ADDIT_POK><TABLE_EX>0</TABLE_EX></CELL>\n")
                     .arg(QLatin1String(value), cell);
    QByteArray file = exchangeFile(rootOf(kA), healthAttrs(QStringLiteral("Больница")));
    // The generated file carries an empty POK_VAL element; the cells are put inside it.
    file.replace("<POK_VAL/>", ("<POK_VAL>\n" + cells + "  </POK_VAL>").toUtf8());
    importArchive(packFiles(QStringLiteral("leftout"), {{kA + QStringLiteral("/Passport.xml"), file},
                                                        {kB + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(kB), {})}}));
    // Both passports arrive despite the refused values.
    EXPECT_TRUE(imported(kA));
    EXPECT_TRUE(imported(kB));
    const auto warnings = messagesWith(ui::MsgIcon::Warning);
    ASSERT_EQ(warnings.size(), 1);
    // One warning after the import, naming kA with its organisation name and the number refused;
    // kB is not listed.
    EXPECT_EQ(warnings[0].text, QStringLiteral("Паспорта загружены не полностью: часть значений не принята (подробности "
                                               "в журнале):\n\r")
                                    + kA + QStringLiteral(" \"Больница\": не принято значений: 2"));
    // Exactly one stored value for the cell: the accepted one, with a decimal point.
    EXPECT_EQ(rows(QStringLiteral("select POK_PLAN from S2 s join PASSPORTS p on p.PASSPORT_ID = s.PASSPORT_ID "
                                  "join TBL_TABLE_CELLS c on c.POK_VERSION = s.POK_VERSION and c.CELL_VERSION = %1 "
                                  "where p.PASSPORT_UUID = char_to_uuid('0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0')")
                       .arg(cell)),
              QStringList({QStringLiteral("12.5")}));
    const QString log = logLines().join(QLatin1Char('\n'));
    // Each refused value appears in the log.
    EXPECT_TRUE(log.contains(QStringLiteral("abc"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("1E40"))) << log.toStdString();
}

// An archive kept in the work folder, beside the user's own files: both stay.
TEST_F(ArchiveImportTest, AnArchiveLyingInTheWorkFolderIsImportedAndKept)
{
    const QString packed = packFiles(
        QStringLiteral("kept"), {{kA + QStringLiteral("/Passport.xml"),
                                  exchangeFile(rootOf(kA), healthAttrs(QStringLiteral("Больница")))}});
    // Moved into the work folder, which the import clears after extracting.
    const QString archive = work + QStringLiteral("/kept.z");
    ASSERT_TRUE(QFile::rename(packed, archive));
    // The bytes are kept to show afterwards that the archive was not rewritten.
    const QByteArray bytes = testing_support::readFile(archive);
    testing_support::writeFile(work + QStringLiteral("/notes.txt"), "mine");
    importArchive(archive);
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    EXPECT_TRUE(imported(kA));
    // Only the extraction output is removed.
    expectCleanWorkFolder({QStringLiteral("kept.z"), QStringLiteral("notes.txt")});
    EXPECT_EQ(testing_support::readFile(archive), bytes);
}

// One file between two good ones: what becomes of it, and the others come in.
TEST_F(ArchiveImportTest, EachFileGoesInWholeOrNotAtAll)
{
    // Imported first; the lower-case duplicate check at the end relies on it.
    const QString existing = QStringLiteral("C0000000000000000000000000000004");
    importArchive(packFiles(QStringLiteral("existing"),
                            {{existing + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(existing), {})}}));
    ASSERT_TRUE(imported(existing));

    // Each case is one file placed between two good ones.
    struct Case {
        const char* name;
        QString folder;
        QByteArray file;
        QString header;  // empty: absent
        QString message; // in the warning at the end; empty: no warning
    };
    // The same code as zero except for the case of its first letter.
    const QString lower = QStringLiteral("d0000000000000000000000000000005");
    const QString zero = QStringLiteral("D0000000000000000000000000000005");
    // Accepted: a dashed date, with the date dropped and the year kept; empty zip values, which
    // produce no address rows; and a lower-case folder, found under the upper-case code. Refused:
    // a root code that differs from its folder, an empty branch, a year that is not a number or
    // has eleven digits, a fractional ORD, a file that is not XML, branches that do not exist, and
    // a name longer than ORG_NAME.
    const QList<Case> cases = {
        {"date with dashes", zero, exchangeFile(rootOf(zero, QStringLiteral("01-03-2013")), {}),
         QStringLiteral("2013|-|<null>|<null>|1|<null>|-|-|-|-"), {}},
        {"apostrophe and no address for an empty value", zero,
         exchangeFile(rootOf(zero), {{7046, QStringLiteral("Школа д'Арк")}, {7054, QString()}, {7066, QString()}}),
         QStringLiteral("2013|2013-03-01|<null>|Школа д'Арк|1|<null>|-|-|-|-"), {}},
        {"lower-case code", lower, exchangeFile(rootOf(lower), {}), QStringLiteral("2013|2013-03-01|<null>|<null>|1|<null>|-|-|-|-"),
         {}},
        {"folder and code differ", zero, exchangeFile(rootOf(kC), {}), {}, QStringLiteral("не совпадает с именем папки")},
        {"empty branch", zero, exchangeFile(rootOf(zero, QStringLiteral("01.03.2013"), QString()), {}), {},
         QStringLiteral("D0000000000000000000000000000005: ")},
        {"year abc", zero, exchangeFile(rootOf(zero, QStringLiteral("01.03.2013"), QStringLiteral("1"), QStringLiteral("abc")), {}),
         {}, QStringLiteral("D0000000000000000000000000000005: ")},
        {"non-integer ORD", zero,
         exchangeFile(rootOf(zero), {},
                      QStringLiteral("  <ADDIT_POK><POK><ID>1</ID><POK_VERSION>7720</POK_VERSION><POK_NAME>x</POK_NAME>"
                                     "<ORD>1,5</ORD></POK></ADDIT_POK>\n")),
         {}, QStringLiteral("ORD")},
        {"not XML", zero, QByteArray("<PASSPORT"), {}, QStringLiteral("D0000000000000000000000000000005: ")},
        {"year 99999999999", zero,
         exchangeFile(rootOf(zero, QStringLiteral("01.03.2013"), QStringLiteral("1"), QStringLiteral("99999999999")), {}),
         {}, QStringLiteral("отчётный год \"99999999999\"")},
        {"a branch that does not exist", zero, exchangeFile(rootOf(zero, QStringLiteral("01.03.2013"), QStringLiteral("9")), {}),
         {}, QStringLiteral("отрасль (SocSystemId) \"9\"")},
        {"a branch attribute that names no branch", zero, exchangeFile(rootOf(zero), {{7080, QStringLiteral("9")}}), {},
         QStringLiteral("отрасль \"9\" в базе данных не существует")},
        {"a name longer than its column", zero, exchangeFile(rootOf(zero), {{7046, QString(300, QChar(0x044F))}}), {},
         QStringLiteral("не может быть записано в поле ORG.ORG_NAME (сообщение базы данных: ")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // Fresh codes around it each time.
        const QString before = QStringLiteral("E%1").arg(n, 31, 10, QLatin1Char('0'));
        const QString after = QStringLiteral("F%1").arg(n, 31, 10, QLatin1Char('0'));
        // Counts before the case, so only its own effect is measured.
        const int p0 = passports(), o0 = orgs(), a0 = addresses();
        asked.clear();
        // The order inside the archive is good file, case, good file.
        importArchive(packFiles(QStringLiteral("case%1").arg(n),
                                {{before + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(before), {})},
                                 {c.folder + QStringLiteral("/Passport.xml"), c.file},
                                 {after + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(after), {})}}));
        EXPECT_TRUE(imported(before));
        EXPECT_TRUE(imported(after));
        const QString code = c.folder.toUpper() == kC ? kC : c.folder.toUpper();
        // Refused: only the two neighbours arrive, each with an organisation but, having no
        // address attributes, no address, so an unchanged ADDRESS count shows the refused file
        // left none.
        if (c.header.isEmpty()) {
            EXPECT_EQ(passports(), p0 + 2);
            EXPECT_EQ(orgs(), o0 + 2);
            EXPECT_EQ(addresses(), a0);
            EXPECT_FALSE(imported(code));
            // In the mismatched case, the code in the root, kC, must not arrive either.
            EXPECT_FALSE(imported(kC));
            const auto warnings = messagesWith(ui::MsgIcon::Warning);
            ASSERT_EQ(warnings.size(), 1);
            // The warning names the folder as written in the archive, followed by ": ".
            EXPECT_TRUE(warnings[0].text.contains(c.folder + QStringLiteral(": "))) << warnings[0].text.toStdString();
            EXPECT_TRUE(warnings[0].text.contains(c.message)) << warnings[0].text.toStdString();
        } else {
            // Accepted: the header must match and no message may appear.
            EXPECT_EQ(header(code), c.header);
            EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
            // The next case reuses the code.
            const QString id =
                rows(QStringLiteral("select PASSPORT_ID from PASSPORTS where PASSPORT_UUID = char_to_uuid('%1-%2-%3-%4-%5')")
                         .arg(code.mid(0, 8), code.mid(8, 4), code.mid(12, 4), code.mid(16, 4), code.mid(20)))
                    .value(0);
            // The passport's rows in every other passport table are deleted first and PASSPORTS
            // last, after the rows that refer to its id; its ORG and ADDRESS rows stay.
            for (const QString& table : passportTables())
                if (table != QLatin1String("PASSPORTS"))
                    exec(QStringLiteral("delete from %1 where PASSPORT_ID = %2").arg(table, id));
            exec(QStringLiteral("delete from PASSPORTS where PASSPORT_ID = %1").arg(id));
        }
        // Each case, accepted or refused, leaves the work folder empty.
        expectCleanWorkFolder();
    }

    // A lower-case code of a passport that is there: the warning, nothing added.
    asked.clear();
    const int p0 = passports();
    const QString lowerExisting = existing.toLower();
    // The lower-case form of a code already present: the match ignores case, so this is a
    // duplicate.
    importArchive(packFiles(QStringLiteral("lowerdup"),
                            {{lowerExisting + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(lowerExisting), {})}}));
    ASSERT_EQ(messagesWith(ui::MsgIcon::Warning).size(), 1);
    EXPECT_TRUE(messagesWith(ui::MsgIcon::Warning)[0].text.contains(QStringLiteral(" существует!")));
    // Nothing was added.
    EXPECT_EQ(passports(), p0);
}

// A passport one of whose sections cannot open goes nowhere (not its header,
// not a row of the sections that did open) and is named at the end; the
// passports before and after it, of the same branch, are whole.
TEST_F(ArchiveImportTest, APassportWhoseSectionCannotOpenLeavesNothing)
{
    // Read by FailingOpenFrame at each Open and set per passport by BeforePassport.
    bool failing = false;
    const QString middle = QStringLiteral("C1000000000000000000000000000002");
    // Each passport editor built during the import gets a frame factory that swaps in
    // FailingOpenFrame for TS5Frame and builds the other sections as usual.
    list->CreatePassportEditor = [&failing] {
        auto form = CreateForm<TPassportEditForm>();
        form->PassportEditFrame->CreateFrame = [&failing](const QString& cls, QWidget* page) -> TBaseFrame* {
            if (cls == QLatin1String("TS5Frame"))
                return new FailingOpenFrame(page, &failing);
            return TPassportEditFrame::CreateDefaultFrame(cls, page);
        };
        return form;
    };
    // Called before each file with its path; only the middle file's path contains its code, so
    // only that passport's S5 fails.
    TPassportImport::BeforePassport = [&](const QString& file) { failing = file.contains(middle); };
    const QString first = QStringLiteral("C1000000000000000000000000000001");
    const QString last = QStringLiteral("C1000000000000000000000000000003");
    const int p0 = passports(), o0 = orgs(), a0 = addresses();
    // S1 rows before the import, to show later that the middle passport's S1 rows are gone.
    const int s0 = count(QStringLiteral("select count(*) from S1"));
    asked.clear();
    importArchive(packFiles(QStringLiteral("frame"),
                            {{first + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(first), healthAttrs(QStringLiteral("Первая")))},
                             {middle + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(middle), healthAttrs(QStringLiteral("Вторая")))},
                             {last + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(last), healthAttrs(QStringLiteral("Третья")))}}));
    EXPECT_TRUE(imported(first));
    EXPECT_FALSE(imported(middle));
    EXPECT_TRUE(imported(last));
    EXPECT_EQ(passports(), p0 + 2);
    EXPECT_EQ(orgs(), o0 + 2);
    // Two addresses per kept passport from healthAttrs: 2 × 2.
    EXPECT_EQ(addresses(), a0 + 4);
    // Section 1 opened on the middle passport too: its rows went with it.
    const int perPassport = count(QStringLiteral("select count(*) from S1 s join PASSPORTS p on p.PASSPORT_ID = s.PASSPORT_ID "
                                                 "where p.PASSPORT_UUID = char_to_uuid('C1000000-0000-0000-0000-000000000001')"));
    EXPECT_GT(perPassport, 0);
    // Exactly two passports' worth of S1 rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from S1")), s0 + 2 * perPassport);
    // The last passport's S5 opened again, so the flag was reset after the middle one.
    EXPECT_GT(count(QStringLiteral("select count(*) from S5 s join PASSPORTS p on p.PASSPORT_ID = s.PASSPORT_ID "
                                   "where p.PASSPORT_UUID = char_to_uuid('C1000000-0000-0000-0000-000000000003')")),
              0);
    const auto warnings = messagesWith(ui::MsgIcon::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].text.contains(middle + QStringLiteral(": "))) << warnings[0].text.toStdString();
    // The warning names the section that failed.
    EXPECT_TRUE(warnings[0].text.contains(QStringLiteral("раздел S5"))) << warnings[0].text.toStdString();
    expectCleanWorkFolder();
}

TEST_F(ArchiveImportTest, HostileArchivesAreRefusedWhole)
{
    // A folder outside the work folder; each case must leave it empty.
    const QString outside = dir.file(QStringLiteral("outside"));
    QDir().mkpath(outside);
    const QByteArray good = exchangeFile(rootOf(kA), {});
    // Each case builds its archive when run and gives a fragment that its error must contain.
    struct Case {
        const char* name;
        std::function<QString()> make;
        QString message;
    };
    const QList<Case> cases = {
        {"absolute name",
         [&] {
             // -spf stores the path as given, so the entry name is absolute.
             testing_support::writeFile(outside + QStringLiteral("/abs/Passport.xml"), good);
             const QString z = dir.file(QStringLiteral("abs.z"));
             testing_support::sevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-p") + kPass,
                                        QStringLiteral("-spf"), QStringLiteral("--"), z,
                                        outside + QStringLiteral("/abs/Passport.xml")});
             // Emptied again, so anything found in it afterwards came from the import.
             QDir(outside).removeRecursively();
             QDir().mkpath(outside);
             return z;
         },
         QStringLiteral("абсолютное имя")},
        {"dot-dot name",
         [&] {
             testing_support::writeFile(outside + QStringLiteral("/Passport.xml"), good);
             const QString z = dir.file(QStringLiteral("up.z"));
             // Run in the work folder with -spf, so the entry name keeps its leading "../outside"
             // part.
             testing_support::sevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-p") + kPass,
                                        QStringLiteral("-spf"), QStringLiteral("--"), z,
                                        QStringLiteral("../outside/Passport.xml")},
                                       work);
             // The source is removed, so a file that appears there later can only have been
             // extracted.
             QFile::remove(outside + QStringLiteral("/Passport.xml"));
             return z;
         },
         QStringLiteral("..")},
        {"link as a passport folder",
         [&] {
             const QString src = dir.file(QStringLiteral("links"));
             QDir().mkpath(src);
             // A symbolic link named kA pointing at the outside folder; -snl stores it as a link.
             QFile::link(outside, src + QLatin1Char('/') + kA);
             const QString z = dir.file(QStringLiteral("link.z"));
             testing_support::sevenZip({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-p") + kPass,
                                        QStringLiteral("-snl"), QStringLiteral("--"), z, kA},
                                       src);
             return z;
         },
         QStringLiteral("ссылка")},
        {"wrong password",
         [&] {
             // Packed with a password other than the one the program uses.
             return packFiles(QStringLiteral("pass"), {{kA + QStringLiteral("/Passport.xml"), good}}, {},
                              QStringLiteral("другой"));
         },
         QStringLiteral("Неверный пароль")},
        {"text file",
         [&] {
             const QString z = dir.file(QStringLiteral("text.z"));
             // Not an archive at all.
             testing_support::writeFile(z, "just text\n");
             return z;
         },
         QStringLiteral("не является архивом обмена")},
        {"truncated",
         [&] {
             const QString z = packFiles(QStringLiteral("cut"), {{kA + QStringLiteral("/Passport.xml"), good}});
             const QByteArray bytes = testing_support::readFile(z);
             // Only the first half of a valid archive.
             testing_support::writeFile(z, bytes.left(bytes.size() / 2));
             return z;
         },
         QStringLiteral("не является архивом обмена")},
    };
    const int p0 = passports(), o0 = orgs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        const QString archive = c.make();
        importArchive(archive);
        const auto errors = messagesWith(ui::MsgIcon::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].text.contains(c.message)) << errors[0].text.toStdString();
        // The error names the archive's file name.
        EXPECT_TRUE(errors[0].text.contains(QFileInfo(archive).fileName())) << errors[0].text.toStdString();
        EXPECT_EQ(passports(), p0);
        EXPECT_EQ(orgs(), o0);
        // Nothing was written outside through the absolute, ".." or link entry.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // Nor beside the archives in dir.
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Passport.xml"))));
        expectCleanWorkFolder();
    }

    // Two folders of one UUID: the first comes in, the second is the duplicate.
    asked.clear();
    // kB and its lower-case form are two folders in the archive but one UUID.
    importArchive(packFiles(QStringLiteral("pair"), {{kB + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(kB), {})},
                                                     {kB.toLower() + QStringLiteral("/Passport.xml"),
                                                      exchangeFile(rootOf(kB.toLower()), {})}}));
    // One passport and one organisation.
    EXPECT_EQ(passports(), p0 + 1);
    EXPECT_EQ(orgs(), o0 + 1);
    ASSERT_EQ(messagesWith(ui::MsgIcon::Warning).size(), 1);
    EXPECT_TRUE(messagesWith(ui::MsgIcon::Warning)[0].text.contains(QStringLiteral(" существует!")));
    expectCleanWorkFolder();

    // Encrypted names, the right password: imported.
    asked.clear();
    // -mhe=on encrypts the names too; with the right password the import still reads them.
    importArchive(packFiles(QStringLiteral("hidden"), {{kC + QStringLiteral("/Passport.xml"), exchangeFile(rootOf(kC), {})}},
                            {QStringLiteral("-mhe=on")}));
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    EXPECT_TRUE(imported(kC));
    expectCleanWorkFolder();
}

} // namespace
