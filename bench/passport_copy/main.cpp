// Prints, in one run on a copy of the demo database, for a culture passport whose
// sections hold their indicator rows:
//  1. opening it in a hidden passport editor (every tab built and refreshed);
//  2. copying it to the next year (the copy's row and every section's rows);
//  3. deleting the copy through a hidden editor (one transaction).
#include "bench/ProgramBench.h"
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

} // namespace

int main(int argc, char** argv)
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

    std::vector<double> opening, copying, deleting;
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
        timer.restart();
        DeletePassport(copy);
        deleting.push_back(elapsedMs(timer));
    }
    const Figures a = summarize(opening), b = summarize(copying), c = summarize(deleting);
    std::printf("Culture passport: %d tabs, %d rows in sections 1, 5 and 16, %d rounds\n", tabs, rows, kRounds);
    std::printf("  opening in a hidden editor      : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("  copy to the next year           : min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  deleting the copy (hidden editor): min %8.1f ms  median %8.1f ms\n", c.min, c.median);
    return 0;
}
