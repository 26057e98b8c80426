/*
 * Registers start-up creation of the process-wide TReportData. It also gives the report exports a
 * per-passport producer that builds a workbook through that instance, turning a failure into false
 * with a message instead of letting it escape.
 */
#include "ReportDataModule.h"

#include "ReportDataUnit.h"
#include "core/Startup.h"
#include "core/appUtil.h"
#include "platform/report/FodsReport.h"
#include "platform/ui/Dialogs.h"

#include <exception>
#include <stdexcept>

void RegisterReportDataModule(StartupModules& modules)
{
    modules.CreateReportData = []() -> QObject* {
        ReportData = new TReportData;
        return ReportData;
    };
}

ReportProducerFor ReportDataProducer()
{
    return [](int passportId) -> ReportProducer {
        // The producer captures only the passport id and reads ReportData when it runs, not when
        // it is made, so a missing module shows up as a failure at that point.
        return [passportId](const QString& fodsPath, QString* error) {
            try {
                if (!ReportData)
                    throw AppError(QStringLiteral("Модуль данных отчета не создан"));
                ReportData->Build(passportId, fodsPath);
                return true;
            } catch (const report::FillError& e) {
                // The user reads the message; the log keeps the system's reason too.
                WriteLog(e.detail().isEmpty() ? e.message() : e.message() + QStringLiteral(": ") + e.detail());
                // error may be null; the FillError text then reaches only the log.
                if (error)
                    *error = e.message();
                return false;
            } catch (const std::exception& e) {
                if (error)
                    *error = ui::ExceptionText(e);
                return false;
            }
        };
    };
}
