// The value-list sections on a new passport of their branch: the display text of
// the value column, the editors laid over it (which one opens on which key and
// row, where it lies, that it writes only into its own row, Enter), the typing
// rules, colouring and post checks of every member, the imports, the summed and
// stepped-over rows of the tour firms and the schools' first table.
#include "PassportFixture.h"

#include "passport/DisplayResolver.h"
#include "passport/PassportXml.h"
#include "passport/sections/S12TURFrameUnit.h"
#include "passport/sections/S13EDUX1FrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "passport/sections/ValueList.h"

#include "core/appUtil.h"
#include "platform/db/DbError.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"
#include "platform/ui/DbLookupCombo.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The branch of each member's passport.
int branchOf(const QString& cls)
{
    // The checks run in order and the first substring found decides; a class name with none of the
    // three, such as TS12_TURFrame, falls through to branch 7.
    if (cls.contains(QLatin1String("EDUX")))
        return 2;
    if (cls.contains(QLatin1String("CULT")))
        return 4;
    if (cls.contains(QLatin1String("RDM")))
        return 6;
    return 7;
}

// Gives the database table behind a member's section, so set and stored can write and read the
// rows of a passport directly, bypassing the frame and its checks.
QString tableOf(const QString& cls)
{
    return TFRGridBaseFrame::SectionNameOf(cls);
}

class ValueListTest : public PassportFixture {
protected:
    // The base fixture's setup runs first; the locale, the host window and the message answerer
    // are then set for every test of this fixture.
    void SetUp() override
    {
        PassportFixture::SetUp();
        // As a Russian user reads the values: numbers with a decimal comma.
        QLocale::setDefault(QLocale(QLocale::Russian));
        // The window is parent and layout host for each frame that open() creates, and is shown
        // there so focus and key events behave as they do on screen.
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        new QVBoxLayout(window.get());
        // Every message the code under test raises is recorded in messages and answered with OK at
        // once, so no box waits for a click and tests can count and compare the texts.
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
            messages << r.text;
            return int(ui::mrOk);
        });
    }
    void TearDown() override
    {
        window.reset();
        // The C locale is restored so the Russian default set in SetUp does not carry into later
        // tests; resetting the window first deletes any frame still parented to it.
        QLocale::setDefault(QLocale::c());
        PassportFixture::TearDown();
    }

    // The member's frame on a new passport of its branch, shown, the grid focused.
    TValueListFrame* open(const QString& cls, int* passport = nullptr)
    {
        // Each call makes a fresh passport of the member's branch, so values written for one class
        // or case never appear in another; the id goes back through passport when the caller asks.
        const int p = newPassport(branchOf(cls));
        if (passport)
            *passport = p;
        // The frame is built from its class name; the expectation reports that name when the
        // result is not a value-list frame.
        auto* f = qobject_cast<TValueListFrame*>(CreateSectionFrame(cls, window.get()));
        EXPECT_TRUE(f) << cls.toStdString();
        window->layout()->addWidget(f);
        // Open binds the frame to the passport and the refresh reads its rows; tests call the
        // refresh again after changing rows straight in the database.
        f->Open(p);
        f->RefreshActionExecute();
        window->show();
        // Activating the window and focusing the grid lets keys sent later reach it as a user's
        // keys would; processEvents lets the pending show and focus events be handled before the
        // caller acts.
        QApplication::setActiveWindow(window.get());
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
        return f;
    }

    void set(const QString& cls, int passport, int ordr, const QString& assignments)
    {
        // The assignments are spliced in as raw SQL, so callers quote string values themselves,
        // e.g. "POK_VAL = '12,5'"; ORDR picks the row within the passport.
        exec(QStringLiteral("update %1 set %2 where PASSPORT_ID = %3 and ORDR = %4").arg(tableOf(cls), assignments).arg(passport).arg(ordr));
    }
    QString stored(const QString& cls, int passport, int ordr)
    {
        // A null POK_VAL is read as "<null>" so it can be told from an empty string; when no row
        // matches, value(0) gives an empty string.
        return rows(QStringLiteral("select coalesce(POK_VAL, '<null>') from %1 where PASSPORT_ID = %2 and ORDR = %3")
                        .arg(tableOf(cls))
                        .arg(passport)
                        .arg(ordr))
            .value(0);
    }
    static bool at(TValueListFrame* f, int ordr)
    {
        // Moves the frame query's cursor to the row with that ORDR and returns whether it was
        // found; tests assert on it before acting on the current row.
        return f->Query->locate(QStringLiteral("ORDR"), {ordr});
    }
    static QString shown(TValueListFrame* f, int ordr)
    {
        EXPECT_TRUE(at(f, ordr)) << ordr;
        // POK_VAL_CALC is the column the grid shows, derived from POK_VAL, so this reads the text
        // a user sees for the row.
        return f->Query->field(QStringLiteral("POK_VAL_CALC")).asString();
    }
    static void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        // Only a press is sent, synchronously, with no release; processing events afterwards lets
        // focus changes and posted events caused by the key take effect before the checks.
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents();
    }
    // A row that is neither listed nor a title.
    static int plainRow(TValueListFrame* f)
    {
        // rowValue reads by row index without moving the cursor; the first row in query order that
        // uses the plain edit, is not listed and is not the tour firms' summed row is returned, or
        // -1 when there is none.
        for (int row = 0; row < f->Query->recordCount(); ++row) {
            const int ordr = f->Query->rowValue(row, f->Query->field(QStringLiteral("ORDR")).index()).toInt();
            if (f->EditorForRow(row) == f->ValEdit && !f->Member().ListedRows.contains(ordr) && ordr != TS12_TURFrame::SummedRow)
                return ordr;
        }
        return -1;
    }

    std::unique_ptr<QWidget> window;
    QStringList messages;
};

// The cases show the resolver's two paths: with no code the stored value is returned, a number
// rewritten with the decimal comma; with a registered code the value is read as a key of that list
// and its name returned, or empty when the key is absent or not a number.
TEST(DisplayResolverTest, NamesByCodeFromTheOpenList)
{
    db::Dataset list;
    list.addField(QStringLiteral("ID"), db::FieldType::Integer);
    list.addField(QStringLiteral("NAME"), db::FieldType::String, 20);
    list.open();
    for (const auto& [id, name] : {std::pair{0, "Нет"}, std::pair{1, "Да"}}) {
        list.append();
        list.field(0).setValue(id);
        list.field(1).setValue(QString::fromUtf8(name));
        list.post();
    }
    DisplayResolver r;
    // Code 3 is tied to the list with no field names given; the expected names show ID serving as
    // key and NAME as name by default.
    r.addList(3, &list);
    const QVariant none;
    // The default locale at this point is kept so it can be put back after the locale loop below.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian));
    const struct {
        QVariant code;
        QVariant value;
        const char* text;
    } cases[] = {
        {none, QStringLiteral("12,5"), "12,5"}, // no code: the stored value,
        {none, QStringLiteral("12.5"), "12,5"}, // a number with the user's separator
        {none, QStringLiteral("Склад 1.5"), "Склад 1.5"},
        {none, none, ""},
        {3, QStringLiteral("0"), "Нет"},
        {3, QStringLiteral("1"), "Да"},
        {3, QStringLiteral(" 1 "), "Да"},
        {3, QStringLiteral("7"), ""},      // no ID of the list
        {3, QStringLiteral("Да"), ""},     // no key at all
        {3, QStringLiteral(""), ""},
        {3, none, ""},
        {8, QStringLiteral("1"), ""},      // a code the frame does not accept
    };
    // A failing case prints its code and value; an empty QVariant prints as an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(r.text(c.code, c.value), QString::fromUtf8(c.text)) << c.code.toString().toStdString() << " "
                                                                      << c.value.toString().toStdString();
    // The decimal comma whatever the system locale.
    for (const QLocale& other : {QLocale(QLocale::English), QLocale::c()}) {
        // Under English and C the comma still appears, so the decimal separator does not follow
        // the locale set here.
        QLocale::setDefault(other);
        EXPECT_EQ(r.text(none, QStringLiteral("12.5")), QStringLiteral("12,5")) << other.name().toStdString();
        EXPECT_EQ(r.text(none, QStringLiteral("12,5")), QStringLiteral("12,5")) << other.name().toStdString();
    }
    QLocale::setDefault(before);
    // A changed list is read again.
    list.first();
    // The first row is the one appended first, ID 0; its name is changed after the resolver has
    // read it, and the next lookup of key 0 must give the new name.
    list.edit();
    list.field(1).setValue(QStringLiteral("No"));
    list.post();
    EXPECT_EQ(r.text(3, QStringLiteral("0")), QStringLiteral("No"));
}

// The names read from a list are shared by every resolver on it (a section opened
// again does not read a large dictionary again); each list, each pair of key and
// name fields and each content of a list gets its own.
TEST(DisplayResolverTest, NamesSharedAcrossResolversFollowTheList)
{
    // Closing and reopening drops the rows before the new ones are appended; the later check that
    // key 0 resolves to nothing after the refill relies on this. SHORT holds the name plus a
    // suffix, so a lookup by SHORT can be told from one by NAME.
    const auto fill = [](db::Dataset& list, const QList<std::pair<int, QString>>& rows) {
        list.close();
        list.open();
        for (const auto& [id, name] : rows) {
            list.append();
            list.field(0).setValue(id);
            list.field(1).setValue(name);
            list.field(2).setValue(name + QStringLiteral(" (кратко)"));
            list.post();
        }
    };
    db::Dataset yesNo, kinds;
    for (db::Dataset* list : {&yesNo, &kinds}) {
        list->addField(QStringLiteral("ID"), db::FieldType::Integer);
        list->addField(QStringLiteral("NAME"), db::FieldType::String, 30);
        list->addField(QStringLiteral("SHORT"), db::FieldType::String, 40);
    }
    fill(yesNo, {{0, QStringLiteral("Нет")}, {1, QStringLiteral("Да")}});
    fill(kinds, {{0, QStringLiteral("Музей")}, {1, QStringLiteral("Театр")}});
    // Each call builds a new resolver owned by the given object, so it is freed with it; codes 3
    // and 5 use the same list with different name fields, and each pair must keep its own names.
    const auto resolver = [&](QObject* owner) {
        auto* r = new DisplayResolver(owner);
        r->addList(3, &yesNo);
        r->addList(4, &kinds);
        r->addList(5, &yesNo, QStringLiteral("ID"), QStringLiteral("SHORT"));
        return r;
    };
    // Four owners let each step create its resolver after the change it checks, since a new
    // resolver may be served names shared by an earlier one.
    QObject first, second, third, fourth;
    EXPECT_EQ(resolver(&first)->text(3, QStringLiteral("1")), QStringLiteral("Да"));
    EXPECT_EQ(resolver(&second)->text(4, QStringLiteral("1")), QStringLiteral("Театр"));
    EXPECT_EQ(resolver(&second)->text(5, QStringLiteral("1")), QStringLiteral("Да (кратко)"));
    EXPECT_EQ(resolver(&second)->text(3, QStringLiteral("1")), QStringLiteral("Да"));

    // A row changed after the names were shared: a new resolver reads the new name.
    yesNo.locate(QStringLiteral("ID"), {1});
    // The edit and post change the row with ID 1, which the earlier resolvers had already read as
    // "Да".
    yesNo.edit();
    yesNo.field(1).setValue(QStringLiteral("Yes"));
    yesNo.post();
    EXPECT_EQ(resolver(&third)->text(3, QStringLiteral("1")), QStringLiteral("Yes"));
    // Code 4 on another list keeps its name, so the change to one list does not reach the names of
    // another.
    EXPECT_EQ(resolver(&third)->text(4, QStringLiteral("1")), QStringLiteral("Театр"));

    // The list reopened with other rows: their names, not the ones shared before.
    fill(yesNo, {{1, QStringLiteral("Истина")}, {2, QStringLiteral("Ложь")}});
    // After the refill, key 1 has a new name, key 2 is new and key 0 is gone; code 5 on the same
    // list follows too, through its SHORT field.
    DisplayResolver* last = resolver(&fourth);
    EXPECT_EQ(last->text(3, QStringLiteral("1")), QStringLiteral("Истина"));
    EXPECT_EQ(last->text(3, QStringLiteral("2")), QStringLiteral("Ложь"));
    EXPECT_EQ(last->text(3, QStringLiteral("0")), QString());
    EXPECT_EQ(last->text(5, QStringLiteral("2")), QStringLiteral("Ложь (кратко)"));

    // A freed list leaves nothing behind for a list made in its place.
    {
        // The dataset and resolver made in this block are destroyed at its closing brace; the
        // replacement built right after can take the freed memory and must still resolve key 1 to
        // its own name, not "Первый".
        db::Dataset other;
        other.addField(QStringLiteral("ID"), db::FieldType::Integer);
        other.addField(QStringLiteral("NAME"), db::FieldType::String, 30);
        other.open();
        other.append();
        other.field(0).setValue(1);
        other.field(1).setValue(QStringLiteral("Первый"));
        other.post();
        DisplayResolver r;
        r.addList(3, &other);
        EXPECT_EQ(r.text(3, QStringLiteral("1")), QStringLiteral("Первый"));
    }
    db::Dataset replacement;
    replacement.addField(QStringLiteral("ID"), db::FieldType::Integer);
    replacement.addField(QStringLiteral("NAME"), db::FieldType::String, 30);
    replacement.open();
    replacement.append();
    replacement.field(0).setValue(1);
    replacement.field(1).setValue(QStringLiteral("Второй"));
    replacement.post();
    DisplayResolver r;
    r.addList(3, &replacement);
    EXPECT_EQ(r.text(3, QStringLiteral("1")), QStringLiteral("Второй"));
}

TEST_F(ValueListTest, DisplayTextOfEveryMember)
{
    // Every value-list member is checked in turn, each on a fresh frame and passport.
    for (const QString& cls : ValueListClasses()) {
        SCOPED_TRACE(cls.toStdString());
        int p = 0;
        auto* f = open(cls, &p);
        const int listed = f->Member().ListedRows.first();
        const int plain = plainRow(f);
        const int other = f->Member().ListedRows.size() > 1 ? f->Member().ListedRows.at(1) : -1;
        // Members whose DictionaryCode is 21 are checked with key 2 and its expected name, the
        // others with key 0 and "Нет"; key 1 is checked below for both kinds.
        const QString code = f->Member().DictionaryCode == 21 ? QStringLiteral("2") : QStringLiteral("0");
        const QString name = f->Member().DictionaryCode == 21 ? QStringLiteral("Въездной туризм") : QStringLiteral("Нет");
        set(cls, p, listed, "POK_VAL = '" + code + "'");
        set(cls, p, plain, "POK_VAL = '12,5'");
        f->RefreshActionExecute();
        EXPECT_EQ(shown(f, listed), name);
        EXPECT_EQ(shown(f, plain), QStringLiteral("12,5"));
        set(cls, p, listed, "POK_VAL = '1'");
        f->RefreshActionExecute();
        EXPECT_EQ(shown(f, listed), f->Member().DictionaryCode == 21 ? QStringLiteral("Внутренний туризм") : QStringLiteral("Да"));
        set(cls, p, listed, "POK_VAL = '99'");
        // A key missing from the list gives empty text, and the field is null, not an empty
        // string.
        f->RefreshActionExecute();
        EXPECT_EQ(shown(f, listed), QString());
        EXPECT_TRUE(f->Query->field(QStringLiteral("POK_VAL_CALC")).isNull());
        set(cls, p, listed, "POK_VAL = null");
        f->RefreshActionExecute();
        EXPECT_EQ(shown(f, listed), QString());
        // A second listed row, when the member has one, is expected to show "Да" for key 1,
        // whatever the member's DictionaryCode.
        if (other >= 0) {
            set(cls, p, other, "POK_VAL = '1'");
            f->RefreshActionExecute();
            EXPECT_EQ(shown(f, other), QStringLiteral("Да"));
        }
        // The frame is deleted before the next class so frames do not pile up in the window's
        // layout.
        delete f;
    }
}

TEST_F(ValueListTest, AnotherCodeShowsNothingAndASecondCellAddsNoRow)
{
    int p = 0;
    auto* f = open("TS11_CULTFrame", &p);
    // The row count and the indicator version of row 5 are taken before the cells are changed.
    const int rowsBefore = f->Query->recordCount();
    ASSERT_TRUE(at(f, 5));
    const QString pok = f->Query->field(QStringLiteral("POK_VERSION")).asString();
    set("TS11_CULTFrame", p, 5, "POK_VAL = '1'");
    // The code of a target market (or any other) in a yes/no section: empty.
    exec("update TBL_TABLE_CELLS set SPRAV_CODE = 21 where POK_VERSION = " + pok);
    // A second cell for the same indicator is copied from the existing one with CELL_VERSION
    // 999001, TYPE 5 and code 3; the row count check below shows the query still yields one row
    // per indicator.
    exec("insert into TBL_TABLE_CELLS (CELL_VERSION, POK_VERSION, COLUMN_VERSION, \"TYPE\", SPRAV_CODE) "
         "select 999001, POK_VERSION, COLUMN_VERSION, 5, 3 from TBL_TABLE_CELLS where POK_VERSION = " + pok);
    f->RefreshActionExecute();
    EXPECT_EQ(f->Query->recordCount(), rowsBefore);
    EXPECT_EQ(shown(f, 5), QString());
    // The first cell's code counts.
    exec("update TBL_TABLE_CELLS set SPRAV_CODE = 3 where CELL_VERSION <> 999001 and POK_VERSION = " + pok);
    f->RefreshActionExecute();
    EXPECT_EQ(shown(f, 5), QStringLiteral("Да"));
}

TEST_F(ValueListTest, WhichEditorOpensOnWhichKeyAndRow)
{
    enum Where { Listed, Plain, Title, Locked };
    enum Opens { None, Lookup, Edit };
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        Where where;
        Opens opens;
    } cases[] = {
        {Qt::Key_Alt, Qt::AltModifier, "", Listed, Lookup},
        {Qt::Key_Alt, Qt::AltModifier, "", Plain, Edit},
        {Qt::Key_F2, Qt::NoModifier, "", Listed, Lookup},
        {Qt::Key_F2, Qt::NoModifier, "", Plain, Edit},
        {Qt::Key_F2, Qt::ShiftModifier | Qt::ControlModifier, "", Plain, Edit},
        {Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier, "", Plain, None},
        {Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier, "", Listed, None},
        {Qt::Key_A, Qt::NoModifier, "a", Listed, Lookup}, // a dictionary-only row posts Alt to itself
        {Qt::Key_A, Qt::NoModifier, "a", Plain, None},
        {Qt::Key_F2, Qt::NoModifier, "", Title, None},
        {Qt::Key_Alt, Qt::AltModifier, "", Title, None},
    };
    // Each member is run with every key case against its own listed, plain and title rows.
    for (const QString& cls : ValueListClasses()) {
        SCOPED_TRACE(cls.toStdString());
        int p = 0;
        auto* f = open(cls, &p);
        const int listed = f->Member().ListedRows.first();
        const int plain = plainRow(f);
        // A title row of the member (a row made one where the metadata has none).
        int title = -1;
        // The first row with FIXED = 1 serves as the title row when the member has one.
        for (int row = 0; row < f->Query->recordCount() && title < 0; ++row)
            if (f->Query->rowValue(row, f->Query->field(QStringLiteral("FIXED")).index()).toInt() == 1)
                title = f->Query->rowValue(row, f->Query->field(QStringLiteral("ORDR")).index()).toInt();
        if (title < 0) {
            // Otherwise a row next to the plain one is made a title, stepping past the listed row:
            // plain 3 and listed 4 give row 5, plain 3 and listed 1 give row 4.
            title = plain + 1 == listed ? plain + 2 : plain + 1;
            set(cls, p, title, "FIXED = 1");
            f->RefreshActionExecute();
        }
        const QMap<Where, int> rowOf = {{Listed, listed}, {Plain, plain}, {Title, title}};
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("key %1 row %2").arg(c.key).arg(rowOf.value(c.where)).toStdString());
            // Hiding the editors first keeps an editor opened by the previous case from counting
            // for this one.
            f->HideCellEditors();
            ASSERT_TRUE(at(f, rowOf.value(c.where)));
            f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
            f->DataGrid->view()->setFocus();
            // The key goes to the grid's view with the value column current, as a user's key
            // would.
            key(f->DataGrid->view(), c.key, c.mods, QString::fromLatin1(c.text));
            // The editor that took the focus (painting lays a row's editor over the
            // cell without giving it the focus).
            QWidget* expected = c.opens == Lookup ? static_cast<QWidget*>(f->ListLookup) : c.opens == Edit ? f->ValEdit : nullptr;
            QWidget* focus = QApplication::focusWidget();
            if (expected) {
                EXPECT_EQ(f->CellEditors->visibleEditor(), expected);
                // The lookup is a compound widget, so the focus may sit on a child such as its
                // combo box; either counts as the lookup having taken the focus.
                EXPECT_TRUE(expected == focus || expected->isAncestorOf(focus));
            } else {
                EXPECT_EQ(focus, f->DataGrid->view());
            }
        }
        // On the name and number columns neither key opens anything.
        for (const char* column : {"POK_NAME", "NUM_ROW"})
            for (int k : {int(Qt::Key_Alt), int(Qt::Key_F2)}) {
                f->HideCellEditors();
                ASSERT_TRUE(at(f, plain));
                f->DataGrid->setSelectedField(QLatin1String(column));
                f->DataGrid->view()->setFocus();
                key(f->DataGrid->view(), k, k == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
                EXPECT_EQ(f->CellEditors->visibleEditor(), nullptr) << column;
                EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view()) << column;
            }
        delete f;
    }
}

// The yes/no and target-market lists drop down on the first typed letter.
TEST_F(ValueListTest, TheListDropsDownOnTyping)
{
    for (const QString& cls : ValueListClasses()) {
        SCOPED_TRACE(cls.toStdString());
        auto* f = open(cls);
        // The first listed row opens the lookup on F2, which the assertion below confirms before
        // typing.
        ASSERT_TRUE(at(f, f->Member().ListedRows.first()));
        f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        key(f->DataGrid->view(), Qt::Key_F2);
        ASSERT_EQ(f->CellEditors->visibleEditor(), f->ListLookup);
        QComboBox* box = f->ListLookup->comboBox();
        ASSERT_TRUE(box->hasFocus());
        // Key_A carries the Cyrillic letter "а" as its text; the popup must be visible after this
        // one key.
        key(box, Qt::Key_A, Qt::NoModifier, QStringLiteral("а"));
        EXPECT_TRUE(box->view()->isVisible());
        // The popup is closed before the frame is deleted so it does not outlive its combo box.
        box->hidePopup();
        delete f;
    }
}

TEST_F(ValueListTest, TheValueColumnIsCurrentAfterOpeningAndOnEnteringTheFrame)
{
    QLineEdit outside(window.get());
    window->layout()->addWidget(&outside);
    for (const QString& cls : ValueListClasses()) {
        SCOPED_TRACE(cls.toStdString());
        auto* f = open(cls);
        // Reopening the query twice, once after closing it outright, must still leave the value
        // column current.
        f->OpenQuery();
        f->Query->close();
        f->OpenQuery();
        EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("POK_VAL_CALC"));
        // The focus leaves the frame and another column is made current, so the check below shows
        // what entering the frame restores.
        outside.setFocus();
        f->DataGrid->setSelectedField(QStringLiteral("NUM_ROW"));
        // Entering the frame gives its grid the focus with the value column (or the first) current.
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
        // Members with FirstColumnOnEnter set get the name column, the others the value column.
        EXPECT_EQ(f->DataGrid->selectedField(), f->Member().FirstColumnOnEnter ? QStringLiteral("POK_NAME") : QStringLiteral("POK_VAL_CALC"));
        delete f;
    }
}

TEST_F(ValueListTest, TheEditorLiesOverTheFocusedValueCell)
{
    auto* f = open("TS11_CULTFrame");
    ASSERT_TRUE(at(f, 2));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    // Row 2 is a plain row here, so the plain edit opens and the lookup stays hidden.
    ASSERT_TRUE(f->CellEditors->openEditor());
    const QRect cell = f->DataGrid->currentCellRect();
    // The cell rectangle is in grid coordinates and is mapped to the frame, the editor's parent,
    // for comparison.
    const QPoint topLeft = f->DataGrid->mapTo(f, cell.topLeft());
    EXPECT_EQ(f->ValEdit->geometry().topLeft(), topLeft);
    // The editor is two pixels wider than the cell.
    EXPECT_EQ(f->ValEdit->width(), cell.width() + 2);
    EXPECT_FALSE(f->ListLookup->isVisible());
    // Leaving the value column takes the editor away.
    f->DataGrid->setSelectedField(QStringLiteral("POK_NAME"));
    EXPECT_EQ(f->CellEditors->visibleEditor(), nullptr);
    // Painting the focused value cell lays the row's editor over it.
    ASSERT_TRUE(at(f, 5));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    // repaint paints at once, and painting alone places row 5's lookup over the cell, without F2
    // or a click.
    f->DataGrid->view()->viewport()->repaint();
    EXPECT_EQ(f->CellEditors->visibleEditor(), f->ListLookup);
}

TEST_F(ValueListTest, AnEditorWritesOnlyIntoTheRowItWasOpenedFor)
{
    int p = 0;
    auto* f = open("TS11_CULTFrame", &p);
    ASSERT_TRUE(at(f, 2));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    ASSERT_TRUE(f->CellEditors->openEditor());
    // The digit is typed into the open editor of row 2 and is not yet written to the row.
    key(f->ValEdit, Qt::Key_5, Qt::NoModifier, "5");
    EXPECT_EQ(f->ValEdit->text(), QStringLiteral("5"));
    // The cursor moves by code while the editor holds the text: it goes to row 2.
    f->Query->next();
    EXPECT_EQ(f->CellEditors->visibleEditor(), nullptr);
    // Saving writes the held text into row 2, where the editor was opened, though the cursor now
    // stands on row 3, which stays null.
    f->SaveData();
    EXPECT_EQ(stored("TS11_CULTFrame", p, 2), QStringLiteral("5"));
    EXPECT_EQ(stored("TS11_CULTFrame", p, 3), QStringLiteral("<null>"));

    // The rows are read again under an open editor: its text is dropped, not
    // written into the row that is current now.
    ASSERT_TRUE(at(f, 4));
    ASSERT_TRUE(f->CellEditors->openEditor());
    key(f->ValEdit, Qt::Key_7, Qt::NoModifier, "7");
    // Closing and reopening the query under the open editor must hide it and drop the typed 7.
    f->Query->close();
    f->Query->open();
    EXPECT_EQ(f->CellEditors->visibleEditor(), nullptr);
    f->SaveData();
    // Neither row 4, where the 7 was typed, nor row 0, checked as the row current after the
    // reopen, gets it.
    EXPECT_EQ(stored("TS11_CULTFrame", p, 0), QStringLiteral("<null>"));
    EXPECT_EQ(stored("TS11_CULTFrame", p, 4), QStringLiteral("<null>"));
}

TEST_F(ValueListTest, EnterCommitsHandsTheFocusBackAndMovesOn)
{
    int p = 0;
    auto* f = open("TS12_CULTFrame", &p);
    ASSERT_TRUE(at(f, 2));
    const int row = f->Query->recNo();
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    f->DataGrid->view()->setFocus();
    // F2 from the grid opens the plain edit on row 2 and gives it the focus.
    key(f->DataGrid->view(), Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), f->ValEdit);
    // The two digits are typed one after another, making "42" before Enter.
    key(f->ValEdit, Qt::Key_4, Qt::NoModifier, "4");
    key(f->ValEdit, Qt::Key_2, Qt::NoModifier, "2");
    key(f->ValEdit, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
    EXPECT_EQ(f->CellEditors->visibleEditor(), nullptr);
    EXPECT_EQ(f->Query->recNo(), row + 1); // Enter as Tab from the last column
    f->SaveData();
    EXPECT_EQ(stored("TS12_CULTFrame", p, 2), QStringLiteral("42"));

    // The lookup writes the chosen key.
    ASSERT_TRUE(at(f, 10));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    ASSERT_TRUE(f->CellEditors->openEditor());
    // The value is set on the lookup directly; Return on its combo box commits the key, stored as
    // "1" and shown by name.
    f->ListLookup->setValue(1);
    key(f->ListLookup->comboBox(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
    f->SaveData();
    EXPECT_EQ(stored("TS12_CULTFrame", p, 10), QStringLiteral("1"));
    EXPECT_EQ(shown(f, 10), QStringLiteral("Да"));
}

TEST_F(ValueListTest, TypingRulesOfEveryMember)
{
    const struct {
        const char* cls;
        const char* numRow; // the row by its number ("" : the title row, whose number is empty)
        const char* text;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"TS11_CULTFrame", "01", "1", "2", true},
        {"TS11_CULTFrame", "01", "1", ",", false},
        {"TS11_CULTFrame", "01", "1", ".", false},
        {"TS11_CULTFrame", "01", "", "-", false},
        {"TS11_CULTFrame", "01", "12", "\b", true},
        {"TS11_EDUXFrame", "04", "12", ",", true},
        {"TS11_EDUXFrame", "04", "12,5", "5", false},
        {"TS11_EDUXFrame", "01", "12", ",", false},
        {"TS11_EDUXFrame", "01", "12", "a", false},
        {"TS11_TURFrame", "01", "", "-", true}, // no filter at all
        {"TS11_TURFrame", "14", "ab", "c", true},
        {"TS11_TURFrame", "06", "1,2", "5", true},
        {"TS11_TURFrame", "06", "1,25", "1", false},
        {"TS11_TURFrame", "02", "1", ",", false},
        {"TS11_TURFrame", "02", "1", "a", false},
        {"TS11_RDMFrame", "02", "3", ".", true},
        {"TS11_RDMFrame", "03", "3.1", "5", true},
        {"TS11_RDMFrame", "05", "3", ".", false},
        {"TS11_RDMFrame", "", "3", ",", false}, // an empty row number: the default rule
        {"TS12_CULTFrame", "01", "1", ",", false},
        {"TS12_CULTFrame", "01", "1", "0", true},
        {"TS12_TURFrame", "16", "", "a", true},
        {"TS12_TURFrame", "01", "", "-", true},
        {"TS12_TURFrame", "04", "2,7", "5", true},
        {"TS12_TURFrame", "04", "2,75", "5", false},
        {"TS12_TURFrame", "08", "2", ",", false},
        {"TS13_EDUX_1Frame", "03", "2,7", "5", true},
        {"TS13_EDUX_1Frame", "05", "2", ",", true},
        {"TS13_EDUX_1Frame", "04", "2", ",", false},
        {"TS13_CULTFrame", "01", "5", ".", false},
        {"TS13_CULTFrame", "01", "5", "5", true},
        {"TS14_CULTFrame", "01", "5", ",", false},
        {"TS16_CULTFrame", "07", "1", ",", true},
        {"TS16_CULTFrame", "06", "1", ",", false},
        {"TS16_CULTFrame", "07", "", "-", false},
    };
    QString current;
    TValueListFrame* f = nullptr;
    // Consecutive cases of the same class share one frame; deleting the null pointer before the
    // first open does nothing.
    for (const auto& c : cases) {
        const QString cls = QLatin1String(c.cls);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3+%4").arg(cls, c.numRow, c.text, c.typed).toStdString());
        if (cls != current) {
            delete f;
            f = open(cls);
            current = cls;
        }
        // An empty row number selects the row flagged FIXED, as the title row's number is empty.
        if (*c.numRow)
            ASSERT_TRUE(f->Query->locate(QStringLiteral("NUM_ROW"), {QString::fromLatin1(c.numRow)}));
        else
            ASSERT_TRUE(f->Query->locate(QStringLiteral("FIXED"), {1}));
        // setText leaves the cursor at the end, so ValEditAccepts judges the typed text as
        // appended: "12,5" plus "5" on a one-decimal row is refused, "1,2" plus "5" on a
        // two-decimal row accepted.
        f->ValEdit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(f->ValEditAccepts(QString::fromLatin1(c.typed)), c.accepted);
    }
    // The rule is what the edit applies to typed keys: a comma is not typed into row "01".
    ASSERT_TRUE(f->Query->locate(QStringLiteral("NUM_ROW"), {QStringLiteral("07")}));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    ASSERT_TRUE(f->CellEditors->openEditor());
    // Key code 0 leaves only the text to act; the last 5 is refused on a two-decimal row, leaving
    // "1,25".
    for (const char* ch : {"1", ",", "2", "5", "5"})
        key(f->ValEdit, 0, Qt::NoModifier, QString::fromLatin1(ch));
    EXPECT_EQ(f->ValEdit->text(), QStringLiteral("1,25"));
    delete f;
}

// What the clerk types into a value row is what the row holds, or is refused with
// one message: a separator in a row of whole numbers or a decimal too many is not
// typed and says why, once, whatever ends the edit afterwards; a selected text is
// replaced by what is typed over it. The same under a C and a Russian locale.
TEST_F(ValueListTest, ATypedNumberIsTakenAsTypedOrRefusedOnce)
{
    // Each case is ended in each of the four ways, under two locales, and the stored value and
    // message count are checked after every end.
    enum class End { Return, Tab, Click, Save };
    const struct {
        const char* cls;
        const char* numRow;
        const char* before; // stored before
        bool selectAll;     // Ctrl+A before typing
        const char* keys;
        QString message;    // empty: accepted
        const char* after;  // the editor's text and then the stored value
    } cases[] = {
        {"TS11_EDUXFrame", "01", "7", true, "12,", IntegerFormatMsg, "12"}, // the comma is not typed
        {"TS11_EDUXFrame", "01", "7", true, "12.", IntegerFormatMsg, "12"},
        {"TS11_EDUXFrame", "04", "2,5", true, "3.5", QString(), "3.5"},       // typed over the selection
        {"TS11_EDUXFrame", "04", "2,5", true, "3,5", QString(), "3,5"},
        {"TS11_EDUXFrame", "04", "", false, "12,55", Decimal1FormatMsg, "12,5"},
        {"TS11_CULTFrame", "01", "7", true, "4,", IntegerFormatMsg, "4"},    // a member typing digits only
        {"TS16_CULTFrame", "07", "1", true, "1,255", Decimal2FormatMsg, "1,25"},
    };
    const struct {
        End how;
        const char* name;
    } ends[] = {{End::Return, "Return"}, {End::Tab, "Tab"}, {End::Click, "click on another row"}, {End::Save, "save"}};
    // As a real box does: while it is shown, the editor loses the focus to it.
    ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
        messages << r.text;
        if (QWidget* w = QApplication::focusWidget()) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(w, &out);
        }
        return int(ui::mrOk);
    });
    // The C locale has a point and the Russian a comma as decimal separator; the same cases must
    // pass under both.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases) {
            const QString cls = QLatin1String(c.cls);
            int p = 0;
            auto* f = open(cls, &p);
            for (const auto& e : ends) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3 '%4' %5")
                                 .arg(locale.name(), cls, c.numRow, QString::fromLatin1(c.keys), e.name)
                                 .toStdString());
                // The row is found by its number, and its ORDR is used to reset the stored value
                // before each end.
                ASSERT_TRUE(f->Query->locate(QStringLiteral("NUM_ROW"), {QString::fromLatin1(c.numRow)}));
                const int ordr = int(f->Query->field(QStringLiteral("ORDR")).asInteger());
                set(cls, p, ordr, *c.before ? QStringLiteral("POK_VAL = '%1'").arg(QString::fromLatin1(c.before))
                                            : QStringLiteral("POK_VAL = null"));
                // The refresh reads the reset value and may move the cursor, so the row is found
                // again and its position kept for the click.
                f->RefreshActionExecute();
                ASSERT_TRUE(at(f, ordr));
                const int row = f->Query->recNo();
                f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
                f->DataGrid->view()->setFocus();
                key(f->DataGrid->view(), Qt::Key_F2);
                ASSERT_EQ(QApplication::focusWidget(), f->ValEdit);
                // Ctrl+A selects the whole text so typing replaces it; otherwise the cursor moves
                // to the end without selecting.
                if (c.selectAll)
                    key(f->ValEdit, Qt::Key_A, Qt::ControlModifier);
                else
                    f->ValEdit->end(false);
                messages.clear();
                // Digits map to Key_0 plus their value, a comma to Key_Comma and any other
                // character to Key_Period. "12," over a selected "7" gives "1", "12", then the
                // comma is refused with one message, leaving "12".
                for (const QChar ch : QString::fromLatin1(c.keys))
                    key(f->ValEdit, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : ch == u',' ? Qt::Key_Comma : Qt::Key_Period,
                        Qt::NoModifier, QString(ch));
                EXPECT_EQ(f->ValEdit->text(), QString::fromLatin1(c.after));
                EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
                // The editor stayed open on its text.
                EXPECT_EQ(QApplication::focusWidget(), f->ValEdit);
                EXPECT_EQ(f->CellEditors->visibleEditor(), f->ValEdit);

                switch (e.how) {
                case End::Return: key(f->ValEdit, Qt::Key_Return, Qt::NoModifier, "\r"); break;
                case End::Tab: key(f->ValEdit, Qt::Key_Tab, Qt::NoModifier, "\t"); break;
                case End::Click: {
                    QTableView* view = f->DataGrid->view();
                    // The current row's model index in the value column is found through viewRow;
                    // the click goes to the row above, or below when it is the first.
                    const QModelIndex here = f->DataGrid->model()->index(f->DataGrid->model()->viewRow(row),
                                                                         f->DataGrid->columnIndex(QStringLiteral("POK_VAL_CALC")));
                    const QRect r = view->visualRect(here.siblingAtRow(here.row() > 0 ? here.row() - 1 : here.row() + 1));
                    ASSERT_TRUE(r.isValid());
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                    QApplication::processEvents();
                    break;
                }
                case End::Save: f->SaveData(); break;
                }
                // A second save writes whatever the end posted, so each way of ending, including
                // save itself, is checked through stored; the message count must still be one.
                f->SaveData();
                EXPECT_EQ(stored(cls, p, ordr), QString::fromLatin1(c.after));
                EXPECT_EQ(messages.size(), c.message.isEmpty() ? 0 : 1);
            }
            // One frame serves all four ends of a case, since each pass sets its row's value
            // again.
            delete f;
        }
    }
}

// A text pasted into the value editor is held to the row's rule as a typed one:
// one message and nothing pasted, or pasted over the selection.
TEST_F(ValueListTest, APastedNumberIsHeldToTheRowAsATypedOne)
{
    const struct {
        const char* numRow;
        const char* pasted;
        QString message; // empty: pasted
        const char* after;
    } cases[] = {
        {"01", "12,5", IntegerFormatMsg, "7"},
        {"01", "12 шт", IntegerFormatMsg, "7"},
        {"01", "125", QString(), "125"},
        {"04", "3.25", Decimal1FormatMsg, "7"},
        {"04", "3.5", QString(), "3.5"},
    };
    // One frame serves all cases, and each resets its row to "7" first, so a refused paste must
    // leave "7" in the editor and the row.
    int p = 0;
    auto* f = open(QStringLiteral("TS11_EDUXFrame"), &p);
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.numRow, QString::fromUtf8(c.pasted)).toStdString());
        ASSERT_TRUE(f->Query->locate(QStringLiteral("NUM_ROW"), {QString::fromLatin1(c.numRow)}));
        const int ordr = int(f->Query->field(QStringLiteral("ORDR")).asInteger());
        set(QStringLiteral("TS11_EDUXFrame"), p, ordr, QStringLiteral("POK_VAL = '7'"));
        f->RefreshActionExecute();
        ASSERT_TRUE(at(f, ordr));
        f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        f->DataGrid->view()->setFocus();
        key(f->DataGrid->view(), Qt::Key_F2);
        ASSERT_EQ(QApplication::focusWidget(), f->ValEdit);
        // The whole text is selected so an accepted paste replaces it, "7" becoming "125".
        key(f->ValEdit, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        messages.clear();
        // "3.25" on row 04 is refused with the one-decimal message and nothing pasted; "3.5"
        // replaces the text as it stands, with the point.
        key(f->ValEdit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(f->ValEdit->text(), QString::fromLatin1(c.after));
        key(f->ValEdit, Qt::Key_Return, Qt::NoModifier, "\r");
        f->SaveData();
        EXPECT_EQ(stored(QStringLiteral("TS11_EDUXFrame"), p, ordr), QString::fromLatin1(c.after));
    }
    delete f;
}

TEST_F(ValueListTest, ColouringAndPostChecksWithTheirMessages)
{
    const struct {
        const char* cls;
        int ordr;
        const char* value;
        const char* message; // "" : accepted
    } cases[] = {
        {"TS11_CULTFrame", 0, "12", ""},
        {"TS11_CULTFrame", 0, "1,5", "целого числа"},
        {"TS11_CULTFrame", 5, "1", ""},
        {"TS11_CULTFrame", 1, "", ""},
        {"TS11_TURFrame", 5, "1,25", ""},
        {"TS11_TURFrame", 1, "1,25", "целого числа"},
        {"TS11_TURFrame", 6, "1,255", "2 знаками"},
        {"TS11_TURFrame", 3, "abc", ""}, // a row without a check
        {"TS11_RDMFrame", 1, "2,5", ""}, // the row of indicator 15982
        {"TS11_RDMFrame", 4, "2,5", "целого числа"},
        {"TS11_EDUXFrame", 0, "1,5", ""}, // members without checks
        {"TS12_CULTFrame", 0, "abc", ""},
        {"TS16_CULTFrame", 0, "-1", ""},
    };
    QString current;
    TValueListFrame* f = nullptr;
    // Consecutive cases of the same class share one frame, as in the typing test.
    for (const auto& c : cases) {
        const QString cls = QLatin1String(c.cls);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(cls).arg(c.ordr).arg(c.value).toStdString());
        if (cls != current) {
            delete f;
            f = open(cls);
            current = cls;
        }
        ASSERT_TRUE(at(f, c.ordr));
        f->Query->edit();
        // The value goes into POK_VAL while the row is in edit, so both the colouring and the post
        // judge the unposted value.
        f->Query->field(QStringLiteral("POK_VAL")).setAsString(QString::fromUtf8(c.value));
        // The colour of the cell.
        ui::CellParams params;
        params.grid = f->DataGrid;
        params.row = f->Query->recNo();
        params.column = f->DataGrid->columnIndex(QStringLiteral("POK_VAL_CALC"));
        // The cell handler fills params for the row and value column as the grid would ask for
        // them when painting.
        f->DataGridGetCellParams(params);
        // A non-empty message fragment marks a refused value: bold red in the cell, and a post
        // that fails.
        const bool refused = *c.message != 0;
        EXPECT_EQ(params.font.bold(), refused);
        if (refused)
            EXPECT_EQ(params.foreground, QColor(255, 0, 0));
        // The post.
        messages.clear();
        // Another column is made current first, so the check below shows a refused post moving the
        // selection back to the value column.
        f->DataGrid->setSelectedField(QStringLiteral("POK_NAME"));
        if (refused) {
            // The refused post throws SilentAbort after showing exactly one message containing the
            // case's fragment; cancel then drops the edit so the next case starts clean.
            EXPECT_THROW(f->Query->post(), db::SilentAbort);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.message))) << messages[0].toStdString();
            EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("POK_VAL_CALC"));
            f->Query->cancel();
        } else {
            EXPECT_NO_THROW(f->Query->post());
            EXPECT_TRUE(messages.isEmpty());
        }
    }
    delete f;
}

TEST_F(ValueListTest, ImportsStoreAcceptedValuesAndLetNothingEscape)
{
    for (const QString& cls : ValueListClasses()) {
        SCOPED_TRACE(cls.toStdString());
        int p = 0;
        auto* f = open(cls, &p);
        const int plain = plainRow(f);
        // The plain row's indicator and table versions identify where the import writes.
        ASSERT_TRUE(at(f, plain));
        const int pok = int(f->Query->field(QStringLiteral("POK_VERSION")).asInteger());
        const int table = int(f->Query->field(QStringLiteral("TABLE_VERSION")).asInteger());
        // Both imports must not throw; only the one for column 0 lands, so the row stores and
        // shows "17".
        EXPECT_NO_THROW(f->ImportXml(QStringLiteral("17"), table, pok, 0, 0, {}, {}, 0));
        EXPECT_NO_THROW(f->ImportXml(QStringLiteral("5"), table, pok, 3, 0, {}, {}, 0)); // no such column: logged
        f->SaveData();
        EXPECT_EQ(stored(cls, p, plain), QStringLiteral("17"));
        EXPECT_EQ(shown(f, plain), QStringLiteral("17"));
        delete f;
    }
    // A value with a fraction from a file is refused in the libraries and logged.
    int p = 0;
    auto* f = open("TS11_CULTFrame", &p);
    ASSERT_TRUE(at(f, 0));
    // The fraction goes to row 0 of the library section, which takes whole numbers only.
    f->ImportXml(QStringLiteral("1,5"), int(f->Query->field(QStringLiteral("TABLE_VERSION")).asInteger()),
                 int(f->Query->field(QStringLiteral("POK_VERSION")).asInteger()), 0, 0, {}, {}, 0);
    // No message is shown for a refused import; the value is not stored and only the log names it.
    EXPECT_TRUE(messages.isEmpty());
    f->SaveData();
    EXPECT_EQ(stored("TS11_CULTFrame", p, 0), QStringLiteral("<null>"));
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("1,5")));
}

// ---------------------------------------------------------------- tour firms

TEST_F(ValueListTest, TourFirmsSumRowsElevenToFifteenIntoRowNine)
{
    const QString cls = QStringLiteral("TS12_TURFrame");
    const struct {
        // Values go into rows 11, 12, 14 and 15, and row 9 must hold their sum after a save.
        const char* values[4]; // rows 11, 12, 14, 15 (null: empty)
        const char* sum;
        bool logged;
    } cases[] = {
        {{"3", "4", nullptr, "5"}, "12", false},
        {{nullptr, nullptr, nullptr, nullptr}, "0", false},
        {{"3", "много", "", "5,5"}, "9", true}, // a word is left out, 5,5 counts as 6
        {{"-2.5", "1,4", " 7 ", "2,49"}, "7", false},   // -3 + 1 + 7 + 2
    };
    int p = 0;
    // The cast confirms the frame is the tour firms' class, whose calculation action is visible.
    auto* f = qobject_cast<TS12_TURFrame*>(open(cls, &p));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->CalcAction->isVisible());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sum);
        const int rowsOf[] = {11, 12, 14, 15};
        for (int i = 0; i < 4; ++i)
            set(cls, p, rowsOf[i], c.values[i] ? QStringLiteral("POK_VAL = '%1'").arg(QString::fromUtf8(c.values[i])) : QStringLiteral("POK_VAL = null"));
        // Only log lines written during this save are checked, so a word logged by an earlier case
        // does not count again.
        const qsizetype before = logLines().size();
        EXPECT_NO_THROW(f->SaveData());
        EXPECT_EQ(stored(cls, p, 9), QString::fromLatin1(c.sum));
        const QString log = logLines().mid(before).join('\n');
        // Only the word is logged: in the third case the empty string is left out without a log
        // line, and 5,5 rounds to 6, so 3 + 6 = 9.
        EXPECT_EQ(log.contains(QStringLiteral("много")), c.logged) << log.toStdString();
    }
    // A value posted and not yet committed counts at the first run: the totals
    // read in the frame's write transaction.
    f->OpenQuery();
    // After the rows are read again from the last case's stored values, row 12 is edited and
    // posted but not saved.
    ASSERT_TRUE(at(f, 12));
    f->Query->edit();
    f->Query->field(QStringLiteral("POK_VAL")).setAsString(QStringLiteral("10"));
    f->Query->post();
    f->Calculate();
    EXPECT_EQ(stored(cls, p, 9), QStringLiteral("16")); // -3 + 10 + 7 + 2
}

TEST_F(ValueListTest, TourFirmsRowNineIsReadOnlyAndRowTenIsSteppedOver)
{
    auto* f = qobject_cast<TS12_TURFrame*>(open("TS12_TURFrame"));
    ASSERT_TRUE(f);
    // The summed row: menu-bar colour, a read-only editor.
    ASSERT_TRUE(at(f, 9));
    ui::CellParams params;
    params.grid = f->DataGrid;
    params.row = f->Query->recNo();
    params.column = f->DataGrid->columnIndex(QStringLiteral("POK_VAL_CALC"));
    // The summed row's cell takes the grid palette's Window colour as background.
    f->DataGridGetCellParams(params);
    EXPECT_EQ(params.background, f->DataGrid->palette().color(QPalette::Window));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    // The summed row still opens the plain edit, but read-only, so its value can be seen and not
    // typed.
    ASSERT_TRUE(f->CellEditors->openEditor());
    EXPECT_EQ(f->CellEditors->visibleEditor(), f->ValEdit);
    EXPECT_TRUE(f->ValEdit->isReadOnly());
    // Another row's editor is editable again; row 6 takes a target market.
    ASSERT_TRUE(at(f, 8));
    ASSERT_TRUE(f->CellEditors->openEditor());
    EXPECT_FALSE(f->ValEdit->isReadOnly());
    ASSERT_TRUE(at(f, 6));
    ASSERT_TRUE(f->CellEditors->openEditor());
    EXPECT_EQ(f->CellEditors->visibleEditor(), f->ListLookup);
    EXPECT_EQ(f->ListLookup->objectName(), QStringLiteral("TargetMarketLookup"));

    // Up and Down step over row 10.
    f->HideCellEditors();
    ASSERT_TRUE(at(f, 9));
    f->DataGrid->view()->setFocus();
    // Down from row 9 lands on 11 and Up from 11 returns to 9, never stopping on row 10.
    key(f->DataGrid->view(), Qt::Key_Down);
    EXPECT_EQ(f->Query->field(QStringLiteral("ORDR")).asInteger(), 11);
    key(f->DataGrid->view(), Qt::Key_Up);
    EXPECT_EQ(f->Query->field(QStringLiteral("ORDR")).asInteger(), 9);
    // The program's own walks do not.
    f->Query->next();
    EXPECT_EQ(f->Query->field(QStringLiteral("ORDR")).asInteger(), 10);
    xml::Document doc;
    doc.resetRoot(QStringLiteral("PASSPORT"));
    // PokValNode is the node the export writes into; it is set just for this call and cleared
    // after so no later code writes into this document.
    PokValNode = doc.root()->addElement(QStringLiteral("POK_VAL"));
    f->ExportXml();
    PokValNode = nullptr;
    EXPECT_EQ(doc.root()->firstElement(QStringLiteral("POK_VAL"))->elements().size(), 16); // every indicator with a cell
}

// ---------------------------------------------------------------- schools, first table

TEST_F(ValueListTest, SchoolsFirstTableTakesOnlyTable17972)
{
    int p = 0;
    auto* f = open("TS13_EDUX_1Frame", &p);
    // The section must hold exactly one row per indicator of table 17972, and no row whose
    // indicator belongs to another table.
    const int indicators = count("select count(*) from tbl_pok where TABLE_VER = 17972");
    EXPECT_EQ(count(QStringLiteral("select count(*) from S13_EDUX_1 where PASSPORT_ID = %1").arg(p)), indicators);
    EXPECT_EQ(count(QStringLiteral("select count(*) from S13_EDUX_1 s where PASSPORT_ID = %1 and "
                                   "not exists (select 1 from tbl_pok k where k.\"VERSION\" = s.POK_VERSION and k.TABLE_VER = 17972)")
                        .arg(p)),
              0);
    // The column title must start with the text before the first colon of the table column's name:
    // for "A: B", only "A" is required.
    const QString title = rows("select NAME from tbl_table_columns where TABLE_VER = 17972").value(0);
    EXPECT_TRUE(f->DataGrid->column(3).title.startsWith(title.section(u':', 0, 0))) << f->DataGrid->column(3).title.toStdString();

    // The export: cells of table 17972 only, walking the grid to its last row.
    ASSERT_TRUE(at(f, 5));
    xml::Document doc;
    doc.resetRoot(QStringLiteral("PASSPORT"));
    PokValNode = doc.root()->addElement(QStringLiteral("POK_VAL"));
    f->ExportXml();
    PokValNode = nullptr;
    // The export starts from row 5 and leaves the cursor on the last row, so it walks the rows
    // from the current one onward.
    EXPECT_EQ(f->Query->recNo(), f->Query->recordCount() - 1);
    const QList<xml::Node*> cells = doc.root()->firstElement(QStringLiteral("POK_VAL"))->elements();
    // The number of exported cells equals the cells of table 17972, and each exported CELL_VERSION
    // is one of them.
    EXPECT_EQ(cells.size(), count("select count(*) from TBL_TABLE_CELLS c join tbl_pok k on k.\"VERSION\" = c.POK_VERSION "
                                  "where k.TABLE_VER = 17972"));
    const QStringList ours = rows("select c.CELL_VERSION from TBL_TABLE_CELLS c join tbl_pok k on k.\"VERSION\" = c.POK_VERSION "
                                  "where k.TABLE_VER = 17972");
    for (xml::Node* c : cells)
        EXPECT_TRUE(ours.contains(c->firstElement(QStringLiteral("CELL_VERSION"))->text()));

    // The copy takes every row unchanged: a row whose indicator is gone, an old name.
    exec(QStringLiteral("update S13_EDUX_1 set POK_NAME = 'Старое имя', POK_VAL = '3' where PASSPORT_ID = %1 and ORDR = 0").arg(p));
    exec(QStringLiteral("insert into S13_EDUX_1 (S13_EDUX_1_ID, POK_NAME, NUM_ROW, PASSPORT_ID, POK_VAL, FIXED, ORDR, POK_VERSION, "
                        "TABLE_VERSION) values (gen_id(GEN_S13_EDUX_1_ID, 1), 'Ушедший', '99', %1, '8', 0, 99, 1, 17972)")
             .arg(p));
    // The query is reopened so the changed name and the added row are part of what is copied.
    f->OpenQuery();
    // The target is a new passport of branch 2, the branch branchOf gives the schools' member.
    const int target = newPassport(2);
    f->CloneData(target);
    EXPECT_EQ(rows(QStringLiteral("select POK_NAME || '|' || POK_VAL from S13_EDUX_1 where PASSPORT_ID = %1 and ORDR in (0, 99) "
                                  "order by ORDR").arg(target)),
              (QStringList{"Старое имя|3", "Ушедший|8"}));
    // The target holds one row per indicator plus the row with ORDR 99, whose indicator is not in
    // the table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from S13_EDUX_1 where PASSPORT_ID = %1").arg(target)), indicators + 1);
}

} // namespace
