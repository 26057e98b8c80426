#pragma once
// Windows-1251, the program's 8-bit code page: the settings file, the log and
// the database's default character set use it. Qt has no codec for it that we
// can rely on, so the table lives here.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace text {

// The byte used for a character that Windows-1251 cannot hold.
constexpr char Cp1251Replacement = '?';

// Decodes Windows-1251 bytes. Every byte has a character (0x98, unassigned in
// the code page, becomes U+0098 so that any byte string survives a round trip).
QString fromCp1251(QByteArrayView bytes);

// Encodes text as Windows-1251; each character (code point) outside the code
// page becomes one Cp1251Replacement.
QByteArray toCp1251(QStringView text);

} // namespace text
