// The data grid over an in-memory dataset: what it shows, how edits reach the
// dataset (and when they are refused), the read-only switch, check-box and lookup
// columns, several selected rows, moving between cells, sorting, find and footers.
#include "GridFixture.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridTexts.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <gtest/gtest.h>
#include <tuple>

using namespace ui;
using db::FieldType;

namespace {

// Grid column positions in the order given to setColumns in SetUp: HIDDEN is column 0 and AMOUNT
// column 4. They are grid columns, not dataset field indexes, since the dataset's ID field has no
// column and the HIDDEN field comes last in the dataset but first in the grid.
enum Col { Hidden = 0, Name = 1, Check = 2, Kind = 3, Amount = 4 };

// Each test gets a fresh three-row dataset, a two-row lookup list and a shown 640x300 grid over
// them, so no test sees another's edits, hooks, options or sort order.
class DataGridTest : public ::testing::Test {
protected:
    // One application object is made for the whole suite, before any widget is created.
    static void SetUpTestSuite() { testing_support::ensureApplication("grid_test"); }

    void SetUp() override
    {
        // Clears the recorded dialog history and any answerer left by an earlier test, so
        // history() holds only this test's messages.
        DialogSeam::reset();
        // Every message box is answered with OK at once, so a refusal that shows a message does
        // not stop the test on a modal dialog.
        DialogSeam::setMessageAnswerer([](const DialogRequest&) { return int(mrOk); });
        // Row 2 has a null KIND_ID and AMOUNT, which gives the empty lookup text and the footer
        // sum 1.5 + 2.25 = 3.75 checked further down. IS_CHECK is 1 only on row 1, which the
        // paint-hook test uses.
        ds = grid_test::memoryTable(
            {{"ID", FieldType::Integer}, {"NAME", FieldType::String, 50}, {"IS_CHECK", FieldType::Integer},
             {"KIND_ID", FieldType::Integer}, {"AMOUNT", FieldType::Numeric, 0, 2}, {"HIDDEN", FieldType::String, 10}},
            {{1, "Первый", 0, 10, 1.5, "h1"}, {2, "Второй", 1, 20, 2.25, "h2"}, {3, "Третий", 0, QVariant(), QVariant(), "h3"}});
        // Keys 10 and 20 match the KIND_ID values of rows 0 and 1, so those rows show list names
        // while row 2, with no key, shows none.
        kinds = grid_test::memoryTable({{"ID", FieldType::Integer}, {"NAME", FieldType::String, 50}},
                                       {{10, "Школа"}, {20, "Больница"}});
        grid = std::make_unique<DataGrid>();
        // A '|' in a title splits it into stacked header levels, and a last level of a space and a
        // number becomes the column number in messages. The lookup column stores KIND_ID but shows
        // the list's NAME for the matching ID.
        grid->setColumns({
            {.field = "HIDDEN", .visible = false},
            {.field = "NAME", .title = "Данные|Наименование", .width = 150},
            {.field = "IS_CHECK", .title = " ", .width = 21, .kind = ColumnKind::CheckBox},
            {.field = "KIND_ID", .title = "Данные|Вид", .kind = ColumnKind::Lookup, .lookupList = kinds.get(),
             .lookupKeyField = "ID", .lookupDisplayField = "NAME"},
            {.field = "AMOUNT", .title = "Сумма| 4", .footerKind = FooterKind::Sum},
        });
        // Columns are set before the dataset is attached, so the grid binds the columns to fields
        // that exist.
        grid->setDataset(ds.get());
        grid->resize(640, 300);
        // The grid is shown and pending events are run, so the header and cell geometry measured
        // by the tests are real sizes rather than defaults.
        grid->show();
        QApplication::processEvents();
    }
    // The message answerer and dialog history are reset again, so they do not outlast this test.
    void TearDown() override { DialogSeam::reset(); }

    // Indexes are model rows, that is view rows. After a sort they differ from dataset rows, and
    // model()->viewRow converts a dataset row into one.
    QModelIndex cell(int row, int column) const { return grid->model()->index(row, column); }
    // Reads NAME straight from the dataset by dataset row, ignoring the grid's sort and any text
    // still open in an editor.
    QString name(int row) const { return ds->rowDisplayText(row, ds->field("NAME").index()); }
    // Press and release are delivered at once with sendEvent, so whatever the key does is done
    // when key() returns, with no event loop needed.
    void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m);
        QApplication::sendEvent(w, &release);
    }
    void setCurrent(int row, int column) { grid->view()->setCurrentIndex(cell(row, column)); }
    // Returns (view row, grid column) of the view's current index, or (-1, -1) when there is none.
    QPair<int, int> current() const
    {
        const QModelIndex i = grid->view()->currentIndex();
        return {i.row(), i.column()};
    }

    // These are declared before grid, so the grid is destroyed first and never outlives the
    // datasets it points at.
    std::unique_ptr<db::Dataset> ds, kinds;
    std::unique_ptr<DataGrid> grid;
};

// The model's texts for plain, lookup, empty lookup and check-box cells, the hidden column, and
// the header height, which depends on the number of title levels, the column width and the titles
// in force.
TEST_F(DataGridTest, ShowsTextsLookupsAndMultiLevelTitles)
{
    DataGridModel* m = grid->model();
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->data(cell(0, Name), Qt::DisplayRole).toString(), QStringLiteral("Первый"));
    EXPECT_EQ(m->data(cell(1, Kind), Qt::DisplayRole).toString(), QStringLiteral("Больница"));
    EXPECT_EQ(m->data(cell(2, Kind), Qt::DisplayRole).toString(), QString());
    // A check-box cell shows its state through CheckStateRole and has no display text.
    EXPECT_TRUE(m->data(cell(0, Check), Qt::DisplayRole).toString().isEmpty());
    EXPECT_TRUE(grid->view()->isColumnHidden(Hidden));
    // The header data is the raw title, '|' included. Only the painted header splits it into
    // levels.
    EXPECT_EQ(m->headerData(Name, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Данные|Наименование"));

    // Two title levels need about twice the height of one.
    const int twoLevels = grid->view()->horizontalHeader()->sizeHint().height();
    // Every column gets a one-letter title, so no title has a second level or wraps.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnTitle(c, QStringLiteral("Т"));
    const int oneLevel = grid->view()->horizontalHeader()->sizeHint().height();
    // Two lines give twice one line's height, with 2 pixels of slack for rounding.
    EXPECT_GE(twoLevels, 2 * oneLevel - 2);

    // Titles set together: a long one wraps in a narrow column, and the height
    // follows the column's width and the titles as they change.
    QHeaderView* header = grid->view()->horizontalHeader();
    // Several titles are set in one call, keyed by grid column. Columns not named keep their
    // titles.
    grid->setColumnTitles({{Name, QStringLiteral("Очень длинное наименование столбца")}, {Kind, QStringLiteral("Вид")}});
    EXPECT_EQ(grid->column(Kind).title, QStringLiteral("Вид"));
    // At 40 pixels the long title wraps onto several lines. At 2000 pixels it fits on one line, so
    // the header is exactly as tall as one level.
    header->resizeSection(Name, 40);
    const int narrow = header->sizeHint().height();
    header->resizeSection(Name, 2000);
    const int wide = header->sizeHint().height();
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(wide, oneLevel);
    // Returning to 40 pixels gives the earlier height again, so the height is worked out from the
    // current width each time and not kept from a former width.
    header->resizeSection(Name, 40);
    EXPECT_EQ(header->sizeHint().height(), narrow);
    grid->setColumnTitles({{Name, QStringLiteral("Т")}});
    // With Kind's title now a single level as well, no two-level title remains and the height
    // falls back to one level.
    EXPECT_EQ(header->sizeHint().height(), oneLevel);
}

// Numbers are shown and edited with a decimal comma whatever the system locale
// (the program is Russian), and either separator is taken back.
TEST_F(DataGridTest, NumbersShowADecimalCommaWhateverTheLocale)
{
    // The default locale is saved here and restored after the loop, or later tests would run under
    // the C locale set in the last pass.
    const QLocale before;
    // Russian and English both type "7,5" with a comma, and the C locale types "7.5" with a point.
    // Each one has to store 7.5.
    for (const auto& [locale, typed] : {std::pair{QLocale(QLocale::Russian), "7,5"}, std::pair{QLocale(QLocale::English), "7,5"},
                                        std::pair{QLocale::c(), "7.5"}}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        // Display text and edit text both give "2,25" under every default locale tried.
        EXPECT_EQ(grid->cellText(1, Amount), QStringLiteral("2,25"));
        EXPECT_EQ(grid->model()->data(cell(1, Amount), Qt::EditRole).toString(), QStringLiteral("2,25"));
        EXPECT_EQ(grid->cellText(1, Kind), QStringLiteral("Больница"));
        // setData returns true once the parsed value has been stored in row 0's AMOUNT.
        EXPECT_TRUE(grid->model()->setData(cell(0, Amount), QLatin1String(typed), Qt::EditRole));
        EXPECT_DOUBLE_EQ(ds->rowValue(0, ds->field("AMOUNT").index()).toDouble(), 7.5);
        // A number inside words keeps its point, while text that is only a number, here "-0.5",
        // gets the comma "-0,5".
        EXPECT_EQ(localeNumberText(QStringLiteral("Участок 1.2")), QStringLiteral("Участок 1.2"));
        EXPECT_EQ(localeNumberText(QStringLiteral("-0.5")), QStringLiteral("-0,5"));
    }
    QLocale::setDefault(before);
}

// The column's onUpdateData hook sees the typed text before it is stored. It can refuse the text,
// stop silently by throwing SilentAbort, or change the text, and setData returns whether anything
// was stored.
TEST_F(DataGridTest, UpdateDataHookCanRefuseOrChangeTheTypedText)
{
    struct Case {
        const char* name;
        std::function<void(UpdateDataArgs&)> hook;
        bool stored;
        // A stored text puts the dataset in Edit. A refused one leaves it in Browse, so no edit
        // was ever begun.
        QString expected; // NAME of row 0 afterwards
    };
    const QList<Case> cases = {
        {"refused", [](UpdateDataArgs& a) { a.accept = false; }, false, QStringLiteral("Первый")},
        {"silent abort", [](UpdateDataArgs&) { throw db::SilentAbort(); }, false, QStringLiteral("Первый")},
        {"text replaced", [](UpdateDataArgs& a) { a.text = a.text.toUpper(); }, true, QStringLiteral("НОВОЕ")},
        {"text emptied", [](UpdateDataArgs& a) { a.text.clear(); }, true, QString()},
        {"no hook", nullptr, true, QStringLiteral("Новое")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the edit left by the previous case, so every case starts in Browse on row 0 with
        // its original name.
        ds->cancel();
        ds->first();
        // Assigning nullptr in the "no hook" case removes the hook the previous case set.
        grid->column(Name).onUpdateData = c.hook;
        EXPECT_EQ(grid->model()->setData(cell(0, Name), QStringLiteral("Новое"), Qt::EditRole), c.stored);
        EXPECT_EQ(ds->field("NAME").asString(), c.expected);
        EXPECT_EQ(ds->state(), c.stored ? db::DataState::Edit : db::DataState::Browse);
    }
}

// A value that cannot be parsed, or that is too large for its field, is refused with one message.
// The message quotes the typed text and names the column by its title levels, joined with " / ",
// and by its number. The field keeps its old value.
TEST_F(DataGridTest, AValueTheFieldRefusesIsReportedInRussianWithTheColumnsTitle)
{
    auto table = grid_test::memoryTable({{"AMOUNT", FieldType::Numeric, 0, 2},
                                         {"COUNT_FACT", FieldType::Integer},
                                         {"DONE_ON", FieldType::Date}},
                                        {{1.5, 3, QVariant()}});
    // A separate grid and table with integer, numeric and date fields, so each kind of parse
    // failure can be reached.
    DataGrid g;
    g.setColumns({{.field = "AMOUNT", .title = "Сумма| 1"},
                  {.field = "COUNT_FACT", .title = "Численность:Факт| 2"},
                  {.field = "DONE_ON", .title = "Дата|Проверки| 3"}});
    g.setDataset(table.get());
    struct Case {
        int column;
        QString typed, message;
    };
    // Cases cover text for a number, a fraction for an integer, an impossible date, and two
    // overflows: 1e20 for numeric(0,2) and a twenty-digit integer.
    const QList<Case> cases = {
        {0, "abc", "Значение \"abc\" недопустимо в столбце \"Сумма (графа 1)\": требуется число."},
        {1, "1,5", "Значение \"1,5\" недопустимо в столбце \"Численность:Факт (графа 2)\": требуется целое число."},
        {2, "32.13.2012", "Значение \"32.13.2012\" недопустимо в столбце \"Дата / Проверки (графа 3)\": "
                       "требуется дата в виде ДД.ММ.ГГГГ."},
        {0, "1e20", "Значение \"1e20\" слишком велико для столбца \"Сумма (графа 1)\"."},
        {1, "99999999999999999999",
         "Значение \"99999999999999999999\" слишком велико для столбца \"Численность:Факт (графа 2)\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Clears the history, so the size check counts only this case's message.
        DialogSeam::clearHistory();
        EXPECT_FALSE(g.model()->setData(g.model()->index(0, c.column), c.typed, Qt::EditRole));
        ASSERT_EQ(DialogSeam::history().size(), 1);
        EXPECT_EQ(DialogSeam::history()[0].text, c.message);
    }
    // After every refusal the three fields still hold their original values, and the null date is
    // still null.
    EXPECT_EQ(table->field("AMOUNT").asDouble(), 1.5);
    EXPECT_EQ(table->field("COUNT_FACT").asInteger(), 3);
    EXPECT_TRUE(table->field("DONE_ON").isNull());
}

// Tab in an open editor sends the text through the hook. A refusal keeps the editor, its text and
// the current cell. Esc closes the editor without storing. An accepted text is stored, and Enter
// moves on to the next visible column.
TEST_F(DataGridTest, TypingInTheEditorAndTabStoresThroughTheDatasetAndMovesOn)
{
    // -1 stays here if the hook is never called. The hook receives the dataset row it is checking.
    int hookRow = -1;
    grid->column(Name).onUpdateData = [&](UpdateDataArgs& a) {
        hookRow = a.row;
        a.accept = a.text != QStringLiteral("плохо");
    };
    setCurrent(1, Name);
    grid->setFocus();
    // editCurrentCell opens the editor and gives it the focus. A string column's editor is a
    // QLineEdit.
    grid->editCurrentCell();
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("плохо"));
    key(edit, Qt::Key_Tab);
    EXPECT_EQ(name(1), QStringLiteral("Второй")); // refused: the old value stays
    EXPECT_EQ(hookRow, 1);
    // ... and the text stays in its editor, in its cell, to be corrected; Esc drops it.
    EXPECT_EQ(current(), qMakePair(1, int(Name)));
    ASSERT_TRUE(grid->editing());
    EXPECT_EQ(edit->text(), QStringLiteral("плохо"));
    key(edit, Qt::Key_Escape);
    EXPECT_FALSE(grid->editing());
    EXPECT_EQ(name(1), QStringLiteral("Второй"));

    setCurrent(1, Name);
    grid->editCurrentCell();
    edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("Хорошо"));
    key(edit, Qt::Key_Return); // Enter acts as Tab
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Хорошо"));
    // After the stored name the current cell moves from NAME to the check-box column next to it.
    EXPECT_EQ(current(), qMakePair(1, int(Check)));
}

// Editing can be switched off by the grid, by one column or by the dataset. Any one of them takes
// away the editable and checkable flags, and setData is refused without putting the dataset into
// Edit.
TEST_F(DataGridTest, ReadOnlySwitchColumnsAndDataset)
{
    DataGridModel* m = grid->model();
    EXPECT_TRUE(m->flags(cell(0, Name)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(cell(0, Check)) & Qt::ItemIsUserCheckable);

    grid->setReadOnly(true);
    EXPECT_FALSE(m->flags(cell(0, Name)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(cell(0, Check)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->setData(cell(0, Name), QStringLiteral("X"), Qt::EditRole));
    EXPECT_FALSE(m->setData(cell(0, Check), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(name(0), QStringLiteral("Первый"));
    // The refused setData calls left the dataset in Browse, so no edit was begun.
    EXPECT_EQ(ds->state(), db::DataState::Browse);

    grid->setReadOnly(false);
    EXPECT_TRUE(m->flags(cell(0, Name)) & Qt::ItemIsEditable);
    grid->column(Name).readOnly = true;
    EXPECT_FALSE(m->flags(cell(0, Name)) & Qt::ItemIsEditable);
    // A column's own readOnly affects only that column: AMOUNT stays editable until the dataset
    // itself is made read-only.
    EXPECT_TRUE(m->flags(cell(0, Amount)) & Qt::ItemIsEditable);
    ds->setReadOnly(true);
    EXPECT_FALSE(m->flags(cell(0, Amount)) & Qt::ItemIsEditable);
}

// onCellEditable is asked per cell, by view row and grid column, both for flags and in setData. It
// limits only what the user can do through the grid, while the program still writes the same rows
// through the dataset.
TEST_F(DataGridTest, TheCellHookRefusesSingleCellsToTheUserNotToTheDataset)
{
    DataGridModel* m = grid->model();
    // The second row is locked, and the amount of the first.
    grid->onCellEditable = [](int row, int column) { return row != 1 && !(row == 0 && column == Amount); };
    EXPECT_TRUE(m->flags(cell(0, Name)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(cell(0, Amount)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(cell(1, Name)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(cell(1, Check)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(m->flags(cell(2, Amount)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(cell(1, Name), QStringLiteral("X"), Qt::EditRole));
    EXPECT_FALSE(m->setData(cell(0, Amount), QStringLiteral("9"), Qt::EditRole));
    EXPECT_EQ(name(1), QStringLiteral("Второй"));
    // Row 2 passes the hook, so typing "9" in AMOUNT is stored.
    EXPECT_TRUE(m->setData(cell(2, Amount), QStringLiteral("9"), Qt::EditRole));
    // The program writes a locked row through the dataset.
    ds->setRecNo(1);
    ds->edit();
    ds->field("NAME").setAsString(QStringLiteral("X"));
    EXPECT_NO_THROW(ds->post());
    EXPECT_EQ(name(1), QStringLiteral("X"));
    // The column's own setting still counts.
    grid->column(Name).readOnly = true;
    // The hook allows row 0's NAME, yet the column's readOnly wins: both have to allow a cell for
    // it to be editable.
    EXPECT_FALSE(m->flags(cell(0, Name)) & Qt::ItemIsEditable);
}

// By default a check box is checked when its field holds 1 and unchecked when it holds 0. Checking
// writes 1, and with checkedValue changed to 5, checking writes 5. Toggling moves the dataset to
// the row concerned first.
TEST_F(DataGridTest, CheckBoxColumnStoresItsValues)
{
    DataGridModel* m = grid->model();
    EXPECT_EQ(m->data(cell(0, Check), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(m->data(cell(1, Check), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    EXPECT_TRUE(m->setData(cell(0, Check), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ds->field("IS_CHECK").asInteger(), 1);
    // The change to row 0 is posted here, so the Space toggle starts on a posted row in Browse.
    ds->post();

    // Space on the focused check box toggles it back.
    setCurrent(0, Check);
    grid->setFocus();
    // Space goes to the view with the check-box cell current. It toggles row 0 from 1 back to 0.
    key(grid->view(), Qt::Key_Space);
    EXPECT_EQ(ds->field("IS_CHECK").asInteger(), 0);

    grid->column(Check).checkedValue = 5;
    // checkedValue is changed on the column in place, and columnsChanged tells the grid about it
    // before the next check is set.
    grid->columnsChanged();
    EXPECT_TRUE(m->setData(cell(2, Check), Qt::Checked, Qt::CheckStateRole));
    // Setting the mark on view row 2 first moves the dataset to row 2, so the value is written
    // into that row.
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(ds->field("IS_CHECK").asInteger(), 5);
}

// A lookup cell takes a list key through setData, stores the key and shows the list's NAME for it.
// Its editor is a combo box of the list's names, in list order, with the stored key's name
// current.
TEST_F(DataGridTest, LookupColumnShowsTheListAndStoresTheKey)
{
    EXPECT_TRUE(grid->model()->setData(cell(2, Kind), 20, Qt::EditRole));
    EXPECT_EQ(ds->field("KIND_ID").asInteger(), 20);
    EXPECT_EQ(grid->cellText(2, Kind), QStringLiteral("Больница"));

    setCurrent(2, Kind);
    grid->setFocus();
    grid->editCurrentCell();
    // The combo box is created as a child of the view when editCurrentCell opens it.
    auto* combo = grid->view()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Школа"));
    // Row 2 now holds key 20, so the combo box opens on that key's name.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Больница"));
}

// With row selection and multiple selection on, a plain click selects one row and Ctrl+click adds
// another. selectedRows reports dataset rows, and the dataset follows the last clicked row.
TEST_F(DataGridTest, SeveralRowsAreSelectedWithCtrlClick)
{
    GridOptions o;
    o.rowSelect = true;
    o.multiSelect = true;
    grid->setOptions(o);
    // Lets the new options take effect before visualRect is read, so the clicks land inside the
    // intended rows.
    QApplication::processEvents();
    // Sends a left press and release at the centre of the row's NAME cell, in viewport
    // coordinates, with the matching global position and the given modifiers.
    auto click = [&](int row, Qt::KeyboardModifiers m) {
        const QPoint p = grid->view()->visualRect(cell(row, Name)).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid->view()->viewport()->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, m);
        QApplication::sendEvent(grid->view()->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid->view()->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, m);
        QApplication::sendEvent(grid->view()->viewport(), &release);
    };
    click(0, Qt::NoModifier);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), QList<int>({0, 2}));
    EXPECT_EQ(ds->recNo(), 2);

    // Sorted view rows still report dataset rows, in dataset order.
    grid->setSortOrder({{Name, false}});
    grid->selectRows({2, 1});
    EXPECT_EQ(grid->selectedRows(), QList<int>({1, 2}));
    // Moving the dataset keeps the selection.
    ds->first();
    EXPECT_EQ(grid->selectedRows(), QList<int>({1, 2}));
}

// With row selection, a single highlighted row moves along with the dataset when the program
// changes its current record, and the view's current index goes to that row's view row.
TEST_F(DataGridTest, ASingleHighlightedRowFollowsTheCurrentRowAfterAReopen)
{
    GridOptions o;
    o.rowSelect = true;
    o.multiSelect = true;
    grid->setOptions(o);
    ds->setRecNo(0);
    grid->selectRows({0});
    // Moved by the program, as the return to a row after a refresh does.
    ds->setRecNo(2);
    EXPECT_EQ(grid->selectedRows(), QList<int>({2}));
    EXPECT_EQ(grid->view()->currentIndex().row(), grid->model()->viewRow(2));
    ds->setRecNo(1);
    EXPECT_EQ(grid->selectedRows(), QList<int>({1}));
}

// In a grid sorted descending by NAME, the selection of dataset rows 0 and 2, the current record
// and the view's current row all stay with the same dataset rows, whether a posted edit moves a
// row in the order or the sort order itself changes.
TEST_F(DataGridTest, RowsMovingInASortedGridKeepTheSelectedRowsAndTheCurrentRow)
{
    GridOptions o;
    o.rowSelect = true;
    o.multiSelect = true;
    o.sortOnTitleClick = true;
    grid->setOptions(o);
    grid->setSortOrder({{Name, false}});
    grid->selectRows({0, 2});
    ds->setRecNo(2);
    // Turns a dataset row into the view index that shows it under the current sort, because view
    // rows change as rows move.
    auto viewCell = [&](int datasetRow, int column) { return cell(grid->model()->viewRow(datasetRow), column); };
    // Checks that both selected rows survived, that the dataset is on the given row and that the
    // view's current row shows it.
    auto onRow = [&](int datasetRow) {
        EXPECT_EQ(grid->selectedRows(), QList<int>({0, 2}));
        EXPECT_EQ(ds->recNo(), datasetRow);
        EXPECT_EQ(grid->view()->currentIndex().row(), grid->model()->viewRow(datasetRow));
    };
    {
        SCOPED_TRACE("a mark set and posted");
        EXPECT_TRUE(grid->model()->setData(viewCell(2, Check), Qt::Checked, Qt::CheckStateRole));
        ds->post();
        onRow(2);
    }
    {
        SCOPED_TRACE("a typed name that moves the row");
        // Renamed to "Яблоко", row 2 sorts first under the descending order, at view row 0.
        EXPECT_TRUE(grid->model()->setData(viewCell(2, Name), QStringLiteral("Яблоко"), Qt::EditRole));
        ds->post();
        EXPECT_EQ(grid->model()->viewRow(2), 0);
        onRow(2);
    }
    {
        SCOPED_TRACE("another sort order");
        // Ascending, the order is Второй, Первый, Яблоко, so dataset row 2 moves to the last view
        // row, 2.
        grid->setSortOrder({{Name, true}});
        EXPECT_EQ(grid->model()->viewRow(2), 2);
        onRow(2);
    }
}

// Tab and Enter move right through visible cells and wrap to the next row's first visible cell,
// skipping the hidden column. Backtab wraps back to the row before, and the last cell of the last
// row goes nowhere. The dataset follows the current row.
TEST_F(DataGridTest, TabAndEnterMoveBetweenVisibleCellsAndRows)
{
    setCurrent(0, Name);
    grid->setFocus();
    QWidget* v = grid->view();
    key(v, Qt::Key_Tab);
    EXPECT_EQ(current(), qMakePair(0, int(Check)));
    key(v, Qt::Key_Return);
    EXPECT_EQ(current(), qMakePair(0, int(Kind)));
    key(v, Qt::Key_Tab);
    key(v, Qt::Key_Tab); // past the last column: next row, hidden column skipped
    EXPECT_EQ(current(), qMakePair(1, int(Name)));
    EXPECT_EQ(ds->recNo(), 1);
    key(v, Qt::Key_Backtab);
    // Backtab from row 1's first visible cell goes to the last column of row 0.
    EXPECT_EQ(current(), qMakePair(0, int(Amount)));
    setCurrent(2, Amount);
    key(v, Qt::Key_Tab); // the last cell stays
    EXPECT_EQ(current(), qMakePair(2, int(Amount)));

    bool swallowed = false;
    // The hook sees the key first. Returning true means the key is taken, so Tab here leaves the
    // current cell on NAME.
    grid->onKeyDown = [&](QKeyEvent* e) { return swallowed = e->key() == Qt::Key_Tab; };
    setCurrent(0, Name);
    key(v, Qt::Key_Tab);
    EXPECT_TRUE(swallowed);
    EXPECT_EQ(current(), qMakePair(0, int(Name)));
}

// Leaving a row with an unposted edit posts it first. When beforePost stops the post with
// SilentAbort, the dataset stays on row 0 in Edit and the grid's current row does not move.
TEST_F(DataGridTest, StoppedPostKeepsTheGridOnItsRow)
{
    ds->beforePost = [](db::Dataset&) { throw db::SilentAbort(); };
    setCurrent(0, Name);
    // The stored edit puts row 0 in Edit, so the move to row 1 below needs a post.
    ASSERT_TRUE(grid->model()->setData(cell(0, Name), QStringLiteral("Изменено"), Qt::EditRole));
    setCurrent(1, Name);
    EXPECT_EQ(ds->recNo(), 0);
    EXPECT_EQ(current().first, 0);
    EXPECT_EQ(ds->state(), db::DataState::Edit);

    // Without the hook the next move posts row 0 and reaches row 1, and the changed name is kept.
    ds->beforePost = nullptr;
    setCurrent(1, Name);
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(name(0), QStringLiteral("Изменено"));
}

// Moving the dataset moves the grid's current row and keeps the current column. An editor open
// during such a move is closed without its text being written anywhere.
TEST_F(DataGridTest, DatasetMovesMoveTheGrid)
{
    setCurrent(0, Amount);
    ds->last();
    EXPECT_EQ(current(), qMakePair(2, int(Amount)));

    // A move by program while a cell is being edited drops the typed text
    // rather than writing it into another row.
    setCurrent(0, Name);
    grid->setFocus();
    grid->editCurrentCell();
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    // The editor's text is typed but not yet committed, so only the open editor holds it.
    edit->setText(QStringLiteral("чужое"));
    ds->last();
    EXPECT_FALSE(grid->editing());
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(name(0), QStringLiteral("Первый"));
    EXPECT_EQ(name(2), QStringLiteral("Третий"));
}

// Ascending NAME gives view rows 1, 0, 2 in dataset rows. findNext matches part of a cell
// regardless of case, searching forward from the current row and moving the dataset to the match.
// The AMOUNT footer sums the column, skipping the null in row 2.
TEST_F(DataGridTest, SortFindAndFooter)
{
    grid->setSortOrder({{Name, true}});
    EXPECT_EQ(grid->rowOrder(), QList<int>({1, 0, 2})); // Второй, Первый, Третий
    setCurrent(0, Name);
    // View row 0 holds dataset row 1, so making it current moves the dataset there.
    EXPECT_EQ(ds->recNo(), 1);

    EXPECT_TRUE(grid->findNext(QStringLiteral("трет")));
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(grid->selectedField(), QStringLiteral("NAME"));
    // Dataset row 2 is the last view row, so a second forward search for the same text finds
    // nothing more.
    EXPECT_FALSE(grid->findNext(QStringLiteral("трет")));
    // With an explicit column and three boolean options, the search finds "Первый" at dataset row
    // 0, which the plain forward search from the last row could not reach.
    EXPECT_TRUE(grid->findNext(QStringLiteral("Первый"), Name, true, true, true));
    EXPECT_EQ(ds->recNo(), 0);

    // The footer shows 1.5 + 2.25 as "3.75" with a point, unlike the comma in cells. A column with
    // no footer kind has empty footer text.
    EXPECT_EQ(grid->footerText(Amount), QStringLiteral("3.75"));
    EXPECT_EQ(grid->footerText(Name), QString());
}

// While a row is painted, onGetCellParams can read that row's field values and set the cell
// background, and onDrawColumnCell receives that row's display text. The row rectangle spans at
// least the width of all visible columns, less 1 pixel.
TEST_F(DataGridTest, PaintHooksSeeThePaintedRow)
{
    QStringList painted;
    // Only row 1 has IS_CHECK = 1, so only its cells turn red.
    grid->onGetCellParams = [](CellParams& p) {
        if (p.value("IS_CHECK").toInt() == 1)
            p.background = Qt::red;
    };
    grid->onDrawColumnCell = [&](DrawCellArgs& a) {
        if (a.column == Name)
            painted << a.displayText("NAME");
        EXPECT_GE(a.rowRect().width(), grid->visibleColumnsWidth() - 1);
    };
    ds->first();
    // grab() paints the whole grid, so both hooks run for every visible row before the image is
    // read.
    const QImage image = grid->grab().toImage();
    EXPECT_TRUE(painted.contains(QStringLiteral("Первый")));
    EXPECT_TRUE(painted.contains(QStringLiteral("Третий")));
    const QRect r = grid->view()->visualRect(cell(1, Amount));
    const QPoint inside = grid->view()->viewport()->mapTo(grid.get(), r.center() + QPoint(0, 0));
    // The pixel is taken 3 pixels inside the bottom-left corner of row 1's AMOUNT cell, away from
    // the centred text, so it shows the background set by the hook.
    EXPECT_EQ(image.pixelColor(inside.x() - r.width() / 2 + 3, inside.y() + r.height() / 2 - 3), QColor(Qt::red));
}

// Frozen columns are drawn by a second table view, named FrozenColumns and laid over the main one.
// fitColumns shares the viewport width among the columns without going below a column's minWidth.
TEST_F(DataGridTest, FrozenColumnsAndFittingToTheWidth)
{
    GridOptions o;
    o.frozenColumns = 2; // the hidden column and NAME
    grid->setOptions(o);
    QApplication::processEvents();
    auto* frozen = grid->view()->findChild<QTableView*>(QStringLiteral("FrozenColumns"));
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    // The hidden column takes no width, so the frozen view is exactly as wide as NAME. Columns
    // past the frozen ones are hidden in it.
    EXPECT_EQ(frozen->width(), grid->view()->columnWidth(Name));
    EXPECT_TRUE(frozen->isColumnHidden(Hidden));
    EXPECT_TRUE(frozen->isColumnHidden(Check));

    // Going back to default options means no frozen columns, and at that point the FrozenColumns
    // view is gone.
    o = GridOptions();
    o.fitColumns = true;
    grid->column(Name).minWidth = 300;
    grid->setOptions(o);
    QApplication::processEvents();
    const int avail = grid->view()->viewport()->width();
    EXPECT_GE(grid->view()->columnWidth(Name), 300);
    // The visible columns together end up within 60 pixels of the viewport width.
    EXPECT_NEAR(grid->visibleColumnsWidth(), avail, 60);
    EXPECT_EQ(grid->view()->findChild<QTableView*>(QStringLiteral("FrozenColumns")), nullptr);
}

// The frozen view's header is as tall as the main header's tallest titles, even when its own
// titles have fewer levels, and it is painted to its full height.
TEST_F(DataGridTest, FrozenColumnsTitlesAreAsTallAsTheOthers)
{
    // One title level in the frozen column, four beside it.
    grid->setColumnTitle(Name, QStringLiteral("Наименование"));
    grid->setColumnTitle(Amount, QStringLiteral("Сумма|Всего|Факт| 4"));
    GridOptions o;
    o.frozenColumns = 2;
    // With titleHeight at 20 and four levels on AMOUNT, the main header grows past 40 pixels.
    o.titleHeight = 20;
    grid->setOptions(o);
    grid->resize(641, 300);
    QApplication::processEvents();
    auto* frozen = grid->view()->findChild<QTableView*>(QStringLiteral("FrozenColumns"));
    ASSERT_NE(frozen, nullptr);
    const int titles = grid->view()->horizontalHeader()->height();
    EXPECT_GT(titles, 40);
    EXPECT_EQ(frozen->horizontalHeader()->height(), titles);
    EXPECT_EQ(frozen->horizontalHeader()->sizeHint().height(), titles); // painted to the bottom
}

// A column's edit button shortcut fires when that column's cell is current, before the grid's own
// Ctrl+F. In any other column, Ctrl+F opens the find dialog, a child of the grid named
// GridFindDialog.
TEST_F(DataGridTest, EditButtonShortcutWinsOverTheFindDialog)
{
    int clicks = 0;
    grid->column(Kind).editButton = true;
    grid->column(Kind).editButtonShortcut = QKeySequence(Qt::CTRL | Qt::Key_F);
    // The click hook receives the grid itself.
    grid->column(Kind).onEditButtonClick = [&](DataGrid& g) {
        ++clicks;
        EXPECT_EQ(&g, grid.get());
    };
    setCurrent(0, Kind);
    grid->setFocus();
    key(grid->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    // Here the shortcut took the key, so no find dialog was created.
    EXPECT_EQ(grid->findChild<QDialog*>(QStringLiteral("GridFindDialog")), nullptr);

    setCurrent(0, Name);
    key(grid->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    auto* find = grid->findChild<QDialog*>(QStringLiteral("GridFindDialog"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
}

} // namespace

namespace {

// commitEditor hands an open editor's text to its field through the column's
// check; a refused text keeps the editor open on it, also when the editor loses the
// focus to another control, and a refusal on leaving is not asked again at once.
TEST_F(DataGridTest, CommitEditorTakesTheTextAndKeepsARefusedOneOpen)
{
    // Counts calls to the hook, so the test can tell when commitEditor checks the text again and
    // when it does not.
    int checks = 0;
    grid->column(Name).onUpdateData = [&](UpdateDataArgs& a) {
        ++checks;
        a.accept = a.text != QStringLiteral("плохо");
    };
    // Opens NAME on row 1 and types into the visible line edit. Visibility matters because an
    // editor that has been closed may still be a child of the view.
    auto typeInto = [&](const QString& text) {
        setCurrent(1, Name);
        grid->setFocus();
        grid->editCurrentCell();
        QLineEdit* edit = nullptr; // the open one (a closed editor may wait to be freed)
        for (QLineEdit* e : grid->view()->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        if (edit)
            edit->setText(text);
        return edit;
    };

    // With no editor open there is nothing to refuse, and commitEditor returns true.
    EXPECT_TRUE(grid->commitEditor()); // nothing open
    ASSERT_NE(typeInto(QStringLiteral("Новый")), nullptr);
    // An accepted text is stored and the editor closes.
    EXPECT_TRUE(grid->commitEditor());
    EXPECT_FALSE(grid->editing());
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Новый"));

    QLineEdit* edit = typeInto(QStringLiteral("плохо"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(grid->editing()) << checks;
    // A refused text makes commitEditor return false. The editor stays open on the typed text, and
    // the field keeps the value stored before.
    EXPECT_FALSE(grid->commitEditor()) << checks;
    EXPECT_TRUE(grid->editing());
    EXPECT_EQ(edit->text(), QStringLiteral("плохо"));
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Новый"));

    // Leaving for another control of the window.
    auto* other = new QLineEdit(grid.get());
    other->show();
    // The window has to be active, or setFocus would deliver no focus events and the editor would
    // never notice it lost the focus.
    QApplication::setActiveWindow(grid.get());
    edit->setFocus();
    checks = 0;
    // Losing the focus runs the check once. The text is refused and the editor stays open.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(grid->editing());
    EXPECT_FALSE(grid->commitEditor()); // just refused: not checked again
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(grid->commitEditor()); // asked again later
    EXPECT_EQ(checks, 2);

    edit->setText(QStringLiteral("Хорошо"));
    EXPECT_TRUE(grid->commitEditor());
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Хорошо"));
}

} // namespace

// Each new grid starts with the title "Ы| 1" at width 10 and then gets the case's title. The
// column widens to its longest title word plus 6 pixels, within 2 pixels, in this grid's own
// header font, however wide earlier grids were.
TEST_F(DataGridTest, EachGridsColumnsFitTheWordsOfItsOwnTitlesAndHeaderFont)
{
    // Grids made one after another with other titles, a title changed on a grid,
    // and the same title under a larger header font: each column is as wide as its
    // own longest title word needs, never as an earlier grid's titles did.
    QFont large = grid->view()->horizontalHeader()->font();
    large.setPointSize(large.pointSize() + 8);
    struct Case {
        QString title;
        bool largeFont;
    };
    const QList<Case> cases = {
        {"Наименование| 1", false}, {"Ы| 1", false}, {"Ы|Непроизводственные| 1", false}, {"Ы| 1", true}, {"Наименование| 1", true},
    };
    auto table = grid_test::memoryTable({{"AMOUNT", FieldType::Numeric, 0, 2}}, {{1.5}});
    std::vector<int> widths;
    // Widest word over all levels, each split at spaces, plus 6 pixels. For "Ы|Непроизводственные|
    // 1" that is the second level's one word.
    const auto needs = [](const QFont& font, const QString& title) {
        int w = 0;
        for (const QString& level : title.split(u'|'))
            for (const QString& word : level.split(u' ', Qt::SkipEmptyParts))
                w = std::max(w, QFontMetrics(font).horizontalAdvance(word) + 6);
        return w;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + (c.largeFont ? " large" : ""));
        DataGrid g;
        if (c.largeFont)
            g.view()->horizontalHeader()->setFont(large);
        g.setColumns({{.field = "AMOUNT", .title = "Ы| 1", .width = 10}});
        g.setDataset(table.get());
        // setColumnTitles is what widens the column. The width of 10 given in setColumns is below
        // any title's word.
        g.setColumnTitles({{0, c.title}});
        const int width = g.view()->columnWidth(0);
        EXPECT_GE(width, needs(g.view()->horizontalHeader()->font(), c.title));
        EXPECT_LE(width, needs(g.view()->horizontalHeader()->font(), c.title) + 2);
        widths.push_back(width);
    }
    // The ordering checks cover a short word against a long one, a still longer word in a middle
    // level, and the larger font for each title. The width checks above pin each case to its own
    // title and font.
    EXPECT_GT(widths[0], widths[1]);
    EXPECT_GT(widths[2], widths[0]);
    EXPECT_GT(widths[3], widths[1]);
    EXPECT_GT(widths[4], widths[0]);
}

// The header's height comes from how many lines the title wraps into at the column's width in this
// grid's header font, and not from any earlier grid.
TEST_F(DataGridTest, EachGridsTitleHeightFollowsItsOwnTitleWidthAndFont)
{
    // Grids made one after another: a group title that wraps into more lines at a
    // column's width makes a taller title band, a wider column or a short title a
    // lower one, and a larger header font a taller one, whatever grids came before.
    QFont large = grid->view()->horizontalHeader()->font();
    large.setPointSize(large.pointSize() + 8);
    const QString shortTitle = QStringLiteral("Итого| 1");
    const QString longTitle = QStringLiteral("Сумма по всем видам деятельности за отчётный год| 1");
    struct Case {
        QString title;
        int width;
        bool largeFont;
    };
    const QList<Case> cases = {
        {shortTitle, 250, false}, {longTitle, 250, false}, {longTitle, 900, false}, {shortTitle, 250, false}, {longTitle, 250, true},
        {shortTitle, 250, true},
    };
    auto table = grid_test::memoryTable({{"AMOUNT", FieldType::Numeric, 0, 2}}, {{1.5}});
    std::vector<int> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + std::to_string(c.width) + (c.largeFont ? " large" : ""));
        DataGrid g;
        if (c.largeFont)
            g.view()->horizontalHeader()->setFont(large);
        g.setColumns({{.field = "AMOUNT", .title = "Ы| 1", .width = c.width}});
        g.setDataset(table.get());
        g.setColumnTitles({{0, c.title}});
        // The given width must hold after the titles are set. Unlike the word-width case, the long
        // title's longest word fits in 250 pixels.
        ASSERT_EQ(g.view()->columnWidth(0), c.width);
        heights.push_back(g.view()->horizontalHeader()->sizeHint().height());
    }
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_LT(heights[2], heights[1]);
    // The short title at the same width and font gives the first case's height again after a
    // taller grid was made in between.
    EXPECT_EQ(heights[3], heights[0]);
    EXPECT_GT(heights[4], heights[1]);
    // The wrapped group title itself is measured in the larger font: its lines are
    // taller (and more), not just the leaf row under it.
    EXPECT_GT(heights[4] - heights[5], heights[1] - heights[0]);
}

// With rowHeightFollowsText and a word-wrapped column, a row's height is the wrapped text's height
// at that column's width in that grid's font. Each case makes a new table and grid, so no earlier
// case's height can carry over.
TEST_F(DataGridTest, EachGridsRowsAreAsHighAsTheirOwnTextNeedsAtTheirWidthAndFont)
{
    // Grids made one after another, each with one wrapped name: a longer name or a
    // narrower column takes more lines, a larger font more height, and the same
    // name at the same width and font the same height, whatever grids came before.
    const QString shortName = QStringLiteral("Прочие");
    const QString longName = QStringLiteral("Численность работников учреждения, занятых в основной деятельности, на конец года");
    const QString otherLong = QStringLiteral("Численность работников учреждения, занятых в основной деятельности, на начало года, всего");
    struct Case {
        QString name;
        int width;
        int extraPoints;
    };
    const QList<Case> cases = {{longName, 200, 0}, {shortName, 200, 0}, {longName, 900, 0}, {longName, 200, 6},
                               {longName, 200, 0}, {otherLong, 120, 0}, {longName, 120, 0}};
    std::vector<int> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.width) + " +" + std::to_string(c.extraPoints));
        auto table = grid_test::memoryTable({{"NAME", FieldType::String, 200}}, {{c.name}});
        DataGrid g;
        // The larger font is set on the view, the font the cell text is drawn in, and before
        // columns and data arrive.
        if (c.extraPoints) {
            QFont f = g.view()->font();
            f.setPointSize(f.pointSize() + c.extraPoints);
            g.view()->setFont(f);
        }
        // The option is set before columns and dataset, so rows are measured when the data is
        // first shown.
        GridOptions o = g.options();
        o.rowHeightFollowsText = true;
        g.setOptions(o);
        g.setColumns({{.field = "NAME", .title = "Наименование", .width = c.width, .wordWrap = true}});
        g.setDataset(table.get());
        // The column has to keep its given width, because the height depends on it.
        ASSERT_EQ(g.view()->columnWidth(0), c.width);
        heights.push_back(g.view()->rowHeight(0));
    }
    EXPECT_GT(heights[0], heights[1]); // long against short
    EXPECT_LT(heights[2], heights[0]); // wide against narrow
    EXPECT_GT(heights[3], heights[0]); // large font
    EXPECT_EQ(heights[4], heights[0]); // the first again
    EXPECT_GT(heights[6], heights[0]); // narrower still
    // At 120 pixels the longer name wraps into more lines than the long one.
    EXPECT_GT(heights[5], heights[6]); // a longer name at that width takes one more line
}

namespace {

// Qt's complaints about editors handed to a view that does not hold them.
QStringList g_editorWarnings;
// Keeps only Qt messages that complain about an editor which does not belong to the view. While
// this handler is installed, every other Qt message is dropped rather than printed.
void collectEditorWarnings(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.contains(QLatin1String("an editor that does not belong to this view")))
        g_editorWarnings << text;
}

// Whatever ends an edit (a key, a click on another row, a refusal, the key hook
// taking the focus out of the grid at its last cell), in a plain grid and in one
// with frozen columns, the cell editor is handed over and closed by the view that
// holds it, and no view is told of an editor it does not hold.
TEST_F(DataGridTest, EndingAnEditNeverHandsAViewAnEditorItDoesNotHold)
{
    // A control outside the view, in the same window, to which the key hook sends the focus when
    // Enter or Tab is pressed in the last cell.
    auto* outside = new QLineEdit(grid.get());
    outside->setGeometry(0, 280, 50, 20);
    outside->show();
    QApplication::setActiveWindow(grid.get());
    // Refuses only "плохо", so the two refusal cases keep their editors open.
    grid->column(Name).onUpdateData = [](UpdateDataArgs& a) { a.accept = a.text != QStringLiteral("плохо"); };
    // As the section grids do: Enter or Tab in the last cell gives the focus to
    // another control and passes the key on.
    grid->onKeyDown = [&](QKeyEvent* e) {
        // The hook returns false, so the grid still handles the key after the focus has gone to
        // outside.
        const bool leaving = e->key() == Qt::Key_Return || e->key() == Qt::Key_Tab;
        if (leaving && current() == qMakePair(2, int(Amount)))
            outside->setFocus();
        return false;
    };
    // Sends a left press and release at the centre of the given cell, without modifiers.
    auto click = [&](int row, int column) {
        const QPoint p = grid->view()->visualRect(cell(row, column)).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid->view()->viewport()->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->view()->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid->view()->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->view()->viewport(), &release);
    };
    const struct {
        const char* name;
        int row, column;
        const char* typed;
        std::function<void(QWidget* editor)> end;
        // Only the two refusal cases keep the editor open. All other endings have to close it.
        bool stays; // the editor stays open on a refused text
    } cases[] = {
        {"Enter", 0, Name, "Первый+", [&](QWidget* e) { key(e, Qt::Key_Return); }, false},
        {"Tab", 1, Name, "Второй+", [&](QWidget* e) { key(e, Qt::Key_Tab); }, false},
        {"Esc", 0, Amount, "7", [&](QWidget* e) { key(e, Qt::Key_Escape); }, false},
        {"Down", 0, Amount, "8", [&](QWidget* e) { key(e, Qt::Key_Down); }, false},
        {"a click on another row", 0, Name, "Первый++", [&](QWidget*) { click(2, Name); }, false},
        {"a refusal by Enter", 1, Name, "плохо", [&](QWidget* e) { key(e, Qt::Key_Return); }, true},
        {"a refusal by a click", 1, Name, "плохо", [&](QWidget*) { click(0, Name); }, true},
        {"Enter in the last cell", 2, Amount, "3", [&](QWidget* e) { key(e, Qt::Key_Return); }, false},
        {"Tab in the last cell", 2, Amount, "4", [&](QWidget* e) { key(e, Qt::Key_Tab); }, false},
    };
    // The handler is installed for both passes and removed after them with nullptr, which restores
    // Qt's default output.
    qInstallMessageHandler(collectEditorWarnings);
    // The same endings run without frozen columns and with two, where a second view is laid over
    // the first two columns.
    for (int frozen : {0, 2}) {
        GridOptions o;
        o.tabs = true;
        // tabs and enterAsTab make Tab and Enter move between cells, so they end an edit by moving
        // on.
        o.enterAsTab = true;
        o.frozenColumns = frozen;
        grid->setOptions(o);
        QApplication::processEvents();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", frozen columns " << frozen);
            g_editorWarnings.clear();
            setCurrent(c.row, c.column);
            grid->setFocus();
            grid->editCurrentCell();
            // editCurrentCell gives the focus to the editor, which is a line edit for both NAME
            // and AMOUNT.
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromUtf8(c.typed));
            c.end(edit);
            QApplication::processEvents();
            // Events are processed first, so an editor closed later on is counted as closed.
            EXPECT_EQ(grid->editing(), c.stays);
            if (c.stays) {
                // A refused editor is closed with Esc, so the next case starts with no editor
                // open.
                key(edit, Qt::Key_Escape);
                QApplication::processEvents();
            }
            EXPECT_FALSE(grid->editing());
            // The joined warnings are compared with an empty string, so any warning appears in the
            // failure message.
            EXPECT_EQ(g_editorWarnings.join(QLatin1Char('\n')).toStdString(), "");
            // Drops the unposted changes of this case, so the next case types over the fixture's
            // values and starts in Browse.
            ds->cancel();
        }
    }
    qInstallMessageHandler(nullptr);
}

} // namespace
