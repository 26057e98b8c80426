/*
 * Wraps an office document behind a command-string protocol. Each operation builds a list whose
 * first item names the command, sends it through the shared office::Helper instance and reads
 * plain strings back. Open keeps the numeric document id from the reply in doc_, and later
 * document calls pass it as text through docId, which throws office::Error while no document is
 * held. TOOCalc adds spreadsheet commands on the same id.
 */
#include "uOpenOffice.h"

#include "OfficeHelper.h"

namespace {

office::Helper& helper()
{
    return office::Helper::instance();
}

} // namespace

QString FileNameToURL(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    QString out = QStringLiteral("file://localhost/");
    for (QChar c : p) {
        switch (c.unicode()) {
        case ' ': out += QLatin1String("%20"); break;
        case '%': out += QLatin1String("%25"); break;
        case '#': out += QLatin1String("%23"); break;
        case '?': out += QLatin1String("%3F"); break;
        default: out += c;
        }
    }
    return out;
}

TOpenOffice::TOpenOffice(const QString& defaultUrl, const QString& documentType)
    : defaultUrl_(defaultUrl), documentType_(documentType)
{
}

TOpenOffice::~TOpenOffice()
{
    Connect(false);
}

QString TOpenOffice::docId() const
{
    if (!doc_)
        throw office::Error(QStringLiteral("Документ не открыт"));
    return QString::number(doc_);
}

void TOpenOffice::Connect(bool connect)
{
    if (connect) {
        helper().call({QStringLiteral("start")});
        connected_ = true;
    } else {
        // Only local state is reset; no command is sent here.
        doc_ = 0;
        connected_ = false;
    }
}

void TOpenOffice::Open(const QString& fileName, OpenOptions options, int macroExecutionMode)
{
    const QString url = fileName.isEmpty() ? defaultUrl_ : FileNameToURL(fileName);
    const QStringList r = helper().call({QStringLiteral("open"), url, QString::number(int(options)),
                                         QString::number(macroExecutionMode)});
    // An empty or non-numeric reply gives 0, which leaves HasDocument false and makes later
    // document calls throw.
    doc_ = r.value(0).toLong();
}

void TOpenOffice::StoreToURL(const QString& url, const QString& filter, const QString& options)
{
    QStringList request{QStringLiteral("store"), docId(), url, filter};
    // Empty options are left out rather than sent as an empty item.
    if (!options.isEmpty())
        request << options;
    helper().call(request);
}

void TOpenOffice::ExportToPdf(const QString& fileName)
{
    QString name = fileName;
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QLatin1String(".pdf");
    // The filter is built from the document type, e.g. "calc" gives "calc_pdf_Export".
    StoreToURL(FileNameToURL(name), documentType_ + QLatin1String("_pdf_Export"));
}

void TOpenOffice::Close()
{
    if (doc_) {
        // The id is read before doc_ is cleared, since docId throws on zero; clearing first means
        // a failing close command still leaves no document held.
        const QString id = docId();
        doc_ = 0;
        helper().call({QStringLiteral("close"), id});
    }
    Connect(false);
}

TOOCalc::TOOCalc() : TOpenOffice(QStringLiteral("private:factory/scalc"), QStringLiteral("calc")) {}

void TOOCalc::SaveAs(const QString& fileName, const QString& format)
{
    QString filter = QStringLiteral("calc8"), ext = QStringLiteral(".ods");
    // Either condition picks Excel: "report" with format "" becomes "report.ods" with "calc8",
    // while "Out.XLS" keeps its name and uses "MS Excel 97".
    if (format == QLatin1String("Excel97") || fileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) {
        filter = QStringLiteral("MS Excel 97");
        ext = QStringLiteral(".xls");
    }
    QString name = fileName;
    if (!name.endsWith(ext, Qt::CaseInsensitive))
        name += ext;
    helper().call({QStringLiteral("storeas"), docId(), FileNameToURL(name), filter});
}

void TOOCalc::SaveAsCsv(const QString& fileName)
{
    // Comma, double quote, UTF-8 (76), from line 1.
    StoreToURL(FileNameToURL(fileName), QStringLiteral("Text - txt - csv (StarCalc)"), QStringLiteral("44,34,76,1"));
}

int TOOCalc::SheetCount()
{
    return helper().call({QStringLiteral("sheets"), docId()}).value(0).toInt();
}

QString TOOCalc::SheetPageStyle(int sheet)
{
    return helper().call({QStringLiteral("pagestyle"), docId(), QString::number(sheet)}).value(0);
}

void TOOCalc::SetSheetPageStyle(int sheet, const QString& style)
{
    helper().call({QStringLiteral("setpagestyle"), docId(), QString::number(sheet), style});
}

int TOOCalc::PageScale(const QString& style)
{
    return helper().call({QStringLiteral("pagescale"), docId(), style}).value(0).toInt();
}

void TOOCalc::SetPageScale(const QString& style, int percent)
{
    helper().call({QStringLiteral("setpagescale"), docId(), style, QString::number(percent)});
}
