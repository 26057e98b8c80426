// Section 1 on a passport of its own: the editor of each row, the displayed value
// of the dictionary rows, the phone as shown and as stored, the type and kind rows
// copied from the organisation at every opening, row 2's key filter, the keys that
// open an editor, and the values the date, number and phone editors store.
#include "EditorFixture.h"

#include "passport/DisplayResolver.h"
#include "passport/sections/S1FrameUnit.h"

#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"
#include "platform/ui/DbLookupCombo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>
#include <QVBoxLayout>
#include "platform/db/Statements.h"

namespace {

class Section1Test : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        new QVBoxLayout(window.get());
        org = addOrg(1);
        exec(QStringLiteral("update ORG set TYPE_ORG_ID = 10100, KIND_ORG_ID = 1002 where ORG_ID = %1").arg(org));
        passport = addPassport(org);
    }
    void TearDown() override
    {
        frame = nullptr;
        window.reset();
        EditorFixture::TearDown();
    }

    // The frame on the passport, shown, the grid focused.
    TS1Frame* open()
    {
        delete frame;
        frame = new TS1Frame(window.get());
        window->layout()->addWidget(frame);
        frame->Open(passport);
        window->show();
        QApplication::setActiveWindow(window.get());
        frame->DataGrid->view()->setFocus();
        QApplication::processEvents();
        return frame;
    }
    void set(int ordr, const QString& value)
    {
        exec(QStringLiteral("update S1 set POK_VAL = %1 where PASSPORT_ID = %2 and ORDR = %3").arg(value).arg(passport).arg(ordr));
    }
    QString stored(int ordr) const
    {
        return rows(QStringLiteral("select coalesce(POK_VAL, '<null>') from S1 where PASSPORT_ID = %1 and ORDR = %2")
                        .arg(passport)
                        .arg(ordr))
            .value(0);
    }
    bool at(int ordr) { return frame->Query->locate(QStringLiteral("ORDR"), {ordr}); }
    QString shown(int ordr)
    {
        EXPECT_TRUE(at(ordr)) << ordr;
        return frame->Query->field(QStringLiteral("POK_VAL_CALC")).asString();
    }
    static void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents();
    }
    // Opens the editor of a row from the grid (F2) and returns the focused widget.
    QWidget* openEditorOn(int ordr)
    {
        frame->HideCellEditors();
        EXPECT_TRUE(at(ordr));
        frame->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        frame->DataGrid->view()->setFocus();
        key(frame->DataGrid->view(), Qt::Key_F2);
        return QApplication::focusWidget();
    }
    QStringList messages() const
    {
        QStringList out;
        for (const ui::DialogRequest& r : asked)
            out << r.text;
        return out;
    }

    std::unique_ptr<QWidget> window;
    TS1Frame* frame = nullptr;
    int org = 0;
    int passport = 0;
};

TEST_F(Section1Test, EachRowHasItsEditor)
{
    auto* f = open();
    const struct {
        QList<int> ordrs;
        QWidget* editor;
    } cases[] = {
        {{0, 18}, f->YesNoLookup},
        {{1}, f->YesNoNPLookup},
        {{3}, f->LicDateEdit},
        {{5}, f->TypeOrgLookup},
        {{6}, f->KindOrgLookup},
        {{7}, f->NumEdit},
        {{8, 9, 12}, f->PhoneEdit},
        {{2, 4, 10, 11, 13, 14, 15, 16, 17}, f->ValEdit},
    };
    for (const auto& c : cases)
        for (int ordr : c.ordrs) {
            EXPECT_EQ(f->EditorForOrdr(ordr), c.editor) << ordr;
            ASSERT_TRUE(at(ordr)) << ordr;
            EXPECT_EQ(f->EditorForRow(f->Query->recNo()), c.editor) << ordr;
        }
    EXPECT_EQ(f->Query->recordCount(), 19);
    // The value column is never edited in the grid itself.
    const int value = f->DataGrid->columnIndex(QStringLiteral("POK_VAL_CALC"));
    ASSERT_TRUE(at(10));
    EXPECT_FALSE(f->CellEditable(f->Query->recNo(), value));
    EXPECT_EQ(f->DataGrid->column(1).width, 350);
}

TEST_F(Section1Test, DisplayedValueByCode)
{
    auto* f = open();
    const QVariant none;
    const struct {
        QVariant code;
        const char* value;
        const char* text;
    } cases[] = {
        {3, "0", "Нет"},
        {3, "1", "Да"},
        {19, "0", "сельский населенный пункт"},
        {19, "1", "городской населенный пункт"},
        {17, "10100", "Больничные учреждения"},
        {18, "1002", "Центральная районная больница"},
        {17, "999999", ""},   // no such type
        {21, "1", ""},        // a code section 1 does not know
        {none, "Иванов И.И.", "Иванов И.И."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f->Display->text(c.code, QString::fromUtf8(c.value)), QString::fromUtf8(c.text))
            << c.code.toString().toStdString() << " " << c.value;

    // Through the grid's rows: the dictionary rows by name, the others as stored.
    set(0, "'1'");
    set(1, "'0'");
    set(10, "'Иванов И.И.'");
    set(18, "'7'");
    f->RefreshActionExecute();
    EXPECT_EQ(shown(0), QStringLiteral("Да"));
    EXPECT_EQ(shown(1), QStringLiteral("сельский населенный пункт"));
    EXPECT_EQ(shown(5), QStringLiteral("Больничные учреждения"));
    EXPECT_EQ(shown(6), QStringLiteral("Центральная районная больница"));
    EXPECT_EQ(shown(10), QStringLiteral("Иванов И.И."));
    EXPECT_EQ(shown(18), QString());
    EXPECT_EQ(stored(18), QStringLiteral("7")); // the stored value is kept
}

TEST_F(Section1Test, ThePhoneAsShownAndAsStored)
{
    const struct {
        const char* stored;
        const char* shown;
    } shownCases[] = {
        {"", ""},
        {"+7(999)123-45-67", "+7(999)123-45-67"},
        {"+7(", "+7("},
        {"8 (999) 123-45-67 доб. 5", "+7(999)123-45-67 8 (999) 123-45-67 доб. 5"},
        {"abc", " abc"}, // no phone in it: a blank and the old text
    };
    for (const auto& c : shownCases)
        EXPECT_EQ(TS1Frame::PhoneShown(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;

    const QVariant null;
    const struct {
        QString text;
        QVariant stored;
    } storedCases[] = {
        {QStringLiteral("+7(   )   -  -  ") + QString(199, QLatin1Char(' ')), null}, // the untouched mask
        {QStringLiteral("+7(999)123-45-67 ") + QString(199, QLatin1Char(' ')), QStringLiteral("+7(999)123-45-67")},
        {QStringLiteral("+7(9  )   -  -   "), QStringLiteral("+7(9  )   -  -")},
        {QStringLiteral("+7(   )   -  - доб5"), QStringLiteral("+7(   )   -  - доб5")},
        {QString(), null},
    };
    for (const auto& c : storedCases)
        EXPECT_EQ(TS1Frame::PhoneStored(c.text), c.stored) << c.text.toStdString();

    // Through the editor: an untouched empty phone stays null; a free-form phone
    // is stored rebuilt, the old digits kept after it.
    auto* f = open();
    set(9, "'8 (999) 123-45-67'");
    f->RefreshActionExecute();
    ASSERT_EQ(openEditorOn(8), f->PhoneEdit);
    EXPECT_EQ(f->PhoneEdit->cursorPosition(), 3); // after "+7("
    key(f->PhoneEdit, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
    EXPECT_FALSE(f->PhoneEdit->isVisible());
    EXPECT_TRUE(TS1Frame::PhoneStored(f->PhoneEdit->displayText()).isNull()); // cleared
    ASSERT_EQ(openEditorOn(9), f->PhoneEdit);
    EXPECT_TRUE(f->PhoneEdit->displayText().startsWith(QStringLiteral("+7(999)123-45-67 8")));
    key(f->PhoneEdit, Qt::Key_Up);
    f->SaveData();
    EXPECT_EQ(stored(8), QStringLiteral("<null>"));
    // The old text's letters and digits in the mask's free part (other characters left as blanks).
    EXPECT_EQ(stored(9), QStringLiteral("+7(999)123-45-67 8 999 1234567"));
    EXPECT_FALSE(stored(9).endsWith(QLatin1Char(' ')));
}

TEST_F(Section1Test, OpeningCopiesTheOrganisationsTypeAndKind)
{
    auto* f = open();
    EXPECT_EQ(stored(5), QStringLiteral("10100"));
    EXPECT_EQ(stored(6), QStringLiteral("1002"));
    EXPECT_FALSE(f->UpdTran->active() && f->Query->modified());

    // A type changed on the title tab: row 5 rewritten at the next opening; an
    // organisation without a kind: row 6 null.
    exec(QStringLiteral("update ORG set TYPE_ORG_ID = 10200, KIND_ORG_ID = null where ORG_ID = %1").arg(org));
    set(6, "'1002'");
    f->Open(passport);
    EXPECT_EQ(f->Query->state(), db::DataState::Edit); // on the first row
    EXPECT_EQ(f->Query->recNo(), 0);
    EXPECT_EQ(stored(5), QStringLiteral("10200"));
    EXPECT_EQ(stored(6), QStringLiteral("<null>"));
    EXPECT_EQ(shown(5), QStringLiteral("Амбулаторно-поликлинические учреждения"));
    EXPECT_EQ(shown(6), QString());

    // A refused write keeps the row as it was, quietly.
    exec(QStringLiteral("create exception E_S1_CLOSED 'closed'"));
    exec(QStringLiteral("create trigger S1_CLOSED for S1 active before update position 10 as "
                        "begin if (new.ORDR = 5) then exception E_S1_CLOSED; end"));
    db::dropStatements(Data->Db); // the metadata changed: the kept statements go
    exec(QStringLiteral("update ORG set TYPE_ORG_ID = 10300 where ORG_ID = %1").arg(org));
    asked.clear();
    f->Open(passport);
    EXPECT_EQ(stored(5), QStringLiteral("10200"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(shown(5), QStringLiteral("Амбулаторно-поликлинические учреждения"));
}

TEST_F(Section1Test, RowTwoTakesOnlyNumbersFromTheGrid)
{
    auto* f = open();
    const struct {
        int ordr;
        int key;
        const char* text;
        bool refused;
    } cases[] = {
        {2, Qt::Key_A, "a", true},
        {2, Qt::Key_Minus, "-", true},
        {2, Qt::Key_Comma, ",", false},
        {2, Qt::Key_Period, ".", false},
        {2, Qt::Key_5, "5", false},
        {2, Qt::Key_Backspace, "\b", false},
        {4, Qt::Key_A, "a", false},
        {10, Qt::Key_A, "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("row %1 key %2").arg(c.ordr).arg(QString::fromLatin1(c.text)).toStdString());
        asked.clear();
        f->HideCellEditors();
        ASSERT_TRUE(at(c.ordr));
        f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        f->DataGrid->view()->setFocus();
        key(f->DataGrid->view(), c.key, Qt::NoModifier, QString::fromLatin1(c.text));
        if (c.refused) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0].text, QStringLiteral("Номер должен вводится в виде целого числа!"));
            EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(asked[0].icon, ui::MsgIcon::Warning);
        } else {
            EXPECT_TRUE(asked.isEmpty());
        }
    }
}

TEST_F(Section1Test, KeysThatOpenAnEditor)
{
    auto* f = open();
    const struct {
        int ordr;
        int key;
        Qt::KeyboardModifiers mods;
        QWidget* opens;
    } cases[] = {
        {5, Qt::Key_F2, Qt::NoModifier, nullptr},
        {6, Qt::Key_Alt, Qt::AltModifier, nullptr},
        {0, Qt::Key_F2, Qt::NoModifier, f->YesNoLookup},
        {1, Qt::Key_Alt, Qt::AltModifier, f->YesNoNPLookup},
        {3, Qt::Key_F2, Qt::NoModifier, f->LicDateEdit},
        {7, Qt::Key_F2, Qt::NoModifier, f->NumEdit},
        {9, Qt::Key_Alt, Qt::AltModifier, f->PhoneEdit},
        {10, Qt::Key_F2, Qt::NoModifier, f->ValEdit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ordr);
        f->HideCellEditors();
        ASSERT_TRUE(at(c.ordr));
        f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
        f->DataGrid->view()->setFocus();
        key(f->DataGrid->view(), c.key, c.mods);
        QWidget* focus = QApplication::focusWidget();
        if (c.opens)
            EXPECT_TRUE(focus == c.opens || c.opens->isAncestorOf(focus));
        else
            EXPECT_EQ(focus, f->DataGrid->view());
    }
    // The type row's editor lies over its cell, read-only, with its hint.
    f->HideCellEditors();
    ASSERT_TRUE(at(5));
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
    ASSERT_TRUE(f->CellEditors->openEditor());
    EXPECT_EQ(f->CellEditors->visibleEditor(), f->TypeOrgLookup);
    EXPECT_TRUE(f->TypeOrgLookup->isReadOnly());
    EXPECT_FALSE(f->TypeOrgLookup->isEnabled());
    EXPECT_EQ(f->TypeOrgLookup->toolTip(),
              QStringLiteral("Редактирование поля производится на вкладке \"Заголовок паспорта\" в данных организации"));
}

TEST_F(Section1Test, TheDateAndNumberEditorsStoreOnLeaving)
{
    auto* f = open();
    set(3, "'05/03/2012'");
    set(7, "'1990'");
    f->RefreshActionExecute();

    // The date as typed, in the form dd.mm.yyyy; a date stored another way is shown as a date.
    ASSERT_EQ(openEditorOn(3), f->LicDateEdit);
    EXPECT_EQ(f->LicDateEdit->date(), QDate(2012, 3, 5));
    key(f->LicDateEdit, Qt::Key_Return, Qt::NoModifier, "\r"); // untouched: kept as stored
    EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
    f->SaveData();
    EXPECT_EQ(stored(3), QStringLiteral("05/03/2012"));
    ASSERT_EQ(openEditorOn(3), f->LicDateEdit);
    f->LicDateEdit->selectAll();
    for (const QChar c : QStringLiteral("17062011"))
        key(f->LicDateEdit, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
    f->SaveData(); // the editor still open: its date goes first
    EXPECT_EQ(stored(3), QStringLiteral("17.06.2011"));
    // No date: refused with a message, the editor keeps the focus.
    ASSERT_EQ(openEditorOn(3), f->LicDateEdit);
    f->LicDateEdit->selectAll();
    for (const QChar c : QStringLiteral("3102"))
        key(f->LicDateEdit, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
    asked.clear();
    key(f->LicDateEdit, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Неправильно указана дата!")});
    EXPECT_TRUE(f->LicDateEdit->isVisible());
    // Emptied: null.
    f->LicDateEdit->clear();
    f->LicDateEdit->setModified(true);
    key(f->LicDateEdit, Qt::Key_Return, Qt::NoModifier, "\r");
    f->SaveData();
    EXPECT_EQ(stored(3), QStringLiteral("<null>"));

    // The number: its buttons step within 0 to 5000, the text goes to the row on leaving.
    ASSERT_EQ(openEditorOn(7), f->NumEdit);
    EXPECT_EQ(f->NumEdit->text(), QStringLiteral("1990"));
    EXPECT_EQ(f->NumEdit->minimum(), 0);
    EXPECT_EQ(f->NumEdit->maximum(), 5000);
    key(f->NumEdit, Qt::Key_Up);
    key(f->NumEdit, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
    f->SaveData();
    EXPECT_EQ(stored(7), QStringLiteral("1991"));
    EXPECT_EQ(stored(8), QStringLiteral("<null>")); // only its own row
}

// A date the editor refuses is told once, although the message box takes the
// focus from the editor while it is shown and a click on another row hands the
// text over three times (leaving the editor, the row, the column); whatever ends
// the edit, the editor keeps the text, Esc drops it and the stored date stays.
TEST_F(Section1Test, ARefusedDateIsToldOnceAndTheStoredOneStays)
{
    auto* f = open();
    set(3, "'05.03.2012'");
    f->RefreshActionExecute();
    // As a real box does: while it is shown, the editor loses the focus to it.
    bool inBox = false;
    ui::DialogSeam::setMessageAnswerer([&](const ui::DialogRequest& r) {
        asked << r;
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
    // A click on another row: the rows 01, 05 and 06 by their order.
    const auto click = [f](int ordr) {
        return [f, ordr] {
            QTableView* view = f->DataGrid->view();
            int row = 0;
            const int ordrField = f->Query->field(QStringLiteral("ORDR")).index();
            while (row < f->Query->recordCount() && f->Query->rowValue(row, ordrField).toInt() != ordr)
                ++row;
            const QRect r = view->visualRect(f->DataGrid->model()->index(f->DataGrid->model()->viewRow(row),
                                                                         f->DataGrid->columnIndex(QStringLiteral("POK_NAME"))));
            ASSERT_TRUE(r.isValid());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
            QApplication::processEvents();
        };
    };
    const auto press = [f](int k, const char* text) {
        return [f, k, text] { key(f->LicDateEdit, k, Qt::NoModifier, QString::fromLatin1(text)); };
    };
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"Return", press(Qt::Key_Return, "\r")},
        {"keypad Enter", press(Qt::Key_Enter, "\r")},
        {"Tab", press(Qt::Key_Tab, "\t")},
        {"click on row 01", click(0)},
        {"click on row 05", click(4)},
        {"click on row 06", click(5)},
        {"Ctrl+S",
         [f] {
             QKeyEvent e(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
             QApplication::sendEvent(f->LicDateEdit, &e);
             QApplication::processEvents();
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_EQ(openEditorOn(3), f->LicDateEdit);
        f->LicDateEdit->selectAll();
        for (const QChar c : QStringLiteral("31131990"))
            key(f->LicDateEdit, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        const QString typed = f->LicDateEdit->text();
        asked.clear();
        ending.end();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Неправильно указана дата!")});
        EXPECT_EQ(f->Query->field(QStringLiteral("ORDR")).asInteger(), 3);
        EXPECT_TRUE(f->LicDateEdit->isVisible());
        EXPECT_EQ(f->LicDateEdit->text(), typed);
        // The same ending once more is another refusal, told again.
        QApplication::processEvents();
        ending.end();
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(f->LicDateEdit->text(), typed);
        key(f->LicDateEdit, Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
        EXPECT_NE(f->LicDateEdit->text(), typed);
        f->SaveData();
        EXPECT_EQ(stored(3), QStringLiteral("05.03.2012"));
        EXPECT_EQ(asked.size(), 2);
    }
}

TEST_F(Section1Test, SelectionAfterOpeningAndOnEnteringTheFrame)
{
    auto* f = open();
    f->DataGrid->setSelectedField(QStringLiteral("NUM_ROW"));
    f->OpenQuery();
    EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("POK_VAL_CALC"));
    auto* outside = new QLineEdit(window.get());
    window->layout()->addWidget(outside);
    outside->setFocus();
    QApplication::processEvents();
    f->DataGrid->setSelectedField(QStringLiteral("NUM_ROW"));
    f->DataGrid->view()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->DataGrid->view());
    EXPECT_EQ(f->DataGrid->selectedField(), QStringLiteral("POK_NAME"));
}

} // namespace
