#include "ReportDataModule.h"

#include "ReportDataUnit.h"
#include "core/Startup.h"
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
        return [passportId](const QString& fodsPath, QString* error) {
            try {
                if (!ReportData)
                    throw std::runtime_error("The report data module is not created");
                ReportData->Build(passportId, fodsPath);
                return true;
            } catch (const std::exception& e) {
                if (error)
                    *error = ui::ExceptionText(e);
                return false;
            }
        };
    };
}
