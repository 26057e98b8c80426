/*
 * The program's main window: a passports list frame in the centre, with actions, menus, a tool bar
 * and a three-panel status bar built around it, routing each command either to the frame or to an
 * optional hook in MainFormExt. CreateMainForm constructs the window and runs FormCreate. FormShow
 * runs when the program shows the window. FormActivate runs on the first focus and on every return
 * of focus from another window or application; it reopens the list while keeping the current row
 * and marks. Commands that open modal windows call ModalReturned to run that pending reactivation
 * at once, then refresh the list and go back to their row. An application-wide event filter sends
 * every hint to the first status panel and turns Enter into a move to the next control.
 */
#include "MainFormUnit.h"

#include "AboutFormUnit.h"
#include "AboutHotKeyUnit.h"
#include "BaseEditFormUnit.h"
#include "DataUnit.h"
#include "MainFormFactory.h"
#include "PassportsListFrameUnit.h"
#include "SelectSocSystemUnit.h"
#include "ServerLoss.h"
#include "appUtil.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

// Optional hooks. Each caller checks a hook before calling it, and falls back to the default frame
// or to NotAvailable when it is empty.
MainFormExtensions MainFormExt;
// FormCreate reads this once. A text set after the window is created never reaches the status bar,
// and an empty text leaves the icons hidden.
QString UpdateMessage;
QString ServerVersion, FileLink;
// A QPointer, so it turns null by itself if the dialog is deleted elsewhere. The destructor then
// deletes nothing.
QPointer<QDialog> FindTerrForm;
// Set through SetAppMainForm. The destructor clears it only when it still points to the window
// being destroyed.
TMainForm* AppMainForm = nullptr;

namespace {

const QString kAttention = QStringLiteral("Внимание!");
const QString kCreateError = QStringLiteral("Ошибка создания");

// A control that handles Enter itself: a grid (or its cell editor) and multi-line text.
bool handlesEnter(QWidget* w)
{
    // Walks from the widget up through its parents and stops at its window. A cell editor
    // therefore counts as part of its grid: its parent chain reaches the QAbstractItemView.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QPlainTextEdit*>(p) || qobject_cast<QTextEdit*>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tessaro"));
    setMinimumSize(800, 640);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setWindowState(Qt::WindowMaximized);

    // When Data is absent, the transaction is created without a database. NewPassportActionExecute
    // is the only code here that starts it.
    WorkTran = new db::Transaction(Data ? Data->Db : nullptr,
                                   {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                    QStringLiteral("nowait")},
                                   this);
    WorkTran->setObjectName(QStringLiteral("WorkTran"));

    using SP = QStyle::StandardPixmap;
    // These texts are shared: both clone actions carry the same caption and hint.
    const QString exportHint = QStringLiteral("Экспорт паспортов  организаций");
    const QString cloneCaption = QStringLiteral("Скопировать на следующий год");
    const QString cloneHint = QStringLiteral("Скопировать данные в паспорт на следующий год");
    // File
    ImportAction = makeAction("ImportAction", "File", QStringLiteral("Импорт паспортов"),
                              QStringLiteral("Импорт паспортов организаций"), {}, SP::SP_DialogOpenButton,
                              [this] { ImportActionExecute(); });
    ExportAction = makeAction("ExportAction", "File", QStringLiteral("Экспорт паспортов"), exportHint, {},
                              SP::SP_DialogSaveButton, [this] { ExportActionExecute(); });
    RegOrgAction = makeAction("RegOrgAction", "File", QStringLiteral("Регистрация организации"),
                              QStringLiteral("Регистрация организации"), {}, -1, [this] { RegOrgActionExecute(); });
    ExitAction = makeAction("ExitAction", "File", QStringLiteral("Выход"), QStringLiteral("Выход из приложения"), {},
                            SP::SP_DialogCloseButton, [this] { close(); });
    ExportAndUploadAction = makeAction("ExportAndUploadAction", "File",
                                       QStringLiteral("Экспорт паспортов и загрузка на портал"),
                                       QStringLiteral("Экспорт и загрузка паспортов на портал через интернет"), {},
                                       SP::SP_ArrowUp, [this] { ExportAndUploadActionExecute(); });
    // Starts hidden. The tool bar button added for it in buildToolBar follows the action's
    // visibility, so it stays hidden too.
    ExportAndUploadAction->setVisible(false);
    // Edit
    CopyAction = makeAction("CopyAction", "Edit", QStringLiteral("Копировать"),
                            QStringLiteral("Копировать выделенную строку в буфер обмена"),
                            QKeySequence(Qt::CTRL | Qt::Key_C), SP::SP_FileDialogDetailedView,
                            [this] { CopyActionExecute(); });
    SelectAllAction = makeAction("SelectAllAction", "Edit", QStringLiteral("Выделить все"),
                                 QStringLiteral("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), -1,
                                 [this] { PassportsFrame->SelectAll(); });
    DeSelectAllAction = makeAction("DeSelectAllAction", "Edit", QStringLiteral("Снять отметку у всех"),
                                   QStringLiteral("Снять отметку со всех  паспортов"), {}, -1,
                                   [this] { PassportsFrame->DeselectAll(); });
    EditGridParamAction = makeAction("EditGridParamAction", "Edit", QStringLiteral("Параметры таблицы..."),
                                     QStringLiteral("Выбор доступных столбцов таблицы"), {}, -1,
                                     [this] { PassportsFrame->EditGridParams(); });
    RefreshAction = makeAction("RefreshAction", "Edit", QStringLiteral("Обновить"),
                               QStringLiteral("Обновить список паспортов"), QKeySequence(Qt::Key_F5),
                               SP::SP_BrowserReload, [this] { RefreshActionExecute(); });
    EditAppParamAction = makeAction("EditAppParamAction", "Edit", QStringLiteral("Настройки системы..."),
                                    QStringLiteral("Системные настройки приложения..."), {}, -1,
                                    [this] { EditAppParamActionExecute(); });
    // Passports
    NewPassportAction = makeAction("NewPassportAction", "Passports", QStringLiteral("Новый паспорт..."),
                                   QStringLiteral("Создание нового паспорта организации"),
                                   QKeySequence(Qt::Key_Insert), SP::SP_FileIcon,
                                   [this] { NewPassportActionExecute(); });
    EditPassportAction = makeAction("EditPassportAction", "Passports", QStringLiteral("Редактировать паспорт..."),
                                    QStringLiteral("Редактирование паспорта организации"), QKeySequence(Qt::Key_F2),
                                    SP::SP_FileDialogContentsView, [this] { EditPassportActionExecute(); });
    DeletePassportAction = makeAction("DeletePassportAction", "Passports", QStringLiteral("Удалить паспорт..."),
                                      QStringLiteral("Удалить паспорт организации"), QKeySequence(Qt::Key_Delete),
                                      SP::SP_TrashIcon, [this] { DeletePassportActionExecute(); });
    ClonePassportAction = makeAction("ClonePassportAction", "Passports", cloneCaption, cloneHint,
                                     QKeySequence(Qt::SHIFT | Qt::Key_C), SP::SP_ArrowForward,
                                     [this] { PassportsFrame->ClonePassports(); });
    // Same caption as ClonePassportAction, but with no shortcut. The grid's popup menu uses it,
    // and its handler marks the current row before cloning.
    ClonePassportsNoSelAction = makeAction("ClonePassportsNoSelAction", "Passports", cloneCaption, cloneHint, {},
                                           SP::SP_ArrowForward, [this] { ClonePassportsNoSelActionExecute(); });
    ExportXLSAction = makeAction("ExportXLSAction", "Passports", QStringLiteral("Паспорт в формате MS Excel"),
                                 QStringLiteral("Экспорт данных паспорта в формате MS Excel 97/2000/XP "), {},
                                 SP::SP_DriveFDIcon, [this] { PassportsFrame->ExportXls(); });
    ExportPDFAction = makeAction("ExportPDFAction", "Passports", QStringLiteral("Паспорт в формате PDF"),
                                 QStringLiteral("Экспорт данных паспорта в формате PDF"), {}, -1,
                                 [this] { PassportsFrame->ExportPdf(); });
    // Help
    HelpAction = makeAction("HelpAction", "Help", QStringLiteral("Содержание"),
                            QStringLiteral("Справочные материалы по программе"), {}, SP::SP_DialogHelpButton,
                            [this] { HelpActionExecute(); });
    AboutAction = makeAction("AboutAction", "Help", QStringLiteral("О программе..."), QStringLiteral("О программе..."),
                             {}, SP::SP_MessageBoxInformation, [this] { AboutActionExecute(); });
    AboutHotKeyAction = makeAction("AboutHotKeyAction", "Help", QStringLiteral("Функциональные клавиши "),
                                   QStringLiteral("Используемые в программе функциональные клавиши"), {}, -1,
                                   [this] { AboutHotKeyActionExecute(); });
    // Dicts
    auto view = [this](ClassifierView v) { return [this, v] { ClassifierViewExecute(v); }; };
    OKTMOViewAction = makeAction("OKTMOViewAction", "Dicts", QStringLiteral("Классификатор ОКТМО"), {}, {}, -1,
                                 view(ClassifierView::OKTMO));
    OKATOViewAction = makeAction("OKATOViewAction", "Dicts", QStringLiteral("Классификатор ОКАТО"), {}, {}, -1,
                                 view(ClassifierView::OKATO));
    // With a null handler makeAction connects nothing. This action is also left out of the
    // dictionaries menu built in buildMenus.
    OKOPFViewAction = makeAction("OKOPFViewAction", "Dicts", QStringLiteral("Классификатор ОКОПФ"), {}, {}, -1,
                                 nullptr); // no handler: does nothing
    OKFSViewAction = makeAction("OKFSViewAction", "Dicts", QStringLiteral("Классификатор ОКФС"), {}, {}, -1,
                                view(ClassifierView::OKFS));
    OKVEDViewAction = makeAction("OKVEDViewAction", "Dicts", QStringLiteral("Классификатор ОКВЭД"), {}, {}, -1,
                                 view(ClassifierView::OKVED));
    OKOFViewAction = makeAction("OKOFViewAction", "Dicts", QStringLiteral("Классификатор ОКОФ"), {}, {}, -1,
                                view(ClassifierView::OKOF));
    OrgTypeViewAction = makeAction("OrgTypeViewAction", "Dicts", QStringLiteral("Типы учреждений"), {}, {}, -1,
                                   view(ClassifierView::OrgType));
    OrgKindViewAction = makeAction("OrgKindViewAction", "Dicts", QStringLiteral("Виды учреждений"), {}, {}, -1,
                                   view(ClassifierView::OrgKind));

    // The frame must exist before the grid signal below is connected. FormActivate and every
    // passport command also reach it through this pointer.
    PassportsFrame = MainFormExt.CreatePassportsFrame ? MainFormExt.CreatePassportsFrame(this)
                                                      : new TPassportsListFrame(this);
    PassportsFrame->setObjectName(QStringLiteral("PassportsFrame"));
    setCentralWidget(PassportsFrame);
    PassportsFrame->OnListOpened = [this] { ListOpened(); };
    // A double click opens the editor only when the list is open and has a current row. On an
    // empty grid it does nothing.
    connect(PassportsFrame->PassportsGrid, &ui::DataGrid::doubleClicked, this, ui::Handler([this] {
                if (PassportsFrame->PassportMemTable->active() && !PassportsFrame->PassportMemTable->isEmpty())
                    EditPassportActionExecute();
            }));

    // Menus are built first: buildToolBar hands ExportAsPopupMenu, created in buildMenus, to the
    // export button.
    buildMenus();
    buildToolBar();
    buildStatusBar();

    // Installed on the application, so the filter also sees events of dialogs and of other
    // windows. That is how their hints reach this window's status panel.
    qApp->installEventFilter(this);
    // Focus changes drive FormActivate; see focusWindowChanged.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TMainForm::focusWindowChanged);
}

TMainForm::~TMainForm()
{
    // Removed first, so no event or focus signal reaches the window while its members are being
    // torn down.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    if (AppMainForm == this)
        AppMainForm = nullptr;
    delete FindTerrForm.data();
    try {
        // The frame is deleted here, not left to QObject's child cleanup, so an exception from its
        // teardown is caught and logged with a tag. Deleting it also removes it from the window's
        // children, so it is not deleted twice.
        delete PassportsFrame;
        PassportsFrame = nullptr;
    } catch (const std::exception& e) {
        if (Logger)
            Logger->Log(ui::ExceptionText(e) + QStringLiteral(" (MainFormDestroyInherited)"));
    }
}

// An icon of -1 means no icon, and an empty shortcut sets none. The tool tip falls back to the
// caption when the hint is empty. For example, the dictionary actions get their caption as tool
// tip and an empty status tip.
QAction* TMainForm::makeAction(const char* name, const char* category, const QString& caption, const QString& hint,
                               const QKeySequence& shortcut, int icon, const std::function<void()>& handler)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("category", QString::fromLatin1(category));
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setStatusTip(hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (icon >= 0)
        a->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    if (handler)
        connect(a, &QAction::triggered, this, ui::Handler(handler));
    addAction(a); // shortcuts work wherever the action is shown
    return a;
}

// The item carries no shortcut, so the key stays with the action alone and never becomes
// ambiguous. Only the enabled state is mirrored; visibility is not.
QAction* TMainForm::menuItem(QAction* action, const char* name, const QString& caption, const QString& hint)
{
    // A menu entry with its own caption that runs the action and follows its state.
    auto* item = new QAction(caption, this);
    item->setObjectName(QString::fromLatin1(name));
    item->setStatusTip(hint);
    item->setToolTip(hint);
    item->setIcon(action->icon());
    item->setEnabled(action->isEnabled());
    connect(item, &QAction::triggered, action, &QAction::trigger);
    connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
    return item;
}

void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(ImportAction);
    file->addAction(ExportAction);
    // The registration entry starts hidden. The action has no shortcut and appears nowhere else,
    // so setting this item visible is what offers it.
    QAction* regOrgItem = menuItem(RegOrgAction, "RegOrgItem", RegOrgAction->text(), RegOrgAction->statusTip());
    regOrgItem->setVisible(false);
    file->addAction(regOrgItem);
    file->addSeparator();
    file->addAction(ExitAction);

    QMenu* edit = bar->addMenu(QStringLiteral("Правка"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addAction(CopyAction);
    edit->addAction(menuItem(SelectAllAction, "SelectAllItem", QStringLiteral("Отметить все"),
                             SelectAllAction->statusTip()));
    edit->addAction(menuItem(DeSelectAllAction, "DeSelectAllItem", QStringLiteral("Снять отметку со всех"),
                             QStringLiteral("Снять отметку со всех паспортов")));
    edit->addAction(RefreshAction);
    edit->addSeparator();
    edit->addAction(EditGridParamAction);
    edit->addSeparator();
    edit->addAction(EditAppParamAction);

    QMenu* passports = bar->addMenu(QStringLiteral("Паспорта"));
    passports->setObjectName(QStringLiteral("PassportsMenu"));
    passports->addAction(NewPassportAction);
    passports->addAction(EditPassportAction);
    passports->addAction(DeletePassportAction);
    passports->addAction(ClonePassportAction);
    passports->addSeparator();
    QMenu* exportMenu = passports->addMenu(QStringLiteral("Экспорт"));
    exportMenu->setObjectName(QStringLiteral("ExportMenu"));
    exportMenu->addAction(ExportXLSAction);
    exportMenu->addAction(ExportPDFAction);

    QMenu* dicts = bar->addMenu(QStringLiteral("Справочники"));
    dicts->setObjectName(QStringLiteral("DictsMenu"));
    // OKOPFViewAction is not among these, so that dictionary has no menu entry.
    for (QAction* a : {OKTMOViewAction, OKATOViewAction, OKFSViewAction, OKVEDViewAction, OKOFViewAction,
                       OrgTypeViewAction, OrgKindViewAction})
        dicts->addAction(a);

    QMenu* help = bar->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(HelpAction);
    help->addAction(AboutHotKeyAction);
    help->addSeparator();
    help->addAction(AboutAction);

    // Becomes the grid's context menu in FormActivate, each time the window is activated.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(NewPassportAction);
    PopupMenu->addAction(EditPassportAction);
    PopupMenu->addAction(DeletePassportAction);
    PopupMenu->addAction(ClonePassportsNoSelAction);
    PopupMenu->addSeparator();
    PopupMenu->addAction(CopyAction);
    PopupMenu->addAction(RefreshAction);
    PopupMenu->addAction(menuItem(SelectAllAction, "PopupSelectAllItem", QStringLiteral("Отметить все"),
                                  SelectAllAction->statusTip()));
    PopupMenu->addAction(menuItem(DeSelectAllAction, "PopupDeSelectAllItem", QStringLiteral("Снять отметку со всех"),
                                  DeSelectAllAction->statusTip()));
    PopupMenu->addSeparator();
    PopupMenu->addAction(EditGridParamAction);

    // Shared with the tool bar's export button. It must exist before buildToolBar runs.
    ExportAsPopupMenu = new QMenu(this);
    ExportAsPopupMenu->setObjectName(QStringLiteral("ExportAsPopupMenu"));
    ExportAsPopupMenu->addAction(ExportXLSAction);
    ExportAsPopupMenu->addAction(ExportPDFAction);
}

void TMainForm::buildToolBar()
{
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto button = [this](QAction* a, const char* name) {
        ToolBar->addAction(a);
        // widgetForAction returns the tool button the tool bar made for the action. The cast may
        // give null, so the name is set only on a real QToolButton.
        auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(a));
        if (b)
            b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    NewButton = button(NewPassportAction, "NewButton");
    EditButton = button(EditPassportAction, "EditButton");
    DeleteButton = button(DeletePassportAction, "DeleteButton");
    ToolBar->addSeparator();
    ImportButton = button(ImportAction, "ImportButton");
    ExportButton = button(ExportAction, "ExportButton");
    ExportAndUploadButton = button(ExportAndUploadAction, "ExportAndUploadButton");
    CloneButton = button(ClonePassportAction, "CloneButton");
    ToolBar->addSeparator();
    CopyButton = button(CopyAction, "CopyButton");
    RefreshButton = button(RefreshAction, "RefreshButton");
    ToolBar->addSeparator();
    ExportAsButton = new QToolButton(ToolBar);
    ExportAsButton->setObjectName(QStringLiteral("ExportAsButton"));
    // With MenuButtonPopup, clicking the button itself runs the Excel export, and the arrow opens
    // the menu with both formats.
    ExportAsButton->setDefaultAction(ExportXLSAction);
    ExportAsButton->setMenu(ExportAsPopupMenu);
    ExportAsButton->setPopupMode(QToolButton::MenuButtonPopup);
    ExportAsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button keeps its own caption and hint whatever its action shows.
    auto label = [this] {
        ExportAsButton->setText(QStringLiteral("Экспорт паспорта "));
        ExportAsButton->setToolTip(QStringLiteral("Экспорт данных паспорта"));
        ExportAsButton->setStatusTip(QStringLiteral("Экспорт данных паспорта"));
    };
    label();
    // On every change of the Excel action, for example when EnablePassportActions toggles it, the
    // button takes the action's text and tips again. This connection then puts the button's own
    // label back.
    connect(ExportXLSAction, &QAction::changed, ExportAsButton, label);
    ToolBar->addWidget(ExportAsButton);
}

void TMainForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    // Panel 0 shows hints, panel 1 is a 20-pixel holder for one of the two status icons, and panel
    // 2 stretches to take the update or list status.
    StatusPanel0 = new QLabel(bar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(500);
    StatusPanel1 = new QLabel(bar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(20);
    StatusPanel2 = new QLabel(bar);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusPanel2->setMinimumWidth(100);
    bar->addWidget(StatusPanel0);
    bar->addWidget(StatusPanel1);
    bar->addWidget(StatusPanel2, 1);
    // Both icons are children of panel 1 and start hidden. FormCreate places and shows at most one
    // of them.
    Image = new QLabel(StatusPanel1);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    Image->hide();
    ImageErr = new QLabel(StatusPanel1);
    ImageErr->setObjectName(QStringLiteral("ImageErr"));
    ImageErr->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
    ImageErr->hide();
}

void TMainForm::FormCreate()
{
    // Lets FormActivate enlarge the fonts once, on the first activation with FontInc of 1 or more.
    fontsEnlarged_ = false;
    if (MainFormExt.CreateTerritoryPicker)
        FindTerrForm = MainFormExt.CreateTerritoryPicker(this);
    if (!UpdateMessage.isEmpty()) {
        // Exactly these three texts get the error icon; any other non-empty text gets the
        // information icon. Either way, the text goes to panel 2.
        const bool failed = UpdateMessage == QStringLiteral("Список изменений недоступен")
                            || UpdateMessage == QStringLiteral("Необходима аутентификация на прокси-сервере!")
                            || UpdateMessage == QStringLiteral("Невозможно проверить наличие обновлений");
        QLabel* icon = failed ? ImageErr : Image;
        icon->setGeometry(2, 3, 16, 16);
        icon->show();
        StatusPanel2->setText(UpdateMessage);
    }
}

void TMainForm::FormActivate()
{
    // Marks that the first activation has happened, so focusWindowChanged stops treating every
    // focus of this window as the first.
    activated_ = true;
    SetRussianLayout();
    // The list is read again (a server database changes meanwhile) and stays on
    // the passport it was on, with the marks of the passports still listed.
    db::Dataset* list = PassportsFrame->PassportMemTable;
    // The current PASSPORT_ID is captured before reopening. For example, with row 42 current, the
    // list is reopened and located on 42 again. If 42 is gone, the row stays where reopening left
    // it.
    const QVariant current = list->active() && !list->isEmpty() ? list->field(QStringLiteral("PASSPORT_ID")).value()
                                                                : QVariant();
    PassportsFrame->ReopenKeepingMarks();
    if (current.isValid() && list->active())
        list->locate(QStringLiteral("PASSPORT_ID"), {current});
    PassportsFrame->PassportsGrid->setContextMenu(PopupMenu);
    // Without the flag, every activation would enlarge the fonts again. Only direct children of
    // the frame, and the grid, are enlarged.
    if (!fontsEnlarged_ && FontInc >= 1) {
        QList<QWidget*> controls;
        for (QWidget* w : PassportsFrame->findChildren<QWidget*>())
            if (w->parent() == PassportsFrame)
                controls << w;
        IncreaseFonts(controls, FontInc);
        IncreaseFonts({PassportsFrame->PassportsGrid}, FontInc);
        fontsEnlarged_ = true;
    }
}

void TMainForm::FormShow()
{
    EnablePassportActions();
}

void TMainForm::EnablePassportActions()
{
    db::Dataset* list = PassportsFrame->PassportMemTable;
    // With the list closed or holding zero records, these eight actions are disabled. New
    // passport, refresh, import and deselect all stay as they are.
    const bool rows = list->active() && list->recordCount() > 0;
    for (QAction* a : {CopyAction, SelectAllAction, ExportAction, EditPassportAction, DeletePassportAction,
                       ClonePassportAction, ExportXLSAction, ExportPDFAction})
        a->setEnabled(rows);
}

void TMainForm::ListOpened()
{
    EnablePassportActions();
    // ListOpened runs each time the frame reports its list open, which keeps the actions and panel
    // 2 in step with the rows.
    StatusPanel2->setText(PassportsFrame->GetStatus());
}

void TMainForm::focusWindowChanged(QWindow* window)
{
    // Every activation counts: the first showing, coming back from another window
    // of ours (a closed dialog or message) and coming back from another
    // application (the focus left the program: no focused window). Menus and
    // tool tips do not take the activation away.
    if (window && (window->type() == Qt::Popup || window->type() == Qt::ToolTip))
        return;
    // Any other window, or no window at all when the application loses focus, leaves a
    // reactivation due. It runs once, when focus comes back to this window.
    if (window != windowHandle()) {
        activationDue_ = true;
        return;
    }
    // Runs on the very first focus of the window, or when a reactivation is due, and clears the
    // flag first.
    if (!activated_ || activationDue_) {
        activationDue_ = false;
        ui::Guard([this] { FormActivate(); });
    }
}

bool TMainForm::ModalReturned()
{
    // The window system reports the main window active again only once the
    // action's handler has returned, which would reopen the list after the
    // action had put it back on its row.
    if (!activationDue_)
        return true;
    activationDue_ = false;
    try {
        FormActivate();
    } catch (const db::EngineError& e) {
        // This is the only case that returns false: the reopen failed because the connection was
        // lost. Callers then stop instead of querying the server again.
        const bool lost = e.isConnectionLost();
        ui::HandleCurrentException();
        return !lost;
    } catch (...) {
        ui::HandleCurrentException();
    }
    return true;
}

bool TMainForm::event(QEvent* e)
{
    // QMainWindow would show status tips as a temporary message over the status bar. Here they go
    // to panel 0 and are consumed, so the panels stay visible.
    if (e->type() == QEvent::StatusTip) {
        StatusPanel0->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Only showings made by the program run FormShow. Spontaneous ones from the window system,
    // such as restoring a minimized window, are skipped.
    if (!e->spontaneous())
        ui::Guard([this] { FormShow(); });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    // Every hint of the program reaches the first status panel: the toolkit
    // delivers status tips of this window's controls by itself; the tool tips of
    // controls without one, and the hints of other windows, are passed on here.
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWidgetType()) {
            // A widget's status tip is preferred, and its tool tip is the fallback. Panel 0 is
            // updated only when the widget has no status tip, or when it lies in another window,
            // whose status tips never reach this one. Leaving the widget clears the panel.
            const QString hint = w->statusTip().isEmpty() ? w->toolTip() : w->statusTip();
            if (!hint.isEmpty() && (w->statusTip().isEmpty() || w->window() != this))
                StatusPanel0->setText(e->type() == QEvent::Enter ? hint : QString());
        }
        // Enter and Leave events are only observed and always continue to their widget.
        return false;
    }
    // Enter moves to the next control, and presses a focused button.
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    // Modifiers other than the keypad flag must be absent. So Enter on the numeric keypad counts,
    // while Ctrl+Enter or Shift+Enter pass through.
    if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // An unhandled key press travels from the focused widget up to its parents, and the filter
    // sees each step. Acting only on the focus widget handles each Enter once. Dialogs and other
    // windows keep their own Enter behaviour.
    if (!w || w != QApplication::focusWidget() || w->window() != this)
        return false;
    // Push and tool buttons are pressed; a check box or radio button is not a
    // button here: Enter moves on from it like from an edit.
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
        static_cast<QAbstractButton*>(w)->click();
        return true;
    }
    if (handlesEnter(w))
        return false;
    // Moves focus as Tab would, and the key is consumed.
    focusNextPrevChild(true);
    return true;
}

void TMainForm::NotAvailable()
{
    ui::MessageBox(this, QStringLiteral("Функция пока недоступна"), kAttention, ui::MsgIcon::Information,
                   ui::MsgButtons::Ok);
}

void TMainForm::RefreshActionExecute()
{
    PassportsFrame->OpenQuery();
}

void TMainForm::ImportActionExecute()
{
    PassportsFrame->ImportPassports();
}

void TMainForm::ExportWithRefresh(bool upload)
{
    db::Dataset* list = PassportsFrame->PassportMemTable;
    // -1 stands for no bookmark when the list is closed; bookmarkValid rejects it below.
    const db::Bookmark at = list->active() ? list->bookmark() : -1;
    PassportsFrame->ExportPassports(upload);
    // Runs the pending reactivation now, so the list is not reopened again later, after the row
    // has been restored.
    ModalReturned();
    RefreshActionExecute();
    if (list->active() && list->bookmarkValid(at))
        list->gotoBookmark(at);
}

void TMainForm::ExportActionExecute()
{
    ExportWithRefresh(false);
}

void TMainForm::ExportAndUploadActionExecute()
{
    ExportWithRefresh(true);
}

void TMainForm::RegOrgActionExecute()
{
    if (MainFormExt.ShowOrganisations)
        MainFormExt.ShowOrganisations(this);
    else
        NotAvailable();
}

void TMainForm::CopyActionExecute()
{
    ui::DataGrid* grid = PassportsFrame->PassportsGrid;
    db::Dataset* list = PassportsFrame->PassportMemTable;
    const QList<int> rows = grid->selectedRows();
    QStringList lines;
    // Controls are detached while the record moves row by row, and reattached on both the normal
    // and the failing path.
    list->disableControls();
    try {
        for (int row : rows) {
            list->setRecNo(row);
            QString line;
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->column(c).visible)
                    line += grid->cellText(row, c) + QLatin1Char('\t');
            lines << line;
        }
    } catch (...) {
        list->enableControls();
        grid->selectRows(rows);
        // Controls and the selection are restored before the exception is passed on.
        throw;
    }
    list->enableControls();
    grid->selectRows(rows); // the grid keeps its selection
    SetRussianLayout();
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(text);
}

void TMainForm::EditAppParamActionExecute()
{
    if (MainFormExt.ShowSettings)
        MainFormExt.ShowSettings(this);
    else
        NotAvailable();
}

void TMainForm::NewPassportActionExecute()
{
    db::Dataset* list = PassportsFrame->PassportMemTable;
    // The chooser is shown again after an OK with no system chosen. Cancel, or any result other
    // than OK, ends the loop.
    for (;;) {
        const db::Bookmark at = list->active() ? list->bookmark() : -1;
        auto chooser = std::make_unique<TSelectSocSystemForm>();
        const int result = ui::ExecModal(chooser.get());
        // False means the server connection was lost while the list was being reopened. The method
        // returns before anything is written.
        if (!ModalReturned())
            return; // no server: told once, nothing written
        // After OK, a SocSystemId of -1 means no system was chosen. That case is handled after
        // this block.
        if (result == ui::mrOk && SocSystemId != -1) {
            try {
                if (!WorkTran->active())
                    WorkTran->start();
                {
                    db::Dataset q(Data->Db, WorkTran, this);
                    // The new ORG_ID is taken from the generator and committed on its own, before
                    // the insert runs in a fresh transaction.
                    q.setSQL(QStringLiteral("SELECT GEN_ID(GEN_ORG_ID, 1) as ID FROM RDB$DATABASE;"));
                    q.open();
                    OrgId = int(q.field(QStringLiteral("ID")).asInteger());
                    WorkTran->commit();
                    q.close();
                }
                WorkTran->start();
                {
                    db::Dataset q(Data->Db, WorkTran, this);
                    q.setSQL(QStringLiteral("insert into ORG (ORG_ID, SCHEMA_ID, SOC_SYSTEM_ID) "
                                            "values (:ORG_ID, :SCHEMA_ID, :SOC_SYSTEM_ID)"));
                    q.setParam(QStringLiteral("ORG_ID"), OrgId);
                    q.setParam(QStringLiteral("SCHEMA_ID"), SchemaId);
                    q.setParam(QStringLiteral("SOC_SYSTEM_ID"), SocSystemId);
                    q.execSQL();
                }
                WorkTran->commit();
                // -1 asks the editor for a new passport. EditPassportActionExecute passes the
                // current row's PASSPORT_ID instead.
                if (MainFormExt.ShowPassportEditor)
                    MainFormExt.ShowPassportEditor(this, -1);
                else
                    NotAvailable();
            } catch (const ServerLossTold&) {
                // The passport's window has already reported the loss, so the list is neither
                // reopened nor refreshed.
                return; // told by the passport's window; the server is not asked again
            } catch (const std::exception& e) {
                if (Logger)
                    Logger->Log(ui::ExceptionText(e));
                try {
                    // The rollback runs only on an active transaction, and its own failure is
                    // logged, not reported.
                    if (WorkTran->active())
                        WorkTran->rollback();
                } catch (const std::exception& e2) {
                    if (Logger)
                        Logger->Log(ui::ExceptionText(e2));
                }
                // Without the server nothing of the passport was written before its
                // window (the window tells a loss of its own): it is not created.
                // The list is not read again (the server would be waited for once more).
                const bool lost = IsServerLost(e);
                if (lost)
                    ui::MessageBox(this, QStringLiteral("Паспорт не создан.") + QStringLiteral("\n\r") + ui::ServerLostText,
                                   kCreateError, ui::MsgIcon::Error, ui::MsgButtons::Ok);
                else
                    ui::MessageBox(this, QStringLiteral("При созданиий паспорта произошла ошибка ") + QStringLiteral("\n\r")
                                             + ui::UserText(e),
                                   kCreateError, ui::MsgIcon::Error, ui::MsgButtons::Ok);
                // After a server loss the method stops. After any other error it falls through to
                // the refresh below.
                if (lost)
                    return;
            }
            if (!ModalReturned())
                return;
            // After a successful creation or a reported error, the list is refreshed and returns
            // to the row that was current before the chooser.
            RefreshActionExecute();
            if (list->active() && list->bookmarkValid(at))
                list->gotoBookmark(at);
            return;
        }
        if (result == ui::mrOk) {
            // Reached only after OK with no system chosen. After the message, the loop shows the
            // chooser again.
            ui::MessageBox(this,
                           QStringLiteral("При созданиий нового паспорта требуется выбрать систему социальной сферы"),
                           kCreateError, ui::MsgIcon::Error, ui::MsgButtons::Ok);
            continue;
        }
        return;
    }
}

void TMainForm::EditPassportActionExecute()
{
    db::Dataset* list = PassportsFrame->PassportMemTable;
    // With the list closed or empty there is no passport to edit, so nothing opens.
    if (!list->active() || list->isEmpty())
        return;
    const db::Bookmark at = list->bookmark();
    // OrgId is set from the current row before the editor opens, alongside the passport id passed
    // to it.
    OrgId = int(list->field(QStringLiteral("ORG_ID")).asInteger());
    const int passportId = int(list->field(QStringLiteral("PASSPORT_ID")).asInteger());
    if (MainFormExt.ShowPassportEditor)
        MainFormExt.ShowPassportEditor(this, passportId);
    else
        NotAvailable();
    // Runs the pending reactivation first, so the refresh and the return to the bookmark are not
    // undone by a later reopen.
    ModalReturned();
    RefreshActionExecute();
    if (list->active() && list->bookmarkValid(at))
        list->gotoBookmark(at);
}

void TMainForm::DeletePassportActionExecute()
{
    const int checked = PassportsFrame->CheckedCount();
    // The question shows how many passports are marked.
    const int answer = ui::MessageBox(
        this,
        QStringLiteral("Вы действительно хотите удалить отмеченые паспорта? (") + QString::number(checked)
            + QStringLiteral(" шт.)"),
        kAttention, ui::MsgIcon::Question, ui::MsgButtons::OkCancel);
    if (answer == ui::mrOk)
        PassportsFrame->DeletePassports();
    // The list is refreshed whether the deletion was confirmed or cancelled.
    RefreshActionExecute();
}

void TMainForm::ClonePassportsNoSelActionExecute()
{
    db::Dataset* list = PassportsFrame->PassportMemTable;
    // Marks the row under the cursor before cloning, so the row the popup was opened on is among
    // the marked passports. On a closed or empty list, nothing is marked.
    if (list->active() && !list->isEmpty()) {
        list->edit();
        list->field(QStringLiteral("IS_CHECK")).setAsInteger(1);
        list->post();
    }
    PassportsFrame->ClonePassports();
}

void TMainForm::HelpActionExecute()
{
    // The manual that the run command lays out under docs/; the desktop opens it with
    // its default application. A missing manual shows nothing; one that no program
    // opens is shown where it lies.
    const QString manual = QDir::current().absoluteFilePath(QStringLiteral("docs/Руководство_пользователя.doc"));
    if (QFileInfo::exists(manual))
        OpenDocument(this, manual);
}

void TMainForm::AboutActionExecute()
{
    // The unique_ptr frees the form once its modal loop returns.
    auto form = std::make_unique<TAboutForm>();
    ui::ExecModal(form.get());
}

void TMainForm::AboutHotKeyActionExecute()
{
    auto form = std::make_unique<TAboutHotKeyForm>();
    ui::ExecModal(form.get());
}

void TMainForm::ClassifierViewExecute(ClassifierView view)
{
    if (MainFormExt.ShowClassifier)
        MainFormExt.ShowClassifier(this, view);
    else
        NotAvailable();
}

// ---- the start-up's factory ---------------------------------------------------

QWidget* CreateMainForm()
{
    auto* form = new TMainForm;
    // Construction is followed by FormCreate, so the update message and the territory picker are
    // in place before the start-up shows the window.
    ui::Guard([form] { form->FormCreate(); });
    return form;
}

void SetAppMainForm(QWidget* form)
{
    // qobject_cast gives null for a widget that is not a TMainForm. Null at shutdown clears the
    // pointer.
    AppMainForm = qobject_cast<TMainForm*>(form);
}
