/*
 * Turns the bytes of a passport exchange file into an XML document and reads its cells and
 * user-added rows back out. Loading checks the size, decodes by the declared encoding, rewrites
 * quote entities to lower case, parses under read limits and checks the root name. Every refusal
 * is a PassportFileError with one common prefix; once the size check has passed, a failure leaves
 * the document with an emptied root. The readers take the PASSPORT root, index its POK and TABLE
 * lists by ID, and resolve each CELL of POK_VAL against those indexes.
 */
#include "PassportXmlReader.h"

#include "platform/text/FileRead.h"

#include "platform/text/Cp1251.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

// The common prefix of every refusal message raised here.
const QString kRefused = QStringLiteral("Файл обмена не прочитан: ");

// "&quot;" in any letter case becomes "&quot;"; character data and comments
// are left as they are.
QString normaliseQuoteEntity(const QString& text)
{
    // Most files have none but the lower-case form: they stay as they are.
    bool otherCase = false;
    // The first pass only looks for an "&" followed by "quot;" written in some case other than
    // lower case. It stops at the first one found; if there is none, the text is returned as it
    // came.
    for (qsizetype at = text.indexOf(u'&'); at >= 0 && !otherCase; at = text.indexOf(u'&', at + 1)) {
        // Near the end of the text, mid yields fewer than five characters, which never equal
        // "quot;", so a trailing "&" is harmless.
        const QStringView entity = QStringView(text).mid(at + 1, 5);
        otherCase = entity.compare(u"quot;", Qt::CaseInsensitive) == 0 && entity != u"quot;";
    }
    if (!otherCase)
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == u'<') {
            // Copies a whole CDATA section or comment as it is, up to and including its closing
            // marker, or to the end of the text if it is unclosed, so an entity inside one is not
            // rewritten.
            const auto skipTo = [&](QLatin1StringView open, QLatin1StringView close) {
                if (!QStringView(text).mid(i).startsWith(open))
                    return false;
                qsizetype end = text.indexOf(close, i + open.size());
                end = end < 0 ? n : end + close.size();
                out += QStringView(text).mid(i, end - i);
                i = end;
                return true;
            };
            // Only a copied section skips ahead; any other "<" falls through and is copied as one
            // character.
            if (skipTo(QLatin1StringView("<![CDATA["), QLatin1StringView("]]>"))
                || skipTo(QLatin1StringView("<!--"), QLatin1StringView("-->")))
                continue;
        } else if (c == u'&' && QStringView(text).mid(i + 1, 5).compare(u"quot;", Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("&quot;");
            // 6 is the "&" plus the five characters of "quot;".
            i += 6;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool isCp1251(const QString& encoding)
{
    QString key = encoding.toLower();
    // With everything but lower-case letters and digits removed, "Windows-1251", "CP_1251" and
    // "x-cp1251" all match one of the four keys.
    key.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    return key == u"windows1251" || key == u"cp1251" || key == u"win1251" || key == u"xcp1251";
}

QString decode(const QByteArray& bytes)
{
    const QString encoding = xml::Document::detectEncoding(bytes);
    // This family goes through the dedicated converter whether or not QStringDecoder knows the
    // name.
    if (isCp1251(encoding))
        return text::fromCp1251(bytes);
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!decoder.isValid())
        throw PassportFileError(kRefused + QStringLiteral("неизвестная кодировка \"%1\"").arg(encoding));
    const QString text = decoder.decode(bytes);
    // Bytes that are invalid in the declared encoding refuse the file instead of being replaced.
    if (decoder.hasError())
        throw PassportFileError(kRefused + QStringLiteral("текст не в кодировке %1").arg(encoding));
    return text;
}

bool toInt(const QString& text, int& value)
{
    bool ok = false;
    // Whitespace around the number is allowed; on failure value is 0 and false is returned.
    value = text.trimmed().toInt(&ok);
    return ok;
}

QString childText(const xml::Node* parent, const char* name)
{
    // A null parent and a missing child both give an empty string, the same as an empty element.
    const xml::Node* child = parent ? parent->firstElement(QLatin1String(name)) : nullptr;
    return child ? child->text() : QString();
}

struct NamedOrder {
    QString name;
    int ord = 0;
};

// The POK or TABLE elements of a list by ID, the first of an ID winning.
QHash<QString, NamedOrder> indexById(const xml::Node* list, const char* element, const char* nameChild)
{
    QHash<QString, NamedOrder> index;
    if (!list)
        return index;
    for (const xml::Node* e : list->elements()) {
        if (e->name() != QLatin1String(element))
            continue;
        const QString id = childText(e, "ID");
        const QString ord = childText(e, "ORD");
        int idValue = 0, ordValue = 0;
        // Every element is checked, including repeats of an ID already indexed, so a bad ID or ORD
        // anywhere in the list refuses the whole file.
        if (!toInt(id, idValue))
            throw PassportFileError(kRefused + QStringLiteral("%1 с недопустимым ID \"%2\"").arg(QLatin1String(element), id));
        if (!toInt(ord, ordValue))
            throw PassportFileError(
                kRefused + QStringLiteral("%1 %2 с недопустимым ORD \"%3\"").arg(QLatin1String(element), id, ord));
        if (!index.contains(id))
            index.insert(id, {childText(e, nameChild), ordValue});
    }
    return index;
}

} // namespace

void LoadPassportXml(xml::Document& doc, const QByteArray& bytes, qint64 maxBytes)
{
    // Refused before decoding, with the document left untouched.
    if (bytes.size() > maxBytes)
        throw PassportFileError(kRefused + QStringLiteral("файл больше %1 байт").arg(maxBytes));
    // Cleared before the load, so a failed load never leaves the previous content in place.
    doc.resetRoot(QString());
    doc.setReadLimits({4, maxBytes, true});
    try {
        doc.loadFromString(normaliseQuoteEntity(decode(bytes)));
    } catch (const xml::Error& e) {
        doc.resetRoot(QString());
        throw PassportFileError(kRefused + e.message());
    }
    // A well-formed file with another root is refused too, and its root is cleared.
    if (doc.root()->name() != QLatin1String("PASSPORT")) {
        const QString name = doc.root()->name();
        doc.resetRoot(QString());
        throw PassportFileError(kRefused + QStringLiteral("корневой элемент \"%1\" вместо PASSPORT").arg(name));
    }
}

void LoadPassportXmlFile(xml::Document& doc, const QString& path, qint64 maxBytes)
{
    QByteArray bytes;
    try {
        bytes = text::ReadWholeFile(path, maxBytes);
    } catch (const text::FileReadError& e) {
        using Kind = text::FileReadError::Kind;
        // Only CannotOpen and TooLarge get messages of their own; NotAFile and ReadFailed take the
        // general FileReadRefusal text.
        switch (e.kind()) {
        case Kind::CannotOpen:
            throw PassportFileError(kRefused + QStringLiteral("нет доступа к \"%1\"").arg(path));
        case Kind::TooLarge:
            throw PassportFileError(kRefused + QStringLiteral("файл больше %1 байт").arg(maxBytes));
        case Kind::NotAFile:
        case Kind::ReadFailed:
            break;
        }
        throw PassportFileError(kRefused + FileReadRefusal(e));
    }
    LoadPassportXml(doc, bytes, maxBytes);
}

QString ImportedCellValue(const QString& value, const QString& type)
{
    // A type "2" value that matches PointDecimal3Regex gets its first point turned into a comma; a
    // type "3" value that fails DateRegex becomes empty; any other value passes through unchanged.
    if (type == QLatin1String("2") && MatchesPattern(PointDecimal3Regex, value)) {
        QString v = value;
        v.replace(v.indexOf(u'.'), 1, u',');
        return v;
    }
    if (type == QLatin1String("3") && !MatchesPattern(DateRegex, value))
        return {};
    return value;
}

QList<ImportedCell> ReadPassportCells(const xml::Node* root)
{
    if (!root || root->name() != QLatin1String("PASSPORT"))
        throw PassportFileError(kRefused + QStringLiteral("нет элемента PASSPORT"));
    const QHash<QString, NamedOrder> poks =
        indexById(root->firstElement(QStringLiteral("ADDIT_POK")), "POK", "POK_NAME");
    const QHash<QString, NamedOrder> tables =
        indexById(root->firstElement(QStringLiteral("TABLE_EX")), "TABLE", "TABLE_NAME");

    QList<ImportedCell> cells;
    const xml::Node* list = root->firstElement(QStringLiteral("POK_VAL"));
    if (!list)
        return cells;
    for (const xml::Node* e : list->elements()) {
        if (e->name() != QLatin1String("CELL"))
            continue;
        const QString val = childText(e, "VAL");
        // A cell with an empty VAL is skipped entirely, whatever its other children hold.
        if (val.isEmpty())
            continue;
        ImportedCell cell;
        cell.Value = ImportedCellValue(val, childText(e, "TYPE"));
        const QString version = childText(e, "CELL_VERSION");
        // A missing or empty version reads as 0, and a non-numeric or negative one as -1, so the
        // two cases stay apart.
        if (version.isEmpty())
            cell.CellVersion = 0;
        else if (!toInt(version, cell.CellVersion) || cell.CellVersion < 0)
            cell.CellVersion = -1;
        const QString additPok = childText(e, "ADDIT_POK");
        // "0" means no added row. A missing child gives "" and an unknown ID is not found, so both
        // look up a default NamedOrder: an empty name and ord 0.
        if (additPok != QLatin1String("0")) {
            const NamedOrder pok = poks.value(additPok);
            cell.AdditPokName = pok.name;
            cell.AdditOrd = pok.ord;
        }
        const QString tableEx = childText(e, "TABLE_EX");
        if (tableEx != QLatin1String("0")) {
            const NamedOrder table = tables.value(tableEx);
            cell.TableName = table.name;
            cell.TableOrd = table.ord;
        }
        cells << cell;
    }
    return cells;
}

QList<ImportedAddedRow> ReadPassportAddedRows(const xml::Node* root)
{
    if (!root || root->name() != QLatin1String("PASSPORT"))
        throw PassportFileError(kRefused + QStringLiteral("нет элемента PASSPORT"));
    const xml::Node* list = root->firstElement(QStringLiteral("ADDIT_POK"));
    // The same checks of ID and ORD as for the cells.
    const QHash<QString, NamedOrder> poks = indexById(list, "POK", "POK_NAME");
    QList<ImportedAddedRow> rows;
    if (!list)
        return rows;
    QSet<QString> seen;
    for (const xml::Node* e : list->elements()) {
        if (e->name() != QLatin1String("POK"))
            continue;
        const QString id = childText(e, "ID");
        // Only the first POK of an ID is read; its name and ORD in the index come from that same
        // first element.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        ImportedAddedRow row;
        // A POK whose POK_VERSION is not an integer is skipped, but its ID stays in seen, so a
        // later POK with the same ID is not taken in its place.
        if (!toInt(childText(e, "POK_VERSION"), row.PokVersion))
            continue;
        const NamedOrder named = poks.value(id);
        row.Ord = named.ord;
        row.Name = named.name;
        rows << row;
    }
    return rows;
}
