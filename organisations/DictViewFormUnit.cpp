/*
 * Puts a classifier viewer frame into a read-only record window: the frame joins the client layout
 * and becomes the window's frame, and the fonts are raised after that so its controls are raised
 * too.
 */
#include "DictViewFormUnit.h"

#include "DictFindFormUnit.h"
#include "DictViewBaseFrameUnit.h"

#include "platform/ui/Dialogs.h"

#include <QVBoxLayout>

TDictViewForm::TDictViewForm(QWidget* owner, TDictViewBaseFrame* frame)
    : TBaseEditForm(owner)
{
    setObjectName(QStringLiteral("DictViewForm"));
    setWindowTitle(QStringLiteral("Просмотр справочника"));
    resize(760, 540);
    SaveBtn->hide();
    if (frame) {
        frame->setParent(this);
        ClientLayout()->addWidget(frame);
        SetFrame(frame);
    }
    RaiseDictWindowFonts(this);
}

std::unique_ptr<TDictViewForm> TDictViewForm::CreateWithFrame(QWidget* owner, TDictViewBaseFrame* frame)
{
    return CreateForm<TDictViewForm>(owner, frame);
}

TDictViewBaseFrame* TDictViewForm::ViewFrame() const
{
    return qobject_cast<TDictViewBaseFrame*>(GetFrame());
}
