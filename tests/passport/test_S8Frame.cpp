// The buildings section's cells on a building of a new passport: the editor of
// every row, the typing of the plain editor, the checks and colours by indicator,
// the year editor, the display texts of the dictionary rows and the exchange
// value of the year rows.
#include "PassportFixture.h"

#include "passport/PassportXml.h"
#include "passport/PassportXmlReader.h"
#include "passport/sections/S8FrameUnit.h"
#include "passport/sections/SectionFactory.h"

#include "core/appUtil.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/OptionalSpinEdit.h"
#include "platform/xml/XmlDocument.h"

#include <QComboBox>
#include <QLocale>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

using Editor = TS8Frame::Editor;

// EditorOfOrdr maps a row's ORDR to its editor kind. Rows listed here get their own kind, 16 to 24
// get YesNo, and every other ORDR gets Val. This includes the values outside the section, -1 and
// 40.
TEST(S8Rules, EditorOfEveryOrdr)
{
    const QMap<int, Editor> listed = {
        {1, Editor::BuildingType}, {2, Editor::OKOF},      {3, Editor::Year},         {4, Editor::Year},
        {6, Editor::TitleDeed},    {7, Editor::TitleKind}, {25, Editor::ResourceKind}, {26, Editor::ResourceKind},
        {27, Editor::YesNo},
    };
    for (int ordr = -1; ordr <= 40; ++ordr) {
        Editor expected = listed.value(ordr, Editor::Val);
        if (ordr >= 16 && ordr <= 24)
            expected = Editor::YesNo;
        EXPECT_EQ(TS8Frame::EditorOfOrdr(ordr), expected) << ordr;
    }
}

// ValEditTakes decides whether typing one more character onto the current text is accepted. The
// decision depends on the row's number.
TEST(S8Rules, TypingByRowNumber)
{
    const QVariant none;
    const struct {
        QVariant numRow;
        const char* text;
        const char* typed;
        // A null QVariant stands for a row with no number.
        bool takes;
    } cases[] = {
        {"01", "", "a", true}, // the first row takes any text
        {"01", "abc", "!", true},
        {"06", "12,3", "4", true}, // rows 6, 9 and 10: two fraction digits
        {"06", "12,34", "5", false},
        {"09", "1.2", "3", true},
        {"10", "7,", "0", true},
        {"05", "12,3", "4", false}, // other rows: one
        {"05", "12", ",", true},
        {"05", "12,", "5", true},
        {"05", "12,5", ",", false},
        {"11", "", "a", false},
        {"11", "", "-", false},
        {"11", "12", "\b", true},
        {"11", "12,34", "\b", true}, // Backspace always
        {"11", "", "\t", true},
        {"12", "123456789012345", "6", false}, // at most 15 digits
        {none, "1,", "2", true},               // no row number: one fraction digit
        {none, "1,2", "3", false},
        {"1", "", "x", false}, // only "01" is free
    };
    // Each case is one keystroke on given text, so the expected result names exactly which
    // character is accepted or refused.
    for (const auto& c : cases)
        EXPECT_EQ(TS8Frame::ValEditTakes(c.numRow, QString::fromUtf8(c.text), QString::fromUtf8(c.typed)), c.takes)
            << c.numRow.toString().toStdString() << " '" << c.text << "' + '" << c.typed << "'";
}

// A value is refused only when CheckOf returns a rule for the indicator and the value does not
// match its pattern. Indicators without a rule accept anything.
TEST(S8Rules, ChecksByIndicator)
{
    const struct {
        int pok;
        const char* value;
        const QString* message; // null: accepted
    } cases[] = {
        {11450, "12,34", nullptr},
        {11450, "12,345", &TS8Frame::Decimal2Message},
        {11462, "abc", &TS8Frame::Decimal2Message},
        {11466, "", nullptr},
        {11474, "12,3", nullptr},
        {11474, "12,34", &TS8Frame::Decimal1Message},
        {11478, "1.25", &TS8Frame::Decimal1Message},
        {11482, "-1", &TS8Frame::Decimal1Message},
        {11486, "100", nullptr},
        {11490, "1,55", &TS8Frame::Decimal1Message},
        {11470, "anything", nullptr}, // no check on this row
        {11430, "12,345", nullptr},
    };
    for (const auto& c : cases) {
        const ValueRule* rule = TS8Frame::CheckOf(c.pok);
        // A null rule never refuses, which covers 11470 and 11430.
        const bool refused = rule && !MatchesPattern(*rule->Pattern, QString::fromUtf8(c.value));
        EXPECT_EQ(refused, c.message != nullptr) << c.pok << " " << c.value;
        // The message is compared only when the value is refused.
        if (refused && c.message) {
            EXPECT_EQ(rule->Message, *c.message);
        }
    }
    // The exact texts are pinned, including the "\n\r" break, since they appear in the user's
    // message box.
    EXPECT_EQ(TS8Frame::Decimal2Message,
              QStringLiteral("Значение не соотвествует формату\n\rбеззнаковое число с 2 знаками после запятой"));
    EXPECT_EQ(TS8Frame::Decimal1Message,
              QStringLiteral("Значение не соотвествует формату\n\rбеззнаковое число с одним знаком после запятой"));
}

// ExportedValue gives the exchange text of a stored value. For indicators 11442 and 11446 it
// yields "01.01." and the year, taken from a full date or a bare four-digit year; "15.06.1990"
// gives "01.01.1990". A two-digit year, text or null gives an empty string. Other indicators pass
// as stored, with null giving an empty string.
TEST(S8Rules, ExchangeValueOfYearRows)
{
    const QVariant none;
    const struct {
        int pok;
        QVariant stored;
        const char* exported;
    } cases[] = {
        {11442, "15.06.1990", "01.01.1990"},
        {11446, "01.01.2001", "01.01.2001"},
        {11442, "1985", "01.01.1985"},
        {11442, "85", ""},
        {11446, "abc", ""},
        {11442, none, ""},
        {11450, "15.06.1990", "15.06.1990"}, // other rows as stored
        {11450, "12,5", "12,5"},
        {11450, none, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TS8Frame::ExportedValue(c.pok, c.stored), QString::fromUtf8(c.exported)) << c.pok;
}

// Builds a passport with one building and shows the buildings section on it. Every message is
// collected instead of being shown.
class S8FrameTest : public PassportFixture {
protected:
    void SetUp() override
    {
        PassportFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(900, 900);
        new QVBoxLayout(window.get());
        // Records each message text and answers Ok, so tests can compare the exact messages
        // raised.
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
            messages << r.text;
            return int(ui::mrOk);
        });
    }
    void TearDown() override
    {
        window.reset();
        PassportFixture::TearDown();
    }

    // A passport with one building and its rows; the frame on it, shown, the grid focused.
    TS8Frame* open()
    {
        passport = newPassport(1);
        // Takes a new building key from the generator before inserting, so the rows below can
        // refer to it.
        building = rows("select gen_id(GEN_BULDINGS_ID, 1) from rdb$database").value(0).toLongLong();
        exec(QStringLiteral("insert into BUILDINGS (BUILDING_ID, PASSPORT_ID, BUILDING_NAME, ORDR) values (%1, %2, 'Корпус', 0)")
                 .arg(building)
                 .arg(passport));
        // Copies the section's row definitions for table version 11420 from TBL_POK into S8 for
        // this building. This gives the 29 rows EveryRowOpensItsEditor counts, with ORDR taken
        // from the definitions' order.
        exec(QStringLiteral("insert into S8 (S8_ID, PASSPORT_ID, BUILDING_ID, POK_NAME, NUM_ROW, ORDR, FIXED, POK_VERSION, "
                            "TABLE_VERSION) select gen_id(GEN_S8_ID, 1), %1, %2, p.NAME, p.STR_NUM, p.\"ORDER\", p.TITLE, "
                            "p.\"VERSION\", p.TABLE_VER from TBL_POK p where p.TABLE_VER = 11420")
                 .arg(passport)
                 .arg(building));
        auto* f = qobject_cast<TS8Frame*>(CreateSectionFrame(QStringLiteral("TS8Frame"), window.get()));
        EXPECT_TRUE(f);
        window->layout()->addWidget(f);
        f->Open(passport);
        f->RefreshActionExecute();
        window->show();
        QApplication::setActiveWindow(window.get());
        // The grid holds focus so that F2 and the editors' focus changes behave as for a user.
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
        return f;
    }
    // The value is inserted into the SQL as written, so callers pass a quoted literal or null.
    void set(int ordr, const QString& value)
    {
        exec(QStringLiteral("update S8 set POK_VAL = %1 where BUILDING_ID = %2 and ORDR = %3").arg(value).arg(building).arg(ordr));
    }
    QString stored(int ordr)
    {
        // coalesce turns null into "<null>", so a null cell and an empty string stay
        // distinguishable.
        return rows(QStringLiteral("select coalesce(POK_VAL, '<null>') from S8 where BUILDING_ID = %1 and ORDR = %2")
                        .arg(building)
                        .arg(ordr))
            .value(0);
    }
    static bool at(TS8Frame* f, int ordr) { return f->Query->locate(QStringLiteral("ORDR"), {ordr}); }
    static QString shown(TS8Frame* f, int ordr)
    {
        EXPECT_TRUE(at(f, ordr)) << ordr;
        // The display field the grid shows, as opposed to the stored POK_VAL.
        return f->Query->field(QStringLiteral("POK_VAL_CALC")).asString();
    }
    static void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents();
    }
    // The row's editor opened with F2 on the value column.
    static QWidget* openEditor(TS8Frame* f, int ordr)
    {
        EXPECT_TRUE(at(f, ordr));
        f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
        key(f->DataGrid->view(), Qt::Key_F2);
        return f->CellEditors->visibleEditor();
    }
    // Leaves an editor: the focus goes to the building's grid.
    static void leave(TS8Frame* f)
    {
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QStringList messages;
    int passport = 0;
    qlonglong building = 0;
};

TEST_F(S8FrameTest, EveryRowOpensItsEditor)
{
    TS8Frame* f = open();
    ASSERT_EQ(f->Query->recordCount(), 29);
    for (int ordr = 0; ordr < 29; ++ordr) {
        QWidget* editor = openEditor(f, ordr);
        // The shown editor is the one EditorOfOrdr names for the row, and it holds focus, either
        // itself or through an inner widget.
        EXPECT_EQ(editor, f->EditorWidget(TS8Frame::EditorOfOrdr(ordr))) << ordr;
        if (editor) {
            EXPECT_TRUE(editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget())) << ordr;
        }
        leave(f);
    }
    // The drop-down row counts and the OKOF drop-down's two titled columns.
    EXPECT_EQ(f->YesNoLookup->comboBox()->maxVisibleItems(), 2);
    EXPECT_EQ(f->BuildingTypeLookup->comboBox()->maxVisibleItems(), 4);
    EXPECT_EQ(f->OKOFLookup->comboBox()->maxVisibleItems(), 15);
    EXPECT_EQ(f->TitleDeedLookup->comboBox()->maxVisibleItems(), 10);
    EXPECT_EQ(f->ResourceKindLookup->comboBox()->maxVisibleItems(), 11);
    auto* tree = qobject_cast<QTreeView*>(f->OKOFLookup->comboBox()->view());
    ASSERT_TRUE(tree);
    auto* model = f->OKOFLookup->comboBox()->model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Код"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
    EXPECT_EQ(tree->header()->sectionSize(1), 70);
    EXPECT_TRUE(tree->isSortingEnabled());
    // The header is resized past the limit to show that the code column is clamped.
    tree->header()->resizeSection(1, 200); // the code column stays within 70 to 75
    EXPECT_EQ(tree->header()->sectionSize(1), 75);
}

// Keys are typed one by one through key events, so each passes the ValEditTakes filter and refused
// characters are dropped.
TEST_F(S8FrameTest, ValEditTypingFollowsTheRowNumber)
{
    TS8Frame* f = open();
    const struct {
        int ordr;
        const char* keys;
        const char* text;
    } cases[] = {
        {0, "Школа №1", "Школа №1"},
        {5, "12,345x", "12,34"}, // row 06: two fraction digits
        {9, "7.891", "7.89"},    // row 10
        {10, "3,25a", "3,2"},    // row 11: one
        {11, "100,55", "100,5"},
    };
    for (const auto& c : cases) {
        auto* edit = qobject_cast<QLineEdit*>(openEditor(f, c.ordr));
        ASSERT_EQ(edit, static_cast<QLineEdit*>(f->ValEdit)) << c.ordr;
        for (const QChar ch : QString::fromUtf8(c.keys))
            key(edit, 0, Qt::NoModifier, QString(ch));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << c.ordr;
        leave(f);
    }
}

// Posting a value that fails its indicator's check throws SilentAbort after exactly one message.
// The selection moves to the row number column and the row stays in edit state.
TEST_F(S8FrameTest, NumberChecksRefuseThePostWithTheRowNumberSelected)
{
    TS8Frame* f = open();
    const struct {
        int ordr;
        const char* value;
        const QString* message;
    } cases[] = {
        {5, "12,345", &TS8Frame::Decimal2Message},  // 11450
        {11, "12,34", &TS8Frame::Decimal1Message},  // 11474
        {15, "1,55", &TS8Frame::Decimal1Message},   // 11490
        {5, "12,34", nullptr},
        {11, "12,3", nullptr},
        {10, "12,345", nullptr}, // 11470: no check
    };
    for (const auto& c : cases) {
        messages.clear();
        ASSERT_TRUE(at(f, c.ordr));
        f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        f->Query->edit();
        f->Query->field(QStringLiteral("POK_VAL")).setValue(QString::fromUtf8(c.value));
        if (c.message) {
            EXPECT_THROW(f->Query->post(), db::SilentAbort) << c.ordr;
            EXPECT_EQ(messages, QStringList{*c.message});
            EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("NUM_ROW"));
            EXPECT_NE(f->Query->state(), db::DataState::Browse); // the row stays in edit state
            // The cancel returns the dataset to browse state so the next case starts clean.
            f->Query->cancel();
        } else {
            f->Query->post();
            f->SaveData();
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(stored(c.ordr), QString::fromUtf8(c.value));
        }
    }
}

// Saving a year row (ORDR 3 or 4) keeps a full date and turns a bare four-digit year into "01.01."
// and the year. Anything else becomes null, including "1985 " with a trailing space. All of this
// happens without a message.
TEST_F(S8FrameTest, YearRowsAreNormalisedWithoutAMessage)
{
    TS8Frame* f = open();
    const struct {
        const char* value; // null: null
        const char* kept;
    } cases[] = {
        {"15.06.1990", "15.06.1990"},
        {"1985", "01.01.1985"},
        {"85", "<null>"},
        {"abc", "<null>"},
        {"", "<null>"},
        {"1985 ", "<null>"},
    };
    for (int ordr : {3, 4})
        for (const auto& c : cases) {
            ASSERT_TRUE(at(f, ordr));
            f->Query->edit();
            f->Query->field(QStringLiteral("POK_VAL")).setValue(QString::fromUtf8(c.value));
            f->Query->post();
            f->SaveData();
            EXPECT_EQ(stored(ordr), QString::fromUtf8(c.kept)) << ordr << " " << c.value;
        }
    EXPECT_TRUE(messages.isEmpty());
}

// The year editor shows only the year of a stored date, or a stored bare year. It shows nothing
// for unreadable text. Leaving it untouched writes nothing back. Typed years 1300, 850 and 10000
// over 2000 leave the cell null. Stepping from 1990 stores "01.01.1991".
TEST_F(S8FrameTest, YearEditor)
{
    TS8Frame* f = open();
    const QString thisYear = QStringLiteral("01.01.%1").arg(QDate::currentDate().year());
    const struct {
        const char* before; // SQL literal
        const char* shows;
        const char* typed;  // null: untouched; "+": one step up
        const char* after;
    } cases[] = {
        {"null", "", "1985", "01.01.1985"},
        {"'01.01.2000'", "2000", "1300", "<null>"},
        {"'01.01.2000'", "2000", "850", "<null>"},
        {"'01.01.2000'", "2000", "10000", "<null>"},
        {"null", "", nullptr, "<null>"},               // entered and left: nothing stored
        {"'1985'", "1985", nullptr, "1985"},           // a stored bare year: shown, left as it is
        {"'15.06.1990'", "1990", nullptr, "15.06.1990"}, // untouched: the date is not rewritten
        {"'15.06.1990'", "1990", "+", "01.01.1991"},
        {"'12,5'", "", nullptr, "12,5"},               // nothing readable shows nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + (c.typed ? c.typed : "untouched"));
        set(3, QString::fromUtf8(c.before));
        // The frame is refreshed so it reads the value just set in the database.
        f->RefreshActionExecute();
        auto* year = qobject_cast<ui::OptionalSpinEdit*>(openEditor(f, 3));
        ASSERT_EQ(year, f->YearEdit);
        EXPECT_EQ(year->textValue(), QString::fromUtf8(c.shows));
        if (c.typed && QByteArray(c.typed) == "+") {
            year->stepBy(1);
        } else if (c.typed) {
            // Selecting all first makes the typed digits replace the shown year.
            year->edit()->selectAll();
            for (const QChar ch : QString::fromUtf8(c.typed))
                key(year->edit(), 0, Qt::NoModifier, QString(ch));
        }
        // Moving focus back to the grid ends the edit and commits the editor's value.
        leave(f);
        f->SaveData();
        EXPECT_EQ(stored(3), QString::fromUtf8(c.after));
    }
    // Spinning an empty editor starts at the current year.
    set(4, "null");
    f->RefreshActionExecute();
    auto* year = qobject_cast<ui::OptionalSpinEdit*>(openEditor(f, 4));
    ASSERT_TRUE(year);
    year->stepBy(1);
    EXPECT_EQ(year->textValue(), QString::number(QDate::currentDate().year()));
    // Enter completes it and the grid moves on.
    key(year->edit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(f->DataGrid->view()->hasFocus());
    f->SaveData();
    EXPECT_EQ(stored(4), thisYear);
}

// DataGridGetCellParams paints a year row's value red and bold when it is not a valid full date,
// for example the bare "1985" or the impossible "32.01.1990". Number rows keep the default colour
// even for text.
TEST_F(S8FrameTest, YearRowsColour)
{
    TS8Frame* f = open();
    const int column = f->DataGrid->columnIndex(QStringLiteral("POK_VAL_CALC"));
    const struct {
        int ordr;
        const char* value;
        bool red;
    } cases[] = {
        {3, "'01.01.1985'", false},
        {4, "'15.06.1990'", false},
        {3, "'1985'", true},
        {4, "'32.01.1990'", true},
        {3, "null", true}, // an empty cell paints nothing either way
        {5, "'abc'", false}, // the number rows are not coloured
    };
    for (const auto& c : cases) {
        set(c.ordr, QString::fromUtf8(c.value));
        f->RefreshActionExecute();
        ASSERT_TRUE(at(f, c.ordr));
        // The cell parameters are filled as the grid would fill them for that row and column
        // before asking the frame.
        ui::CellParams params;
        params.grid = f->DataGrid;
        params.row = f->Query->recNo();
        params.column = column;
        params.font = f->DataGrid->font();
        f->DataGridGetCellParams(params);
        EXPECT_EQ(params.font.bold(), c.red) << c.ordr << " " << c.value;
        EXPECT_EQ(params.foreground == QColor(255, 0, 0), c.red) << c.ordr << " " << c.value;
    }
}

// Dictionary rows show the name for their stored key, an unknown key or a non-key shows nothing,
// and number rows show a decimal comma. The default locale is restored at the end because it is
// process-wide.
TEST_F(S8FrameTest, DisplayTextsByDictionary)
{
    // As a Russian user reads them: numbers with a decimal comma, however stored.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian));
    TS8Frame* f = open();
    // The first OKOF entry by ID is used, so the case does not depend on a fixed code.
    const QString okofId = rows("select first 1 ID from TBL_OKOF order by ID").value(0);
    const QString okofName = rows("select first 1 NAME from TBL_OKOF order by ID").value(0);
    const struct {
        int ordr;
        QString value;
        QString text;
    } cases[] = {
        {0, QStringLiteral("Школа"), QStringLiteral("Школа")},                    // no code: as stored
        {1, QStringLiteral("2"), QStringLiteral("Встроенное помещение")},          // 7 building types
        {2, okofId, okofName},                                                     // 20 OKOF
        {6, QStringLiteral("2"), QStringLiteral("Договор аренды")},                // 5 title deeds
        {7, QStringLiteral("6"), QStringLiteral("Собственность")},                 // 6 kinds of title
        {16, QStringLiteral("0"), QStringLiteral("Нет")},                          // 3 yes/no
        {17, QStringLiteral("1"), QStringLiteral("Да")},
        {25, QStringLiteral("2"), QStringLiteral("Теплоснабжение")},               // 8 resource kinds
        {26, QStringLiteral("999"), QString()},                                    // an unknown key
        {27, QStringLiteral("Да"), QString()},                                     // no key at all
        {5, QStringLiteral("12,5"), QStringLiteral("12,5")},
        {8, QStringLiteral("7.25"), QStringLiteral("7,25")},
    };
    // All rows are set before one refresh, so every display text is computed from the same read.
    for (const auto& c : cases)
        set(c.ordr, "'" + c.value + "'");
    f->RefreshActionExecute();
    for (const auto& c : cases)
        EXPECT_EQ(shown(f, c.ordr), c.text) << c.ordr;
    QLocale::setDefault(before);
}

// ImportXml stores values through the same checks as typing. A year becomes "01.01.1990". A value
// that fails the check is not stored and raises no message. An OKOF code is stored as given.
TEST_F(S8FrameTest, ImportedValuesPassTheChecks)
{
    TS8Frame* f = open();
    const struct {
        int pok;
        int ordr;
        const char* value;
        const char* kept;
    } cases[] = {
        {11442, 3, "1990", "01.01.1990"},
        {11446, 4, "15.06.1990", "15.06.1990"},
        {11442, 3, "abc", "<null>"},
        {11474, 11, "12,34", "<null>"}, // refused: not stored, no message
        {11474, 11, "12,3", "12,3"},
        {11438, 2, "114521101", "114521101"},
    };
    for (const auto& c : cases) {
        f->ImportXml(QString::fromUtf8(c.value), 11420, c.pok, 0, 0, QString(), QStringLiteral("Корпус"), 0);
        f->SaveData();
        EXPECT_EQ(stored(c.ordr), QString::fromUtf8(c.kept)) << c.pok << " " << c.value;
    }
    EXPECT_TRUE(messages.isEmpty());
    // The refused value is written to the log instead of being shown.
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("12,34")));
}

TEST_F(S8FrameTest, LookupStoresTheChosenKey)
{
    TS8Frame* f = open();
    auto* box = qobject_cast<ui::DbLookupCombo*>(openEditor(f, 16));
    ASSERT_EQ(box, f->YesNoLookup);
    // Choosing the key in the lookup stores "1", and the display shows its name.
    box->setValue(1);
    leave(f);
    f->SaveData();
    EXPECT_EQ(stored(16), QStringLiteral("1"));
    EXPECT_EQ(shown(f, 16), QStringLiteral("Да"));
}

// A round trip: export writes year rows as "01.01." and the year, and reading the file into a new
// passport stores them that way. A bare stored year therefore arrives as a full date.
TEST_F(S8FrameTest, TheYearTravelsAloneThroughTheExchangeFile)
{
    TS8Frame* f = open();
    EXPECT_EQ(f->MasterGrid->column(1).title, QStringLiteral("Наименование здания"));
    EXPECT_EQ(f->SelectedObjectId(), building);
    set(3, "'15.06.1990'");
    set(4, "'1985'"); // a stored bare year
    set(5, "'12,5'");
    f->RefreshActionExecute();

    xml::Document doc;
    // ExportXml writes through these shared nodes, so they must point into this document before
    // the call. They are reset to null at the end so no later code writes into a destroyed
    // document.
    PassportXml = &doc;
    PassportNode = doc.resetRoot(QStringLiteral("PASSPORT"));
    AttrValNode = PassportNode->addElement(QStringLiteral("ATTR_VAL"));
    PokValNode = PassportNode->addElement(QStringLiteral("POK_VAL"));
    AdditPokNode = PassportNode->addElement(QStringLiteral("ADDIT_POK"));
    TableExNode = PassportNode->addElement(QStringLiteral("TABLE_EX"));
    f->ExportXml();
    // Exported values keyed by the text of each cell's CELL_VERSION.
    QMap<QString, QString> valOf; // by CELL_VERSION
    for (const xml::Node* cell : PokValNode->elements())
        valOf.insert(cell->firstElement(QStringLiteral("CELL_VERSION"))->text(), cell->firstElement(QStringLiteral("VAL"))->text());
    EXPECT_EQ(valOf.value(QStringLiteral("11444")), QStringLiteral("01.01.1990"));
    EXPECT_EQ(valOf.value(QStringLiteral("11448")), QStringLiteral("01.01.1985"));
    EXPECT_EQ(valOf.value(QStringLiteral("11452")), QStringLiteral("12,5"));

    // Read back into another passport: the years arrive as "01.01." and the year.
    xml::Document read;
    // The document is turned into bytes and parsed again, as the reader would receive a file.
    LoadPassportXml(read, doc.toBytes());
    const QList<ImportedCell> cells = ReadPassportCells(read.root());
    const int source = passport;
    passport = newPassport(1);
    auto* g = qobject_cast<TS8Frame*>(CreateSectionFrame(QStringLiteral("TS8Frame"), window.get()));
    ASSERT_TRUE(g);
    g->Open(passport);
    // The plots from TABLE_EX are imported before the cells, which name their building by
    // TableName and TableOrd.
    g->ImportTables(read.root()->firstElement(QStringLiteral("TABLE_EX")));
    for (const ImportedCell& cell : cells) {
        // Each cell's indicator is found through TBL_TABLE_CELLS from its CELL_VERSION.
        const int pok = rows(QStringLiteral("select POK_VERSION from TBL_TABLE_CELLS where CELL_VERSION = %1").arg(cell.CellVersion)).value(0).toInt();
        g->ImportXml(cell.Value, TS8Frame::TableVersion, pok, 0, 0, QString(), cell.TableName, cell.TableOrd);
    }
    g->SaveData();
    // The new passport's building is looked up so stored() reads the imported rows.
    building = rows(QStringLiteral("select BUILDING_ID from BUILDINGS where PASSPORT_ID = %1").arg(passport)).value(0).toLongLong();
    EXPECT_EQ(stored(3), QStringLiteral("01.01.1990"));
    EXPECT_EQ(stored(4), QStringLiteral("01.01.1985"));
    EXPECT_EQ(stored(5), QStringLiteral("12,5"));
    EXPECT_NE(passport, source);
    EXPECT_TRUE(messages.isEmpty());
    // Clears the shared nodes set above.
    PokValNode = TableExNode = AttrValNode = AdditPokNode = PassportNode = nullptr;
    PassportXml = nullptr;
}

} // namespace
