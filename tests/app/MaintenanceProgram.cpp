// The program as app/main.cpp starts it, which opens the settings window as soon
// as the main window shows and presses "Запустить резервное копирование"
// (arguments: backup PATTERN) or "Восстановить из резервной копии" with the
// backup file in the file box (arguments: restore FILE PATTERN). At the first
// line of the result window that contains PATTERN it prints "writing" on stdout
// and takes no further line until the settings window has gone: the service
// cannot finish meanwhile, so a test's signal comes while it is still writing.
#include "admin/AdminModule.h"
#include "core/MainFormUnit.h"
#include "core/Startup.h"
#include "organisations/OrganisationsModule.h"
#include "passport/PassportModule.h"
#include "platform/ui/PathEdit.h"
#include "register/RegisterModule.h"
#include "reports/ReportDataModule.h"
#include "reports/ReportOutput.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

QString mode, backupFile, pattern;
QPointer<QWidget> settings;
bool held = false;

// Holds the first line with the pattern: serves the events (a signal among
// them) until the settings window is closed or hidden.
void Hold(QTextEdit* edit)
{
    if (held || !edit->toPlainText().contains(pattern))
        return;
    held = true;
    std::printf("writing\n");
    std::fflush(stdout);
    while (settings && settings->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Watches for the result window: its edit is connected as it is shown.
class ResultWindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("TDBVerboseForm")) {
            if (auto* edit = watched->findChild<QTextEdit*>(QStringLiteral("DBVerboseEdit"));
                edit && !edit->property("watched").toBool()) {
                edit->setProperty("watched", true);
                QObject::connect(edit, &QTextEdit::textChanged, edit, [edit] { Hold(edit); });
            }
        }
        return false;
    }
};

// Presses the button once the settings window is the modal one.
void PressWhenShown(QWidget* form)
{
    auto* press = new QTimer(form);
    press->setInterval(20);
    QObject::connect(press, &QTimer::timeout, form, [press] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->inherits("TAppParamEditForm"))
            return;
        press->stop();
        settings = modal;
        if (mode == QLatin1String("restore")) {
            modal->findChild<ui::PathEdit*>(QStringLiteral("BackupFilenameEdit"))->setText(backupFile);
            modal->findChild<QPushButton*>(QStringLiteral("RestoreButton"))->click();
        } else {
            modal->findChild<QPushButton*>(QStringLiteral("BackupButton"))->click();
        }
    });
    press->start();
}

} // namespace

int main(int argc, char** argv)
{
    mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("restore")) {
        backupFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        pattern = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    } else {
        pattern = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    }
    RegisterPassportModule();
    RegisterPassportRegister();
    RegisterReportOutput(ReportDataProducer());
    RegisterOrganisationsModule();
    StartupModules modules = DefaultModules();
    RegisterAdminModule(modules);
    RegisterReportDataModule(modules);
    const auto createMainForm = modules.CreateMainForm;
    modules.CreateMainForm = [createMainForm]() -> QWidget* {
        QWidget* form = createMainForm ? createMainForm() : nullptr;
        if (!form)
            return form;
        qApp->installEventFilter(new ResultWindowWatch(qApp));
        // Waits for the main window to show, then opens the settings as its action does.
        auto* wait = new QTimer(form);
        wait->setInterval(20);
        QObject::connect(wait, &QTimer::timeout, form, [form, wait] {
            if (!form->isVisible() || !MainFormExt.ShowSettings)
                return;
            wait->stop();
            PressWhenShown(form);
            MainFormExt.ShowSettings(form);
        });
        wait->start();
        return form;
    };
    return RunApplication(argc, argv, modules);
}
