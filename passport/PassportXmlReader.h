#pragma once
// Reading an exchange file "Passport.xml" that comes from outside: the document
// within the format's limits (four levels, no DOCTYPE, no unknown entity, a
// bounded size, its encoding valid), and its cells checked and resolved as a
// whole before any of them reaches a section.
#include "core/appUtil.h"
#include "platform/xml/XmlDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A file that is not a readable exchange file; the message says why.
class PassportFileError : public AppError {
public:
    using AppError::AppError;
};

// The largest exchange file read (a real one holds a few thousand cells).
constexpr qint64 PassportFileMaxBytes = 32 * 1024 * 1024;

// Loads an exchange file into doc. The double quote's entity is accepted in any
// letter case ("&QUOT;"), as the format's peers write it; every other entity
// outside XML's own five and character references is refused. Throws
// PassportFileError, doc then holds nothing of the file.
void LoadPassportXml(xml::Document& doc, const QByteArray& bytes, qint64 maxBytes = PassportFileMaxBytes);
void LoadPassportXmlFile(xml::Document& doc, const QString& path, qint64 maxBytes = PassportFileMaxBytes);

// One CELL to hand over, with its added row and its plot or building resolved.
struct ImportedCell {
    QString Value;       // after the number and date steps below
    int CellVersion = 0; // an empty text is 0; -1 for a text that is no number
    int AdditOrd = 0;
    QString AdditPokName;
    QString TableName;
    int TableOrd = 0;
};

// The cells of the document's POK_VAL in document order, without those whose
// VAL is empty (a missing child counts as empty). The POK and TABLE elements are
// indexed by their ID (the first of an ID wins); a CELL naming one that is
// missing gets an empty name and order 0. Throws PassportFileError, before
// anything is handed over, for a root other than PASSPORT and for a POK or TABLE
// whose ID or ORD is not an integer.
QList<ImportedCell> ReadPassportCells(const xml::Node* root);

// One POK element: an added row as the file names and numbers it.
struct ImportedAddedRow {
    int PokVersion = 0;
    int Ord = 0;
    QString Name;
};

// The POK elements of the document's ADDIT_POK in document order, the first of
// an ID only (as the cells find them); one whose POK_VERSION is no integer is
// left out. Throws PassportFileError as ReadPassportCells does.
QList<ImportedAddedRow> ReadPassportAddedRows(const xml::Node* root);

// The value a section receives: TYPE "2" with a point and 1 to 3 fraction digits
// gets a decimal comma for its first point; TYPE "3" that is no dd.mm.yyyy date
// becomes empty; everything else stays.
QString ImportedCellValue(const QString& value, const QString& type);
