#pragma once
// The exchange archive: a password-protected 7z file holding one folder per passport
// (named by the passport's code, 32 hexadecimal digits) with its "Passport.xml".
// Written, listed and extracted by 7-Zip's command-line program, started directly
// (never through a shell); the password goes to its standard input, never onto a
// command line. Entry names are untrusted: an archive with an absolute name, "..",
// a control character, a link or device, too many entries or too large a size is
// refused as a whole, and only the expected entries are ever extracted.
#include "core/appUtil.h"

#include <QList>
#include <QString>
#include <QStringList>

// Any failure of the archive layer, with a message for the user.
class ExchangeArchiveError : public AppError {
public:
    using AppError::AppError;
};

class ExchangeArchive {
public:
    enum class Kind { File, Folder, Link, Device, Other };

    struct Entry {
        QString path; // as stored, "\" read as "/"
        qint64 size = 0;
        QString attributes; // as listed, e.g. "A -rw-r--r--"
        Kind kind = Kind::File;
        bool encrypted = false;
    };

    // Bounds of one run and of what an archive may hold.
    struct Limits {
        int timeoutMs = 10 * 60 * 1000;
        qint64 maxOutput = 16 * 1024 * 1024;
        int maxEntries = 20000;
        qint64 maxEntrySize = 256LL * 1024 * 1024;
        qint64 maxTotalSize = 4LL * 1024 * 1024 * 1024;
    };

    explicit ExchangeArchive(QString password);
    ExchangeArchive(QString password, Limits limits);

    // The program run; "7zz" by default (a test points it elsewhere).
    static QString program();
    static void setProgram(const QString& program);

    // A passport's code as written: exactly 32 upper-case hexadecimal digits.
    static bool isCode(const QString& name);

    // Packs workDir/CODE/* for each code into a new archive that replaces
    // archiveFile once it is complete. Every code is checked before 7-Zip runs.
    void write(const QString& archiveFile, const QString& workDir, const QStringList& codes) const;

    // Every entry of the archive as 7-Zip lists it, unchecked.
    QList<Entry> list(const QString& archiveFile) const;

    // The entries to extract ("CODE" folders and "CODE/Passport.xml" files; others
    // are left alone); throws when any entry makes the archive unsafe.
    QList<Entry> accepted(const QString& archiveFile) const;

    // Extracts the accepted files into destDir (which must be empty or missing) and
    // checks that nothing else landed there. The codes of the extracted folders, in
    // name order. On failure destDir is left empty.
    QStringList extract(const QString& archiveFile, const QString& destDir) const;

private:
    QByteArray run(const QStringList& args, const QString& workDir, bool sendPassword, int* exitCode) const;
    [[noreturn]] void fail(const QString& archiveFile, const QByteArray& output, int exitCode) const;

    QString password_;
    Limits limits_;
};
