// The dialog seam: what was asked is kept in order, answerers reply instead of a
// person, and nothing real is shown while a test drives the seam.
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PopupEscape.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest/QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace ui;

namespace {

class DialogsTest : public ::testing::Test {
protected:
    // The application and its name are set once for the whole suite. The error messages from
    // Handler and Guard use this name as their caption.
    static void SetUpTestSuite()
    {
        testing_support::ensureApplication("test_Dialogs");
        QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    }
    // Resetting before and after each test keeps answerers and history from reaching other tests.
    void SetUp() override { DialogSeam::reset(); }
    void TearDown() override { DialogSeam::reset(); }
};

TEST_F(DialogsTest, MessagesAreAnsweredAndKeptInOrder)
{
    // Yes is given only for the text "second"; any other message gets Ok.
    DialogSeam::setMessageAnswerer([](const DialogRequest& r) { return r.text == QStringLiteral("second") ? mrYes : mrOk; });
    // Only text and caption are given here. The history below shows what the call fills in: a
    // Warning icon and an Ok button.
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("first"), QStringLiteral("Внимание!")), mrOk);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("second"), QStringLiteral("Q"), MsgIcon::Question, MsgButtons::YesNo), mrYes);

    // The history holds the requests in the order they were made.
    const auto& h = DialogSeam::history();
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].kind, RequestKind::Message);
    EXPECT_EQ(h[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(h[0].icon, MsgIcon::Warning);
    EXPECT_EQ(h[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(h[1].text, QStringLiteral("second"));
    EXPECT_EQ(h[1].buttons, MsgButtons::YesNo);
}

TEST_F(DialogsTest, AnActiveSeamWithoutAnAnswererGivesTheCautiousAnswer)
{
    // Only a file answerer is set, and nothing here asks it. The seam is still active, so the
    // message boxes and the modal dialog below get answers with no window shown.
    DialogSeam::setFileAnswerer([](const DialogRequest&) { return QStringLiteral("/tmp/x.z"); });
    struct Case { MsgButtons buttons; int expected; };
    // The cautious answer per button set: Ok gives Ok, OkCancel gives Cancel, YesNo gives No, and
    // YesNoCancel gives Cancel.
    for (const Case c : {Case{MsgButtons::Ok, mrOk}, Case{MsgButtons::OkCancel, mrCancel},
                         Case{MsgButtons::YesNo, mrNo}, Case{MsgButtons::YesNoCancel, mrCancel}})
        EXPECT_EQ(MessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), MsgIcon::Warning, c.buttons), c.expected);
    QDialog d;
    // With no modal driver, ExecModal gives Cancel and the dialog is never shown.
    EXPECT_EQ(ExecModal(&d), mrCancel);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DialogsTest, FileDialogsRecordTheirRequestAndReturnTheAnswer)
{
    // A path is returned only for open requests. Save and folder requests get an empty string,
    // which the calls pass back as nothing chosen.
    DialogSeam::setFileAnswerer([](const DialogRequest& r) {
        return r.kind == RequestKind::OpenFile ? QStringLiteral("/tmp/a.z") : QString();
    });
    // The filter is given as description|pattern pairs and is kept verbatim in the request.
    EXPECT_EQ(GetOpenFileName(nullptr, QStringLiteral("Open"), QStringLiteral("/tmp"),
                              QStringLiteral("Файлы экспорта (*.z)|*.z|Все файлы (*.*)|*.*")),
              QStringLiteral("/tmp/a.z"));
    EXPECT_TRUE(GetSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("/tmp/b.xls"), QString()).isEmpty());
    EXPECT_TRUE(GetExistingDirectory(nullptr, QStringLiteral("Folder"), QStringLiteral("/tmp")).isEmpty());

    const auto& h = DialogSeam::history();
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].kind, RequestKind::OpenFile);
    EXPECT_EQ(h[0].filter, QStringLiteral("Файлы экспорта (*.z)|*.z|Все файлы (*.*)|*.*"));
    EXPECT_EQ(h[1].kind, RequestKind::SaveFile);
    // For a save request, the proposed file name is recorded in text.
    EXPECT_EQ(h[1].text, QStringLiteral("/tmp/b.xls"));
    EXPECT_EQ(h[2].kind, RequestKind::Folder);
}

TEST_F(DialogsTest, TheModalDriverGetsTheShownDialogAndItsResultIsReturned)
{
    QDialog d;
    d.setObjectName(QStringLiteral("TLoginForm"));
    d.setWindowTitle(QStringLiteral("Авторизация"));
    auto* ok = new QPushButton(QStringLiteral("ОК"), &d);
    // The only push button ends the dialog with mrOk.
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(mrOk); });
    bool shownWhenDriven = false;
    // The driver gets the dialog already visible, presses its button, and returns the result that
    // done() set.
    DialogSeam::setModalDriver([&](QDialog* dialog) {
        shownWhenDriven = dialog->isVisible();
        dialog->findChild<QPushButton*>()->click();
        return dialog->result();
    });
    // ExecModal returns the driver's result and leaves the dialog hidden.
    EXPECT_EQ(ExecModal(&d), mrOk);
    EXPECT_TRUE(shownWhenDriven);
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(DialogSeam::history().size(), 1);
    EXPECT_EQ(DialogSeam::history()[0].kind, RequestKind::Modal);
    // windowClass comes from the dialog's objectName, and caption from its window title.
    EXPECT_EQ(DialogSeam::history()[0].windowClass, QStringLiteral("TLoginForm"));
    EXPECT_EQ(DialogSeam::history()[0].caption, QStringLiteral("Авторизация"));
}

TEST_F(DialogsTest, HandlersLetTheSilentAbortUnwindQuietlyAndShowOtherErrors)
{
    DialogSeam::setMessageAnswerer([](const DialogRequest&) { return mrOk; });
    int after = 0;
    // Handler only wraps the callable, which runs when quiet() is called. The SilentAbort it
    // throws adds nothing to the history.
    auto quiet = Handler([&] { throw db::SilentAbort(); });
    quiet();
    // Guard runs its callable at once. The runtime_error becomes an Error message with the
    // application name as caption.
    Guard([&] { throw std::runtime_error("Не найден файл"); });
    auto withArgs = Handler([&](int a, const QString& s) { after = a + s.size(); throw db::ClientError(QStringLiteral("closed dataset")); });
    // The arguments reach the wrapped callable first: after is set to 2 + 3 = 5, and then the
    // ClientError is shown as the second message.
    withArgs(2, QStringLiteral("abc"));

    EXPECT_EQ(after, 5);
    const auto& h = DialogSeam::history();
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].text, QStringLiteral("Не найден файл"));
    EXPECT_EQ(h[0].icon, MsgIcon::Error);
    EXPECT_EQ(h[0].caption, QStringLiteral("Tessaro"));
    EXPECT_EQ(h[1].text, QStringLiteral("closed dataset"));
}

// A window whose Enter and Esc are shortcuts of its own actions, as the
// territory picker's and every record window's are; keys go through the
// application's shortcut handling.
TEST_F(DialogsTest, AFocusedButtonTakesEnterAndAnOpenListTakesEscBeforeTheWindowsShortcuts)
{
    QDialog d;
    int chosen = 0, cancelled = 0;
    auto* choose = new QAction(&d);
    choose->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QObject::connect(choose, &QAction::triggered, [&] { ++chosen; });
    d.addAction(choose);
    auto* cancel = new QAction(&d);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(cancel, &QAction::triggered, [&] { ++cancelled; });
    d.addAction(cancel);
    // This button closes the dialog with mrCancel when pressed.
    auto* button = new ModalButton(QStringLiteral("Отмена"), mrCancel, &d);
    auto* list = new QComboBox(&d);
    list->addItems({QStringLiteral("один"), QStringLiteral("два")});
    list->move(0, 40);
    // The Esc handling for open lists is installed before the window is shown.
    InstallPopupEscape();
    d.show();
    QApplication::setActiveWindow(&d);

    button->setFocus();
    QApplication::processEvents();
    // Return on the focused button presses it instead of triggering the window's Return shortcut.
    // The dialog closes with mrCancel, and chosen stays 0.
    QTest::keyClick(button, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), mrCancel);

    d.show();
    QApplication::setActiveWindow(&d);
    list->setFocus();
    // With the list's popup open, Esc has to close only the popup. The window's cancel action must
    // not fire, and the dialog stays visible.
    list->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(list->view()->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(d.isVisible());
    // No list open: Esc is the window's own again.
    QTest::keyClick(list, Qt::Key_Escape);
    // The Esc before this one closed only the popup, so cancel counts this key alone.
    EXPECT_EQ(cancelled, 1);
}

} // namespace

namespace {

// A stand-in for the desktop's xdg-mime: it names a program for PDF files only.
void writeProgram(const QString& path, const QByteArray& script)
{
    // The ASSERT returns from this function early if the file cannot be opened.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    // Owner-execute is added so the script can be run when it is found on PATH.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace

TEST_F(DialogsTest, ALocalFileIsOpenedOnlyWhenTheDesktopNamesAProgramForIt)
{
    testing_support::TempDir bin;
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the temporary folder, so the only programs found are the ones written into
    // it. The old value is put back at the end of the test.
    qputenv("PATH", bin.path().toLocal8Bit());
    const QString doc = bin.file(QStringLiteral("manual.doc")), pdf = bin.file(QStringLiteral("report.pdf"));
    // Each temporary QFile creates an empty file and closes it at the end of its statement.
    QFile(doc).open(QIODevice::WriteOnly);
    QFile(pdf).open(QIODevice::WriteOnly);

    // Without the desktop hand-over nothing can open a file.
    EXPECT_EQ(DesktopHandlerOf(pdf), QString());
    EXPECT_FALSE(OpenUrl(QUrl::fromLocalFile(doc)));

    writeProgram(bin.file(QStringLiteral("xdg-open")), "#!/bin/sh\nexit 0\n");
    writeProgram(bin.file(QStringLiteral("xdg-mime")),
                 "#!/bin/sh\n[ \"$1 $2 $3\" = \"query default application/pdf\" ] && echo viewer.desktop\nexit 0\n");
    EXPECT_EQ(DesktopHandlerOf(pdf), QStringLiteral("viewer.desktop"));
    EXPECT_EQ(DesktopHandlerOf(doc), QString());
    EXPECT_FALSE(OpenUrl(QUrl::fromLocalFile(doc))) << "no program for the type: reported, nothing started";
    qputenv("PATH", path);
}

TEST_F(DialogsTest, TheLaunchAnswererSaysWhetherAnOutsideProgramStarted)
{
    // true is given only for StartProgram requests. OpenUrl makes a request of another kind, so it
    // reports that nothing started.
    DialogSeam::setLaunchAnswerer([](const DialogRequest& r) { return r.kind == RequestKind::StartProgram; });
    EXPECT_FALSE(OpenUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/a.xls"))));
    EXPECT_TRUE(StartProgram(QStringLiteral("soffice"), {QStringLiteral("/tmp/a.xls")}));
    ASSERT_EQ(DialogSeam::history().size(), 2);
    EXPECT_EQ(DialogSeam::history()[0].text, QStringLiteral("file:///tmp/a.xls"));
    // SetUp cleared every other answerer, so clearing this one leaves the seam inactive.
    DialogSeam::setLaunchAnswerer(nullptr);
    EXPECT_FALSE(DialogSeam::active());
}

namespace {

// A message of many lines (a run over many passports that lost its server names
// every one) stays on the screen with its buttons: the text scrolls in a field of
// its own; a short one keeps the standard box. Nothing here goes through an answerer:
// these are the windows the seam shows when no test answers.
TEST_F(DialogsTest, ALongMessageScrollsAndItsButtonsStayOnTheScreen)
{
    // A heading and 139 lines make a text far taller than any screen.
    QStringList lines{QStringLiteral("Не загружены паспорта (139):")};
    for (int n = 1; n <= 139; ++n)
        lines << QStringLiteral("Паспорт %1: сервер базы данных недоступен").arg(n);
    DialogRequest r;
    r.caption = QStringLiteral("Внимание!");
    // The lines are joined with "\n\r". The check below expects them joined by "\n" alone, so the
    // dialog drops the "\r" after each break.
    r.text = lines.join(QStringLiteral("\n\r"));
    r.icon = MsgIcon::Warning;
    r.buttons = MsgButtons::OkCancel;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // The window is only built; the test shows it itself, so nothing blocks.
    std::unique_ptr<QDialog> box = CreateMessageDialog(nullptr, r);
    box->show();
    EXPECT_LE(box->frameGeometry().height(), screen.height());
    const auto buttons = box->findChildren<QPushButton*>();
    // OkCancel gives exactly two buttons, and each must lie fully inside the box.
    ASSERT_EQ(buttons.size(), 2);
    for (QPushButton* b : buttons) {
        const QRect inBox(b->mapTo(box.get(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(box->rect().contains(inBox)) << b->text().toStdString();
    }
    // Every line is there to read, in a field that scrolls.
    auto* text = box->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(text->isReadOnly());
    // A scroll bar maximum above 0 means the text is taller than its field.
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    // The buttons give the seam's results; Esc the cautious one.
    struct Press {
        const char* name;
        std::function<void(QDialog*)> press;
        int result;
    } presses[] = {
        {"OK", [](QDialog* d) {
             for (QPushButton* b : d->findChildren<QPushButton*>())
                 if (b->text().contains(QStringLiteral("OK"), Qt::CaseInsensitive))
                     b->click();
         }, mrOk},
        {"Esc", [](QDialog* d) { d->reject(); }, mrCancel},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        // Each press gets a fresh dialog, since a closed dialog keeps its first result.
        std::unique_ptr<QDialog> d = CreateMessageDialog(nullptr, r);
        d->show();
        p.press(d.get());
        EXPECT_EQ(d->result(), p.result);
    }

    // A short message keeps the standard box, its text in the box itself.
    r.text = QStringLiteral("Файл существует, перезаписать?");
    std::unique_ptr<QDialog> shortBox = CreateMessageDialog(nullptr, r);
    // A short text gives a QMessageBox that holds the text itself, with no text field.
    auto* standard = qobject_cast<QMessageBox*>(shortBox.get());
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->text(), r.text);
    EXPECT_EQ(shortBox->findChild<QPlainTextEdit*>(), nullptr);
}

} // namespace

namespace {

// The button that Enter presses: OK or Yes unless the question names another, in
// the standard box and in the scrolling one alike; the seam passes the default on.
TEST_F(DialogsTest, TheDefaultAnswerIsTheButtonEnterPresses)
{
    // 139 lines are enough to get the scrolling dialog.
    QStringList many;
    for (int n = 1; n <= 139; ++n)
        many << QStringLiteral("Строка %1").arg(n);
    struct Case {
        const char* label;
        MsgButtons buttons;
        int defaultAnswer;
        int pressed; // the result of Enter
    } cases[] = {
        {"OK/Cancel, unnamed", MsgButtons::OkCancel, mrNone, mrOk},
        {"OK/Cancel, Cancel", MsgButtons::OkCancel, mrCancel, mrCancel},
        {"Yes/No, unnamed", MsgButtons::YesNo, mrNone, mrYes},
        {"Yes/No, No", MsgButtons::YesNo, mrNo, mrNo},
    };
    for (const Case& c : cases) {
        for (const QString& text : {QStringLiteral("Удалить?"), many.join(QStringLiteral("\n\r"))}) {
            // "Удалить?" has 8 characters, so the label's size test tells the standard box from
            // the scrolling one.
            SCOPED_TRACE(std::string(c.label) + (text.size() > 20 ? ", scrolling" : ", standard"));
            DialogRequest r;
            r.caption = QStringLiteral("Внимание!");
            r.text = text;
            r.icon = MsgIcon::Question;
            r.buttons = c.buttons;
            // mrNone names no default, so OK or Yes becomes the default.
            r.defaultAnswer = c.defaultAnswer;
            std::unique_ptr<QDialog> d = CreateMessageDialog(nullptr, r);
            d->show();
            QApplication::setActiveWindow(d.get());
            // Events are processed so the active window has settled its default button before it
            // is looked for.
            QApplication::processEvents();
            QPushButton* byDefault = nullptr;
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->isDefault())
                    byDefault = b;
            ASSERT_NE(byDefault, nullptr);
            byDefault->click();
            // A standard box reports which standard button was clicked. The scrolling dialog
            // reports the seam's result code instead.
            if (auto* box = qobject_cast<QMessageBox*>(d.get()))
                EXPECT_EQ(box->standardButton(box->clickedButton()),
                          c.pressed == mrOk ? QMessageBox::Ok : c.pressed == mrYes ? QMessageBox::Yes
                                                          : c.pressed == mrNo      ? QMessageBox::No
                                                                                   : QMessageBox::Cancel);
            else
                EXPECT_EQ(d->result(), c.pressed);
        }
    }

    std::optional<DialogRequest> seen;
    DialogSeam::setMessageAnswerer([&](const DialogRequest& r) {
        seen = r;
        return int(mrCancel);
    });
    // The sixth argument reaches the answerer as the request's defaultAnswer.
    MessageBox(nullptr, QStringLiteral("Удалить?"), QStringLiteral("Внимание!"), MsgIcon::Question, MsgButtons::OkCancel,
               mrCancel);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->defaultAnswer, mrCancel);
}

} // namespace
