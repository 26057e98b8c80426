#pragma once
// The database tab's three operations: check, backup and restore through the
// database services, each line of the service shown in a result window. Every
// check and backup that has begun ends the program: the restart box, then the
// main window closes; so does a restore that replaced the database. The
// restore's refusals and failures (no backup file, a server database, the
// database file itself as the source, a file that is no whole backup, a
// database file that cannot be put aside) leave the database as it was and the
// program running.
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

// Ends the program after an operation: closes the main window. Tests replace it.
extern std::function<void()> CloseMainWindow;
// The clock of the automatic names (tests fix it).
extern std::function<QDateTime()> MaintenanceClock;

// "Проверить базу данных на ошибки".
void DBCheck(QWidget* owner);
// "Запустить резервное копирование".
void DBBackup(QWidget* owner, const QString& folder, const QString& typed);
// "Восстановить из резервной копии": the backup file named in fileBox (focused on a
// refusal). The backup is restored into a new file beside the database; only a
// restore that finished and opens replaces the database (the old file kept under
// its _old name), after which the program ends. Any failure leaves the database
// as it was, says why and lets the program go on.
void DBRestore(QWidget* owner, const QString& file, QWidget* fileBox);
