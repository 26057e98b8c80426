// A value the grid refuses never costs the value stored before: after the one
// message the row stays where it was, in the failing column, with the typed text
// in its editor to correct; Esc drops the text and the save keeps the stored value.
// Whatever key or click ends the edit, one refusal gives one message.
#include "PassportFixture.h"

#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/SectionFactory.h"

#include "core/appUtil.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Hosts one section frame at a time inside a shown top-level window. This lets key presses, focus
// changes and mouse clicks reach the grid's cell editor as they would for a user.
class RefusedValueTest : public PassportFixture {
protected:
    void SetUp() override
    {
        PassportFixture::SetUp();
        window = std::make_unique<QWidget>();
        // The layout is installed on the window so open() can add the frame to it.
        new QVBoxLayout(window.get());
        window->resize(1100, 700);
        window->show();
        // Key and focus events reach widgets only in the active window.
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override
    {
        // The frame is a child of the window through the layout. Resetting it first removes it
        // from its parent. Deleting the window first would delete the frame and leave the
        // unique_ptr dangling.
        frame.reset();
        window.reset();
        PassportFixture::TearDown();
    }

    // Creates a section frame by its class name, opens it on the passport and refreshes it.
    // Pending events are then processed so the grid has rows and columns before a row is located.
    void open(const QString& cls, int passport)
    {
        frame.reset(qobject_cast<TFRGridBaseFrame*>(CreateSectionFrame(cls, window.get())));
        window->layout()->addWidget(frame.get());
        frame->Open(passport);
        frame->RefreshActionExecute();
        QApplication::processEvents();
    }
    // The row (by NUM_ROW, or the first whose cell the user may type when empty).
    bool locateRow(const QString& numRow, const QString& field)
    {
        db::Dataset* q = frame->Query;
        if (!numRow.isEmpty())
            return q->locate(QStringLiteral("NUM_ROW"), {numRow});
        const int column = frame->DataGrid->columnIndex(field);
        ui::DataGridModel* m = frame->DataGrid->model();
        // Walks the dataset and maps each record to its view row. It stops on the first record
        // whose cell in that column is editable, leaving the dataset positioned there. It returns
        // false when there is none, for example a facility list with no rows yet, and the caller
        // then adds one.
        for (q->first(); !q->eof(); q->next())
            if (m->flags(m->index(m->viewRow(q->recNo()), column)) & Qt::ItemIsEditable)
                return true;
        return false;
    }
    // Returns the last visible QLineEdit under the grid view, which is the open cell editor, or
    // null when no editor is shown.
    QLineEdit* openEditor() const
    {
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : frame->DataGrid->view()->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        return edit;
    }
    // Reads the value straight from the table by PASSPORT_ID and ORDR, so it reflects only what
    // SaveData wrote, not the dataset's buffer.
    QString stored(const QString& field, int passport, int ordr)
    {
        return rows(QStringLiteral("select %1 from %2 where PASSPORT_ID = %3 and ORDR = %4")
                        .arg(field, frame->GetSectionName())
                        .arg(passport)
                        .arg(ordr))
            .value(0);
    }
    // Sends the key with the text it would type for Return and Tab. Pending events are then
    // processed so any message, focus move or row change triggered by the key has happened before
    // the checks.
    static void press(QWidget* target, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Tab ? QStringLiteral("\t") : QString());
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<TFRGridBaseFrame> frame;
};

// The five ways a user can end an edit, each run against every case.
enum class Leave { Enter, Down, Tab, Click, Save };

TEST_F(RefusedValueTest, ARefusedValueStaysForCorrectionAndTheStoredOneIsKept)
{
    // Each case names a section frame, the branch for the new passport, the row and column to
    // edit, the stored value before typing, the refused text, and the expected message. With five
    // ways to leave, each case runs five times.
    const struct {
        const char* cls;
        int branch;
        const char* numRow; // empty: the first row the user may type into
        const char* field;
        const char* before; // stored before the typing
        const char* typed;
        QString message;
    } cases[] = {
        {"TS13_EDUX_2Frame", 2, "", "TIME_VISIT", "1,5", "-5", Decimal2FormatMsg}, // facility list with a total
        {"TS2Frame", 1, "", "POK_FACT", "12", "95,555", Decimal2FormatMsg},        // added-row list
        {"TS2Frame", 1, "", "POK_PLAN", "12", "7b", Decimal2FormatMsg},
        {"TS11_HEALFrame", 1, "03", "POK_VAL", "7", "1,555", Decimal2FormatMsg},  // plain list
        {"TS11_WELFFrame", 3, "02", "POK_VAL", "7", "1,555", Decimal2FormatMsg},
        {"TS12_EDUXFrame", 2, "01", "POK_VAL", "7", "12,5", IntegerFormatMsg}, // checked before posting only
        {"TS12_EDUXFrame", 2, "07", "POK_VAL", "7", "1,555", Decimal2FormatMsg},
        {"TS4_UNIVERSALFrame", 1, "", "WAGE_FUND_ALL", "2,5", "1,555", Decimal2FormatMsg}, // more decimals than kept
        {"TS4_UNIVERSALFrame", 1, "", "WAGE_FUND_PAY", "2,5", "0.125", Decimal2FormatMsg},
        {"TS4_UNIVERSALFrame", 1, "", "POST_COUNT_FACT", "2,5", "3,333", Decimal2FormatMsg},
    };
    const struct {
        Leave how;
        const char* name;
    } leaves[] = {{Leave::Enter, "Enter"}, {Leave::Down, "Down (Up)"}, {Leave::Tab, "Tab"}, {Leave::Click, "click on another row"}, {Leave::Save, "Ctrl+S"}};
    for (const auto& c : cases) {
        for (const auto& l : leaves) {
            SCOPED_TRACE(QStringLiteral("%1 %2 '%3' %4").arg(c.cls, c.field, c.typed, l.name).toStdString());
            // A fresh passport per run, so a value saved in one run cannot affect the next.
            const int p = newPassport(c.branch);
            open(c.cls, p);
            if (!locateRow(c.numRow, c.field)) {
                frame->AddActionExecute(); // a facility row to type into
                ASSERT_TRUE(locateRow(c.numRow, c.field));
            }
            // The row is identified by ORDR, which survives saves and refreshes; the record number
            // is used only within this run.
            const int ordr = frame->Query->field(QStringLiteral("ORDR")).asInteger();
            frame->Query->edit();
            frame->Query->field(c.field).setAsString(c.before);
            // The prior value is posted and saved, so the database holds something the refusal
            // must not overwrite.
            frame->Query->post();
            frame->SaveData();
            const QString before = stored(c.field, p, ordr);
            // A non-null stored value makes it observable whether the save kept it.
            ASSERT_NE(before, QStringLiteral("<null>"));

            // The row is located again by ORDR so the grid edits the row whose value was just
            // stored.
            ASSERT_TRUE(frame->Query->locate(QStringLiteral("ORDR"), {ordr}));
            const int row = frame->Query->recNo();
            QTableView* view = frame->DataGrid->view();
            frame->DataGrid->setSelectedField(c.field);
            view->setFocus();
            QApplication::processEvents();
            frame->DataGrid->editCurrentCell();
            QLineEdit* edit = openEditor();
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->setText(QString::fromUtf8(c.typed));
            // Clears the dialog history so only messages raised by leaving the editor are counted.
            // Every message is answered with Ok.
            ui::DialogSeam::reset();
            ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });

            switch (l.how) {
            case Leave::Enter: press(edit, Qt::Key_Return); break;
            case Leave::Down: // Up from the last row, which has no row below
                press(edit, view->currentIndex().row() + 1 < view->model()->rowCount() ? Qt::Key_Down : Qt::Key_Up);
                break;
            case Leave::Tab: press(edit, Qt::Key_Tab); break;
            case Leave::Save: {
                // Ctrl+S goes straight to the editor with its modifier and no text, since press()
                // sends no modifiers.
                QKeyEvent e(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
                QApplication::sendEvent(edit, &e);
                QApplication::processEvents();
                break;
            }
            case Leave::Click: {
                const QModelIndex here = view->currentIndex();
                // Clicks the row below, or the row above when the current row is the last.
                const int other = here.row() + 1 < view->model()->rowCount() ? here.row() + 1 : here.row() - 1;
                const QRect r = view->visualRect(view->model()->index(other, here.column()));
                // A valid rectangle means the target row is on screen, so the click lands on it.
                ASSERT_TRUE(r.isValid());
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                QApplication::processEvents();
                break;
            }
            }

            // One message; the row, the column and the typed text stay.
            ASSERT_EQ(ui::DialogSeam::history().size(), 1);
            EXPECT_EQ(ui::DialogSeam::history()[0].text, c.message);
            EXPECT_EQ(ui::DialogSeam::history()[0].icon, ui::MsgIcon::Error);
            // The dataset, the view's current row mapped back through the model, and the selected
            // column all remain on the refused cell.
            EXPECT_EQ(frame->Query->recNo(), row);
            EXPECT_EQ(frame->DataGrid->model()->datasetRow(view->currentIndex().row()), row);
            EXPECT_EQ(frame->DataGrid->selectedField(), QString::fromLatin1(c.field));
            ASSERT_TRUE(frame->DataGrid->editing());
            edit = openEditor();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));

            // Esc drops the text; the save keeps what was stored.
            press(QApplication::focusWidget() ? QApplication::focusWidget() : edit, Qt::Key_Escape);
            EXPECT_FALSE(frame->DataGrid->editing());
            frame->SaveData();
            // Esc discarded the typed text, so the save writes back the value stored before.
            EXPECT_EQ(stored(c.field, p, ordr), before);
            EXPECT_EQ(ui::DialogSeam::history().size(), 1);

            // Corrected in its editor, the value goes through with the same key.
            if (l.how == Leave::Enter) {
                ASSERT_TRUE(frame->Query->locate(QStringLiteral("ORDR"), {ordr}));
                frame->DataGrid->setSelectedField(c.field);
                view->setFocus();
                frame->DataGrid->editCurrentCell();
                edit = openEditor();
                ASSERT_NE(edit, nullptr);
                edit->setFocus();
                edit->setText(QString::fromUtf8(c.typed));
                press(edit, Qt::Key_Return);
                edit = openEditor();
                ASSERT_NE(edit, nullptr);
                edit->setText(QStringLiteral("3"));
                press(edit, Qt::Key_Return);
                EXPECT_FALSE(frame->DataGrid->editing());
                frame->SaveData();
                // Compared as a number, so the check does not depend on how the column formats the
                // stored 3.
                EXPECT_EQ(stored(c.field, p, ordr).toDouble(), 3.0);
                // Two messages: the first refusal and the retyped one. The accepted "3" adds none.
                EXPECT_EQ(ui::DialogSeam::history().size(), 2);
            }
        }
    }
}

} // namespace
