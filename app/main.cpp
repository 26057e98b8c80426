// The program's entry: no arguments; the start-up in core/ does the rest.
#include "core/Startup.h"
#include "passport/PassportModule.h"
#include "admin/AdminModule.h"

int main(int argc, char** argv)
{
    RegisterPassportModule();
    StartupModules modules = DefaultModules();
    RegisterAdminModule(modules);
    return RunApplication(argc, argv, modules);
}
