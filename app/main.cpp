// The program's entry: no arguments; the start-up in core/ does the rest.
#include "core/Startup.h"

int main(int argc, char** argv)
{
    StartupModules modules = DefaultModules();
    return RunApplication(argc, argv, modules);
}
