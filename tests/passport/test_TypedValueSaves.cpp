// A value typed into an open cell editor and not yet confirmed reaches its field
// on every path of the passport window that saves, changes tab, exports or
// closes; a value the column refuses stops that path with the column's message
// and stays in its editor.
#include "EditorFixture.h"

#include "passport/FRGridBaseFrameUnit.h"
#include "platform/ui/DataGrid.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <functional>

namespace {

const int kStaffTab = 4; // "Раздел 4: Кадровый состав учреждения" of a health passport

class TypedValueTest : public EditorFixture {
protected:
    void openPassport()
    {
        passport = addPassport(addOrg(1));
        form = openEditor(passport);
        form->show();
        QApplication::setActiveWindow(form.get());
        tabs()->setCurrentIndex(kStaffTab);
        grid = qobject_cast<TFRGridBaseFrame*>(form->PassportEditFrame->TabFrames(kStaffTab).value(0));
        ASSERT_NE(grid, nullptr);
        asked.clear();
    }
    QTabWidget* tabs() const { return form->PassportEditFrame->PassportSectionPageControl; }

    // Types text into the staff count of the first indicator row, leaving the editor open.
    QLineEdit* type(const QString& text)
    {
        db::Dataset* q = grid->Query;
        // The first row whose staff count the user may type (not a title, group or locked row).
        const int column = grid->DataGrid->columnIndex(QStringLiteral("POST_COUNT"));
        const auto editable = [&] {
            return !grid->DataGrid->onCellEditable || grid->DataGrid->onCellEditable(q->recNo(), column);
        };
        for (q->first(); !q->eof() && (grid->IsTitleRow() || !editable()); q->next()) {
        }
        order = int(q->field(QStringLiteral("ORDR")).asInteger());
        grid->DataGrid->setSelectedField(QStringLiteral("POST_COUNT"));
        grid->DataGrid->view()->setFocus();
        grid->DataGrid->editCurrentCell();
        QLineEdit* edit = openLineEdit();
        if (edit)
            edit->setText(text);
        return edit;
    }
    // The open cell editor (a closed one may still wait to be freed).
    QLineEdit* openLineEdit() const
    {
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : grid->DataGrid->view()->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        return edit;
    }
    QString stored() const
    {
        return rows(QStringLiteral("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = %2")
                        .arg(passport)
                        .arg(order))
            .value(0);
    }

    std::unique_ptr<TPassportEditForm> form;
    TFRGridBaseFrame* grid = nullptr;
    int passport = 0;
    int order = 0;
};

struct SavePath {
    const char* name;
    std::function<void(TPassportEditForm&, TFRGridBaseFrame&, QLineEdit&)> run;
    bool toExport; // the value goes into the exported file, not into the database
};

TEST_F(TypedValueTest, EverySavePathTakesTheOpenEditorsTextAndARefusedOneStopsIt)
{
    const QString file = dir.file(QStringLiteral("staff.html"));
    int fileAsked = 0;
    ui::DialogSeam::setFileAnswerer([&](const ui::DialogRequest&) {
        ++fileAsked;
        return file;
    });
    auto ctrlS = [](TPassportEditForm&, TFRGridBaseFrame&, QLineEdit& edit) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
        QApplication::sendEvent(&edit, &press);
    };
    const SavePath paths[] = {
        {"Ctrl+S in the grid", ctrlS, false},
        {"Сохранить изменения", [](TPassportEditForm& f, TFRGridBaseFrame&, QLineEdit&) { f.SaveDataBtn->click(); }, false},
        {"Сохранить и выйти", [](TPassportEditForm& f, TFRGridBaseFrame&, QLineEdit&) { f.SaveBtn->click(); }, false},
        {"tab change",
         [](TPassportEditForm& f, TFRGridBaseFrame&, QLineEdit&) {
             f.PassportEditFrame->PassportSectionPageControl->setCurrentIndex(kStaffTab + 1);
         },
         false},
        {"export", [](TPassportEditForm&, TFRGridBaseFrame& g, QLineEdit&) { g.ExportToHtmlAction->trigger(); }, true},
    };
    for (const SavePath& path : paths) {
        SCOPED_TRACE(path.name);

        // Accepted: the typed text is what gets stored (or exported).
        openPassport();
        QFile::remove(file);
        QLineEdit* edit = type(QStringLiteral("4321"));
        ASSERT_NE(edit, nullptr);
        path.run(*form, *grid, *edit);
        EXPECT_TRUE(asked.isEmpty()) << (asked.isEmpty() ? "" : asked[0].text.toStdString());
        EXPECT_FALSE(grid->DataGrid->editing());
        form.reset(); // what a tab or a close posted is committed with the window
        if (path.toExport) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().contains("4321"));
        } else {
            EXPECT_EQ(stored(), QStringLiteral("4321"));
        }

        // Refused: the column's message, the save stops, the text stays in its editor.
        openPassport();
        QFile::remove(file);
        fileAsked = 0;
        edit = type(QStringLiteral("четыре"));
        ASSERT_NE(edit, nullptr);
        path.run(*form, *grid, *edit);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].icon, ui::MsgIcon::Error);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(tabs()->currentIndex(), kStaffTab);
        EXPECT_TRUE(grid->DataGrid->editing());
        edit = openLineEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("четыре"));
        EXPECT_EQ(fileAsked, 0);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(stored(), QStringLiteral("<null>"));

        // Corrected in place, the same path goes through.
        edit->setText(QStringLiteral("12"));
        asked.clear();
        path.run(*form, *grid, *edit);
        EXPECT_TRUE(asked.isEmpty());
        form.reset();
        if (!path.toExport)
            EXPECT_EQ(stored(), QStringLiteral("12"));
    }
}

// "Закрыть" stores no value without its totals. What was typed and never posted
// (in an open cell editor or in the row being edited) goes with the window, the
// stored values and totals stay as they were; a row already posted on the tab
// (the user moved on to another row) is stored with its totals run over it.
TEST_F(TypedValueTest, ClosingStoresNoValueWithoutItsTotals)
{
    const int typedOrdr = 4, totalOrdr = 0; // a staff row and the total over it
    struct Case {
        const char* name;
        std::function<void()> typeAndLeave;
        QString value; // stored in the row afterwards; its total equals it
    } cases[] = {
        {"typed in the open cell editor",
         [&] {
             ASSERT_TRUE(grid->Query->locate(QStringLiteral("ORDR"), {typedOrdr}));
             grid->DataGrid->setSelectedField(QStringLiteral("POST_COUNT"));
             grid->DataGrid->view()->setFocus();
             grid->DataGrid->editCurrentCell();
             QLineEdit* edit = openLineEdit();
             ASSERT_NE(edit, nullptr);
             edit->setText(QStringLiteral("41"));
         },
         "5"},
        {"typed into the row, not posted",
         [&] {
             ASSERT_TRUE(grid->Query->locate(QStringLiteral("ORDR"), {typedOrdr}));
             grid->Query->edit();
             grid->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("41"));
         },
         "5"},
        {"posted by moving to another row",
         [&] {
             ASSERT_TRUE(grid->Query->locate(QStringLiteral("ORDR"), {typedOrdr}));
             grid->Query->edit();
             grid->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("41"));
             grid->Query->next();
         },
         "41"},
    };
    const auto at = [&](int ordr) {
        return rows(QStringLiteral("select POST_COUNT from S4_UNIVERSAL where PASSPORT_ID = %1 and ORDR = %2")
                        .arg(passport)
                        .arg(ordr))
            .value(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPassport();
        // Saved first: the row and its total hold 5.
        ASSERT_TRUE(grid->Query->locate(QStringLiteral("ORDR"), {typedOrdr}));
        grid->Query->edit();
        grid->Query->field(QStringLiteral("POST_COUNT")).setAsString(QStringLiteral("5"));
        form->SaveDataBtn->click();
        ASSERT_EQ(at(typedOrdr), QStringLiteral("5"));
        ASSERT_EQ(at(totalOrdr), QStringLiteral("5"));

        c.typeAndLeave();
        form->CancelBtn->click();
        EXPECT_TRUE(asked.isEmpty()) << (asked.isEmpty() ? "" : asked[0].text.toStdString());
        EXPECT_FALSE(form->isVisible());
        form.reset(); // a write transaction still open commits with the window
        EXPECT_EQ(at(typedOrdr), c.value);
        EXPECT_EQ(at(totalOrdr), c.value);
    }
}

} // namespace
