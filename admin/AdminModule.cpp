#include "AdminModule.h"

#include "AppParamEditFormUnit.h"
#include "AppUpdateUnit.h"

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
    modules.CreateAppUpdate = []() -> QObject* {
        auto* update = new TAppUpdate;
        AppUpdate = update;
        ui::Guard([update] { update->DataModuleCreate(); });
        return update;
    };
}
