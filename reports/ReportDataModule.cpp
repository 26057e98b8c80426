#include "ReportDataModule.h"

#include "ReportDataUnit.h"
#include "core/Startup.h"

void RegisterReportDataModule(StartupModules& modules)
{
    modules.CreateReportData = []() -> QObject* {
        ReportData = new TReportData;
        return ReportData;
    };
}
