#pragma once
// What the program tells the user is Russian: a text that carries an engine's or
// a library's English words has a Latin letter in it.
#include <QString>

namespace testing_support {

inline bool hasLatinLetters(const QString& text)
{
    for (QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    return false;
}

} // namespace testing_support
