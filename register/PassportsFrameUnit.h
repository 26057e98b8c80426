#pragma once
// The passports list of the main window: one row per passport with its
// organisation, filtered by reporting year, social system and territory, a
// detail text of the current row, a balloon with the folder of an exported
// passport, check marks kept in memory, and the deletion, the copy to the next
// year and the archive export of the marked passports (each through a hidden
// passport editor), and the archive import.
#include "core/PassportsListFrameUnit.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QCheckBox;
class TPassportEditForm;
class QPlainTextEdit;
class QSpinBox;

namespace ui {
class BalloonHint;
class DbLookupCombo;
} // namespace ui

// A marked passport handed to a report export.
struct ReportPassport {
    int passportId = 0;
    QString orgName;
};

// The report exports of the marked passports (XLS, PDF), filled by the reports
// library at start; while empty the commands say the function is not available.
struct PassportReportHooks {
    std::function<void(QWidget* parent, const QList<ReportPassport>& passports)> ExportXls, ExportPdf;
};
extern PassportReportHooks PassportReports;

class TPassportsFrame : public TPassportsListFrame {
    Q_OBJECT
public:
    explicit TPassportsFrame(QWidget* parent = nullptr);

    // Components.
    QSpinBox* PresentYearEdit;            // 2000..2030, 2012 at creation
    QCheckBox* NotYearCheck;              // "отключить фильтр по году", checked at creation
    ui::DbLookupCombo* SocSystemLookup;   // over SocSystemQuery
    ui::DbLookupCombo* TerrLookup;        // drop-down TerrQuery, texts TerrAllQuery, one edit button
    QPlainTextEdit* DetailEdit;           // the current row's detail text, read only
    ui::BalloonHint* BalloonHint;         // the export balloon
    db::Dataset* SocSystemQuery;          // TBL_SOC_SYSTEM and (-1, "Все")
    db::Dataset* TerrQuery;               // (-1, "Все") and the region's municipal territories
    db::Dataset* TerrAllQuery;            // (-1, "Все") and every territory

    // The list's select without the filter line (EXPORT_PATH included).
    static QString SelectText();
    // How many leading characters of a territory code the filter compares: 2 for a
    // two-character code, 5 when its characters 6 and 7 are "00", else 11.
    static int TerritoryPrefixLength(const QString& code);

    // Counts all passports, reopens Query and the list with the current filter
    // line (marks cleared), returns to the passport Id, and sets the year edit to
    // PresentYear (a change there reopens once more).
    void OpenQuery() override;
    // Id := id when Query holds that passport, else -1. Nothing is reopened.
    void Open(int id) override;
    // Opens the lookups that are closed (a failure is logged and the next one
    // follows). The list itself opens in OpenQuery only.
    void Init() override;
    // Rewrites the filter line from the filter boxes and reopens the list.
    void ApplyFilter();
    // The filter line and the values bound to it.
    QString FilterLine() const { return filterLine_; }
    QVariantMap FilterParams() const { return filterParams_; }

    void SelectAll() override;
    void DeselectAll() override;

    // Deletes every marked passport; the ones that fail stay whole and are named
    // in one warning at the end.
    void DeleteChecked();
    // Copies every marked passport to the next year, unless its organisation has
    // one there already; a copy that fails in part is removed again and named in
    // one warning after the count.
    void CopyToNextYear();
    // The marked passports in list order with their organisations (reports, export, delete).
    QList<ReportPassport> MarkedPassports();
    void ExportXls() override;
    void ExportPdf() override;
    void DeletePassports() override { DeleteChecked(); }
    void ClonePassports() override { CopyToNextYear(); }

    // Writes every marked passport that passes the editor's completeness check
    // into one exchange archive chosen in the save dialog, empties the work
    // folder and stamps the exported passports (IS_EXPORT, EXPORT_PATH) in one
    // transaction; a passport that fails the check is named in an error box and
    // left out. The number of passports in the archive (0: none, or cancelled).
    int ExportChecked();
    // The same export without the stamp.
    int ExportForUpload();
    void ExportPassports(bool upload) override
    {
        if (upload)
            ExportForUpload();
        else
            ExportChecked();
    }
    // Makes the hidden passport editor of the export (a test gives it frames of its own).
    std::function<std::unique_ptr<TPassportEditForm>()> CreatePassportEditor;
    // The import of an exchange archive; the list is reopened once at the end.
    void ImportPassports() override;
    // The stamp text: "dd.MM.yyyy H:mm:ss: <archive>", cut in the middle of the
    // path to the column's 255 characters.
    static QString ExportStamp(const QDateTime& when, const QString& archiveFile);

    // A bulk pass (marks, delete, copy) is running.
    bool Busy() const { return busy_; }

    // Handlers.
    void PresentYearEditChange();
    void NotYearCheckClick();
    void SocSystemLookupChange();
    void TerrLookupChange();
    void TerrLookupEditButtons0Click();
    void PassportMemTableAfterScroll();
    void PassportsGridCellClick(int position);

protected:
    // The inherited initialisation, the main window's actions and status, and the
    // single detail line with the filter year.
    void QueryAfterOpen() override;

private:
    void WriteDetail();
    int ExportMarked(bool stamp);
    QString filterLine_;
    QVariantMap filterParams_;
    bool busy_ = false;
};
