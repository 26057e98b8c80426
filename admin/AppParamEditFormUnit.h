#pragma once
// The settings window: the settings of the settings file on five tabs (general
// and update settings, the database tab, the interface, and for an administrator
// of a server database the users and the connected users), with Save, Apply and
// Cancel, and the update check on request.
#include "admin/ProxyCredentials.h"
#include "core/BaseFormUnit.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace db {
class Dataset;
class Services;
class Transaction;
} // namespace db
namespace ui {
class DataGrid;
class ModalButton;
class PathEdit;
} // namespace ui

// True when the server named in the settings is another machine: not empty and,
// by its host part ("host/3050" -> "host"), neither localhost, 127.0.0.1 nor this
// computer's name (compared without regard to case).
bool IsRemoteServer(const QString& server);
// The folder a settings path is shown as: a relative path counts from the program's folder.
QString ShownFolder(const QString& path);
// The folder of the log as the settings window shows it: LogFile without its
// file name "Tessaro.log", relative to the program's folder when it is relative.
QString LogFolderOf(const QString& logFile);
// LogFile for a folder: the folder and "Tessaro.log", with one separator between.
QString LogFileIn(const QString& folder);

class TAppParamEditForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TAppParamEditForm(QWidget* parent = nullptr);

    QTabWidget* PageControl;
    QWidget *BaseParamSheet, *ExtParamSheet, *UserParamSheet, *AuthUsersSheet, *ConnectedUsersSheet;

    // Tab 1.
    QSpinBox* PresentYearEdit;
    ui::PathEdit *LogDirectoryEdit, *TempDirectoryEdit;
    QComboBox* ReportViewerEdit;
    QGroupBox* UpdateGroupBox;
    QCheckBox *UpdateServCheckBox, *UpdateServIsProxyCheckBox, *UpdateServProxyBaseAuthCheckBox;
    QLineEdit *UpdateServURIEdit, *UpdateServProxyURIEdit, *UpdateServProxyUserEdit, *UpdateServProxyPassEdit;
    QSpinBox *UpdateServPortEdit, *UpdateServProxyPortEdit;
    QPushButton* CheckUpdateBtn;
    QLabel* ResUpdateCheckStaticText;

    // Tab 2.
    QPushButton *DBCheckButton, *BackupButton, *RestoreButton;
    ui::PathEdit *BackupDirectoryEdit, *BackupFilenameEdit;
    QTableWidget* BackupStringList;

    // Tab 3.
    QGroupBox* FontSizeRadioGroup;
    QButtonGroup* FontSizeButtons; // ids 0 "Стандартный", 1 "Увеличенный"

    // Tabs 4 and 5.
    QToolBar *UsersToolBar, *ConnectedUsersToolBar;
    QAction *NewUserAction, *EditUserAction, *DelUserAction, *RefreshUsersAction, *RefreshConnectedUsersAction;
    ui::DataGrid *UsersGrid, *ConnectedUsersGrid;

    // Footer.
    QAction *SaveAction, *CancelAction, *ApplyAction;
    ui::ModalButton *SaveBtn, *CancelBtn, *JvFooterBtn1;

    // The padding of the stored proxy values (random unless a test sets it).
    PaddingSource Padding = RandomPadding();

    // Whether the database tab's controls are usable (the program runs on the database's machine).
    bool DatabaseTabEnabled() const { return databaseTabEnabled_; }

    // Handlers.
    void FormCreate() override;
    void FormShow();
    void SaveActionExecute();
    void ApplyActionExecute();
    void CancelActionExecute();
    void FontSizeRadioGroupClick();
    void CheckUpdateBtnClick();
    void BackupDirectoryEditAfterDialog();
    void BackupStringListDblClick(int row);
    void DBCheckActionExecute();
    void DBBackupActionExecute();
    void DBRestoreActionExecute();
    void RefreshUsersActionExecute();
    void NewUserActionExecute();
    void EditUserActionExecute();
    void DelUserActionExecute();
    void RefreshConnectedUsersActionExecute();

    // The security service of an administrator's server database, and the lists
    // of the two user tabs (the connections in their own read transaction).
    db::Services* DbSecurity;
    db::Dataset* UsersMemTable;
    db::Transaction* SelTran;
    db::Dataset* ConnectedUsersQuery;

    // The radio group's item as the class library sets it: below -1 none, above the last the last.
    void SetFontSizeItemIndex(int index);
    int FontSizeItemIndex() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildBaseTab();
    void buildDatabaseTab();
    void buildInterfaceTab();
    void buildUserTabs();
    void StoreSettings();
    // SaveConfig; false (after saying so) when the file cannot be written.
    bool WriteSettings();
    void FillBackupList();
    void UpdateDelUserAction();

    bool databaseTabEnabled_ = false;
};
