#pragma once
// Reading a file whole, bounded: the one way the program takes a file into
// memory at once (settings, dictionary data, exchange files). Only a regular
// file is read, and never more than the limit allows, so a device ("/dev/zero"),
// a pipe or a folder named by mistake is refused at once instead of being read
// for ever.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace text {

class FileReadError : public std::runtime_error {
public:
    enum class Kind {
        CannotOpen, // missing or not readable
        NotAFile,   // a device, a pipe, a socket or a folder
        TooLarge,   // more bytes than the limit
        ReadFailed, // an error while reading
    };
    FileReadError(Kind kind, const QString& path, const QString& message);
    Kind kind() const { return kind_; }
    QString path() const { return path_; }
    QString message() const { return message_; } // English, with the path and the reason

private:
    Kind kind_;
    QString path_;
    QString message_;
};

// The bytes of the regular file at path, at most maxBytes of them; FileReadError
// otherwise (opening does not wait on a pipe).
QByteArray ReadWholeFile(const QString& path, qint64 maxBytes);

} // namespace text
