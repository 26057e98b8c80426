/*
 * Installs the administration hooks at start-up: the main window's settings action, a data-module
 * factory that first clears restore leftovers, and an update-checker factory that also publishes
 * the checker globally.
 */
#include "AdminModule.h"

#include "AppParamEditFormUnit.h"
#include "AppUpdateUnit.h"
#include "DbMaintenanceUnit.h"

#include "core/MainFormUnit.h"
#include "core/Startup.h"

#include "platform/ui/Dialogs.h"

void ShowSettings(QWidget*)
{
    auto form = CreateForm<TAppParamEditForm>();
    ui::ExecModal(form.get());
}

void RegisterAdminModule(StartupModules& modules)
{
    MainFormExt.ShowSettings = ShowSettings;
    const auto createData = modules.CreateData;
    // Wraps any earlier CreateData: leftovers are removed first, then the previous factory runs;
    // without one, the result is null.
    modules.CreateData = [createData]() -> QObject* {
        RemoveRestoreLeftoversOfTheDatabase();
        return createData ? createData() : nullptr;
    };
    modules.CreateAppUpdate = []() -> QObject* {
        auto* update = new TAppUpdate;
        AppUpdate = update;
        ui::Guard([update] { update->DataModuleCreate(); });
        return update;
    };
}
