/*
 * Builds the passport editing window around one TPassportEditFrame and passes its buttons, actions
 * and closing on to that frame. The constructor adds a "Сохранить изменения" button that saves the
 * active tab without closing, plus export and copy actions. Every close goes through done. done
 * may ask before a new passport holding entries is dropped, then drops unsaved edits and calls
 * FormClose. FormClose acts at most once per window (closed_) and cancels unless the result is OK
 * or a new passport with stored entries is kept at the end of the run. ActivePassportForm points
 * at the window from FormCreate until FormClose or destruction.
 */
#include "PassportEditFormUnit.h"

#include "PassportEditFrameUnit.h"

#include "core/Startup.h"
#include "core/appUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

// QPointer turns null on its own when the window is deleted; the destructor and FormClose also
// clear it when it still points here.
QPointer<TPassportEditForm> ActivePassportForm;

TPassportEditForm::TPassportEditForm(QWidget* parent)
    : TBaseEditForm(parent)
{
    setObjectName(QStringLiteral("PassportEditForm"));
    setWindowTitle(QStringLiteral("Паспорт организации"));
    setMinimumSize(820, 545);
    setSizeGripEnabled(true);
    setWindowState(Qt::WindowMaximized);

    PassportEditFrame = new TPassportEditFrame(this);
    ClientLayout()->addWidget(PassportEditFrame);

    SaveAction->setText(QStringLiteral("Сохранить и выйти"));
    CancelBtn->setAction(nullptr);
    CancelBtn->setText(QStringLiteral("Закрыть"));
    CancelBtn->setToolTip(QString());
    CancelBtn->setStatusTip(QString());

    SaveDataBtn = new ui::ModalButton(QStringLiteral("Сохранить изменения"), ui::mrNone, Footer);
    SaveDataBtn->setObjectName(QStringLiteral("SaveDataBtn"));
    SaveDataBtn->OnClick = [this] { SaveDataBtnClick(); };
    // The new button goes just before SaveBtn in the footer row; with a footer layout that is not
    // a QHBoxLayout it stays parented to Footer but is placed in no layout.
    if (auto* footer = qobject_cast<QHBoxLayout*>(Footer->layout()))
        footer->insertWidget(footer->indexOf(SaveBtn), SaveDataBtn);

    ExportAction = new QAction(QStringLiteral("Экспорт данных"), this);
    ExportAction->setObjectName(QStringLiteral("ExportAction"));
    connect(ExportAction, &QAction::triggered, this, ui::Handler([this] { ExportActionExecute(); }));
    CloneAction = new QAction(QStringLiteral("Копия паспорта"), this);
    CloneAction->setObjectName(QStringLiteral("CloneAction"));
    CloneAction->setToolTip(QStringLiteral("Копировать данные паспорта на следующий года"));
    CloneAction->setStatusTip(CloneAction->toolTip());
    connect(CloneAction, &QAction::triggered, this, ui::Handler([this] { CloneActionExecute(); }));
}

TPassportEditForm::~TPassportEditForm()
{
    if (ActivePassportForm == this)
        ActivePassportForm = nullptr;
}

void TPassportEditForm::FormCreate()
{
    TBaseEditForm::FormCreate();
    CenterOnScreen(this);
    ActivePassportForm = this;
}

void TPassportEditForm::ExportActionExecute()
{
    PassportEditFrame->ExportXml();
}

void TPassportEditForm::CloneActionExecute()
{
    // The frame's CloneData ignores its argument: it always copies onto a fresh id from
    // GEN_PASSPORTS_ID, with PRESENT_YEAR raised by one.
    PassportEditFrame->CloneData(-1);
}

void TPassportEditForm::SaveDataBtnClick()
{
    try {
        // Only the current tab's frames are saved; a TSaveError already names the failing section
        // (unless the passport was deleted elsewhere) and is shown while the window stays open,
        // other exceptions pass on.
        PassportEditFrame->SaveData();
    } catch (const TSaveError& e) {
        ShowSaveError(this, e);
    }
}

void TPassportEditForm::FormClose(int result)
{
    // Guards against a second call cancelling the changes twice.
    if (closed_)
        return;
    closed_ = true;
    if (ActivePassportForm == this)
        ActivePassportForm = nullptr;
    if (result == ui::mrOk)
        return;
    // The run is ending (a signal) and the window stayed open: the question whether
    // a new passport may go got its cautious answer. One that holds what was saved
    // or posted stays with it; typed text goes, as with any closing without saving.
    if (RunEndRequested() && PassportEditFrame->IsNew()) {
        // Read before the edits are dropped; when it holds, the early return skips Cancel, which
        // for a new passport would delete it.
        const bool stays = PassportEditFrame->HoldsStoredEntries();
        PassportEditFrame->DropUnsavedEdits();
        if (stays) {
            WriteLog(QStringLiteral("Новый паспорт (ID %1) сохранён при завершении работы: в нём есть сохранённые данные")
                         .arg(PassportEditFrame->PassportRowId()));
            return;
        }
    }
    ui::Guard([this] { Cancel(); });
}

bool TPassportEditForm::MayDropNewPassport()
{
    // An existing passport, or a new one with no writes since opening and no pending edit, closes
    // without a question.
    if (!PassportEditFrame->IsNew() || !PassportEditFrame->HoldsEntries())
        return true;
    return ui::MessageBox(this, QStringLiteral("Паспорт не сохранён и будет удалён. Закрыть окно?"),
                          QStringLiteral("Внимание!"), ui::MsgIcon::Question, ui::MsgButtons::YesNo, ui::mrNo)
           == ui::mrYes;
}

void TPassportEditForm::done(int result)
{
    // A new passport goes with its window (unless "Сохранить и выйти"): one
    // that holds anything saved or typed goes only when the user says so.
    if (result != ui::mrOk && !closed_ && !MayDropNewPassport()) {
        // Resetting the modal result keeps the window open; nothing is dropped yet, since the drop
        // comes after this check.
        ui::SetModalResult(this, ui::mrNone);
        return;
    }
    // Closing without saving keeps nothing that was typed and not posted.
    if (result != ui::mrOk && !closed_)
        PassportEditFrame->DropUnsavedEdits();
    FormClose(result);
    TBaseEditForm::done(result);
}

void TPassportEditForm::CancelActionExecute()
{
    ui::SetModalResult(this, ui::mrCancel);
}

void TPassportEditForm::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Masking KeypadModifier lets the number pad's Enter count as plain Enter; Ctrl+Enter,
    // Shift+Enter and the like go to the base class.
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()))
            button->click();
        else
            focusNextChild();
        // Accepting keeps the dialog's default-button handling from seeing the key, which would
        // otherwise close the window.
        e->accept();
        return;
    }
    TBaseEditForm::keyPressEvent(e);
}
