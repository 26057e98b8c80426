/*
 * Lays out the S10 frame with two value columns: POK_VAL_N takes two fraction digits and POK_VAL_S
 * takes one. Keys are filtered to numbers while typing. Tab or Enter on the last column of the
 * last row moves focus to the TS10_2Frame that shares this frame's parent, and the same key is
 * sent again to that grid.
 */
#include "S10_1FrameUnit.h"

#include "S10_2FrameUnit.h"

#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

TS10_1Frame::TS10_1Frame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    SectionLayout layout;
    layout.Columns = {FixedColumn(), NameColumn(200, true, true), NumRowColumn(),
                      ValueColumn(QStringLiteral("POK_VAL_N")), ValueColumn(QStringLiteral("POK_VAL_S"))};
    layout.MetaSection = QStringLiteral("S10");
    layout.MetaTable = MetaTable;
    layout.InfoNote = QStringLiteral("Внимание! В контестной справке(F1) имеются комментарии по заполнению данного раздела");
    layout.Rules = {
        ValueRule{.Field = QStringLiteral("POK_VAL_N"), .Pattern = &Decimal2Regex, .Message = Decimal2FormatMsg},
        ValueRule{.Field = QStringLiteral("POK_VAL_S"), .Pattern = &Decimal1Regex, .Message = Decimal1FormatMsg},
    };
    layout.Keys = KeyFilter::Number;
    SetUpAddedRows(layout, AddedRowPolicy{});
}

void TS10_1Frame::DataGridKeyDown(QKeyEvent* event, bool& swallow)
{
    const int key = event->key();
    // Only printable text typed without Ctrl or Alt is filtered, so control characters and
    // shortcut chords still reach the handling below.
    if (event->type() == QEvent::KeyPress && !event->text().isEmpty() && event->text().at(0).category() != QChar::Other_Control
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !KeyFilterAccepts(KeyFilter::Number, event->text())) {
        swallow = true; // only digits, "," and "." are typed
        return;
    }
    if (QAction* a = OwnShortcut(event)) {
        a->trigger();
        swallow = true;
        return;
    }
    const bool leaveKey = key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Any other key or position returns with swallow untouched, so the grid handles the key in its
    // usual way.
    if (!leaveKey || !Query->active() || Query->isEmpty() || Query->recNo() + 1 != Query->recordCount()
        || DataGrid->selectedColumn() != DataGrid->columnCount() - 1)
        return;
    // The suppliers grid placed after this frame on the tab.
    QWidget* page = parentWidget();
    TS10_2Frame* next = nullptr;
    if (page)
        for (QObject* o : page->children())
            if (auto* f = qobject_cast<TS10_2Frame*>(o)) {
                next = f;
                break;
            }
    // Without a sibling suppliers frame, the base class decides what a leaving key does.
    if (!next) {
        TAddedRowListFrame::DataGridKeyDown(event, swallow);
        return;
    }
    swallow = true;
    next->DataGrid->setFocus(Qt::TabFocusReason);
    // Sent as a new key press with the same key, modifiers and text, so the next grid's view
    // reacts to it as if it had been typed there.
    QKeyEvent again(QEvent::KeyPress, key, event->modifiers(), event->text());
    QApplication::sendEvent(next->DataGrid->view(), &again);
}
