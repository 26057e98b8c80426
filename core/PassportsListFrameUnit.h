#pragma once
// What the main window asks of the passports list it hosts. The register's list
// (TPassportsFrame) derives from this frame and replaces the operations; until it
// is installed (MainFormExt.CreatePassportsFrame) this frame serves on its own: a
// grid over V_PASSPORTS_FULL with the check marks kept in memory.
#include "BaseFrameUnit.h"

#include <QIcon>
#include <functional>

namespace ui {
class DataGrid;
}

class TPassportsListFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TPassportsListFrame(QWidget* parent = nullptr);

    // Components.
    db::Dataset* PassportMemTable; // the rows the user sees; the marks live only here
    ui::DataGrid* PassportsGrid;

    // The picture of an exported passport in the "*" column.
    static QIcon ExportedMark();

    // The number of all passports counted at the last opening.
    int TotalCount = 0;

    // Run after the list has opened: the main window enables its passport actions
    // and shows the status text.
    std::function<void()> OnListOpened;

    // Reopens the list (marks cleared) and returns to the passport Id when set.
    void OpenQuery() override;
    // Reopens the list (OpenQuery) and marks again the passports that were marked
    // and are still listed: the reopening when the program is activated from
    // another application, which must not cost the user the marks.
    void ReopenKeepingMarks();
    // Id := the passport when the list holds it, else -1.
    void Open(int id) override;

    // "Всего паспортов: N после фильтрации: M".
    virtual QString GetStatus() const;
    // Marks (IS_CHECK 1) or unmarks every row, in memory.
    virtual void SelectAll();
    virtual void DeselectAll();
    virtual int CheckedCount() const;
    // The column chooser of the list's grid.
    virtual void EditGridParams();

    // Bulk operations on the marked passports and the exchange; the register's
    // list provides them.
    virtual void DeletePassports();
    virtual void ClonePassports();
    virtual void ExportPassports(bool upload);
    virtual void ImportPassports();
    virtual void ExportXls();
    virtual void ExportPdf();

protected:
    // Shown by an operation the program does not have yet.
    void NotAvailable();
    void SetAllMarks(int value);
};
