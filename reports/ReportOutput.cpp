#include "ReportOutput.h"

#include "core/Startup.h"
#include "core/WaitFormUnit.h"
#include "core/WorkFolder.h"
#include "core/appUtil.h"
#include "platform/office/OfficeHelper.h"
#include "platform/office/uOpenOffice.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace {

const QString kAttention = QStringLiteral("Внимание!");

// While one report is built: the hourglass and the wait window saying which
// passport of how many, both gone on every path out. The window is painted at
// once; the office's requests keep it painted (the window thread serves paint
// events while it waits for the office).
class ReportWork {
public:
    ReportWork(QWidget* parent, int number, int count)
        : form_(std::make_unique<TWaitForm>(parent ? parent->window() : nullptr))
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        form_->SetText(QStringLiteral("Формируется отчет: паспорт %1 из %2").arg(number).arg(count));
        form_->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~ReportWork() { QApplication::restoreOverrideCursor(); }

private:
    std::unique_ptr<TWaitForm> form_;
};

// A document of the private office, closed on every path out.
class OpenedDocument {
public:
    OpenedDocument(TOOCalc& calc, const QString& fileName, TOpenOffice::OpenOptions options) : calc_(calc)
    {
        calc_.Connect(true);
        calc_.Open(fileName, options, 0);
    }
    ~OpenedDocument()
    {
        try {
            if (calc_.HasDocument())
                calc_.Close();
        } catch (...) {
        }
    }

private:
    TOOCalc& calc_;
};

// A folder of its own in the program's temporary folder for one report; removed after.
std::unique_ptr<QTemporaryDir> reportFolder()
{
    auto dir = std::make_unique<QTemporaryDir>(ExportWorkFolder() + QStringLiteral("/report-XXXXXX"));
    if (!dir->isValid())
        throw AppError(QStringLiteral("Не удалось создать временную папку отчета: ") + dir->errorString());
    return dir;
}

// Puts a finished file in place of target (replacing it).
void putInPlace(const QString& built, const QString& target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw AppError(QStringLiteral("Не удалось заменить файл ") + target);
    if (!QFile::rename(built, target) && !QFile::copy(built, target))
        throw AppError(QStringLiteral("Не удалось записать файл ") + target);
}

void produceWorkbook(const ReportProducer& produce, const QString& fods)
{
    QString error;
    if (!produce || !produce(fods, &error) || !QFileInfo::exists(fods))
        throw AppError(error.isEmpty() ? QStringLiteral("Не удалось построить отчет") : error);
}

// The name the user chose, with the dialog's default extension when it has none.
QString withDefaultSuffix(const QString& chosen, const QString& suffix)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QLatin1Char('.') + suffix : chosen;
}

// The PDF document's name: the chosen name when it ends in ".pdf" (any case),
// else ".pdf" appended, as the office layer stores it.
QString pdfNameOf(const QString& chosen)
{
    return chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? chosen : chosen + QLatin1String(".pdf");
}

bool mayWrite(QWidget* parent, const QString& file)
{
    if (!QFileInfo::exists(file))
        return true;
    return ui::MessageBox(parent, QStringLiteral("Файл существует, перезаписать?"), kAttention, ui::MsgIcon::Question,
                          ui::MsgButtons::OkCancel)
        == ui::mrOk;
}

// The PDF conversion; the failure's text, or empty.
QString convertToPdf(const QString& workbook, const QString& pdfName)
{
    try {
        auto dir = reportFolder();
        const QString built = dir->filePath(QStringLiteral("Report.pdf"));
        {
            TOOCalc calc;
            OpenedDocument doc(calc, workbook, TOpenOffice::Hidden | TOpenOffice::AsTemplate);
            calc.ExportToPdf(built);
        }
        putInPlace(built, pdfName);
        QFile::remove(workbook);
        return {};
    } catch (const std::exception& e) {
        const QString text = ui::ExceptionText(e);
        return text.isEmpty() ? QStringLiteral("Ошибка офисного пакета") : text;
    }
}

void reportPdfFailure(QWidget* parent, const QString& text)
{
    WriteLog(text);
    ui::MessageBox(parent, QStringLiteral("Ошибка экспорта в PDF!\"\n\r") + text, kAttention, ui::MsgIcon::Error,
                   ui::MsgButtons::Ok);
}

void showCount(QWidget* parent, int count)
{
    ui::MessageBox(parent, QStringLiteral("Всего экспортировано паспортов: ") + QString::number(count),
                   QStringLiteral("Экспорт паспортов завершен..."), ui::MsgIcon::Information, ui::MsgButtons::Ok);
}

// The dialogs' start folder, made when it is missing.
QString startFolder()
{
    const QString folder = QDir(ProgramDir()).filePath(QStringLiteral("export"));
    QDir().mkpath(folder);
    return folder;
}

// Asks for the report file; the dialog itself asks nothing about an existing
// file (the program's own question follows).
QString askReportFile(QWidget* parent, const QString& folder, const QString& name, const QString& filter)
{
    return ui::GetSaveFileName(parent, QString(), QDir(folder).filePath(name), filter, false);
}

} // namespace

void BuildReport(const ReportProducer& produce, const QString& xlsName, const QString& pdfName, int pageScale)
{
    auto dir = reportFolder();
    const QString fods = dir->filePath(QStringLiteral("Report.fods"));
    produceWorkbook(produce, fods);
    const QString xls = dir->filePath(QStringLiteral("Report.xls")), pdf = dir->filePath(QStringLiteral("Report.pdf"));
    {
        TOOCalc calc;
        OpenedDocument doc(calc, fods, TOpenOffice::Hidden | TOpenOffice::AsTemplate);
        if (pageScale > 0) {
            const QString style = calc.SheetPageStyle(0);
            calc.SetPageScale(style, pageScale);
            calc.SetSheetPageStyle(0, style); // so that the change takes effect
        }
        if (!xlsName.isEmpty())
            calc.SaveAs(xls, QStringLiteral("Excel97"));
        if (!pdfName.isEmpty())
            calc.ExportToPdf(pdf);
    }
    if (!xlsName.isEmpty())
        putInPlace(xls, xlsName);
    if (!pdfName.isEmpty())
        putInPlace(pdf, pdfName);
}

bool ExportToPdf(const QString& workbook, const QString& pdfName)
{
    const QString failure = convertToPdf(workbook, pdfName);
    if (failure.isEmpty())
        return true;
    reportPdfFailure(nullptr, failure);
    return false;
}

void ShowReport(const QString& fileName)
{
    if (ReportViewerType == QLatin1String("MS Excel")) {
        if (!OpenDocument(nullptr, fileName))
            throw AppError(QStringLiteral("Не удалось открыть файл ") + fileName);
    } else if (ReportViewerType == QLatin1String("OO Calc")) {
        // The file is shown as it is: the page scale went into the program's own
        // workbook before it was put in place (ViewerPageScale), never into a file
        // the user did not let the program replace.
        OOScale = DefaultOOScale;
        // The user's own office, on the user's profile, outside the program.
        if (!ui::StartProgram(QStringLiteral("soffice"), {fileName}))
            throw AppError(QStringLiteral("Не удалось запустить OpenOffice Calc"));
    }
}

int ViewerPageScale()
{
    return ReportViewerType == QLatin1String("OO Calc") && OOScale != DefaultOOScale ? OOScale : 0;
}

int ExportReportsXls(QWidget* parent, const QList<ReportPassport>& passports, const ReportProducerFor& producerFor)
{
    const QString folder = startFolder();
    int count = 0;
    for (int i = 0; i < passports.size(); ++i) {
        const ReportPassport& p = passports[i];
        const ReportProducer produce = producerFor(p.passportId);
        QString chosen = askReportFile(parent, folder, CleanFileName(p.orgName) + QStringLiteral(".xls"),
                                       QStringLiteral("Файлы Excel (*.xls)|*.xls|Все файлы (*.*)|*.*"));
        if (chosen.isEmpty())
            continue;
        chosen = withDefaultSuffix(chosen, QStringLiteral("xls"));
        if (mayWrite(parent, chosen)) {
            ReportWork work(parent, i + 1, int(passports.size()));
            BuildReport(produce, chosen, {}, ViewerPageScale());
            ++count;
        }
        try {
            ShowReport(chosen);
        } catch (const std::exception& e) {
            WriteLog(ui::ExceptionText(e));
        }
    }
    showCount(parent, count);
    return count;
}

int ExportReportsPdf(QWidget* parent, const QList<ReportPassport>& passports, const ReportProducerFor& producerFor)
{
    const QString folder = startFolder();
    int count = 0;
    for (int i = 0; i < passports.size(); ++i) {
        const ReportPassport& p = passports[i];
        const ReportProducer produce = producerFor(p.passportId);
        QString chosen = askReportFile(parent, folder, CleanFileName(p.orgName) + QStringLiteral(".pdf"),
                                       QStringLiteral("Файлы PDF (*.pdf)|*.pdf|Все файлы (*.*)|*.*"));
        if (chosen.isEmpty())
            continue;
        const QString pdf = pdfNameOf(withDefaultSuffix(chosen, QStringLiteral("pdf")));
        if (mayWrite(parent, pdf)) {
            QString failure;
            {
                ReportWork work(parent, i + 1, int(passports.size()));
                auto dir = reportFolder();
                const QString fods = dir->filePath(QStringLiteral("Report.fods"));
                produceWorkbook(produce, fods);
                failure = convertToPdf(fods, pdf);
            }
            if (failure.isEmpty())
                ++count;
            else
                reportPdfFailure(parent, failure);
        }
        if (QFileInfo::exists(pdf))
            OpenDocument(parent, pdf);
    }
    showCount(parent, count);
    return count;
}

void RegisterReportOutput(ReportProducerFor producerFor)
{
    // A signal that ends the program ends the private office too, also while the
    // program waits for a conversion.
    static const bool stopsOffice = [] {
        AtSignalEnd([] { office::Helper::instance().abandon(); });
        return true;
    }();
    (void)stopsOffice;
    if (!producerFor) {
        PassportReports = {};
        return;
    }
    PassportReports.ExportXls = [producerFor](QWidget* parent, const QList<ReportPassport>& passports) {
        ExportReportsXls(parent, passports, producerFor);
    };
    PassportReports.ExportPdf = [producerFor](QWidget* parent, const QList<ReportPassport>& passports) {
        ExportReportsPdf(parent, passports, producerFor);
    };
}
