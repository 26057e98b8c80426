/*
 * Implements the passports list frame: a filtered list of passports joined to their organisations
 * and dictionaries, a detail box under it, and the actions on checked rows (delete, copy to the
 * next year, report exports, exchange-archive export) plus the archive import. The year,
 * social-system and territory boxes each call ApplyFilter, which rebuilds the condition line
 * appended to the list's select and reopens everything through OpenQuery; OpenQuery then sets the
 * year box, which filters again only when the year differs. Every action is refused while the
 * busy_ flag is up and raises it through BusyScope, and the delete, copy and export loops keep the
 * window painted between passports without taking user input. Errors of one passport are logged
 * and gathered into one warning, while a lost server stops the remaining passports, and the
 * delete, export and import actions then end with db::SilentAbort after the user has been told.
 */
#include "PassportsFrameUnit.h"

#include "core/ServerLoss.h"
#include "platform/ui/ListMessage.h"

#include "core/BaseFormUnit.h"
#include "core/DataUnit.h"
#include "core/MainFormUnit.h"
#include "core/WorkFolder.h"
#include "core/appUtil.h"
#include "passport/PassportEditFormUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/PassportEditorPool.h"
#include "passport/PassportModule.h"
#include "register/ExchangeArchive.h"
#include "register/PassportImport.h"

#include "platform/db/DbError.h"
#include "platform/db/JoinedTransaction.h"
#include "platform/db/Transaction.h"
#include "platform/ui/BalloonHint.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The caption of the frame's warning and error boxes.
const QString kAttention = QStringLiteral("Внимание!");
// Joins the lines inside those boxes' texts and the entries of the lost-server summary.
const QString kLineBreak = QStringLiteral("\n\r");

// The columns of the list, joined to the dictionaries; the filter line follows
// "where (1=1) ".
const char* const kColumns =
    "select cast(0 as integer) as IS_CHECK, PASSPORTS.PASSPORT_ID, PASSPORTS.PASSPORT_UUID, PASSPORTS.PRESENT_YEAR,\n"
    "  PASSPORTS.PRESENT_DATE, PASSPORTS.REG_PASP_HOLDER_ID, PASSPORTS.PASSPORT_INSDT, PASSPORTS.PASSPORT_UPDDT,\n"
    "  PASSPORTS.SCHEMA_ID, PASSPORTS.IS_EXPORT, PASSPORTS.EXPORT_PATH,\n"
    "  REPLACE(uuid_to_char(PASSPORTS.PASSPORT_UUID), '-', '') as PASSPORT_CODE,\n"
    "  ORG.SOC_SYSTEM_ID, ORG.TYPE_ORG_ID, ORG.KIND_ORG_ID, ORG.MUNICIPAL_ID, ORG.ORG_ID, ORG.ORG_NAME, ORG.OPF_ID,\n"
    "  ORG.J_ADDRESS_ID, ORG.F_ADDRESS_ID, ORG.OKPO_CODE, ORG.OKVED_ID, ORG.OKATO_ID, ORG.OKOGU_ID, ORG.OKOPF_ID,\n"
    "  ORG.OKFS_ID, ORG.INN, ORG.KPP, ORG.OKTMO_ID,\n"
    "  TBL_SOC_SYSTEM.NAME as SOC_SYSTEM_NAME, TBL_TYPE_ORG.NAME as TYPE_ORG_NAME, TBL_KIND_ORG.NAME as KIND_ORG_NAME,\n"
    "  TBL_REG_PASP_HOLDER.NAME as REG_PASP_HOLDER_NAME, TBL_LEGAL_FORM.NAME as OPF_NAME, TBL_LEGAL_FORM.CODE as OPF_CODE,\n"
    "  TBL_OKVED.NAME as OKVED_NAME, TBL_OKVED.CODE as OKVED_CODE, TBL_OKATO.NAME as OKATO_NAME,\n"
    "  TBL_OKATO.CODE as OKATO_CODE, TBL_FORM_SOB.NAME as OKFS_NAME, TBL_OKTMO.NAME as OKTMO_NAME,\n"
    "  TBL_OKTMO.OWNER as OKTMO_OWNER, JA.ADDRESS_ADDRESS as J_ADDRESS_ADDRESS, FA.ADDRESS_ADDRESS as F_ADDRESS_ADDRESS\n"
    "from PASSPORTS\n"
    "inner join ORG on ORG.ORG_ID = PASSPORTS.ORG_ID\n"
    "left join TBL_KIND_ORG on TBL_KIND_ORG.ID = ORG.KIND_ORG_ID\n"
    "left join TBL_TYPE_ORG on TBL_TYPE_ORG.ID = ORG.TYPE_ORG_ID\n"
    "left join TBL_SOC_SYSTEM on TBL_SOC_SYSTEM.ID = ORG.SOC_SYSTEM_ID\n"
    "left join TBL_OKVED on TBL_OKVED.ID = ORG.OKVED_ID\n"
    "left join TBL_FORM_SOB on TBL_FORM_SOB.ID = ORG.OKFS_ID\n"
    "left join TBL_OKATO on TBL_OKATO.ID = ORG.OKATO_ID\n"
    "left join TBL_LEGAL_FORM on TBL_LEGAL_FORM.ID = ORG.OPF_ID\n"
    "left join TBL_OKTMO on TBL_OKTMO.ID = ORG.OKTMO_ID\n"
    "left join TBL_REG_PASP_HOLDER on TBL_REG_PASP_HOLDER.ID = PASSPORTS.REG_PASP_HOLDER_ID\n"
    "left join TBL_MUNICIPAL_VIEW on TBL_MUNICIPAL_VIEW.ID = ORG.MUNICIPAL_ID\n"
    "left join ADDRESS FA on FA.ADDRESS_ID = ORG.F_ADDRESS_ID\n"
    "left join ADDRESS JA on JA.ADDRESS_ID = ORG.J_ADDRESS_ID\n"
    "where (1=1) \n";

// Every log write of the frame goes through here, to the application's WriteLog.
void logLine(const QString& text)
{
    WriteLog(text);
}

// While a bulk pass runs: no second pass starts, and the window is kept painted
// without taking the user's clicks and keys (F5, a second delete).
class BusyScope {
public:
    // Raises the flag for the scope's lifetime; the destructor lowers it on any exit, a throw
    // included, so a failed pass does not leave the frame refusing every later action. It sets
    // false whatever the flag was before, so callers test the flag first and never nest two scopes
    // on it.
    explicit BusyScope(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~BusyScope() { flag_ = false; }

private:
    bool& flag_;
};

// Lets paint and timer events through between passports of a long loop; user input stays queued,
// so a click or key cannot start another action or change the list in the middle of a pass.
void keepPainted()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Shows the wait cursor for its scope and restores it on any exit; Qt keeps override cursors on a
// stack, so nested scopes unwind in turn.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The unfiltered select of the list; ApplyFilter appends its condition line to this text.
QString TPassportsFrame::SelectText()
{
    return QString::fromUtf8(kColumns);
}

// How many leading characters of a territory code the filter compares: a two-character code as it
// stands, a code whose sixth and seventh characters are "00" by its first five, any other by
// eleven. For example "12" gives 2, "12345000000" gives 5 (characters six and seven are "00"), and
// "12345678000" gives 11, the whole code.
int TPassportsFrame::TerritoryPrefixLength(const QString& code)
{
    if (code.size() == 2)
        return 2;
    if (code.mid(5, 2) == QLatin1String("00"))
        return 5;
    return 11;
}

TPassportsFrame::TPassportsFrame(QWidget* parent)
    : TPassportsListFrame(parent)
{
    // Without a data module the datasets below are built on a null database and transaction.
    db::Connection* database = Data ? Data->Db : nullptr;
    db::Transaction* readTran = Data ? Data->SelectTran : nullptr;

    // Query only finds a passport by its id among all passports that have an
    // organisation (Open, the return to Id); the list's columns and dictionary
    // joins would only make every opening fetch all passports twice.
    Query->setSQL(QStringLiteral("select PASSPORTS.PASSPORT_ID, PASSPORTS.ORG_ID, PASSPORTS.PRESENT_YEAR\n"
                                 "from PASSPORTS\n"
                                 "inner join ORG on ORG.ORG_ID = PASSPORTS.ORG_ID"));
    // After an edit the changed row is read back from the full view by its id.
    UpdSQL->refreshSQL = QStringLiteral("select * from V_PASSPORTS_FULL where PASSPORT_ID = :PASSPORT_ID");
    // The list starts unfiltered; ApplyFilter replaces this text.
    PassportMemTable->setSQL(SelectText());

    SocSystemQuery = new db::Dataset(database, readTran, this);
    SocSystemQuery->setObjectName(QStringLiteral("SocSystemQuery"));
    // The -1 row "Все" lets the box mean no condition; ApplyFilter adds a social-system condition
    // only for values above -1.
    SocSystemQuery->setSQL(QStringLiteral("select ID, NAME from TBL_SOC_SYSTEM\n"
                                          "union\n"
                                          "select -1, cast('Все' as varchar(200)) from RDB$DATABASE\n"
                                          "order by 1"));
    TerrQuery = new db::Dataset(database, readTran, this);
    TerrQuery->setObjectName(QStringLiteral("TerrQuery"));
    // The box's own drop-down: the "Все" row and the rows of one owner, with the prefix taken off
    // their names.
    TerrQuery->setSQL(QStringLiteral(
        "select cast(-1 as bigint) as ID, cast(-1 as bigint) as OWNER, cast('Все' as varchar(200)) as NAME "
        "from RDB$DATABASE\n"
        "union all\n"
        "select ID, OWNER, cast(replace(NAME, 'городской округ ', '') as varchar(200)) from tbl_oktmo where owner = 46"));
    TerrAllQuery = new db::Dataset(database, readTran, this);
    TerrAllQuery->setObjectName(QStringLiteral("TerrAllQuery"));
    // TerrLookup's text source: every territory with the settlement and district words shortened,
    // so a value outside TerrQuery's rows, such as one set from the territory picker, can still be
    // named.
    TerrAllQuery->setSQL(QStringLiteral(
        "select cast(-1 as bigint) as ID, cast(-1 as bigint) as OWNER, cast('Все' as varchar(200)) as NAME "
        "from RDB$DATABASE\n"
        "union all\n"
        "select ID, OWNER, cast(replace(replace(replace(NAME, 'городское поселение ', ''), 'сельское поселение ', ''), "
        "'муниципального района', 'района') as varchar(200)) from tbl_oktmo"));

    // The filter bar above the grid.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("FilterPanel"));
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    auto* terrRow = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(terrRow);
    auto* yearLabel = new QLabel(QStringLiteral("Отчетный год:"), bar);
    PresentYearEdit = new QSpinBox(bar);
    PresentYearEdit->setObjectName(QStringLiteral("PresentYearEdit"));
    // The range and start value of the year box; OpenQuery later sets it to PresentYear.
    PresentYearEdit->setRange(2000, 2030);
    PresentYearEdit->setValue(2012);
    yearLabel->setBuddy(PresentYearEdit);
    NotYearCheck = new QCheckBox(QStringLiteral("отключить фильтр по году"), bar);
    NotYearCheck->setObjectName(QStringLiteral("NotYearCheck"));
    // The year filter starts off, so the first list shows every year.
    NotYearCheck->setChecked(true);
    auto* socLabel = new QLabel(QStringLiteral("Система соц.сферы:"), bar);
    SocSystemLookup = new ui::DbLookupCombo(bar);
    SocSystemLookup->setObjectName(QStringLiteral("SocSystemLookup"));
    SocSystemLookup->setListSource(SocSystemQuery, QStringLiteral("ID"), QStringLiteral("NAME"));
    SocSystemLookup->setDropDownRows(8);
    SocSystemLookup->setMinimumWidth(200);
    socLabel->setBuddy(SocSystemLookup);
    auto* terrLabel = new QLabel(QStringLiteral("Территория:"), bar);
    TerrLookup = new ui::DbLookupCombo(bar);
    TerrLookup->setObjectName(QStringLiteral("TerrLookup"));
    TerrLookup->setListSource(TerrQuery, QStringLiteral("ID"), QStringLiteral("NAME"));
    TerrLookup->setTextSource(TerrAllQuery, QStringLiteral("ID"), QStringLiteral("NAME"));
    // The edit button's index 0 is the only one handled below; it opens the territory picker.
    TerrLookup->addEditButton(QStringLiteral("Поиск территории (Ctrl+F)"), QKeySequence(Qt::CTRL | Qt::Key_F));
    terrLabel->setBuddy(TerrLookup);
    row->addWidget(yearLabel);
    row->addWidget(PresentYearEdit);
    row->addWidget(NotYearCheck);
    row->addSpacing(12);
    row->addWidget(socLabel);
    row->addWidget(SocSystemLookup);
    row->addStretch(1);
    terrRow->addWidget(terrLabel);
    terrRow->addWidget(TerrLookup, 1);

    DetailEdit = new QPlainTextEdit(this);
    DetailEdit->setObjectName(QStringLiteral("DetailEdit"));
    DetailEdit->setReadOnly(true);
    // A fixed-height read-only box under the grid with the current passport's year, code and
    // organisation.
    DetailEdit->setFixedHeight(90);
    QPalette menuBar = DetailEdit->palette();
    // The background takes the frame's button colour, so the box reads as a panel rather than an
    // input.
    menuBar.setColor(QPalette::Base, palette().color(QPalette::Button));
    DetailEdit->setPalette(menuBar);

    BalloonHint = new ui::BalloonHint(this);
    BalloonHint->setObjectName(QStringLiteral("BalloonHint"));

    // The base frame's layout must be a QVBoxLayout: the filter bar goes in above the grid at
    // index 0 and the detail box after it.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(0, bar);
    layout->addWidget(DetailEdit);

    // The exported rows show a picture in the "*" column instead of the value.
    const int exportColumn = PassportsGrid->columnIndex(QStringLiteral("IS_EXPORT"));
    if (exportColumn >= 0) {
        // The raw 0/1 value is blanked so only the picture drawn below shows; columnsChanged makes
        // the grid take up the changed column.
        PassportsGrid->column(exportColumn).onGetCellParams = [](ui::CellParams& p) { p.text.clear(); };
        PassportsGrid->columnsChanged();
    }
    const QPixmap exported = style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16);
    // Draws only on IS_EXPORT cells whose value is exactly 1; null, 0 or any other value leaves
    // the cell blank. The 16x16 picture is centred: its corner sits 8 pixels left of and above the
    // cell's centre.
    PassportsGrid->onDrawColumnCell = [exported](ui::DrawCellArgs& a) {
        if (a.grid->column(a.column).field != QLatin1String("IS_EXPORT") || a.value(QStringLiteral("IS_EXPORT")).isNull()
            || a.value(QStringLiteral("IS_EXPORT")).toInt() != 1)
            return;
        const QRect r(a.rect.center().x() - 8, a.rect.center().y() - 8, 16, 16);
        a.painter->drawPixmap(r, exported);
    };

    // Both boxes start on "Все" (no condition), before their changes are heard.
    SocSystemLookup->setValue(-1);
    TerrLookup->setValue(-1);

    // Every reopening of the list refreshes the detail box and runs OnListOpened; every move of
    // the current row rewrites the detail.
    PassportMemTable->afterOpen = [this](db::Dataset&) { QueryAfterOpen(); };
    PassportMemTable->afterScroll = [this](db::Dataset&) { PassportMemTableAfterScroll(); };

    connect(PresentYearEdit, &QSpinBox::valueChanged, this, ui::Handler([this] { PresentYearEditChange(); }));
    connect(NotYearCheck, &QCheckBox::toggled, this, ui::Handler([this] { NotYearCheckClick(); }));
    connect(SocSystemLookup, &ui::DbLookupCombo::valueChanged, this, ui::Handler([this] { SocSystemLookupChange(); }));
    connect(TerrLookup, &ui::DbLookupCombo::valueChanged, this, ui::Handler([this] { TerrLookupChange(); }));
    // Only the territory box's first edit button is handled; other indexes do nothing.
    connect(TerrLookup, &ui::DbLookupCombo::editButtonClicked, this,
            ui::Handler([this](int index) {
                if (index == 0)
                    TerrLookupEditButtons0Click();
            }));
    connect(PassportsGrid, &ui::DataGrid::cellClicked, this,
            ui::Handler([this](int position) { PassportsGridCellClick(position); }));
}

void TPassportsFrame::OpenQuery()
{
    // A failure reaches the standard error box; the server's own text of a lost
    // connection, which the box does not show, goes to the log.
    try {
        // TotalCount counts every passport that has an organisation, whatever the filter says.
        TotalCount = db::selectValue(Data->Db, Data->SelectTran,
                                     QStringLiteral("select COUNT(*) as cnt \nfrom PASSPORTS\n"
                                                    "inner join ORG on ORG.ORG_ID=PASSPORTS.ORG_ID\n where (1=1)"))
                         .toInt();
        // The list is closed before SelTran commits and both datasets reopen after it, so nothing
        // reads through the transaction while it ends; the list reopens with the SQL and
        // parameters ApplyFilter last set.
        PassportMemTable->close();
        if (SelTran->active())
            SelTran->commit();
        Query->close();
        Query->open();
        PassportMemTable->open();
    } catch (const db::EngineError& e) {
        if (e.isConnectionLost())
            logLine(e.message());
        throw;
    }
    // Id -1 means no passport to return to; otherwise the cursor goes back to it in the list and
    // in Query when it is still there.
    if (Id > -1) {
        PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {Id});
        Query->locate(QStringLiteral("PASSPORT_ID"), {Id});
    }
    // QSpinBox signals only on a change, so when the box already shows PresentYear nothing more
    // runs and the filter-open loop ends here.
    PresentYearEdit->setValue(PresentYear); // a change there filters and opens once more
}

void TPassportsFrame::Open(int id)
{
    // Remembers the passport to show after the next OpenQuery: the given id when Query is open and
    // holds it, else -1.
    Id = Query->active() && Query->lookup(QStringLiteral("PASSPORT_ID"), {id}, QStringLiteral("PASSPORT_ID")).isValid()
             ? id
             : -1;
}

void TPassportsFrame::Init()
{
    // Only datasets not yet open are opened, so calling Init again retries just those that failed
    // before.
    for (db::Dataset* lookup : {SocSystemQuery, TerrQuery, TerrAllQuery}) {
        if (lookup->active())
            continue;
        // A filter box without its rows is said at once, in the standard error box;
        // the other boxes still load.
        try {
            lookup->open();
        } catch (const std::exception& e) {
            logLine(ui::ExceptionText(e));
            ui::ShowErrorBox(this, ui::UserText(e));
        }
    }
}

void TPassportsFrame::QueryAfterOpen()
{
    // The base handler runs first, then OnListOpened, then the detail box is set to the year line
    // alone.
    TPassportsListFrame::QueryAfterOpen();
    if (OnListOpened)
        OnListOpened();
    DetailEdit->setPlainText(QStringLiteral("Отчетный год: ") + QString::number(PresentYear));
}

void TPassportsFrame::ApplyFilter()
{
    // A territory of 0 is taken as "Все": the box is set back to -1 with its signals blocked, so
    // TerrLookupChange does not start a second ApplyFilter inside this one.
    const QVariant territory0 = TerrLookup->value();
    if (territory0.isValid() && territory0.toLongLong() == 0) {
        const QSignalBlocker quiet(TerrLookup);
        TerrLookup->setValue(-1);
    }
    // The conditions follow the select's "where (1=1) ", each after " and ": with the year filter
    // on and social system 3 chosen the line is " and PASSPORTS.PRESENT_YEAR = :PRESENT_YEAR and
    // ORG.SOC_SYSTEM_ID = :SOC_SYSTEM_ID" with the year and 3 as parameters; with nothing chosen
    // it is empty.
    QStringList conditions;
    QVariantMap params;
    if (!NotYearCheck->isChecked()) {
        conditions << QStringLiteral("PASSPORTS.PRESENT_YEAR = :PRESENT_YEAR");
        params.insert(QStringLiteral("PRESENT_YEAR"), PresentYearEdit->value());
    }
    const QVariant soc = SocSystemLookup->value();
    // -1 is the "Все" row and adds no condition.
    if (soc.isValid() && soc.toLongLong() > -1) {
        conditions << QStringLiteral("ORG.SOC_SYSTEM_ID = :SOC_SYSTEM_ID");
        params.insert(QStringLiteral("SOC_SYSTEM_ID"), soc.toLongLong());
    }
    const QVariant territory = TerrLookup->value();
    // A territory matches an organisation whose OKTMO or OKATO id, as text, starts with the first
    // n characters of the chosen code, n from TerritoryPrefixLength; one :TERR value serves both
    // sides.
    if (territory.isValid() && (territory.toLongLong() > -1 || territory.toLongLong() == -1000000000)) {
        const QString code = QString::number(territory.toLongLong());
        const int n = TerritoryPrefixLength(code);
        conditions << QStringLiteral("(left(cast(ORG.OKTMO_ID as varchar(15)), %1) = :TERR "
                                     "or left(cast(ORG.OKATO_ID as varchar(15)), %1) = :TERR)")
                          .arg(n);
        params.insert(QStringLiteral("TERR"), code.left(n));
    }
    filterLine_ = conditions.isEmpty() ? QString() : QStringLiteral(" and ") + conditions.join(QStringLiteral(" and "));
    filterParams_ = params;

    // The table is closed before its text changes and gets its parameters after setSQL; OpenQuery
    // then reopens it.
    PassportMemTable->close();
    PassportMemTable->setSQL(SelectText() + filterLine_);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        PassportMemTable->setParam(it.key(), it.value());
    OpenQuery();
}

void TPassportsFrame::PresentYearEditChange()
{
    // PresentYear follows the box before filtering, so OpenQuery's setValue finds the same year
    // and does not filter again.
    PresentYear = PresentYearEdit->value();
    ApplyFilter();
}

void TPassportsFrame::NotYearCheckClick()
{
    ApplyFilter();
}

void TPassportsFrame::SocSystemLookupChange()
{
    ApplyFilter();
}

void TPassportsFrame::TerrLookupChange()
{
    ApplyFilter();
}

void TPassportsFrame::TerrLookupEditButtons0Click()
{
    // The picker is made once, on the main form when there is one, and kept for later clicks;
    // without a factory the action reports itself not available.
    if (!FindTerrForm) {
        if (!MainFormExt.CreateTerritoryPicker) {
            NotAvailable();
            return;
        }
        FindTerrForm = MainFormExt.CreateTerritoryPicker(AppMainForm ? static_cast<QWidget*>(AppMainForm) : window());
        if (!FindTerrForm)
            return;
    }
    TerrLookup->clear();
    ui::ExecModal(FindTerrForm.data());
    // The picker's choice, or what its Cancel left there.
    TerrLookup->setValue(TerritoryId);
}

void TPassportsFrame::WriteDetail()
{
    // Built from the list's current row: the year, a rule of 75 dashes, a title, then the
    // passport's code and organisation name.
    const QStringList lines = {
        QStringLiteral("Отчетный год: ") + QString::number(PresentYear),
        QString(75, QLatin1Char('-')),
        QStringLiteral("Паспорт организации социальной сферы"),
        QStringLiteral("Код паспорта: ") + PassportMemTable->field(QStringLiteral("PASSPORT_CODE")).asString(),
        QStringLiteral("Наименование организации: ") + PassportMemTable->field(QStringLiteral("ORG_NAME")).asString(),
    };
    DetailEdit->clear();
    DetailEdit->setPlainText(lines.join(QLatin1Char('\n')));
}

void TPassportsFrame::PassportMemTableAfterScroll()
{
    WriteDetail();
}

void TPassportsFrame::PassportsGridCellClick(int position)
{
    // An empty or closed list ignores clicks; any click on a row rewrites the detail box.
    if (!PassportMemTable->active() || PassportMemTable->isEmpty())
        return;
    WriteDetail();
    QWidget* focus = QApplication::focusWidget();
    const bool gridFocused = focus && (focus == PassportsGrid || PassportsGrid->isAncestorOf(focus));
    // The export balloon needs a click on the IS_EXPORT column while the grid or one of its
    // children has focus, a row whose IS_EXPORT is not null, and a main form to hold it.
    if (!gridFocused || position < 0 || position >= PassportsGrid->columnCount()
        || PassportsGrid->column(position).field != QLatin1String("IS_EXPORT"))
        return;
    const db::Field& exported = PassportMemTable->field(QStringLiteral("IS_EXPORT"));
    if (exported.isNull() || !AppMainForm)
        return;
    const QRect cell = PassportsGrid->currentCellRect();
    // The cell's top-left is moved by the grid's and the frame's own positions, then 11 pixels
    // right and 4 down, to place the balloon.
    const QPoint at(cell.left() + x() + PassportsGrid->x() + 11, cell.top() + y() + PassportsGrid->y() + 4);
    BalloonHint->ActivateHint(AppMainForm, at, QString(),
                              QStringLiteral("Экспортировано:") + QStringLiteral("\n\r")
                                  + PassportMemTable->field(QStringLiteral("EXPORT_PATH")).asString(),
                              ui::MsgIcon::Information, 5000);
}

void TPassportsFrame::SelectAll()
{
    // Both selections are refused while another pass runs and mark themselves as running.
    if (busy_)
        return;
    BusyScope busy(busy_);
    TPassportsListFrame::SelectAll();
}

void TPassportsFrame::DeselectAll()
{
    if (busy_)
        return;
    BusyScope busy(busy_);
    TPassportsListFrame::DeselectAll();
}

void TPassportsFrame::DeleteChecked()
{
    if (busy_ || !PassportMemTable->active())
        return;
    BusyScope busy(busy_);
    // The checked ids and organisation names are read once, before anything is deleted.
    const QList<ReportPassport> marked = MarkedPassports();

    // A passport that cannot be deleted stays whole; the others still go. Without
    // the server none can go: the rest are not tried, and the list, which cannot
    // be read either, is left as it is.
    QStringList notDeleted;
    bool serverLost = false;
    // Passports go one at a time through DeletePassport; an error is logged with the id and the
    // organisation name kept for the warning.
    for (const auto& [passportId, orgName] : marked) {
        if (serverLost) {
            notDeleted << orgName;
            continue;
        }
        try {
            DeletePassport(passportId);
        } catch (const std::exception& e) {
            logLine(ui::ExceptionText(e) + QStringLiteral(" (Delete %1)").arg(passportId));
            notDeleted << orgName;
            const auto* dbError = dynamic_cast<const db::EngineError*>(&e);
            // Only an engine error reporting a lost connection stops the loop; any other error
            // lets the next passport be tried.
            serverLost = dbError && dbError->isConnectionLost();
        }
        keepPainted();
    }
    if (!notDeleted.isEmpty())
        ui::MessageBox(this,
                       (serverLost ? QStringLiteral("Нет связи с сервером базы данных.") + kLineBreak : QString())
                           + QStringLiteral("Не удалось удалить паспорта организаций:") + kLineBreak
                           + notDeleted.join(kLineBreak),
                       kAttention, ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    // After the warning the caller gets db::SilentAbort, not a reopened list.
    if (serverLost)
        throw db::SilentAbort();
}

// The report exports' hooks, one set for every frame; an empty hook makes its action report that
// it is not available.
PassportReportHooks PassportReports;

QList<ReportPassport> TPassportsFrame::MarkedPassports()
{
    // The checked rows in table order as id and organisation-name pairs, read by row index so the
    // current row stays where it is; a closed table gives an empty list.
    QList<ReportPassport> marked;
    if (!PassportMemTable->active())
        return marked;
    PassportMemTable->checkBrowseMode();
    const int check = PassportMemTable->field(QStringLiteral("IS_CHECK")).index();
    const int idField = PassportMemTable->field(QStringLiteral("PASSPORT_ID")).index();
    const int nameField = PassportMemTable->field(QStringLiteral("ORG_NAME")).index();
    for (int row = 0; row < PassportMemTable->recordCount(); ++row)
        if (PassportMemTable->rowValue(row, check).toInt() == 1)
            marked.append({PassportMemTable->rowValue(row, idField).toInt(),
                           PassportMemTable->rowValue(row, nameField).toString()});
    return marked;
}

void TPassportsFrame::ExportXls()
{
    // The hook is tested before the busy flag, so a missing export is reported even while a pass
    // runs.
    if (!PassportReports.ExportXls) {
        NotAvailable();
        return;
    }
    if (busy_)
        return;
    BusyScope busy(busy_);
    PassportReports.ExportXls(this, MarkedPassports());
}

void TPassportsFrame::ExportPdf()
{
    if (!PassportReports.ExportPdf) {
        NotAvailable();
        return;
    }
    if (busy_)
        return;
    BusyScope busy(busy_);
    PassportReports.ExportPdf(this, MarkedPassports());
}

void TPassportsFrame::CopyToNextYear()
{
    if (busy_ || !PassportMemTable->active())
        return;
    BusyScope busy(busy_);
    // Read committed in the list's read transaction: the check sees a copy
    // committed a moment ago in this same pass.
    db::Dataset exists(Query->database(), Query->transaction(), this);
    // The query is opened once per passport, with the organisation and the following year as
    // parameters.
    exists.setSQL(QStringLiteral("select 1 from v_passport where org_id =:ID and present_year =:YEAR"));

    PassportMemTable->checkBrowseMode();
    const int check = PassportMemTable->field(QStringLiteral("IS_CHECK")).index();
    const int idField = PassportMemTable->field(QStringLiteral("PASSPORT_ID")).index();
    QList<int> ids;
    // Ids are gathered first; each copy then finds its row again by locate, and a passport no
    // longer listed is skipped without a word.
    for (int row = 0; row < PassportMemTable->recordCount(); ++row) {
        if (PassportMemTable->rowValue(row, check).toInt() == 1)
            ids << PassportMemTable->rowValue(row, idField).toInt();
        keepPainted();
    }

    int copied = 0;
    QStringList notCopied;
    for (int passportId : ids) {
        if (!PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passportId}))
            continue; // no longer listed
        const qlonglong orgId = PassportMemTable->field(QStringLiteral("ORG_ID")).asInteger();
        const qlonglong nextYear = PassportMemTable->field(QStringLiteral("PRESENT_YEAR")).asInteger() + 1;
        const QString orgName = PassportMemTable->field(QStringLiteral("ORG_NAME")).asString();

        // A check that fails is logged and counts as not found, so the copy goes ahead.
        bool found = false;
        try {
            exists.close();
            exists.setParam(QStringLiteral("ID"), orgId);
            exists.setParam(QStringLiteral("YEAR"), nextYear);
            exists.open();
            found = !exists.isEmpty();
            exists.close();
        } catch (const std::exception& e) {
            logLine(ui::ExceptionText(e));
        }
        // A passport whose organisation already has one for PRESENT_YEAR + 1 is not copied; the
        // user is told for each, and it is not counted or named among the failures.
        if (found) {
            ui::MessageBox(this,
                           QStringLiteral("Паспорт для организации ") + orgName + QStringLiteral(" на ")
                               + QString::number(nextYear)
                               + QStringLiteral(" год существует! Копирование паспорта отменено!"),
                           QStringLiteral("Паспорт на ") + QString::number(nextYear)
                               + QStringLiteral(" год уже существует..."),
                           ui::MsgIcon::Information, ui::MsgButtons::Ok);
            continue;
        }

        // The wait cursor holds for this passport's copy only and is restored at the end of the
        // iteration, before the next check can show a box.
        WaitCursor wait;
        int copyId = -1;
        QStringList failedSections;
        std::unique_ptr<TPassportEditForm> editor;
        try {
            editor = CreateForm<TPassportEditForm>();
            editor->SetId(passportId);
            // A section that fails raises after the others were copied: the copy
            // and the failed sections are read back either way.
            try {
                editor->CloneActionExecute();
            } catch (...) {
                copyId = editor->PassportEditFrame->ClonedPassportId();
                failedSections = editor->PassportEditFrame->CloneFailures();
                throw;
            }
            copyId = editor->PassportEditFrame->ClonedPassportId();
            failedSections = editor->PassportEditFrame->CloneFailures();
            if (failedSections.isEmpty()) {
                // The original's open tab; the copy is whole whatever this says.
                try {
                    editor->Save();
                } catch (const std::exception& e) {
                    logLine(ui::ExceptionText(e));
                }
            }
        } catch (const std::exception& e) {
            logLine(ui::ExceptionText(e) + QStringLiteral(" (Clone %1)").arg(passportId));
            // An error before any section failure was read still marks the passport failed, by an
            // empty entry, so its copy is undone and it is named below.
            if (failedSections.isEmpty())
                failedSections << QString();
        }
        editor.reset(); // its sections' transactions end before the copy may go
        if (failedSections.isEmpty()) {
            ++copied;
        } else {
            // All or nothing: a copy that lacks a section goes again.
            if (copyId >= 0) {
                try {
                    DeletePassport(copyId);
                } catch (const std::exception& e) {
                    logLine(ui::ExceptionText(e) + QStringLiteral(" (Delete %1)").arg(copyId));
                }
            }
            notCopied << orgName;
        }
        keepPainted();
    }
    exists.close();

    ui::MessageBox(this,
                   QStringLiteral("Всего скопировано паспортов на следующий год: ") + QString::number(copied),
                   QStringLiteral("Копирование паспортов завершено..."), ui::MsgIcon::Information, ui::MsgButtons::Ok);
    if (!notCopied.isEmpty())
        ui::MessageBox(this,
                       QStringLiteral("Не удалось скопировать паспорта организаций на следующий год:") + kLineBreak
                           + notCopied.join(kLineBreak),
                       kAttention, ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    // The list is read again so new copies show.
    OpenQuery();
}

// ---------------------------------------------------------------- exchange archives

QString TPassportsFrame::ExportStamp(const QDateTime& when, const QString& archiveFile)
{
    // Stamps longer than 255 characters lose the middle of the path: with a 21-character time head
    // and a 300-character path, the path's last 255 - 21 - 3 = 231 characters follow "...", giving
    // exactly 255.
    const int limit = 255;
    const QString head = when.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")) + QStringLiteral(": ");
    const QString path = QDir::toNativeSeparators(archiveFile);
    if (head.size() + path.size() <= limit)
        return head + path;
    // The time and the file's own name matter most: the middle of the path goes.
    const QString gap = QStringLiteral("...");
    return head + gap + path.right(limit - head.size() - gap.size());
}

int TPassportsFrame::ExportChecked()
{
    // The export that marks each archived passport in PASSPORTS (IS_EXPORT and EXPORT_PATH).
    return ExportMarked(true);
}

int TPassportsFrame::ExportForUpload()
{
    // The same export without the marks: the archive is written and the list's flags stay as they
    // were.
    return ExportMarked(false);
}

int TPassportsFrame::ExportMarked(bool stamp)
{
    if (busy_ || !PassportMemTable->active())
        return 0;
    BusyScope busy(busy_);
    const QList<ReportPassport> marked = MarkedPassports();

    // The folder the editor writes into, whose passport folders are removed
    // afterwards; one that ClearDir refuses stops the export before anything is
    // written.
    QString work;
    // An empty selection needs no work folder and ends with a count of 0.
    if (!marked.isEmpty()) {
        try {
            work = ExchangeWorkFolder();
        } catch (const std::exception& e) {
            ui::MessageBox(this, ui::ExceptionText(e), kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
            return 0;
        }
    }

    int count = 0;
    QList<int> ids;
    QStringList exported, notExported;
    bool serverLost = false;
    {
        WaitCursor wait;
        // ExportedFolders gathers the passport folders written in this pass; the archive is made
        // from them and they are removed afterwards.
        ExportedFolders.clear();
        // One hidden editor per branch, opened on each of its passports in turn.
        TPassportEditorPool editors(CreatePassportEditor);
        for (const auto& [passportId, orgName] : marked) {
            // Without the server the rest are not tried: each would wait on it again.
            if (serverLost) {
                notExported << orgName;
                continue;
            }
            bool written = false;
            QString incomplete; // shown once the passport's writes are stored
            try {
                // What the editor writes for one passport (totals, the save) is
                // stored in one transaction: its frames join it.
                db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                                QStringLiteral("nowait")});
                tran.start();
                try {
                    {
                        db::JoinedScope joined(Data->Db, &tran);
                        TPassportEditForm* editor = editors.Open(passportId);
                        // Only a passport that passes the editor's check is exported and counted;
                        // for any other the check messages are kept for its warning.
                        if (editor->PassportEditFrame->IsValid()) {
                            editor->ExportActionExecute();
                            written = true;
                            ++count;
                            ids << passportId;
                            exported << orgName;
                        } else {
                            incomplete = editor->PassportEditFrame->CheckMessages();
                        }
                        try {
                            // Save runs in both cases, in the same transaction; its errors are
                            // logged and only a lost server breaks off the passport.
                            editor->Save();
                        } catch (const std::exception& e) {
                            logLine(ui::ExceptionText(e));
                            if (IsServerLost(e))
                                throw;
                        }
                        editors.Release(editor);
                    }
                    tran.commit();
                } catch (...) {
                    // Any error rolls the passport's writes back before it goes on; a failed
                    // rollback is only logged, so the first error is the one raised.
                    if (tran.active()) {
                        try {
                            tran.rollback();
                        } catch (const std::exception& e) {
                            logLine(ui::ExceptionText(e));
                        }
                    }
                    throw;
                }
            } catch (const std::exception& e) {
                // Errors other than a lost server leave ExportMarked at once; a lost server ends
                // the loop. written is set as soon as the export action returns, so a passport
                // lost later, in Save or the commit, still counts as exported and is not listed as
                // not exported.
                if (!IsServerLost(e))
                    throw;
                logLine(ui::ExceptionText(e));
                serverLost = true;
                if (!written)
                    notExported << orgName;
            }
            // The incomplete-fields warning comes per passport, after its transaction has ended,
            // and not once the server is lost.
            if (!written && !serverLost)
                ui::MessageBox(this,
                               QStringLiteral("В паспорте организации \"") + orgName
                                   + QStringLiteral("\" не заполнены все обязательные поля!") + kLineBreak
                                   + QStringLiteral("Паспорт не будет экспортирован") + kLineBreak + incomplete,
                               kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
            keepPainted();
        }
    }
    // The lost-server summary lists both groups with their counts; an archive is still offered
    // below for the passports already exported.
    if (serverLost)
        ui::ListMessageBox(this,
                           QStringLiteral("Нет связи с сервером базы данных. Экспорт паспортов остановлен."),
                           QStringList{QStringLiteral("Экспортированы (%1):").arg(exported.size())} + exported
                               + QStringList{QString(), QStringLiteral("Не экспортированы (%1):").arg(notExported.size())}
                               + notExported,
                           kLineBreak, kAttention, ui::MsgIcon::Warning);

    // The passport folders of this export go again, whatever happens below; the
    // rest of the work folder is the user's.
    const auto removeFolders = qScopeGuard([&] {
        // work is empty when nothing was marked; the guard exists from here on and runs on every
        // return below, the early ones included.
        if (!work.isEmpty())
            RemovePassportFolders(work, ExportedFolders);
    });
    QString archiveFile;
    // Cancelling the dialog drops the count to 0, so nothing is stamped and 0 is reported.
    if (count > 0) {
        archiveFile = ui::GetSaveFileName(this, QStringLiteral("Экспорт паспортов"),
                                          ProgramDir() + QStringLiteral("/export"),
                                          QStringLiteral("Файлы экспорта (*.z)|*.z|Все файлы (*.*)|*.*"),
                                          false);
        if (archiveFile.isEmpty()) {
            count = 0;
        } else {
            // A name without a suffix gets ".z" ("base" becomes "base.z"), and the path is made
            // absolute for the check, the archive and the stamp.
            if (QFileInfo(archiveFile).suffix().isEmpty())
                archiveFile += QStringLiteral(".z");
            archiveFile = QFileInfo(archiveFile).absoluteFilePath();
            // Any reason PassportFoldersRefusal gives stops the export before an archive is
            // written or a passport stamped.
            if (const QString why = PassportFoldersRefusal(archiveFile, work, ExportedFolders); !why.isEmpty()) {
                ui::MessageBox(this, why, kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
                return 0;
            }
            try {
                WaitCursor wait;
                ExchangeArchive(ExchangePass).write(archiveFile, work, ExportedFolders);
            } catch (const std::exception& e) {
                // Nothing is stamped and no count is reported for an archive that is not there.
                logLine(ui::ExceptionText(e));
                ui::MessageBox(this, ui::ExceptionText(e), kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
                return 0;
            }
        }
    }
    // With no archive written (nothing valid, or the dialog cancelled) there is nothing to stamp.
    if (count == 0)
        ids.clear();

    // The archive is written: a stamp the server does not take is told with the count.
    QString notStamped;
    bool committing = false; // a commit left unanswered may have been stored all the same
    // Stamps are written only by ExportChecked, only for the passports in the written archive and
    // not after the server was lost; all carry one text and go in one transaction, so either every
    // one is marked or none is.
    if (stamp && !ids.isEmpty() && !serverLost) {
        db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                        QStringLiteral("nowait")});
        try {
            tran.start();
            db::Dataset update(Data->Db, &tran);
            update.setSQL(QStringLiteral(
                "update PASSPORTS set IS_EXPORT = 1, EXPORT_PATH = :EXPORT_PATH where PASSPORT_ID = :PASSPORT_ID"));
            const QString text = ExportStamp(QDateTime::currentDateTime(), archiveFile);
            for (int id : ids) {
                update.setParam(QStringLiteral("EXPORT_PATH"), text);
                update.setParam(QStringLiteral("PASSPORT_ID"), id);
                update.execSQL();
            }
            committing = true;
            tran.commit();
        } catch (const std::exception& e) {
            logLine(ui::ExceptionText(e));
            if (tran.active()) {
                try {
                    tran.rollback();
                } catch (const std::exception& e2) {
                    logLine(ui::ExceptionText(e2));
                }
            }
            // A refused stamp is in the log only; a lost server is told, the archive being written.
            serverLost = IsServerLost(e);
            // committing tells which message applies: raised just before the commit, so a loss
            // after it leaves the marks unknown, while a loss before it means none were stored.
            if (serverLost)
                notStamped = QStringLiteral("Архив \"%1\" записан, но ").arg(archiveFile)
                    + (committing ? QStringLiteral("неизвестно, отмечены ли паспорта в нём в списке как "
                                                   "экспортированные: сервер базы данных не ответил.")
                                  : QStringLiteral("паспорта в нём не отмечены в списке как экспортированные: нет "
                                                   "связи с сервером базы данных."));
        }
    }

    // The count is always reported, with the stamp warning added, and the box turns to a warning,
    // only when the server was lost while stamping.
    ui::MessageBox(this,
                   QStringLiteral("Всего экспортировано паспортов: ") + QString::number(count)
                       + (notStamped.isEmpty() ? QString() : kLineBreak + notStamped),
                   QStringLiteral("Экспорт паспортов завершен..."),
                   notStamped.isEmpty() ? ui::MsgIcon::Information : ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    if (serverLost)
        throw db::SilentAbort(); // told; the list cannot be read again either
    return count;
}

void TPassportsFrame::ImportPassports()
{
    if (busy_)
        return;
    int imported = 0;
    bool serverLost = false;
    {
        // The import, its hidden editors and the busy flag end with this scope, before the list is
        // read again.
        BusyScope busy(busy_);
        TPassportImport import(this);
        import.CreatePassportEditor = CreatePassportEditor;
        imported = import.ImportActionExecute();
        serverLost = import.StoppedForLostServer();
    }
    if (imported < 0)
        return; // cancelled
    if (serverLost)
        throw db::SilentAbort(); // told; the list cannot be read either and stays as it is
    // A failed reopening after an import is logged and shown but not raised, the passports being
    // in already.
    try {
        OpenQuery();
    } catch (const std::exception& e) {
        logLine(ui::ExceptionText(e));
        ui::MessageBox(this, ui::ExceptionText(e), kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
    }
}
