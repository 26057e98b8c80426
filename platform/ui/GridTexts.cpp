#include "GridTexts.h"

namespace ui {

GridTexts& gridTexts()
{
    static GridTexts texts;
    return texts;
}

} // namespace ui
