#pragma once
// The dictionary data file: when its version differs from the one the database
// records, each dictionary table it names is dropped, created again with the file's
// columns and filled with the file's rows.
#include <QChar>
#include <QString>
#include <QStringList>

class TData;

struct DictionaryPackOptions {
    // Each inserted row under a savepoint of its own instead of none (the pack is
    // one transaction either way; a failing row is skipped and logged, the engine
    // undoing just that statement); kept for the benchmark that compares the two.
    bool CommitEachRow = false;
};

// Runs with the data module's connection, SelectTran, UpdateTran, XMLDict and
// DictPackTran, from the file named by the setting LoadDictDataFile. A missing or
// malformed file, and one that is no regular file or larger than
// DictDataFileMaxBytes, throws (xml::FileError, xml::ParseError). A Dict that the
// program or the engine refuses is logged and skipped, as is a row the engine
// refuses; the rest of the pack is stored whole or not at all: a table whose
// columns stay has only its rows replaced (so that other workstations reading it
// do not stand in the way), the others are dropped and made again in one
// transaction, and every table's rows are replaced in one more. When that fails
// (another workstation holds a table, the server is gone) nothing is stored,
// the stored version stays, and the returned text tells the user so in Russian
// (and is logged); empty when the pack was stored or there was nothing to do.
// The data module's queries are closed while tables are replaced and reopened
// afterwards.
QString LoadDictionaryPack(TData* data, const DictionaryPackOptions& options = {});
// The largest dictionary data file read: far above any real one.
constexpr qint64 DictDataFileMaxBytes = 256 * 1024 * 1024;

// The tables a dictionary data file may replace (upper case).
const QStringList& DictionaryTables();
// True for a type text of the accepted grammar: INTEGER, SMALLINT, BIGINT,
// VARCHAR(n), CHAR(n), NUMERIC(p[,s]), DECIMAL(p[,s]), DATE, TIME, TIMESTAMP,
// DOUBLE PRECISION, FLOAT, BOOLEAN, BLOB [SUB_TYPE 0|BINARY], BLOB SUB_TYPE TEXT|1,
// each text type optionally with CHARACTER SET name and COLLATE name.
bool IsDictionaryColumnType(const QString& type);
// True for a plain identifier: a letter or "_", then up to 30 letters, digits, "_" or "$".
bool IsPlainIdentifier(const QString& name);
// The loader's reads of the system tables, the table's name as the parameter NAME:
// whether a table is there; its columns as the engine stores them (names, types,
// lengths, character sets, collations, nullability, in order) and its primary key.
const QString& DictionaryTableLookupSql();
const QString& DictionaryColumnsSql();
// One line of the data text as fields: the line trimmed, split at each separator,
// each field trimmed; a final separator adds no empty field. Empty fields are null.
QStringList SplitDictionaryRow(const QString& line, QChar separator);
