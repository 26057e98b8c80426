// The data-aware controls over in-memory tables: showing the row, handing typed
// text over on leaving and on request, refusals, read-only, starting a row,
// masks, button shortcuts of the focused edit only, a lookup key that the list
// lacks, and the background colour as painted.
#include "GridFixture.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMetaClassInfo>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using grid_test::memoryTable;

// A key as the application delivers it: the shortcut override first, then the press.
void keyClick(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    // The override is marked ignored before it is sent, so only a control that accepts it has
    // claimed the key; the press and the release then go to the same widget.
    QKeyEvent over(QEvent::ShortcutOverride, key, mods, text);
    over.ignore();
    QApplication::sendEvent(w, &over);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

void keyClicks(QWidget* w, const QString& text)
{
    // Digits get their own key code and every other character gets Key_A; the text argument
    // carries the real character, so Cyrillic letters are typed as they are and masked or numeric
    // edits still see a digit key.
    for (const QChar c : text)
        keyClick(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier, QString(c));
}

// Counts a signal's emissions while it lives: the connection ends with it, so a
// control that outlives the counter (the window goes in TearDown) emits into nothing.
struct Counter {
    int count = 0;
    // The context object of the connection: destroying the Counter destroys it, which disconnects
    // the lambda before count is freed.
    QObject context;
    template <class Obj, class Signal>
    Counter(Obj* o, Signal s)
    {
        // The lambda captures this; the QObject member makes Counter neither copyable nor movable,
        // so the captured pointer stays valid while the Counter lives.
        QObject::connect(o, s, &context, [this] { ++count; });
    }
};

// The KIND values 10 and 20 match the IDs in kinds(), so a lookup on KIND finds a title for each
// row; passing {} gives an empty open table.
std::unique_ptr<db::Dataset> people(const QList<QVariantList>& rows = {{1, QStringLiteral("Анна"), 10},
                                                                        {2, QStringLiteral("Борис"), 20}})
{
    return memoryTable({{QStringLiteral("ID"), db::FieldType::Integer},
                        {QStringLiteral("NAME"), db::FieldType::String, 12},
                        {QStringLiteral("KIND"), db::FieldType::Integer}},
                       rows);
}

std::unique_ptr<db::Dataset> kinds()
{
    // The lookup list: keys 10 and 20, each with a code and a title.
    return memoryTable({{QStringLiteral("ID"), db::FieldType::Integer},
                        {QStringLiteral("CODE"), db::FieldType::String, 5},
                        {QStringLiteral("NAME"), db::FieldType::String, 20}},
                       {{10, QStringLiteral("A"), QStringLiteral("Первый")},
                        {20, QStringLiteral("B"), QStringLiteral("Второй")}});
}

// A shown window with the control under test and a second edit to leave to.
class DataControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication("test_DataControls");
        // The seam is reset and every message box is answered OK at once, so a refusal that shows
        // a message never blocks; tests that count messages install their own answerer.
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(other);
    }
    void TearDown() override
    {
        // The window goes first, destroying the controls while this test's answerer is still set;
        // the seam is then reset, so no lambda that captures test locals outlives the test.
        window.reset();
        ui::DialogSeam::reset();
    }

    template <class W>
    W* add(W* w)
    {
        // Inserting at index 0 keeps the other edit last, below each added control; the layout
        // reparents the widget to the window, which then owns it.
        layout->insertWidget(0, w);
        return w;
    }
    void showWindow()
    {
        window->show();
        // The window is made active so that setFocus moves the focus and focus events reach the
        // controls; processEvents lets showing and layout finish before the checks.
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }
    void focus(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
    }
    // Leaves the focused control for the other edit.
    void leave()
    {
        other->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DataControlsTest, AnEditShowsTheRowWritesOnLeavingAndOnRequestAndRaisesItsEvents)
{
    auto ds = people();
    auto* edit = add(new ui::DbEdit);
    // The counters are connected before setField, so the emissions from showing the first record
    // are counted too.
    Counter changed(edit, &ui::DbEdit::changed), entered(edit, &ui::DbEdit::entered),
        exited(edit, &ui::DbEdit::exited);
    edit->setField(ds.get(), QStringLiteral("NAME"));
    showWindow();
    EXPECT_EQ(edit->text(), QStringLiteral("Анна"));
    EXPECT_EQ(edit->maxLength(), 12); // the field's size
    ds->next();
    EXPECT_EQ(edit->text(), QStringLiteral("Борис"));
    // The first record shown and the move to the second give at least two changed emissions.
    EXPECT_GE(changed.count, 2); // also when a record is shown

    focus(edit);
    EXPECT_EQ(entered.count, 1);
    edit->selectAll();
    // selectAll makes the typed text replace "Борис"; the first key puts the dataset into Edit,
    // but the field keeps its old value until the edit is left.
    keyClicks(edit, QStringLiteral("Вера"));
    EXPECT_EQ(ds->state(), db::DataState::Edit);
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Борис")); // not yet
    leave();
    EXPECT_EQ(exited.count, 1);
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Вера"));

    // Before a save: the pending text is taken over by request.
    focus(edit);
    edit->selectAll();
    keyClicks(edit, QStringLiteral("Глеб"));
    // commitPending hands the typed text over without moving the focus; true means the field took
    // it, and the edit's modified flag is then cleared.
    ASSERT_TRUE(edit->commitPending());
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Глеб"));
    EXPECT_FALSE(edit->isModified());

    // A value written by code is shown.
    ds->field("NAME").setAsString(QStringLiteral("Дан"));
    // With nothing pending in the edit, a value written by code replaces its text at once.
    EXPECT_EQ(edit->text(), QStringLiteral("Дан"));
}

TEST_F(DataControlsTest, EveryKindRefusesThroughItsHookLeavingTheFieldAndKeepingTheFocus)
{
    auto ds = people();
    auto list = kinds();
    auto* edit = add(new ui::DbEdit);
    auto* combo = add(new ui::DbComboBox);
    auto* lookup = add(new ui::DbLookupCombo);
    edit->setField(ds.get(), QStringLiteral("NAME"));
    combo->setField(ds.get(), QStringLiteral("NAME"));
    lookup->setListSource(list.get(), QStringLiteral("ID"), QStringLiteral("NAME"));
    lookup->setField(ds.get(), QStringLiteral("KIND"));
    int asked = 0;
    // Refuses only the exact text "нет"; asked counts how often a hook is consulted.
    edit->updateData = [&](QString& text) {
        ++asked;
        return text != QStringLiteral("нет");
    };
    // Throwing db::SilentAbort refuses just as returning false does: the field keeps its value and
    // the combo box keeps the focus.
    combo->updateData = [&](QString&) -> bool {
        ++asked;
        throw db::SilentAbort();
    };
    // Refuses key 20, so setValue(20) below leaves KIND at 10 and the text at "Первый".
    lookup->updateData = [&](QVariant& key) {
        ++asked;
        return key.toInt() != 20;
    };
    showWindow();

    focus(edit);
    edit->selectAll();
    keyClicks(edit, QStringLiteral("нет"));
    leave();
    // Leaving consulted the hook once, and its refusal left NAME unchanged.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Анна"));
    // The refusal keeps the focus in the edit despite leave() and keeps the refused text on
    // screen.
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("нет"));
    // The hook may also change the text.
    edit->updateData = [](QString& text) {
        text = text.toUpper();
        return true;
    };
    edit->setText(QStringLiteral("да"));
    // The End key and the typed "!" mark the edit as edited, so leaving hands "да!" to the hook,
    // which upper-cases it to "ДА!" before it is stored.
    keyClick(edit, Qt::Key_End);
    keyClicks(edit, QStringLiteral("!"));
    leave();
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("ДА!"));

    focus(combo);
    combo->lineEdit()->selectAll();
    keyClicks(combo->lineEdit(), QStringLiteral("Ира"));
    // commitPending returns false when the hook throws.
    EXPECT_FALSE(combo->commitPending());
    leave();
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("ДА!"));
    EXPECT_TRUE(combo->hasFocus());

    focus(lookup);
    // setValue on the lookup goes through its hook as well: key 20 is refused, so the field and
    // the shown title stay on 10.
    lookup->setValue(20);
    QApplication::processEvents();
    EXPECT_EQ(ds->field("KIND").asInteger(), 10);
    EXPECT_EQ(lookup->text(), QStringLiteral("Первый"));
    // A null key passes the hook (toInt gives 0, not 20) and is stored as null.
    lookup->setValue(QVariant());
    EXPECT_TRUE(ds->field("KIND").isNull());
}

// A hook that refuses a text says why in a message box, which takes the focus
// from the control while it is shown: that is no second hand-over, so one
// refusal gives one message, for the edit and the combo box alike.
TEST_F(DataControlsTest, ARefusalIsToldOnceThoughItsMessageTakesTheFocus)
{
    auto ds = people();
    auto* edit = add(new ui::DbEdit);
    auto* combo = add(new ui::DbComboBox);
    edit->setField(ds.get(), QStringLiteral("NAME"));
    combo->setField(ds.get(), QStringLiteral("NAME"));
    int messages = 0;
    bool inBox = false;
    // The answerer imitates a modal box taking the focus by sending a FocusOut to the focused
    // control; inBox stops a nested message from sending another FocusOut.
    ui::DialogSeam::setMessageAnswerer([&](const ui::DialogRequest&) {
        ++messages;
        if (!inBox) {
            inBox = true;
            if (QWidget* w = QApplication::focusWidget()) {
                QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(w, &out);
            }
            inBox = false;
        }
        return int(ui::mrOk);
    });
    const auto refuse = [&](QString& text) {
        if (text != QStringLiteral("нет"))
            return true;
        ui::MessageBox(window.get(), QStringLiteral("Нельзя"), QStringLiteral("Внимание!"), ui::MsgIcon::Error);
        return false;
    };
    edit->updateData = refuse;
    combo->updateData = refuse;
    showWindow();

    focus(edit);
    edit->selectAll();
    keyClicks(edit, QStringLiteral("нет"));
    // commitPending runs the hook, and the FocusOut sent by the box must not hand the text over a
    // second time, so messages stays at 1.
    EXPECT_FALSE(edit->commitPending());
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("нет"));
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Анна"));

    edit->reset(); // the refused text dropped: leaving the edit asks nothing more
    messages = 0;
    // The count is zeroed so that only the combo box's message is counted.
    focus(combo);
    combo->lineEdit()->selectAll();
    keyClicks(combo->lineEdit(), QStringLiteral("нет"));
    EXPECT_FALSE(combo->commitPending());
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Анна"));
}

TEST_F(DataControlsTest, ReadOnlyBlocksTypingAndChoosingOfEveryKind)
{
    auto ds = people();
    auto list = kinds();
    auto* edit = add(new ui::DbEdit);
    auto* combo = add(new ui::DbComboBox);
    auto* lookup = add(new ui::DbLookupCombo);
    edit->setField(ds.get(), QStringLiteral("NAME"));
    combo->setField(ds.get(), QStringLiteral("NAME"));
    lookup->setListSource(list.get(), QStringLiteral("ID"), QStringLiteral("NAME"));
    lookup->setField(ds.get(), QStringLiteral("KIND"));
    showWindow();
    // Each kind must declare DataAware class info set to "true" and a declared readOnly property;
    // setProperty returns true only for a declared property, not for a dynamic one.
    for (QWidget* w : QList<QWidget*>{edit, combo, lookup}) {
        const QMetaObject* meta = w->metaObject();
        const int info = meta->indexOfClassInfo("DataAware");
        ASSERT_GE(info, 0) << meta->className();
        EXPECT_STREQ(meta->classInfo(info).value(), "true");
        ASSERT_TRUE(w->setProperty("readOnly", true)) << meta->className();
        EXPECT_TRUE(w->property("readOnly").toBool());
    }
    focus(edit);
    keyClicks(edit, QStringLiteral("x"));
    focus(combo);
    keyClicks(combo->lineEdit(), QStringLiteral("y"));
    focus(lookup);
    keyClick(lookup->comboBox(), Qt::Key_Down);
    // Both the Down key and a direct activated(1) on the inner combo are tried; while read-only,
    // neither may change KIND, and the dataset must stay in Browse.
    emit lookup->comboBox()->activated(1);
    leave();
    EXPECT_EQ(ds->state(), db::DataState::Browse);
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Анна"));
    EXPECT_EQ(ds->field("KIND").asInteger(), 10);

    for (QWidget* w : QList<QWidget*>{edit, combo, lookup})
        w->setProperty("readOnly", false);
    focus(lookup);
    // Once writable, the same emission stores the key of the second list row, 20.
    emit lookup->comboBox()->activated(1);
    EXPECT_EQ(ds->field("KIND").asInteger(), 20);
}

TEST_F(DataControlsTest, TypingIntoAnEmptyDatasetStartsARow)
{
    auto ds = people({});
    auto* edit = add(new ui::DbEdit);
    auto* combo = add(new ui::DbComboBox);
    edit->setField(ds.get(), QStringLiteral("NAME"));
    combo->setField(ds.get(), QStringLiteral("NAME"));
    combo->addItems({QStringLiteral("Один"), QStringLiteral("Два")});
    showWindow();
    ASSERT_TRUE(ds->isEmpty());

    focus(edit);
    keyClicks(edit, QStringLiteral("Ева"));
    EXPECT_EQ(ds->state(), db::DataState::Insert);
    EXPECT_EQ(edit->text(), QStringLiteral("Ева")); // the first key is not lost to the new row
    leave();
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Ева"));
    // cancel drops the inserted row, so the next kind starts from an empty table again.
    ds->cancel();
    ASSERT_TRUE(ds->isEmpty());

    // The free-text box: picking an item counts as typing.
    focus(combo);
    // activated(1) is emitted directly, as the popup does when item 1, "Два", is picked.
    emit combo->activated(1);
    EXPECT_EQ(ds->state(), db::DataState::Insert);
    leave();
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Два"));
    ds->cancel();
    ASSERT_TRUE(ds->isEmpty());

    // The lookup: a choice.
    auto list = kinds();
    auto* lookup = add(new ui::DbLookupCombo);
    lookup->setListSource(list.get(), QStringLiteral("ID"), QStringLiteral("NAME"));
    lookup->setField(ds.get(), QStringLiteral("KIND"));
    focus(lookup);
    // Row 0 of the list has key 10, which the lookup writes into KIND of the new row.
    emit lookup->comboBox()->activated(0);
    EXPECT_EQ(ds->state(), db::DataState::Insert);
    EXPECT_EQ(ds->field("KIND").asInteger(), 10);
}

// A designer mask, its expected Qt form, the characters typed, and the trimmed text the field
// should receive.
struct MaskCase {
    const char* designer;
    const char* qt;
    const char* typed;
    const char* stored;
};

TEST_F(DataControlsTest, DesignerMasksBecomeQtMasksWithNinesAsOptionalDigits)
{
    // In Qt's masks 9 is a required digit and 0 an optional one; the designer form has these
    // swapped. The leading '!' and the ';1' field are dropped, and the blank character after the
    // last ';' is kept. In case three, 'a' is refused, giving "123"; in case four, '-' is stored
    // with the digits.
    const MaskCase cases[] = {
        {"!999999999;1; ", "000000000; ", "123456789", "123456789"},
        {"!999999999999;1; ", "000000000000; ", "1234567890", "1234567890"},
        {"999999;1;_", "000000;_", "12a3", "123"},
        {"00-00;1;_", "99-99;_", "1234", "12-34"},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.designer);
        EXPECT_EQ(ui::QtInputMask(QString::fromUtf8(c.designer)), QString::fromUtf8(c.qt));
        // Each case gets a fresh one-row table with a null CODE; the edit stays unshown on the
        // stack, since keyClick sends events straight to it.
        auto ds = memoryTable({{QStringLiteral("CODE"), db::FieldType::String, 20}}, {{QVariant()}});
        ui::DbEdit edit;
        edit.setDesignerMask(QString::fromUtf8(c.designer));
        edit.setField(ds.get(), QStringLiteral("CODE"));
        // Home puts the cursor on the mask's first position before typing.
        keyClick(&edit, Qt::Key_Home);
        keyClicks(&edit, QString::fromUtf8(c.typed));
        ASSERT_TRUE(edit.commitPending());
        // trimmed because unfilled optional positions hold the blank character: in case two, 10 of
        // 12 digits leave two trailing spaces.
        EXPECT_EQ(ds->field("CODE").asString().trimmed(), QString::fromUtf8(c.stored));
    }
    // Without a mask the field's size limits the text.
    auto ds = memoryTable({{QStringLiteral("CODE"), db::FieldType::String, 3}}, {{QStringLiteral("ab")}});
    ui::DbEdit edit;
    edit.setField(ds.get(), QStringLiteral("CODE"));
    EXPECT_EQ(edit.maxLength(), 3);
}

TEST_F(DataControlsTest, ButtonShortcutsActOnlyOnTheFocusedControl)
{
    auto ds = people();
    auto list = kinds();
    QList<ui::DbEdit*> edits;
    QList<int> clicks;
    for (int e = 0; e < 2; ++e) {
        auto* edit = add(new ui::DbEdit);
        edit->setField(ds.get(), QStringLiteral("NAME"));
        // Read-only, so Ins and Del cannot edit the text; the final NAME check relies on this.
        edit->setReadOnly(true);
        edit->addEditButton(QStringLiteral("Новый (Ins)"), QKeySequence(Qt::Key_Insert));
        edit->addEditButton(QStringLiteral("Изменить (F2)"), QKeySequence(Qt::Key_F2));
        edit->addEditButton(QStringLiteral("Удалить (Del)"), QKeySequence(Qt::Key_Delete));
        // Each click is recorded as edit × 10 + button index, so 12 means edit 1, button 2 (Del).
        QObject::connect(edit, &ui::DbEdit::editButtonClicked, [&clicks, e](int i) { clicks << e * 10 + i; });
        edits << edit;
    }
    QList<ui::DbLookupCombo*> pickers;
    for (int p = 0; p < 3; ++p) {
        auto* lookup = add(new ui::DbLookupCombo);
        lookup->setListSource(list.get(), QStringLiteral("ID"), QStringLiteral("NAME"));
        lookup->setField(ds.get(), QStringLiteral("KIND"));
        // The Focus scope makes Ctrl+F act only on the picker whose combo has the focus; its
        // clicks are recorded as 100 + picker index.
        lookup->addEditButton(QStringLiteral("Поиск (Ctrl+F)"), QKeySequence(Qt::CTRL | Qt::Key_F),
                              ui::DbLookupCombo::ShortcutScope::Focus);
        QObject::connect(lookup, &ui::DbLookupCombo::editButtonClicked, [&clicks, p](int) { clicks << 100 + p; });
        pickers << lookup;
    }
    showWindow();

    focus(edits[1]);
    keyClick(edits[1], Qt::Key_Insert);
    keyClick(edits[1], Qt::Key_Delete);
    focus(edits[0]);
    keyClick(edits[0], Qt::Key_F2);
    focus(pickers[2]->comboBox());
    keyClick(pickers[2]->comboBox(), Qt::Key_F, Qt::ControlModifier);
    focus(pickers[0]->comboBox());
    keyClick(pickers[0]->comboBox(), Qt::Key_F, Qt::ControlModifier);
    // Ins and Del on edit 1 give 10 and 12, F2 on edit 0 gives 1, and pickers 2 and 0 give 102 and
    // 100; no other control with the same key fires.
    EXPECT_EQ(clicks, (QList<int>{10, 12, 1, 102, 100}));

    // A hidden button's key does nothing; the hint is kept.
    EXPECT_EQ(edits[0]->editButton(1)->toolTip(), QStringLiteral("Изменить (F2)"));
    // With the buttons hidden their keys do nothing, so the count stays at 5 below.
    edits[0]->setEditButtonsVisible(false);
    focus(edits[0]);
    keyClick(edits[0], Qt::Key_F2);
    pickers[0]->setEditButtonsVisible(false);
    focus(pickers[0]->comboBox());
    keyClick(pickers[0]->comboBox(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(clicks.size(), 5);
    EXPECT_EQ(ds->field("NAME").asString(), QStringLiteral("Анна"));
}

TEST_F(DataControlsTest, ALookupKeepsAndShowsAKeyTheListLacksAndShowsTwoTitledColumns)
{
    auto ds = people();
    auto list = kinds();
    auto* byName = add(new ui::DbLookupCombo);
    byName->setListSource(list.get(), QStringLiteral("ID"), QStringLiteral("NAME"));
    byName->setField(ds.get(), QStringLiteral("KIND"));
    auto* byKey = add(new ui::DbLookupCombo);
    byKey->setListSource(list.get(), QStringLiteral("ID"), QStringLiteral("ID"));
    // byKey shows the bare key in its box, with code and title as titled popup columns; the
    // headers are read at columns 1 and 2.
    byKey->setColumns({{QStringLiteral("CODE"), QStringLiteral("Код")}, {QStringLiteral("NAME"), QStringLiteral("Наименование")}});
    byKey->setField(ds.get(), QStringLiteral("KIND"));
    auto all = memoryTable({{QStringLiteral("ID"), db::FieldType::Integer},
                            {QStringLiteral("NAME"), db::FieldType::String, 20}},
                           {{77, QStringLiteral("Редкий")}});
    // The texts come from a second source: key 77 is not in kinds(), so its title can only come
    // from this table.
    byName->setTextSource(all.get(), QStringLiteral("ID"), QStringLiteral("NAME"));
    showWindow();
    EXPECT_EQ(byName->text(), QStringLiteral("Первый"));
    EXPECT_EQ(byKey->text(), QStringLiteral("10"));

    auto* model = qobject_cast<QStandardItemModel*>(byKey->comboBox()->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->horizontalHeaderItem(1)->text(), QStringLiteral("Код"));
    EXPECT_EQ(model->horizontalHeaderItem(2)->text(), QStringLiteral("Наименование"));
    EXPECT_EQ(model->item(1, 2)->text(), QStringLiteral("Второй"));

    // As a picker writes it back.
    Counter changed(byKey, &ui::DbLookupCombo::changed);
    // 77 is absent from the list, yet it is written to KIND, kept as the value, and shown with its
    // title from the text source; byKey shows the bare key.
    byName->setValue(77);
    EXPECT_EQ(ds->field("KIND").asInteger(), 77);
    EXPECT_EQ(byName->value().toInt(), 77);
    EXPECT_EQ(byName->text(), QStringLiteral("Редкий"));
    EXPECT_EQ(byKey->text(), QStringLiteral("77"));
    EXPECT_GE(changed.count, 1);
    // Reloading the list keeps it.
    list->refresh();
    EXPECT_EQ(byName->text(), QStringLiteral("Редкий"));
    EXPECT_EQ(byKey->value().toInt(), 77);
}

// The middle of the input area as painted.
QColor paintedBackground(QWidget* w)
{
    const QImage image = w->grab().toImage();
    // The pixel sampled is one third across and halfway down, for example (40, 12) in a 120 × 24
    // grab.
    return image.pixelColor(image.width() / 3, image.height() / 2);
}

bool near(const QColor& a, const QColor& b)
{
    // Each channel must be within 15 of the expected value: (250, 210, 228) against (255, 220,
    // 220) passes.
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

TEST_F(DataControlsTest, TheRequiredColourIsPaintedOnEveryKind)
{
    const QColor required(255, 220, 220);
    auto ds = memoryTable({{QStringLiteral("NAME"), db::FieldType::String, 12},
                           {QStringLiteral("KIND"), db::FieldType::Integer}},
                          {{QVariant(), QVariant()}});
    auto list = kinds();
    auto* edit = add(new ui::DbEdit);
    auto* combo = add(new ui::DbComboBox);
    auto* lookup = add(new ui::DbLookupCombo);
    edit->setField(ds.get(), QStringLiteral("NAME"));
    combo->setField(ds.get(), QStringLiteral("NAME"));
    lookup->setListSource(list.get(), QStringLiteral("ID"), QStringLiteral("NAME"));
    lookup->setField(ds.get(), QStringLiteral("KIND"));
    showWindow();
    edit->setColor(required);
    combo->setColor(required);
    lookup->setColor(required);
    for (QWidget* w : QList<QWidget*>{edit, combo, lookup}) {
        SCOPED_TRACE(w->metaObject()->className());
        const QColor c = paintedBackground(w);
        EXPECT_TRUE(near(c, required)) << c.name().toStdString();
    }
    // Setting white afterwards checks that the lookup's colour can be changed again, not only set
    // once.
    lookup->setColor(Qt::white);
    EXPECT_TRUE(near(paintedBackground(lookup), Qt::white));
}

// The whole-number spin edit bound to a field: the row's number or empty, typing
// held to the range, a step written at once, handing over on leaving.
TEST_F(DataControlsTest, ASpinEditKeepsToItsRangeAndWritesItsField)
{
    auto ds = memoryTable({{QStringLiteral("ID"), db::FieldType::Integer}, {QStringLiteral("YEAR"), db::FieldType::Integer}},
                          {{1, 2013}, {2, QVariant()}});
    auto* spin = add(new ui::DbSpinEdit);
    spin->setRange(2000, 3000);
    spin->setField(ds.get(), QStringLiteral("YEAR"));
    showWindow();
    // value() holds a qlonglong; a null field gives a null value and empty text.
    EXPECT_EQ(spin->value(), QVariant(qlonglong(2013)));
    ds->next();
    EXPECT_TRUE(spin->value().isNull());
    EXPECT_EQ(spin->text(), QString());

    // A step from null shows the range's start and goes to the field at once; the
    // range stops the buttons and the keys.
    spin->stepBy(1);
    // From null, stepBy(1) lands on the range start 2000, not 2001, and writes it to YEAR at once.
    EXPECT_EQ(ds->field("YEAR").asInteger(), 2000);
    focus(spin);
    keyClick(spin, Qt::Key_Down);
    // At 2000 the Down key is stopped by the range, so YEAR stays at 2000.
    EXPECT_EQ(ds->field("YEAR").asInteger(), 2000);
    keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(ds->field("YEAR").asInteger(), 2001);
    ds->field("YEAR").setValue(3000);
    // 3000 written by code is shown; at the top, StepUp is disabled, so stepBy(5) changes nothing.
    EXPECT_FALSE(spin->stepEnabled() & QAbstractSpinBox::StepUpEnabled);
    spin->stepBy(5);
    EXPECT_EQ(ds->field("YEAR").asInteger(), 3000);

    // Typing: digits only, never above the range; the field takes it on leaving.
    spin->lineEdit()->selectAll();
    keyClicks(spin, QStringLiteral("2a015"));
    // The letter is refused, so "2a015" shows as "2015"; it stays in the edit until the focus
    // leaves.
    EXPECT_EQ(spin->text(), QStringLiteral("2015"));
    EXPECT_EQ(ds->field("YEAR").asInteger(), 3000); // not yet
    leave();
    EXPECT_EQ(ds->field("YEAR").asInteger(), 2015);
    focus(spin);
    spin->lineEdit()->selectAll();
    keyClicks(spin, QStringLiteral("3500"));
    // The final "0" would make 3500, above 3000, so it is refused and 350 remains, which is below
    // 2000.
    EXPECT_EQ(spin->text(), QStringLiteral("350"));
    // Below the range: refused on leaving, with a message; the focus stays.
    ui::DialogSeam::reset();
    QStringList messages;
    ui::DialogSeam::setMessageAnswerer([&](const ui::DialogRequest& r) {
        messages << r.text;
        return int(ui::mrOk);
    });
    // commitPending refuses 350 with the range message and leaves YEAR at 2015.
    EXPECT_FALSE(spin->commitPending());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Значение должно быть в диапазоне от 2000 до 3000")});
    EXPECT_EQ(ds->field("YEAR").asInteger(), 2015);
    // An emptied edit stores null.
    spin->lineEdit()->clear();
    // clear() does not emit textEdited, so it is emitted here to mark the emptied text as edited.
    emit spin->lineEdit()->textEdited(QString());
    ASSERT_TRUE(spin->commitPending());
    EXPECT_TRUE(ds->field("YEAR").isNull());

    // Read-only: no step, no typing.
    ds->field("YEAR").setValue(2010);
    spin->setReadOnly(true);
    spin->stepBy(1);
    keyClicks(spin, QStringLiteral("7"));
    // While read-only, neither the step nor the typed "7" touches the field or the shown "2010".
    EXPECT_EQ(ds->field("YEAR").asInteger(), 2010);
    EXPECT_EQ(spin->text(), QStringLiteral("2010"));
}

// Unbound, the owner takes the text in updateData when it is handed over.
TEST_F(DataControlsTest, AnUnboundSpinEditHandsItsTextToItsOwner)
{
    auto* spin = add(new ui::DbSpinEdit);
    spin->setRange(0, 5000);
    QStringList taken;
    spin->updateData = [&](QString& text) {
        taken << text;
        return true;
    };
    showWindow();
    spin->setValue(12);
    EXPECT_EQ(spin->text(), QStringLiteral("12"));
    // A value set by code is not typing, so there is nothing to hand over and the hook is not
    // called.
    EXPECT_TRUE(spin->commitPending()); // nothing typed: nothing handed over
    EXPECT_TRUE(taken.isEmpty());
    focus(spin);
    // Up from 12 gives 13, which is handed to the hook on leaving.
    keyClick(spin, Qt::Key_Up);
    leave();
    spin->setValue(QVariant());
    // From null, a downward step also lands on the range start 0, which the next commitPending
    // hands over.
    spin->stepBy(-1); // from null: the start of the range
    EXPECT_TRUE(spin->commitPending());
    EXPECT_EQ(taken, (QStringList{QStringLiteral("13"), QStringLiteral("0")}));
}

} // namespace
