#pragma once
// The report data module: one query per dataset of the report templates, all
// filtered by one passport, and the fill of the branch's template into a workbook
// (a flat OpenDocument spreadsheet, .fods) that the office output turns into XLS
// or PDF.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TData;
class TWaitForm;
namespace db {
class Dataset;
}

class TReportData : public QObject {
    Q_OBJECT
public:
    // Queries on the data module's connection in its read transaction (null: the
    // process-wide Data).
    explicit TReportData(TData* data = nullptr, QObject* parent = nullptr);
    ~TReportData() override;

    // The datasets in the module's order; their names are the templates' dataset names.
    const std::vector<db::Dataset*>& Queries() const { return queries_; }
    db::Dataset* Query(const QString& name) const; // nullptr when unknown

    int PassportId() const { return passportId_; }
    // Stores the passport and opens every query on it (OpenAll).
    void SetPassportId(int id);
    void OpenAll();

    // The folder of the templates, ending in "/": the program's folder + "TemplateReports/".
    QString TemplateDir;
    // The template of a branch (SOC_SYSTEM_ID) in TemplateDir; empty for a branch without one.
    QString TemplateFor(const QVariant& socSystemId) const;

    // Writes the passport's report workbook to fodsPath: the queries are opened,
    // the template is chosen by the organisation's branch and filled. Throws
    // AppError (an unknown or empty branch, naming it) or report::FillError;
    // nothing is written then. An existing file at fodsPath is not overwritten.
    void Build(int passportId, const QString& fodsPath);

    // Build with the wait window shown while it runs (closed again on every path);
    // false with the failure's message in *error.
    bool Run(int passportId, const QString& fodsPath, QString* error = nullptr);

private:
    db::Dataset* add(const QString& name, const QString& sql);

    TData* data_;
    int passportId_ = 0;
    std::vector<db::Dataset*> queries_;
    std::unique_ptr<TWaitForm> wait_;
};

// The process-wide instance, created last at start-up.
extern TReportData* ReportData;
