/*
 * Runs 7-Zip's command-line program to write, list and extract password-protected 7z exchange
 * archives that hold one folder per 32-hex-digit code, each with its "Passport.xml". Every
 * operation goes through run, which starts the process-wide program, answers the password prompt
 * on standard input and gathers the merged output under output and time limits. Any non-zero exit
 * goes to fail, which turns the output into a user message. list parses 7-Zip's technical listing
 * into entries, accepted checks every entry and keeps the wanted ones, and extract names only
 * those files to 7-Zip and then inspects what landed, emptying the destination on any failure.
 */
#include "register/ExchangeArchive.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Shared by every instance: setProgram changes it for all later runs in the process.
QString g_program = QStringLiteral("7zz");
const QString kPassportFile = QStringLiteral("Passport.xml");

// True only for exactly 32 characters, each one 0-9 or A-F, or also a-f when upperOnly is false;
// an empty string fails the size check.
bool isHex32(const QString& s, bool upperOnly)
{
    if (s.size() != 32)
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        const bool upper = u >= u'A' && u <= u'F';
        const bool lower = u >= u'a' && u <= u'f';
        // A lower-case letter passes only when upperOnly is false, so "abcd…" (32 digits) passes
        // for isWanted but not for isCode.
        if (!digit && !upper && !(lower && !upperOnly))
            return false;
    }
    return true;
}

// The kind of an entry from its listed attributes: the Windows letters
// ("D" folder, "L" reparse point) and, when present, the Unix mode's type.
ExchangeArchive::Kind kindOf(const QString& attributes)
{
    // "A -rw-r--r--" splits into the Windows letters "A" and the Unix mode "-rw-r--r--". The 'L'
    // check comes first, so a reparse point is a link whatever its mode says.
    const QStringList parts = attributes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString win = parts.value(0);
    if (win.contains(QLatin1Char('L')))
        return ExchangeArchive::Kind::Link;
    // The mode's first character decides over the 'D' letter. Anything but '-', 'd', 'l', 'b' or
    // 'c' (a fifo's 'p', for example) becomes Other, which accepted refuses.
    if (parts.size() > 1 && !parts[1].isEmpty()) {
        switch (parts[1].at(0).unicode()) {
        case u'-': return ExchangeArchive::Kind::File;
        case u'd': return ExchangeArchive::Kind::Folder;
        case u'l': return ExchangeArchive::Kind::Link;
        case u'b':
        case u'c': return ExchangeArchive::Kind::Device;
        default: return ExchangeArchive::Kind::Other;
        }
    }
    // Without a mode only a 'D' makes a folder; empty attributes give File.
    return win.contains(QLatin1Char('D')) ? ExchangeArchive::Kind::Folder : ExchangeArchive::Kind::File;
}

bool hasControl(const QString& s)
{
    // Catches characters below 0x20, DEL, and the rest of the Unicode control category, such as
    // 0x80–0x9F.
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control; });
}

bool isAbsolute(const QString& path)
{
    // Called on normalized names, so "\\host\x" arrives as "//host/x" and is caught by the leading
    // '/'. Any second character ':' counts, as in "C:x".
    return path.startsWith(QLatin1Char('/')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':'));
}

// The stored name with either separator read as "/".
QString normalized(const QString& raw)
{
    QString p = raw;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Whether the entry is one the import reads: a code's folder or its "Passport.xml".
bool isWanted(const ExchangeArchive::Entry& e)
{
    // One part must be a folder with a hex name; two parts must be a file named exactly
    // "Passport.xml". "CODE/" splits into two parts with Folder kind and is not wanted, and three
    // or more parts never are.
    const QStringList parts = e.path.split(QLatin1Char('/'));
    if (parts.size() == 1)
        return e.kind == ExchangeArchive::Kind::Folder && isHex32(parts[0], false);
    return parts.size() == 2 && e.kind == ExchangeArchive::Kind::File && isHex32(parts[0], false) &&
           parts[1] == kPassportFile;
}

bool lstatIs(const QString& path, mode_t type)
{
    // lstat does not follow links, so a link to a folder or file never matches S_IFDIR or S_IFREG.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

void emptyFolder(const QString& dir)
{
    QDir d(dir);
    // QFileInfo::isDir follows links. Hence the isSymLink test: a link to a folder is removed as a
    // file, and the folder it points to is not emptied.
    for (const QFileInfo& fi : d.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System)) {
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
}

QString tail(const QByteArray& output)
{
    QStringList lines;
    // Keeps only trimmed lines that carry an error or warning marker, and at most the first five
    // of them, for the message.
    for (const QString& l : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && (t.contains(QLatin1String("ERROR")) || t.contains(QLatin1String("Error")) ||
                             t.contains(QLatin1String("WARNING")) || t.contains(QLatin1String("cannot"))))
            lines << t;
    }
    return lines.mid(0, 5).join(QLatin1Char('\n'));
}

} // namespace

ExchangeArchive::ExchangeArchive(QString password)
    : password_(std::move(password))
{
}

ExchangeArchive::ExchangeArchive(QString password, Limits limits)
    : password_(std::move(password)), limits_(limits)
{
}

QString ExchangeArchive::program()
{
    return g_program;
}

void ExchangeArchive::setProgram(const QString& program)
{
    g_program = program;
}

bool ExchangeArchive::isCode(const QString& name)
{
    // Stricter than isWanted, which also reads lower-case folder names.
    return isHex32(name, true);
}

QByteArray ExchangeArchive::run(const QStringList& args, const QString& workDir, bool sendPassword, int* exitCode) const
{
    // The password is sent as one line. A line break inside it would end the answer early and feed
    // the rest to the next prompt.
    if (sendPassword && (password_.contains(QLatin1Char('\n')) || password_.contains(QLatin1Char('\r'))))
        throw ExchangeArchiveError(QStringLiteral("Пароль архива обмена не может содержать перевод строки."));
    QProcess p;
    p.setProgram(program());
    p.setArguments(args);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    // The locale decides how the typed password becomes the key: UTF-8 in, UTF-16 to the key.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    // Merged, so the text that fail searches includes 7-Zip's error stream, and maxOutput bounds
    // both streams together.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(limits_.timeoutMs))
        throw ExchangeArchiveError(
            QStringLiteral("Не удалось запустить программу архивации 7-Zip (%1): %2.\n"
                           "Проверьте, что она установлена (пакет 7zip).")
                .arg(program(), p.errorString()));
    // Answers the password question (asked only when the archive needs it), then
    // closes the input so that any further question ends the run instead of hanging.
    if (sendPassword)
        p.write(password_.toUtf8() + '\n');
    p.closeWriteChannel();

    // The deadline starts once the program has started, so a run may last up to twice timeoutMs
    // plus one 100 ms poll.
    QDeadlineTimer deadline(limits_.timeoutMs);
    QByteArray output;
    for (;;) {
        // Reading after every 100 ms wait keeps the pipe drained, so 7-Zip does not block on a
        // full buffer, and the output size can be checked while it runs.
        const bool finished = p.waitForFinished(100);
        output += p.readAll();
        if (output.size() > limits_.maxOutput) {
            p.kill();
            // Waits up to 5 s to reap the killed process before throwing.
            p.waitForFinished(5000);
            throw ExchangeArchiveError(
                QStringLiteral("Программа архивации 7-Zip выдала слишком много текста; операция прервана."));
        }
        // NotRunning also ends the loop when waitForFinished returns false because the process
        // crashed or failed.
        if (finished || p.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            p.kill();
            p.waitForFinished(5000);
            throw ExchangeArchiveError(
                QStringLiteral("Программа архивации 7-Zip не закончила работу за отведённое время; операция прервана."));
        }
    }
    // Picks up output that arrived between the last poll and the exit; a crash is then reported as
    // exit code -1.
    output += p.readAll();
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return output;
}

void ExchangeArchive::fail(const QString& archiveFile, const QByteArray& output, int exitCode) const
{
    const QString text = QString::fromUtf8(output);
    const QString name = QDir::toNativeSeparators(archiveFile);
    // The wrong password is tested first, then the damage markers, case-insensitively; any other
    // failure shows the exit code and the tail of the output. It always throws.
    if (text.contains(QLatin1String("Wrong password"), Qt::CaseInsensitive))
        throw ExchangeArchiveError(QStringLiteral("Неверный пароль архива обмена \"%1\".").arg(name));
    for (const char* damaged : {"Cannot open the file as", "Is not archive", "Unexpected end", "Headers Error",
                                "Data Error", "CRC Failed", "Unsupported"}) {
        if (text.contains(QLatin1String(damaged), Qt::CaseInsensitive))
            throw ExchangeArchiveError(
                QStringLiteral("Файл \"%1\" не является архивом обмена или повреждён.").arg(name));
    }
    throw ExchangeArchiveError(QStringLiteral("Ошибка программы архивации 7-Zip (код %1) с файлом \"%2\".\n%3")
                                   .arg(exitCode)
                                   .arg(name, tail(output)));
}

void ExchangeArchive::write(const QString& archiveFile, const QString& workDir, const QStringList& codes) const
{
    if (codes.isEmpty())
        throw ExchangeArchiveError(QStringLiteral("Нет паспортов для архива обмена."));
    // A code comes from data: checked before it reaches the command line, where it
    // could otherwise become a switch, a list file or a path outside the work folder.
    for (const QString& code : codes) {
        if (!isCode(code))
            throw ExchangeArchiveError(QStringLiteral("Недопустимое имя папки паспорта \"%1\".").arg(code));
        // Each code must name a real folder directly under workDir; a link to a folder fails the
        // lstat test.
        if (!lstatIs(QDir(workDir).filePath(code), S_IFDIR))
            throw ExchangeArchiveError(QStringLiteral("Папка паспорта \"%1\" не найдена в \"%2\".")
                                           .arg(code, QDir::toNativeSeparators(workDir)));
    }
    const QFileInfo target(archiveFile);
    const QString targetPath = target.absoluteFilePath();
    // 7-Zip adds to an existing archive: a new file is written beside the target
    // and replaces it only when complete.
    QTemporaryDir scratch(target.absolutePath() + QStringLiteral("/.exchange-XXXXXX"));
    // Created beside the target so that the final rename stays on one file system. QTemporaryDir
    // removes itself and any partial archive when the function leaves, including by a throw.
    if (!scratch.isValid())
        throw ExchangeArchiveError(QStringLiteral("Не удалось создать архив обмена \"%1\": %2.")
                                       .arg(QDir::toNativeSeparators(targetPath), scratch.errorString()));
    const QString newFile = scratch.filePath(QStringLiteral("archive.z"));
    // "-mx0" stores without compression, "-ms=off" makes the archive non-solid, and "-mhe=off"
    // leaves the names readable without the password. A bare "-p" makes 7-Zip prompt for the
    // password, which run answers, and "--" ends the switches so that no later argument is read as
    // one.
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx0"), QStringLiteral("-ms=off"),
                     QStringLiteral("-mhe=off"), QStringLiteral("-p"), QStringLiteral("-bd"), QStringLiteral("--"),
                     newFile};
    for (const QString& code : codes)
        args << code + QStringLiteral("/*");
    int exitCode = 0;
    const QByteArray output = run(args, QFileInfo(workDir).absoluteFilePath(), true, &exitCode);
    if (exitCode != 0)
        fail(targetPath, output, exitCode);
    // On POSIX rename replaces an existing target in one step, so archiveFile is either the old
    // archive or the complete new one.
    if (std::rename(QFile::encodeName(newFile).constData(), QFile::encodeName(targetPath).constData()) != 0)
        throw ExchangeArchiveError(QStringLiteral("Не удалось записать архив обмена \"%1\".")
                                       .arg(QDir::toNativeSeparators(targetPath)));
}

QList<ExchangeArchive::Entry> ExchangeArchive::list(const QString& archiveFile) const
{
    const QString path = QFileInfo(archiveFile).absoluteFilePath();
    // Checked first so that a missing file gets a plain message instead of 7-Zip's text.
    if (!QFileInfo(path).isFile())
        throw ExchangeArchiveError(
            QStringLiteral("Файл \"%1\" не найден.").arg(QDir::toNativeSeparators(path)));
    int exitCode = 0;
    // "-slt" prints one "Key = Value" line per property, with a blank line after each entry, below
    // a "----------" separator.
    const QByteArray output = run({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-t7z"),
                                   QStringLiteral("-bd"), QStringLiteral("--"), path},
                                  {}, true, &exitCode);
    if (exitCode != 0)
        fail(path, output, exitCode);

    // Only %1 is filled here; %2 takes the reason when an entry is refused.
    const QString unsafe = QStringLiteral("Архив обмена \"%1\" отклонён: %2.").arg(QDir::toNativeSeparators(path));
    QList<Entry> entries;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    bool inEntries = false;
    Entry* current = nullptr;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!inEntries) {
            // Everything up to the first line that is exactly "----------" describes the archive
            // itself and is skipped.
            inEntries = line == QLatin1String("----------");
            continue;
        }
        if (line.isEmpty()) {
            current = nullptr;
            continue;
        }
        const int eq = line.indexOf(QLatin1String(" = "));
        const QString key = eq < 0 ? QString() : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 3);
        if (key == QLatin1String("Path")) {
            // Tested before the append, so at most maxEntries entries (20000 by default) are ever
            // held.
            if (entries.size() >= limits_.maxEntries)
                throw ExchangeArchiveError(unsafe.arg(QStringLiteral("слишком много элементов")));
            entries.append(Entry{});
            // The pointer is set again after every append, so a reallocation of the list never
            // leaves it pointing at old storage.
            current = &entries.last();
            current->path = value;
        } else if (!current) {
            // Lines after the entries (a warning block) end the listing.
            if (eq < 0)
                break;
        } else if (eq < 0) {
            // A name broken over lines carries a line end.
            throw ExchangeArchiveError(unsafe.arg(QStringLiteral("недопустимый символ в имени")));
        } else if (key == QLatin1String("Size")) {
            // toLongLong gives 0 for an empty or non-numeric value, as for a folder without a
            // size.
            current->size = value.toLongLong();
        } else if (key == QLatin1String("Attributes")) {
            current->attributes = value;
            // A later "Folder" or link line can still override this kind.
            current->kind = kindOf(value);
        } else if (key == QLatin1String("Folder")) {
            if (value == QLatin1String("+"))
                current->kind = Kind::Folder;
        } else if (key == QLatin1String("Encrypted")) {
            current->encrypted = value == QLatin1String("+");
        } else if (key == QLatin1String("Symbolic Link") || key == QLatin1String("Hard Link")) {
            // Any link target makes the entry a link, which accepted refuses.
            if (!value.isEmpty())
                current->kind = Kind::Link;
        }
    }
    return entries;
}

QList<ExchangeArchive::Entry> ExchangeArchive::accepted(const QString& archiveFile) const
{
    // Every entry is checked, including those that will not be extracted: one bad entry refuses
    // the whole archive.
    const QList<Entry> all = list(archiveFile);
    const QString unsafe = QStringLiteral("Архив обмена \"%1\" отклонён: %2.")
                               .arg(QDir::toNativeSeparators(QFileInfo(archiveFile).absoluteFilePath()));
    QList<Entry> out;
    qint64 total = 0;
    for (const Entry& raw : all) {
        // Checked on the raw name, before "\" is read as "/".
        if (hasControl(raw.path))
            throw ExchangeArchiveError(unsafe.arg(QStringLiteral("недопустимый символ в имени")));
        Entry e = raw;
        e.path = normalized(raw.path);
        if (e.path.isEmpty() || isAbsolute(e.path))
            throw ExchangeArchiveError(unsafe.arg(QStringLiteral("абсолютное имя \"%1\"").arg(e.path)));
        // Only a whole ".." part is refused; "a..b" passes.
        if (e.path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            throw ExchangeArchiveError(unsafe.arg(QStringLiteral("имя с \"..\": \"%1\"").arg(e.path)));
        if (e.kind == Kind::Link || e.kind == Kind::Device || e.kind == Kind::Other)
            throw ExchangeArchiveError(unsafe.arg(QStringLiteral("ссылка или устройство \"%1\"").arg(e.path)));
        // The total counts every entry, wanted or not. With the defaults, one entry over 256 MiB,
        // or a sum over 4 GiB, refuses the archive.
        total += e.size;
        if (e.size < 0 || e.size > limits_.maxEntrySize || total > limits_.maxTotalSize)
            throw ExchangeArchiveError(unsafe.arg(QStringLiteral("слишком большой размер")));
        if (isWanted(e))
            out << raw; // kept as stored: 7-Zip matches the stored name
    }
    return out;
}

QStringList ExchangeArchive::extract(const QString& archiveFile, const QString& destDir) const
{
    const QString dest = QFileInfo(destDir).absoluteFilePath();
    QDir d(dest);
    // Requiring an empty folder means that everything found after extraction came from this
    // archive, and emptyFolder removes nothing else.
    if (d.exists() && !d.isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System))
        throw ExchangeArchiveError(
            QStringLiteral("Папка распаковки \"%1\" не пуста.").arg(QDir::toNativeSeparators(dest)));
    const QList<Entry> wanted = accepted(archiveFile);
    QSet<QString> files;
    // "x" keeps the stored paths and "-y" answers yes to 7-Zip's questions. "-spd" turns off
    // wildcard matching, so each name after "--" is matched literally.
    QStringList args{QStringLiteral("x"), QStringLiteral("-t7z"), QStringLiteral("-bd"), QStringLiteral("-y"),
                     QStringLiteral("-spd"), QStringLiteral("-o") + dest, QStringLiteral("--"),
                     QFileInfo(archiveFile).absoluteFilePath()};
    for (const Entry& e : wanted) {
        // Only files are named; 7-Zip creates their folders. files keeps the normalized names for
        // the check below.
        if (e.kind == Kind::File) {
            files.insert(normalized(e.path));
            args << e.path;
        }
    }
    // Returns before creating anything when no wanted file exists.
    if (files.isEmpty())
        return {};
    // mkpath also creates missing parent folders of dest.
    if (!d.mkpath(QStringLiteral(".")))
        throw ExchangeArchiveError(
            QStringLiteral("Не удалось создать папку распаковки \"%1\".").arg(QDir::toNativeSeparators(dest)));

    int exitCode = 0;
    QByteArray output;
    try {
        output = run(args, {}, true, &exitCode);
        if (exitCode != 0)
            fail(archiveFile, output, exitCode);
    } catch (...) {
        emptyFolder(dest);
        throw;
    }

    // Only the expected folders and files may have landed, none of them a link.
    QStringList codes;
    const QString unexpected = QStringLiteral("Архив обмена \"%1\" отклонён: при распаковке появилось \"%2\".");
    for (const QString& name :
         d.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString top = d.filePath(name);
        // A name stored with "\" may arrive as one file: moved into its folder.
        const QString joined = normalized(name);
        // The name "CODE\Passport.xml" may land as one top-level file. When it is wanted and
        // "CODE" does not exist yet, it is moved to "CODE/Passport.xml"; if any step fails, the
        // checks below refuse it.
        if (joined != name && files.contains(joined) && lstatIs(top, S_IFREG)) {
            const QString code = joined.section(QLatin1Char('/'), 0, 0);
            if (!d.exists(code) && d.mkdir(code) &&
                std::rename(QFile::encodeName(top).constData(),
                            QFile::encodeName(d.filePath(joined)).constData()) == 0)
                continue;
        }
        // Each remaining top-level item must be a real folder with a wanted "Passport.xml". It
        // must hold exactly that one entry, and that entry must be a regular file.
        bool ok = lstatIs(top, S_IFDIR) && files.contains(name + QLatin1Char('/') + kPassportFile);
        if (ok) {
            const QStringList inside =
                QDir(top).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
            ok = inside == QStringList{kPassportFile} && lstatIs(QDir(top).filePath(kPassportFile), S_IFREG);
        }
        if (!ok) {
            emptyFolder(dest);
            throw ExchangeArchiveError(unexpected.arg(QDir::toNativeSeparators(QFileInfo(archiveFile).absoluteFilePath()), name));
        }
    }
    // After every check passes, the top-level folders in name order are the codes returned.
    for (const QString& name : d.entryList(QDir::NoDotAndDotDot | QDir::Dirs | QDir::Hidden, QDir::Name))
        codes << name;
    return codes;
}
