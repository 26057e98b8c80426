#pragma once
// The report component: fills a flat OpenDocument spreadsheet template (.fods)
// from named datasets and writes the workbook.
//
// Template language:
// - "<#DATASET.COLUMN>" anywhere in a cell's text, several to a cell. A cell that
//   holds exactly one tag takes the value's kind: a number gives a numeric cell, a
//   date a date cell, null an empty cell; tags amid other text give text.
// - A band is the named range "__DATASET__": record i fills the band's rows i band
//   heights lower, over the empty rows below the band. When the records need more
//   rows than the band and those empty rows hold, rows are inserted after them and
//   the references below (formulas, named ranges, print ranges) move down; a range
//   that holds the band and ends in it or in its empty rows then reaches the last
//   record's row.
// - A cell holding "...delete row..." removes its row; "...page break..." starts a
//   new page at its row (the marker's text is cleared).
// - Formula cells lose their cached results so the office computes them on load.
// Everything else of the template passes unchanged, namespace declarations included.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

namespace db {
class Dataset;
}

namespace report {

// A failed fill; what() is the UTF-8 message, in Russian words for the user;
// detail() the system's own reason where there is one (for the log).
class FillError : public std::runtime_error {
public:
    explicit FillError(const QString& message, const QString& detail = {});
    QString message() const { return message_; }
    QString detail() const { return detail_; }

private:
    QString message_, detail_;
};

// The records of one dataset as the fill reads them. Values are QVariant: null
// (invalid) is empty; integers and floating values are numbers; QDate and
// QDateTime dates; anything else text.
class DataSource {
public:
    virtual ~DataSource();
    virtual int recordCount() const = 0;
    virtual int columnIndex(const QString& name) const = 0; // -1 when unknown; any case
    virtual QVariant value(int record, int column) const = 0;
};

// An open dataset's fetched rows (the cursor does not move).
class DatasetSource : public DataSource {
public:
    explicit DatasetSource(const db::Dataset& ds) : ds_(ds) {}
    int recordCount() const override;
    int columnIndex(const QString& name) const override;
    QVariant value(int record, int column) const override;

private:
    const db::Dataset& ds_;
};

// Rows held in memory.
class TableSource : public DataSource {
public:
    TableSource() = default;
    explicit TableSource(const QStringList& columns, const QVector<QVariantList>& rows = {})
        : columns_(columns), rows_(rows)
    {
    }
    void addRow(const QVariantList& row) { rows_ << row; }
    int recordCount() const override { return int(rows_.size()); }
    int columnIndex(const QString& name) const override;
    QVariant value(int record, int column) const override;

private:
    QStringList columns_;
    QVector<QVariantList> rows_;
};

class FodsReport {
public:
    // The datasets by name (any case); the sources must outlive run().
    void setDataSource(const QString& name, const DataSource* source);
    void clearDataSources();

    // Fills the template's XML and returns the workbook's. FillError for a template
    // that is no well-formed XML, a tag or band naming an unknown dataset or column,
    // or a band that can neither fit nor grow.
    QByteArray fill(const QByteArray& templateXml) const;

    // Reads the template file, fills it and writes the output file. An existing
    // output file is not overwritten: that is a FillError, and so is a file that
    // cannot be read or written; nothing is left behind on failure.
    void run(const QString& templatePath, const QString& outputPath) const;

private:
    QMap<QString, const DataSource*> sources_; // upper-case names
};

} // namespace report
