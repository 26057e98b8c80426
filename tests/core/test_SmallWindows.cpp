// The social-system chooser, the grid-column chooser and the hot-key window.
#include "DataModuleFixture.h"
#include "tests/support/QtApp.h"

#include "core/AboutHotKeyUnit.h"
#include "core/GridParamFormUnit.h"
#include "core/SelectSocSystemUnit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QTextBrowser>

namespace {

// Each test gets a data module on a copy of the database, with the dialog seam reset before and
// after. No message answerer is installed by default.
class SmallWindowsTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        DataModuleFixture::SetUp();
        data = dataModuleOnCopy();
        ui::DialogSeam::reset();
    }
    void TearDown() override
    {
        ui::DialogSeam::reset();
        data.reset();
        Data = nullptr;
    }
    std::unique_ptr<TData> data;
};

TEST_F(SmallWindowsTest, ChooseIsEnabledOnlyAfterAPickAndSetsTheSocialSystem)
{
    // Set to 3 first, so the test can show that constructing the chooser resets it to -1 before
    // any pick.
    SocSystemId = 3;
    TSelectSocSystemForm form;
    EXPECT_EQ(SocSystemId, -1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Выбор системы соц.сферы"));
    // The lookup lists seven social systems, and the first footer button stays disabled until one
    // is picked.
    ASSERT_EQ(form.SocSystemLookup->count(), 7);
    EXPECT_FALSE(form.JvFooterBtn1->isEnabled());

    const int education = form.SocSystemLookup->findText(QStringLiteral("Образование"));
    ASSERT_GE(education, 0);
    form.SocSystemLookup->setCurrentIndex(education);
    EXPECT_TRUE(form.JvFooterBtn1->isEnabled());
    // Clearing the edit text disables the button again, so the pick is repeated before the run.
    form.SocSystemLookup->setEditText(QString());
    EXPECT_FALSE(form.JvFooterBtn1->isEnabled());
    form.SocSystemLookup->setCurrentIndex(education);

    // Inside ExecModal the driver presses the first footer button and returns the dialog's result.
    // Picking Образование stores 2.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        form.JvFooterBtn1->click();
        return d->result();
    });
    EXPECT_EQ(ui::ExecModal(&form), ui::mrOk);
    EXPECT_EQ(SocSystemId, 2);
}

TEST_F(SmallWindowsTest, EnterOnAFocusedFooterButtonPressesIt)
{
    // Return, with its "\r" text, goes to whichever footer button has the focus. If the dialog is
    // still visible, the driver returns mrNone, so a key that did not close it fails the check.
    // Button 1 gives mrOk and 2; button 2 gives mrCancel and -1.
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        TSelectSocSystemForm form;
        form.SocSystemLookup->setCurrentIndex(form.SocSystemLookup->findText(QStringLiteral("Образование")));
        ui::DialogSeam::setModalDriver([&](QDialog* d) {
            QWidget* button = choose ? form.JvFooterBtn1 : form.JvFooterBtn2;
            button->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(button, &press);
            QApplication::processEvents();
            return d->isVisible() ? int(ui::mrNone) : d->result();
        });
        EXPECT_EQ(ui::ExecModal(&form), choose ? ui::mrOk : ui::mrCancel);
        EXPECT_EQ(SocSystemId, choose ? 2 : -1);
    }
}

TEST_F(SmallWindowsTest, CancellingTheChooserLeavesNoSocialSystem)
{
    TSelectSocSystemForm form;
    form.SocSystemLookup->setCurrentIndex(0);
    // Even with a social system picked, the second footer button cancels and leaves SocSystemId at
    // -1.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        form.JvFooterBtn2->click();
        return d->result();
    });
    EXPECT_EQ(ui::ExecModal(&form), ui::mrCancel);
    EXPECT_EQ(SocSystemId, -1);
}

TEST_F(SmallWindowsTest, TheColumnChooserListsTheColumnsAndSavingShowsAndHidesThem)
{
    ui::DataGrid grid;
    // Three columns, with B hidden from the start.
    grid.setColumns({{.field = QStringLiteral("A"), .title = QStringLiteral("Код")},
                     {.field = QStringLiteral("B"), .title = QStringLiteral("Наименование"), .visible = false},
                     {.field = QStringLiteral("C"), .title = QStringLiteral("Год")}});
    auto form = CreateForm<TGridParamForm>();
    form->SetColumns(&grid);
    // One list item per column: the text is the column title and the check state is the column's
    // visibility.
    ASSERT_EQ(form->GridColumnList->count(), 3);
    EXPECT_EQ(form->GridColumnList->item(1)->text(), QStringLiteral("Наименование"));
    EXPECT_EQ(form->GridColumnList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->GridColumnList->item(1)->checkState(), Qt::Unchecked);

    form->GridColumnList->item(0)->setCheckState(Qt::Unchecked);
    form->GridColumnList->item(1)->setCheckState(Qt::Checked);
    // Cancel discards the changed checks, so the grid keeps its columns as they were.
    form->CancelAction->trigger();
    EXPECT_TRUE(grid.column(0).visible);
    EXPECT_FALSE(grid.column(1).visible);

    // Save, run through ExecModal, applies the check states. C was not touched and stays visible.
    ui::DialogSeam::setModalDriver([&](QDialog* d) {
        form->SaveBtn->click();
        return d->result();
    });
    EXPECT_EQ(ui::ExecModal(form.get()), ui::mrOk);
    EXPECT_FALSE(grid.column(0).visible);
    EXPECT_TRUE(grid.column(1).visible);
    EXPECT_TRUE(grid.column(2).visible);
}

TEST_F(SmallWindowsTest, TheHotKeyWindowShowsItsPageAndOpensEmptyWithoutIt)
{
    const QString oldDir = QDir::currentPath();
    // The fixture's folder becomes the working folder, so docs/HotKey.htm is missing at first. The
    // answerer returns OK so that a message would not block.
    QDir::setCurrent(dir.path());
    ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    {
        TAboutHotKeyForm form;
        form.show();
        EXPECT_TRUE(form.ViewHtml->toPlainText().trimmed().isEmpty());
    }
    QDir().mkpath(QStringLiteral("docs"));
    // Copies the page from the source tree into docs/. With it in place, the window must show its
    // text, which contains "Ctrl+S".
    QFile::copy(QStringLiteral(TESSARO_SOURCE_DIR "/docs/HotKey.htm"), QStringLiteral("docs/HotKey.htm"));
    {
        TAboutHotKeyForm form;
        form.show();
        EXPECT_TRUE(form.ViewHtml->toPlainText().contains(QStringLiteral("Ctrl+S")));
    }
    QDir::setCurrent(oldDir);
    // An empty history means neither window raised any dialog request, not even when the page was
    // missing.
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
}

} // namespace
