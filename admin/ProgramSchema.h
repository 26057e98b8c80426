#pragma once
// What the program opens and writes in its database: the tables and views with
// the columns it reads, and the generators it draws keys from. A restored backup
// is held against this list before it takes the database's place, so that a file
// that lacks any of them is refused instead of failing in every window later.
#include <QString>
#include <QStringList>

namespace db {
class Connection;
class Transaction;
}

struct ProgramRelation {
    QString name;        // upper case, as the engine stores it
    QStringList columns; // the columns the program reads or writes
};

// The tables and views the program opens in every database, with their columns
// (the section tables with their shared columns and their values, the core
// tables, the plots and buildings, the metadata, the help texts, the import map,
// the dictionaries and the views).
const QList<ProgramRelation>& ProgramRelations();
// The generators the program draws keys from, the section tables' ones included.
QStringList ProgramGenerators();
// The table (or tables) a section of the metadata stands for: "S10" -> S10_1 and
// S10_2, "S13_EDUX" -> S13_EDUX_1 and S13_EDUX_2, any other name itself.
QStringList SectionTablesOf(const QString& nameSys);
// The columns every section table has: the key named after the table, the
// passport, the row's number, order, title flag, indicator and metadata table.
QStringList SectionSharedColumns(const QString& table);

// What the open database lacks of the list above, and of the section tables its
// own metadata names (TBL_RAZDEL.NAME_SYS): a missing table, view or generator by
// its name, a missing column as "TABLE.COLUMN". Empty when nothing is missing.
QStringList MissingProgramObjects(db::Connection* c, db::Transaction* t);
