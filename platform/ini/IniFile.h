#pragma once
// A Windows INI file edited key by key, the way the Windows profile functions do
// it: every call goes to the file, a write reaches the file at once, and a write
// changes only the line of its key. Every other section, key, comment, blank line
// and line end stays as it was, byte for byte. The file is Windows-1251 text.
//
// Reading: section and key names compare without regard to case; blanks around a
// key and its value are dropped, and one pair of matching quotation marks around
// a value too. The first section and the first key of a name count. Lines whose
// first non-blank character is ";" are comments.
#include <QString>
#include <stdexcept>

namespace ini {

// The largest settings file read: far above any real one.
constexpr qint64 MaxIniFileBytes = 16 * 1024 * 1024;

// A write that did not reach the file, or a file that is refused (no regular
// file, or larger than MaxIniFileBytes). what() is the UTF-8 message.
class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return fileName_; }

    // A missing key (or a file that cannot be opened) gives the default; a key
    // that is present with an empty value gives an empty text. A refused file
    // raises IniError.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A missing key, or a value that is not a whole number in the 32-bit range, gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer that is true when it is not 0; not a number gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Changes the key's line; a missing key is added after the last key of its
    // section, a missing section at the end of the file (a missing file is
    // created). Line breaks inside the value are dropped so that a value stays
    // one line. Throws IniError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Written as 1 or 0.
    void writeBool(const QString& section, const QString& key, bool value);

private:
    QString fileName_;
};

// A key of INI text held in memory (a downloaded file, say), read by the same
// rules as IniFile::readString. The text is Windows-1251, or UTF-8 when the
// bytes begin with its byte-order mark.
QString ReadIniString(const QByteArray& content, const QString& section, const QString& key,
                      const QString& defaultValue);

} // namespace ini
