#include "DbMaintenanceUnit.h"

#include "DbVerboseFormUnit.h"
#include "core/DataUnit.h"
#include "core/MainFormUnit.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Services.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::function<void()> CloseMainWindow = [] {
    if (AppMainForm)
        AppMainForm->close();
};
std::function<QDateTime()> MaintenanceClock = [] { return QDateTime::currentDateTime(); };

namespace {

const QString Caption = QStringLiteral("Внимание!");
const QString RestartText = QStringLiteral("Для корректного продолжения работы требуется перезапустить приложение!");

QString Stamp(const QDateTime& now)
{
    return now.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"))
        .replace(QLatin1Char(' '), QLatin1Char('_'))
        .remove(QLatin1Char('.'))
        .remove(QLatin1Char(':'));
}

// The service for the program's database: the embedded engine for a local file,
// otherwise the server; the account of the program's connection, without its role.
void Prepare(db::Services& svc)
{
    svc.setServer(Server.trimmed());
    QString user, password;
    for (const QString& p : Data->Db->params()) {
        if (p.startsWith(QLatin1String("user_name="), Qt::CaseInsensitive))
            user = p.section(QLatin1Char('='), 1);
        else if (p.startsWith(QLatin1String("password="), Qt::CaseInsensitive))
            password = p.section(QLatin1Char('='), 1);
    }
    svc.setCredentials(user, password);
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The end of every operation that has begun: detach, the restart box, the main
// window closes; an error of the operation then reaches the error box.
template <class F>
void RunToTheEnd(QWidget* owner, db::Services& svc, F&& operation)
{
    std::exception_ptr failure;
    {
        WaitCursor cursor;
        try {
            operation();
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            svc.detach();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    ui::MessageBox(owner, RestartText, Caption, ui::MsgIcon::Information);
    CloseMainWindow();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QString AutomaticBackupName(const QDateTime& now)
{
    return Stamp(now) + QStringLiteral(".fbk");
}

QString KeptCopyName(const QString& dbFile, const QDateTime& now)
{
    const QFileInfo f(dbFile);
    const QString suffix = f.suffix().isEmpty() ? QString() : QLatin1Char('.') + f.suffix();
    return f.path() + QLatin1Char('/') + f.completeBaseName() + QLatin1Char('_') + Stamp(now) + QStringLiteral("_old")
        + suffix;
}

QString BackupFileName(const QString& folder, const QString& typed, const QDateTime& now)
{
    QString dir = folder;
    if (QDir::isRelativePath(dir))
        dir = QDir::cleanPath(QDir(ProgramDir()).absoluteFilePath(dir));
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    QDir().mkpath(dir);
    if (typed.isEmpty())
        return dir + QLatin1Char('/') + AutomaticBackupName(now);
    QString name = typed;
    name.remove(QLatin1Char('"'));
    const QString prefix = dir + QLatin1Char('/');
    if (const int at = name.indexOf(prefix); at >= 0)
        name.remove(at, prefix.size());
    name.remove(QStringLiteral(".fbk"), Qt::CaseInsensitive);
    return prefix + name + QStringLiteral(".fbk");
}

bool RenameDatabaseFile(const QString& from, const QString& to)
{
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    const int fd = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // An attachment anywhere holds a lock on the file: moving it then would leave
    // that process writing into the kept copy.
    bool done = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        done = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0;
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return done;
}

void DBCheck(QWidget* owner)
{
    db::Services svc;
    Prepare(svc);
    RunToTheEnd(owner, svc, [&] {
        Data->Db->close();
        svc.attach();
        TDBVerboseForm* form = nullptr;
        int printed = 0;
        svc.onOutput = [&](const QString& line) {
            ++printed;
            form->AddLine(line.trimmed());
        };
        form = TDBVerboseForm::Open(owner);
        form->AddLine(QStringLiteral("База данных : ") + DbFile);
        svc.validate(DbFile);
        // The empty line that ends the service's output, then the verdict when
        // the service found nothing to say.
        form->AddLine(QString());
        if (printed == 0)
            form->AddLine(QStringLiteral("Ошибок в базе данных не найдено."));
    });
}

void DBBackup(QWidget* owner, const QString& folder, const QString& typed)
{
    db::Services svc;
    const QString file = BackupFileName(folder, typed, MaintenanceClock());
    // Asked before the busy cursor is up: the user answers with the normal one.
    const bool declined = QFileInfo::exists(file)
                          && ui::MessageBox(owner, QStringLiteral("Файл существует, перезаписать?"), Caption,
                                            ui::MsgIcon::Question, ui::MsgButtons::OkCancel)
                                 != ui::mrOk;
    RunToTheEnd(owner, svc, [&] {
        if (declined)
            return;
        Prepare(svc);
        const bool remote = !Server.trimmed().isEmpty();
        svc.attach();
        TDBVerboseForm* form = TDBVerboseForm::Open(owner);
        svc.onOutput = [form](const QString& line) { form->AddLine(line); };
        // The server's own account writes the file; over the network the faster
        // server-only format, limbo transactions left out.
        svc.backup(DbFile, file, remote ? db::Services::IgnoreLimbo | db::Services::NonTransportable : 0u, true);
    });
}

void DBRestore(QWidget* owner, const QString& file, QWidget* fileBox)
{
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ui::MessageBox(owner,
                       QStringLiteral("Файл резервной копии не доступен. Убедитесь что правильно выбран файл резервной копии"),
                       Caption, ui::MsgIcon::Warning);
        fileBox->setFocus();
        return;
    }
    if (!Server.trimmed().isEmpty()) {
        ui::MessageBox(owner,
                       QStringLiteral("Восстановление поддерживается только для встроеной версии базы!\n\r"
                                      "Для восстановления воспользуйтесь утилитой сервера"),
                       Caption, ui::MsgIcon::Warning);
        return;
    }
    db::Services svc;
    Prepare(svc);
    Data->Db->close();
    if (QFileInfo::exists(DbFile)) {
        const QString kept = KeptCopyName(DbFile, MaintenanceClock());
        if (!RenameDatabaseFile(DbFile, kept)) {
            ui::MessageBox(owner, QStringLiteral("Невозможно сохранить копию старого файла базы. Восстановление прервано"),
                           Caption, ui::MsgIcon::Warning);
            Data->Db->open();
            return;
        }
        ui::MessageBox(owner, QStringLiteral("Старый файл базы сохранен как ") + kept, Caption, ui::MsgIcon::Warning);
    }
    RunToTheEnd(owner, svc, [&] {
        svc.attach();
        TDBVerboseForm* form = TDBVerboseForm::Open(owner);
        svc.onOutput = [form](const QString& line) { form->AddLine(line); };
        svc.restore(file, DbFile, true);
    });
}
