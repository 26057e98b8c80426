#pragma once
// The stored totals of a section, computed by the database in exact decimals:
// row sums across columns (on rows that are not titles, an empty value counting
// 0) and group rows set to the sums of their member rows, per column with its
// precision and its rule for an empty sum, nested groups innermost first so that
// one run gives every level its final value.
#include "SectionRules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
class Transaction;
}

// Field := the sum of Sources on each row that is not a title row.
struct RowSum {
    QString Field;
    QStringList Sources;
};

// A column summed into the group rows: kept with Scale decimals (a longer sum is
// rounded half away from zero, as the engine rounds numbers); a sum over no
// values is 0 when EmptyAsZero, else empty.
struct TotalColumn {
    QString Field;
    int Scale = 2;
    bool EmptyAsZero = false;
    // The group row takes the average of the members' values (empty ones left
    // out) instead of their sum.
    bool Average = false;
    // A text column: each member's value that reads as a number (comma or point)
    // counts rounded to a whole number, half away from zero; any other text is
    // left out of the sum and logged.
    bool TextNumbers = false;
};

struct SectionTotals {
    QList<RowSum> RowSums;
    QList<TotalColumn> Columns;
    // An engine error of one statement is logged and the run goes on with the next
    // (what has been written stays); otherwise it reaches the caller. A conflict
    // with another workstation and a lost server always reach the caller: the
    // save they belong to has failed.
    bool LogErrors = false;

    bool IsEmpty() const { return RowSums.isEmpty() && Columns.isEmpty(); }
};

// The statements of one run on the table, for the passport in the parameter ID:
// the row sums first, then one statement per group, innermost first.
QStringList TotalsStatements(const QString& table, const RowRoles& roles, const SectionTotals& totals);

// Runs the statements in tran (started when inactive) without committing it: the
// caller's save commits them with the values they sum, once. One run gives every
// total its final value (groups innermost first, the row sums before the groups
// that read them).
void WriteTotals(db::Connection* db, db::Transaction* tran, const QString& table, int passportId, const RowRoles& roles,
                 const SectionTotals& totals);

// WriteTotals, then commits tran.
void RunTotals(db::Connection* db, db::Transaction* tran, const QString& table, int passportId, const RowRoles& roles,
               const SectionTotals& totals);
