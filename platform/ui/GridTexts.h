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
    // A typed value the column's field does not take: the value, the column's
    // title, what the column takes.
    QString badValue = QStringLiteral("Значение \"%1\" недопустимо в столбце \"%2\": требуется %3.");
    QString columnNumber = QStringLiteral("графа %1");
    QString integerValue = QStringLiteral("целое число");
    QString numberValue = QStringLiteral("число");
    QString dateValue = QStringLiteral("дата в виде ДД.ММ.ГГГГ");
    QString dateTimeValue = QStringLiteral("дата и время");
    QString timeValue = QStringLiteral("время");
    QString otherValue = QStringLiteral("значение другого вида");
    QString outOfRange = QStringLiteral("Значение \"%1\" слишком велико для столбца \"%2\".");
};

// The title of a column as a user reads it in a message: its levels joined with
// " / ", a trailing printed column number as "графа N" ("Всего|Факт| 4" ->
// "Всего / Факт (графа 4)"); the field name when the column has no title.
QString readableTitle(const QString& title, const QString& field);

// A plain decimal number ("-12.5", "0,25") with the program's decimal comma,
// whatever the system locale; any other text as it is.
QString localeNumberText(const QString& text);

// The texts in use; a program may replace them at start-up.
GridTexts& gridTexts();

} // namespace ui
