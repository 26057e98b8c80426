#include "PassportEditFormUnit.h"

#include "PassportEditFrameUnit.h"

#include "platform/db/DbError.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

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
    PassportEditFrame->CloneData(-1);
}

void TPassportEditForm::SaveDataBtnClick()
{
    try {
        PassportEditFrame->SaveData();
    } catch (const TSaveError& e) {
        ShowSaveError(this, e);
        refusalShown_ = true;
    }
}

void TPassportEditForm::Save()
{
    try {
        TBaseEditForm::Save();
    } catch (const TSaveError&) {
        refusalShown_ = true; // shown by the caller
        throw;
    }
}

bool TPassportEditForm::KeepTypedValues()
{
    if (PassportEditFrame->IsNew())
        return true; // the passport goes anyway
    try {
        PassportEditFrame->PostActiveTab();
        return true;
    } catch (const TSaveError& e) {
        if (refusalShown_) {
            // The user has been told and closes again: the refused changes go
            // (what was saved stays saved), so that an edit can be given up.
            PassportEditFrame->DropActiveTabEdits();
            return true;
        }
        ShowSaveError(this, e);
        refusalShown_ = true;
        // Nothing can be stored without the server: the window may go.
        return e.GetCause() == TSaveError::Cause::ServerLost;
    } catch (const db::SilentAbort&) {
        return false;
    }
}

void TPassportEditForm::FormClose(int result)
{
    if (closed_)
        return;
    closed_ = true;
    if (ActivePassportForm == this)
        ActivePassportForm = nullptr;
    if (result != ui::mrOk)
        ui::Guard([this] { Cancel(); });
}

void TPassportEditForm::done(int result)
{
    if (result != ui::mrOk && !closed_ && !KeepTypedValues())
        return;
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
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()))
            button->click();
        else
            focusNextChild();
        e->accept();
        return;
    }
    TBaseEditForm::keyPressEvent(e);
}
