#include "FRGridBaseFrameUnit.h"

#include "core/ServerLoss.h"

#include "PassportEditFormUnit.h"
#include "PassportXml.h"

#include "core/DataUnit.h"
#include "core/HelpMsgEditFormUnit.h"
#include "core/appUtil.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSet>
#include <QHash>
#include <QStyle>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

const QString kAttention = QStringLiteral("Внимание!");

} // namespace

// ---------------------------------------------------------------- balloon hint

TBalloonHint::TBalloonHint(QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TBalloonHint::CancelHint);
}

TBalloonHint::~TBalloonHint()
{
    delete window_.data();
}

void TBalloonHint::ActivateHint(QWidget* anchor, const QPoint& point, const QString& text, int ms)
{
    CancelHint();
    lastText_ = text;
    lastDuration_ = ms;
    lastPoint_ = point;
    if (!anchor)
        return;
    auto* w = new QFrame(anchor, Qt::ToolTip | Qt::FramelessWindowHint);
    w->setObjectName(QStringLiteral("BalloonHintWindow"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setFrameShape(QFrame::Box);
    w->setAutoFillBackground(true);
    w->setBackgroundRole(QPalette::ToolTipBase);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* icon = new QLabel(w);
    const int size = w->style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(w->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(text, w);
    label->setObjectName(QStringLiteral("BalloonHintText"));
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::ToolTipText);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    w->adjustSize();
    w->move(anchor->mapToGlobal(point));
    w->show();
    window_ = w;
    timer_->start(ms);
}

void TBalloonHint::CancelHint()
{
    timer_->stop();
    if (window_) {
        QWidget* w = window_;
        window_ = nullptr;
        delete w;
    }
}

bool TBalloonHint::Visible() const
{
    return window_ && window_->isVisible();
}

QWidget* TBalloonHint::Window() const
{
    return window_;
}

// ---------------------------------------------------------------- the frame

const QString TFRGridBaseFrame::ThousandsNote = QStringLiteral(
    "Внимание! Значения показателей раздела заполняются исключительно в тысячах рублей с одним знаком после запятой");

std::function<void(TFRGridBaseFrame&, qsizetype, qsizetype)> TFRGridBaseFrame::AfterFillRow;

std::function<QWidget*()> TFRGridBaseFrame::ActivePassportFormFinder = []() -> QWidget* {
    return ActivePassportForm.data();
};

TFRGridBaseFrame::TFRGridBaseFrame(QWidget* parent)
    : TBaseFrame(parent)
{
    // The write transaction stays open from the opening to the next save: read
    // committed, so that it sees rows other transactions commit meanwhile (a new
    // passport to copy into), and no wait, so that a lock never hangs the window.
    UpdTran->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    BuildForm();
    Query->beforeScroll = [this](db::Dataset&) { QueryBeforeScroll(); };
    Query->afterScroll = [this](db::Dataset&) { QueryAfterScroll(); };
}

TFRGridBaseFrame::~TFRGridBaseFrame()
{
    // The handlers reach members of this class, which are gone when the base class
    // frees the components: the dataset may still scroll and the grid lose the focus.
    Query->beforeScroll = nullptr;
    Query->afterScroll = nullptr;
    DataGrid->disconnect(this);
    DataGrid->onGetCellParams = nullptr;
    DataGrid->onDrawColumnCell = nullptr;
    DataGrid->onKeyDown = nullptr;
    DataGrid->onCellEditable = nullptr;
    for (int c = 0; c < DataGrid->columnCount(); ++c)
        DataGrid->column(c).onUpdateData = nullptr;
    BalloonHint->CancelHint();
}

void TFRGridBaseFrame::BuildForm()
{
    auto action = [this](const char* name, const QString& caption, const QString& hint, const QKeySequence& shortcut) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    AddAction = action("AddAction", QStringLiteral("Добавить"), QStringLiteral("Добавить показатель"), QKeySequence(Qt::Key_Insert));
    DellAction = action("DellAction", QStringLiteral("Удалить"), QStringLiteral("Удалить показатель"),
                        QKeySequence(Qt::CTRL | Qt::Key_Delete));
    RefreshAction = action("RefreshAction", QStringLiteral("Обновить"), QStringLiteral("Обновить данные"), QKeySequence(Qt::Key_F5));
    CalcAction = action("CalcAction", QStringLiteral("Вычислить"), QStringLiteral("Вычислить значения ячеек"), {});
    ExportToXlsAction = action("ExportToXlsAction", QStringLiteral("Экспорт в Excel"), QStringLiteral("Экспорт таблицы в Excel"), {});
    ExportToDocAction = action("ExportToDocAction", QStringLiteral("Экспорт в RTF"), QStringLiteral("Экспорт таблицы в RTF"), {});
    ExportToHtmlAction = action("ExportToHtmlAction", QStringLiteral("Экспорт в HTML"), QStringLiteral("Экспорт таблицы в HTML"), {});
    SaveAction = action("SaveAction", QStringLiteral("Сохранить"), QStringLiteral("Сохранить изменения"), QKeySequence(Qt::CTRL | Qt::Key_S));
    HelpAction = action("HelpAction", QStringLiteral("Вызов контекстной справки"), QString(), QKeySequence(Qt::Key_F1));
    EditHepMsgAction = action("EditHepMsgAction", QStringLiteral("Редактирование справочного сообщения"),
                              QStringLiteral("Редактирование справочного сообщения для выбраной ячейки"), QKeySequence(Qt::Key_F12));
    // Icons of the toolkit's standard set (the theme's where it has one), looked up
    // once per style: every section frame of a passport has the same tool bar.
    const auto icon = [this](const char* themeName, QStyle::StandardPixmap fallback) {
        static QHash<QPair<const QStyle*, int>, QIcon> icons;
        const auto key = qMakePair(static_cast<const QStyle*>(style()), int(fallback));
        auto it = icons.constFind(key);
        if (it == icons.constEnd())
            it = icons.insert(key, QIcon::fromTheme(QLatin1String(themeName), style()->standardIcon(fallback)));
        return *it;
    };
    AddAction->setIcon(icon("list-add", QStyle::SP_FileDialogNewFolder));
    DellAction->setIcon(icon("list-remove", QStyle::SP_TrashIcon));
    RefreshAction->setIcon(icon("view-refresh", QStyle::SP_BrowserReload));
    CalcAction->setIcon(icon("accessories-calculator", QStyle::SP_DialogApplyButton));
    SaveAction->setIcon(icon("document-save", QStyle::SP_DialogSaveButton));
    HelpAction->setIcon(icon("help-contents", QStyle::SP_DialogHelpButton));
    AddAction->setEnabled(false);
    DellAction->setEnabled(false);
    CalcAction->setEnabled(false);
    CalcAction->setVisible(false);

    connect(AddAction, &QAction::triggered, this, ui::Handler([this] { AddActionExecute(); }));
    connect(DellAction, &QAction::triggered, this, ui::Handler([this] { DellActionExecute(); }));
    connect(RefreshAction, &QAction::triggered, this, ui::Handler([this] { RefreshActionExecute(); }));
    connect(CalcAction, &QAction::triggered, this, ui::Handler([this] { CalcActionExecute(); }));
    connect(ExportToXlsAction, &QAction::triggered, this, ui::Handler([this] { ExportToXlsActionExecute(); }));
    connect(ExportToDocAction, &QAction::triggered, this, ui::Handler([this] { ExportToDocActionExecute(); }));
    connect(ExportToHtmlAction, &QAction::triggered, this, ui::Handler([this] { ExportToHtmlActionExecute(); }));
    connect(SaveAction, &QAction::triggered, this, ui::Handler([this] { SaveActionExecute(); }));
    connect(HelpAction, &QAction::triggered, this, ui::Handler([this] { HelpActionExecute(); }));
    connect(EditHepMsgAction, &QAction::triggered, this, ui::Handler([this] { EditHepMsgActionExecute(); }));

    ExportPopupMenu = new QMenu(this);
    ExportPopupMenu->setObjectName(QStringLiteral("ExportPopupMenu"));
    ExportPopupMenu->addAction(ExportToXlsAction);
    ExportPopupMenu->addAction(ExportToDocAction);
    ExportPopupMenu->addAction(ExportToHtmlAction);

    // Top panel: the tool bar and the info panel.
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    // At least the designed 29 pixels; taller when the note above the grid needs
    // more lines at the window's width.
    TopPanel->setMinimumHeight(29);
    TopPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    ToolBar = new QToolBar(TopPanel);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // The bar takes the width its visible buttons need, so that none of them
    // goes behind an overflow mark; the info panel gets the rest.
    ToolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The buttons are made without a parent: the bar's widget action takes each
    // one out of its parent and puts it back, and a parentless button spares that
    // round trip (the bar is still each button's parent once added).
    auto button = [this](QAction* a, const char* name, bool hidden) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(a);
        QAction* slot = ToolBar->addWidget(b);
        const auto sync = [slot, a, hidden] { slot->setVisible(!hidden && a->isVisible()); };
        sync();
        connect(a, &QAction::changed, slot, sync);
        return b;
    };
    AddButton = button(AddAction, "AddButton", false);
    DelButton = button(DellAction, "DelButton", false);
    SaveButton = button(SaveAction, "SaveButton", true);
    ToolBar->addSeparator();
    RefreshButton = button(RefreshAction, "RefreshButton", true);
    ToolBar->addSeparator()->setVisible(false);
    CalcButton = button(CalcAction, "CalcButton", false);
    ToolBar->addSeparator();
    ExportButton = new QToolButton;
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    ExportButton->setText(QStringLiteral("Экспорт"));
    ExportButton->setIcon(icon("document-export", QStyle::SP_DriveFDIcon));
    ExportButton->setToolTip(QStringLiteral("Экспорт данных таблицы"));
    ExportButton->setMenu(ExportPopupMenu);
    ExportButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(ExportButton);
    ToolBar->addSeparator();
    HelpButton = button(HelpAction, "HelpButton", false);
    top->addWidget(ToolBar);

    InfoPanel = new QFrame(TopPanel);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    auto* info = new QHBoxLayout(InfoPanel);
    info->setContentsMargins(2, 0, 2, 0);
    InfoLabel = new QLabel(ThousandsNote, InfoPanel);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setAlignment(Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    QFont bold = InfoPanel->font();
    bold.setBold(true);
    InfoPanel->setFont(bold);
    info->addWidget(InfoLabel);
    top->addWidget(InfoPanel, 1);
    top->addStretch(0);
    InfoPanel->setVisible(false);

    DataGrid = new ui::DataGrid(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    ui::GridOptions options;
    options.tabs = true;
    options.enterAsTab = true;
    options.cancelOnExit = true;
    options.rowHeightFollowsText = true;
    options.fitColumns = true;
    options.findDialog = true;
    DataGrid->setOptions(options);
    DataGrid->setDataset(Query);
    DataGrid->onGetCellParams = [this](ui::CellParams& p) { DataGridGetCellParams(p); };
    DataGrid->onDrawColumnCell = [this](ui::DrawCellArgs& a) { DataGridDrawColumnCell(a); };
    DataGrid->onKeyDown = [this](QKeyEvent* e) {
        bool swallow = false;
        DataGridKeyDown(e, swallow);
        return swallow;
    };
    connect(DataGrid, &ui::DataGrid::entered, this, ui::Handler([this] { DataGridEnter(); }));
    connect(DataGrid, &ui::DataGrid::exited, this, ui::Handler([this] { DataGridExit(); }));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(AddAction);
    PopupMenu->addAction(DellAction);
    PopupMenu->addAction(SaveAction);
    PopupMenu->addSeparator();
    PopupMenu->addAction(RefreshAction);
    PopupMenu->addSeparator();
    QMenu* exportMenu = PopupMenu->addMenu(QStringLiteral("Экспорт таблицы"));
    exportMenu->addAction(ExportToXlsAction);
    exportMenu->addAction(ExportToDocAction);
    exportMenu->addAction(ExportToHtmlAction);
    PopupMenu->addSeparator();
    PopupMenu->addAction(HelpAction);
    PopupMenu->addSeparator()->setVisible(false);
    // The help-text editor's entry is hidden; its shortcut (F12) works through the action.
    QAction* editEntry = PopupMenu->addAction(EditHepMsgAction->text());
    editEntry->setVisible(false);
    connect(editEntry, &QAction::triggered, EditHepMsgAction, &QAction::trigger);
    DataGrid->setContextMenu(PopupMenu);

    BalloonHint = new TBalloonHint(this);
    BalloonHint->setObjectName(QStringLiteral("BalloonHint"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TopPanel);
    layout->addWidget(DataGrid, 1);
}

int TFRGridBaseFrame::ContentHeight() const
{
    QTableView* view = DataGrid->view();
    int rows = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        rows += view->rowHeight(r);
    const int titles = view->horizontalHeader()->sizeHint().height();
    const int scrollBar = view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
        ? 0
        : view->horizontalScrollBar()->sizeHint().height();
    return TopPanel->sizeHint().height() + titles + rows + 2 * view->frameWidth() + scrollBar + 2;
}

QString TFRGridBaseFrame::SectionNameOf(const QString& className)
{
    QString name = className;
    name.remove(QStringLiteral("Frame"), Qt::CaseInsensitive);
    const qsizetype t = name.indexOf(u'T');
    if (t >= 0)
        name.remove(t, 1);
    return name;
}

QString TFRGridBaseFrame::MetaSectionName() const
{
    return layout_.MetaSection.isEmpty() ? SectionName : layout_.MetaSection;
}

QString TFRGridBaseFrame::MetaCondition() const
{
    QString condition = QStringLiteral("r.NAME_SYS = :NAME_SYS");
    if (layout_.MetaTable != 0)
        condition += QStringLiteral(" and t.TABLE_VERSION = :META_TABLE");
    return condition;
}

void TFRGridBaseFrame::SetMetaParams(db::Dataset& ds) const
{
    ds.setParam(QStringLiteral("NAME_SYS"), MetaSectionName());
    if (layout_.MetaTable != 0)
        ds.setParam(QStringLiteral("META_TABLE"), layout_.MetaTable);
}

std::unique_ptr<db::Dataset> TFRGridBaseFrame::SectionMetadata(const QString& select, const QString& alias,
                                                               const QString& tail) const
{
    auto q = std::make_unique<db::Dataset>(Data->Db, Data->SelectTran);
    q->setSQL(select
              + QStringLiteral(" join tbl_razdel_tables t on t.table_version = %1.table_ver"
                               " join tbl_razdel r on r.razdel_ver = t.razdel_ver where ")
                    .arg(alias)
              + MetaCondition() + tail);
    SetMetaParams(*q);
    return q;
}

void TFRGridBaseFrame::SetUpSection(const SectionLayout& layout)
{
    layout_ = layout;
    SetSectionName(SectionNameOf(QString::fromLatin1(metaObject()->className())));
    const QString key = SectionName + QStringLiteral("_ID");
    // Table and column names come from the class name, never from input; the
    // key breaks ties of ORDR so that positions (bookmarks) survive a reopen.
    const QString owner = layout.OwnerKey.isEmpty() ? QString() : layout.OwnerKey + QStringLiteral(", ");
    Query->setSQL(QStringLiteral("select * from %1 where PASSPORT_ID = :ID order by %2ORDR, %3").arg(SectionName, owner, key));
    // The section is reopened after every save, refresh and tab change; the
    // statement is prepared once per frame (section tables are never dropped).
    Query->setKeepPrepared(true);
    UpdSQL->setGenerator(key, QStringLiteral("GEN_") + key);
    UpdSQL->insertSQL.clear();

    QList<ui::GridColumn> columns = layout.Columns;
    if (layout.DictionaryCheckOnUpdate && columns.size() > 3)
        columns[3].onUpdateData = [this](ui::UpdateDataArgs& a) { DataGridColumns3UpdateData(a); };
    // The typing checks of the rule table, and the check of a typed text before the
    // field converts it, run before a column's own handler.
    // Every editable column: a number with more decimals than its field keeps is
    // refused as typed, rule or none.
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns[c].readOnly || columns[c].field.isEmpty())
            continue;
        columns[c].onUpdateData = [this, own = columns[c].onUpdateData](ui::UpdateDataArgs& a) {
            ApplyTypingRules(a);
            RefuseTypedText(a);
            if (a.accept && own)
                own(a);
        };
    }
    DataGrid->onCellEditable = [this](int row, int column) { return CellEditable(row, column); };
    DataGrid->setColumns(columns);
    ui::GridOptions options = DataGrid->options();
    options.fitColumns = layout.FitColumns;
    options.frozenColumns = layout.FrozenColumns;
    options.titleHeight = layout.TitleHeight;
    options.rowHeightFollowsText = layout.RowHeightFollowsText;
    DataGrid->setOptions(options);
    if (!layout.InfoNote.isEmpty()) {
        InfoLabel->setText(layout.InfoNote);
        InfoPanel->setVisible(true);
        ToolBar->setFixedWidth(215);
    }
    const int numRow = DataGrid->columnIndex(QStringLiteral("NUM_ROW"));
    if (numRow >= 0)
        FirstValueColumn = numRow + 1;
}

void TFRGridBaseFrame::BuildUpdateSql()
{
    if (!UpdSQL->insertSQL.isEmpty() || SectionName.isEmpty())
        return;
    const QString table = SectionName;
    const QString key = table + QStringLiteral("_ID");
    QStringList columns = layout_.TableColumns;
    if (columns.isEmpty())
        for (int i = 0; i < Query->fieldCount(); ++i)
            if (Query->field(i).kind() == db::FieldKind::Data)
                columns << Query->field(i).name();
    QStringList params, sets;
    for (const QString& c : columns) {
        params << QLatin1Char(':') + c;
        if (c != key)
            sets << QStringLiteral("%1 = :%1").arg(c);
    }
    UpdSQL->insertSQL = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QStringLiteral(", ")),
                                                                             params.join(QStringLiteral(", ")));
    UpdSQL->modifySQL = QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(table, sets.join(QStringLiteral(", ")), key);
    UpdSQL->deleteSQL = QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key);
    // No refresh statement: a section row holds nothing the database computes, and
    // its key is drawn before the insert, so re-reading every posted row (which an
    // update object here does whenever it has one) would only cost a statement.
    UpdSQL->refreshSQL.clear();
}

QWidget* TFRGridBaseFrame::DialogParent()
{
    return window();
}

QHash<int, qlonglong> TFRGridBaseFrame::ValueColumnsByOrder() const
{
    // Read once per frame, as the column names are: the program never changes the
    // metadata, and a frame reused for many passports exports each of them.
    if (valueColumns_)
        return *valueColumns_;
    auto columns = SectionMetadata(QStringLiteral("select col.COLUMN_VER, col.\"ORDER\" from tbl_table_columns col"),
                                   QStringLiteral("col"), QStringLiteral(" order by col.\"ORDER\", col.COLUMN_VER"));
    columns->open();
    QHash<int, qlonglong> columnOf;
    for (columns->first(); !columns->eof(); columns->next())
        if (!columnOf.contains(int(columns->field(1).asInteger())))
            columnOf.insert(int(columns->field(1).asInteger()), columns->field(0).asInteger());
    columns->close();
    if (!SectionName.isEmpty())
        valueColumns_ = std::make_shared<const QHash<int, qlonglong>>(columnOf);
    return columnOf;
}

QHash<QPair<qlonglong, qlonglong>, ExchangeCell> TFRGridBaseFrame::ExchangeCellsByIndicatorAndColumn() const
{
    if (exchangeCells_)
        return *exchangeCells_;
    auto cells = SectionMetadata(QStringLiteral("select c.POK_VERSION, c.COLUMN_VERSION, c.CELL_VERSION, c.\"TYPE\", c.SPRAV_CODE "
                                                "from TBL_TABLE_CELLS c join tbl_table_columns col on col.column_ver = c.column_version"),
                                 QStringLiteral("col"), QStringLiteral(" order by c.CELL_VERSION"));
    cells->open();
    QHash<QPair<qlonglong, qlonglong>, ExchangeCell> cellOf;
    for (cells->first(); !cells->eof(); cells->next()) {
        const QPair<qlonglong, qlonglong> k(cells->field(0).asInteger(), cells->field(1).asInteger());
        if (cellOf.contains(k))
            continue;
        ExchangeCell c;
        c.CellVersion = cells->field(2).asString();
        c.Type = cells->field(3).asString();
        c.SpravCode = cells->field(4).asString();
        cellOf.insert(k, c);
    }
    cells->close();
    if (!SectionName.isEmpty())
        exchangeCells_ = std::make_shared<const QHash<QPair<qlonglong, qlonglong>, ExchangeCell>>(cellOf);
    return cellOf;
}

void TFRGridBaseFrame::HideOverlayEditors(ui::CellEditorHost* editors)
{
    if (editors && !editors->hideEditors())
        throw db::SilentAbort();
}

bool TFRGridBaseFrame::RowTakesValue(int row) const
{
    if (!Query->active() || row < 0 || row >= Query->recordCount())
        return false;
    if (const db::Field* fixed = Query->findField(QStringLiteral("FIXED"))) {
        const QVariant v = Query->rowValue(row, fixed->index());
        if (v.isValid() && !v.isNull() && v.toInt() == 1)
            return false;
    }
    return true;
}

int TFRGridBaseFrame::RowOrdr(int row) const
{
    const db::Field* ordr = Query->findField(QStringLiteral("ORDR"));
    if (!ordr || !Query->active() || row < 0 || row >= Query->recordCount())
        return -1;
    const QVariant v = Query->rowValue(row, ordr->index());
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

QKeyEvent* TFRGridBaseFrame::PlainKeyPressInto(const QObject* edit, const QObject* watched, QEvent* e)
{
    if (watched != edit || e->type() != QEvent::KeyPress)
        return nullptr;
    auto* ke = static_cast<QKeyEvent*>(e);
    return ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier) ? nullptr : ke;
}

// ---------------------------------------------------------------- TBaseFrame

void TFRGridBaseFrame::Init()
{
    SetSectionName(SectionNameOf(QString::fromLatin1(metaObject()->className())));
    const int numRow = DataGrid->columnIndex(QStringLiteral("NUM_ROW"));
    if (numRow >= 0)
        FirstValueColumn = numRow + 1;
    TBaseFrame::Init();
}

void TFRGridBaseFrame::Open(int passportId)
{
    const int oldId = Id;
    fillCutOff_ = false;
    try {
        Id = passportId;
        OpenQuery();
        Init();
        if (passportId != -1) {
            const quint64 silentRounds = db::Connection::silentRounds();
            if (layout_.OwnerTable.isEmpty())
                FillMissingRows();
            // A fill cut off by a server that did not answer: it is not asked again here.
            if (fillCutOff_ && db::Connection::silentRounds() != silentRounds)
                return;
            if (!UpdTran->active())
                UpdTran->start();
            // Editing an empty dataset would insert a blank row without a passport.
            if (!Query->isEmpty())
                Query->edit();
        }
    } catch (const std::exception& e) {
        Id = oldId;
        // A section that the lost server let neither be read nor filled is not
        // complete: the window says so, and the next opening makes its rows.
        if (passportId != -1 && IsServerLost(e))
            fillCutOff_ = true;
    } catch (...) {
        Id = oldId;
    }
}

void TFRGridBaseFrame::QueryAfterOpen()
{
    BuildUpdateSql();
    TBaseFrame::QueryAfterOpen();
    SetColumnTitles();
    Busy = false;
    // Every row is fetched at open, so recordCount is exact.
}

void TFRGridBaseFrame::QueryBeforePost()
{
    TBaseFrame::QueryBeforePost();
    if (layout_.Rules.isEmpty())
        return;
    for (int c = 0; c < DataGrid->columnCount(); ++c) {
        const ui::GridColumn& col = DataGrid->column(c);
        if (ColumnReadOnly(c))
            continue;
        const ValueRule* rule = RuleFor(col.field, RulePost);
        if (rule && !MatchesPattern(*rule->Pattern, Query->field(col.field).asString()))
            RefusePost(rule->Message, rule->SelectRowNumber && !importing_ ? QStringLiteral("NUM_ROW") : col.field);
    }
}

void TFRGridBaseFrame::FillMissingRows()
{
    fillBlocked_ = false;
    fillCutOff_ = false;
    if (Id <= -1)
        return;
    // The "ORDER" values that already have a row of the passport: Query has just
    // read every row of the section in the frame's read transaction.
    QSet<qlonglong> present;
    if (const db::Field* ordr = Query->findField(QStringLiteral("ORDR")))
        for (int row = 0; row < Query->recordCount(); ++row) {
            const QVariant v = Query->rowValue(row, ordr->index());
            if (!v.isNull())
                present.insert(v.toLongLong());
        }
    // The section's indicators (read once per frame: the program never changes the
    // metadata), then those whose "ORDER" has no row yet.
    if (!indicators_) {
        auto q = SectionMetadata(QStringLiteral("select p.\"VERSION\", p.TABLE_VER, p.NAME, p.STR_NUM, p.TITLE, p.\"ORDER\" "
                                                "from tbl_pok p"),
                                 QStringLiteral("p"), QStringLiteral(" order by p.\"ORDER\", p.\"VERSION\""));
        q->open();
        QList<QVariantList> all;
        for (q->first(); !q->eof(); q->next())
            all << QVariantList{q->field(0).value(), q->field(1).value(), q->field(2).value(),
                                q->field(3).value(), q->field(4).value(), q->field(5).value()};
        q->close();
        indicators_ = std::make_shared<const QList<QVariantList>>(std::move(all));
    }
    struct Indicator {
        QVariant version, table, name, num, title, order;
    };
    QList<Indicator> missing;
    for (const QVariantList& i : *indicators_) {
        if (i[5].isNull() || present.contains(i[5].toLongLong()))
            continue;
        if (layout_.AddedRowIndicators.contains(i[0].toInt()))
            continue;
        missing << Indicator{i[0], i[1], i[2], i[3], i[4], i[5]};
    }
    if (SectionName.isEmpty())
        indicators_.reset();
    if (missing.isEmpty())
        return;

    const bool hasName = Query->findField(QStringLiteral("POK_NAME"))
                         && Query->field(QStringLiteral("POK_NAME")).kind() == db::FieldKind::Data;
    // Another workstation may be filling the same passport's rows at this moment:
    // the database keeps one row per passport and indicator, and the fill waits for
    // the other's rows (committed with its fill) instead of failing at once, so that
    // each of its rows is then either made here or refused as one that exists. The
    // wait is bounded by the transaction's lock timeout: a row the other holds in a
    // transaction it keeps open stops the fill.
    const QStringList writeParams = UpdTran->params();
    const bool ownTransaction = !UpdTran->active() && fillWaits_;
    if (ownTransaction) {
        QStringList waiting = writeParams;
        waiting.removeAll(QStringLiteral("nowait"));
        UpdTran->setParams(waiting << QStringLiteral("wait"));
    }
    const auto restoreParams = qScopeGuard([&] {
        if (ownTransaction)
            UpdTran->setParams(writeParams);
    });
    QList<QVariant> keys = DrawRowKeys(missing.size());
    bool generatorMoved = false;
    // The grid is laid out once, after the last row, not after each one.
    Query->disableControls();
    const auto showRows = qScopeGuard([this] { Query->enableControls(); });
    // One transaction for the section: the engine undoes a failed insert on its own
    // and the transaction goes on, so a bad row is skipped as with a commit per row,
    // without a forced write per row.
    bool madeElsewhere = false;
    // The row whose insert met a lost connection, made once more on the new one.
    qsizetype retried = -1;
    // Rows whose insert the engine refused because the indicator's row exists
    // or is held elsewhere: their keys and indicators.
    QList<std::pair<QVariant, QVariant>> refused;
    for (qsizetype n = 0; n < missing.size(); ++n) {
        const Indicator& i = missing[n];
        try {
            if (!UpdTran->active())
                UpdTran->start();
            Query->append();
            if (n < keys.size())
                Query->field(UpdSQL->generatorField()).setValue(keys[n]);
            if (hasName)
                Query->field(QStringLiteral("POK_NAME")).setValue(i.name);
            Query->field(QStringLiteral("NUM_ROW")).setValue(i.num);
            Query->field(QStringLiteral("PASSPORT_ID")).setValue(Id);
            Query->field(QStringLiteral("ORDR")).setValue(i.order);
            Query->field(QStringLiteral("FIXED")).setValue(i.title);
            Query->field(QStringLiteral("POK_VERSION")).setValue(i.version);
            Query->field(QStringLiteral("TABLE_VERSION")).setValue(i.table);
            Query->post();
            if (AfterFillRow)
                AfterFillRow(*this, n + 1, missing.size());
        } catch (const db::EngineError& e) {
            // A lost connection ends the transaction on the server with this row and
            // the rows posted before it. Those are written again into the next
            // transaction at the next post; this one is made again here, once. A
            // server that did not answer in time, or is still away, stops the fill:
            // the next rows would meet it too, and the section is told as not
            // complete.
            if (e.isConnectionLost()) {
                WriteLog(e.message());
                if (Query->state() == db::DataState::Insert)
                    Query->cancel();
                if (e.serverSilent() || retried == n) {
                    fillCutOff_ = true;
                    break;
                }
                retried = n--;
                continue;
            }
            // A key from the generator that a row already has: the server stopped
            // before it stored the generator's last value and gives keys drawn
            // before the stop again. The generator is moved past the table's keys
            // and this row and the next get new ones.
            if (IsDuplicateRow(e) && !generatorMoved && n < keys.size() && KeyTaken(keys[n])) {
                generatorMoved = true;
                if (Query->state() == db::DataState::Insert)
                    Query->cancel();
                if (MoveGeneratorPastRows()) {
                    const QList<QVariant> fresh = DrawRowKeys(missing.size() - n);
                    keys = keys.mid(0, n);
                    if (fresh.size() == missing.size() - n)
                        keys += fresh;
                    --n;
                    continue;
                }
            }
            // A row that another workstation's fill has just made is no error.
            if (IsDuplicateRow(e) || e.isConflict())
                madeElsewhere = true;
            // (not when the key constraint refused it: the key is another row's)
            if (n < keys.size() && !e.hasCode(db::codes::UniqueKey))
                refused << std::pair{keys[n], i.version};
            if (!IsDuplicateRow(e))
                WriteLog(e.message());
            if (Query->state() == db::DataState::Insert)
                Query->cancel();
            // A row that another transaction holds and has not committed is not
            // made here. A fill that waits has waited its lock timeout for it,
            // and the next rows would wait as long again: it ends with what it
            // has made.
            if ((e.isConflict() && !IsDuplicateRow(e)) || (IsDuplicateRow(e) && !RowCommitted(i.version))) {
                fillBlocked_ = true;
                if (ownTransaction)
                    break;
            }
        }
    }
    if (!refused.isEmpty() && UpdTran->active())
        RemoveRefusedRows(refused);
    try {
        if (UpdTran->active())
            UpdTran->commit();
    } catch (const db::EngineError& e) {
        WriteLog(e.message());
        // The rows went with the lost server: the section is told as not complete.
        if (e.isConnectionLost())
            fillCutOff_ = true;
        try {
            if (UpdTran->active())
                UpdTran->rollback();
        } catch (const std::exception& e2) {
            WriteLog(ui::ExceptionText(e2));
        }
    }
    // The grid shows the rows as they are, the other's included.
    if (madeElsewhere) {
        try {
            OpenQuery();
        } catch (const std::exception&) {
            // logged by OpenQuery
        }
    }
    Query->first();
}

bool TFRGridBaseFrame::RowCommitted(const QVariant& pokVersion)
{
    // The engine says "duplicate" also for a row another transaction still holds;
    // the frame's read transaction sees only committed rows.
    try {
        return db::selectValue(Query->database(), SelTran,
                               QStringLiteral("select count(*) from %1 where PASSPORT_ID = :PASSPORT_ID "
                                              "and POK_VERSION = :POK_VERSION")
                                   .arg(SectionName),
                               {{QStringLiteral("PASSPORT_ID"), Id}, {QStringLiteral("POK_VERSION"), pokVersion}})
                   .toInt()
            > 0;
    } catch (const db::EngineError& e) {
        WriteLog(e.message());
        return true;
    }
}

void TFRGridBaseFrame::RemoveRefusedRows(const QList<std::pair<QVariant, QVariant>>& refused)
{
    // With several workstations filling one passport at once, the engine has been
    // seen to keep a row whose insert it refused as a duplicate: committed, the
    // indicator would be held twice. Such a row has this fill's own key and is
    // removed here, before the commit.
    const QString field = UpdSQL->generatorField();
    if (field.isEmpty())
        return;
    const QString sql = QStringLiteral("delete from %1 where %2 = :KEY and PASSPORT_ID = :ID and POK_VERSION = :POK "
                                       "returning %2")
                            .arg(SectionName, field);
    for (const auto& [key, version] : refused) {
        try {
            const QVariant gone = db::selectValue(Query->database(), UpdTran, sql,
                                                  {{QStringLiteral("KEY"), key},
                                                   {QStringLiteral("ID"), Id},
                                                   {QStringLiteral("POK"), version}});
            if (!gone.isNull())
                WriteLog(QStringLiteral("%1: row %2 of indicator %3 was kept by the server though its insert was "
                                        "refused; removed")
                             .arg(SectionName, key.toString(), version.toString()));
        } catch (const db::EngineError& e) {
            WriteLog(e.message());
            if (e.isConnectionLost()) {
                fillCutOff_ = true;
                return;
            }
        }
    }
}

bool TFRGridBaseFrame::KeyTaken(const QVariant& key)
{
    const QString field = UpdSQL->generatorField();
    if (field.isEmpty() || key.isNull())
        return false;
    try {
        return db::selectValue(Query->database(), SelTran,
                               QStringLiteral("select count(*) from %1 where %2 = :KEY").arg(SectionName, field),
                               {{QStringLiteral("KEY"), key}})
                   .toInt()
            > 0;
    } catch (const db::EngineError& e) {
        WriteLog(e.message());
        return false;
    }
}

bool TFRGridBaseFrame::MoveGeneratorPastRows()
{
    const QString field = UpdSQL->generatorField();
    const QString generator = UpdSQL->generatorName();
    if (field.isEmpty() || generator.isEmpty())
        return false;
    try {
        UpdTran->ensureStarted();
        db::Connection* database = Query->database();
        const qlonglong top =
            db::selectValue(database, UpdTran, QStringLiteral("select coalesce(max(%1), 0) from %2").arg(field, SectionName))
                .toLongLong();
        // The name is a plain identifier: setGenerator refuses anything else.
        const qlonglong current =
            db::selectValue(database, UpdTran, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(generator))
                .toLongLong();
        if (top > current)
            db::selectValue(database, UpdTran,
                            QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(generator).arg(top - current));
        return true;
    } catch (const db::EngineError& e) {
        WriteLog(e.message());
        return false;
    }
}

bool TFRGridBaseFrame::IsDuplicateRow(const db::EngineError& e)
{
    // isc_unique_key_violation, isc_no_dup
    return e.hasCode(335544665) || e.hasCode(335544349);
}

QList<QVariant> TFRGridBaseFrame::DrawRowKeys(qsizetype count)
{
    // The keys of the rows about to be created, drawn in one generator call instead
    // of one per row as each row is posted. Empty (each row then draws its own) when
    // the update object draws no key or the call fails.
    QList<QVariant> keys;
    const QString field = UpdSQL->generatorField();
    const QString generator = UpdSQL->generatorName();
    if (count <= 0 || field.isEmpty() || generator.isEmpty() || !Query->findField(field))
        return keys;
    const qlonglong step = UpdSQL->generatorIncrement();
    try {
        if (!UpdTran->active())
            UpdTran->start();
        // The name is a plain identifier: setGenerator refuses anything else.
        const qlonglong last = db::selectValue(Query->database(), UpdTran,
                                               QStringLiteral("select gen_id(%1, %2) from rdb$database")
                                                   .arg(generator)
                                                   .arg(step * count))
                                   .toLongLong();
        for (qsizetype n = count - 1; n >= 0; --n)
            keys << QVariant(last - n * step);
    } catch (const db::EngineError& e) {
        WriteLog(e.message());
    }
    return keys;
}

void TFRGridBaseFrame::SetColumnTitles()
{
    if (SectionName.isEmpty() || !Data)
        return;
    // The program never changes the metadata: the frame reads its column names
    // at its first opening, not at every reopening (save, refresh, tab change).
    if (!columnNamesRead_) {
        auto q = SectionMetadata(QStringLiteral("select col.TABLE_VER, col.COLUMN_VER, col.NAME, col.\"ORDER\" from tbl_table_columns col"),
                                 QStringLiteral("col"), QStringLiteral(" order by col.\"ORDER\", col.COLUMN_VER"));
        q->open();
        for (q->first(); !q->eof(); q->next())
            columnNames_.append({int(q->field(3).asInteger()), q->field(2).asString()});
        q->close();
        columnNamesRead_ = true;
    }
    QMap<int, QString> changed;
    for (const auto& [order, name] : std::as_const(columnNames_)) {
        const int position = order + FirstValueColumn;
        if (position < 0 || position >= DataGrid->columnCount())
            continue;
        QString title = name;
        const qsizetype colon = title.indexOf(u':');
        if (colon >= 0)
            title.replace(colon, 1, QStringLiteral("| "));
        title += QStringLiteral("| ") + QString::number(position);
        // Reopening gives the same titles: the header is laid out again only for a change.
        if (DataGrid->column(position).title != title)
            DataGrid->column(position).title = changed[position] = title;
    }
    DataGrid->setColumnTitles(changed);
}

void TFRGridBaseFrame::RefreshActionExecute()
{
    // The reopening would drop a pending change: a typed value goes to its field
    // and the row is posted (into UpdTran, as moving to another row would) first.
    PostPending();
    RefreshBookmark = Query->active() ? Query->bookmark() : -1;
    OpenQuery();
    if (RefreshBookmark >= 0 && Query->bookmarkValid(RefreshBookmark))
        Query->gotoBookmark(RefreshBookmark);
}

void TFRGridBaseFrame::SaveActionExecute()
{
    SaveBookmark = Query->active() ? Query->bookmark() : -1;
    // A failed save keeps the grid as it is, with the values that were not stored.
    try {
        SaveData();
    } catch (const TSaveError& e) {
        ShowSaveError(DialogParent(), e);
        return;
    }
    // A save with totals has read the grid again after its commit already.
    if (layout_.Totals.IsEmpty() || Id <= 0)
        OpenQuery();
    if (SaveBookmark >= 0 && Query->bookmarkValid(SaveBookmark))
        Query->gotoBookmark(SaveBookmark);
}

void TFRGridBaseFrame::SaveData()
{
    CommitEditors();
    // One write transaction for the save: the typed rows and the totals over them
    // are committed together or not at all, so that what the user is told is what
    // the database holds.
    const bool totals = !layout_.Totals.IsEmpty() && Id > 0;
    try {
        UpdTran->ensureStarted();
        // A row in edit state is posted even when untouched, so that its checks run.
        if (Query->active() && Query->state() == db::DataState::Edit)
            Query->post();
        if (totals) {
            if (Query->active() && Query->state() != db::DataState::Browse && Query->modified())
                Query->post();
            // A failed run leaves the posted rows waiting in UpdTran, as moving to
            // another row would, and none of its sums.
            SetSavepoint(QStringLiteral("SAVE_TOTALS"));
            try {
                WriteTotals();
            } catch (const db::EngineError& e) {
                // A lost connection has ended the transaction on the server: there
                // is nothing to roll back, and asking would wait on it once more.
                if (!e.isConnectionLost())
                    RollBackToSavepoint(QStringLiteral("SAVE_TOTALS"));
                throw;
            }
        }
    } catch (const db::EngineError& e) {
        WriteFailed(e);
    }
    TBaseFrame::SaveData();
    if (totals)
        OpenQuery();
}

void TFRGridBaseFrame::WriteTotals()
{
    ::WriteTotals(Query->database(), UpdTran, SectionName, Id, layout_.Roles, layout_.Totals);
}

void TFRGridBaseFrame::SetSavepoint(const QString& name)
{
    UpdTran->ensureStarted();
    db::Dataset q(Query->database(), UpdTran);
    q.setSQL(QStringLiteral("savepoint ") + name);
    q.execSQL();
}

void TFRGridBaseFrame::RollBackToSavepoint(const QString& name)
{
    if (!UpdTran->active())
        return;
    try {
        db::Dataset q(Query->database(), UpdTran);
        q.setSQL(QStringLiteral("rollback to savepoint ") + name);
        q.execSQL();
    } catch (const db::EngineError& e) {
        // The connection is gone: the server has undone the transaction anyway.
        WriteLog(e.message());
    }
}

void TFRGridBaseFrame::Calculate()
{
    CommitEditors();
    // A row in edit state is posted even when untouched, so that its checks run.
    if (Query->active() && Query->state() == db::DataState::Edit)
        Query->post();
    TBaseFrame::Calculate();
    if (layout_.Totals.IsEmpty() || Id <= 0)
        return;
    if (Query->active() && Query->state() != db::DataState::Browse && Query->modified())
        Query->post();
    UpdTran->ensureStarted();
    WriteTotals();
    UpdTran->commit();
    OpenQuery();
}

void TFRGridBaseFrame::CalcActionExecute()
{
    CommitEditors();
    for (int i = 0; i < 2; ++i) {
        try {
            Calculate();
        } catch (const db::SilentAbort&) {
            // A refused value has shown its message once; the row keeps it for correction.
            return;
        } catch (...) {
        }
    }
    RefreshActionExecute();
    Query->next();
}

void TFRGridBaseFrame::DellActionExecute()
{
    if (!Query->active() || Query->isEmpty())
        return;
    const db::Field* fixed = Query->findField(QStringLiteral("FIXED"));
    if (!fixed || fixed->isNull() || fixed->asInteger() != 0)
        return;
    // Enter keeps the row: only a deliberate OK deletes it.
    if (ui::MessageBox(DialogParent(), QStringLiteral("Вы действительно хотите удалить строку?"), kAttention,
                       ui::MsgIcon::Question, ui::MsgButtons::OkCancel, ui::mrCancel)
        != ui::mrOk)
        return;
    // A refused delete keeps the row, and the section's other posted rows with it.
    try {
        WriteAndCommitUpd([this] { Query->deleteRecord(); });
    } catch (const TSaveError& e) {
        ShowSaveError(DialogParent(), e);
    }
}

void TFRGridBaseFrame::AddActionExecute() {}

namespace {

// A dataset over the rows of another passport whose posted rows go through an
// update object of its own (statements and generator set by the caller).
struct CopyTarget {
    CopyTarget(const db::Dataset& like, const QString& sql, int passportId, db::Transaction* writeTran)
        : rows(like.database(), like.transaction())
    {
        update.setTransaction(writeTran);
        rows.setSQL(sql);
        rows.setParam(QStringLiteral("ID"), passportId);
        rows.setUpdateObject(&update);
        rows.open();
    }
    db::UpdateSql update;
    db::Dataset rows;
};

} // namespace

void TFRGridBaseFrame::CloneData(int newPassportId)
{
    try {
        if (!Query->active())
            OpenQuery();
        if (Query->state() != db::DataState::Browse && Query->modified())
            Query->post();
        BuildUpdateSql();
        if (layout_.OwnerTable.isEmpty())
            CloneIndicatorRows(newPassportId);
        else
            CloneOwnedRows(newPassportId);
    } catch (const db::EngineError& e) {
        // The copy's rows went with the rollback; the caller logs and goes on.
        throw TSaveError(e);
    }
}

void TFRGridBaseFrame::InsertCopies(const std::function<void()>& inserts)
{
    if (!UpdTran->active())
        UpdTran->start();
    try {
        inserts();
        if (UpdTran->active())
            UpdTran->commit();
    } catch (...) {
        // No half copy of a section is ever kept.
        if (UpdTran->active())
            UpdTran->rollback();
        throw;
    }
}

void TFRGridBaseFrame::CloneIndicatorRows(int newPassportId)
{
    // The section's indicators by "ORDER", with their current names.
    QHash<qlonglong, QVariant> names;
    if (!layout_.CloneRowsUnchanged) {
        auto q = SectionMetadata(QStringLiteral("select p.NAME, p.STR_NUM, p.TITLE, p.\"ORDER\" from tbl_pok p"),
                                 QStringLiteral("p"), QStringLiteral(" order by p.\"ORDER\", p.\"VERSION\""));
        q->open();
        for (q->first(); !q->eof(); q->next())
            if (!names.contains(q->field(3).asInteger()))
                names.insert(q->field(3).asInteger(), q->field(0).value());
        q->close();
    }

    CopyTarget target(*Query, Query->sql(), newPassportId, UpdTran);
    target.update.insertSQL = UpdSQL->insertSQL;
    target.update.modifySQL = UpdSQL->modifySQL;
    target.update.deleteSQL = UpdSQL->deleteSQL;
    target.update.refreshSQL = UpdSQL->refreshSQL;
    target.update.setGenerator(UpdSQL->generatorField(), UpdSQL->generatorName());

    const QString key = SectionName + QStringLiteral("_ID");
    const int ordr = Query->field(QStringLiteral("ORDR")).index();
    const db::Field* name = Query->findField(QStringLiteral("POK_NAME"));
    const bool hasName = name && name->kind() == db::FieldKind::Data;
    InsertCopies([&] {
        for (int row = 0; row < Query->recordCount(); ++row) {
            const QVariant order = Query->rowValue(row, ordr);
            const bool known = order.isValid() && names.contains(order.toLongLong());
            if (!known && !layout_.CloneRowsUnchanged)
                continue; // a row added by the user
            // An added row whose order happens to be an indicator's is still no indicator row.
            if (const db::Field* pok = Query->findField(QStringLiteral("POK_VERSION"));
                pok && layout_.AddedRowIndicators.contains(Query->rowValue(row, pok->index()).toInt()))
                continue;
            target.rows.append();
            for (int i = 0; i < Query->fieldCount(); ++i) {
                const db::Field& f = Query->field(i);
                if (f.kind() != db::FieldKind::Data || f.name() == key || f.name() == QLatin1String("PASSPORT_ID"))
                    continue;
                if (db::Field* t = target.rows.findField(f.name()))
                    t->setValue(Query->rowValue(row, i));
            }
            if (hasName && !layout_.CloneRowsUnchanged)
                target.rows.field(QStringLiteral("POK_NAME")).setValue(names.value(order.toLongLong()));
            target.rows.field(QStringLiteral("PASSPORT_ID")).setValue(newPassportId);
            target.rows.post();
        }
    });
}

void TFRGridBaseFrame::CloneOwnedRows(int newPassportId)
{
    const QString ownerTable = layout_.OwnerTable, ownerKey = layout_.OwnerKey;
    const QString key = SectionName + QStringLiteral("_ID");

    // The owners (plots or buildings) of the passport and of the copy.
    db::Dataset owners(Query->database(), Query->transaction());
    owners.setSQL(QStringLiteral("select * from %1 where PASSPORT_ID = :ID order by ORDR, %2").arg(ownerTable, ownerKey));
    owners.setParam(QStringLiteral("ID"), Id);
    owners.open();
    QStringList columns, params;
    for (int i = 0; i < owners.fieldCount(); ++i) {
        columns << owners.field(i).name();
        params << QLatin1Char(':') + owners.field(i).name();
    }
    CopyTarget ownerCopy(*Query, owners.sql(), newPassportId, UpdTran);
    ownerCopy.update.insertSQL = QStringLiteral("insert into %1 (%2) values (%3)")
                                     .arg(ownerTable, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    ownerCopy.update.setGenerator(ownerKey, layout_.OwnerGenerator);

    CopyTarget rowCopy(*Query, Query->sql(), newPassportId, UpdTran);
    rowCopy.update.insertSQL = UpdSQL->insertSQL;
    rowCopy.update.setGenerator(UpdSQL->generatorField(), UpdSQL->generatorName());

    const int ownerOfRow = Query->field(ownerKey).index();
    InsertCopies([&] {
        for (owners.first(); !owners.eof(); owners.next()) {
            const QVariant oldOwner = owners.field(ownerKey).value();
            ownerCopy.rows.append();
            for (int i = 0; i < owners.fieldCount(); ++i) {
                const QString name = owners.field(i).name();
                if (name != ownerKey && name != QLatin1String("PASSPORT_ID"))
                    ownerCopy.rows.field(name).setValue(owners.field(i).value());
            }
            ownerCopy.rows.field(QStringLiteral("PASSPORT_ID")).setValue(newPassportId);
            ownerCopy.rows.post();
            const QVariant newOwner = ownerCopy.rows.field(ownerKey).value();
            for (int row = 0; row < Query->recordCount(); ++row) {
                const QVariant owner = Query->rowValue(row, ownerOfRow);
                if (!owner.isValid() || owner.isNull() || owner.toLongLong() != oldOwner.toLongLong())
                    continue;
                rowCopy.rows.append();
                for (int i = 0; i < Query->fieldCount(); ++i) {
                    const db::Field& f = Query->field(i);
                    if (f.kind() == db::FieldKind::Data && f.name() != key)
                        rowCopy.rows.field(f.name()).setValue(Query->rowValue(row, i));
                }
                rowCopy.rows.field(QStringLiteral("PASSPORT_ID")).setValue(newPassportId);
                rowCopy.rows.field(ownerKey).setValue(newOwner);
                rowCopy.rows.post();
            }
        }
    });
}

void TFRGridBaseFrame::ExportXml()
{
    if (!PokValNode)
        throw AppError(QStringLiteral("The exchange document is not being written"));
    // The section's value columns by "ORDER", and its cells by indicator and column.
    const QHash<int, qlonglong> columnOf = ValueColumnsByOrder();

    const QHash<QPair<qlonglong, qlonglong>, ExchangeCell> cellOf = ExchangeCellsByIndicatorAndColumn();

    // A copy of the query: the grid keeps its position (unless the section walks its own).
    db::Dataset own(Query->database(), Query->transaction());
    db::Dataset& copy = layout_.ExportWalksQuery ? *Query : own;
    if (!layout_.ExportWalksQuery) {
        copy.setSQL(Query->sql());
        copy.setParam(QStringLiteral("ID"), Id);
        copy.open();
    }
    const db::Field* pok = copy.findField(QStringLiteral("POK_VERSION"));
    for (copy.first(); pok && !copy.eof(); copy.next()) {
        for (int position = FirstValueColumn; FirstValueColumn > 0 && position < DataGrid->columnCount(); ++position) {
            const auto column = columnOf.constFind(position - FirstValueColumn);
            if (column == columnOf.constEnd())
                continue;
            const auto cell = cellOf.constFind({pok->asInteger(), column.value()});
            if (cell == cellOf.constEnd())
                continue;
            ExchangeCell c = cell.value();
            if (const db::Field* f = copy.findField(StoredFieldOf(position)))
                c.Val = ExchangeValueText(*f);
            ExportCellValue(copy, c);
            AddCellElement(PokValNode, c);
        }
    }
    own.close();
}

void TFRGridBaseFrame::ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                                 const QString& additPokName, const QString& tableName, int tableOrd)
{
    TBaseFrame::ImportXml(value, tableVersion, pokVersion, columnOrder, additOrd, additPokName, tableName, tableOrd);
    try {
        if (!LocateImportedRow(pokVersion, tableVersion, additOrd, additPokName))
            return;
        const int position = FirstValueColumn + columnOrder;
        if (FirstValueColumn <= 0 || columnOrder < 0 || position >= DataGrid->columnCount())
            throw AppError(QStringLiteral("No value column of order %1").arg(columnOrder));
        Query->edit();
        Query->field(StoredFieldOf(position)).setAsString(value);
        PostImportedRow();
    } catch (const std::exception& e) {
        // A refused value must not block the cells that follow in the same row.
        RefuseImported(e);
    }
}

void TFRGridBaseFrame::PostImportedRow()
{
    // A value the section's checks refuse is logged, not shown (the window may be hidden).
    importing_ = true;
    try {
        Query->post();
    } catch (...) {
        importing_ = false;
        throw;
    }
    importing_ = false;
}

void TFRGridBaseFrame::RefuseImported(const std::exception& e)
{
    // A lost server is no refused value: nothing more can be written, and the
    // caller (always inside its catch block) gets the failure itself.
    if (IsServerLost(e))
        throw;
    ++importRefusals_;
    if (Query->active() && Query->state() != db::DataState::Browse)
        Query->cancel();
    WriteLog(SectionName + QLatin1Char(' ') + ui::ExceptionText(e));
}

void TFRGridBaseFrame::ExportCellValue(const db::Dataset&, ExchangeCell&) {}

bool TFRGridBaseFrame::LocateImportedRow(int pokVersion, int, int, const QString&)
{
    return Query->locate(QStringLiteral("POK_VERSION"), {pokVersion});
}

// ---------------------------------------------------------------- cells

int TFRGridBaseFrame::CellType(int pokVersion)
{
    if (!Data || !Data->POKTYPEQuery || !Data->POKTYPEQuery->active())
        return 0;
    db::Dataset* q = Data->POKTYPEQuery;
    const db::Field* pok = q->findField(QStringLiteral("POK_VERSION"));
    const db::Field* type = q->findField(QStringLiteral("TYPE"));
    if (!pok || !type)
        return 0;
    // The first pair in the order (indicator, type): the smallest type of the indicator.
    int result = 0;
    bool found = false;
    for (int row = 0; row < q->recordCount(); ++row) {
        const QVariant p = q->rowValue(row, pok->index());
        if (!p.isValid() || p.isNull() || p.toLongLong() != pokVersion)
            continue;
        const QVariant t = q->rowValue(row, type->index());
        const int value = (t.isValid() && !t.isNull()) ? t.toInt() : 0;
        if (!found || value < result)
            result = value;
        found = true;
    }
    return result;
}

bool TFRGridBaseFrame::IsDictionaryRow() const
{
    if (!Query->active() || Query->isEmpty())
        return false;
    const db::Field* pok = Query->findField(QStringLiteral("POK_VERSION"));
    return pok && !pok->isNull() && CellType(int(pok->asInteger())) == 5;
}

bool TFRGridBaseFrame::IsTitleRow() const
{
    if (!Query->active() || Query->isEmpty())
        return false;
    const db::Field* fixed = Query->findField(QStringLiteral("FIXED"));
    return fixed && !fixed->isNull() && fixed->asInteger() == 1;
}

QString TFRGridBaseFrame::ColumnName(int position) const
{
    if (position < 0 || position >= DataGrid->columnCount())
        return {};
    const QString named = layout_.ColumnNames.value(position);
    return named.isEmpty() ? DataGrid->column(position).field : named;
}

QString TFRGridBaseFrame::StoredFieldOf(int position) const
{
    QString field = DataGrid->column(position).field;
    const qsizetype calc = field.indexOf(QStringLiteral("_CALC"), 0, Qt::CaseInsensitive);
    if (calc >= 0)
        field.remove(calc, 5);
    return field;
}

void TFRGridBaseFrame::DataGridDrawColumnCell(ui::DrawCellArgs& args)
{
    const QVariant fixed = args.value(QStringLiteral("FIXED"));
    if (!fixed.isValid() || fixed.isNull() || fixed.toInt() != 1)
        return;
    QPalette palette = DataGrid->palette();
    args.painter->setFont(DataGrid->font());
    DrawTitleCell(*args.painter, args.rowRect(), args.displayText(QStringLiteral("POK_NAME")),
                  Qt::AlignLeft | Qt::AlignVCenter, 0, FontStyles(), palette);
}

void TFRGridBaseFrame::QueryBeforeScroll()
{
    LastRecNo = Query->recNo();
    HideCellEditors();
}

void TFRGridBaseFrame::QueryAfterScroll()
{
    BalloonHint->CancelHint();
    const bool title = IsTitleRow();
    if (title && !DataGrid->readOnly())
        DataGrid->setReadOnly(true);
    else if (!title && DataGrid->readOnly())
        DataGrid->setReadOnly(false);
}

void TFRGridBaseFrame::pass()
{
    if (!IsTitleRow()) {
        DataGrid->setEnabled(true);
        return;
    }
    if (Query->recNo() >= LastRecNo)
        Query->next();
    else
        Query->prior();
}

void TFRGridBaseFrame::HideCellEditors() {}

void TFRGridBaseFrame::GetColumnNote(QString& text)
{
    text.clear();
    if (layout_.ColumnNote.isEmpty())
        return;
    if (!layout_.ColumnNoteOnValueColumnsOnly || (FirstValueColumn > 0 && DataGrid->selectedColumn() >= FirstValueColumn))
        text = layout_.ColumnNote;
}

void TFRGridBaseFrame::LeaveGrid()
{
    // The control that holds the frame's page: the section page control.
    QWidget* target = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QTabWidget*>(w)) {
            target = w;
            break;
        }
    if (!target && parentWidget())
        target = parentWidget()->parentWidget() ? parentWidget()->parentWidget() : parentWidget();
    if (target)
        target->setFocus(Qt::TabFocusReason);
}

QAction* TFRGridBaseFrame::OwnShortcut(const QKeyEvent* e) const
{
    if (e->key() == 0 || e->key() == Qt::Key_unknown)
        return nullptr;
    const QKeySequence pressed(e->keyCombination());
    for (QAction* a : actions())
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed)
            return a;
    return nullptr;
}

bool TFRGridBaseFrame::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && OwnShortcut(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return TBaseFrame::event(e);
}

void TFRGridBaseFrame::keyPressEvent(QKeyEvent* e)
{
    if (QAction* a = OwnShortcut(e)) {
        a->trigger();
        e->accept();
        return;
    }
    TBaseFrame::keyPressEvent(e);
}

void TFRGridBaseFrame::DataGridKeyDown(QKeyEvent* event, bool& swallow)
{
    const int key = event->key();
    // The frame's own commands come first (Ctrl+S of the grid, not of the window).
    if (QAction* a = OwnShortcut(event)) {
        a->trigger();
        swallow = true;
        return;
    }
    // Leaving the grid at its end.
    if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) && Query->active()
        && Query->recordCount() > 0 && Query->recNo() + 1 == Query->recordCount()) {
        int last = -1;
        for (int c = DataGrid->columnCount() - 1; c >= 0; --c)
            if (DataGrid->column(c).visible) {
                last = c;
                break;
            }
        if (last >= 0 && DataGrid->selectedColumn() == last)
            LeaveGrid();
    }
    // Rows whose value comes only from a dictionary: no typing. A modifier pressed
    // alone types nothing, and a key held with Ctrl or Meta is a command (Ctrl+Del
    // deletes): neither is swallowed nor opens the row's editor.
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
                         || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Meta
                         || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
    if (IsDictionaryRow() && !command) {
        switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Alt:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_Select:
            break;
        default:
            swallow = true;
            PostKeyEx(DataGrid->view(), Qt::Key_Alt, Qt::AltModifier);
            break;
        }
    }
    if (swallow || event->type() != QEvent::KeyPress)
        return;
    // The grid's character filter, then the keystroke rules: a character whose
    // text would fail the cell's rule is not typed.
    const QString typed = event->text();
    if (typed.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (!KeyFilterAccepts(layout_.Keys, typed)) {
        swallow = true;
        return;
    }
    if (typed.at(0).category() == QChar::Other_Control)
        return;
    const int column = DataGrid->selectedColumn();
    if (column < 0 || column >= DataGrid->columnCount())
        return;
    const ValueRule* rule = RuleFor(DataGrid->column(column).field, RuleKeystroke);
    if (!rule)
        return;
    QString result = typed; // a key on the grid opens the editor with the text selected
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && DataGrid->isAncestorOf(edit))
        result = TextAfterTyping(edit->text(), edit->cursorPosition(), edit->selectionStart(), int(edit->selectedText().size()), typed);
    if (!MatchesPattern(*rule->Pattern, result))
        swallow = true;
}

void TFRGridBaseFrame::DataGridColumns3UpdateData(ui::UpdateDataArgs& args)
{
    if (DataGrid->columnCount() <= 3 || DataGrid->column(3).field.compare(QLatin1String("POK_VAL"), Qt::CaseInsensitive) != 0
        || args.text.isEmpty())
        return;
    if (IsDictionaryRow() && !MatchesPattern(IntegerRegex, args.text)) {
        ui::MessageBox(DialogParent(), QStringLiteral("В данной строке допускаются только значения выбраные из справочника!"),
                       kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
        // Refused: the stored choice stays.
        args.accept = false;
    }
}

void TFRGridBaseFrame::DataGridGetCellParams(ui::CellParams& params)
{
    if (params.column < 0 || params.column >= DataGrid->columnCount())
        return;
    const ui::GridColumn& col = DataGrid->column(params.column);
    // Shaded rows on their value cells, then computed columns on every row.
    if (!layout_.Roles.Shaded.isEmpty() && FirstValueColumn > 0 && params.column >= FirstValueColumn) {
        const QVariant ordr = params.value(QStringLiteral("ORDR"));
        if (ordr.isValid() && !ordr.isNull() && layout_.Roles.IsShaded(ordr.toInt()))
            params.background = RowRoles::ShadeColor();
    }
    if (layout_.Roles.IsComputed(col.field))
        params.background = DataGrid->palette().color(QPalette::Window);
    if (layout_.Rules.isEmpty())
        return;
    const ValueRule* rule = FindRule(layout_.Rules, col.field, RuleColour,
                                     [&params](const QString& f) { return params.value(f); });
    if (!rule)
        return;
    if (ColumnReadOnly(params.column)) {
        params.font.setBold(false);
        params.foreground = DataGrid->palette().color(QPalette::Text);
    } else {
        PaintByPattern(params, *rule->Pattern, params.displayText(col.field));
    }
}

bool TFRGridBaseFrame::ColumnReadOnly(int column) const
{
    if (column < 0 || column >= DataGrid->columnCount())
        return true;
    const ui::GridColumn& col = DataGrid->column(column);
    return col.readOnly || layout_.Roles.IsComputed(col.field);
}

bool TFRGridBaseFrame::CellEditable(int row, int column) const
{
    if (ColumnReadOnly(column))
        return false;
    if (!Query->active() || row < 0 || row >= Query->recordCount())
        return true;
    const db::Field* fixed = Query->findField(QStringLiteral("FIXED"));
    if (fixed) {
        const QVariant v = Query->rowValue(row, fixed->index());
        if (v.isValid() && !v.isNull() && v.toInt() == 1)
            return false;
    }
    if (!layout_.Roles.Locked.isEmpty()) {
        const db::Field* ordr = Query->findField(QStringLiteral("ORDR"));
        const QVariant v = ordr ? Query->rowValue(row, ordr->index()) : QVariant();
        if (v.isValid() && !v.isNull() && layout_.Roles.IsLocked(v.toInt()))
            return false;
    }
    return true;
}

const ValueRule* TFRGridBaseFrame::RuleFor(const QString& field, int use, int row) const
{
    if (layout_.Rules.isEmpty())
        return nullptr;
    const int r = row >= 0 ? row : (Query->active() ? Query->recNo() : -1);
    return FindRule(layout_.Rules, field, use, [this, r](const QString& f) -> QVariant {
        const db::Field* field = Query->findField(f);
        if (!field || !Query->active() || Query->isEmpty())
            return {};
        // The current row shows its pending edit; another row its stored values.
        if (r == Query->recNo())
            return field->value();
        return r >= 0 && r < Query->recordCount() ? Query->rowValue(r, field->index()) : QVariant();
    });
}

void TFRGridBaseFrame::ApplyTypingRules(ui::UpdateDataArgs& args)
{
    if (!args.accept || args.column < 0 || args.column >= DataGrid->columnCount())
        return;
    const QString field = DataGrid->column(args.column).field;
    const ValueRule* rule = RuleFor(field, RuleClearTyped | RuleRestoreTyped, args.row);
    if (!rule || MatchesPattern(*rule->Pattern, args.text))
        return;
    // The text is refused with the rule's message: it stays in its editor to be
    // corrected, and the value stored before stays in the field.
    ui::MessageBox(DialogParent(), rule->Message, kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
    args.accept = false;
}

namespace {

// Digits after the decimal separator of a typed number (-1: no plain number).
int FractionDigits(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]*(?:[.,]([0-9]*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? int(m.capturedLength(1)) : -1;
}

} // namespace

void TFRGridBaseFrame::RefuseTypedText(ui::UpdateDataArgs& args)
{
    if (!args.accept || !args.useText || args.text.isEmpty() || args.column < 0 || args.column >= DataGrid->columnCount())
        return;
    const QString field = DataGrid->column(args.column).field;
    // A column with a typing rule of its own is held to that rule.
    if (RuleFor(field, RuleClearTyped | RuleRestoreTyped, args.row))
        return;
    const db::Field* f = Query->findField(field);
    if (!f)
        return;
    // A text field of a section that checks typing in that column on some rows
    // keeps the text as typed on the others, for the check before posting.
    bool typingChecked = false;
    for (const ValueRule& r : layout_.Rules)
        typingChecked = typingChecked || ((r.Uses & (RuleClearTyped | RuleRestoreTyped))
                                          && r.Field.compare(field, Qt::CaseInsensitive) == 0);
    // A number is checked before the field rounds it to its scale, a text before
    // it stays in the row: a refused one stays in its editor to be corrected.
    QString message;
    if (const ValueRule* rule = RuleFor(field, RulePost, args.row)) {
        if (!(typingChecked && f->type() == db::FieldType::String) && !MatchesPattern(*rule->Pattern, args.text))
            message = rule->Message;
    } else if (f->type() == db::FieldType::Numeric && (f->scale() == 1 || f->scale() == 2)
               && FractionDigits(args.text) > f->scale()) {
        // No rule of its own: more decimals than the column keeps are not rounded away.
        message = f->scale() == 1 ? Decimal1FormatMsg : Decimal2FormatMsg;
    }
    if (message.isEmpty())
        return;
    ui::MessageBox(DialogParent(), message, kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
    args.accept = false;
}

void TFRGridBaseFrame::PaintByPattern(ui::CellParams& params, const QRegularExpression& pattern, const QString& text)
{
    if (MatchesPattern(pattern, text)) {
        params.font.setBold(false);
        params.foreground = params.grid ? params.grid->palette().color(QPalette::Text) : QColor(Qt::black);
    } else {
        params.font.setBold(true);
        params.foreground = QColor(255, 0, 0);
    }
}

void TFRGridBaseFrame::RefusePost(const QString& message, const QString& field)
{
    if (importing_) {
        // No message box from a hidden editor: the import logs the row, the value and the reason.
        const db::Field* num = Query->findField(QStringLiteral("NUM_ROW"));
        const db::Field* failing = Query->findField(field);
        throw AppError(QStringLiteral("строка %1: значение \"%2\" не принято (%3)")
                           .arg(num ? num->asString() : QString(), failing ? failing->asString() : QString(),
                                QString(message).replace(QStringLiteral("\n\r"), QStringLiteral(" "))));
    }
    ui::MessageBox(DialogParent(), message, kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
    DataGrid->setSelectedField(QStringLiteral("NUM_ROW"));
    DataGrid->setSelectedField(field);
    throw db::SilentAbort();
}

// ---------------------------------------------------------------- help

int TFRGridBaseFrame::BalloonDuration(const QString& message)
{
    const qsizetype nul = message.indexOf(QChar(0));
    const qsizetype length = nul >= 0 ? nul : message.size();
    return int(qBound<qsizetype>(qsizetype(5000), 75 * length, qsizetype(30000)));
}

QWidget* TFRGridBaseFrame::HelpAnchor() const
{
    return ActivePassportFormFinder ? ActivePassportFormFinder() : nullptr;
}

void TFRGridBaseFrame::HelpActionExecute()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !(focus == DataGrid || DataGrid->isAncestorOf(focus)))
        return;
    QWidget* form = HelpAnchor();
    if (!form)
        return;
    // Below the focused cell, in the passport window's client area.
    const QRect cell = DataGrid->currentCellRect();
    const QPoint corner = DataGrid->mapTo(DataGrid->window(), cell.topLeft());
    const QPoint inForm = form == DataGrid->window() ? corner : form->mapFromGlobal(DataGrid->window()->mapToGlobal(corner));
    const QPoint point = inForm + QPoint(6, DataGrid->rowHeight() + 9);

    const int rowTable = Query->active() && !Query->isEmpty() ? int(Query->field(QStringLiteral("TABLE_VERSION")).asInteger()) : 0;
    const int tableVersion = HelpTableVersion() != 0 ? HelpTableVersion() : rowTable;
    const int pokVersion = Query->active() && !Query->isEmpty() ? int(Query->field(QStringLiteral("POK_VERSION")).asInteger()) : 0;
    const QString column = ColumnName(DataGrid->selectedColumn());
    QString message;
    bool found = false;
    try {
        found = ReadHelpMsg(tableVersion, pokVersion, column, message);
    } catch (const std::exception& e) {
        // The look-up was rolled back: the balloon shows the column's caption.
        WriteLog(ui::ExceptionText(e));
        found = false;
    }
    QString note;
    GetColumnNote(note);
    QString text;
    int ms = 5000;
    if (found) {
        text = message + note;
        ms = HelpTableVersion() != 0 ? 5000 : BalloonDuration(message);
    } else if (column == QLatin1String("POK_NAME")) {
        text = QStringLiteral("Наименование показателя") + note;
    } else if (column == QLatin1String("NUM_ROW")) {
        text = QStringLiteral("Номер строки") + note;
    } else {
        text = QStringLiteral(" ") + note;
    }
    BalloonHint->ActivateHint(form, point, text, ms);
}

void TFRGridBaseFrame::EditHepMsgActionExecute()
{
    auto* form = new THelpMsgEditForm(this);
    form->TableVersion = Query->active() && !Query->isEmpty() ? int(Query->field(QStringLiteral("TABLE_VERSION")).asInteger()) : 0;
    form->PokVersion = Query->active() && !Query->isEmpty() ? int(Query->field(QStringLiteral("POK_VERSION")).asInteger()) : 0;
    form->ColName = ColumnName(DataGrid->selectedColumn());
    QString message;
    try {
        if (ReadHelpMsg(form->TableVersion, form->PokVersion, form->ColName, message))
            form->HelpMemo->setPlainText(message);
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e));
    }
    ui::ExecModal(form);
}

void TFRGridBaseFrame::DataGridEnter()
{
    DataGrid->refreshView();
}

void TFRGridBaseFrame::DataGridExit()
{
    BalloonHint->CancelHint();
}

// ---------------------------------------------------------------- exports

void TFRGridBaseFrame::ExportToXlsActionExecute()
{
    CommitEditors();
    DataGrid->exportWithDialog(ui::ExportFormat::Xls, SectionName);
}

void TFRGridBaseFrame::ExportToDocActionExecute()
{
    CommitEditors();
    DataGrid->exportWithDialog(ui::ExportFormat::Rtf, SectionName);
}

void TFRGridBaseFrame::ExportToHtmlActionExecute()
{
    CommitEditors();
    DataGrid->exportWithDialog(ui::ExportFormat::Html, SectionName);
}

// ---------------------------------------------------------------- column helpers

ui::GridColumn TFRGridBaseFrame::FixedColumn()
{
    return {.field = QStringLiteral("FIXED"), .visible = false};
}

ui::GridColumn TFRGridBaseFrame::NameColumn(int width, bool readOnly, bool wordWrap)
{
    return {.field = QStringLiteral("POK_NAME"), .title = QStringLiteral("Наименование показателя| 1"), .width = width,
            .minWidth = 200, .maxWidth = 450, .readOnly = readOnly, .toolTips = true, .wordWrap = wordWrap};
}

ui::GridColumn TFRGridBaseFrame::NumRowColumn(const QString& title)
{
    return {.field = QStringLiteral("NUM_ROW"), .title = title, .width = 50, .minWidth = 50, .maxWidth = 50,
            .alignment = Qt::AlignHCenter, .readOnly = true};
}

ui::GridColumn TFRGridBaseFrame::ValueColumn(const QString& field, int width, int minWidth)
{
    return {.field = field, .width = width, .minWidth = minWidth};
}

ui::GridColumn TFRGridBaseFrame::HiddenColumn(const QString& field)
{
    return {.field = field, .visible = false};
}

ui::GridColumn TFRGridBaseFrame::ListColumn(const QString& keyField, db::Dataset* list, const QString& listKey,
                                            const QString& listText, const QString& title, int width)
{
    return {.field = keyField, .title = title, .width = width, .toolTips = true, .kind = ui::ColumnKind::Lookup,
            .lookupList = list, .lookupKeyField = listKey, .lookupDisplayField = listText};
}

QList<ui::GridColumn> TFRGridBaseFrame::StandardColumns(const QStringList& valueFields, int valueWidth)
{
    QList<ui::GridColumn> columns{FixedColumn(), NameColumn(), NumRowColumn()};
    for (const QString& f : valueFields)
        columns << ValueColumn(f, valueWidth);
    return columns;
}
