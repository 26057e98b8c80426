#pragma once
// The territory picker of the passports list's territory filter: the municipal
// territories as a tree beside a grid. "Ок" (or Enter anywhere in the window)
// puts the current row's id into TerritoryId; "Отмена" (or Esc) puts back the
// value TerritoryId had when the window was shown. One window serves the whole run.
#include <QDialog>

class QAction;
class QSplitter;

namespace db {
class Dataset;
}
namespace ui {
class DataGrid;
class DataTree;
class ModalButton;
} // namespace ui

class TFindTerrForm : public QDialog {
    Q_OBJECT
public:
    explicit TFindTerrForm(QWidget* owner = nullptr);

    // Components.
    QWidget* InfoPanel; // empty
    ui::DataTree* TerrTreeView;
    QSplitter* Splitter;
    ui::DataGrid* TerrGrid;
    db::Dataset* TerrQuery; // tbl_oktmo in the territory order, on Data->SelectTran
    QWidget* Footer;
    ui::ModalButton *SaveBtn, *CancelBtn;
    QAction *SaveAction, *CancelAction;

    // The value of TerritoryId when the window was last shown (first: created).
    int SavedTerritoryId = -1;

    // The statement of TerrQuery.
    static const QString TerrSql;
    // The territory order of TBL_OKTMO rows (ID, OWNER), shared with the card's lists.
    static const QString TerritoryOrder;

    // Creation: opens TerrQuery, remembers TerritoryId, raises the fonts by FontInc
    // and those of the grid and the tree once more.
    void FormCreate();
    void SaveActionExecute();
    void CancelActionExecute();

protected:
    void showEvent(QShowEvent* e) override;
};

// Makes the picker and runs its creation step; a failure there is shown and the
// window is still returned (empty).
TFindTerrForm* CreateFindTerrForm(QWidget* owner);
