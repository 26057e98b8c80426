#pragma once
// The program's main window: the passports list, the menus, the tool bar and the
// context menu with the program's actions, and a status bar with hints, the list's
// counts and the result of the update check. Closing it ends the program.
//
// The windows of the higher layers (passport editor, classifiers, organisation
// list, settings, territory picker) and the register's passports list are reached
// through MainFormExt, which those layers fill at start; an unset entry shows a
// short notice instead.
#include <QMainWindow>
#include <QPointer>
#include <QWindow>
#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TPassportsListFrame;

namespace db {
class Transaction;
}

enum class ClassifierView { OKTMO, OKATO, OKFS, OKVED, OKOF, OrgType, OrgKind };

struct MainFormExtensions {
    // The list the window hosts (the register's TPassportsFrame); unset: the plain list.
    std::function<TPassportsListFrame*(QWidget* parent)> CreatePassportsFrame;
    // Creates the passport window, SetId(passportId) (-1: a new passport of OrgId),
    // shows it modally and frees it.
    std::function<void(QWidget* owner, int passportId)> ShowPassportEditor;
    // The classifier browser around a new viewer of the kind, modally.
    std::function<void(QWidget* owner, ClassifierView view)> ShowClassifier;
    // The organisation chooser (refreshed, on OrgId when it is listed), modally.
    std::function<void(QWidget* owner)> ShowOrganisations;
    // The settings window, modally.
    std::function<void(QWidget* owner)> ShowSettings;
    // The territory picker kept for the whole run (FindTerrForm), owned by the window.
    std::function<QDialog*(QWidget* owner)> CreateTerritoryPicker;
};
extern MainFormExtensions MainFormExt;

// The result text of the update check, shown in the status bar when the window is created.
extern QString UpdateMessage;
// The update descriptor's version and download link of the last check.
extern QString ServerVersion, FileLink;
// The shared territory picker (created with the main window).
extern QPointer<QDialog> FindTerrForm;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Components.
    QToolBar* ToolBar;
    QToolButton *NewButton, *EditButton, *DeleteButton, *ImportButton, *ExportButton, *ExportAndUploadButton,
        *CloneButton, *CopyButton, *RefreshButton, *ExportAsButton;
    TPassportsListFrame* PassportsFrame;
    QLabel *StatusPanel0, *StatusPanel1, *StatusPanel2; // widths 500, 20, 100
    QLabel *Image, *ImageErr;                           // the update result's icon, hidden until shown
    QMenu *PopupMenu, *ExportAsPopupMenu;
    db::Transaction* WorkTran; // the new-passport writes

    // Actions.
    QAction *ImportAction, *ExportAction, *RegOrgAction, *ExitAction;
    QAction *CopyAction, *SelectAllAction, *DeSelectAllAction, *EditGridParamAction, *RefreshAction,
        *EditAppParamAction;
    QAction *NewPassportAction, *EditPassportAction, *DeletePassportAction, *ClonePassportAction,
        *ClonePassportsNoSelAction, *ExportXLSAction, *ExportPDFAction, *ExportAndUploadAction;
    QAction *HelpAction, *AboutAction, *AboutHotKeyAction;
    QAction *OKTMOViewAction, *OKATOViewAction, *OKOPFViewAction, *OKFSViewAction, *OKVEDViewAction,
        *OKOFViewAction, *OrgTypeViewAction, *OrgKindViewAction;

    // Enables the eight actions that need a passport while the list has a row.
    void EnablePassportActions();

    // Handlers.
    void FormCreate();
    void FormActivate();
    void FormShow();
    void ImportActionExecute();
    void ExportActionExecute();
    void ExportAndUploadActionExecute();
    void RegOrgActionExecute();
    void CopyActionExecute();
    void RefreshActionExecute();
    void EditAppParamActionExecute();
    void NewPassportActionExecute();
    void EditPassportActionExecute();
    void DeletePassportActionExecute();
    void ClonePassportsNoSelActionExecute();
    void HelpActionExecute();
    void AboutActionExecute();
    void AboutHotKeyActionExecute();
    void ClassifierViewExecute(ClassifierView view);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAction* makeAction(const char* name, const char* category, const QString& caption, const QString& hint,
                        const QKeySequence& shortcut, int icon, const std::function<void()>& handler);
    QAction* menuItem(QAction* action, const char* name, const QString& caption, const QString& hint);
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void ListOpened();
    void ExportWithRefresh(bool upload);
    void NotAvailable();
    void focusWindowChanged(QWindow* window);

    bool fontsEnlarged_ = false;
    // A modal window has ended: the activation its closing brings runs now,
    // before the action goes on (refresh, return to the row), not afterwards.
    // False when its reading of the list lost the server (already told): the
    // action then asks the server nothing more.
    bool ModalReturned();

    bool activated_ = false;
    bool activationDue_ = false; // another window of ours had the focus since the last activation
};

// The main window of the run (null before the start-up hands it over and after shutdown).
extern TMainForm* AppMainForm;
