#pragma once
// The passports list's report exports: one XLS workbook or PDF document per marked
// passport, each built in the program's temporary folder from the filled report
// workbook and converted by the private office; then shown in the configured
// viewer. Every dialog, question and opening goes through the dialog seam.
#include "register/PassportsFrameUnit.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Writes the filled report workbook (flat ODF spreadsheet) of one passport to
// the given path; false, with the reason, when it cannot.
using ReportProducer = std::function<bool(const QString& fodsPath, QString* error)>;
// Makes the passport the report's (its data opens) and returns its producer.
using ReportProducerFor = std::function<ReportProducer(int passportId)>;

// The exports: a save dialog per passport (starting in the program's "export"
// folder, made when missing, and asking nothing about existing files), the
// program's overwrite question, the report built under the hourglass and the
// wait window ("Формируется отчет: паспорт N из M") and shown (XLS) or converted
// and opened (PDF), and the closing count.
// A failing report build ends the export (thrown); the count of what was made
// is returned otherwise.
int ExportReportsXls(QWidget* parent, const QList<ReportPassport>& passports, const ReportProducerFor& producerFor);
int ExportReportsPdf(QWidget* parent, const QList<ReportPassport>& passports, const ReportProducerFor& producerFor);

// Shows a workbook in the viewer ReportViewerType names, leaving the file as it
// is: "OO Calc" opens it in the user's own office (and OOScale becomes
// DefaultOOScale: the configured scale is for the first report shown in a run);
// "MS Excel" opens it with the desktop's default application; other values show
// nothing. Throws on failure.
void ShowReport(const QString& fileName);

// The page scale the XLS export writes into its workbook before the workbook is
// put in place: OOScale while the viewer is "OO Calc" and OOScale differs from
// DefaultOOScale; else 0 (the template's own: landscape pages scaled to the width).
int ViewerPageScale();

// Writes the workbook as a PDF document under pdfName (replacing it) through the
// private office and deletes the workbook. A failure is shown ("Ошибка экспорта
// в PDF!") and logged; false then.
bool ExportToPdf(const QString& workbook, const QString& pdfName);

// Builds one report: the producer's workbook converted into an XLS workbook at
// xlsName and/or a PDF document at pdfName (either may be empty), each put in
// place of the file only once it is complete; a pageScale above 0 is written into
// the first sheet's page style first. Throws on failure.
void BuildReport(const ReportProducer& produce, const QString& xlsName, const QString& pdfName, int pageScale = 0);

// Fills the passports list's report commands; an empty producerFor leaves them
// unavailable. A signal that ends the program ends the private office at once.
void RegisterReportOutput(ReportProducerFor producerFor);
