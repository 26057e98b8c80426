#pragma once
// The database tab's three operations: check, backup and restore through the
// database services, each line of the service shown in a result window. Every
// check and backup that has begun ends the program: the restart box, then the
// main window closes; so does a restore that replaced the database. The
// restore's refusals and failures (no backup file, a server database, the
// database file itself as the source, a file that is no whole backup, a backup
// of a database that is not this program's, a disk without room for the restored
// file, a database file that cannot be put aside) leave the database as it was
// and the program running.
#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// "13122026_82514.fbk" for 13.12.2026 8:25:14: the date and time as the program
// prints them, blanks as "_", points and colons dropped.
QString AutomaticBackupName(const QDateTime& now);
// The name a replaced database file is kept under, beside it:
// ".../Data.fdb" -> ".../Data_13122026_82514_old.fdb".
QString KeptCopyName(const QString& dbFile, const QDateTime& now);
// The backup file for the folder box and the file box: an empty file box gives
// the automatic name; otherwise quotes go, a leading folder prefix goes, every
// ".fbk" goes (any case) and one ".fbk" ends it. A relative folder counts from
// the program's folder; the folder is created when missing.
QString BackupFileName(const QString& folder, const QString& typed, const QDateTime& now);
// The new file a backup is restored into, beside the database:
// ".../Data.fdb" -> ".../Data_13122026_82514_new.fdb".
QString RestoredCopyName(const QString& dbFile, const QDateTime& now);
// Whether the two paths name one file (also through links).
bool SameFile(const QString& a, const QString& b);
// Exchanges the names of the database file and another file in one step, only
// while no attachment holds the database file. False when it is in use or the
// exchange fails.
bool SwapDatabaseFiles(const QString& database, const QString& other);
// Renames the database file only while no other attachment holds it (the engine
// keeps a lock on an attached file) and never over an existing file. False when
// the file is in use, the target exists or the rename fails.
bool RenameDatabaseFile(const QString& from, const QString& to);

// Whether a failure text of the database service tells of a write that the disk
// refused for want of room: no space left, a quota or a file-size limit reached.
bool IsNoSpaceError(const QString& message);
// What a database file lacks to be one of this program's: the tables and views
// the program opens or writes (the section tables, those its metadata names
// among them) and their columns ("S6.NDS"), the generators, the dictionary
// version row and the metadata rows, comma-separated; empty when it has them all.
// Opens the file with the account given; a file that does not open raises.
QString ForeignDatabaseReason(const QString& file, const QString& user, const QString& password);
// Removes beside the database file what a killed restore left: its new files
// ("Data_13122026_82514_new.fdb", also numbered "_new_1"), each only when no
// attachment holds it. Returns how many went.
int RemoveRestoreLeftovers(const QString& dbFile);

// The name a backup is written under until the service reports it whole: the
// backup file's name with ".part" appended, which the backup list ("*.fbk") does
// not show.
QString UnfinishedBackupName(const QString& backupFile);
// RemoveRestoreLeftovers for the configured local database (a server's database
// is never restored by the program), logged; at the start and before a restore.
void RemoveRestoreLeftoversOfTheDatabase();

// Ends the program after an operation: closes the main window. Tests replace it.
extern std::function<void()> CloseMainWindow;
// The clock of the automatic names (tests fix it).
extern std::function<QDateTime()> MaintenanceClock;

// "Проверить базу данных на ошибки".
void DBCheck(QWidget* owner);
// "Запустить резервное копирование": the service writes UnfinishedBackupName,
// which becomes the backup file (replacing one the user let go) only when the
// service reports a whole backup; otherwise it is removed. A signal that ends
// the program stops the wait for any of the three services (the unfinished
// files go) and the program ends without a further message.
void DBBackup(QWidget* owner, const QString& folder, const QString& typed);
// "Восстановить из резервной копии": the backup file named in fileBox (focused on a
// refusal). The new files a killed restore left beside the database go first.
// The backup is restored into a new file beside the database; only a restore that
// finished, opens and holds this program's tables and metadata replaces the
// database (the old file kept under its _old name), after which the program ends.
// Any failure removes the new file, leaves the database as it was, says why (a
// disk without room is named as such) and lets the program go on.
void DBRestore(QWidget* owner, const QString& file, QWidget* fileBox);
