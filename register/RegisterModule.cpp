/*
 * Installs a main-form factory that builds the passports list frame as a TPassportsFrame.
 */
#include "RegisterModule.h"

#include "PassportsFrameUnit.h"

#include "core/MainFormUnit.h"

void RegisterPassportRegister()
{
    MainFormExt.CreatePassportsFrame = [](QWidget* parent) -> TPassportsListFrame* {
        return new TPassportsFrame(parent);
    };
}
