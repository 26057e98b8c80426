/*
 * Builds and runs the modal window that edits the program's global settings, starts database
 * check, backup and restore, and, for an administrator of a server database, manages accounts and
 * lists connections. The constructor lays out five tabs; FormCreate then scales fonts, sets up the
 * account tabs for an administrator, and enables the database tab only when the server is local.
 * FormShow copies the globals into the controls each time the program shows the window. Save and
 * Apply move the controls back into the globals through StoreSettings and write them with
 * SaveConfig; Apply also reloads them. The path helpers convert between stored log, temp and
 * backup paths and the folders shown.
 */
#include "AppParamEditFormUnit.h"

#include "AppUpdateUnit.h"
#include "DbMaintenanceUnit.h"
#include "EditUserFormUnit.h"

#include "core/BaseEditFormUnit.h"
#include "core/MainFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PathEdit.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Fixed log file name; the settings keep a full file path while the window edits only its folder,
// so LogFolderOf strips this name and LogFileIn adds it back.
const QString LogName = QStringLiteral("Tessaro.log");
// Put in the backup folder box instead of a path when the database tab is disabled for a remote
// server.
const QString RemoteServerHint = QStringLiteral("Доступно только при запуске приложения на сервере...");

// Sets a widget's object name and returns the same pointer, so creating, naming and assigning fit
// in one expression.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Drops trailing slashes but keeps a lone one: "C:/logs//" becomes "C:/logs", while "/" stays "/"
// so the root never turns into an empty path.
QString withoutTrailingSeparators(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// True only when a server name is set and the user name equals, ignoring case, one of the two
// administrator accounts; "sysdba" passes because of the upper-casing.
bool isAdministrator()
{
    const QString user = UserName.toUpper();
    return !Server.isEmpty() && (user == u"SYSDBA" || user == u"ADMIN");
}

} // namespace

// Decides whether the database lives on another machine. An empty name means a local database and
// gives false; otherwise the part before the first slash is compared, ignoring case, with the
// loopback names and this computer's name, e.g. "dbhost/3050" gives DBHOST, remote unless this
// computer has that name.
bool IsRemoteServer(const QString& server)
{
    QString host = server.trimmed();
    if (host.isEmpty())
        return false;
    host = host.section(u'/', 0, 0).trimmed().toUpper(); // "host/3050": the host part
    return host != u"LOCALHOST" && host != u"127.0.0.1" && host != GetComputerNameStr().trimmed().toUpper();
}

// Empty and absolute paths come back unchanged; a relative one is joined to the program's folder
// and normalised, e.g. "../tmp" with the program in /opt/app gives /opt/tmp.
QString ShownFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return QDir::cleanPath(ProgramDir() + u'/' + path);
}

// Turns the stored log file path into the folder to show. The name is cut only when the last part
// equals LogName ignoring case: "logs/Tessaro.log" becomes "logs/", then "logs", then the program
// folder plus /logs; any other last part is treated as a folder.
QString LogFolderOf(const QString& logFile)
{
    QString folder = logFile;
    if (QFileInfo(folder).fileName().compare(LogName, Qt::CaseInsensitive) == 0)
        folder.chop(LogName.size());
    return ShownFolder(withoutTrailingSeparators(folder));
}

// Inverse of LogFolderOf: "C:/logs/" becomes "C:/logs/Tessaro.log", and the root "/", which keeps
// its slash, becomes "/Tessaro.log" without a doubled separator.
QString LogFileIn(const QString& folder)
{
    const QString base = withoutTrailingSeparators(folder);
    return base.endsWith(u'/') ? base + LogName : base + u'/' + LogName;
}

// Only builds widgets; values are loaded later, by FormCreate and FormShow. The tab widget gets
// stretch 1, so it takes the spare height above the footer buttons.
TAppParamEditForm::TAppParamEditForm(QWidget* parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("AppParamEditForm"));
    setWindowTitle(QStringLiteral("Системные настройки приложения"));
    resize(501, 369);

    auto* layout = new QVBoxLayout(this);
    PageControl = named(new QTabWidget(this), "PageControl");
    layout->addWidget(PageControl, 1);
    buildBaseTab();
    buildDatabaseTab();
    buildInterfaceTab();
    buildUserTabs();

    SaveAction = named(new QAction(QStringLiteral("Сохранить"), this), "SaveAction");
    SaveAction->setToolTip(QStringLiteral("Сохранить данные"));
    SaveAction->setStatusTip(SaveAction->toolTip());
    SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    CancelAction = named(new QAction(QStringLiteral("Отмена"), this), "CancelAction");
    CancelAction->setToolTip(QStringLiteral("Закрыть форму без сохранения"));
    CancelAction->setStatusTip(CancelAction->toolTip());
    CancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
    ApplyAction = named(new QAction(QStringLiteral("Применить"), this), "ApplyAction");
    // Adding the actions to the window with a window-wide context lets Ctrl+S and Esc fire from
    // whichever child has focus, not only from the buttons.
    for (QAction* a : {SaveAction, CancelAction, ApplyAction}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(SaveAction, &QAction::triggered, this, ui::Handler([this] { SaveActionExecute(); }));
    connect(CancelAction, &QAction::triggered, this, ui::Handler([this] { CancelActionExecute(); }));
    connect(ApplyAction, &QAction::triggered, this, ui::Handler([this] { ApplyActionExecute(); }));

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    // Each footer button takes its caption and trigger from its action; Save carries the OK result
    // and Cancel the cancel result, while Apply's button has no modal result.
    SaveBtn = named(new ui::ModalButton(QString(), ui::mrOk, this), "SaveBtn");
    SaveBtn->setAction(SaveAction);
    CancelBtn = named(new ui::ModalButton(QString(), ui::mrCancel, this), "CancelBtn");
    CancelBtn->setAction(CancelAction);
    JvFooterBtn1 = named(new ui::ModalButton(QString(), ui::mrNone, this), "JvFooterBtn1");
    JvFooterBtn1->setAction(ApplyAction);
    footer->addWidget(SaveBtn);
    footer->addWidget(CancelBtn);
    footer->addWidget(JvFooterBtn1);
    layout->addLayout(footer);
}

void TAppParamEditForm::buildBaseTab()
{
    BaseParamSheet = named(new QWidget, "BaseParamSheet");
    PageControl->addTab(BaseParamSheet, QStringLiteral("Основные настройки"));
    auto* grid = new QGridLayout(BaseParamSheet);
    int row = 0;
    // Puts a caption in column 0 and the control in column 1 of the current row, then advances;
    // row is captured by reference, so the group box below lands on the row after the last pair.
    const auto labelled = [&](const QString& caption, QWidget* control) {
        grid->addWidget(new QLabel(caption, BaseParamSheet), row, 0);
        grid->addWidget(control, row++, 1);
    };
    PresentYearEdit = named(new QSpinBox(BaseParamSheet), "PresentYearEdit");
    // The spin box clamps values outside this range, so a stored year of 1999 is shown, and then
    // saved, as 2000.
    PresentYearEdit->setRange(2000, 2030);
    labelled(QStringLiteral("Отчетный год:"), PresentYearEdit);
    LogDirectoryEdit = named(new ui::PathEdit(ui::PathEdit::Kind::Folder, BaseParamSheet), "LogDirectoryEdit");
    labelled(QStringLiteral("Директория файлов журнала:"), LogDirectoryEdit);
    TempDirectoryEdit = named(new ui::PathEdit(ui::PathEdit::Kind::Folder, BaseParamSheet), "TempDirectoryEdit");
    labelled(QStringLiteral("Временные файлы:"), TempDirectoryEdit);
    ReportViewerEdit = named(new QComboBox(BaseParamSheet), "ReportViewerEdit");
    ReportViewerEdit->setEditable(true);
    ReportViewerEdit->addItems({QStringLiteral("MS Excel"), QStringLiteral("OO Calc")});
    labelled(QStringLiteral("Редактор отчетов:"), ReportViewerEdit);

    UpdateGroupBox = named(new QGroupBox(QStringLiteral("Настройки обновления"), BaseParamSheet), "UpdateGroupBox");
    grid->addWidget(UpdateGroupBox, row++, 0, 1, 2);
    auto* g = new QGridLayout(UpdateGroupBox);
    UpdateServCheckBox =
        named(new QCheckBox(QStringLiteral("Проверять при запуске программы"), UpdateGroupBox), "UpdateServCheckBox");
    g->addWidget(UpdateServCheckBox, 0, 0, 1, 4);
    UpdateServURIEdit = named(new QLineEdit(UpdateGroupBox), "UpdateServURIEdit");
    UpdateServPortEdit = named(new QSpinBox(UpdateGroupBox), "UpdateServPortEdit");
    // A stored port above 36000 is clamped to 36000 when FormShow loads it; the proxy port below
    // behaves the same.
    UpdateServPortEdit->setRange(0, 36000);
    g->addWidget(new QLabel(QStringLiteral("Адрес сервера обновлений:"), UpdateGroupBox), 1, 0);
    g->addWidget(UpdateServURIEdit, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("порт:"), UpdateGroupBox), 1, 2);
    g->addWidget(UpdateServPortEdit, 1, 3);
    UpdateServIsProxyCheckBox = named(new QCheckBox(QStringLiteral("Использовать прокси-сервер"), UpdateGroupBox),
                                      "UpdateServIsProxyCheckBox");
    g->addWidget(UpdateServIsProxyCheckBox, 2, 0, 1, 4);
    UpdateServProxyURIEdit = named(new QLineEdit(UpdateGroupBox), "UpdateServProxyURIEdit");
    UpdateServProxyPortEdit = named(new QSpinBox(UpdateGroupBox), "UpdateServProxyPortEdit");
    UpdateServProxyPortEdit->setRange(0, 36000);
    g->addWidget(new QLabel(QStringLiteral("Адрес прокси-сервера:"), UpdateGroupBox), 3, 0);
    g->addWidget(UpdateServProxyURIEdit, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("порт:"), UpdateGroupBox), 3, 2);
    g->addWidget(UpdateServProxyPortEdit, 3, 3);
    UpdateServProxyUserEdit = named(new QLineEdit(UpdateGroupBox), "UpdateServProxyUserEdit");
    UpdateServProxyPassEdit = named(new QLineEdit(UpdateGroupBox), "UpdateServProxyPassEdit");
    UpdateServProxyPassEdit->setEchoMode(QLineEdit::Password);
    g->addWidget(new QLabel(QStringLiteral("Имя пользователя:"), UpdateGroupBox), 4, 0);
    g->addWidget(UpdateServProxyUserEdit, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Пароль:"), UpdateGroupBox), 5, 0);
    g->addWidget(UpdateServProxyPassEdit, 5, 1);
    UpdateServProxyBaseAuthCheckBox = named(new QCheckBox(QStringLiteral("Базовая авторизация"), UpdateGroupBox),
                                            "UpdateServProxyBaseAuthCheckBox");
    // Hidden and disabled, yet FormShow still loads it and StoreSettings saves it, so the stored
    // flag passes through unchanged.
    UpdateServProxyBaseAuthCheckBox->setChecked(true);
    UpdateServProxyBaseAuthCheckBox->setEnabled(false);
    UpdateServProxyBaseAuthCheckBox->setVisible(false);
    CheckUpdateBtn = named(new QPushButton(QStringLiteral("Проверить обновление"), UpdateGroupBox), "CheckUpdateBtn");
    g->addWidget(CheckUpdateBtn, 6, 0);
    ResUpdateCheckStaticText = named(new QLabel(UpdateGroupBox), "ResUpdateCheckStaticText");
    ResUpdateCheckStaticText->setWordWrap(true);
    g->addWidget(ResUpdateCheckStaticText, 6, 1, 1, 3);
    // The empty row under the group box takes the spare height, keeping the controls at the top.
    grid->setRowStretch(row, 1);
    connect(CheckUpdateBtn, &QPushButton::clicked, this, ui::Handler([this] { CheckUpdateBtnClick(); }));
}

void TAppParamEditForm::buildDatabaseTab()
{
    ExtParamSheet = named(new QWidget, "ExtParamSheet");
    PageControl->addTab(ExtParamSheet, QStringLiteral("Настройки базы данных"));
    auto* grid = new QGridLayout(ExtParamSheet);
    // The label, like every control on this tab, is a direct child of the tab page, so FormCreate
    // disables it together with the buttons for a remote server.
    grid->addWidget(named(new QLabel(QStringLiteral("Проверка файла базы данных"), ExtParamSheet), "DBCheckLabel"), 0,
                    0);
    DBCheckButton = named(new QPushButton(QStringLiteral("Проверить базу данных на ошибки"), ExtParamSheet),
                          "DBCheckButton");
    grid->addWidget(DBCheckButton, 0, 1);
    BackupButton = named(new QPushButton(QStringLiteral("Запустить резервное копирование"), ExtParamSheet),
                         "BackupButton");
    grid->addWidget(BackupButton, 1, 1);
    BackupDirectoryEdit = named(new ui::PathEdit(ui::PathEdit::Kind::Folder, ExtParamSheet), "BackupDirectoryEdit");
    // Choosing a folder with the dialog reloads the backup list from the new folder.
    BackupDirectoryEdit->onAfterDialog = [this] { BackupDirectoryEditAfterDialog(); };
    grid->addWidget(new QLabel(QStringLiteral("Директория резервных копий:"), ExtParamSheet), 2, 0);
    grid->addWidget(BackupDirectoryEdit, 2, 1);
    BackupFilenameEdit = named(new ui::PathEdit(ui::PathEdit::Kind::File, ExtParamSheet), "BackupFilenameEdit");
    BackupFilenameEdit->dialogTitle = QStringLiteral("Открыть");
    grid->addWidget(new QLabel(QStringLiteral("Файл резервной копии"), ExtParamSheet), 3, 0);
    grid->addWidget(BackupFilenameEdit, 3, 1);
    RestoreButton = named(new QPushButton(QStringLiteral("Восстановить из резервной копии"), ExtParamSheet),
                          "RestoreButton");
    grid->addWidget(RestoreButton, 4, 1);
    // Three read-only columns (name, size, time) filled by FillBackupList; rows are selected
    // whole, and a double click copies the file's path into the file box.
    BackupStringList = named(new QTableWidget(0, 3, ExtParamSheet), "BackupStringList");
    BackupStringList->setSelectionBehavior(QAbstractItemView::SelectRows);
    BackupStringList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BackupStringList->verticalHeader()->hide();
    const int widths[] = {213, 81, 169};
    for (int c = 0; c < 3; ++c)
        BackupStringList->setColumnWidth(c, widths[c]);
    grid->addWidget(BackupStringList, 5, 0, 1, 2);
    grid->setRowStretch(5, 1);
    connect(DBCheckButton, &QPushButton::clicked, this, ui::Handler([this] { DBCheckActionExecute(); }));
    connect(BackupButton, &QPushButton::clicked, this, ui::Handler([this] { DBBackupActionExecute(); }));
    connect(RestoreButton, &QPushButton::clicked, this, ui::Handler([this] { DBRestoreActionExecute(); }));
    // Only the row matters; BackupStringListDblClick reads its column 0.
    connect(BackupStringList, &QTableWidget::cellDoubleClicked, this,
            ui::Handler([this](int row, int) { BackupStringListDblClick(row); }));
}

void TAppParamEditForm::buildInterfaceTab()
{
    UserParamSheet = named(new QWidget, "UserParamSheet");
    PageControl->addTab(UserParamSheet, QStringLiteral("Настройки интерфейса программы"));
    auto* layout = new QVBoxLayout(UserParamSheet);
    FontSizeRadioGroup = named(new QGroupBox(QStringLiteral("Размер шрифта"), UserParamSheet), "FontSizeRadioGroup");
    auto* items = new QVBoxLayout(FontSizeRadioGroup);
    // Ids 0 and 1 equal the values of FontInc, so the checked id is the font increase itself.
    FontSizeButtons = new QButtonGroup(this);
    FontSizeButtons->setExclusive(true);
    int id = 0;
    for (const QString& caption : {QStringLiteral("Стандартный"), QStringLiteral("Увеличенный")}) {
        auto* b = new QRadioButton(caption, FontSizeRadioGroup);
        b->setObjectName(QStringLiteral("FontSizeItem%1").arg(id));
        FontSizeButtons->addButton(b, id++);
        items->addWidget(b);
    }
    layout->addWidget(FontSizeRadioGroup);
    layout->addStretch();
    // idClicked fires on a click, not on setChecked, so SetFontSizeItemIndex loading the value
    // does not change FontInc.
    connect(FontSizeButtons, &QButtonGroup::idClicked, this, ui::Handler([this] { FontSizeRadioGroupClick(); }));
}

void TAppParamEditForm::buildUserTabs()
{
    AuthUsersSheet = named(new QWidget, "AuthUsersSheet");
    PageControl->addTab(AuthUsersSheet, QStringLiteral("Управление пользователями"));
    auto* users = new QVBoxLayout(AuthUsersSheet);
    UsersToolBar = named(new QToolBar(AuthUsersSheet), "UsersToolBar");
    // Creates an action owned by the form, named, with the same hint as tool tip and status tip,
    // and adds it to the given bar.
    const auto action = [this](QToolBar* bar, const char* name, const QString& caption, const QString& hint) {
        QAction* a = named(new QAction(caption, this), name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        bar->addAction(a);
        return a;
    };
    NewUserAction = action(UsersToolBar, "NewUserAction", QStringLiteral("Новый пользователь..."),
                           QStringLiteral("Создать учетную запись нового пользователя"));
    EditUserAction = action(UsersToolBar, "EditUserAction", QStringLiteral("Редактировать учетную пользователя..."),
                            QStringLiteral("Редактировать учетную запись пользователя"));
    DelUserAction = action(UsersToolBar, "DelUserAction", QStringLiteral("удалить пользователя"),
                           QStringLiteral("Удалить учетную запись пользователя"));
    RefreshUsersAction = action(UsersToolBar, "RefreshUsersAction", QStringLiteral("Обновить"),
                                QStringLiteral("Обновить список пользователей"));
    // Icons with the captions as tool tips, as the sections' bars: the four
    // captions side by side are wider than the window.
    const auto icon = [this](const char* themeName, QStyle::StandardPixmap fallback) {
        // Uses the desktop theme's icon where one exists, otherwise the style's own, so each
        // button always shows a picture.
        return QIcon::fromTheme(QLatin1String(themeName), style()->standardIcon(fallback));
    };
    NewUserAction->setIcon(icon("list-add", QStyle::SP_FileDialogNewFolder));
    EditUserAction->setIcon(icon("document-properties", QStyle::SP_FileDialogDetailedView));
    DelUserAction->setIcon(icon("list-remove", QStyle::SP_TrashIcon));
    RefreshUsersAction->setIcon(icon("view-refresh", QStyle::SP_BrowserReload));
    UsersToolBar->setIconSize(QSize(16, 16));
    UsersToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Both refresh actions use F5, each active only inside its own tab, so F5 refreshes whichever
    // list has focus and the two never compete.
    RefreshUsersAction->setShortcut(QKeySequence(Qt::Key_F5));
    RefreshUsersAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    AuthUsersSheet->addAction(RefreshUsersAction);
    users->addWidget(UsersToolBar);
    UsersGrid = named(new ui::DataGrid(AuthUsersSheet), "UsersGrid");
    UsersGrid->setColumns({
        {.field = QStringLiteral("IS_ADMIN"), .title = QStringLiteral("Адм.")},
        {.field = QStringLiteral("USER_NAME"), .title = QStringLiteral("Пользователь")},
        {.field = QStringLiteral("FIRST_NAME"), .title = QStringLiteral("Фамилия")},
        {.field = QStringLiteral("MIDDLE_NAME"), .title = QStringLiteral("Имя")},
        {.field = QStringLiteral("LAST_NAME"), .title = QStringLiteral("Отчество")},
    });
    users->addWidget(UsersGrid, 1);
    connect(NewUserAction, &QAction::triggered, this, ui::Handler([this] { NewUserActionExecute(); }));
    connect(EditUserAction, &QAction::triggered, this, ui::Handler([this] { EditUserActionExecute(); }));
    connect(DelUserAction, &QAction::triggered, this, ui::Handler([this] { DelUserActionExecute(); }));
    connect(RefreshUsersAction, &QAction::triggered, this, ui::Handler([this] { RefreshUsersActionExecute(); }));

    // The security service is only created here; FormCreate gives it a server and credentials, and
    // does so only for an administrator.
    DbSecurity = new db::Services(this);
    // An in-memory table without database or transaction, holding a copy of the account list for
    // the grid; each of the five fields is a string of length 20.
    UsersMemTable = new db::Dataset(nullptr, nullptr, this);
    UsersMemTable->setObjectName(QStringLiteral("UsersMemTable"));
    for (const char* f : {"IS_ADMIN", "USER_NAME", "FIRST_NAME", "MIDDLE_NAME", "LAST_NAME"})
        UsersMemTable->addField(QLatin1String(f), db::FieldType::String, 20);
    // Opening the table or moving its cursor re-evaluates whether the current account may be
    // deleted.
    UsersMemTable->afterOpen = [this](db::Dataset&) { UpdateDelUserAction(); };
    UsersMemTable->afterScroll = [this](db::Dataset&) { UpdateDelUserAction(); };
    UsersGrid->setDataset(UsersMemTable);
    UsersGrid->setReadOnly(true);
    UsersGrid->column(0).titleHint = QStringLiteral("Администратор");
    // The admin column shows no text; the flag is drawn as an icon by onDrawColumnCell.
    UsersGrid->column(0).onGetCellParams = [](ui::CellParams& p) { p.text.clear(); };
    UsersGrid->columnsChanged();
    // Draws the icon only in column 0 of rows whose IS_ADMIN is "1". The size is at most 16 and 2
    // less than the cell's smaller side: a 20×18 cell gives 16, a 12×12 cell gives 10; the square
    // is centred and shifted one pixel right and down.
    UsersGrid->onDrawColumnCell = [](ui::DrawCellArgs& a) {
        if (a.column != 0 || a.value(QStringLiteral("IS_ADMIN")).toString() != QLatin1String("1"))
            return;
        const int size = std::min({16, a.rect.width() - 2, a.rect.height() - 2});
        const QRect r(a.rect.center().x() - size / 2 + 1, a.rect.center().y() - size / 2 + 1, size, size);
        QApplication::style()->standardIcon(QStyle::SP_DialogYesButton).paint(a.painter, r);
    };

    ConnectedUsersSheet = named(new QWidget, "ConnectedUsersSheet");
    PageControl->addTab(ConnectedUsersSheet, QStringLiteral("Подключеные пользователи"));
    auto* connected = new QVBoxLayout(ConnectedUsersSheet);
    ConnectedUsersToolBar = named(new QToolBar(ConnectedUsersSheet), "ConnectedUsersToolBar");
    RefreshConnectedUsersAction = action(ConnectedUsersToolBar, "RefreshConnectedUsersAction",
                                         QStringLiteral("Обновить"),
                                         QStringLiteral("Обновить список подключенных пользователей"));
    RefreshConnectedUsersAction->setShortcut(QKeySequence(Qt::Key_F5));
    RefreshConnectedUsersAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ConnectedUsersSheet->addAction(RefreshConnectedUsersAction);
    connected->addWidget(ConnectedUsersToolBar);
    ConnectedUsersGrid = named(new ui::DataGrid(ConnectedUsersSheet), "ConnectedUsersGrid");
    ConnectedUsersGrid->setColumns({
        {.field = QStringLiteral("MON$USER"), .title = QStringLiteral("Пользователь")},
        {.field = QStringLiteral("MON$REMOTE_ADDRESS"), .title = QStringLiteral("Сетевой адрес")},
        {.field = QStringLiteral("MON$TIMESTAMP"), .title = QStringLiteral("Время входа")},
        {.field = QStringLiteral("MON$REMOTE_PROCESS"), .title = QStringLiteral("Подключеная программа")},
    });
    connected->addWidget(ConnectedUsersGrid, 1);
    connect(RefreshConnectedUsersAction, &QAction::triggered, this,
            ui::Handler([this] { RefreshConnectedUsersActionExecute(); }));
    // A read-only, read-committed transaction that does not wait on locks, used only by the
    // connections query; without a data module, both get a null database.
    SelTran = new db::Transaction(Data ? Data->Db : nullptr,
                                  {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                   QStringLiteral("nowait"), QStringLiteral("read")},
                                  this);
    ConnectedUsersQuery = new db::Dataset(Data ? Data->Db : nullptr, SelTran, this);
    ConnectedUsersQuery->setObjectName(QStringLiteral("ConnectedUsersQuery"));
    // Lists every attachment from the server's monitoring table;
    // RefreshConnectedUsersActionExecute opens it.
    ConnectedUsersQuery->setSQL(QStringLiteral("select * from MON$ATTACHMENTS"));
    ConnectedUsersGrid->setDataset(ConnectedUsersQuery);
    ConnectedUsersGrid->setReadOnly(true);
}


// Runs after construction and before the first show: it scales fonts, fills the account tabs for
// an administrator, and decides from Server whether the database tab is usable.
void TAppParamEditForm::FormCreate()
{
    TBaseForm::FormCreate();
    // FontInc is 0 for the standard size and 1 for the larger one; only a positive value needs
    // scaling of every child.
    if (FontInc > 0)
        IncreaseFonts(findChildren<QWidget*>(), FontInc);

    // An administrator of a server database manages its accounts here.
    if (isAdministrator())
        ui::Guard([this] {
            // The service gets its server and the upper-cased login only once; later calls find it
            // already attached.
            if (!DbSecurity->attached()) {
                DbSecurity->setServer(Server.trimmed());
                DbSecurity->setCredentials(UserName.toUpper(), Password);
                DbSecurity->attach();
            }
            RefreshUsersActionExecute();
            RefreshConnectedUsersActionExecute();
        });

    const QList<QWidget*> databaseControls = ExtParamSheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Kept for StoreSettings: when false, the folder box holds the hint text, which must not be
    // saved as BkpDir.
    databaseTabEnabled_ = !IsRemoteServer(Server);
    for (QWidget* w : databaseControls)
        w->setEnabled(databaseTabEnabled_);
    // With the tab disabled nothing below runs: no headers, no backup list, and BkpDir is left as
    // it was.
    if (!databaseTabEnabled_) {
        BackupDirectoryEdit->setText(RemoteServerHint);
        return;
    }
    BackupStringList->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование файла"), QStringLiteral("Размер файла"), QStringLiteral("Время создания")});
    // A title is never clipped: a column narrower than its title (the size column
    // at its designed width) grows to fit it.
    for (int c = 0; c < BackupStringList->columnCount(); ++c)
        BackupStringList->setColumnWidth(
            c, std::max(BackupStringList->columnWidth(c), BackupStringList->horizontalHeader()->sectionSizeHint(c)));
    // A relative folder counts from the program's folder and is kept as a full path.
    if (QDir::isRelativePath(BkpDir))
        BkpDir = ShownFolder(BkpDir);
    // A folder that is set but does not exist yet is created before the list is read; an empty
    // setting stays empty.
    if (!BkpDir.isEmpty() && !QFileInfo(BkpDir).isDir())
        QDir().mkpath(BkpDir);
    BackupDirectoryEdit->setText(BkpDir);
    FillBackupList();
}

void TAppParamEditForm::FillBackupList()
{
    // Reads the folder from the box, not from BkpDir, so the list follows a folder just picked in
    // the dialog.
    const QDir folder(BackupDirectoryEdit->text());
    // Only *.fbk files, in the order the directory returns them; the row count is set first, so
    // rows beyond it from an earlier fill disappear.
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.fbk")}, QDir::Files, QDir::NoSort);
    BackupStringList->setRowCount(int(files.size()));
    const QLocale locale;
    int row = 0;
    for (const QFileInfo& f : files) {
        BackupStringList->setItem(row, 0, new QTableWidgetItem(f.fileName()));
        // Size in bytes as a plain number, e.g. 1048576 for a 1 MiB file, with no grouping.
        BackupStringList->setItem(row, 1, new QTableWidgetItem(QString::number(f.size())));
        BackupStringList->setItem(row, 2,
                                  new QTableWidgetItem(locale.toString(f.lastModified(), QLocale::ShortFormat)));
        ++row;
    }
}

void TAppParamEditForm::BackupDirectoryEditAfterDialog()
{
    FillBackupList();
}

void TAppParamEditForm::BackupStringListDblClick(int row)
{
    // A row with no item in column 0 is ignored; otherwise the path is folder, slash, name, e.g.
    // D:/bk and a.fbk give D:/bk/a.fbk.
    if (const QTableWidgetItem* item = BackupStringList->item(row, 0))
        BackupFilenameEdit->setText(BackupDirectoryEdit->text() + QLatin1Char('/') + item->text());
}

void TAppParamEditForm::DBCheckActionExecute()
{
    DBCheck(this);
}

void TAppParamEditForm::DBBackupActionExecute()
{
    // Uses the folder and file as they stand in the boxes, unsaved edits included; the restore
    // below likewise uses the file box as it stands.
    DBBackup(this, BackupDirectoryEdit->text(), BackupFilenameEdit->text());
}

void TAppParamEditForm::DBRestoreActionExecute()
{
    DBRestore(this, BackupFilenameEdit->text(), BackupFilenameEdit);
}

// The two built-in administrator names cannot be deleted; the match is exact and case-sensitive.
// On an empty table the name is empty and the action stays enabled, but DelUserActionExecute then
// returns at once.
void TAppParamEditForm::UpdateDelUserAction()
{
    const QString name = UsersMemTable->isEmpty() ? QString() : UsersMemTable->field(QStringLiteral("USER_NAME")).asString();
    DelUserAction->setEnabled(name != QLatin1String("SYSDBA") && name != QLatin1String("ADMIN"));
}

void TAppParamEditForm::RefreshUsersActionExecute()
{
    // Reattaches the service on every refresh; this needs the server and credentials that
    // FormCreate sets for an administrator.
    DbSecurity->detach();
    DbSecurity->attach();
    if (!UsersMemTable->active())
        UsersMemTable->open();
    const QList<db::Services::User> users = DbSecurity->displayUsers();
    // Controls stay disabled while rows are deleted and appended, so the grid does not repaint for
    // each one.
    UsersMemTable->disableControls();
    // Empties the table by deleting the first record until none is left.
    while (!UsersMemTable->isEmpty()) {
        UsersMemTable->first();
        UsersMemTable->deleteRecord();
    }
    for (const db::Services::User& u : users) {
        UsersMemTable->append();
        // SYSDBA is an administrator by its name, the others by their flag.
        const bool admin = u.admin || u.userName == QLatin1String("SYSDBA");
        UsersMemTable->field(QStringLiteral("IS_ADMIN")).setAsString(admin ? QStringLiteral("1") : QStringLiteral("0"));
        UsersMemTable->field(QStringLiteral("USER_NAME")).setAsString(u.userName);
        UsersMemTable->field(QStringLiteral("FIRST_NAME")).setAsString(u.firstName);
        UsersMemTable->field(QStringLiteral("MIDDLE_NAME")).setAsString(u.middleName);
        UsersMemTable->field(QStringLiteral("LAST_NAME")).setAsString(u.lastName);
        UsersMemTable->post();
    }
    UsersMemTable->enableControls();
    // Moves to the first account and re-evaluates the delete action directly as well, so the
    // action matches that row even if no scroll event fires.
    UsersMemTable->first();
    UpdateDelUserAction();
}

void TAppParamEditForm::NewUserActionExecute()
{
    {
        // The editor lives in its own block, so it is destroyed before the list is reloaded; Data
        // must be set, since its database is dereferenced.
        TEditUserForm editor(DbSecurity, Data->Db, this);
        // Mode 0 with role USERS creates an ordinary account.
        editor.Mode = 0;
        editor.Role = QStringLiteral("USERS");
        ui::ExecModal(&editor);
    }
    RefreshUsersActionExecute();
}

void TAppParamEditForm::EditUserActionExecute()
{
    // An empty list has nothing to edit.
    if (UsersMemTable->isEmpty())
        return;
    const QString name = UsersMemTable->field(QStringLiteral("USER_NAME")).asString();
    {
        TEditUserForm editor(DbSecurity, Data->Db, this);
        // The service is attached only for the lookup and detached again before the editor runs.
        DbSecurity->attach();
        // Looks up the selected account by name; if nothing comes back, only the name box is
        // filled.
        const QList<db::Services::User> found = DbSecurity->displayUsers(name);
        editor.Mode = 1;
        editor.UserNameEdit->setReadOnly(true);
        editor.UserNameEdit->setText(name);
        if (!found.isEmpty()) {
            editor.LastNameEdit->setText(found.first().lastName);
            editor.FirstNameEdit->setText(found.first().firstName);
            editor.MiddleNameEdit->setText(found.first().middleName);
        }
        // The role follows the flag shown in the grid: "1" gives the administrator role; "0", or
        // anything non-numeric (toInt gives 0), gives USERS.
        editor.Role = UsersMemTable->field(QStringLiteral("IS_ADMIN")).asString().toInt() >= 1
            ? QStringLiteral("RDB$ADMIN")
            : QStringLiteral("USERS");
        DbSecurity->detach();
        ui::ExecModal(&editor);
    }
    // Finds the login of the open connection from its "user_name=" parameter; if several appear
    // the last one wins, and if none appears the login stays empty.
    QString connectedAs;
    for (const QString& p : Data->Db->params())
        if (p.startsWith(QLatin1String("user_name="), Qt::CaseInsensitive))
            connectedAs = p.section(QLatin1Char('='), 1);
    // Editing the account the program is connected with ends the session: after the message the
    // main window closes and no refresh runs. For example, a parameter user_name=sysdba matches
    // the edited SYSDBA, since both sides are upper-cased.
    if (name.toUpper() == connectedAs.toUpper()) {
        ui::MessageBox(this,
                       QStringLiteral("Изменены учетные данные пользователя под которыми было осуществленно подключение\n\r"
                                      "Для корректного продолжения работы требуется перезапустить приложение!"),
                       QStringLiteral("Внимание!"), ui::MsgIcon::Information);
        CloseMainWindow();
        return;
    }
    RefreshUsersActionExecute();
}

void TAppParamEditForm::DelUserActionExecute()
{
    if (UsersMemTable->isEmpty())
        return;
    const QString name = UsersMemTable->field(QStringLiteral("USER_NAME")).asString();
    // Any answer but OK leaves the account in place.
    if (ui::MessageBox(this, QStringLiteral("Вы действительно хотите удалить пользователя ") + name + QLatin1Char('?'),
                       QStringLiteral("Внимание!"), ui::MsgIcon::Question, ui::MsgButtons::OkCancel)
        != ui::mrOk)
        return;
    // Attach and detach wrap the single delete; the list is then re-read from the service.
    DbSecurity->attach();
    DbSecurity->deleteUser(name);
    DbSecurity->detach();
    RefreshUsersActionExecute();
}

void TAppParamEditForm::RefreshConnectedUsersActionExecute()
{
    // Closes the query and commits the running transaction before starting a new one, so each
    // refresh reads the attachment list in a fresh transaction.
    ConnectedUsersQuery->close();
    if (SelTran->active())
        SelTran->commit();
    SelTran->start();
    ConnectedUsersQuery->open();
}

void TAppParamEditForm::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    // Only shows requested by the program reload the controls; a spontaneous show from the window
    // system, such as restoring from minimised, keeps whatever was typed.
    if (!e->spontaneous())
        ui::Guard([this] { FormShow(); });
}

// Clamps the index to -1..last, so 5 with two buttons checks the second button; -1 unchecks all of
// them.
void TAppParamEditForm::SetFontSizeItemIndex(int index)
{
    const int last = int(FontSizeButtons->buttons().size()) - 1;
    index = qBound(-1, index, last);
    if (index < 0) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while unchecking and restored afterwards.
        FontSizeButtons->setExclusive(false);
        for (QAbstractButton* b : FontSizeButtons->buttons())
            b->setChecked(false);
        FontSizeButtons->setExclusive(true);
        return;
    }
    FontSizeButtons->button(index)->setChecked(true);
}

int TAppParamEditForm::FontSizeItemIndex() const
{
    // Returns -1 when no button is checked.
    return FontSizeButtons->checkedId();
}

// Copies the current settings into the controls each time the program shows the window.
void TAppParamEditForm::FormShow()
{
    // FontInc is used directly as the button index; a value above 1 checks the larger size, a
    // negative one checks none.
    SetFontSizeItemIndex(FontInc);
    PresentYearEdit->setValue(PresentYear);
    // The log box shows only the folder; LogFileIn puts the file name back on save.
    LogDirectoryEdit->setText(LogFolderOf(LogFile));
    // A relative temp folder is shown as a full path, and StoreSettings saves the box's text, so
    // it is saved back as a full path.
    TempDirectoryEdit->setText(ShownFolder(TmpDir));
    ReportViewerEdit->setCurrentText(ReportViewerType);
    UpdateServCheckBox->setChecked(UpdateServCheck);
    UpdateServURIEdit->setText(UpdateServURI);
    UpdateServPortEdit->setValue(UpdateServPort);
    UpdateServIsProxyCheckBox->setChecked(UpdateServIsProxy);
    UpdateServProxyURIEdit->setText(UpdateServProxyURI);
    UpdateServProxyPortEdit->setValue(UpdateServProxyPort);
    UpdateServProxyBaseAuthCheckBox->setChecked(UpdateServProxyBaseAuth);
    // The stored proxy login is kept enciphered with UpdateServCryptPhrase; the boxes show it in
    // clear, with the password masked.
    const ProxyCredentials login =
        DecipherProxyCredentials(UpdateServCryptPhrase, {UpdateServProxyUser, UpdateServProxyPass});
    UpdateServProxyUserEdit->setText(login.User);
    UpdateServProxyPassEdit->setText(login.Password);
    // The account tabs are shown only to an administrator, the same test FormCreate uses before
    // attaching the service.
    const bool users = isAdministrator();
    PageControl->setTabVisible(PageControl->indexOf(AuthUsersSheet), users);
    PageControl->setTabVisible(PageControl->indexOf(ConnectedUsersSheet), users);
}

// Copies the controls back into the globals without writing anything; WriteSettings does the
// writing. FontInc is not touched here, because the font buttons change it on click.
void TAppParamEditForm::StoreSettings()
{
    PresentYear = PresentYearEdit->value();
    LogFile = LogFileIn(LogDirectoryEdit->text());
    TmpDir = TempDirectoryEdit->text();
    UpdateServCheck = UpdateServCheckBox->isChecked();
    UpdateServURI = UpdateServURIEdit->text();
    UpdateServPort = UpdateServPortEdit->value();
    UpdateServIsProxy = UpdateServIsProxyCheckBox->isChecked();
    UpdateServProxyURI = UpdateServProxyURIEdit->text();
    UpdateServProxyPort = UpdateServProxyPortEdit->value();
    // Only the stored values are padded; the boxes keep what was typed.
    const ProxyCredentials stored = EncipherProxyCredentials(
        UpdateServCryptPhrase, {UpdateServProxyUserEdit->text(), UpdateServProxyPassEdit->text()}, Padding);
    UpdateServProxyUser = stored.User;
    UpdateServProxyPass = stored.Password;
    UpdateServProxyBaseAuth = UpdateServProxyBaseAuthCheckBox->isChecked();
    ReportViewerType = ReportViewerEdit->currentText();
    // BkpDir is taken only when the database tab was enabled; otherwise the box holds the hint
    // text.
    if (databaseTabEnabled_)
        BkpDir = BackupDirectoryEdit->text();
}

// On a failed write the modal result is reset to none, so the window does not close with OK.
void TAppParamEditForm::SaveActionExecute()
{
    StoreSettings();
    if (!WriteSettings())
        ui::SetModalResult(this, ui::mrNone);
}

// Writes the settings and, only if that succeeds, reloads the configuration so the running program
// uses it; the window stays open.
void TAppParamEditForm::ApplyActionExecute()
{
    StoreSettings();
    if (WriteSettings())
        LoadConfig();
}

// Returns whether SaveConfig succeeded; only AppError is caught, so other exceptions reach the
// caller.
bool TAppParamEditForm::WriteSettings()
{
    // A file that cannot be written is said in the user's words; the window
    // stays open with what was typed.
    try {
        SaveConfig();
        return true;
    } catch (const AppError& e) {
        ui::MessageBox(this, e.message(), QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
        return false;
    }
}

void TAppParamEditForm::CancelActionExecute()
{
    // The globals keep whatever StoreSettings last set; nothing is read from the controls.
    ui::SetModalResult(this, ui::mrCancel);
}

void TAppParamEditForm::FontSizeRadioGroupClick()
{
    // -1, meaning no button is checked, leaves FontInc unchanged.
    const int index = FontSizeItemIndex();
    if (index >= 0)
        FontInc = index;
}

void TAppParamEditForm::CheckUpdateBtnClick()
{
    // The check runs with the settings as saved, not with what is typed here.
    std::unique_ptr<TAppUpdate> own;
    // Reuses the update checker created at start; without one, a temporary checker is made and
    // freed when the function returns.
    TAppUpdate* update = AppUpdate;
    if (!update) {
        own = std::make_unique<TAppUpdate>();
        update = own.get();
    }
    // The wait cursor stays for as long as CheckUpdate runs in this call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    update->CheckUpdate();
    QApplication::restoreOverrideCursor();
    // Shows the global UpdateMessage once the check returns.
    ResUpdateCheckStaticText->setText(UpdateMessage);
}
