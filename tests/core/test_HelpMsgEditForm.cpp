// The help-text editor: each save adds a text and points the cell's one
// coordinate row at it; texts come back exactly; a failed save keeps the window.
#include "DataModuleFixture.h"
#include "tests/support/QtApp.h"

#include "core/HelpMsgEditFormUnit.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class HelpMsgEditFormTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        // A QApplication has to exist before any widget is built, the editor form included.
        testing_support::ensureApplication("test_HelpMsgEditForm");
        DataModuleFixture::SetUp();
        data = dataModuleOnCopy();
        ui::DialogSeam::reset();
        // Every message box returns mrOk at once, so an error report during a save cannot block
        // the test, and the request is still recorded in the seam's history.
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    }
    void TearDown() override
    {
        // Resetting the seam drops the answerer and the recorded history, so neither reaches the
        // next test.
        ui::DialogSeam::reset();
        data.reset();
        Data = nullptr;
    }

    // Opens the editor on a cell, types the text and presses Save; true when the window closed.
    bool save(const QString& text, int tv = 7976, int pv = 8006, const QString& cn = QStringLiteral("POK_VAL"))
    {
        THelpMsgEditForm form;
        form.TableVersion = tv;
        form.PokVersion = pv;
        form.ColName = cn;
        form.HelpMemo->setPlainText(text);
        form.show();
        form.SaveButton->click();
        // The memo is read after the click, so a failed save can show that the typed text is still
        // there.
        lastMemo = form.HelpMemo->toPlainText();
        return !form.isVisible();
    }

    std::unique_ptr<TData> data;
    QString lastMemo;
};

// Two saves on the same cell leave two rows in tbl_helpmsg but one coordinate row, and the join
// through MSG_ID shows that this row now points at the newer text.
TEST_F(HelpMsgEditFormTest, SavingTwiceLeavesOneCoordinateAndTwoTexts)
{
    ASSERT_TRUE(save(QStringLiteral("первый текст")));
    ASSERT_TRUE(save(QStringLiteral("второй текст")));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tbl_helpmsg")), QStringList({"2"}));
    EXPECT_EQ(rows(QStringLiteral("select TABLE_VERSION, POK_VERSION, COL_NAME, (select MSG from tbl_helpmsg m where "
                                  "m.MSG_ID = c.MSG_ID) from tbl_helpmsg_coord c")),
              QStringList({"7976|8006|POK_VAL|второй текст"}));
    QString msg;
    ASSERT_TRUE(ReadHelpMsg(7976, 8006, QStringLiteral("POK_VAL"), msg));
    EXPECT_EQ(msg, QStringLiteral("второй текст"));
    // The same versions with another column name have no coordinate row, so ReadHelpMsg returns
    // false for it.
    EXPECT_FALSE(ReadHelpMsg(7976, 8006, QStringLiteral("NUM_ROW"), msg));
    // Neither save opened a message box.
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
}

TEST_F(HelpMsgEditFormTest, TextsComeBackExactly)
{
    // The texts are an empty string, apostrophes, line breaks with leading spaces and a trailing
    // newline, and 500 Cyrillic letters followed by SQL-like text; each must come back unchanged.
    const QStringList texts = {
        QString(),
        QStringLiteral("Учреждение 'Ромашка' и д'Артаньян"),
        QStringLiteral("Первая строка\nвторая строка\n\n  с отступом\n"),
        QString(500, QChar(0x0416)) + QStringLiteral("\"; drop table tbl_helpmsg; --"),
    };
    // Each text gets its own PokVersion, 1 to 4, so the saves make four coordinate rows instead of
    // repointing one.
    int pv = 1;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        ASSERT_TRUE(save(text, 1, pv));
        // msg starts with a known value, so an output left untouched cannot pass for the empty
        // text.
        QString msg = QStringLiteral("не прочитано");
        ASSERT_TRUE(ReadHelpMsg(1, pv, QStringLiteral("POK_VAL"), msg));
        EXPECT_EQ(msg, text);
        ++pv;
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tbl_helpmsg_coord")), QStringList({"4"}));
}

TEST_F(HelpMsgEditFormTest, AFailedSaveKeepsTheWindowAndItsText)
{
    // A column name longer than the coordinate's column fails the look-up: the
    // whole save is rolled back.
    const QString tooLong(100, QLatin1Char('X'));
    // false means the window stayed open after Save.
    EXPECT_FALSE(save(QStringLiteral("не потеряется"), 1, 1, tooLong));
    EXPECT_EQ(lastMemo, QStringLiteral("не потеряется"));
    // Zero rows in both tables shows that the text inserted before the failed look-up did not stay
    // either.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tbl_helpmsg")), QStringList({"0"}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tbl_helpmsg_coord")), QStringList({"0"}));
    // Exactly one message box reports the failure.
    ASSERT_EQ(ui::DialogSeam::history().size(), 1);
    EXPECT_EQ(ui::DialogSeam::history()[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(ui::DialogSeam::history()[0].icon, ui::MsgIcon::Error);
    EXPECT_TRUE(ui::DialogSeam::history()[0].text.startsWith(QStringLiteral("Справочное сообщение не сохранено")));
}

} // namespace
