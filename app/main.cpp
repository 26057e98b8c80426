// The program's entry: no arguments; the start-up in core/ does the rest.
#include "core/Startup.h"
#include "organisations/OrganisationsModule.h"
#include "passport/PassportModule.h"

int main(int argc, char** argv)
{
    RegisterPassportModule();
    RegisterOrganisationsModule();
    StartupModules modules = DefaultModules();
    return RunApplication(argc, argv, modules);
}
