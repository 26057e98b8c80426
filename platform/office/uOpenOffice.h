#pragma once
// A small object layer over the private office (see OfficeHelper.h): connect,
// open a document (shown or hidden, as a template, read-only), read and change the
// page style of a sheet, store it under a filter, close it. Failures throw
// office::Error.
#include <QFlags>
#include <QString>

// "file://localhost/" and the path with "\" turned into "/" and the blank, "%",
// "#" and "?" escaped (other characters, Cyrillic too, stay as they are). A
// leading "/" of an absolute path is not doubled.
QString FileNameToURL(const QString& path);

class TOpenOffice {
public:
    enum OpenOption { Hidden = 1, AsTemplate = 2, ReadOnly = 4 };
    Q_DECLARE_FLAGS(OpenOptions, OpenOption)

    virtual ~TOpenOffice(); // disconnects; an open document stays open

    // True: the private office is started when it is not running. False: the
    // document reference is released (the document itself is not closed).
    void Connect(bool connect);
    bool Connected() const { return connected_; }

    // Opens the file (the default URL when the name is empty) with the options
    // and the macro execution mode.
    virtual void Open(const QString& fileName, OpenOptions options, int macroExecutionMode);
    virtual void SaveAs(const QString& fileName, const QString& format) = 0;
    // Stores the document as PDF; ".pdf" is appended unless the name ends in it
    // (any case).
    virtual void ExportToPdf(const QString& fileName);
    // Closes the document only: the private office keeps running for the next one.
    void Close();

    // Stores a copy of the document under a filter (overwriting), with filter options.
    void StoreToURL(const QString& url, const QString& filter, const QString& options = {});

    QString DefaultUrl() const { return defaultUrl_; }
    QString DocumentType() const { return documentType_; }
    bool HasDocument() const { return doc_ != 0; }

protected:
    TOpenOffice(const QString& defaultUrl, const QString& documentType);
    QString docId() const;

    QString defaultUrl_, documentType_;
    long doc_ = 0;
    bool connected_ = false;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOffice::OpenOptions)

class TOOCalc : public TOpenOffice {
public:
    TOOCalc();

    // "Excel97" or a name ending in ".xls": "MS Excel 97"; otherwise "calc8"
    // (".ods"); the extension is appended when the name lacks it.
    void SaveAs(const QString& fileName, const QString& format) override;
    // Sheet 0 as UTF-8 CSV (comma, double quotes), for reading values back.
    void SaveAsCsv(const QString& fileName);

    int SheetCount();
    QString SheetPageStyle(int sheet);
    void SetSheetPageStyle(int sheet, const QString& style);
    int PageScale(const QString& style);
    void SetPageScale(const QString& style, int percent);
};
