/*
 * Reads a whole regular file into memory under a byte limit and turns every failure into a
 * FileReadError that carries a kind, the path and an English message. ReadWholeFile opens the file
 * without blocking, checks with fstat that it is a regular file no larger than the limit, then
 * reads 64 KiB chunks until end of file, checking the limit again after each one. A local guard
 * closes the descriptor on every way out, the throws included.
 */
#include "FileRead.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

FileReadError::FileReadError(Kind kind, const QString& path, const QString& message)
    : std::runtime_error(message.toStdString())
    , kind_(kind)
    , path_(path)
    , message_(message)
{
}

QByteArray ReadWholeFile(const QString& path, qint64 maxBytes)
{
    using Kind = FileReadError::Kind;
    // Each call throws, so nothing after a failed check runs.
    const auto fail = [&](Kind kind, const QString& reason) {
        throw FileReadError(kind, path, QStringLiteral("Cannot read \"%1\": %2").arg(path, reason));
    };
    if (path.isEmpty())
        fail(Kind::CannotOpen, QStringLiteral("no file name"));
    // Non-blocking, so that a pipe without a writer does not hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once, before any other call can change it.
        const int err = errno;
        fail(Kind::CannotOpen, QString::fromLocal8Bit(std::strerror(err)));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(Kind::ReadFailed, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        fail(Kind::NotAFile, QStringLiteral("not a regular file"));
    if (st.st_size > maxBytes)
        fail(Kind::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    // The size may change while it is read: read up to one byte past the limit.
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read cut short by a signal is retried, not reported.
            if (errno == EINTR)
                continue;
            fail(Kind::ReadFailed, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (n == 0)
            break;
        bytes.append(buf, qsizetype(n));
        // This catches a file that grew after fstat: with a limit of 100 and a file that reached
        // 150 bytes, the first chunk brings the size to 150 and the read stops.
        if (bytes.size() > maxBytes)
            fail(Kind::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    }
    return bytes;
}

} // namespace text
