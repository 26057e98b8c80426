#include "BaseFrameUnit.h"

#include "BaseEditFormUnit.h"
#include "DataUnit.h"
#include "appUtil.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QMetaProperty>
#include <QPalette>
#include <QPointer>

namespace {

bool isDataAware(const QObject* o)
{
    if (qobject_cast<const ui::DataGrid*>(o))
        return true;
    const QMetaObject* meta = o->metaObject();
    const int info = meta->indexOfClassInfo("DataAware");
    return info >= 0 && qstrcmp(meta->classInfo(info).value(), "true") == 0;
}

// Pre-order walk of the object tree below `from`, not entering child frames.
void collect(const QObject* from, QList<QObject*>& out)
{
    for (QObject* child : from->children()) {
        out << child;
        // A frame is a widget: the cheap test first, as frames hold many objects.
        if (!child->isWidgetType() || !qobject_cast<TBaseFrame*>(child))
            collect(child, out);
    }
}

const QString kLineBreak = QStringLiteral("\n\r");

} // namespace

// ---------------------------------------------------------------- failed writes

TSaveError::TSaveError(const QString& text, const QString& serverMessage, Cause cause)
    : AppError(text)
    , serverMessage_(serverMessage)
    , cause_(cause)
{
}

namespace {

TSaveError::Cause causeOf(const db::EngineError& e)
{
    if (e.isConnectionLost())
        return TSaveError::Cause::ServerLost;
    if (e.isConflict())
        return TSaveError::Cause::Conflict;
    return TSaveError::Cause::Refused;
}

QString reasonOf(TSaveError::Cause cause)
{
    switch (cause) {
    case TSaveError::Cause::Conflict:
        return QStringLiteral("Эти же данные сейчас изменяет другое рабочее место. Ваши изменения не сохранены, "
                              "но остались в окне: сохраните их ещё раз немного позже.");
    case TSaveError::Cause::ServerLost:
        return QStringLiteral("Нет связи с сервером базы данных. Ваши изменения не сохранены, но остались в окне: "
                              "сохраните их ещё раз, когда сервер станет доступен.");
    case TSaveError::Cause::Refused:
    case TSaveError::Cause::Gone:
        break;
    }
    return QStringLiteral("База данных отказалась сохранить изменения. Они остались в окне.");
}

} // namespace

// The server's own words follow the reason, except for a lost connection: they
// tell the user nothing more (the engine's text is in the log).
TSaveError::TSaveError(const db::EngineError& e)
    : TSaveError(causeOf(e) == Cause::ServerLost
                     ? reasonOf(Cause::ServerLost)
                     : reasonOf(causeOf(e)) + kLineBreak + QStringLiteral("Сообщение сервера: ") + e.message(),
                 e.message(), causeOf(e))
{
}

TSaveError TSaveError::WithPlace(const QString& place) const
{
    return TSaveError(place + kLineBreak + Text(), serverMessage_, cause_);
}

void ShowSaveError(QWidget* parent, const TSaveError& e)
{
    ui::MessageBox(parent, e.Text(), QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
}

// ---------------------------------------------------------------- the frame

TBaseFrame::TBaseFrame(QWidget* parent)
    : QWidget(parent)
{
    db::Connection* database = Data ? Data->Db : nullptr;
    // Read committed and no wait: a row that another workstation is changing makes
    // the save fail at once (reported, nothing lost) instead of freezing the window,
    // and the same transaction can store it once the other has committed.
    UpdTran = new db::Transaction(database, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                             QStringLiteral("nowait")}, this);
    UpdTran->setObjectName(QStringLiteral("UpdTran"));
    UpdSQL = new db::UpdateSql(this);
    UpdSQL->setObjectName(QStringLiteral("UpdSQL"));
    UpdSQL->setTransaction(UpdTran);
    SelTran = new db::Transaction(database, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                             QStringLiteral("nowait"), QStringLiteral("read")}, this);
    SelTran->setObjectName(QStringLiteral("SelTran"));
    Query = new db::Dataset(database, SelTran, this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setUpdateObject(UpdSQL);
    // Reopened after every save and refresh: prepared once while the frame lives.
    Query->setKeepPrepared(true);
    Query->afterOpen = [this](db::Dataset&) { QueryAfterOpen(); };
    Query->beforePost = [this](db::Dataset&) { QueryBeforePost(); };
    ParentChanged();
}

// The components are freed last-created first, so that a descendant's datasets
// go before the transactions they use. A write transaction still active then
// commits: rows already posted are kept.
TBaseFrame::~TBaseFrame()
{
    QList<QPointer<QObject>> owned;
    for (QObject* child : children())
        owned << child;
    for (auto it = owned.crbegin(); it != owned.crend(); ++it)
        delete it->data();
}

bool TBaseFrame::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        ParentChanged();
    return QWidget::event(e);
}

void TBaseFrame::ParentChanged()
{
    if (auto* form = qobject_cast<TBaseEditForm*>(parentWidget()); form && !form->Frame)
        form->Frame = this;
}

QList<QObject*> TBaseFrame::Components() const
{
    QList<QObject*> out;
    collect(this, out);
    return out;
}

void TBaseFrame::Open(int id)
{
    const int oldId = Id;
    try {
        Id = id;
        OpenQuery();
        Init();
        if (Id == -1)
            Query->insert();
        else
            Query->edit();
    } catch (...) {
        Id = oldId;
    }
}

void TBaseFrame::SetSectionName(const QString& name)
{
    SectionName = name;
}

void TBaseFrame::CloneData(int) {}

void TBaseFrame::CommitEditors()
{
    for (QObject* component : Components()) {
        if (auto* grid = qobject_cast<ui::DataGrid*>(component); grid && !grid->commitEditor())
            throw db::SilentAbort();
        // A data-aware edit holding typed text (the focused one) hands it over too.
        if (auto* control = dynamic_cast<ui::DataControl*>(component); control && !control->commitPending())
            throw db::SilentAbort();
    }
}

void TBaseFrame::PostPending()
{
    CommitEditors();
    if (!Query->active() || Query->state() == db::DataState::Browse || !Query->modified())
        return;
    try {
        Query->post();
    } catch (const db::EngineError& e) {
        WriteFailed(e);
    }
}

void TBaseFrame::DropEdits()
{
    for (QObject* component : Components())
        if (auto* grid = qobject_cast<ui::DataGrid*>(component))
            grid->cancelEditor();
    if (Query->active() && Query->state() != db::DataState::Browse)
        Query->cancel();
}

void TBaseFrame::WriteAndCommitUpd(const std::function<void()>& work)
{
    try {
        UpdTran->ensureStarted();
        work();
        if (CheckBeforeCommit) {
            try {
                CheckBeforeCommit(UpdTran);
            } catch (const TSaveError&) {
                if (UpdTran->active())
                    UpdTran->rollback();
                throw;
            }
        }
        UpdTran->commit();
    } catch (const db::EngineError& e) {
        WriteFailed(e);
    }
}

void TBaseFrame::WriteFailed(const db::EngineError& e)
{
    WriteLog(e.message());
    throw SaveFailure(e);
}

TSaveError TBaseFrame::SaveFailure(const db::EngineError& e)
{
    // Without a connection there is nothing to ask.
    if (!CheckBeforeCommit || e.isConnectionLost())
        return TSaveError(e);
    const bool wasActive = UpdTran->active();
    try {
        CheckBeforeCommit(UpdTran);
    } catch (const TSaveError& gone) {
        if (UpdTran->active())
            UpdTran->rollback();
        return gone;
    } catch (const std::exception& other) {
        WriteLog(ui::ExceptionText(other));
    }
    // The question alone started the transaction: it ends as it was.
    if (!wasActive && UpdTran->active()) {
        try {
            UpdTran->rollback();
        } catch (const std::exception& other) {
            WriteLog(ui::ExceptionText(other));
        }
    }
    return TSaveError(e);
}

void TBaseFrame::SaveData()
{
    CommitEditors();
    WriteAndCommitUpd([this] {
        if (Query->active() && (Query->state() == db::DataState::Edit || Query->state() == db::DataState::Insert)
            && Query->updateStatus() != db::UpdateStatus::Unmodified)
            Query->post();
    });
}

void TBaseFrame::OpenQuery()
{
    try {
        if (SelTran->active())
            SelTran->commit();
        // A lost connection ended the read transaction without closing what was
        // read in it (the rows stay on show): the reopening reads them again.
        else if (Query->active() && Query->transaction() == SelTran)
            Query->close();
        Query->setParam(QStringLiteral("ID"), Id);
        Query->open();
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e));
        throw;
    }
}

void TBaseFrame::DeleteRecord()
{
    WriteAndCommitUpd([this] { Query->deleteRecord(); });
}

void TBaseFrame::CancelChanges()
{
    if (UpdTran->active())
        UpdTran->rollback();
}

void TBaseFrame::ExportXml() {}

void TBaseFrame::ImportXml(const QString&, int, int, int, int, const QString&, const QString&, int) {}

void TBaseFrame::Init()
{
    for (QObject* component : Components()) {
        // Frames are widgets and datasets are not.
        if (component->isWidgetType()) {
            if (auto* frame = qobject_cast<TBaseFrame*>(component))
                frame->Init();
        } else if (auto* dataset = qobject_cast<db::Dataset*>(component)) {
            // The frame's datasets keep their statements while the frame lives,
            // whichever transaction they read in, and let them go with it. A
            // dictionary list (no parameters) on the data module's read
            // transaction runs the statement that transaction keeps for every
            // frame and window showing the list.
            const bool dictionary = Data && dataset->transaction() == Data->SelectTran && dataset->paramNames().isEmpty();
            if (!dictionary)
                dataset->setKeepPrepared(true);
            if (dataset->objectName().isEmpty() || dataset->active())
                continue;
            try {
                dataset->open();
            } catch (const std::exception& e) {
                WriteLog(ui::ExceptionText(e));
            }
        }
    }
}

bool TBaseFrame::CanPost()
{
    return true;
}

void TBaseFrame::SetReadOnly(bool value)
{
    const QPalette standard = QApplication::palette();
    const QColor background = standard.color(value ? QPalette::Button : QPalette::Base);
    for (QObject* component : Components()) {
        if (auto* frame = qobject_cast<TBaseFrame*>(component)) {
            frame->SetReadOnly(value);
            continue;
        }
        if (!component->isWidgetType() || !isDataAware(component))
            continue;
        auto* control = static_cast<QWidget*>(component);
        if (auto* grid = qobject_cast<ui::DataGrid*>(control))
            grid->setReadOnly(value);
        else
            control->setProperty("readOnly", value);
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, background);
        control->setPalette(palette);
    }
}

bool TBaseFrame::IsValid()
{
    return true;
}

void TBaseFrame::Calculate() {}

void TBaseFrame::GetCheckMessages(QString& text)
{
    text.clear();
}

void TBaseFrame::QueryAfterOpen()
{
    Init();
}

void TBaseFrame::QueryBeforePost()
{
    if (!CanPost())
        throw db::SilentAbort();
}
