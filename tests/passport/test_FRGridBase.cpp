// The indicator-grid frame: section names, the rows made from the metadata, the
// column titles, saving with totals, deleting, refreshing, copying to another
// passport, the exchange file's cells and the grid exports.
#include "PassportFixture.h"

#include "passport/PassportXml.h"
#include "passport/sections/S12HEALFrameUnit.h"
#include "passport/sections/S11HEALFrameUnit.h"
#include "passport/sections/S4_UNIVERSALFrameUnit.h"
#include "passport/sections/S5FrameUnit.h"
#include "passport/sections/S7FrameUnit.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"

#include <QDir>
#include <QFile>

namespace {

// Checks how SectionNameOf turns a frame class name into a section name. A trailing "Frame" goes
// whatever its case, and in "TS11_TURFrameframe" both endings go. The last case keeps its
// lower-case t and loses the upper-case T, giving "tS1".
TEST(SectionNameTest, ComesFromTheClassName)
{
    // The cases are table-driven, and each failure message streams the input class name so the
    // failing case can be told apart.
    const struct {
        const char* className;
        const char* section;
    } cases[] = {
        {"TS4_UNIVERSALFrame", "S4_UNIVERSAL"},
        {"TS13_EDUX_2Frame", "S13_EDUX_2"},
        {"TS10_1Frame", "S10_1"},
        {"TS5FRAME", "S5"},           // "Frame" in any case
        {"TS11_TURFrameframe", "S11_TUR"},
        {"tTS1Frame", "tS1"},         // only an upper-case T goes
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFRGridBaseFrame::SectionNameOf(QString::fromLatin1(c.className)), QString::fromLatin1(c.section))
            << c.className;
}

// Pins the exchange file's number text. A comma replaces the point and trailing zeros are dropped,
// so 12 gives "12". Very large or very small values switch to an "E" exponent: 1e20 gives "1E20"
// and -1.5e-7 gives "-1,5E-7". 0.1 + 0.2 gives "0,3", so the binary rounding error never reaches
// the text. A 15-digit whole number stays in plain digits.
TEST(ExchangeValueTest, NumbersTakeADecimalCommaAndNoTrailingZeros)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1234.5, "1234,5"}, {0.25, "0,25"}, {12, "12"}, {-3.5, "-3,5"}, {0.1 + 0.2, "0,3"}, {0, "0"},
        {1e20, "1E20"},     {1e-6, "1E-6"}, {-1.5e-7, "-1,5E-7"}, {123456789012345.0, "123456789012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExchangeNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Each test gets a fresh host widget that parents every frame it opens, on top of the passport
// database set up by PassportFixture.
class GridFrameTest : public PassportFixture {
protected:
    // The fixture's own SetUp runs first, so the database exists before any frame can be built on
    // the widget.
    void SetUp() override
    {
        PassportFixture::SetUp();
        hostWidget = std::make_unique<QWidget>();
    }
    // Runs in the reverse order of SetUp: the host widget is released before the fixture tears
    // down the database.
    void TearDown() override
    {
        hostWidget.reset();
        PassportFixture::TearDown();
    }
    // Builds a frame of type F, opens it on the passport and refreshes it, the same order the
    // editor uses. The tests rely on this, for example to find the dataset in Browse state.
    // Discarding the returned frame destroys it at once, but the rows made on opening are already
    // in the database.
    template <class F>
    std::unique_ptr<F> open(int passport)
    {
        auto f = std::make_unique<F>(hostWidget.get());
        f->Open(passport);
        f->RefreshActionExecute();
        return f;
    }
    // Joins the result rows with semicolons, so a result of one row can be compared as a single
    // string.
    QString values(const QString& sql) const { return rows(sql).join(QLatin1Char(';')); }
    std::unique_ptr<QWidget> hostWidget;
};

// A section frame that counts its totals runs.
class CountingFrame : public TS12_HEALFrame {
public:
    using TS12_HEALFrame::TS12_HEALFrame;
    // Counts every call before it may throw, so a failing run still counts. With fail set, it
    // throws a db::ClientError before the real totals run.
    void Calculate() override
    {
        ++runs;
        if (fail)
            throw db::ClientError(QStringLiteral("totals failed"));
        TS12_HEALFrame::Calculate();
    }
    int runs = 0;
    bool fail = false;
};

// Counts the WriteTotals calls and then delegates, so a test can see how often a save writes
// totals.
class TotalsCountingFrame : public TS4_UNIVERSALFrame {
public:
    using TS4_UNIVERSALFrame::TS4_UNIVERSALFrame;
    void WriteTotals() override
    {
        ++written;
        TS4_UNIVERSALFrame::WriteTotals();
    }
    int written = 0;
};

// The first opening of a passport makes one row per indicator of the section's table. A later
// opening adds rows only for indicators that are new since then.
TEST_F(GridFrameTest, TheFirstOpeningMakesEveryRowTheNextNoneAndANewIndicatorOne)
{
    const int passport = newPassport(1);
    const QString table = values("select t.table_version from tbl_razdel_tables t join tbl_razdel r on r.razdel_ver = t.razdel_ver "
                                 "where r.name_sys = 'S4_UNIVERSAL'");
    // The columns and their order match the stored query below, so the two results can be compared
    // row by row.
    const QString indicators = QStringLiteral("select \"VERSION\", name, str_num, title, \"ORDER\", table_ver from tbl_pok "
                                              "where table_ver = %1 order by \"ORDER\"").arg(table);
    const QString stored = QStringLiteral("select pok_version, pok_name, num_row, fixed, ordr, table_version from S4_UNIVERSAL "
                                          "where passport_id = %1 order by ordr").arg(passport);
    {
        // The scope destroys the frame before the database is checked, so nothing still held by
        // the frame affects the result.
        auto f = open<TS4_UNIVERSALFrame>(passport);
        EXPECT_EQ(f->Query->recordCount(), rows(indicators).size());
        EXPECT_EQ(f->Query->recNo(), 0);
        EXPECT_EQ(f->Query->state(), db::DataState::Browse); // the editor's refresh follows the opening
    }
    EXPECT_EQ(rows(stored), rows(indicators)); // names, numbers, titles, orders, versions, tables
    // Reopening the same passport must not duplicate rows, so the row count stays the same.
    const int before = rows(stored).size();
    open<TS4_UNIVERSALFrame>(passport);
    EXPECT_EQ(rows(stored).size(), before);

    // A new indicator gives one more row; a renamed one keeps its old name on opening.
    exec(QStringLiteral("insert into tbl_pok (\"VERSION\", table_ver, name, str_num, title, \"ORDER\") "
                        "values (99001, %1, 'Новый показатель', '99', 0, 500)").arg(table));
    // Renames the indicator with ORDER 0. The check below shows that reopening leaves the stored
    // row's old name in place.
    exec(QStringLiteral("update tbl_pok set name = 'Другое имя' where table_ver = %1 and \"ORDER\" = 0").arg(table));
    auto f = open<TS4_UNIVERSALFrame>(passport);
    EXPECT_EQ(f->Query->recordCount(), before + 1);
    EXPECT_EQ(values(QStringLiteral("select pok_name, num_row, fixed, table_version from S4_UNIVERSAL "
                                    "where passport_id = %1 and pok_version = 99001").arg(passport)),
              QStringLiteral("Новый показатель|99|0|%1").arg(table));
    EXPECT_NE(values(QStringLiteral("select pok_name from S4_UNIVERSAL where passport_id = %1 and ordr = 0").arg(passport)),
              QStringLiteral("Другое имя"));
    // Another passport gets its own rows.
    const int other = newPassport(1);
    open<TS4_UNIVERSALFrame>(other);
    EXPECT_EQ(count(QStringLiteral("select count(*) from S4_UNIVERSAL where passport_id = %1").arg(other)), before + 1);
}

// A database made before the rows' key (one row per passport and indicator)
// opens, fills and saves its sections as before.
TEST_F(GridFrameTest, ADatabaseMadeBeforeTheRowsKeyFillsAndSavesAsBefore)
{
    // Finds every index whose name starts with UX_ in the database's system table. trim removes
    // the padding of the stored names.
    const QStringList keys = rows(QStringLiteral("select trim(rdb$index_name) from rdb$indices where rdb$index_name starting with 'UX_'"));
    // If no such key existed, the test would pass without testing anything, so it fails instead.
    ASSERT_FALSE(keys.isEmpty());
    for (const QString& key : keys)
        exec(QStringLiteral("drop index ") + key);
    const int passport = newPassport(1);
    auto f = open<TS4_UNIVERSALFrame>(passport);
    EXPECT_EQ(f->Query->recordCount(),
              count(QStringLiteral("select count(*) from tbl_pok p join tbl_razdel_tables t on t.table_version = p.table_ver "
                                   "join tbl_razdel r on r.razdel_ver = t.razdel_ver where r.name_sys = 'S4_UNIVERSAL'")));
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {4}));
    f->Query->edit();
    f->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("3"));
    f->SaveData();
    EXPECT_EQ(values(QStringLiteral("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = 0").arg(passport)),
              QStringLiteral("3"));
    // Nothing may be logged. On failure, the log lines are printed with the message.
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join('\n').toStdString();
}

// A row that the database refuses is logged and skipped; the section's other rows are
// still created, and the next opening tries the missing one again.
TEST_F(GridFrameTest, ARefusedRowIsSkippedAndTheOthersAreCreated)
{
    const int passport = newPassport(1);
    // The trigger raises this exception for the row with ORDR 2 only, so exactly one insert of the
    // section fails.
    exec(QStringLiteral("create exception E_NO_ROW 'row refused'"));
    exec(QStringLiteral("create trigger S4_REFUSE for S4_UNIVERSAL before insert as "
                        "begin if (new.ORDR = 2) then exception E_NO_ROW; end"));
    const QString orders = QStringLiteral("select ordr from S4_UNIVERSAL where passport_id = %1 order by ordr").arg(passport);
    const QString expected = QStringLiteral("select p.\"ORDER\" from tbl_pok p join tbl_razdel_tables t on t.table_version = p.table_ver "
                                            "join tbl_razdel r on r.razdel_ver = t.razdel_ver "
                                            "where r.name_sys = 'S4_UNIVERSAL' order by p.\"ORDER\"");
    QStringList all = rows(expected);
    // Makes sure the metadata really has an indicator with order 2; otherwise the trigger would
    // never fire.
    ASSERT_TRUE(all.contains(QStringLiteral("2")));
    {
        auto f = open<TS4_UNIVERSALFrame>(passport);
        // One indicator is refused, so the grid holds one row fewer than the metadata.
        EXPECT_EQ(f->Query->recordCount(), all.size() - 1);
    }
    QStringList withoutTwo = all;
    withoutTwo.removeAll(QStringLiteral("2"));
    EXPECT_EQ(rows(orders), withoutTwo);
    const QStringList log = logLines();
    // The refusal gives exactly one log line, and that line carries the exception's message.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("row refused"))) << log[0].toStdString();

    // With the trigger gone, the next opening creates the missing row, and the orders again match
    // the metadata.
    exec(QStringLiteral("drop trigger S4_REFUSE"));
    open<TS4_UNIVERSALFrame>(passport);
    EXPECT_EQ(rows(orders), all);
}

// Value column titles come from the column names in the metadata. Each part of the name and then
// the column number are joined with "| ". A colon in the name splits it into header levels.
TEST_F(GridFrameTest, ValueColumnsAreTitledFromTheMetadata)
{
    const int passport = newPassport(1);
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"Значение", "Значение| 3"},
        {"Верх:низ", "Верх| низ| 3"},
        {"A:B:C", "A| B:C| 3"}, // only the first colon splits a level
    };
    for (const auto& c : cases) {
        // Renames every column of the S12_HEAL table, so the value column at grid index 3 takes
        // the case's name.
        exec(QStringLiteral("update tbl_table_columns set name = '%1' where table_ver = (select t.table_version "
                            "from tbl_razdel_tables t join tbl_razdel r on r.razdel_ver = t.razdel_ver where r.name_sys = 'S12_HEAL')")
                 .arg(QString::fromUtf8(c.name)));
        auto f = open<TS12_HEALFrame>(passport);
        EXPECT_EQ(f->GetFirstValueColumn(), 3);
        EXPECT_EQ(f->DataGrid->column(3).title, QString::fromUtf8(c.title));
        EXPECT_EQ(f->DataGrid->column(1).title, QStringLiteral("Наименование показателя| 1"));
        // A title changed meanwhile is the metadata's again after a refresh.
        f->DataGrid->setColumnTitle(3, QStringLiteral("Другой"));
        f->RefreshActionExecute();
        EXPECT_EQ(f->DataGrid->column(3).title, QString::fromUtf8(c.title));
    }
    // Section 5 has its article code before the row number: values start at 4.
    auto s5 = open<TS5Frame>(passport);
    EXPECT_EQ(s5->GetFirstValueColumn(), 4);
    EXPECT_EQ(s5->DataGrid->column(2).title, QStringLiteral("Код статьи| 2"));
    EXPECT_EQ(s5->DataGrid->column(3).title, QStringLiteral("Номер строки| 3"));
    EXPECT_EQ(s5->DataGrid->column(4).title, QStringLiteral("Расходы - всего| 4"));
    EXPECT_EQ(s5->DataGrid->column(6).title, QStringLiteral("Бюджетные средства| всего| 6"));
    EXPECT_EQ(s5->DataGrid->column(13).title, QStringLiteral("Приносящая доход деятельность| прочие доходы| 13"));
}

// The save writes the totals once, in its own transaction (one run gives every
// total its final value); the calc action runs them twice.
TEST_F(GridFrameTest, SavingWritesTheTotalsOnceAndTheCalcActionRunsThemTwice)
{
    // The save calls WriteTotals exactly once. It leaves no write transaction active, so the
    // totals do not stay in an open transaction.
    const int passport = newPassport(1);
    {
        TotalsCountingFrame staff(hostWidget.get());
        staff.Open(passport);
        staff.RefreshActionExecute();
        staff.SaveData();
        EXPECT_EQ(staff.written, 1);
        EXPECT_FALSE(staff.UpdTran->active());
    }
    // The save of this frame never calls Calculate, so runs stays at 0.
    CountingFrame f(hostWidget.get());
    f.Open(passport);
    f.RefreshActionExecute();
    f.SaveData();
    EXPECT_EQ(f.runs, 0);

    // The calc action swallows failing totals, refreshes and moves on one row.
    f.runs = 0;
    // Calculate now throws each time. The calc action runs it twice, raises no exception and shows
    // no dialog, and the cursor moves from record 2 to 3.
    f.fail = true;
    f.Query->setRecNo(2);
    EXPECT_NO_THROW(f.CalcActionExecute());
    EXPECT_EQ(f.runs, 2);
    EXPECT_EQ(f.Query->recNo(), 3);
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
}

// The totals post a row that is in edit state even with no field changed, so the checks before the
// post still run.
TEST_F(GridFrameTest, TheTotalsPostARowInEditStateEvenUntouchedSoThatItsChecksRun)
{
    const int passport = newPassport(1);
    auto f = open<TS12_HEALFrame>(passport);
    int checks = 0;
    // Keeps the frame's own beforePost handler and calls it from the counting wrapper, so the
    // row's usual checks still run.
    const auto before = f->Query->beforePost;
    f->Query->beforePost = [&](db::Dataset& ds) {
        ++checks;
        if (before)
            before(ds);
    };
    // The row is put into edit without any change, so modified() is false when Calculate runs.
    f->Query->setRecNo(3);
    f->Query->edit();
    ASSERT_FALSE(f->Query->modified());
    f->Calculate();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(f->Query->state(), db::DataState::Browse);
    // The first run posted the row, so nothing is pending and the checks do not run again.
    f->Calculate(); // nothing pending: nothing posted
    EXPECT_EQ(checks, 1);
}

// After a save the cursor stays on record 4. After a refresh it stays on record 2.
TEST_F(GridFrameTest, SaveAndRefreshKeepThePosition)
{
    const int passport = newPassport(1);
    auto f = open<TS12_HEALFrame>(passport);
    f->Query->setRecNo(4);
    f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("42"));
    f->SaveActionExecute();
    EXPECT_EQ(f->Query->recNo(), 4);
    EXPECT_FALSE(f->UpdTran->active());
    // The row's ORDR is read after the save. Since the position is kept, it names the row that
    // took the value 42.
    EXPECT_EQ(values(QStringLiteral("select pok_val from S12_HEAL where passport_id = %1 and ordr = %2")
                         .arg(passport)
                         .arg(f->Query->field(QStringLiteral("ORDR")).asInteger())),
              QStringLiteral("42"));
    f->Query->setRecNo(2);
    f->RefreshActionExecute();
    EXPECT_EQ(f->Query->recNo(), 2);
}

// Deleting a title row (ORDR 1) does nothing and asks nothing. A value row is deleted only after
// an OK/Cancel question whose default is Cancel.
TEST_F(GridFrameTest, DeleteAsksForAValueRowAndNeverTouchesATitleRow)
{
    const int passport = newPassport(1);
    auto f = open<TS4_UNIVERSALFrame>(passport);
    const QString countSql = QStringLiteral("select count(*) from S4_UNIVERSAL where passport_id = %1").arg(passport);
    const int all = count(countSql);
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {1}));
    ASSERT_TRUE(f->IsTitleRow());
    f->DellActionExecute();
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());

    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {4}));
    // The answerer returns whatever answer holds when the dialog opens, so the same lambda first
    // cancels and later confirms.
    int answer = ui::mrCancel;
    ui::DialogSeam::setMessageAnswerer([&](const ui::DialogRequest&) { return answer; });
    f->DellActionExecute();
    ASSERT_EQ(ui::DialogSeam::history().size(), 1);
    const ui::DialogRequest asked = ui::DialogSeam::history()[0];
    EXPECT_EQ(asked.text, QStringLiteral("Вы действительно хотите удалить строку?"));
    EXPECT_EQ(asked.caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(asked.buttons, ui::MsgButtons::OkCancel);
    EXPECT_EQ(asked.icon, ui::MsgIcon::Question);
    EXPECT_EQ(asked.defaultAnswer, ui::mrCancel); // Enter keeps the row
    // With Cancel the row count is unchanged.
    EXPECT_EQ(count(countSql), all);

    answer = ui::mrOk;
    f->DellActionExecute();
    // With OK exactly one row goes, and it is the one with ORDR 4.
    EXPECT_EQ(count(countSql), all - 1);
    EXPECT_EQ(count(countSql + QStringLiteral(" and ordr = 4")), 0);
}

// CloneData copies the passport's indicator rows to another passport. Values are kept, names come
// from the current metadata, and every copied row gets a new key.
TEST_F(GridFrameTest, TheCopyTakesTheIndicatorRowsWithTheirValuesAndCurrentNames)
{
    const int passport = newPassport(1);
    const QString table = values("select t.table_version from tbl_razdel_tables t join tbl_razdel r on r.razdel_ver = t.razdel_ver "
                                 "where r.name_sys = 'S12_HEAL'");
    auto f = open<TS12_HEALFrame>(passport);
    const int n = f->Query->recordCount();
    f->Query->setRecNo(1);
    f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("17"));
    f->SaveData();
    // A row without an indicator (added by hand) and a renamed indicator.
    exec(QStringLiteral("insert into S12_HEAL (passport_id, pok_name, ordr, fixed, pok_version, table_version, pok_val) "
                        "values (%1, 'Своя строка', 900, 0, 0, %2, '5')").arg(passport).arg(table));
    // Renames the indicator with ORDER 0 after its row was stored. The copy must take this new
    // name.
    exec(QStringLiteral("update tbl_pok set name = 'Новое имя' where table_ver = %1 and \"ORDER\" = 0").arg(table));
    f->RefreshActionExecute();

    const int copy = newPassport(1);
    f->CloneData(copy);
    EXPECT_FALSE(f->UpdTran->active());
    const QString rowsOf = QStringLiteral("select ordr, num_row, fixed, pok_version, table_version, pok_val from S12_HEAL "
                                          "where passport_id = %1 and ordr < 900 order by ordr");
    EXPECT_EQ(rows(rowsOf.arg(copy)), rows(rowsOf.arg(passport)));
    // n was counted before the hand-made row was added, so an equal count means only indicator
    // rows were copied.
    EXPECT_EQ(count(QStringLiteral("select count(*) from S12_HEAL where passport_id = %1").arg(copy)), n);
    EXPECT_EQ(values(QStringLiteral("select pok_name from S12_HEAL where passport_id = %1 and ordr = 0").arg(copy)),
              QStringLiteral("Новое имя"));
    // A copied row shares no S12_HEAL_ID with its source row, so the copies are new rows and not
    // moved ones.
    EXPECT_EQ(count(QStringLiteral("select count(*) from S12_HEAL a join S12_HEAL b on a.S12_HEAL_ID = b.S12_HEAL_ID "
                                   "where a.passport_id = %1 and b.passport_id = %2").arg(passport).arg(copy)),
              0);
    EXPECT_TRUE(logLines().isEmpty());
}

// Section 7 rows belong to land plots. Copying the passport copies the plot as well, and the
// copied row points at the new plot.
TEST_F(GridFrameTest, PlotsAndBuildingsAreCopiedWithTheirRows)
{
    const int passport = newPassport(1);
    exec(QStringLiteral("insert into LANDS (passport_id, land_name, ordr) values (%1, 'Участок', 0)").arg(passport));
    // Makes one S7 row joined to the plot just inserted for the same passport.
    exec(QStringLiteral("insert into S7 (passport_id, land_id, pok_name, num_row, ordr, fixed, pok_version, table_version, pok_val) "
                        "select %1, land_id, 'Площадь', '03', 2, 0, 11230, 11212, '1,5' from LANDS where passport_id = %1")
             .arg(passport));
    auto f = open<TS7Frame>(passport);
    // Only the stored row is there, so this section makes no rows on opening.
    EXPECT_EQ(f->Query->recordCount(), 1); // no rows made on opening
    const int copy = newPassport(1);
    f->CloneData(copy);
    // The join requires both the S7 row and its plot to belong to the copy, so the row was
    // repointed to the copied plot.
    EXPECT_EQ(values(QStringLiteral("select l.land_name, s.pok_val, s.ordr from S7 s join LANDS l on l.land_id = s.land_id "
                                    "where s.passport_id = %1 and l.passport_id = %1").arg(copy)),
              QStringLiteral("Участок|1,5|2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANDS where passport_id = %1").arg(copy)), 1);
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join('\n').toStdString();
}

// The export writes one cell element per stored row and metadata cell. A column without a cell in
// tbl_table_cells writes nothing.
TEST_F(GridFrameTest, CellsAreExportedOnlyWhereTheMetadataHasThem)
{
    const int passport = newPassport(1);
    auto f = open<TS4_UNIVERSALFrame>(passport);
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {4}));
    const int pok = int(f->Query->field(QStringLiteral("POK_VERSION")).asInteger());
    f->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("12,5"));
    f->SaveData();
    // The row's second column loses its cell.
    const QString cellOf = QStringLiteral("select c.cell_version from tbl_table_cells c join tbl_table_columns col "
                                          "on col.column_ver = c.column_version where c.pok_version = %1 and col.\"ORDER\" = %2");
    // Looks up the cell versions of the row's first and second columns (column ORDER 0 and 1).
    const QString first = values(cellOf.arg(pok).arg(0)), second = values(cellOf.arg(pok).arg(1));
    ASSERT_FALSE(second.isEmpty());
    exec(QStringLiteral("delete from tbl_table_cells where cell_version = %1").arg(second));
    // The expected element count is every stored row joined to its cells in the metadata. The cell
    // just deleted is no longer among them.
    const int expected = count(QStringLiteral("select count(*) from S4_UNIVERSAL s join tbl_table_cells c on c.pok_version = s.pok_version "
                                              "join tbl_table_columns col on col.column_ver = c.column_version "
                                              "where s.passport_id = %1 and col.table_ver = s.table_version").arg(passport));
    // The cursor is moved away from the edited row, so the check after the export shows the
    // position is restored.
    f->Query->setRecNo(7);

    xml::Document doc;
    doc.resetRoot(QStringLiteral("PASSPORT"));
    // PokValNode is the element that ExportXml appends cell elements to. It is cleared after the
    // export so no later code uses the document, which goes out of scope.
    PokValNode = doc.root()->addElement(QStringLiteral("POK_VAL"));
    f->ExportXml();
    PokValNode = nullptr;
    EXPECT_EQ(f->Query->recNo(), 7); // the grid keeps its place
    const QList<xml::Node*> cells = doc.root()->firstElement(QStringLiteral("POK_VAL"))->elements();
    EXPECT_EQ(cells.size(), expected);
    xml::Node* written = nullptr;
    for (xml::Node* c : cells) {
        EXPECT_NE(c->firstElement(QStringLiteral("CELL_VERSION"))->text(), second);
        if (c->firstElement(QStringLiteral("CELL_VERSION"))->text() == first)
            written = c;
    }
    ASSERT_TRUE(written);
    QStringList children;
    for (xml::Node* e : written->elements())
        children << e->name() + QLatin1Char('=') + e->text();
    // The order of the children and their texts are fixed. The value keeps its decimal comma as
    // entered ("12,5").
    EXPECT_EQ(children, (QStringList{"VAL=12,5", "CELL_VERSION=" + first, "TYPE=2", "SPRAV_CODE=", "ADDIT_POK=0", "TABLE_EX=0"}));
}

// ImportXml finds the row by indicator version and the field by column index. A cell with an
// unknown indicator is skipped without a log line. A value the field refuses is logged once, and
// the row still accepts the cells after it.
TEST_F(GridFrameTest, AnImportedCellFindsItsRowAndColumnOrIsSkipped)
{
    const int passport = newPassport(1);
    auto f = open<TS4_UNIVERSALFrame>(passport);
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {4}));
    const int pok = int(f->Query->field(QStringLiteral("POK_VERSION")).asInteger());
    const int table = int(f->Query->field(QStringLiteral("TABLE_VERSION")).asInteger());
    f->Query->first();

    // Column 1 is POST_COUNT_FACT, so "3,5" is stored as 3.5, as the check below shows.
    f->ImportXml(QStringLiteral("3,5"), table, pok, 1, 0, {}, {}, 0);
    f->ImportXml(QStringLiteral("7"), table, 999999, 0, 0, {}, {}, 0);   // no such row: skipped
    // "abc" is refused by the numeric column 0. POST_COUNT stays null, which coalesce turns into
    // -1.
    f->ImportXml(QStringLiteral("abc"), table, pok, 0, 0, {}, {}, 0);    // refused by the field: logged
    f->ImportXml(QStringLiteral("2"), table, pok, 2, 0, {}, {}, 0);      // the row still takes the next cell
    f->SaveData();
    EXPECT_EQ(values(QStringLiteral("select coalesce(post_count, -1), post_count_fact, post_count_fact_gov from S4_UNIVERSAL "
                                    "where passport_id = %1 and pok_version = %2").arg(passport).arg(pok)),
              QStringLiteral("-1|3.5|2"));
    // No other row may hold imported values. The listed ORDR values are group rows that hold
    // totals after the save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from S4_UNIVERSAL where passport_id = %1 and "
                                   "(post_count is not null or post_count_fact is not null) and pok_version <> %2 "
                                   "and ordr not in (0, 2, 5, 20, 30)").arg(passport).arg(pok)), // group rows hold totals
              0);
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 1);
    // The one log line starts with the section name and a space.
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("S4_UNIVERSAL "))) << log[0].toStdString();

    // Texts arrive with their entities resolved and are stored as they come (in a
    // section that checks no imported value).
    auto s12 = open<TS11_HEALFrame>(passport);
    const int pok12 = int(s12->Query->field(QStringLiteral("POK_VERSION")).asInteger());
    // The text is stored exactly as passed, with "&amp;" kept. The import decodes no entities a
    // second time.
    s12->ImportXml(QStringLiteral("a &amp; \"b\""), 0, pok12, 0, 0, {}, {}, 0);
    s12->SaveData();
    EXPECT_EQ(values(QStringLiteral("select pok_val from S11_HEAL where passport_id = %1 and pok_version = %2").arg(passport).arg(pok12)),
              QStringLiteral("a &amp; \"b\""));
}

// Both grid exports ask for a file to save. The proposed name ends with the section name and the
// extension, and the filter is *.html.
TEST_F(GridFrameTest, TheGridIsExportedToTheChosenFileOnly)
{
    const int passport = newPassport(1);
    auto f = open<TS12_HEALFrame>(passport);
    QString answer;
    ui::DialogSeam::setFileAnswerer([&](const ui::DialogRequest&) { return answer; });
    f->ExportToHtmlActionExecute();
    ASSERT_EQ(ui::DialogSeam::history().size(), 1);
    EXPECT_EQ(ui::DialogSeam::history()[0].kind, ui::RequestKind::SaveFile);
    EXPECT_TRUE(ui::DialogSeam::history()[0].text.endsWith(QStringLiteral("S12_HEAL.html")));
    EXPECT_EQ(ui::DialogSeam::history()[0].filter, QStringLiteral("*.html"));
    // The directory still holds no .html or .xls file after this first export.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.html"), QStringLiteral("*.xls")}).isEmpty());

    // The chosen path is written even though the proposed name was S12_HEAL.xls. The file goes
    // where the answer says.
    answer = dir.file(QStringLiteral("section.xls"));
    f->ExportToXlsActionExecute();
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_TRUE(ui::DialogSeam::history().last().text.endsWith(QStringLiteral("S12_HEAL.xls")));
}

} // namespace

namespace {

// A delete the database refuses is shown under "Внимание!"; the row stays, and so
// does a change of another row that waited in the same write transaction.
TEST_F(GridFrameTest, ARefusedDeleteIsShownAndKeepsTheSectionsPostedRows)
{
    // The trigger refuses every delete from S4_UNIVERSAL with this message.
    exec(QStringLiteral("create exception E_KEEP 'Строку удалять нельзя'"));
    exec(QStringLiteral("create trigger T_KEEP for S4_UNIVERSAL before delete as begin exception E_KEEP; end"));
    const int passport = newPassport(1);
    auto f = open<TS4_UNIVERSALFrame>(passport);
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {3}));
    f->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("8"));
    // Moving to another row posts the change of ORDR 3 into the write transaction. It is not yet
    // committed.
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {4})); // posts the change into the write transaction
    QList<ui::DialogRequest> asked;
    // Records each dialog and answers OK, so the delete question is confirmed and the refusal
    // message is recorded as well.
    ui::DialogSeam::setMessageAnswerer([&](const ui::DialogRequest& r) {
        asked << r;
        return int(ui::mrOk);
    });
    f->DellActionExecute();
    ASSERT_EQ(asked.size(), 2); // the question, then the refusal
    EXPECT_EQ(asked[1].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("Строку удалять нельзя"))) << asked[1].text.toStdString();
    // After the refusal the cursor is still on the row it tried to delete.
    EXPECT_EQ(f->Query->field(QStringLiteral("ORDR")).asInteger(), 4);
    // The save commits the change of ORDR 3, which was still waiting. The refused delete did not
    // roll it back, and the row with ORDR 4 is still there.
    f->SaveData();
    EXPECT_EQ(values(QStringLiteral("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = 3").arg(passport)),
              QStringLiteral("8"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = 4").arg(passport)), 1);
}

} // namespace
