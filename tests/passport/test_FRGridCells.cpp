// The cell rules of every section grid: title rows, rows whose value comes only
// from a dictionary, leaving the grid at its end, the check-and-colour convention,
// the help balloon (F1) and the help-text editor (F12).
#include "PassportFixture.h"

#include "core/HelpMsgEditFormUnit.h"
#include "core/appUtil.h"
#include "passport/sections/S11HEALFrameUnit.h"
#include "passport/sections/S11WELFFrameUnit.h"
#include "passport/sections/S12HEALFrameUnit.h"
#include "passport/sections/S2FrameUnit.h"
#include "passport/sections/S4_UNIVERSALFrameUnit.h"
#include "passport/sections/S5FrameUnit.h"
#include "passport/sections/S9FrameUnit.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

TEST(BalloonDurationTest, SeventyFiveMillisecondsPerCharacterWithinFiveAndThirtySeconds)
{
    // Each case pairs a text length with its expected milliseconds at 75 per character, held
    // between 5000 and 30000: 67 characters give 67 × 75 = 5025, 66 give 4950 and are raised to
    // 5000, 400 reach 30000 exactly and 500 (37500) are cut to it. In the NUL case below only the
    // 100 characters before the NUL count, giving 7500 instead of the 30000 that 401 would give.
    const struct {
        int length;
        int ms;
    } cases[] = {{0, 5000}, {10, 5000}, {66, 5000}, {67, 5025}, {100, 7500}, {399, 29925}, {400, 30000}, {500, 30000}};
    for (const auto& c : cases)
        EXPECT_EQ(TFRGridBaseFrame::BalloonDuration(QString(c.length, QLatin1Char('x'))), c.ms) << c.length;
    // The text counts up to its first NUL.
    EXPECT_EQ(TFRGridBaseFrame::BalloonDuration(QString(100, QLatin1Char('x')) + QChar(0) + QString(300, QLatin1Char('y'))), 7500);
}

// Counts the Alt strokes that reach a widget.
class AltCounter : public QObject {
public:
    // The dictionary-only test reads the count this filter keeps to see which typed keys the frame
    // answered with an Alt stroke to the view.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt)
            ++alts;
        // Returning false lets every event go on to the view, so counting does not change how the
        // grid reacts.
        return false;
    }
    int alts = 0;
};

// A section grid with a typing rule on its value column.
class RuledFrame : public TS12_HEALFrame {
public:
    // Takes the section's own layout, replaces its Rules with a single rule that ties POK_VAL to
    // IntegerRegex and IntegerFormatMsg, and sets the section up again with it. The post-rule test
    // relies on this: "abc" is stopped and "12" passes.
    explicit RuledFrame(QWidget* parent)
        : TS12_HEALFrame(parent)
    {
        SectionLayout layout = Layout();
        layout.Rules = {{QStringLiteral("POK_VAL"), &IntegerRegex, IntegerFormatMsg}};
        SetUpSection(layout);
    }
};

// Each test hosts its frames in one window owned by the fixture. The static
// ActivePassportFormFinder is saved in SetUp and restored in TearDown because the balloon tests
// replace it with lambdas that capture this fixture's window.
class GridCellsTest : public PassportFixture {
protected:
    void SetUp() override
    {
        PassportFixture::SetUp();
        finder = TFRGridBaseFrame::ActivePassportFormFinder;
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        new QVBoxLayout(window.get());
    }
    void TearDown() override
    {
        // Restored before the window goes, so no later test sees a finder that points at a
        // destroyed window.
        TFRGridBaseFrame::ActivePassportFormFinder = finder;
        // Frames made by show<F> have the window as parent, so resetting it destroys them as well.
        window.reset();
        PassportFixture::TearDown();
    }

    // The frame in the shown window, opened on a new passport, the grid focused.
    template <class F>
    F* show(int branch = 1)
    {
        // Parented to the window, which owns the frame from here on.
        auto* f = new F(window.get());
        window->layout()->addWidget(f);
        // Open loads the new passport of the given branch, and RefreshActionExecute fills the
        // grid. The window is then shown and made active before the view takes the focus, and
        // processEvents lets these events land before the test reads focus or editing state.
        f->Open(newPassport(branch));
        f->RefreshActionExecute();
        window->show();
        QApplication::setActiveWindow(window.get());
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
        return f;
    }

    // Sends only a KeyPress, synchronously, then processes events so that any reaction the frame
    // posts has happened before the caller checks. text is the typed character; navigation keys
    // leave it empty.
    static void key(QWidget* w, int k, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    std::function<QWidget*()> finder;
};

TEST_F(GridCellsTest, ATitleRowMakesTheGridReadOnlyUntilTheCursorLeavesIt)
{
    auto* f = show<TS4_UNIVERSALFrame>();
    ui::DataGridModel* model = f->DataGrid->model();
    EXPECT_FALSE(f->DataGrid->readOnly());
    // ORDR 1 is a title row on a new passport of this section, and the grid is read-only while the
    // cursor is on it.
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {1}));
    ASSERT_TRUE(f->IsTitleRow());
    EXPECT_TRUE(f->DataGrid->readOnly());
    EXPECT_FALSE(model->flags(model->index(f->Query->recNo(), 3)) & Qt::ItemIsEditable);
    // Leaving the title row clears the grid's read-only flag, yet the row reached here still
    // refuses editing on its own flags.
    f->Query->next();
    EXPECT_FALSE(f->DataGrid->readOnly());
    // The next row is a locked group row; an open member row takes typing.
    EXPECT_FALSE(model->flags(model->index(f->Query->recNo(), 3)) & Qt::ItemIsEditable);
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {4}));
    EXPECT_TRUE(model->flags(model->index(f->Query->recNo(), 3)) & Qt::ItemIsEditable);
}

TEST_F(GridCellsTest, ADictionaryOnlyRowSwallowsTypingAndAsksForItsEditor)
{
    auto* f = show<TS4_UNIVERSALFrame>();
    // An open member row made a dictionary-only row (cell type 5).
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {4}));
    const int pok = int(f->Query->field(QStringLiteral("POK_VERSION")).asInteger());
    // Makes every cell of this indicator type 5 with dictionary code 3. POKTYPEQuery is closed and
    // opened again so that the frame's cell-type lookups read the changed rows.
    exec(QStringLiteral("update tbl_table_cells set \"TYPE\" = 5, sprav_code = 3 where pok_version = %1").arg(pok));
    Data->POKTYPEQuery->close();
    Data->POKTYPEQuery->open();
    QWidget* view = f->DataGrid->view();
    AltCounter counter;
    view->installEventFilter(&counter);

    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {4}));
    ASSERT_TRUE(f->IsDictionaryRow());
    const int column = f->GetFirstValueColumn();
    f->DataGrid->setSelectedColumn(column);
    // Typing a character on a dictionary-only row opens no editor; the frame answers with one Alt
    // stroke to the view instead.
    key(view, Qt::Key_5, QStringLiteral("5"));
    EXPECT_FALSE(f->DataGrid->editing());
    EXPECT_EQ(counter.alts, 1);
    // Left counts as a typed key here: the selected column stays and a second Alt arrives.
    key(view, Qt::Key_Left); // swallowed like a character
    EXPECT_EQ(f->DataGrid->selectedColumn(), column);
    EXPECT_EQ(counter.alts, 2);
    // Down is not swallowed: the record moves off ORDR 4 and the Alt count stays at 2.
    key(view, Qt::Key_Down); // moves
    EXPECT_NE(f->Query->field(QStringLiteral("ORDR")).asInteger(), 4);
    EXPECT_EQ(counter.alts, 2);

    // A row that takes a number: typing opens the cell's editor.
    ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {7}));
    ASSERT_FALSE(f->IsDictionaryRow());
    ASSERT_TRUE(f->CellEditable(f->Query->recNo(), column));
    f->DataGrid->setSelectedColumn(column);
    key(view, Qt::Key_5, QStringLiteral("5"));
    EXPECT_TRUE(f->DataGrid->editing());
    // Detached while the local counter and the view both still exist.
    view->removeEventFilter(&counter);
}

TEST_F(GridCellsTest, ADictionaryOnlyRowRefusesATypedTextThatIsNoKey)
{
    // One passport serves both the probe frame, which only finds an indicator, and the frame under
    // test, which is opened after the cell types change.
    const int passport = newPassport(3);
    TS11_WELFFrame probe;
    probe.Open(passport);
    probe.Query->first();
    // A row without a typing check of its own (the section checks NUM_ROW 02 while typing).
    while (probe.IsTitleRow() || probe.Query->field(QStringLiteral("NUM_ROW")).asString() == QLatin1String("02"))
        probe.Query->next();
    // The indicator of the first row that is neither a title row nor NUM_ROW 02, so the only check
    // on typing in that row is the dictionary one.
    const int pok = int(probe.Query->field(QStringLiteral("POK_VERSION")).asInteger());
    exec(QStringLiteral("update tbl_table_cells set \"TYPE\" = 5, sprav_code = 3 where pok_version = %1").arg(pok));
    Data->POKTYPEQuery->close();
    Data->POKTYPEQuery->open();

    // Opened after POKTYPEQuery was reopened, so this frame sees the row as dictionary-only.
    TS11_WELFFrame f;
    f.Open(passport);
    f.RefreshActionExecute();
    ASSERT_TRUE(f.Query->locate(QStringLiteral("POK_VERSION"), {pok}));
    const int row = f.Query->recNo();
    ui::DataGridModel* model = f.DataGrid->model();
    // setData on the model is the path a typed value takes. "abc" is refused with one error
    // message and POK_VAL stays null.
    model->setData(model->index(row, 3), QStringLiteral("abc"), Qt::EditRole);
    ASSERT_EQ(ui::DialogSeam::history().size(), 1);
    EXPECT_EQ(ui::DialogSeam::history()[0].text, QStringLiteral("В данной строке допускаются только значения выбраные из справочника!"));
    EXPECT_EQ(ui::DialogSeam::history()[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(ui::DialogSeam::history()[0].icon, ui::MsgIcon::Error);
    EXPECT_TRUE(f.Query->field(QStringLiteral("POK_VAL")).isNull());
    // A refused text never replaces the key stored before.
    model->setData(model->index(row, 3), QStringLiteral("1"), Qt::EditRole);
    // Cleared so that the next count holds only the message of the next refusal.
    ui::DialogSeam::clearHistory();
    model->setData(model->index(row, 3), QStringLiteral("abc"), Qt::EditRole);
    EXPECT_EQ(ui::DialogSeam::history().size(), 1);
    EXPECT_EQ(f.Query->field(QStringLiteral("POK_VAL")).asString(), QStringLiteral("1"));
    ui::DialogSeam::clearHistory();
    // A numeric text, 12, is stored as typed.
    model->setData(model->index(row, 3), QStringLiteral("12"), Qt::EditRole);
    EXPECT_EQ(f.Query->field(QStringLiteral("POK_VAL")).asString(), QStringLiteral("12"));

    // Another row takes any text.
    int other = 0;
    // The empty loop body is deliberate: the condition walks to the first row that is not a title
    // row, not dictionary-only and not NUM_ROW 02.
    for (f.Query->first();
         f.IsTitleRow() || f.IsDictionaryRow() || f.Query->field(QStringLiteral("NUM_ROW")).asString() == QLatin1String("02");
         f.Query->next())
        ;
    other = f.Query->recNo();
    model->setData(model->index(other, 3), QStringLiteral("abc"), Qt::EditRole);
    EXPECT_EQ(f.Query->field(QStringLiteral("POK_VAL")).asString(), QStringLiteral("abc"));
    // History was cleared after the second refusal, so its being empty also shows that neither the
    // "12" nor this "abc" raised a message.
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
}

TEST_F(GridCellsTest, TheCellTypeIsTheFirstInTheOrderOfIndicatorAndType)
{
    // An indicator with a dictionary cell and a number cell (another table's column).
    exec(QStringLiteral("insert into tbl_table_cells (cell_version, pok_version, column_version, \"TYPE\") "
                        "select 99101, 99100, min(column_ver), 5 from tbl_table_columns"));
    exec(QStringLiteral("insert into tbl_table_cells (cell_version, pok_version, column_version, \"TYPE\") "
                        "select 99102, 99100, max(column_ver), 2 from tbl_table_columns"));
    Data->POKTYPEQuery->close();
    Data->POKTYPEQuery->open();
    // Of the two cells of 99100, the one ordered first by type (2 before 5) decides, so the result
    // is 2. An indicator with no cells, such as 99999, gives 0.
    EXPECT_EQ(TFRGridBaseFrame::CellType(99100), 2);
    EXPECT_EQ(TFRGridBaseFrame::CellType(7372), 5); // section 1, row 0: yes/no
    EXPECT_EQ(TFRGridBaseFrame::CellType(99999), 0);
}

TEST_F(GridCellsTest, TabOrEnterInTheLastCellLeavesTheGridForThePageControl)
{
    // The frame sits on a tab page so that there is a page control for the focus to move to when
    // it leaves the grid.
    auto* tabs = new QTabWidget(window.get());
    window->layout()->addWidget(tabs);
    auto* page = new QWidget;
    new QVBoxLayout(page);
    tabs->addTab(page, QStringLiteral("Раздел 12"));
    auto* f = new TS12_HEALFrame(page);
    page->layout()->addWidget(f);
    f->Open(newPassport(1));
    f->RefreshActionExecute();
    window->show();
    QApplication::setActiveWindow(window.get());
    QWidget* view = f->DataGrid->view();

    // Not at the end: the grid keeps the focus.
    view->setFocus();
    // First record with column 3 selected: Tab is not in the last cell, so the focus stays within
    // the grid.
    f->Query->first();
    f->DataGrid->setSelectedColumn(3);
    key(view, Qt::Key_Tab);
    EXPECT_TRUE(f->DataGrid->isAncestorOf(QApplication::focusWidget()));

    for (int k : {Qt::Key_Tab, Qt::Key_Return}) {
        view->setFocus();
        f->Query->last();
        f->DataGrid->setSelectedColumn(3);
        // Checked before the key, so a pass below means the key itself moved the focus out.
        ASSERT_TRUE(f->DataGrid->isAncestorOf(QApplication::focusWidget()));
        key(view, k);
        QWidget* now = QApplication::focusWidget();
        // Both Tab and Return on the last record put the focus on the tab widget or one of its
        // children, outside the frame.
        EXPECT_TRUE(now == tabs || tabs->isAncestorOf(now)) << k;
        EXPECT_FALSE(f->isAncestorOf(now)) << k;
    }
}

// Qt's complaints about an editor handed to a view that does not hold it.
QStringList g_editorWarnings;
// Installed as the message handler, it replaces Qt's default output: lines with this text are
// collected and all other messages are dropped until the handler is reset.
void collectEditorWarnings(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.contains(QLatin1String("an editor that does not belong to this view")))
        g_editorWarnings << text;
}

// A cell editor of a grid with frozen columns, and one in the last cell of a list
// whose Enter or Tab leaves the grid: the typed value is stored, and no view is
// told of an editor it does not hold.
TEST_F(GridCellsTest, AnEditedCellIsHandedOverToItsOwnViewOnly)
{
    auto* tabs = new QTabWidget(window.get());
    window->layout()->addWidget(tabs);
    const struct {
        const char* name;
        std::function<TFRGridBaseFrame*(QWidget* page)> make;
        // The first three cases edit a grid with frozen columns and expect the focus to stay; the
        // last two edit the last cell of a list and expect the focus to leave the frame.
        bool lastRow; // else the first row that takes typing
        int key;
        bool leaves;  // the focus leaves the frame
    } cases[] = {
        {"frozen columns, Enter", [](QWidget* p) { return new TS9Frame(p); }, false, Qt::Key_Return, false},
        {"frozen columns, Tab", [](QWidget* p) { return new TS9Frame(p); }, false, Qt::Key_Tab, false},
        {"frozen columns, Down", [](QWidget* p) { return new TS9Frame(p); }, false, Qt::Key_Down, false},
        {"last cell, Enter", [](QWidget* p) { return new TS12_HEALFrame(p); }, true, Qt::Key_Return, true},
        {"last cell, Tab", [](QWidget* p) { return new TS12_HEALFrame(p); }, true, Qt::Key_Tab, true},
    };
    // Uninstalled by passing nullptr once all cases have run, which puts back Qt's default
    // handler.
    qInstallMessageHandler(collectEditorWarnings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_editorWarnings.clear();
        // Each case gets a fresh page, made current so that its frame is visible when it is
        // edited.
        auto* page = new QWidget;
        new QVBoxLayout(page);
        tabs->addTab(page, QString::fromUtf8(c.name));
        tabs->setCurrentWidget(page);
        TFRGridBaseFrame* f = c.make(page);
        page->layout()->addWidget(f);
        f->Open(newPassport(1));
        f->RefreshActionExecute();
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        const int column = f->GetFirstValueColumn();
        ui::DataGridModel* m = f->DataGrid->model();
        // The model is indexed by view row, so each record number is mapped through viewRow before
        // its flags are read. The scan stops at the first record whose value column is editable.
        if (c.lastRow)
            f->Query->last();
        else
            for (f->Query->first(); !f->Query->eof(); f->Query->next())
                if (m->flags(m->index(m->viewRow(f->Query->recNo()), column)) & Qt::ItemIsEditable)
                    break;
        // Also fails if the scan ran to eof without finding an editable cell.
        ASSERT_TRUE(m->flags(m->index(m->viewRow(f->Query->recNo()), column)) & Qt::ItemIsEditable);
        const int row = f->Query->recNo();
        f->DataGrid->setSelectedColumn(column);
        f->DataGrid->view()->setFocus();
        // editCurrentCell opens the cell's editor, and the editor takes the focus, so the focused
        // QLineEdit is that editor.
        f->DataGrid->editCurrentCell();
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("5"));
        key(edit, c.key);
        EXPECT_FALSE(f->DataGrid->editing());
        EXPECT_EQ(f->isAncestorOf(QApplication::focusWidget()), !c.leaves);
        // Reads the record by row number rather than from the current record, because Down and
        // Enter may have moved the cursor. The value must be 5 whether or not the focus left.
        EXPECT_EQ(f->Query->rowValue(row, f->Query->field(f->DataGrid->column(column).field).index()).toDouble(), 5.0);
        // Joined into one string so that a failure prints every collected warning.
        EXPECT_EQ(g_editorWarnings.join(QLatin1Char('\n')).toStdString(), "");
    }
    qInstallMessageHandler(nullptr);
}

TEST_F(GridCellsTest, TheFramesShortcutsWinOverTheWindowsInsideTheFrame)
{
    // The passport window has a Ctrl+S of its own.
    auto* windowSave = new QAction(window.get());
    // The window's own Ctrl+S, which must not fire while the frame's grid has the focus.
    windowSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    window->addAction(windowSave);
    int windowSaves = 0;
    QObject::connect(windowSave, &QAction::triggered, [&] { ++windowSaves; });

    auto* f = show<TS12_HEALFrame>();
    // A pending edit on record 3 gives the frame's save something to write.
    f->Query->setRecNo(3);
    f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("31"));
    QWidget* view = f->DataGrid->view();
    // A ShortcutOverride starts ignored. The view accepting it claims Ctrl+S, so Qt delivers the
    // key as a press to the view instead of triggering the window's action.
    QKeyEvent claim(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    claim.ignore();
    QApplication::sendEvent(view, &claim);
    EXPECT_TRUE(claim.isAccepted());
    // The press saves through the section: the window action never fires, the transaction is
    // closed, the cursor stays on record 3 and one S12_HEAL row holds 31.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_EQ(windowSaves, 0);
    EXPECT_FALSE(f->UpdTran->active()); // saved by the section
    EXPECT_EQ(f->Query->recNo(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from S12_HEAL where pok_val = '31'")), 1);

    // A key the frame has no command for is left to the window.
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_S, Qt::AltModifier);
    other.ignore();
    QApplication::sendEvent(view, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(GridCellsTest, APostStoppedByARuleNamesTheCellAndPaintsItRed)
{
    auto* f = show<RuledFrame>();
    // Skips title rows so the post reaches the rule on an ordinary row.
    f->Query->first();
    while (f->IsTitleRow())
        f->Query->next();
    f->DataGrid->setSelectedColumn(1);
    f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("abc"));
    // The rule stops the post with db::SilentAbort after its one message, and the record stays in
    // Edit for correction.
    EXPECT_THROW(f->Query->post(), db::SilentAbort);
    ASSERT_EQ(ui::DialogSeam::history().size(), 1);
    EXPECT_EQ(ui::DialogSeam::history()[0].text, IntegerFormatMsg);
    EXPECT_EQ(ui::DialogSeam::history()[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(ui::DialogSeam::history()[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(f->Query->state(), db::DataState::Edit);
    EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("POK_VAL"));

    // The same cell parameters the grid would request for column 3 of the current record.
    ui::CellParams params;
    params.grid = f->DataGrid;
    params.row = f->Query->recNo();
    params.column = 3;
    params.font = f->DataGrid->font();
    f->DataGridGetCellParams(params);
    EXPECT_TRUE(params.font.bold());
    EXPECT_EQ(params.foreground, QColor(255, 0, 0));

    f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("12"));
    EXPECT_NO_THROW(f->Query->post());
    // Reset to the grid's font because the previous call set it bold, and that would otherwise
    // carry over into this check.
    params.font = f->DataGrid->font();
    f->DataGridGetCellParams(params);
    EXPECT_FALSE(params.font.bold());
    EXPECT_NE(params.foreground, QColor(255, 0, 0));
}

TEST_F(GridCellsTest, TheHelpBalloonShowsTheCellsTextOrItsColumnCaption)
{
    auto* f = show<TS12_HEALFrame>();
    TFRGridBaseFrame::ActivePassportFormFinder = [this] { return window.get(); };
    f->Query->setRecNo(1);
    const int table = int(f->Query->field(QStringLiteral("TABLE_VERSION")).asInteger());
    const int pok = int(f->Query->field(QStringLiteral("POK_VERSION")).asInteger());
    // 100 characters, so the balloon lasts 100 × 75 = 7500 ms.
    const QString text = QString(100, QLatin1Char('s'));
    // Links the help text to this record's table and indicator for the POK_VAL column only.
    exec(QStringLiteral("insert into tbl_helpmsg (msg_id, msg) values (1, '%1')").arg(text));
    exec(QStringLiteral("insert into tbl_helpmsg_coord (table_version, pok_version, col_name, msg_id) values (%1, %2, 'POK_VAL', 1)")
             .arg(table)
             .arg(pok));

    // Column 3 (POK_VAL) shows its linked text for 7500 ms. Columns 2 and 1 have no linked text
    // and show their column captions, which are short enough for the 5000 ms floor.
    const struct {
        int column;
        QString text;
        int ms;
    } cases[] = {
        {3, text, 7500},
        {2, QStringLiteral("Номер строки"), 5000},
        {1, QStringLiteral("Наименование показателя"), 5000},
    };
    for (const auto& c : cases) {
        f->DataGrid->setSelectedColumn(c.column);
        f->DataGrid->view()->setFocus();
        f->HelpActionExecute();
        EXPECT_TRUE(f->BalloonHint->Visible()) << c.column;
        EXPECT_EQ(f->BalloonHint->LastText(), c.text) << c.column;
        EXPECT_EQ(f->BalloonHint->LastDuration(), c.ms) << c.column;
    }
    // Moving to another row hides it.
    f->Query->next();
    EXPECT_FALSE(f->BalloonHint->Visible());

    // Nothing without a passport window or without the grid's focus.
    TFRGridBaseFrame::ActivePassportFormFinder = [] { return static_cast<QWidget*>(nullptr); };
    f->HelpActionExecute();
    EXPECT_FALSE(f->BalloonHint->Visible());
    TFRGridBaseFrame::ActivePassportFormFinder = [this] { return window.get(); };
    // The focus goes from the grid to another widget and then to the window itself, so F1 finds
    // the grid unfocused.
    f->InfoPanel->setFocus();
    window->setFocus();
    f->HelpActionExecute();
    EXPECT_FALSE(f->BalloonHint->Visible());
}

TEST_F(GridCellsTest, AFrameGoesWhileItsGridHasTheFocusAndItsBalloonShows)
{
    auto* f = show<TS12_HEALFrame>();
    TFRGridBaseFrame::ActivePassportFormFinder = [this] { return window.get(); };
    f->Query->setRecNo(2);
    // A pending edit is left in place, so the frame is destroyed in the middle of editing.
    f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("8")); // a pending edit
    f->HelpActionExecute();
    ASSERT_TRUE(f->BalloonHint->Visible());
    delete f;
    QApplication::processEvents();
    // Once the frame is deleted and events have run, no balloon window is left under the passport
    // window.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("BalloonHintWindow")), nullptr);
}

TEST_F(GridCellsTest, F12OpensTheHelpTextEditorOnTheFocusedCell)
{
    auto* f = show<TS12_HEALFrame>();
    f->Query->setRecNo(2);
    const int table = int(f->Query->field(QStringLiteral("TABLE_VERSION")).asInteger());
    const int pok = int(f->Query->field(QStringLiteral("POK_VERSION")).asInteger());
    // Message 5 is linked to NUM_ROW of record 2's table and indicator.
    exec(QStringLiteral("insert into tbl_helpmsg (msg_id, msg) values (5, 'Подсказка')"));
    exec(QStringLiteral("insert into tbl_helpmsg_coord (table_version, pok_version, col_name, msg_id) values (%1, %2, 'NUM_ROW', 5)")
             .arg(table)
             .arg(pok));
    // Column 2 is NUM_ROW, the column the help text is linked to.
    f->DataGrid->setSelectedColumn(2);
    QStringList seen;
    // Stands in for running the dialog: it records the form's table, indicator, column, memo text
    // and whether the frame is the form's parent, and answers Cancel.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        auto* form = qobject_cast<THelpMsgEditForm*>(d);
        if (form)
            seen << QString::number(form->TableVersion) << QString::number(form->PokVersion) << form->ColName
                 << form->HelpMemo->toPlainText() << (form->parent() == f ? "owned" : "other");
        return int(ui::mrCancel);
    });
    f->EditHepMsgActionExecute();
    EXPECT_EQ(seen, (QStringList{QString::number(table), QString::number(pok), "NUM_ROW", "Подсказка", "owned"}));
}

TEST_F(GridCellsTest, OneWrongValueShowsItsMessageOnce)
{
    // Resets the dialog history and answers every message with Ok, so that each handover counts
    // only its own messages.
    const auto answerOk = [] {
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    };
    // A wrong text typed into an open cell editor, then the key or command that hands it over.
    const struct {
        const char* name;
        std::function<TFRGridBaseFrame*()> open;
        int ordr;
        const char* field;
        const char* typed;
        bool calculate; // false: Enter in the editor
        // An empty message means only the single message and the null field are checked.
        QString message; // empty: the grid's own message
    } cases[] = {
        {"capacity, Enter", [this] { return show<TS2Frame>(4); }, 0, "POK_PLAN", "7b", false, Decimal2FormatMsg},
        {"wage fund without a rule, Enter", [this] { return show<TS4_UNIVERSALFrame>(1); }, 7, "WAGE_FUND_ALL", "7b", false, {}},
        {"spending, Calculate", [this] { return show<TS5Frame>(1); }, 4, "SPEND_RF", "12,55", true, TS5Frame::FormatMsg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Owned per iteration, so each case's frame is deleted before the next case opens its own.
        std::unique_ptr<TFRGridBaseFrame> f(c.open());
        ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {c.ordr}));
        f->DataGrid->setSelectedField(QLatin1String(c.field));
        f->DataGrid->view()->setFocus();
        f->DataGrid->editCurrentCell();
        QApplication::processEvents();
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(c.typed));
        // Called after the text is in the editor and before the handover, so the history holds
        // only what the handover raised.
        answerOk();
        if (c.calculate)
            f->CalcAction->trigger();
        else
            key(edit, Qt::Key_Return, QStringLiteral("\r"));
        QApplication::processEvents();
        ASSERT_EQ(ui::DialogSeam::history().size(), 1);
        if (!c.message.isEmpty())
            EXPECT_EQ(ui::DialogSeam::history()[0].text, c.message);
        // The wrong text never reaches the record: the field stays null.
        EXPECT_TRUE(f->Query->field(QLatin1String(c.field)).isNull());
    }

    // A wrong value already in the row (no editor open), then Calculate: one message
    // as well, and the row keeps the value for correction.
    std::unique_ptr<TFRGridBaseFrame> s5(show<TS5Frame>(1));
    ASSERT_TRUE(s5->Query->locate(QStringLiteral("ORDR"), {5}));
    s5->Query->edit();
    s5->Query->field(QStringLiteral("SPEND_RB")).setAsString(QStringLiteral("1,25"));
    answerOk();
    s5->CalcAction->trigger();
    QApplication::processEvents();
    ASSERT_EQ(ui::DialogSeam::history().size(), 1);
    EXPECT_EQ(ui::DialogSeam::history()[0].text, TS5Frame::FormatMsg);
    // The record stays in Edit, so the wrong value is still there to be corrected.
    EXPECT_EQ(s5->Query->state(), db::DataState::Edit);
}
} // namespace
