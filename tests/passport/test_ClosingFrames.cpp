// A section frame closed while its cell editor is open on a text the column
// refused (the text stays there for correction until Esc, so closing the passport
// window in that state is an ordinary step): the frame goes quietly, with no
// second message and nothing of the refused text written. Each kind of grid keeps
// its editor in its own way; the sanitizer build (scripts/asan.sh) also sees that
// none of them reaches a part of the frame already destroyed.
#include "PassportFixture.h"

#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/S1FrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "passport/sections/ValueList.h"

#include "core/appUtil.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

namespace {

class ClosingFrameTest : public PassportFixture {
protected:
    void SetUp() override
    {
        PassportFixture::SetUp();
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        window->resize(1100, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override
    {
        delete frame;
        window.reset();
        PassportFixture::TearDown();
    }

    TFRGridBaseFrame* open(const QString& cls, int passport)
    {
        frame = qobject_cast<TFRGridBaseFrame*>(CreateSectionFrame(cls, window.get()));
        window->layout()->addWidget(frame);
        frame->Open(passport);
        frame->RefreshActionExecute();
        frame->DataGrid->view()->setFocus();
        QApplication::processEvents();
        return frame;
    }
    // The first row whose cell of the column takes typing.
    bool locateEditable(const QString& field)
    {
        db::Dataset* q = frame->Query;
        const int column = frame->DataGrid->columnIndex(field);
        ui::DataGridModel* m = frame->DataGrid->model();
        for (q->first(); !q->eof(); q->next())
            if (m->flags(m->index(m->viewRow(q->recNo()), column)) & Qt::ItemIsEditable)
                return true;
        return false;
    }
    // The grid's own cell editor open now, or null.
    QLineEdit* cellEditor() const
    {
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : frame->DataGrid->view()->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        return edit;
    }
    // The grid's own cell editor on the current row's cell of the column, focused.
    QLineEdit* editCell(const QString& field)
    {
        frame->DataGrid->setSelectedField(field);
        frame->DataGrid->view()->setFocus();
        QApplication::processEvents();
        frame->DataGrid->editCurrentCell();
        QLineEdit* edit = cellEditor();
        if (edit)
            edit->setFocus();
        QApplication::processEvents();
        return edit;
    }
    static void press(QWidget* target, int key, const QString& text = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
    }
    QString stored(const QString& table, const QString& field, int passport, int ordr)
    {
        return rows(QStringLiteral("select coalesce(%1, '<null>') from %2 where PASSPORT_ID = %3 and ORDR = %4")
                        .arg(field, table)
                        .arg(passport)
                        .arg(ordr))
            .value(0);
    }

    std::unique_ptr<QWidget> window;
    TFRGridBaseFrame* frame = nullptr;
};

TEST_F(ClosingFrameTest, AFrameClosedWithARefusedTextInItsOpenEditorGoesQuietly)
{
    // The editor is open on the refused text, with the focus, after its one message.
    const struct {
        const char* cls;
        int branch;
        const char* numRow;  // empty: the first row whose cell takes typing
        const char* field;   // the column typed into
        const char* typed;
        bool add;            // a row is added to type into
        bool overlay;        // the frame's own editor laid over the column (else the grid's)
    } cases[] = {
        {"TS4_UNIVERSALFrame", 1, "", "WAGE_FUND_ALL", "7b", false, false},          // the grid's own check
        {"TS2Frame", 1, "", "POK_PLAN", "7b", false, false},          // added-row list
        {"TS13_EDUX_2Frame", 2, "", "TIME_VISIT", "-5", true, false}, // facility list with a total
        {"TS11_HEALFrame", 1, "03", "POK_VAL", "1,555", false, false},  // plain list
        {"TS11_WELFFrame", 3, "02", "POK_VAL", "1,555", false, false},
        {"TS1Frame", 1, "", "POK_VAL", "31131990", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        const int p = newPassport(c.branch);
        open(QLatin1String(c.cls), p);
        QWidget* editor = nullptr;
        if (c.overlay) {
            // Section 1's row 3 is edited in its date editor.
            auto* s1 = qobject_cast<TS1Frame*>(frame);
            ASSERT_NE(s1, nullptr);
            ASSERT_TRUE(frame->Query->locate(QStringLiteral("ORDR"), {3}));
            frame->DataGrid->setSelectedField(QStringLiteral("POK_VAL_CALC"));
            ASSERT_TRUE(s1->CellEditors->openEditor());
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), s1->LicDateEdit);
            s1->LicDateEdit->selectAll();
            for (const QChar ch : QString::fromUtf8(c.typed))
                press(s1->LicDateEdit, Qt::Key_0 + ch.digitValue(), QString(ch));
            editor = s1->LicDateEdit;
        } else {
            if (c.add)
                frame->AddActionExecute();
            if (*c.numRow)
                ASSERT_TRUE(frame->Query->locate(QStringLiteral("NUM_ROW"), {QString::fromLatin1(c.numRow)}));
            else
                ASSERT_TRUE(locateEditable(QLatin1String(c.field)));
            QLineEdit* edit = editCell(QLatin1String(c.field));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromUtf8(c.typed));
            editor = edit;
        }
        const int ordr = frame->Query->field(QStringLiteral("ORDR")).asInteger();
        const QString table = frame->GetSectionName();
        const QString before = stored(table, QLatin1String(c.field), p, ordr);
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
        press(editor, Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_EQ(ui::DialogSeam::history().size(), 1);
        if (!c.overlay)
            editor = cellEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), editor);

        delete frame;
        frame = nullptr;
        QApplication::processEvents();
        EXPECT_EQ(ui::DialogSeam::history().size(), 1);
        EXPECT_EQ(stored(table, QLatin1String(c.field), p, ordr), before);
    }
}

} // namespace
