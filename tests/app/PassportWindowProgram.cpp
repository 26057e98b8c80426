// The program as app/main.cpp starts it, with the window of the passport whose id
// is the first argument opened as soon as the main window shows (as "Редактировать
// паспорт..." opens it). Prints "opened" on stdout when that window is up, so that
// a test knows when to signal the process.
#include "admin/AdminModule.h"
#include "core/MainFormUnit.h"
#include "core/Startup.h"
#include "organisations/OrganisationsModule.h"
#include "passport/PassportModule.h"
#include "register/RegisterModule.h"
#include "reports/ReportDataModule.h"
#include "reports/ReportOutput.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    const int passportId = argc > 1 ? std::atoi(argv[1]) : 0;
    RegisterPassportModule();
    RegisterPassportRegister();
    RegisterReportOutput(ReportDataProducer());
    RegisterOrganisationsModule();
    StartupModules modules = DefaultModules();
    RegisterAdminModule(modules);
    RegisterReportDataModule(modules);
    const auto createMainForm = modules.CreateMainForm;
    modules.CreateMainForm = [createMainForm, passportId]() -> QWidget* {
        QWidget* form = createMainForm ? createMainForm() : nullptr;
        if (!form)
            return form;
        // Waits for the main window to show, then opens the passport; a second
        // timer tells when its window is the modal one.
        auto* wait = new QTimer(form);
        wait->setInterval(20);
        QObject::connect(wait, &QTimer::timeout, form, [form, wait, passportId] {
            if (!form->isVisible() || !MainFormExt.ShowPassportEditor)
                return;
            wait->stop();
            auto* told = new QTimer(form);
            told->setInterval(20);
            QObject::connect(told, &QTimer::timeout, form, [told] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal->isVisible() && modal->inherits("TPassportEditForm")) {
                    told->stop();
                    std::printf("opened\n");
                    std::fflush(stdout);
                }
            });
            told->start();
            MainFormExt.ShowPassportEditor(form, passportId);
        });
        wait->start();
        return form;
    };
    return RunApplication(argc, argv, modules);
}
