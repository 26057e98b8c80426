/*
 * Checks the single-byte Cyrillic code page conversion in both directions through the free
 * functions toCp1251 and fromCp1251. A table of known pairs is checked one character at a time,
 * the whole 0–255 byte range is decoded and encoded back, and characters outside the code page
 * become one '?' per code point. A mixed string also round-trips at one byte per character. The
 * tests share no state.
 */
#include "platform/text/Cp1251.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

struct Pair {
    char16_t ch;
    unsigned char byte;
};

// Characters spread over the code page: ASCII, both Cyrillic halves, the
// letters placed apart (Ё, ё, Ґ, Ї), punctuation and symbols of the upper half.
const Pair KnownPairs[] = {
    {u'A', 0x41},    {u'~', 0x7E},    {u'\x7F', 0x7F}, {u'А', 0xC0},    {u'Я', 0xDF},
    {u'а', 0xE0},    {u'я', 0xFF},    {u'Ё', 0xA8},    {u'ё', 0xB8},    {u'Ґ', 0xA5},
    {u'ї', 0xBF},    {u'Ђ', 0x80},    {u'џ', 0x9F},    {u'№', 0xB9},    {u'€', 0x88},
    {u'«', 0xAB},    {u'»', 0xBB},    {u'—', 0x97},    {u'–', 0x96},    {u'\u00A0', 0xA0},
    {u'…', 0x85},    {u'™', 0x99},    {u'§', 0xA7},    {u'\u00AD', 0xAD},
};

TEST(Cp1251, KnownCharactersInBothDirections)
{
    for (const Pair& p : KnownPairs) {
        const QString s(QChar(p.ch));
        const QByteArray b(1, char(p.byte));
        EXPECT_EQ(text::toCp1251(s), b) << "U+" << std::hex << int(p.ch);
        EXPECT_EQ(text::fromCp1251(b), s) << "byte " << std::hex << int(p.byte);
    }
}

TEST(Cp1251, EveryByteDecodesToItsOwnCharacterAndBack)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString decoded = text::fromCp1251(all);
    ASSERT_EQ(decoded.size(), 256);
    // A size of 256 together with 256 distinct QChars proves that decoding is one-to-one over all
    // bytes, so re-encoding must give the same bytes back.
    EXPECT_EQ(QSet<QChar>(decoded.begin(), decoded.end()).size(), 256);
    EXPECT_EQ(text::toCp1251(decoded), all);
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(text::toCp1251(u"Grüße"), QByteArray("Gr??e"));
    EXPECT_EQ(text::toCp1251(u"a\U0001F600b"), QByteArray("a?b")); // a surrogate pair is one character
    EXPECT_EQ(text::toCp1251(QString(QChar(0xD800)) + QStringLiteral("x")), QByteArray("?x")); // a lone surrogate
    EXPECT_EQ(text::toCp1251(u"中"), QByteArray("?"));
}

TEST(Cp1251, MixedTextSurvivesARoundTrip)
{
    const QString s = QStringLiteral("Путь: C:\\Данные\\ООО «Ромашка» № 5 — ёлка\r\n\t");
    const QByteArray b = text::toCp1251(s);
    // Every character of s lies in the code page and in the Basic Multilingual Plane, so each
    // UTF-16 unit becomes exactly one byte and the two sizes match.
    EXPECT_EQ(b.size(), s.size());
    EXPECT_EQ(text::fromCp1251(b), s);
    EXPECT_TRUE(text::fromCp1251(QByteArray()).isEmpty());
    EXPECT_TRUE(text::toCp1251(QString()).isEmpty());
}

} // namespace
