/*
 * Provides the font-enlarging helper and the modal record window that hosts one frame. The
 * constructor creates the Save and Cancel actions and a footer whose buttons are bound to them. It
 * also nests an inner layout that fills the area above the footer. The creation handler finds the
 * frame, places it, opens its query and enlarges fonts. After that, Save, Cancel, SetId, GetId,
 * Refresh and SetReadOnly forward to the frame and do nothing without one.
 */
#include "BaseEditFormUnit.h"

#include "BaseFrameUnit.h"
#include "appUtil.h"

#include "platform/db/DbError.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Both menus and menu bars are left out of font enlarging.
bool isMenu(const QWidget* w)
{
    return qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w);
}

// Searches the layout and each nested sub-layout for the widget. A null layout yields false, which
// ends the recursion on items that hold no layout.
bool inLayout(const QLayout* layout, const QWidget* w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || inLayout(item->layout(), w))
            return true;
    }
    return false;
}

// The first control inside the frame that takes the focus with Tab.
QWidget* firstFocusable(QWidget* frame)
{
    QWidget* w = frame;
    // The focus chain is circular, so the walk stops on null or on returning to the frame. The
    // chain passes through widgets outside the frame, so isAncestorOf keeps the search inside it.
    while ((w = w->nextInFocusChain()) && w != frame) {
        if (frame->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

void IncreaseFonts(const QList<QWidget*>& controls, int inc)
{
    // Read every size first: a widget inherits its parent's font, so enlarging a
    // parent first would otherwise be counted again in its children.
    QList<QPair<QWidget*, QFont>> fonts;
    for (QWidget* w : controls) {
        if (!w || isMenu(w))
            continue;
        QFont f = w->font();
        // A font has either a point size or a pixel size set, and the other reads as -1. With inc
        // 2, 9 pt becomes 11 pt, and 12 px becomes 14 px. A font with neither set is stored
        // unchanged.
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() + inc);
        else if (f.pixelSize() > 0)
            f.setPixelSize(f.pixelSize() + inc);
        fonts << qMakePair(w, f);
    }
    for (const auto& [w, f] : fonts) {
        // A failure on one widget is swallowed so the remaining widgets still get their fonts.
        try {
            w->setFont(f);
        } catch (...) {
        }
    }
}

TBaseEditForm::TBaseEditForm(QWidget* parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("BaseEditForm"));

    SaveAction = new QAction(QStringLiteral("Сохранить"), this);
    SaveAction->setObjectName(QStringLiteral("SaveAction"));
    SaveAction->setToolTip(QStringLiteral("Сохранить данные"));
    SaveAction->setStatusTip(QStringLiteral("Сохранить данные"));
    SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAction->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    addAction(SaveAction);
    connect(SaveAction, &QAction::triggered, this, ui::Handler([this] { SaveActionExecute(); }));

    CancelAction = new QAction(QStringLiteral("Отмена"), this);
    CancelAction->setObjectName(QStringLiteral("CancelAction"));
    CancelAction->setToolTip(QStringLiteral("Закрыть форму без сохранения"));
    CancelAction->setStatusTip(QStringLiteral("Закрыть форму без сохранения"));
    CancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
    CancelAction->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    addAction(CancelAction);
    connect(CancelAction, &QAction::triggered, this, ui::Handler([this] { CancelActionExecute(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The inner layout gets stretch 1 in the outer one, so the frame takes the spare height and
    // the footer stays at the bottom.
    clientLayout_ = new QVBoxLayout;
    clientLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(clientLayout_, 1);

    Footer = new QWidget(this);
    Footer->setObjectName(QStringLiteral("Footer"));
    auto* footerLayout = new QHBoxLayout(Footer);
    footerLayout->setContentsMargins(6, 6, 6, 6);
    footerLayout->addStretch(1);
    // The text is empty because setAction supplies the button's label and icon from the action.
    SaveBtn = new ui::ModalButton(QString(), ui::mrOk, Footer);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setAction(SaveAction);
    footerLayout->addWidget(SaveBtn);
    CancelBtn = new ui::ModalButton(QString(), ui::mrCancel, Footer);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAction(CancelAction);
    footerLayout->addWidget(CancelBtn);
    layout->addWidget(Footer);
}

TBaseEditForm::~TBaseEditForm()
{
    // Frame is a QPointer, so a frame already destroyed reads as null and is not deleted twice.
    if (Frame) {
        try {
            delete Frame.data();
        } catch (const std::exception& e) {
            WriteLog(ui::ExceptionText(e) + QStringLiteral(" (Destroy)"));
        } catch (...) {
        }
    }
    try {
        // Children are collected as QPointers before any delete. Deleting one child may destroy
        // others, and those then read as null; delete of null does nothing.
        QList<QPointer<QObject>> rest;
        for (QObject* child : children())
            rest << child;
        for (const auto& child : rest)
            delete child.data();
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e) + QStringLiteral(" (DestroyInherited)"));
    } catch (...) {
    }
}

TBaseFrame* TBaseEditForm::GetFrame() const
{
    return Frame;
}

void TBaseEditForm::SetFrame(TBaseFrame* frame)
{
    Frame = frame;
}

void TBaseEditForm::FormCreate()
{
    TBaseForm::FormCreate();
    // Only direct children are examined, and the last TBaseFrame in child order wins.
    for (QObject* child : children()) {
        if (auto* frame = qobject_cast<TBaseFrame*>(child))
            Frame = frame;
    }
    if (Frame) {
        // The frame is added to the client area only if it is not already anywhere in the window's
        // layout tree, so one placed by a descendant keeps its position.
        if (!inLayout(layout(), Frame))
            clientLayout_->addWidget(Frame);
        Frame->OpenQuery();
    }
    if (FontInc >= 1) {
        QList<QWidget*> controls;
        // findChildren is recursive, so the frame's own controls are included; the window itself
        // is not in the list.
        for (QWidget* w : findChildren<QWidget*>())
            controls << w;
        IncreaseFonts(controls, FontInc);
    }
}

void TBaseEditForm::Save()
{
    if (Frame)
        Frame->SaveData();
}

void TBaseEditForm::Cancel()
{
    if (Frame)
        Frame->CancelChanges();
}

void TBaseEditForm::SetId(int id)
{
    if (Frame)
        Frame->Open(id);
}

int TBaseEditForm::GetId()
{
    return Frame ? Frame->GetId() : -1;
}

void TBaseEditForm::Refresh()
{
    if (Frame)
        Frame->OpenQuery();
}

void TBaseEditForm::SetReadOnly(bool value)
{
    if (Frame)
        Frame->SetReadOnly(value);
    SaveAction->setEnabled(!value);
}

void TBaseEditForm::SaveActionExecute()
{
    // The window closes ("Сохранить и выйти") only after a save that worked.
    try {
        Save();
        // A save that worked returns before the modal result is reset. Each caught failure falls
        // through to the reset to none, which keeps the window open.
        return;
    } catch (const TSaveError& e) {
        ShowSaveError(this, e);
    } catch (const db::SilentAbort&) {
        // a refused value: its column or check has said why
    } catch (const std::exception& e) {
        // Any other exception is logged, then shown as a refused save with the user text and an
        // empty second part.
        WriteLog(ui::ExceptionText(e));
        ShowSaveError(this, TSaveError(ui::UserText(e), QString(), TSaveError::Cause::Refused));
    }
    ui::SetModalResult(this, ui::mrNone);
}

void TBaseEditForm::CancelActionExecute()
{
    Cancel();
    // The frame's changes are cancelled before the cancel result is set.
    ui::SetModalResult(this, ui::mrCancel);
}

void TBaseEditForm::FormShow()
{
    if (!Frame)
        return;
    // Focus goes to the first control inside the frame that accepts Tab and is enabled and
    // visible. With no such control, the frame itself takes the focus.
    if (QWidget* w = firstFocusable(Frame))
        w->setFocus();
    else
        Frame->setFocus();
}

void TBaseEditForm::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    // FormShow runs after the base show handling has finished.
    ui::Guard([this] { FormShow(); });
}
