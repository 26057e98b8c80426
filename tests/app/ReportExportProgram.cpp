// The program as app/main.cpp starts it, which runs "Паспорт в формате PDF" on
// the passports given as arguments ("ID:ORG_NAME") as soon as the main window
// shows. Each save dialog takes the proposed file in the export folder (the
// other questions get the cautious answer, nothing outside is opened). Prints
// "converting" on stdout each time a passport's workbook is built and goes to
// the private office for its PDF.
#include "admin/AdminModule.h"
#include "core/MainFormUnit.h"
#include "core/Startup.h"
#include "organisations/OrganisationsModule.h"
#include "passport/PassportModule.h"
#include "platform/ui/Dialogs.h"
#include "register/RegisterModule.h"
#include "reports/ReportDataModule.h"
#include "reports/ReportOutput.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QList<ReportPassport> passports;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        passports.append({arg.section(QLatin1Char(':'), 0, 0).toInt(), arg.section(QLatin1Char(':'), 1)});
    }
    RegisterPassportModule();
    RegisterPassportRegister();
    RegisterReportOutput([producerFor = ReportDataProducer()](int passportId) -> ReportProducer {
        ReportProducer produce = producerFor(passportId);
        return [produce](const QString& fods, QString* error) {
            const bool built = produce(fods, error);
            std::printf(built ? "converting\n" : "not built: %s\n", error ? error->toLocal8Bit().constData() : "");
            std::fflush(stdout);
            return built;
        };
    });
    RegisterOrganisationsModule();
    StartupModules modules = DefaultModules();
    RegisterAdminModule(modules);
    RegisterReportDataModule(modules);
    const auto createMainForm = modules.CreateMainForm;
    modules.CreateMainForm = [createMainForm, passports]() -> QWidget* {
        QWidget* form = createMainForm ? createMainForm() : nullptr;
        if (!form)
            return form;
        auto* wait = new QTimer(form);
        wait->setInterval(20);
        QObject::connect(wait, &QTimer::timeout, form, [form, wait, passports] {
            if (!form->isVisible() || !PassportReports.ExportPdf)
                return;
            wait->stop();
            ui::DialogSeam::setFileAnswerer([](const ui::DialogRequest& r) { return r.text; });
            ui::DialogSeam::setLaunchAnswerer([](const ui::DialogRequest&) { return true; });
            PassportReports.ExportPdf(form, passports);
        });
        wait->start();
        return form;
    };
    return RunApplication(argc, argv, modules);
}
