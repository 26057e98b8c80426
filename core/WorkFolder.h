#pragma once
// The working folder of the exchange files (the setting TmpDir), resolved in one
// place for the passport export, the exchange archives and the reports, and the
// passport folders written during one archive export.
#include <QString>
#include <QStringList>

// The passport folders (their codes) written since the archive export began.
extern QStringList ExportedFolders;

// The folder a TmpDir value names, without a trailing "/": a relative value
// (a leading "./" dropped) lies in the program's folder, an absolute one is
// taken as it is. The current folder plays no part.
QString ResolveTmpDir(const QString& tmpDir);

// The working folder of an export: the folder TmpDir names when it exists;
// otherwise TmpDir becomes "./Temp" for the rest of the run and the folder
// "Temp" beside the program is created when missing. Throws AppError when that
// folder cannot be made.
QString ExportWorkFolder();

// The work folder of the archive export and import: ExportWorkFolder, the same
// folder the passport editor writes into. Both operations delete what they wrote
// there, so a folder that ClearDir refuses (the program's folder, home, one
// holding the database, the settings or the log) stops them: AppError with the
// reason.
QString ExchangeWorkFolder();

// Removes the passport folders of the codes from workFolder, with what they
// hold; whatever else lies in workFolder (the user's own files) stays. A name
// that is no passport code is never touched.
void RemovePassportFolders(const QString& workFolder, const QStringList& codes);

// Why file may not be written where it is (it lies in one of the passport
// folders of the codes, which are packed and then removed), or empty.
QString PassportFoldersRefusal(const QString& file, const QString& workFolder, const QStringList& codes);

// A new folder of the program's own in workFolder for one archive's contents:
// workFolder/name, or name_2, name_3 ... when that exists already. Throws AppError.
QString NewOwnFolder(const QString& workFolder, const QString& name);

// A passport code: the UUID as 32 upper-case hexadecimal digits.
bool IsPassportCode(const QString& code);

// The passport's own folder in workFolder, empty and ready to be written: the
// code is checked first; an existing folder is emptied (ClearDir), a link in
// its place is removed (never followed) and a real folder made; a missing one
// is created. No window messages are processed meanwhile. Throws AppError.
QString PreparePassportFolder(const QString& workFolder, const QString& code);
