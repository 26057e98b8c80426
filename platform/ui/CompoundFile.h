#pragma once
// Writes an OLE2 compound file (version 3, 512-byte sectors) whose root storage
// holds the given streams: the container of Excel 97 workbooks.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ui {

QByteArray compoundFile(const QList<QPair<QString, QByteArray>>& streams);

} // namespace ui
