// Prints, in one run on a copy of the demo database, for a culture passport whose
// sections hold their indicator rows:
//  1. opening it in a hidden passport editor (every tab built and refreshed);
//  2. copying it to the next year (the copy's row and every section's rows);
//  3. deleting the copy through a hidden editor (one transaction).
// The copy and the delete beside their floors through the minimal client: the
// copy's passport row, then each section table's rows read and inserted one by
// one with an id drawn from the table's generator, one transaction per section as
// the frames commit theirs; the delete as one transaction of a delete per table
// that refers to the passport.
// Each round checks that both copies hold the same rows and both deletes left none.
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "core/BaseFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "passport/PassportEditFormUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/PassportModule.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;
using bench::value;
using bench::elapsedMs;

constexpr int kRounds = 5;

// The section tables of the passport (every table with a PASSPORT_ID and a key
// named after it that holds rows of the passport: the sections of its branch),
// with their statements prepared once on the floor's client.
class CopyFloor {
public:
    CopyFloor(const QString& dbPath, int passport)
        : client_(dbPath)
    {
        Firebird::ITransaction* tra = client_.start(true);
        bench::Prepared tables(client_, tra,
                               QStringLiteral("select trim(f.RDB$RELATION_NAME) from RDB$RELATION_FIELDS f join RDB$RELATIONS r "
                                              "on r.RDB$RELATION_NAME = f.RDB$RELATION_NAME where f.RDB$FIELD_NAME = 'PASSPORT_ID' "
                                              "and r.RDB$VIEW_BLR is null and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 "
                                              "and f.RDB$RELATION_NAME <> 'PASSPORTS' order by 1"));
        for (const QList<QByteArray>& row : tables.rows(tra)) {
            const QString name = QString::fromLatin1(row.value(0));
            Table t;
            t.name = name;
            t.read = std::make_unique<bench::Prepared>(client_, tra, QStringLiteral("select * from %1 where PASSPORT_ID = ?").arg(name));
            t.key = int(t.read->columns().indexOf(name + QStringLiteral("_ID")));
            t.passport = int(t.read->columns().indexOf(QStringLiteral("PASSPORT_ID")));
            // The delete goes through every table that refers to the passport, as
            // the program's does; the rows of a plot or a building before it.
            auto remove = std::make_unique<bench::Prepared>(client_, tra, QStringLiteral("delete from %1 where PASSPORT_ID = ?").arg(name));
            if (t.key < 0)
                ownerRemoves_.push_back(std::move(remove));
            else
                removes_.push_back(std::move(remove));
            if (t.key < 0 || t.read->count(tra, {QByteArray::number(passport)}) == 0)
                continue; // another branch's section, or an owner table (plots, buildings)
            QStringList marks;
            for (int i = 0; i < t.read->columns().size(); ++i)
                marks << QStringLiteral("?");
            t.draw = std::make_unique<bench::Prepared>(client_, tra, QStringLiteral("select gen_id(GEN_%1_ID, 1) from rdb$database").arg(name));
            t.insert = std::make_unique<bench::Prepared>(
                client_, tra, QStringLiteral("insert into %1 (%2) values (%3)").arg(name, t.read->columns().join(u','), marks.join(u',')));
            tables_.push_back(std::move(t));
        }
        passportRow_ = std::make_unique<bench::Prepared>(
            client_, tra, QStringLiteral("select PRESENT_YEAR, REG_PASP_HOLDER_ID, ORG_ID, SCHEMA_ID from PASSPORTS where PASSPORT_ID = ?"));
        drawPassport_ = std::make_unique<bench::Prepared>(client_, tra, QStringLiteral("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database"));
        insertPassport_ = std::make_unique<bench::Prepared>(
            client_, tra,
            QStringLiteral("insert into PASSPORTS (PASSPORT_ID, PRESENT_YEAR, REG_PASP_HOLDER_ID, ORG_ID, SCHEMA_ID) values (?, ?, ?, ?, ?)"));
        deletePassport_ = std::make_unique<bench::Prepared>(client_, tra, QStringLiteral("delete from PASSPORTS where PASSPORT_ID = ?"));
        tra->commit(&client_.status());
    }

    // Copies the passport to the next year; the copy's id.
    int copy(int passport)
    {
        const QByteArray from = QByteArray::number(passport);
        Firebird::ITransaction* tra = client_.start(false);
        const QList<QByteArray> p = passportRow_->rows(tra, {from}).at(0);
        const QByteArray id = drawPassport_->rows(tra).at(0).at(0);
        insertPassport_->execute(tra, {id, QByteArray::number(p.at(0).toInt() + 1), p.at(1), p.at(2), p.at(3)});
        tra->commit(&client_.status());
        for (Table& t : tables_) {
            tra = client_.start(false);
            for (QList<QByteArray> row : t.read->rows(tra, {from})) {
                row[t.key] = t.draw->rows(tra).at(0).at(0);
                row[t.passport] = id;
                t.insert->execute(tra, row);
            }
            tra->commit(&client_.status());
        }
        return id.toInt();
    }

    void remove(int passport)
    {
        const QByteArray id = QByteArray::number(passport);
        Firebird::ITransaction* tra = client_.start(false);
        for (auto* list : {&removes_, &ownerRemoves_})
            for (auto& remove : *list)
                remove->execute(tra, {id});
        deletePassport_->execute(tra, {id});
        tra->commit(&client_.status());
    }

private:
    struct Table {
        QString name;
        std::unique_ptr<bench::Prepared> read, draw, insert;
        int key = -1, passport = -1;
    };
    bench::RawClient client_;
    std::vector<Table> tables_;
    std::vector<std::unique_ptr<bench::Prepared>> removes_, ownerRemoves_;
    std::unique_ptr<bench::Prepared> passportRow_, drawPassport_, insertPassport_, deletePassport_;
};

// The rows of a passport in every section table (and its own row).
int rowsOf(int passport)
{
    const QStringList tables = bench::column(QStringLiteral(
        "select trim(f.RDB$RELATION_NAME) from RDB$RELATION_FIELDS f join RDB$RELATIONS r on r.RDB$RELATION_NAME = f.RDB$RELATION_NAME "
        "where f.RDB$FIELD_NAME = 'PASSPORT_ID' and r.RDB$VIEW_BLR is null and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"));
    QStringList counts;
    for (const QString& t : tables)
        counts << QStringLiteral("(select count(*) from %1 where PASSPORT_ID = %2)").arg(t).arg(passport);
    const int n = value(QStringLiteral("select %1 from rdb$database").arg(counts.join(u'+'))).toInt();
    Data->SelectTran->commit();
    return n;
}

} // namespace

int run(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    SchemaId = 1;
    PresentYear = 2013;

    // The passport: a new one of a culture organisation, opened once so that its
    // sections hold their rows.
    OrgId = value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 4)").arg(OrgId));
    int passport = 0;
    {
        auto editor = CreateForm<TPassportEditForm>();
        editor->SetId(-1);
        passport = editor->PassportEditFrame->PassportRowId();
    }
    const int rows = value(QStringLiteral("select (select count(*) from S1 where PASSPORT_ID = %1) + "
                                          "(select count(*) from S5 where PASSPORT_ID = %1) + "
                                          "(select count(*) from S16_CULT where PASSPORT_ID = %1) from rdb$database")
                               .arg(passport))
                         .toInt();

    // The floor's client attaches after the passport is made: the program keeps
    // its own attachment.
    CopyFloor floor(program.dbPath, passport);
    std::vector<double> opening, copying, deleting, copyFloor, deleteFloor;
    const int sourceRows = rowsOf(passport);
    int tabs = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto editor = CreateForm<TPassportEditForm>();
        editor->SetId(passport);
        opening.push_back(elapsedMs(timer));
        tabs = editor->PassportEditFrame->PassportSectionPageControl->count();

        timer.restart();
        editor->CloneActionExecute();
        editor.reset();
        copying.push_back(elapsedMs(timer));

        const int copy = value(QStringLiteral("select max(PASSPORT_ID) from PASSPORTS")).toInt();
        const int copied = rowsOf(copy);
        timer.restart();
        DeletePassport(copy);
        deleting.push_back(elapsedMs(timer));
        bench::check(rowsOf(copy) == 0, QStringLiteral("the program deleted its copy"));

        timer.restart();
        const int floorCopy = floor.copy(passport);
        copyFloor.push_back(elapsedMs(timer));
        bench::checkSame(QStringLiteral("rows of the copy"), copied, rowsOf(floorCopy));
        timer.restart();
        floor.remove(floorCopy);
        deleteFloor.push_back(elapsedMs(timer));
        bench::check(rowsOf(floorCopy) == 0, QStringLiteral("the floor deleted its copy"));
    }
    bench::check(sourceRows > 1, QStringLiteral("the passport has section rows to copy"));
    const Figures a = summarize(opening), b = summarize(copying), c = summarize(deleting);
    std::printf("Culture passport: %d tabs, %d rows in sections 1, 5 and 16, %d rounds\n", tabs, rows, kRounds);
    std::printf("  opening in a hidden editor      : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    bench::printBeside("copy to the next year", b, summarize(copyFloor));
    bench::printBeside("deleting the copy (hidden editor)", c, summarize(deleteFloor));
    return bench::exitStatus();
}

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}
