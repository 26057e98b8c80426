#pragma once
// A message with a list that may be long (the passports of a bulk run): the text,
// then the lines joined by lineBreak, as one message; a text taller than the
// screen allows is shown scrolling by the message box.
#include "Dialogs.h"

namespace ui {

int ListMessageBox(QWidget* parent, const QString& text, const QStringList& lines, const QString& lineBreak,
                   const QString& caption, MsgIcon icon = MsgIcon::Warning);

} // namespace ui
