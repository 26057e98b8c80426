// The program's entry: no arguments; the start-up in core/ does the rest.
#include "core/Startup.h"
#include "organisations/OrganisationsModule.h"
#include "passport/PassportModule.h"
#include "admin/AdminModule.h"
#include "register/RegisterModule.h"
#include "reports/ReportDataModule.h"
#include "reports/ReportOutput.h"

int main(int argc, char** argv)
{
    RegisterPassportModule();
    RegisterPassportRegister();
    // The report exports, given the producer of a passport's filled report workbook.
    RegisterReportOutput(ReportDataProducer());
    RegisterOrganisationsModule();
    StartupModules modules = DefaultModules();
    RegisterAdminModule(modules);
    RegisterReportDataModule(modules);
    return RunApplication(argc, argv, modules);
}
