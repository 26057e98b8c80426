/*
 * Puts a classifier viewer frame into a record window used for picking. The constructor reparents
 * the frame into the client layout and registers it as the window's frame. "Выбрать" passes a
 * row's ID on to the base save only when the frame says that row can be chosen.
 */
#include "DictFindFormUnit.h"

#include "DictViewBaseFrameUnit.h"

#include "core/appUtil.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QVBoxLayout>

void RaiseDictWindowFonts(QWidget* window)
{
    if (FontInc > 0)
        IncreaseFonts(window->findChildren<QWidget*>(), FontInc);
}

TDictFindForm::TDictFindForm(QWidget* owner, TDictViewBaseFrame* frame)
    : TBaseEditForm(owner)
{
    setObjectName(QStringLiteral("DictFindForm"));
    setWindowTitle(QStringLiteral("Поиск в справочнике"));
    resize(760, 540);
    SaveAction->setText(QStringLiteral("Выбрать"));
    SaveAction->setToolTip(QStringLiteral("Подтвердить выбор"));
    SaveAction->setStatusTip(QStringLiteral("Подтвердить выбор"));
    CancelAction->setToolTip(QStringLiteral("Отменить выбор"));
    CancelAction->setStatusTip(QStringLiteral("Отменить выбор"));
    if (frame) {
        frame->setParent(this);
        ClientLayout()->addWidget(frame);
        SetFrame(frame);
    }
    // Called after the frame has joined the layout, so findChildren also reaches the frame's
    // controls.
    RaiseDictWindowFonts(this);
}

std::unique_ptr<TDictFindForm> TDictFindForm::CreateWithFrame(QWidget* owner, TDictViewBaseFrame* frame)
{
    return CreateForm<TDictFindForm>(owner, frame);
}

TDictViewBaseFrame* TDictFindForm::ViewFrame() const
{
    return qobject_cast<TDictViewBaseFrame*>(GetFrame());
}

void TDictFindForm::SaveActionExecute()
{
    TDictViewBaseFrame* frame = ViewFrame();
    if (!frame || !frame->CurrentRowChoosable()) {
        // A grouping row or no row names nothing a caller could store.
        ui::SetModalResult(this, ui::mrNone);
        return;
    }
    QVariant id;
    frame->GetSelectedId(id);
    // Set before the base save, which closes the window with OK.
    DictFindResult = id;
    TBaseEditForm::SaveActionExecute();
}
