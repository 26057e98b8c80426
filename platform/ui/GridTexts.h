#pragma once
// The grid's own texts (find dialog), kept in one place.
#include <QString>

namespace ui {

struct GridTexts {
    QString findCaption = QStringLiteral("Поиск");
    QString findText = QStringLiteral("Текст:");
    QString findIn = QStringLiteral("Искать в:");
    QString allColumns = QStringLiteral("Все столбцы");
    QString caseSensitive = QStringLiteral("С учетом регистра");
    QString wholeCell = QStringLiteral("Только ячейка целиком");
    QString backwards = QStringLiteral("Искать назад");
    QString findNext = QStringLiteral("Найти далее");
    QString close = QStringLiteral("Закрыть");
    QString notFound = QStringLiteral("Значение не найдено");
};

// The texts in use; a program may replace them at start-up.
GridTexts& gridTexts();

} // namespace ui
