#pragma once
// What the program tells the user is Russian: a text that carries an engine's or
// a library's English words has a Latin letter in it.
#include <QString>
#include <QStringList>

#include <algorithm>

namespace testing_support {

inline bool hasLatinLetters(const QString& text)
{
    for (QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    return false;
}

// Some line has a Latin letter: the engine's own words, which go to the log.
inline bool anyHasLatinLetters(const QStringList& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return hasLatinLetters(l); });
}

} // namespace testing_support
