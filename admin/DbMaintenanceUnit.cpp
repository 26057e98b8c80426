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
#include <sys/stat.h>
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

// The name itself when no file has it, else the name with "_1", "_2"... before
// its extension.
QString FreeName(const QString& name)
{
    const QFileInfo f(name);
    const QString suffix = f.suffix().isEmpty() ? QString() : QLatin1Char('.') + f.suffix();
    QString candidate = name;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = f.path() + QLatin1Char('/') + f.completeBaseName() + QLatin1Char('_') + QString::number(n) + suffix;
    return candidate;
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

QString RestoredCopyName(const QString& dbFile, const QDateTime& now)
{
    const QFileInfo f(dbFile);
    const QString suffix = f.suffix().isEmpty() ? QString() : QLatin1Char('.') + f.suffix();
    return f.path() + QLatin1Char('/') + f.completeBaseName() + QLatin1Char('_') + Stamp(now) + QStringLiteral("_new")
        + suffix;
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// Renames the database file with the flags of renameat2, only while no
// attachment holds it: an attachment anywhere holds a lock on the file, and
// moving it then would leave that process writing into the other file.
bool RenameFreeDatabaseFile(const QString& from, const QString& to, unsigned flags)
{
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    const int fd = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool done = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        done = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), flags) == 0;
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return done;
}

} // namespace

bool SwapDatabaseFiles(const QString& database, const QString& other)
{
    return RenameFreeDatabaseFile(database, other, RENAME_EXCHANGE);
}

bool RenameDatabaseFile(const QString& from, const QString& to)
{
    return RenameFreeDatabaseFile(from, to, RENAME_NOREPLACE);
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
    if (SameFile(file, DbFile)) {
        ui::MessageBox(owner,
                       QStringLiteral("Выбран сам файл базы данных, а не резервная копия. Восстановление прервано, "
                                      "база данных осталась прежней.\n\rВыберите файл резервной копии (*.fbk)."),
                       Caption, ui::MsgIcon::Warning);
        fileBox->setFocus();
        return;
    }
    // The backup goes into a new file beside the database; the database itself
    // is touched only once that file holds a whole database that opens.
    db::Services svc;
    Prepare(svc);
    const QDateTime now = MaintenanceClock();
    const QString fresh = FreeName(RestoredCopyName(DbFile, now));
    const auto refuse = [&](const QString& text) {
        QFile::remove(fresh);
        ui::MessageBox(owner, text, Caption, ui::MsgIcon::Warning);
        try {
            Data->Db->open();
        } catch (const std::exception& e) {
            WriteLog(ui::ExceptionText(e));
        }
    };
    const QString renameFailed = QStringLiteral("Невозможно сохранить копию старого файла базы. Восстановление прервано");
    if (QFileInfo::exists(KeptCopyName(DbFile, now))) {
        refuse(renameFailed);
        return;
    }
    try {
        WaitCursor cursor;
        svc.attach();
        TDBVerboseForm* form = TDBVerboseForm::Open(owner);
        svc.onOutput = [form](const QString& line) { form->AddLine(line); };
        svc.restore(file, fresh, true);
        svc.detach();
    } catch (const std::exception& e) {
        try {
            svc.detach();
        } catch (const std::exception&) {
        }
        WriteLog(ui::ExceptionText(e));
        refuse(QStringLiteral("Не удалось восстановить базу данных из файла ") + file
               + QStringLiteral(": файл не является полной резервной копией базы данных или повреждён. "
                                "База данных осталась прежней.\n\rСообщение сервера: ")
               + ui::ExceptionText(e));
        return;
    }

    // The restored file takes the database's name and the old one its own in one
    // step, so that a database is under the name at every moment; then the old
    // one moves to its kept name.
    Data->Db->close();
    if (!QFileInfo::exists(DbFile) ? !RenameDatabaseFile(fresh, DbFile) : !SwapDatabaseFiles(DbFile, fresh)) {
        refuse(renameFailed);
        return;
    }
    if (QFileInfo::exists(fresh)) {
        const QString kept = KeptCopyName(DbFile, now);
        const QString oldName = RenameDatabaseFile(fresh, kept) ? kept : fresh;
        ui::MessageBox(owner, QStringLiteral("Старый файл базы сохранен как ") + oldName, Caption, ui::MsgIcon::Warning);
    }
    ui::MessageBox(owner, RestartText, Caption, ui::MsgIcon::Information);
    CloseMainWindow();
}
