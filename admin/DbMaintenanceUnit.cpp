#include "DbMaintenanceUnit.h"

#include "DbVerboseFormUnit.h"
#include "ProgramSchema.h"
#include "core/DataUnit.h"
#include "core/MainFormUnit.h"
#include "core/Startup.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/db/Services.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
struct Account {
    QString user, password;
};

Account ProgramAccount()
{
    Account a;
    for (const QString& p : Data->Db->params()) {
        if (p.startsWith(QLatin1String("user_name="), Qt::CaseInsensitive))
            a.user = p.section(QLatin1Char('='), 1);
        else if (p.startsWith(QLatin1String("password="), Qt::CaseInsensitive))
            a.password = p.section(QLatin1Char('='), 1);
    }
    return a;
}

void Prepare(db::Services& svc)
{
    svc.setServer(Server.trimmed());
    const Account a = ProgramAccount();
    svc.setCredentials(a.user, a.password);
    // While the service runs the window repaints, and a signal that ends the
    // program stops the wait for the service.
    svc.keepGoing = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !RunEndRequested();
    };
}

// The service's lines go to the result window while it is open.
void ShowOutputIn(db::Services& svc, const QPointer<TDBVerboseForm>& form)
{
    svc.onOutput = [form](const QString& line) {
        if (form)
            form->AddLine(line);
    };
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

bool IsNoSpaceError(const QString& message)
{
    // The system's words for a refused write, as the engine passes them on, in
    // the two languages the program meets.
    static const char* const texts[] = {
        "No space left on device", "Disk quota exceeded", "File too large", "not enough space on the disk",
        "На устройстве не осталось свободного места", "Превышена дисковая квота", "Файл слишком велик",
    };
    for (const char* t : texts)
        if (message.contains(QString::fromUtf8(t), Qt::CaseInsensitive))
            return true;
    return false;
}

QString ForeignDatabaseReason(const QString& file, const QString& user, const QString& password)
{
    db::Connection c;
    c.setDatabaseName(file);
    if (!user.isEmpty())
        c.params() << QStringLiteral("user_name=") + user;
    if (!password.isEmpty())
        c.params() << QStringLiteral("password=") + password;
    c.open();
    db::Transaction t(&c, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    // Every table, view and generator the program opens or writes, with the
    // columns it reads, and the section tables the file's own metadata names.
    QStringList missing = MissingProgramObjects(&c, &t);
    // The dictionary version and the section metadata, read only where their tables are.
    if (missing.isEmpty()) {
        if (db::selectValue(&c, &t, QStringLiteral("select count(*) from schemaversion where SCHEMA = 'DictionaryPack'"))
                .toInt()
            == 0)
            missing << QStringLiteral("schemaversion: DictionaryPack");
        for (const char* table : {"TBL_RAZDEL", "TBL_POK", "TBL_TABLE_COLUMNS", "TBL_TABLE_CELLS"})
            if (db::selectValue(&c, &t, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt() == 0)
                missing << QStringLiteral("%1: пуста").arg(QLatin1String(table));
    }
    t.commit();
    c.close();
    return missing.join(QStringLiteral(", "));
}

int RemoveRestoreLeftovers(const QString& dbFile)
{
    const QFileInfo db(dbFile);
    const QString suffix = db.suffix().isEmpty() ? QString() : QLatin1Char('.') + db.suffix();
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(db.completeBaseName())
                                      + QStringLiteral("_\\d{8}_\\d{5,6}_new(_\\d+)?")
                                      + QRegularExpression::escape(suffix) + QLatin1Char('$'));
    int removed = 0;
    const QDir dir = db.absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!leftover.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        // Only a file no attachment holds: a restore running elsewhere keeps its own.
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(encoded.constData()) == 0)
                ++removed;
            ::flock(fd, LOCK_UN);
        }
        ::close(fd);
    }
    return removed;
}

QString UnfinishedBackupName(const QString& backupFile)
{
    return backupFile + QStringLiteral(".part");
}

void RemoveRestoreLeftoversOfTheDatabase()
{
    if (!Server.trimmed().isEmpty() || DbFile.isEmpty())
        return;
    if (const int removed = RemoveRestoreLeftovers(DbFile); removed > 0)
        WriteLog(QStringLiteral("Удалены файлы прерванного восстановления базы данных: %1").arg(removed));
}

void DBCheck(QWidget* owner)
{
    db::Services svc;
    Prepare(svc);
    RunToTheEnd(owner, svc, [&] {
        Data->Db->close();
        svc.attach();
        const QPointer<TDBVerboseForm> form = TDBVerboseForm::Open(owner);
        int printed = 0;
        svc.onOutput = [&printed, form](const QString& line) {
            ++printed;
            if (form)
                form->AddLine(line.trimmed());
        };
        form->AddLine(QStringLiteral("База данных : ") + DbFile);
        svc.validate(DbFile);
        // The empty line that ends the service's output, then the verdict when
        // the service found nothing to say.
        if (!form)
            return;
        form->AddLine(QString());
        if (printed == 0 && form)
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
        ShowOutputIn(svc, TDBVerboseForm::Open(owner));
        // The server's own account writes the file; over the network the faster
        // server-only format, limbo transactions left out. It is written under a
        // name the backup list does not show, and takes its own name only once
        // the service has reported a whole backup.
        const QString unfinished = UnfinishedBackupName(file);
        try {
            svc.backup(DbFile, unfinished,
                       remote ? db::Services::IgnoreLimbo | db::Services::NonTransportable : 0u, true);
        } catch (const db::SilentAbort&) {
            QFile::remove(unfinished);
            WriteLog(QStringLiteral("Резервное копирование в файл %1 прервано: программа завершается").arg(file));
            throw;
        } catch (...) {
            QFile::remove(unfinished);
            throw;
        }
        const QByteArray from = QFile::encodeName(unfinished), to = QFile::encodeName(file);
        if (::rename(from.constData(), to.constData()) != 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(unfinished);
            throw AppError(QStringLiteral("Не удалось записать резервную копию под именем %1: %2").arg(file, why));
        }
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
    // What an earlier restore that was killed left behind (its new file) goes now.
    RemoveRestoreLeftoversOfTheDatabase();
    // The backup goes into a new file beside the database; the database itself
    // is touched only once that file holds a whole database of this program that opens.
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
        ShowOutputIn(svc, TDBVerboseForm::Open(owner));
        svc.restore(file, fresh, true);
        svc.detach();
    } catch (const db::SilentAbort&) {
        // The program is ending (a signal): the unfinished new file goes, the
        // database stays as it was, and nothing more is asked.
        QFile::remove(fresh);
        WriteLog(QStringLiteral("Восстановление базы данных из файла %1 прервано: программа завершается. "
                                "База данных осталась прежней.")
                     .arg(file));
        return;
    } catch (const std::exception& e) {
        try {
            svc.detach();
        } catch (const std::exception&) {
        }
        WriteLog(ui::ExceptionText(e));
        const QString cause =
            IsNoSpaceError(ui::ExceptionText(e))
                ? QStringLiteral("на диске недостаточно места для восстанавливаемой базы данных (папка %1) или "
                                 "превышен допустимый размер файла. База данных осталась прежней.\n\r"
                                 "Освободите место на диске и повторите восстановление.")
                      .arg(QFileInfo(DbFile).absolutePath())
                : QStringLiteral("файл не является полной резервной копией базы данных или повреждён. "
                                 "База данных осталась прежней.");
        refuse(QStringLiteral("Не удалось восстановить базу данных из файла ") + file + QStringLiteral(": ") + cause
               + QStringLiteral("\n\rСообщение сервера: ") + ui::ExceptionText(e));
        return;
    }

    // A whole database, but is it one of this program? Another one would take the
    // configured name and stop the next start.
    QString foreign;
    try {
        const Account a = ProgramAccount();
        foreign = ForeignDatabaseReason(fresh, a.user, a.password);
    } catch (const std::exception& e) {
        foreign = ui::ExceptionText(e);
    }
    if (!foreign.isEmpty()) {
        WriteLog(QStringLiteral("Восстановление из файла %1 отменено: %2").arg(file, foreign));
        // The first few names on screen, every one in the log.
        QStringList shown = foreign.split(QStringLiteral(", "));
        if (shown.size() > 5) {
            shown = shown.mid(0, 5);
            shown.last() += QStringLiteral(" и др.");
        }
        refuse(QStringLiteral("Файл ") + file
               + QStringLiteral(" не является резервной копией базы данных программы: в восстановленной базе нет "
                                "её таблиц или описания разделов (")
               + shown.join(QStringLiteral(", "))
               + QStringLiteral("). Восстановление отменено. База данных осталась прежней.\n\r"
                                "Выберите резервную копию базы данных программы."));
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
