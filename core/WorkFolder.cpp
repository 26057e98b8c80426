/*
 * Resolves the TmpDir setting to one working folder and manages the passport folders inside it.
 * ExportWorkFolder falls back to a Temp folder beside the program, and ExchangeWorkFolder adds the
 * ClearDirRefusal check before anything there is deleted. Each passport folder is named by a code
 * of 32 upper-case hexadecimal digits, checked before any path is built, so a code cannot carry
 * "/" or ".." out of the work folder. A link found where a passport folder should be is removed as
 * a link and never followed.
 */
#include "WorkFolder.h"

#include "appUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QStringList ExportedFolders;

QString ResolveTmpDir(const QString& tmpDir)
{
    QString value = QDir::fromNativeSeparators(tmpDir.trimmed());
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // A leading "./" loses its dot and the loop below drops the slashes, so "./Temp" and "Temp"
    // both give <program folder>/Temp; ".." is kept, so "../x" becomes a sibling of the program's
    // folder after cleanPath.
    if (value.startsWith(QLatin1Char('.')) && !value.startsWith(QStringLiteral("..")))
        value.remove(0, 1);
    while (value.startsWith(QLatin1Char('/')))
        value.remove(0, 1);
    return QDir::cleanPath(ProgramDir() + QLatin1Char('/') + value);
}

QString ExportWorkFolder()
{
    const QString folder = ResolveTmpDir(TmpDir);
    // An empty TmpDir would resolve to the program's folder itself, which exists, so emptiness is
    // tested separately and treated as unset.
    if (!TmpDir.trimmed().isEmpty() && QFileInfo(folder).isDir())
        return folder;
    // The global setting itself is rewritten, so later calls, and a later SaveConfig, use
    // "./Temp".
    TmpDir = QStringLiteral("./Temp");
    const QString fallback = ResolveTmpDir(TmpDir);
    // mkdir makes only the last level, so the program's folder must already exist.
    if (!QFileInfo(fallback).isDir() && !QDir().mkdir(fallback))
        throw AppError(QStringLiteral("Не удалось создать папку \"%1\"").arg(fallback));
    return fallback;
}

QString ExchangeWorkFolder()
{
    const QString folder = ExportWorkFolder();
    const QString why = ClearDirRefusal(folder);
    if (!why.isEmpty())
        throw AppError(QStringLiteral("Папка обмена \"%1\" (TmpDir) не подходит: %2. "
                                      "Укажите в настройках отдельную папку для временных файлов.")
                           .arg(QDir::toNativeSeparators(folder), why));
    return folder;
}

bool IsPassportCode(const QString& code)
{
    // \A and \z anchor the whole text, so a trailing line feed, lower-case digits or any other
    // length fail.
    static const QRegularExpression re(QStringLiteral("\\A[0-9A-F]{32}\\z"));
    return re.match(code).hasMatch();
}

QString PreparePassportFolder(const QString& workFolder, const QString& code)
{
    if (!IsPassportCode(code))
        throw AppError(QStringLiteral("Недопустимый код паспорта \"%1\"").arg(code));
    const QString folder = workFolder + QLatin1Char('/') + code;
    const QFileInfo info(folder);
    // The link test comes before isDir, which would follow the link: a link to a folder elsewhere
    // is removed, never cleared through.
    if (info.isSymLink()) {
        if (!QFile::remove(folder))
            throw AppError(QStringLiteral("Не удалось удалить ссылку \"%1\"").arg(folder));
    } else if (info.isDir()) {
        // A folder that ClearDir would refuse stops the export here with the reason, instead of
        // ClearDir only logging it and leaving the folder full.
        const QString why = ClearDirRefusal(folder);
        if (!why.isEmpty())
            throw AppError(QStringLiteral("Папка \"%1\" не очищена: %2").arg(folder, why));
        ClearDir(folder);
        return folder;
    } else if (info.exists()) {
        throw AppError(QStringLiteral("\"%1\" не является папкой").arg(folder));
    }
    if (!QDir().mkdir(folder))
        throw AppError(QStringLiteral("Не удалось создать папку \"%1\"").arg(folder));
    return folder;
}

void RemovePassportFolders(const QString& workFolder, const QStringList& codes)
{
    for (const QString& code : codes) {
        // Names that fail the code check are skipped silently, so a list holding stray names
        // cannot reach anything outside the passport folders.
        if (!IsPassportCode(code))
            continue;
        const QString folder = workFolder + QLatin1Char('/') + code;
        const QFileInfo info(folder);
        if (info.isSymLink()) {
            QFile::remove(folder); // the link goes, never what it points at
            continue;
        }
        if (!info.isDir())
            continue;
        ClearDir(folder);
        // rmdir fails quietly when ClearDir refused or left entries behind, and the folder then
        // stays.
        QDir().rmdir(folder);
    }
}

QString PassportFoldersRefusal(const QString& file, const QString& workFolder, const QStringList& codes)
{
    // Both sides are resolved through links, so a target that reaches a passport folder through a
    // link or ".." is still caught; the "/" suffix keeps folder ABC from matching ABCD.
    const QString target = ResolvedPath(file);
    for (const QString& code : codes) {
        const QString folder = ResolvedPath(workFolder + QLatin1Char('/') + code);
        if (target == folder || target.startsWith(folder + QLatin1Char('/')))
            return QStringLiteral("Архив нельзя сохранить в папку \"%1\": это папка паспорта, которую программа "
                                  "удаляет после экспорта. Выберите другую папку.")
                .arg(QDir::toNativeSeparators(folder));
    }
    return QString();
}

QString NewOwnFolder(const QString& workFolder, const QString& name)
{
    QString folder = workFolder + QLatin1Char('/') + name;
    // Example: with "arc" present, the loop tries arc_2, arc_3 … until a name is free. exists
    // follows links, so a dangling link also needs the isSymLink test.
    for (int n = 2; QFileInfo::exists(folder) || QFileInfo(folder).isSymLink(); ++n)
        folder = workFolder + QLatin1Char('/') + name + QStringLiteral("_%1").arg(n);
    if (!QDir().mkdir(folder))
        throw AppError(QStringLiteral("Не удалось создать папку \"%1\"").arg(QDir::toNativeSeparators(folder)));
    return folder;
}
