#pragma once
// A message with a list that may be long (the passports of a bulk run): the
// text on top, the lines below it in a scrollable read-only field, so that the
// window never grows taller than the screen. Goes through the dialog seam as a
// message whose text is the text, the line break and the lines joined by it.
#include "Dialogs.h"

namespace ui {

int ListMessageBox(QWidget* parent, const QString& text, const QStringList& lines, const QString& lineBreak,
                   const QString& caption, MsgIcon icon = MsgIcon::Warning);

} // namespace ui
