#include "PassportEditFrameUnit.h"

#include "core/ServerLoss.h"

#include "FRGridBaseFrameUnit.h"
#include "PassportXml.h"
#include "PassportXmlReader.h"
#include "S0FrameUnit.h"
#include "sections/AddedRowList.h"
#include "sections/S7FrameUnit.h"
#include "sections/S8FrameUnit.h"
#include "sections/SectionFactory.h"

#include "core/BaseEditFormUnit.h"
#include "core/DataUnit.h"
#include "core/WorkFolder.h"
#include "core/appUtil.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/xml/XmlDocument.h"

#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kLineBreak = QStringLiteral("\n\r");

// Names from the system tables go into the delete statements quoted; anything
// that is not a plain name is refused.
bool isPlainName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

// The height of the upper frame of a tab with two frames.
int upperFrameHeight(const QString& className)
{
    return className == QLatin1String("TS13_EDUX_1Frame") ? 275 : 340;
}

// Two frames on one tab: the upper one keeps its designed height while the lower
// one still has room for its tool bar, caption, titles and a row; a shorter tab
// takes the difference from the upper frame, so that the lower one is never laid
// over it.
class UpperFrameHeight : public QObject {
public:
    UpperFrameHeight(QWidget* page, QWidget* upper, QWidget* lower, int height)
        : QObject(page), page_(page), upper_(upper), lower_(lower), height_(height)
    {
        page->installEventFilter(this);
        apply();
    }
    // The height the upper frame wants when the tab has room for it.
    void setWanted(int height)
    {
        height_ = height;
        apply();
    }
    static UpperFrameHeight* of(QWidget* page)
    {
        for (QObject* o : page ? page->children() : QObjectList())
            if (auto* keeper = dynamic_cast<UpperFrameHeight*>(o))
                return keeper;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == page_
            && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show))
            apply();
        return QObject::eventFilter(watched, e);
    }

private:
    void apply()
    {
        // A tab not on screen has no height of its own yet.
        int h = height_;
        if (page_->isVisible()) {
            // A frame with a word-wrapped caption takes its height for the width as
            // its least height in the tab's layout.
            int lower = lower_->minimumSizeHint().height();
            if (lower_->hasHeightForWidth())
                lower = std::max(lower, lower_->heightForWidth(page_->width()));
            h = std::max(upper_->minimumSizeHint().height(), std::min(height_, page_->height() - lower));
        }
        if (upper_->minimumHeight() != h || upper_->maximumHeight() != h)
            upper_->setFixedHeight(h);
    }

    QWidget* page_;
    QWidget* upper_;
    QWidget* lower_;
    int height_;
};

} // namespace

QList<PassportTab> CommonPassportTabs()
{
    return {
        {QStringLiteral("Заголовок паспорта"), {QStringLiteral("TS0Frame")}},
        {QStringLiteral("Раздел 1: Общие показатели"), {QStringLiteral("TS1Frame")}},
        {QStringLiteral("Раздел 2: Мощность учреждения"), {QStringLiteral("TS2Frame")}},
        {QStringLiteral("Раздел 3: Сведения о лицензировании"), {QStringLiteral("TS3Frame")}},
    };
}

QList<PassportTab> BranchPassportTabs(int socSystemId)
{
    QList<PassportTab> tabs;
    if (socSystemId != 7)
        tabs << PassportTab{QStringLiteral("Раздел 4: Кадровый состав учреждения"), {QStringLiteral("TS4_UNIVERSALFrame")}};
    tabs << PassportTab{QStringLiteral("Раздел 5: Расходование средств по источникам финансирования"),
                        {QStringLiteral("TS5Frame")}}
         << PassportTab{QStringLiteral("Раздел 6: Платные услуги"), {QStringLiteral("TS6Frame")}}
         << PassportTab{QStringLiteral("Раздел 7: Характеристика земельного участка"), {QStringLiteral("TS7Frame")}}
         << PassportTab{QStringLiteral("Раздел 8: Характеристика здания"), {QStringLiteral("TS8Frame")}}
         << PassportTab{QStringLiteral("Раздел 9: Нефинансовые активы"), {QStringLiteral("TS9Frame")}}
         << PassportTab{QStringLiteral("Раздел 10: Коммунальные услуги"),
                        {QStringLiteral("TS10_1Frame"), QStringLiteral("TS10_2Frame")}};

    auto tab = [&](const char* caption, const char* frame) {
        tabs << PassportTab{QString::fromUtf8(caption), {QString::fromUtf8(frame)}};
    };
    switch (socSystemId) {
    case 1: // health
        tab("Раздел 11: Амбулаторно-поликлинические учреждения", "TS11_HEALFrame");
        tab("Раздел 12: Станции (отделения) скорой медицинской помощи", "TS12_HEALFrame");
        tab("Раздел 13: Больничные учреждения", "TS13_HEALFrame");
        tab("Раздел 14: Станции, отделения переливания крови, больницы, ведущие заготовку крови", "TS14_HEALFrame");
        break;
    case 2: // education
        tab("Раздел 11: Дошкольные образовательные учреждения", "TS11_EDUXFrame");
        tab("Раздел 12: Высшие учебные заведения", "TS12_EDUXFrame");
        tabs << PassportTab{QStringLiteral("Раздел 13: Общеобразовательные школы, лицеи, гимназии..."),
                            {QStringLiteral("TS13_EDUX_1Frame"), QStringLiteral("TS13_EDUX_2Frame")}};
        break;
    case 3: // social protection
        tab("Раздел 11: Стационарные, полустационарные учреждения социального обслуживания", "TS11_WELFFrame");
        tab("Раздел 12: Нестационарные учреждения социального обслуживания", "TS12_WELFFrame");
        break;
    case 4: // culture
        tab("Раздел 11: Библиотеки", "TS11_CULTFrame");
        tab("Раздел 12: Учреждения культурно-досугового типа", "TS12_CULTFrame");
        tab("Раздел 13: Кинотеатры", "TS13_CULTFrame");
        tab("Раздел 14: Театры, концертные организации", "TS14_CULTFrame");
        tab("Раздел 15: Парки культуры и отдыха", "TS15_CULTFrame");
        tab("Раздел 16: Музеи", "TS16_CULTFrame");
        break;
    case 5: // physical culture and sport
        tab("Раздел 11: Спортсооружения", "TS11_FKSFrame");
        break;
    case 6: // youth
        tab("Раздел 11: Учреждение по работе с молодежью", "TS11_RDMFrame");
        break;
    case 7: // tourism
        tab("Раздел 11: Коллективные средства размещения", "TS11_TURFrame");
        tab("Раздел 12: Турфирмы Верхнеградской области", "TS12_TURFrame");
        tab("Раздел 13: Вновь созданные туристические маршруты", "TS13_TURFrame");
        break;
    default:
        break;
    }
    return tabs;
}

TBaseFrame* TPassportEditFrame::CreateDefaultFrame(const QString& className, QWidget* page)
{
    if (className == QLatin1String("TS0Frame"))
        return new TS0Frame(page);
    if (TBaseFrame* frame = CreateSectionFrame(className, page))
        return frame;
    throw AppError(QStringLiteral("Unknown section frame class %1").arg(className));
}

TPassportEditFrame::TPassportEditFrame(QWidget* parent)
    : TBaseFrame(parent), XMLDoc(std::make_unique<xml::Document>())
{
    setObjectName(QStringLiteral("PassportEditFrame"));

    const QString select = QStringLiteral(
        "select PASSPORT_ID, PASSPORT_UUID, REPLACE(uuid_to_char(PASSPORT_UUID), '-', '') as PASSPORT_CODE, "
        "REG_PASP_HOLDER_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID from PASSPORTS ");
    Query->setSQL(select + QStringLiteral("where PASSPORT_ID = :ID"));
    UpdSQL->insertSQL = QStringLiteral(
        "insert into PASSPORTS (ORG_ID, PASSPORT_ID, PASSPORT_UUID, PRESENT_YEAR, SCHEMA_ID) "
        "values (:ORG_ID, :PASSPORT_ID, :PASSPORT_UUID, :PRESENT_YEAR, :SCHEMA_ID)");
    UpdSQL->modifySQL = QStringLiteral(
        "update PASSPORTS set ORG_ID = :ORG_ID, PASSPORT_ID = :PASSPORT_ID, PASSPORT_UUID = :PASSPORT_UUID, "
        "PRESENT_YEAR = :PRESENT_YEAR, SCHEMA_ID = :SCHEMA_ID where PASSPORT_ID = :OLD_PASSPORT_ID");
    UpdSQL->deleteSQL = QStringLiteral("delete from PASSPORTS where PASSPORT_ID = :OLD_PASSPORT_ID");
    UpdSQL->refreshSQL = select + QStringLiteral("where PASSPORT_ID = :PASSPORT_ID");
    UpdSQL->setGenerator(QStringLiteral("PASSPORT_ID"), QStringLiteral("GEN_PASSPORTS_ID"));
    // A row locked elsewhere makes a delete or a copy fail at once instead of
    // freezing the window until the other transaction ends.
    UpdTran->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});

    db::Connection* database = Data ? Data->Db : nullptr;
    db::Transaction* readTran = Data ? Data->SelectTran : nullptr;
    OrgParamQuery = new db::Dataset(database, readTran, this);
    OrgParamQuery->setObjectName(QStringLiteral("OrgParamQuery"));
    OrgParamQuery->setSQL(QStringLiteral("select SOC_SYSTEM_ID from ORG where ORG_ID = :ORG_ID"));
    SelTblListQuery = new db::Dataset(database, readTran, this);
    SelTblListQuery->setObjectName(QStringLiteral("SelTblListQuery"));
    SelTblListQuery->setSQL(QStringLiteral(
        "select trim(fk.RDB$RELATION_NAME) as TABLE_NAME, trim(seg.RDB$FIELD_NAME) as FIELD_NAME "
        "from RDB$RELATION_CONSTRAINTS fk "
        "join RDB$REF_CONSTRAINTS ref on ref.RDB$CONSTRAINT_NAME = fk.RDB$CONSTRAINT_NAME "
        "join RDB$RELATION_CONSTRAINTS uq on uq.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
        "join RDB$INDEX_SEGMENTS seg on seg.RDB$INDEX_NAME = fk.RDB$INDEX_NAME "
        "where fk.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' and uq.RDB$RELATION_NAME = :TBL_NAME"));
    DelQuery = new db::Dataset(database, UpdTran, this);

    PassportSectionPageControl = new QTabWidget(this);
    PassportSectionPageControl->setObjectName(QStringLiteral("PassportSectionPageControl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PassportSectionPageControl);
    connect(PassportSectionPageControl, &QTabWidget::currentChanged, this,
            ui::Handler([this](int index) { PassportSectionPageControlChange(index); }));
}

TPassportEditFrame::~TPassportEditFrame()
{
    disconnect(PassportSectionPageControl, nullptr, this, nullptr);
}

void TPassportEditFrame::Log(const QString& text) const
{
    if (TLogger* l = Logger ? Logger : TLogger::Instance())
        l->Log(text);
}

QList<TBaseFrame*> TPassportEditFrame::TabFrames(int tabIndex) const
{
    QList<TBaseFrame*> out;
    if (tabIndex >= 0 && tabIndex < tabs_.size())
        for (const auto& frame : tabs_[tabIndex].frames)
            if (frame)
                out << frame.data();
    return out;
}

QList<TBaseFrame*> TPassportEditFrame::SectionFrames() const
{
    QList<TBaseFrame*> out;
    for (int i = 0; i < tabs_.size(); ++i)
        out << TabFrames(i);
    return out;
}

// The pages go with their frames; a frame's write transaction still active commits.
void TPassportEditFrame::ClearTabs()
{
    shownTab_ = -1;
    builtBranch_ = -1;
    const QList<Tab> old = tabs_;
    tabs_.clear();
    for (const Tab& tab : old)
        delete tab.page.data();
}

void TPassportEditFrame::AddTab(const PassportTab& tab)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PassportSectionPageControl->addTab(page, tab.Caption);
    tabs_ << Tab{page, {}};
    for (const QString& className : tab.FrameClasses) {
        TBaseFrame* frame = CreateFrame(className, page);
        if (!frame)
            throw AppError(QStringLiteral("Не создан раздел паспорта ") + className);
        const bool upper = tab.FrameClasses.size() > 1 && className == tab.FrameClasses.first();
        if (upper)
            frame->setFixedHeight(upperFrameHeight(className));
        layout->addWidget(frame, upper ? 0 : 1);
        tabs_.last().frames << frame;
        // Nothing is written for a passport that another workstation deleted:
        // every write of the tab's frames (the title's card too) asks first.
        QList<TBaseFrame*> writers = frame->findChildren<TBaseFrame*>();
        writers << frame;
        for (TBaseFrame* f : writers)
            f->CheckBeforeCommit = [this](db::Transaction* t) { RequirePassport(t); };
        OpenSection(frame, tab.Caption);
    }
    const auto& frames = tabs_.last().frames;
    if (frames.size() == 2)
        new UpperFrameHeight(page, frames[0], frames[1], upperFrameHeight(tab.FrameClasses.first()));
}

// The passport's row in edit state. A reading that finds its connection gone
// (the server restarted while the program was idle) is made once more, on a new
// connection; a server that did not answer within the bound is not asked again.
// The failure that remains is raised (the server out of reach rather than a
// missing passport).
void TPassportEditFrame::OpenExisting(int id)
{
    const int oldId = Id;
    for (int attempt = 0;; ++attempt) {
        try {
            Id = id;
            OpenQuery();
            Init();
            Query->edit();
            return;
        } catch (const db::EngineError& e) {
            Id = oldId;
            if (attempt > 0 || !e.isConnectionLost() || e.serverSilent())
                throw;
        }
    }
}

void TPassportEditFrame::OpenSection(TBaseFrame* frame, const QString& caption)
{
    auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
    openingSection_ = caption;
    if (grid)
        grid->SetFillWaits(fillBlocked_.isEmpty());
    frame->Open(passportId_);
    if (grid && grid->FillBlocked() && !fillBlocked_.contains(caption))
        fillBlocked_ << caption;
    if (grid && grid->FillCutOff() && !fillCutOff_.contains(caption))
        fillCutOff_ << caption;
    // A server that stopped answering is not asked again by each section that
    // follows (each would wait out the bound): the opening ends as lost.
    if (db::Connection::silentRounds() != silentAtOpen_) {
        db::EngineError e(QStringLiteral("The server stopped answering while the passport's sections were opened"), -902,
                          db::codes::NetworkError);
        e.setServerSilent(true);
        throw e;
    }
    openingSection_.clear();
}

QString TPassportEditFrame::FillBlockedText() const
{
    QString text;
    if (!fillBlocked_.isEmpty())
        text = QStringLiteral("Другое рабочее место сейчас создаёт или изменяет строки этого паспорта, поэтому не все "
                              "строки созданы в разделах:")
            + kLineBreak + fillBlocked_.join(kLineBreak) + kLineBreak
            + QStringLiteral("Закройте паспорт и откройте его снова немного позже.");
    if (!fillCutOff_.isEmpty()) {
        if (!text.isEmpty())
            text += kLineBreak + kLineBreak;
        text += QStringLiteral("Связь с сервером базы данных прервалась, поэтому не все строки созданы в разделах:")
            + kLineBreak + fillCutOff_.join(kLineBreak) + kLineBreak
            + QStringLiteral("Закройте паспорт и откройте его снова, когда сервер будет доступен.");
    }
    return text;
}

std::function<void()> TPassportEditFrame::BeforeNewRowCommit;

QString TPassportEditFrame::NewPassportLostText(bool serverSilent)
{
    const QString notCreated = QStringLiteral("Паспорт не создан.") + kLineBreak + ui::ServerLostText;
    // The sections a fill left short, and the one being opened when the server
    // was lost with those after it (none of them reached): the ones before are whole.
    QStringList shortSections = fillCutOff_;
    if (!openingSection_.isEmpty() && !shortSections.contains(openingSection_))
        shortSections << openingSection_;
    const QString later = openingSection_.isEmpty() ? QString() : QStringLiteral(" и в разделах после него");
    const QString created =
        shortSections.isEmpty()
            ? QStringLiteral("Паспорт создан, но связь с сервером базы данных прервалась, поэтому не все строки созданы в "
                             "его разделах. Недостающие строки будут созданы, когда паспорт будет открыт снова при "
                             "доступном сервере.")
            : QStringLiteral("Паспорт создан, но связь с сервером базы данных прервалась, поэтому не все строки созданы в "
                             "разделах:")
                  + kLineBreak + shortSections.join(kLineBreak) + later + QLatin1Char('.') + kLineBreak
                  + QStringLiteral("Недостающие строки будут созданы, когда паспорт будет открыт снова при доступном "
                                   "сервере.");
    if (passportId_ >= 0)
        return created; // its row's commit was answered
    if (rowInDoubt_ < 0)
        return notCreated; // nothing of it was committed
    if (!serverSilent) {
        try {
            db::ScopedTransaction t(Query->database());
            const QVariant found = db::selectValue(Query->database(), t.get(),
                                                   QStringLiteral("select count(*) from PASSPORTS where PASSPORT_ID = :ID"),
                                                   {{QStringLiteral("ID"), rowInDoubt_}});
            return found.toLongLong() > 0 ? created : notCreated;
        } catch (const std::exception& e) {
            Log(ui::ExceptionText(e));
        }
    }
    return QStringLiteral("Неизвестно, создан ли паспорт: связь с сервером базы данных прервалась при его записи. "
                          "Проверьте список паспортов, когда сервер станет доступен (недостающие строки разделов "
                          "создаются при открытии паспорта).");
}

// Every grid frame shows its tab's caption in its info panel (before the
// section's own note, when it has one) and is refreshed; frames reopened on
// another passport have their captions already and are only refreshed.
void TPassportEditFrame::ShowCaptionsAndRefresh(bool captions)
{
    for (int i = 0; i < tabs_.size(); ++i) {
        const QString caption = PassportSectionPageControl->tabText(i);
        for (TBaseFrame* frame : TabFrames(i)) {
            auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
            if (!grid)
                continue;
            if (captions && grid->InfoPanel->isVisibleTo(grid)) {
                grid->InfoLabel->setText(caption + kLineBreak + grid->InfoLabel->text());
            } else if (captions) {
                grid->InfoPanel->setVisible(true);
                grid->InfoLabel->setText(caption);
            }
            grid->RefreshActionExecute();
            // The schools' upper grid has a fixed set of rows: it shows them all
            // rather than a scroll bar above a mostly empty lower grid.
            if (qstrcmp(grid->metaObject()->className(), "TS13_EDUX_1Frame") == 0) {
                const int wanted = std::max(upperFrameHeight(QStringLiteral("TS13_EDUX_1Frame")), grid->ContentHeight());
                if (UpperFrameHeight* keeper = UpperFrameHeight::of(grid->parentWidget()))
                    keeper->setWanted(wanted);
                else
                    grid->setFixedHeight(wanted);
            }
        }
    }
}

// The branch of the organisation OrgId; 0 when it has none.
int TPassportEditFrame::ReadBranch()
{
    OrgParamQuery->close();
    OrgParamQuery->setParam(QStringLiteral("ORG_ID"), OrgId);
    OrgParamQuery->open();
    const bool noBranch = OrgParamQuery->isEmpty() || OrgParamQuery->field(QStringLiteral("SOC_SYSTEM_ID")).isNull();
    const int branch = noBranch ? 0 : int(OrgParamQuery->field(QStringLiteral("SOC_SYSTEM_ID")).asInteger());
    OrgParamQuery->close();
    return branch;
}

// Another passport of the branch the tabs were built for: every frame opens it
// in the order of the tabs, as new frames would, and is refreshed.
bool TPassportEditFrame::ReopenTabs()
{
    if (builtBranch_ <= 0 || tabs_.isEmpty())
        return false;
    for (const Tab& tab : std::as_const(tabs_)) {
        if (!tab.page)
            return false;
        for (const auto& frame : tab.frames)
            if (!frame)
                return false;
    }
    if (ReadBranch() != builtBranch_)
        return false;
    shownTab_ = -1;
    for (int i = 0; i < tabs_.size(); ++i)
        for (TBaseFrame* frame : TabFrames(i))
            OpenSection(frame, PassportSectionPageControl->tabText(i));
    ShowCaptionsAndRefresh(false);
    return true;
}

void TPassportEditFrame::Open(int id)
{
    silentAtOpen_ = db::Connection::silentRounds();
    if (id == -1)
        TBaseFrame::Open(id);
    else
        OpenExisting(id);
    // An existing passport may reuse the frames built for the last one of its branch.
    const bool mayReuse = id != -1 && builtBranch_ > 0;
    if (!mayReuse)
        ClearTabs();
    passportId_ = -1;
    checkMessages_.clear();
    fillBlocked_.clear();
    fillCutOff_.clear();
    openingSection_.clear();
    if (id != -1) {
        if (!Query->active() || Query->state() == db::DataState::Insert)
            throw AppError(QStringLiteral("Паспорт не найден (%1)").arg(id));
        OrgId = int(Query->field(QStringLiteral("ORG_ID")).asInteger());
    } else {
        isNew_ = true;
        // Without its row nothing else may be written: a failure ends Open here.
        rowInDoubt_ = -1;
        bool committing = false;
        try {
            UpdTran->ensureStarted();
            Query->field(QStringLiteral("SCHEMA_ID")).setAsInteger(SchemaId);
            Query->field(QStringLiteral("PRESENT_YEAR")).setAsInteger(PresentYear);
            Query->field(QStringLiteral("ORG_ID")).setAsInteger(OrgId);
            Query->post();
            committing = true;
            if (BeforeNewRowCommit)
                BeforeNewRowCommit();
            UpdTran->commit();
        } catch (const std::exception& e) {
            // A commit that met a lost server may have been stored all the same.
            if (committing && IsServerLost(e))
                rowInDoubt_ = int(Query->field(QStringLiteral("PASSPORT_ID")).asInteger());
            try {
                if (UpdTran->active())
                    UpdTran->rollback();
            } catch (const std::exception& e2) {
                Log(ui::ExceptionText(e2));
            }
            throw;
        }
        Id = int(Query->field(QStringLiteral("PASSPORT_ID")).asInteger());
    }
    passportId_ = int(Query->field(QStringLiteral("PASSPORT_ID")).asInteger());
    PassportId = passportId_;

    if (mayReuse && ReopenTabs()) {
        openedWrites_ = WritesSoFar();
        return;
    }
    if (mayReuse)
        ClearTabs();
    builtBranch_ = -1;
    for (const PassportTab& tab : CommonPassportTabs())
        AddTab(tab);
    const int branch = ReadBranch();
    if (branch == 0)
        throw AppError(QStringLiteral("Не указана система социальной сферы организации"));
    for (const PassportTab& tab : BranchPassportTabs(branch))
        AddTab(tab);
    builtBranch_ = branch;
    ShowCaptionsAndRefresh(true);
    openedWrites_ = WritesSoFar();
}

quint64 TPassportEditFrame::WritesSoFar() const
{
    quint64 n = 0;
    for (const db::Transaction* t : findChildren<db::Transaction*>())
        n += t->writeCount();
    return n;
}

bool TPassportEditFrame::HoldsEntries() const
{
    if (WritesSoFar() != openedWrites_)
        return true;
    for (TBaseFrame* frame : PassportSectionPageControl->findChildren<TBaseFrame*>()) {
        for (QObject* component : frame->Components()) {
            if (auto* ds = qobject_cast<db::Dataset*>(component);
                ds && ds->active() && ds->state() != db::DataState::Browse && ds->modified())
                return true;
            if (auto* grid = qobject_cast<ui::DataGrid*>(component); grid && grid->editing())
                return true;
            if (auto* control = dynamic_cast<ui::DataControl*>(component); control && control->hasPending())
                return true;
        }
    }
    return false;
}

void TPassportEditFrame::SaveData()
{
    // The first section that fails stops the save and is named in the message.
    const int tab = PassportSectionPageControl->currentIndex();
    for (TBaseFrame* frame : TabFrames(tab)) {
        try {
            frame->SaveData();
        } catch (const TSaveError& e) {
            throw SectionFailed(tab, e);
        }
    }
}

void TPassportEditFrame::PostTab(int tab)
{
    for (TBaseFrame* frame : TabFrames(tab)) {
        try {
            frame->PostPending();
        } catch (const TSaveError& e) {
            throw SectionFailed(tab, e);
        }
    }
}

void TPassportEditFrame::RequirePassport(db::Transaction* t) const
{
    if (passportId_ < 0)
        return;
    const QVariant found = db::selectValue(Query->database(), t,
                                           QStringLiteral("select count(*) from PASSPORTS where PASSPORT_ID = :ID"),
                                           {{QStringLiteral("ID"), passportId_}});
    if (found.toLongLong() > 0)
        return;
    Log(QStringLiteral("Паспорт %1 не найден в базе данных: изменения не сохранены").arg(passportId_));
    throw TSaveError(QStringLiteral("Этого паспорта больше нет в базе данных: он удалён на другом рабочем месте. "
                                    "Изменения паспорта сохранить нельзя, в базу данных ничего не записано."),
                     QString(), TSaveError::Cause::Gone);
}

TSaveError TPassportEditFrame::SectionFailed(int tab, const TSaveError& e) const
{
    if (e.GetCause() == TSaveError::Cause::Gone)
        return e;
    return e.WithPlace(QStringLiteral("Не сохранён раздел «%1».").arg(PassportSectionPageControl->tabText(tab)));
}

void TPassportEditFrame::DropUnsavedEdits()
{
    for (TBaseFrame* frame : PassportSectionPageControl->findChildren<TBaseFrame*>())
        frame->DropEdits();
}

void TPassportEditFrame::CancelChanges()
{
    if (isNew_) {
        // The passport goes whatever the save of its active tab says.
        try {
            SaveData();
        } catch (...) {
        }
        DeleteRecord();
        return;
    }
    if (UpdTran->active())
        UpdTran->rollback();
    // A value and its totals are stored together or not at all.
    for (TBaseFrame* frame : PassportSectionPageControl->findChildren<TBaseFrame*>()) {
        auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
        if (!grid || !grid->HasTotals() || !grid->UpdTran->active() || !grid->UpdTran->hasWrites())
            continue;
        try {
            grid->SaveData();
        } catch (const std::exception& e) {
            Log(ui::ExceptionText(e));
            if (grid->UpdTran->active())
                grid->UpdTran->rollback();
        }
    }
}

// Ends every frame's write transaction with a commit, as their destruction would.
void TPassportEditFrame::CommitSectionFrames()
{
    for (TBaseFrame* frame : PassportSectionPageControl->findChildren<TBaseFrame*>()) {
        if (!frame->UpdTran->active())
            continue;
        try {
            frame->UpdTran->commit();
        } catch (const db::Error& e) {
            Log(e.message());
            if (frame->UpdTran->active())
                frame->UpdTran->rollback();
        }
    }
}

void TPassportEditFrame::DeleteRecord()
{
    if (passportId_ < 0)
        return;
    // The rows the frames have posted would otherwise lock the delete out.
    CommitSectionFrames();

    QList<QPair<QString, QString>> references;
    SelTblListQuery->close();
    SelTblListQuery->setParam(QStringLiteral("TBL_NAME"), QStringLiteral("PASSPORTS"));
    SelTblListQuery->open();
    for (SelTblListQuery->first(); !SelTblListQuery->eof(); SelTblListQuery->next()) {
        const QString table = SelTblListQuery->field(QStringLiteral("TABLE_NAME")).asString().trimmed();
        const QString field = SelTblListQuery->field(QStringLiteral("FIELD_NAME")).asString().trimmed();
        if (!isPlainName(table) || !isPlainName(field))
            throw AppError(QStringLiteral("Недопустимое имя таблицы: ") + table + QLatin1Char('.') + field);
        references << qMakePair(table, field);
    }
    SelTblListQuery->close();

    // One transaction: the passport goes whole or stays whole.
    if (UpdTran->active())
        UpdTran->rollback();
    WriteAndCommit([&] {
        for (const auto& [table, field] : references) {
            DelQuery->setSQL(QStringLiteral("delete from \"%1\" where \"%2\" = :ID").arg(table, field));
            DelQuery->setParam(QStringLiteral("ID"), passportId_);
            DelQuery->execSQL();
        }
        DelQuery->setSQL(QStringLiteral("delete from PASSPORTS where PASSPORT_ID = :ID"));
        DelQuery->setParam(QStringLiteral("ID"), passportId_);
        DelQuery->execSQL();
    });
}

void TPassportEditFrame::WriteAndCommit(const std::function<void()>& work)
{
    try {
        UpdTran->ensureStarted();
        work();
        UpdTran->commit();
    } catch (const std::exception& e) {
        if (UpdTran->active())
            UpdTran->rollback();
        Log(ui::ExceptionText(e));
        throw;
    }
}

void TPassportEditFrame::CloneData(int)
{
    clonedId_ = -1;
    cloneFailures_.clear();
    if (passportId_ < 0)
        return;
    int newId = 0;
    {
        db::Dataset idQuery(Data->Db, Data->SelectTran);
        idQuery.setSQL(QStringLiteral("SELECT GEN_ID(GEN_PASSPORTS_ID, 1) as ID FROM RDB$DATABASE;"));
        idQuery.open();
        newId = int(idQuery.field(QStringLiteral("ID")).asInteger());
        idQuery.close();
    }
    // Without the copy's row the sections have nowhere to go: a failure ends here.
    WriteAndCommit([&] {
        DelQuery->setSQL(QStringLiteral("INSERT INTO PASSPORTS(PASSPORT_ID, PRESENT_YEAR, REG_PASP_HOLDER_ID, ORG_ID, "
                                        "SCHEMA_ID) VALUES(:ID, :PRESENT_YEAR, :HOLDER_ID, :ORG_ID, :SCHEMA_ID);"));
        DelQuery->setParam(QStringLiteral("ID"), newId);
        DelQuery->setParam(QStringLiteral("PRESENT_YEAR"), Query->field(QStringLiteral("PRESENT_YEAR")).asInteger() + 1);
        DelQuery->setParam(QStringLiteral("HOLDER_ID"), Query->field(QStringLiteral("REG_PASP_HOLDER_ID")).value());
        DelQuery->setParam(QStringLiteral("ORG_ID"), Query->field(QStringLiteral("ORG_ID")).value());
        DelQuery->setParam(QStringLiteral("SCHEMA_ID"), Query->field(QStringLiteral("SCHEMA_ID")).value());
        DelQuery->execSQL();
    });
    clonedId_ = newId;
    // A section's write transaction, started when its tab was opened, does not see
    // the copy's row: each is ended first (committed, as its destruction would).
    CommitSectionFrames();
    for (TBaseFrame* frame : SectionFrames()) {
        try {
            frame->CloneData(newId);
        } catch (const TSaveError& e) {
            Log(e.ServerMessage() + QStringLiteral(" (Clone ") + frame->GetSectionName() + QStringLiteral(")"));
            cloneFailures_ << frame->GetSectionName();
        } catch (const std::exception& e) {
            Log(ui::ExceptionText(e) + QStringLiteral(" (Clone ") + frame->GetSectionName() + QStringLiteral(")"));
            cloneFailures_ << frame->GetSectionName();
        } catch (...) {
            Log(QStringLiteral("Unknown exception (Clone ") + frame->GetSectionName() + QStringLiteral(")"));
            cloneFailures_ << frame->GetSectionName();
        }
    }
    // The copy stays with the sections that went; the caller learns which did not.
    if (!cloneFailures_.isEmpty())
        throw TSaveError(QStringLiteral("Не скопированы разделы: %1.").arg(cloneFailures_.join(QStringLiteral(", "))), QString(),
                         TSaveError::Cause::Refused);
}

bool TPassportEditFrame::IsValid()
{
    bool valid = true;
    for (TBaseFrame* frame : SectionFrames()) {
        const QString section = frame->GetSectionName();
        if (section != QLatin1String("S0") && section != QLatin1String("S2"))
            continue;
        if (frame->IsValid())
            continue;
        QString text;
        frame->GetCheckMessages(text);
        checkMessages_ += (section == QLatin1String("S0") ? QStringLiteral("Титульный раздел:")
                                                          : QStringLiteral("Раздел 2:"))
                          + kLineBreak + text;
        valid = false;
    }
    return valid;
}

// The window's save and close buttons are in the tab order on the title tab only.
// The tab left behind keeps what was typed on it: its open cell editors go to their
// fields and its pending rows are posted (committed by a later save or when the
// window goes). A refused value or a failed post brings that tab back.
void TPassportEditFrame::PassportSectionPageControlChange(int index)
{
    const int left = shownTab_;
    shownTab_ = index;
    if (auto* form = qobject_cast<TBaseEditForm*>(window())) {
        const Qt::FocusPolicy policy = index == 0 ? Qt::StrongFocus : Qt::ClickFocus;
        for (QWidget* button : {static_cast<QWidget*>(form->SaveBtn), static_cast<QWidget*>(form->CancelBtn)})
            button->setFocusPolicy(policy);
    }
    if (left < 0 || left == index || left >= tabs_.size())
        return;
    try {
        PostTab(left);
    } catch (const TSaveError& e) {
        PassportSectionPageControl->setCurrentIndex(left);
        ShowSaveError(window(), e);
    } catch (const db::SilentAbort&) {
        PassportSectionPageControl->setCurrentIndex(left);
        throw;
    }
}

// ---------------------------------------------------------------- exchange file

void TPassportEditFrame::ExportXml()
{
    const QString workFolder = ExportWorkFolder();
    if (!Query->active() || Query->isEmpty())
        throw AppError(QStringLiteral("Паспорт не открыт"));
    const QString code = Query->field(QStringLiteral("PASSPORT_CODE")).asString();
    // The folder name comes from the data: checked before anything is emptied.
    if (!IsPassportCode(code))
        throw AppError(QStringLiteral("Недопустимый код паспорта \"%1\"").arg(code));

    PassportXml = XMLDoc.get();
    PassportNode = XMLDoc->resetRoot(QStringLiteral("PASSPORT"));
    XMLDoc->setVersion(QStringLiteral("1.0"));
    XMLDoc->setStandalone(QStringLiteral("no"));
    SetRussianLayout();
    const auto text = [this](const char* field) { return Query->field(QLatin1String(field)).asString(); };
    PassportNode->setAttribute(QStringLiteral("Version"), text("SCHEMA_ID"));
    PassportNode->setAttribute(QStringLiteral("PassportUUID"), code);
    PassportNode->setAttribute(QStringLiteral("exportDate"), ExchangeDateText(ExchangeToday()));
    PassportNode->setAttribute(QStringLiteral("PresentYear"), text("PRESENT_YEAR"));
    PassportNode->setAttribute(QStringLiteral("ProgVersion"), GetFileVersion(ProgramPath()));
    AttrValNode = PassportNode->addElement(QStringLiteral("ATTR_VAL"));
    PokValNode = PassportNode->addElement(QStringLiteral("POK_VAL"));
    AdditPokNode = PassportNode->addElement(QStringLiteral("ADDIT_POK"));
    TableExNode = PassportNode->addElement(QStringLiteral("TABLE_EX"));

    const QString folder = PreparePassportFolder(workFolder, code);
    for (TBaseFrame* frame : SectionFrames()) {
        // One run of the totals gives each its final value (see WriteTotals): a
        // second run would write the same values again.
        frame->Calculate();
        frame->OpenQuery();
        frame->ExportXml();
    }
    // A working file, packed into the exchange archive and removed straight after.
    XMLDoc->writeWorkFile(folder + QStringLiteral("/Passport.xml"));
    ExportedFolders << code;
}

CellRoutes ReadCellRoutes()
{
    CellRoutes routes;
    db::Dataset q(Data->Db, Data->SelectTran);
    q.setSQL(QStringLiteral(
        "select cell.CELL_VERSION, r.NAME_SYS, col.TABLE_VER, cell.POK_VERSION, col.\"ORDER\" "
        "from tbl_table_columns col "
        "join tbl_table_cells cell on cell.column_version = col.column_ver "
        "join tbl_razdel_tables t on t.table_version = col.table_ver "
        "join tbl_razdel r on r.razdel_ver = t.razdel_ver"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int id = int(q.field(0).asInteger());
        if (!routes.contains(id))
            routes.insert(id, {q.field(1).asString().trimmed(), int(q.field(2).asInteger()), int(q.field(3).asInteger()),
                               int(q.field(4).asInteger())});
    }
    q.close();
    return routes;
}

namespace {

// The added rows of the file into the sections that own them, before their cells.
void importAddedRows(const QList<TBaseFrame*>& frames, const QList<ImportedAddedRow>& rows)
{
    if (rows.isEmpty())
        return;
    for (TBaseFrame* frame : frames)
        if (auto* list = qobject_cast<TAddedRowListFrame*>(frame))
            list->ImportAddedRows(rows);
}

// Refused values and rows of the grids since their counts were reset.
int gridRefusals(const QList<TBaseFrame*>& frames, bool reset)
{
    int refused = 0;
    for (TBaseFrame* frame : frames)
        if (auto* grid = qobject_cast<TFRGridBaseFrame*>(frame)) {
            refused += grid->ImportRefusals();
            if (reset)
                grid->ResetImportRefusals();
        }
    return refused;
}

} // namespace

int TPassportEditFrame::ImportPassportCells(const xml::Node* root)
{
    // The whole document is checked before anything is handed over.
    return importCells(root, ReadPassportCells(root), nullptr);
}

int TPassportEditFrame::ImportPassportCells(const xml::Node* root, const QList<ImportedCell>& cells,
                                            const CellRoutes& routes)
{
    return importCells(root, cells, &routes);
}

int TPassportEditFrame::importCells(const xml::Node* root, const QList<ImportedCell>& cells, const CellRoutes* knownRoutes)
{
    const QList<ImportedAddedRow> addedRows = ReadPassportAddedRows(root);
    const QList<TBaseFrame*> frames = SectionFrames();
    gridRefusals(frames, true);
    int refused = 0; // besides the grids' own count

    const auto rollBackAll = [&] {
        for (TBaseFrame* frame : frames) {
            QList<db::Transaction*> trans{frame->UpdTran};
            if (auto* title = qobject_cast<TS0Frame*>(frame))
                trans << title->OrgUpdTran;
            for (db::Transaction* t : trans)
                if (t->active()) {
                    try {
                        t->rollback();
                    } catch (const std::exception& e) {
                        Log(ui::ExceptionText(e));
                    }
                }
        }
    };

    try {
        const CellRoutes readRoutes = knownRoutes ? CellRoutes() : ReadCellRoutes();
        const CellRoutes& routes = knownRoutes ? *knownRoutes : readRoutes;

        const xml::Node* tableEx = root->firstElement(QStringLiteral("TABLE_EX"));
        for (TBaseFrame* frame : frames) {
            if (auto* s7 = qobject_cast<TS7Frame*>(frame); s7 && s7->GetSectionName() == QLatin1String("S7"))
                s7->ImportTables(tableEx);
            else if (auto* s8 = qobject_cast<TS8Frame*>(frame); s8 && s8->GetSectionName() == QLatin1String("S8"))
                s8->ImportTables(tableEx);
        }
        importAddedRows(frames, addedRows);

        for (const ImportedCell& cell : cells) {
            const auto found = routes.constFind(cell.CellVersion);
            if (found == routes.constEnd())
                continue; // a cell this database does not know
            const CellRoute& route = found.value();
            const auto handOver = [&](TBaseFrame* frame, int tableVersion) {
                try {
                    frame->ImportXml(cell.Value, tableVersion, route.PokVersion, route.Order, cell.AdditOrd,
                                     cell.AdditPokName, cell.TableName, cell.TableOrd);
                } catch (const std::exception& e) {
                    if (IsServerLost(e))
                        throw; // no cell can go in any more: the passport fails
                    ++refused;
                    Log(ui::ExceptionText(e));
                }
            };
            try {
                for (TBaseFrame* frame : frames) {
                    const QString section = frame->GetSectionName();
                    if (section == QLatin1String("S0") && route.NameSys == QLatin1String("S1")) {
                        auto* title = qobject_cast<TS0Frame*>(frame);
                        if (title && cell.CellVersion == 7394)
                            title->SetOrgValue(QStringLiteral("TYPE_ORG_ID"), cell.Value);
                        else if (title && cell.CellVersion == 7398)
                            title->SetOrgValue(QStringLiteral("KIND_ORG_ID"), cell.Value);
                    }
                    const bool s10 = route.NameSys == QLatin1String("S10");
                    const bool s13 = route.NameSys == QLatin1String("S13_EDUX");
                    const bool lowerS13 = route.PokVersion == 18042 || route.PokVersion == 42620;
                    if (section == QLatin1String("S10_1") && s10 && cell.CellVersion != 12706)
                        handOver(frame, 12622);
                    if (section == QLatin1String("S10_2") && s10 && cell.CellVersion == 12706)
                        handOver(frame, 12694);
                    if (section == QLatin1String("S13_EDUX_1") && s13 && !lowerS13)
                        handOver(frame, 17972);
                    if (section == QLatin1String("S13_EDUX_2") && s13 && lowerS13)
                        handOver(frame, 18018);
                    if (section == route.NameSys)
                        handOver(frame, route.TableVer);
                }
            } catch (const std::exception& e) {
                if (IsServerLost(e))
                    throw;
                // The card refused the value: this cell ends here.
                ++refused;
                Log(ui::ExceptionText(e));
            }
        }
    } catch (...) {
        rollBackAll();
        throw;
    }
    return refused + gridRefusals(frames, false);
}
