// The report exports and the viewing of a report through the private office, with
// the dialog seam answering: names, questions, what is written and what is left
// alone, the count, the page scale, and the wait window and hourglass on failure.
#include "reports/ReportOutput.h"

#include "core/WaitFormUnit.h"
#include "core/appUtil.h"
#include "platform/office/OfficeHelper.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using testing_support::TempDir;

namespace {

// The bytes of a file, or an empty array when it cannot be opened, so a missing file never equals
// "old".
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any earlier contents. The ASSERT can only end this helper, not the test that called
// it.
void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every file below a folder, relative, sorted.
QStringList filesBelow(const QString& dir)
{
    // Hidden files are included, and folders are not listed. An empty folder such as "отчеты.pdf/"
    // adds nothing, and a file in it reads "отчеты.pdf/Школа.pdf".
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Finds the wait window by its type, while it is visible.
bool waitWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TWaitForm*>(w) && w->isVisible())
            return true;
    return false;
}

// The dialog seam is answered from fields, so no real dialog opens. Each answerer also notes
// whether an override cursor was active at that moment. TmpDir is the work folder, which the tests
// expect to be empty afterwards, and the log file goes into the temporary folder. The viewer is MS
// Excel and both scales are 100 unless a test changes them.
class ReportOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        ui::DialogSeam::reset();
        // Only OK/Cancel questions get overwriteAnswer; every other message is answered with OK.
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
            busyWhileAsked |= QApplication::overrideCursor() != nullptr;
            return r.buttons == ui::MsgButtons::OkCancel ? overwriteAnswer : int(ui::mrOk);
        });
        // Answers the file dialogs in order. Once the list runs out the answer is an empty string,
        // which the exports take as a cancelled dialog.
        ui::DialogSeam::setFileAnswerer([this](const ui::DialogRequest&) {
            busyWhileAsked |= QApplication::overrideCursor() != nullptr;
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        });
        work = tmp.file(QStringLiteral("work"));
        out = tmp.file(QStringLiteral("out"));
        QDir().mkpath(work);
        QDir().mkpath(out);
        TmpDir = work;
        LogFile = tmp.file(QStringLiteral("Tessaro.log"));
        ReportViewerType = QStringLiteral("MS Excel");
        OOScale = DefaultOOScale = 100;
    }
    void TearDown() override { ui::DialogSeam::reset(); }

    // Writes a small workbook named after the passport.
    ReportProducerFor producerFor()
    {
        // The outer call adds each passport id to produced when a producer is asked for. The inner
        // call records the wait window's line and whether the wait cursor is shown. It then writes
        // a small workbook whose first row reads back as "Организация 7",7,10,17 for id 7, the
        // last value being 7 + 10.
        return [this](int id) -> ReportProducer {
            produced << id;
            return [this, id](const QString& fods, QString*) {
                // What the user sees while the report is built.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* form = qobject_cast<TWaitForm*>(w); form && form->isVisible())
                        waitTexts << form->WaitLabel->text();
                // A single build without the wait cursor turns busyWhileBuilt false for the rest
                // of the test.
                busyWhileBuilt &= QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                return testing_support::writeSmallWorkbook(fods, QStringLiteral("Организация %1").arg(id), id, 10);
            };
        };
    }

    // The seam's recorded requests of one kind, in the order they were made.
    QList<ui::DialogRequest> requests(ui::RequestKind kind) const
    {
        QList<ui::DialogRequest> out;
        for (const auto& r : ui::DialogSeam::history())
            if (r.kind == kind)
                out << r;
        return out;
    }

    // The text of the last message request, or an empty string when no message was shown.
    QString lastMessage() const
    {
        const auto m = requests(ui::RequestKind::Message);
        return m.isEmpty() ? QString() : m.last().text;
    }

    TempDir tmp;
    QString work, out;
    QStringList fileAnswers;
    int overwriteAnswer = ui::mrOk;
    QList<int> produced;
    bool busyWhileAsked = false; // the hourglass showed over a dialog or a question
    bool busyWhileBuilt = true;  // the hourglass showed while every report was built
    QStringList waitTexts;       // the wait window's line while each report was built
};

} // namespace

// Each case fixes the files present before the export, the dialog's answer and the answer to the
// overwrite question. It also fixes the one file that must hold the new report and the count
// returned.
TEST_F(ReportOutputTest, ExportsWriteOnlyTheConfirmedFile)
{
    struct Case {
        const char* what;
        bool pdf;
        QStringList existing; // files holding "old" before (a name ending in "/" is a folder)
        QString answer;       // the dialog's answer, empty: cancelled
        int overwrite;        // the question's answer; 0: no question expected
        QString written;      // the file that holds the new report
        int count;
    };
    const QString none;
    const Case cases[] = {
        {"xls new", false, {}, "Школа.xls", 0, "Школа.xls", 1},
        {"xls without extension", false, {}, "Школа", 0, "Школа.xls", 1},
        {"xls existing, OK", false, {"Школа.xls"}, "Школа.xls", ui::mrOk, "Школа.xls", 1},
        {"xls existing, Cancel", false, {"Школа.xls"}, "Школа.xls", ui::mrCancel, none, 0},
        {"xls dialog cancelled", false, {"Школа.xls"}, none, 0, none, 0},
        {"pdf new, # % and Cyrillic", true, {}, "Школа #5 100%.pdf", 0, "Школа #5 100%.pdf", 1},
        {"pdf existing, OK", true, {"Школа.pdf"}, "Школа.pdf", ui::mrOk, "Школа.pdf", 1},
        {"pdf existing, Cancel", true, {"Школа.pdf"}, "Школа.pdf", ui::mrCancel, none, 0},
        {"pdf dialog cancelled", true, {"Школа.pdf"}, none, 0, none, 0},
        {"pdf in a .pdf folder", true, {"отчеты.pdf/", "отчеты.xls"}, "отчеты.pdf/Школа.pdf", 0,
         "отчеты.pdf/Школа.pdf", 1},
        {"pdf beside a same-name xls", true, {"Школа.xls"}, "Школа.pdf", 0, "Школа.pdf", 1},
        {"pdf in capitals", true, {}, "ШКОЛА.PDF", 0, "ШКОЛА.PDF", 1},
        {"pdf without extension", true, {}, "Школа", 0, "Школа.pdf", 1},
    };
    // The out folder is emptied and refilled for each case. An existing entry ending in "/"
    // becomes a folder; any other becomes a file holding "old".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        for (const QString& e : c.existing) {
            if (e.endsWith(QLatin1Char('/')))
                QDir().mkpath(out + QLatin1Char('/') + e);
            else
                writeBytes(out + QLatin1Char('/') + e, "old");
        }
        ui::DialogSeam::clearHistory();
        // A single dialog answer: the chosen path inside out, or an empty string for a cancelled
        // dialog.
        fileAnswers = {c.answer.isEmpty() ? QString() : out + QLatin1Char('/') + c.answer};
        overwriteAnswer = c.overwrite;
        const QList<ReportPassport> passports{{7, QStringLiteral("Школа")}};
        const int count = c.pdf ? ExportReportsPdf(nullptr, passports, producerFor())
                                : ExportReportsXls(nullptr, passports, producerFor());
        EXPECT_EQ(count, c.count);
        // The count message is shown even when nothing was exported.
        EXPECT_EQ(lastMessage(), QStringLiteral("Всего экспортировано паспортов: %1").arg(c.count));

        const auto questions = [&] {
            QList<ui::DialogRequest> q;
            for (const auto& r : requests(ui::RequestKind::Message))
                if (r.buttons == ui::MsgButtons::OkCancel)
                    q << r;
            return q;
        }();
        // A question comes only when the chosen file already exists, and the save dialog never
        // asks one itself, since its confirmOverwrite is false. No dialog or question is shown
        // under the hourglass.
        ASSERT_EQ(questions.size(), c.overwrite ? 1 : 0);
        // One question only: the dialog itself asks nothing about an existing file.
        for (const auto& d : requests(ui::RequestKind::SaveFile))
            EXPECT_FALSE(d.confirmOverwrite);
        EXPECT_FALSE(busyWhileAsked);
        if (c.overwrite) {
            EXPECT_EQ(questions[0].text, QStringLiteral("Файл существует, перезаписать?"));
            EXPECT_EQ(questions[0].caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(questions[0].icon, ui::MsgIcon::Question);
        }

        // Only the written file changed; nothing else appeared.
        QStringList expected;
        for (const QString& e : c.existing)
            if (!e.endsWith(QLatin1Char('/')))
                expected << e;
        if (!c.written.isEmpty() && !expected.contains(c.written))
            expected << c.written;
        expected.sort();
        EXPECT_EQ(filesBelow(out), expected);
        for (const QString& e : c.existing)
            if (!e.endsWith(QLatin1Char('/')) && e != c.written)
                EXPECT_EQ(bytes(out + QLatin1Char('/') + e), QByteArray("old")) << e.toStdString();
        // The new file must be a real PDF, or a workbook whose first row reads back as the
        // producer wrote it for passport 7.
        if (!c.written.isEmpty()) {
            const QString path = out + QLatin1Char('/') + c.written;
            if (c.pdf)
                EXPECT_TRUE(bytes(path).startsWith("%PDF")) << path.toStdString();
            else
                EXPECT_EQ(testing_support::readBackCsv(path, tmp.file(QStringLiteral("back.csv"))).value(0),
                          QStringLiteral("\"Организация 7\",7,10,17"));
        }
        // Nothing the export used in the work folder is left behind.
        EXPECT_TRUE(filesBelow(work).isEmpty()) << filesBelow(work).join(' ').toStdString();

        // What is opened afterwards: the chosen workbook in the viewer; an existing PDF.
        const auto opened = requests(ui::RequestKind::OpenUrl);
        // The file opened afterwards is the written one; failing that, the chosen file the user
        // kept by answering Cancel; failing that, nothing. For "xls existing, Cancel" the old
        // Школа.xls is opened once, and a cancelled dialog opens nothing.
        const QString shown = c.pdf ? (c.written.isEmpty() ? (c.answer.isEmpty() ? none : c.answer) : c.written)
                                    : (c.answer.isEmpty() ? none : (c.written.isEmpty() ? c.answer : c.written));
        if (shown.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty());
        } else {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0].text, QUrl::fromLocalFile(out + QLatin1Char('/') + shown).toString());
        }
    }
    // Stops the office helper, so no office process is left running after the test.
    office::Helper::instance().shutdown();
}

// The export folder is removed so the test can see the dialogs create it again. The second dialog
// is cancelled and the third chooses a.xls again, with overwrite answered OK. So two reports are
// written, and a.xls ends up holding passport 4.
TEST_F(ReportOutputTest, OneDialogPerPassportWithItsCleanNameAndTheCount)
{
    // The dialogs start in the program's "export" folder, made when missing.
    const QString folder = QDir(ProgramDir()).filePath(QStringLiteral("export"));
    QDir(folder).removeRecursively();
    ui::DialogSeam::clearHistory();
    fileAnswers = {out + QStringLiteral("/a.xls"), QString(), out + QStringLiteral("/a.xls")};
    overwriteAnswer = ui::mrOk;
    const QList<ReportPassport> passports{{3, QStringLiteral("Школа \"Ромашка\"/№5?")},
                                          {5, QStringLiteral("Сад: 1|2")},
                                          {4, QStringLiteral("Школа \"Ромашка\"/№5?")}};
    EXPECT_EQ(ExportReportsXls(nullptr, passports, producerFor()), 2);
    // A producer is asked for every passport, including the one whose dialog was cancelled. Only
    // the two confirmed passports are built, which is why the wait window's line shows only 1 of 3
    // and 3 of 3.
    EXPECT_EQ(produced, (QList<int>{3, 5, 4}));
    // The wait window named the passport being reported and the hourglass showed
    // while it was built, never over a dialog or a question.
    EXPECT_EQ(waitTexts, (QStringList{QStringLiteral("Формируется отчет: паспорт 1 из 3"),
                                      QStringLiteral("Формируется отчет: паспорт 3 из 3")}));
    EXPECT_TRUE(busyWhileBuilt);
    EXPECT_FALSE(busyWhileAsked);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const auto dialogs = requests(ui::RequestKind::SaveFile);
    ASSERT_EQ(dialogs.size(), 3);
    // The suggested names drop quotes, slashes, question marks, colons and pipes. So "Школа
    // \"Ромашка\"/№5?" becomes "Школа Ромашка№5" and "Сад: 1|2" becomes "Сад 12".
    EXPECT_EQ(dialogs[0].text, folder + QStringLiteral("/Школа Ромашка№5.xls"));
    EXPECT_EQ(dialogs[1].text, folder + QStringLiteral("/Сад 12.xls"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("Файлы Excel (*.xls)|*.xls|Все файлы (*.*)|*.*"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Всего экспортировано паспортов: 2"));
    EXPECT_EQ(testing_support::readBackCsv(out + QStringLiteral("/a.xls"), tmp.file(QStringLiteral("b.csv"))).value(0),
              QStringLiteral("\"Организация 4\",4,10,14"));

    // With no answers left, the single PDF dialog is cancelled: nothing is built and the count is
    // 0.
    ui::DialogSeam::clearHistory();
    fileAnswers = {};
    EXPECT_EQ(ExportReportsPdf(nullptr, passports.mid(0, 1), producerFor()), 0);
    ASSERT_EQ(requests(ui::RequestKind::SaveFile).size(), 1);
    EXPECT_EQ(requests(ui::RequestKind::SaveFile)[0].text, folder + QStringLiteral("/Школа Ромашка№5.pdf"));
    EXPECT_EQ(requests(ui::RequestKind::SaveFile)[0].filter, QStringLiteral("Файлы PDF (*.pdf)|*.pdf|Все файлы (*.*)|*.*"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Всего экспортировано паспортов: 0"));
    office::Helper::instance().shutdown();
}

// A producer that fails turns into an AppError carrying its error text, and the whole export ends
// there. The cursor is restored, the wait window is closed and the existing file keeps "old". No
// count message of 0 is shown last.
TEST_F(ReportOutputTest, FailuresCloseTheWaitWindowAndHourglassAndTouchNothing)
{
    const QList<ReportPassport> passports{{1, QStringLiteral("Школа")}};
    writeBytes(out + QStringLiteral("/Школа.xls"), "old");

    // The report cannot be built: the whole export ends with the failure.
    ReportProducerFor failing = [](int) -> ReportProducer {
        return [](const QString&, QString* error) {
            *error = QStringLiteral("Нет шаблона отчета для отрасли 8");
            return false;
        };
    };
    fileAnswers = {out + QStringLiteral("/Школа.xls")};
    overwriteAnswer = ui::mrOk;
    try {
        ExportReportsXls(nullptr, passports, failing);
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нет шаблона отчета для отрасли 8"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(waitWindowShown());
    EXPECT_EQ(bytes(out + QStringLiteral("/Школа.xls")), QByteArray("old"));
    EXPECT_NE(lastMessage(), QStringLiteral("Всего экспортировано паспортов: 0"));

    // No office where the helper looks: the XLS build fails the same way.
    qputenv("TESSARO_OFFICE_DIR", "/nonexistent/office");
    fileAnswers = {out + QStringLiteral("/Школа.xls")};
    EXPECT_THROW(ExportReportsXls(nullptr, passports, producerFor()), std::exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(waitWindowShown());
    EXPECT_EQ(bytes(out + QStringLiteral("/Школа.xls")), QByteArray("old"));

    // ... and a PDF conversion is reported, logged and counted out; the export goes on.
    ui::DialogSeam::clearHistory();
    fileAnswers = {out + QStringLiteral("/Школа.pdf")};
    EXPECT_EQ(ExportReportsPdf(nullptr, passports, producerFor()), 0);
    const auto messages = requests(ui::RequestKind::Message);
    ASSERT_EQ(messages.size(), 2);
    // The office's own reason follows the message.
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Ошибка экспорта в PDF!\"\n\r"))) << messages[0].text.toStdString();
    const QString reason = messages[0].text.mid(QStringLiteral("Ошибка экспорта в PDF!\"\n\r").size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[А-Я].{5,}")).match(reason).hasMatch()) << reason.toStdString();
    EXPECT_EQ(messages[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(messages[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(messages[1].text, QStringLiteral("Всего экспортировано паспортов: 0"));
    EXPECT_FALSE(bytes(LogFile).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/Школа.pdf")));
    EXPECT_TRUE(requests(ui::RequestKind::OpenUrl).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(waitWindowShown());
    EXPECT_TRUE(filesBelow(work).isEmpty());
    office::Helper::instance().shutdown();
    qunsetenv("TESSARO_OFFICE_DIR");
}

// With OO Calc the scale of 80 goes into the first report built, and the second is left at 100;
// afterwards OOScale reads 100. The ods and csv files already exist, and Cancel keeps them, so the
// count is 2. All four chosen files, kept ones included, are started in soffice in dialog order.
// Every passport is 9, so each workbook reads back the same.
TEST_F(ReportOutputTest, ShowingAppliesTheScaleOnceAndOpensInTheConfiguredViewer)
{
    const QString first = out + QStringLiteral("/Первый отчет.xls"), second = out + QStringLiteral("/Второй #2.xls");
    const QString ods = out + QStringLiteral("/mine.ods"), csv = out + QStringLiteral("/mine.csv");
    writeBytes(ods, "old ods");
    writeBytes(csv, "old;csv");

    // "OO Calc": the configured scale goes into the first report built in the run,
    // before it is put in place; a file the user kept (Cancel) is shown untouched.
    ReportViewerType = QStringLiteral("OO Calc");
    OOScale = 80;
    ui::DialogSeam::clearHistory();
    fileAnswers = {first, ods, csv, second};
    overwriteAnswer = ui::mrCancel;
    const QList<ReportPassport> passports{{9, QStringLiteral("А")}, {9, QStringLiteral("Б")}, {9, QStringLiteral("В")},
                                          {9, QStringLiteral("Г")}};
    EXPECT_EQ(ExportReportsXls(nullptr, passports, producerFor()), 2);
    EXPECT_EQ(OOScale, 100);
    EXPECT_EQ(bytes(ods), QByteArray("old ods"));
    EXPECT_EQ(bytes(csv), QByteArray("old;csv"));
    const auto started = requests(ui::RequestKind::StartProgram);
    ASSERT_EQ(started.size(), 4);
    EXPECT_EQ(started[0].text, QStringLiteral("soffice"));
    EXPECT_EQ(started[0].arguments, QStringList{first});
    EXPECT_EQ(started[1].arguments, QStringList{ods});
    EXPECT_EQ(started[2].arguments, QStringList{csv});
    EXPECT_EQ(started[3].arguments, QStringList{second});
    EXPECT_EQ(testing_support::readPageScale(first), 80);
    EXPECT_EQ(testing_support::readPageScale(second), 100);
    EXPECT_EQ(testing_support::readBackCsv(first, tmp.file(QStringLiteral("c.csv"))).value(0),
              QStringLiteral("\"Организация 9\",9,10,19"));
    // Showing leaves the file as it is.
    const QByteArray shown = bytes(first);
    // Showing an existing report does not rewrite it, so its bytes stay as they were.
    ShowReport(first);
    EXPECT_EQ(bytes(first), shown);

    // With MS Excel the report is opened through its file URL and no program is started.
    ReportViewerType = QStringLiteral("MS Excel");
    ui::DialogSeam::clearHistory();
    ShowReport(first);
    ASSERT_EQ(requests(ui::RequestKind::OpenUrl).size(), 1);
    EXPECT_EQ(requests(ui::RequestKind::OpenUrl)[0].text, QUrl::fromLocalFile(first).toString());
    EXPECT_TRUE(requests(ui::RequestKind::StartProgram).isEmpty());

    // Any other viewer type makes no request at all and leaves the file as it was.
    ReportViewerType = QStringLiteral("Другой");
    const QByteArray before = bytes(first);
    ui::DialogSeam::clearHistory();
    ShowReport(first);
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
    EXPECT_EQ(bytes(first), before);
    EXPECT_TRUE(filesBelow(work).isEmpty());
    office::Helper::instance().shutdown();
}
