// The program as app/main.cpp starts it, with the window of the passport whose id
// is the first argument opened as soon as the main window shows (as "Редактировать
// паспорт..." opens it). Prints "opened" on stdout when that window is up, so that
// a test knows when to signal the process.
// With the arguments "new ORG_ID [typed|saved NAME]": the window of a new passport
// of that organisation (whose row is there), as "Новый паспорт..." opens it; with
// a name, the name is typed into the title (and saved with "Сохранить изменения")
// before "opened" is printed.
#include "admin/AdminModule.h"
#include "core/MainFormUnit.h"
#include "core/Startup.h"
#include "core/appUtil.h"
#include "organisations/OrgEditFrameUnit.h"
#include "organisations/OrganisationsModule.h"
#include "passport/PassportEditFormUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/PassportModule.h"
#include "passport/S0FrameUnit.h"
#include "platform/ui/DataControls.h"
#include "register/RegisterModule.h"
#include "reports/ReportDataModule.h"
#include "reports/ReportOutput.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QKeyEvent>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const bool isNew = argc > 2 && std::string(argv[1]) == "new";
    const int passportId = isNew ? -1 : argc > 1 ? std::atoi(argv[1]) : 0;
    const int orgId = isNew ? std::atoi(argv[2]) : 0;
    const QString mode = isNew && argc > 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString name = isNew && argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    RegisterPassportModule();
    RegisterPassportRegister();
    RegisterReportOutput(ReportDataProducer());
    RegisterOrganisationsModule();
    StartupModules modules = DefaultModules();
    RegisterAdminModule(modules);
    RegisterReportDataModule(modules);
    const auto createMainForm = modules.CreateMainForm;
    modules.CreateMainForm = [createMainForm, passportId, orgId, mode, name]() -> QWidget* {
        QWidget* form = createMainForm ? createMainForm() : nullptr;
        if (!form)
            return form;
        // Waits for the main window to show, then opens the passport; a second
        // timer tells when its window is the modal one.
        auto* wait = new QTimer(form);
        wait->setInterval(20);
        QObject::connect(wait, &QTimer::timeout, form, [form, wait, passportId, orgId, mode, name] {
            if (!form->isVisible() || !MainFormExt.ShowPassportEditor)
                return;
            wait->stop();
            auto* told = new QTimer(form);
            told->setInterval(20);
            QObject::connect(told, &QTimer::timeout, form, [told, mode, name] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal->isVisible() && modal->inherits("TPassportEditForm")) {
                    told->stop();
                    if (!name.isEmpty()) {
                        auto* window = static_cast<TPassportEditForm*>(modal);
                        auto* title = qobject_cast<TS0Frame*>(window->PassportEditFrame->TabFrames(0).value(0));
                        ui::DbEdit* edit = title->OrgEditFrame->NameEdit;
                        edit->setFocus();
                        edit->selectAll();
                        // Typed key by key, as a keyboard types it.
                        for (const QChar ch : name) {
                            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                            QApplication::sendEvent(edit, &press);
                            QApplication::sendEvent(edit, &release);
                        }
                        if (mode == QLatin1String("saved"))
                            window->SaveDataBtn->click();
                    }
                    std::printf("opened\n");
                    std::fflush(stdout);
                }
            });
            told->start();
            // The organisation of a new passport, as the new passport action sets it.
            if (passportId == -1)
                OrgId = orgId;
            MainFormExt.ShowPassportEditor(form, passportId);
        });
        wait->start();
        return form;
    };
    return RunApplication(argc, argv, modules);
}
