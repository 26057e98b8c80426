/*
 * Reads and edits INI text held as a list of raw lines with their line ends, so a write changes
 * one line and writes every other byte back unchanged. Document splits the file or in-memory bytes
 * into lines and parses each line only when a lookup needs it. Each IniFile method builds a fresh
 * Document. A read therefore sees the file as it is now, and a write reloads, edits and saves the
 * whole file through QSaveFile. Names compare without regard to case and the first match wins.
 */
#include "platform/ini/IniFile.h"

#include "platform/text/Cp1251.h"
#include "platform/text/FileRead.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

#include <limits>
#include <optional>

namespace ini {

IniError::IniError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

namespace {

// One line of the file: its bytes without the line end, and the line end as found.
struct Line {
    QByteArray bytes;
    // Keeping the line end as found lets bytes() rebuild the file exactly.
    QByteArray eol; // "\r\n", "\n", or empty for a last line without one
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed and unquoted
};

// Blank and ";" lines are Other. A line starting with "[" is a section even without "]", so
// "[Main" gives "Main". Otherwise the first "=" splits name and value: "Path = 'a=b'" gives Path
// and a=b. A line without "=" is Other.
Parsed parse(const QByteArray& bytes, bool utf8 = false)
{
    Parsed p;
    const QString line = (utf8 ? QString::fromUtf8(bytes) : text::fromCp1251(bytes)).trimmed();
    if (line.isEmpty() || line.startsWith(u';'))
        return p;
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        p.kind = Kind::Section;
        // mid takes a length: for "[Main]" close is 5, and mid(1, 4) gives "Main".
        p.name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
        return p;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return p;
    p.kind = Kind::Key;
    p.name = line.left(eq).trimmed();
    p.value = line.mid(eq + 1).trimmed();
    // At least two characters are required, so a lone quote stays; mismatched quotes such as 'x"
    // are kept too.
    if (p.value.size() >= 2) {
        const QChar first = p.value.front();
        if ((first == u'"' || first == u'\'') && p.value.back() == first)
            p.value = p.value.mid(1, p.value.size() - 2);
    }
    return p;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

class Document {
public:
    // A file that cannot be opened is empty; one that is no regular file or is
    // larger than any settings file is refused (a write would replace it).
    explicit Document(const QString& fileName)
    {
        try {
            load(text::ReadWholeFile(fileName, MaxIniFileBytes));
        } catch (const text::FileReadError& e) {
            // A file that cannot be opened reads as empty, so reads give defaults and a write
            // creates it; any other read failure becomes IniError.
            if (e.kind() != text::FileReadError::Kind::CannotOpen)
                throw IniError(e.message());
        }
    }

    // Text held in memory: Windows-1251, or UTF-8 when its byte-order mark leads.
    static Document fromBytes(const QByteArray& content)
    {
        Document doc;
        // The UTF-8 byte-order mark is dropped before splitting; a Document read from a file keeps
        // utf8 false.
        if (content.startsWith("\xEF\xBB\xBF")) {
            doc.utf8 = true;
            doc.load(content.mid(3));
        } else {
            doc.load(content);
        }
        return doc;
    }

    void load(const QByteArray& all)
    {
        qsizetype start = 0;
        while (start < all.size()) {
            // Lines are split at LF, with a CR just before it moved into eol: "a\r\nb" gives ("a",
            // CR LF) and ("b", empty). A trailing LF adds no empty last line because the loop
            // stops at the end.
            const qsizetype nl = all.indexOf('\n', start);
            Line line;
            if (nl < 0) {
                line.bytes = all.mid(start);
                start = all.size();
            } else {
                qsizetype end = nl;
                // end > start keeps the CR check inside the current line, so an empty line never
                // looks at the previous line's byte.
                if (end > start && all[end - 1] == '\r')
                    --end;
                line.bytes = all.mid(start, end - start);
                line.eol = all.mid(end, nl + 1 - end);
                start = nl + 1;
            }
            lines.append(line);
        }
    }

    // The line end of new lines: the first one found in the file, else CR LF.
    QByteArray eolStyle() const
    {
        for (const Line& l : lines)
            if (!l.eol.isEmpty())
                return l.eol;
        return QByteArrayLiteral("\r\n");
    }

    // Index of the first header of the section, or -1.
    qsizetype findSection(const QString& section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Parsed p = parse(lines[i].bytes, utf8);
            if (p.kind == Kind::Section && sameName(p.name, section))
                return i;
        }
        return -1;
    }

    std::optional<QString> value(const QString& section, const QString& key) const
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return std::nullopt;
        // Only the first section of the name is searched, up to the next header; keys before any
        // header are never found.
        for (qsizetype i = header + 1; i < lines.size(); ++i) {
            const Parsed p = parse(lines[i].bytes, utf8);
            if (p.kind == Kind::Section)
                break;
            if (p.kind == Kind::Key && sameName(p.name, key))
                return p.value;
        }
        return std::nullopt;
    }

    void set(const QString& section, const QString& key, const QString& value)
    {
        const QByteArray eol = eolStyle();
        const QByteArray newLine = text::toCp1251(key) + '=' + text::toCp1251(value);
        const qsizetype header = findSection(section);
        if (header < 0) {
            // A last line without a line end gets one, so the new header does not join it.
            if (!lines.isEmpty() && lines.last().eol.isEmpty())
                lines.last().eol = eol;
            lines.append({'[' + text::toCp1251(section) + ']', eol});
            lines.append({newLine, eol});
            return;
        }
        // insertAfter follows the last key line. With the header at 3, keys at 4 and 5, a blank at
        // 6 and the next header at 7, the new key goes in at 6, ahead of the blank.
        qsizetype insertAfter = header;
        for (qsizetype i = header + 1; i < lines.size(); ++i) {
            const Parsed p = parse(lines[i].bytes);
            if (p.kind == Kind::Section)
                break;
            if (p.kind != Kind::Key)
                continue;
            if (sameName(p.name, key)) {
                // Keep everything up to the equals sign as it was.
                Line& l = lines[i];
                // Only the text after the first "=" is replaced, so the key's original spelling
                // and the blanks before "=" stay.
                l.bytes = l.bytes.left(l.bytes.indexOf('=') + 1) + text::toCp1251(value);
                return;
            }
            insertAfter = i;
        }
        // A key on the file's last line may lack a line end; it gets one before the new line
        // follows it.
        if (lines[insertAfter].eol.isEmpty())
            lines[insertAfter].eol = eol;
        lines.insert(insertAfter + 1, {newLine, eol});
    }

    QByteArray bytes() const
    {
        QByteArray all;
        for (const Line& l : lines)
            all += l.bytes + l.eol;
        return all;
    }

    QList<Line> lines;
    bool utf8 = false;

private:
    Document() = default;
};

QString oneLine(QString s)
{
    // Removing CR and LF keeps section, key and value on one line, so a write cannot add lines of
    // its own.
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

std::optional<int> toInteger(const QString& s)
{
    bool ok = false;
    // The value is read as 64-bit first so the range can be checked: "3000000000" parses but lies
    // above the int range and gives nullopt.
    const qlonglong v = s.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

} // namespace

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    // The file is read again on every call; nothing is cached between calls.
    return Document(fileName_).value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto v = Document(fileName_).value(section, key);
    if (!v)
        return defaultValue;
    return toInteger(*v).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default passes as 1 or 0; "2" reads as true, and "yes" is no number and gives the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QString ReadIniString(const QByteArray& content, const QString& section, const QString& key,
                      const QString& defaultValue)
{
    return Document::fromBytes(content).value(section, key).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Document doc(fileName_);
    doc.set(oneLine(section), oneLine(key), oneLine(value));
    QSaveFile out(fileName_);
    // With the fallback, QSaveFile writes straight into the file when it cannot make a temporary
    // file beside it.
    out.setDirectWriteFallback(true);
    const QByteArray all = doc.bytes();
    // Every byte must have reached the file before it replaces the old one (a
    // full disk or a size limit shows only when the buffer goes out).
    if (!out.open(QIODevice::WriteOnly) || out.write(all) != all.size() || !out.flush()
        || out.error() != QFileDevice::NoError || !out.commit())
        throw IniError(QStringLiteral("Unable to write to %1").arg(fileName_));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace ini
