#include "AppParamEditFormUnit.h"

#include "AppUpdateUnit.h"

#include "core/BaseEditFormUnit.h"
#include "core/MainFormUnit.h"
#include "core/appUtil.h"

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

#include <memory>

namespace {

const QString LogName = QStringLiteral("Tessaro.log");
const QString RemoteServerHint = QStringLiteral("Доступно только при запуске приложения на сервере...");

template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString withoutTrailingSeparators(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool isAdministrator()
{
    const QString user = UserName.toUpper();
    return !Server.isEmpty() && (user == u"SYSDBA" || user == u"ADMIN");
}

} // namespace

bool IsRemoteServer(const QString& server)
{
    QString host = server.trimmed();
    if (host.isEmpty())
        return false;
    host = host.section(u'/', 0, 0).trimmed().toUpper(); // "host/3050": the host part
    return host != u"LOCALHOST" && host != u"127.0.0.1" && host != GetComputerNameStr().trimmed().toUpper();
}

QString ShownFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return QDir::cleanPath(ProgramDir() + u'/' + path);
}

QString LogFolderOf(const QString& logFile)
{
    QString folder = logFile;
    if (QFileInfo(folder).fileName().compare(LogName, Qt::CaseInsensitive) == 0)
        folder.chop(LogName.size());
    return ShownFolder(withoutTrailingSeparators(folder));
}

QString LogFileIn(const QString& folder)
{
    const QString base = withoutTrailingSeparators(folder);
    return base.endsWith(u'/') ? base + LogName : base + u'/' + LogName;
}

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
    for (QAction* a : {SaveAction, CancelAction, ApplyAction}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(SaveAction, &QAction::triggered, this, ui::Handler([this] { SaveActionExecute(); }));
    connect(CancelAction, &QAction::triggered, this, ui::Handler([this] { CancelActionExecute(); }));
    connect(ApplyAction, &QAction::triggered, this, ui::Handler([this] { ApplyActionExecute(); }));

    auto* footer = new QHBoxLayout;
    footer->addStretch();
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
    const auto labelled = [&](const QString& caption, QWidget* control) {
        grid->addWidget(new QLabel(caption, BaseParamSheet), row, 0);
        grid->addWidget(control, row++, 1);
    };
    PresentYearEdit = named(new QSpinBox(BaseParamSheet), "PresentYearEdit");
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
    UpdateServProxyBaseAuthCheckBox->setChecked(true);
    UpdateServProxyBaseAuthCheckBox->setEnabled(false);
    UpdateServProxyBaseAuthCheckBox->setVisible(false);
    CheckUpdateBtn = named(new QPushButton(QStringLiteral("Проверить обновление"), UpdateGroupBox), "CheckUpdateBtn");
    g->addWidget(CheckUpdateBtn, 6, 0);
    ResUpdateCheckStaticText = named(new QLabel(UpdateGroupBox), "ResUpdateCheckStaticText");
    ResUpdateCheckStaticText->setWordWrap(true);
    g->addWidget(ResUpdateCheckStaticText, 6, 1, 1, 3);
    grid->setRowStretch(row, 1);
    connect(CheckUpdateBtn, &QPushButton::clicked, this, ui::Handler([this] { CheckUpdateBtnClick(); }));
}

void TAppParamEditForm::buildDatabaseTab()
{
    ExtParamSheet = named(new QWidget, "ExtParamSheet");
    PageControl->addTab(ExtParamSheet, QStringLiteral("Настройки базы данных"));
    auto* grid = new QGridLayout(ExtParamSheet);
    grid->addWidget(named(new QLabel(QStringLiteral("Проверка файла базы данных"), ExtParamSheet), "DBCheckLabel"), 0,
                    0);
    DBCheckButton = named(new QPushButton(QStringLiteral("Проверить базу данных на ошибки"), ExtParamSheet),
                          "DBCheckButton");
    grid->addWidget(DBCheckButton, 0, 1);
    BackupButton = named(new QPushButton(QStringLiteral("Запустить резервное копирование"), ExtParamSheet),
                         "BackupButton");
    grid->addWidget(BackupButton, 1, 1);
    BackupDirectoryEdit = named(new ui::PathEdit(ui::PathEdit::Kind::Folder, ExtParamSheet), "BackupDirectoryEdit");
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
    BackupStringList = named(new QTableWidget(0, 3, ExtParamSheet), "BackupStringList");
    BackupStringList->setSelectionBehavior(QAbstractItemView::SelectRows);
    BackupStringList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BackupStringList->verticalHeader()->hide();
    const int widths[] = {213, 81, 169};
    for (int c = 0; c < 3; ++c)
        BackupStringList->setColumnWidth(c, widths[c]);
    grid->addWidget(BackupStringList, 5, 0, 1, 2);
    grid->setRowStretch(5, 1);
    // The database check, backup and restore come with the database maintenance.
    for (QPushButton* b : {DBCheckButton, BackupButton, RestoreButton})
        connect(b, &QPushButton::clicked, this, ui::Handler([this] { NotAvailable(); }));
}

void TAppParamEditForm::buildInterfaceTab()
{
    UserParamSheet = named(new QWidget, "UserParamSheet");
    PageControl->addTab(UserParamSheet, QStringLiteral("Настройки интерфейса программы"));
    auto* layout = new QVBoxLayout(UserParamSheet);
    FontSizeRadioGroup = named(new QGroupBox(QStringLiteral("Размер шрифта"), UserParamSheet), "FontSizeRadioGroup");
    auto* items = new QVBoxLayout(FontSizeRadioGroup);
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
    connect(FontSizeButtons, &QButtonGroup::idClicked, this, ui::Handler([this] { FontSizeRadioGroupClick(); }));
}

void TAppParamEditForm::buildUserTabs()
{
    AuthUsersSheet = named(new QWidget, "AuthUsersSheet");
    PageControl->addTab(AuthUsersSheet, QStringLiteral("Управление пользователями"));
    auto* users = new QVBoxLayout(AuthUsersSheet);
    UsersToolBar = named(new QToolBar(AuthUsersSheet), "UsersToolBar");
    const auto action = [this](QToolBar* bar, const char* name, const QString& caption, const QString& hint) {
        QAction* a = named(new QAction(caption, this), name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        bar->addAction(a);
        // The user management comes with the database users.
        connect(a, &QAction::triggered, this, ui::Handler([this] { NotAvailable(); }));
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
}

void TAppParamEditForm::NotAvailable()
{
    ui::MessageBox(this, QStringLiteral("Функция пока недоступна"), QStringLiteral("Внимание!"),
                   ui::MsgIcon::Information, ui::MsgButtons::Ok);
}

void TAppParamEditForm::FormCreate()
{
    TBaseForm::FormCreate();
    if (FontInc > 0)
        IncreaseFonts(findChildren<QWidget*>(), FontInc);

    const QList<QWidget*> databaseControls = ExtParamSheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    databaseTabEnabled_ = !IsRemoteServer(Server);
    for (QWidget* w : databaseControls)
        w->setEnabled(databaseTabEnabled_);
    if (!databaseTabEnabled_) {
        BackupDirectoryEdit->setText(RemoteServerHint);
        return;
    }
    BackupStringList->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование файла"), QStringLiteral("Размер файла"), QStringLiteral("Время создания")});
    // A relative folder counts from the program's folder and is kept as a full path.
    if (QDir::isRelativePath(BkpDir))
        BkpDir = ShownFolder(BkpDir);
    if (!BkpDir.isEmpty() && !QFileInfo(BkpDir).isDir())
        QDir().mkpath(BkpDir);
    BackupDirectoryEdit->setText(BkpDir);
    FillBackupList();
}

void TAppParamEditForm::FillBackupList()
{
    const QDir folder(BackupDirectoryEdit->text());
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.fbk")}, QDir::Files, QDir::NoSort);
    BackupStringList->setRowCount(int(files.size()));
    const QLocale locale;
    int row = 0;
    for (const QFileInfo& f : files) {
        BackupStringList->setItem(row, 0, new QTableWidgetItem(f.fileName()));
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

void TAppParamEditForm::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    if (!e->spontaneous())
        ui::Guard([this] { FormShow(); });
}

void TAppParamEditForm::SetFontSizeItemIndex(int index)
{
    const int last = int(FontSizeButtons->buttons().size()) - 1;
    index = qBound(-1, index, last);
    if (index < 0) {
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
    return FontSizeButtons->checkedId();
}

void TAppParamEditForm::FormShow()
{
    SetFontSizeItemIndex(FontInc);
    PresentYearEdit->setValue(PresentYear);
    LogDirectoryEdit->setText(LogFolderOf(LogFile));
    TempDirectoryEdit->setText(ShownFolder(TmpDir));
    ReportViewerEdit->setCurrentText(ReportViewerType);
    UpdateServCheckBox->setChecked(UpdateServCheck);
    UpdateServURIEdit->setText(UpdateServURI);
    UpdateServPortEdit->setValue(UpdateServPort);
    UpdateServIsProxyCheckBox->setChecked(UpdateServIsProxy);
    UpdateServProxyURIEdit->setText(UpdateServProxyURI);
    UpdateServProxyPortEdit->setValue(UpdateServProxyPort);
    UpdateServProxyBaseAuthCheckBox->setChecked(UpdateServProxyBaseAuth);
    const ProxyCredentials login =
        DecipherProxyCredentials(UpdateServCryptPhrase, {UpdateServProxyUser, UpdateServProxyPass});
    UpdateServProxyUserEdit->setText(login.User);
    UpdateServProxyPassEdit->setText(login.Password);
    const bool users = isAdministrator();
    PageControl->setTabVisible(PageControl->indexOf(AuthUsersSheet), users);
    PageControl->setTabVisible(PageControl->indexOf(ConnectedUsersSheet), users);
}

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
    if (databaseTabEnabled_)
        BkpDir = BackupDirectoryEdit->text();
}

void TAppParamEditForm::SaveActionExecute()
{
    StoreSettings();
    SaveConfig();
}

void TAppParamEditForm::ApplyActionExecute()
{
    StoreSettings();
    SaveConfig();
    LoadConfig();
}

void TAppParamEditForm::CancelActionExecute()
{
    ui::SetModalResult(this, ui::mrCancel);
}

void TAppParamEditForm::FontSizeRadioGroupClick()
{
    const int index = FontSizeItemIndex();
    if (index >= 0)
        FontInc = index;
}

void TAppParamEditForm::CheckUpdateBtnClick()
{
    // The check runs with the settings as saved, not with what is typed here.
    std::unique_ptr<TAppUpdate> own;
    TAppUpdate* update = AppUpdate;
    if (!update) {
        own = std::make_unique<TAppUpdate>();
        update = own.get();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    update->CheckUpdate();
    QApplication::restoreOverrideCursor();
    ResUpdateCheckStaticText->setText(UpdateMessage);
}
