#pragma once
// Shared by the benchmarks: the least and the median of a series of timings, and
// the program's settings pointed at a fresh copy of the template database.
// Each bench defines TESSARO_TEMPLATE_DB and has the source root on its include path.
#include "bench/Checks.h"
#include "core/appUtil.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

struct Figures {
    double min = 0, median = 0;
};

inline Figures summarize(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

// One line: the program's time (min and median) beside its floor's, the ratio of
// the minima and that of the medians.
inline void printBeside(const char* what, const Figures& ours, const Figures& floor)
{
    std::printf("%-52s %9.1f ms (median %9.1f)   floor %9.1f ms (median %9.1f)   ratio %.2f (medians %.2f)\n", what,
                ours.min, ours.median, floor.min, floor.median, floor.min > 0 ? ours.min / floor.min : 0.0,
                floor.median > 0 ? ours.median / floor.median : 0.0);
}

// Copies the template database into the folder as "Data.fdb" and points the
// settings at it (local mode), with the log and an empty dictionary data file
// beside it. The copy's path; empty, with nothing set, when the copy failed.
inline QString useTemplateCopy(const QTemporaryDir& dir)
{
    const QString dbPath = dir.filePath(QStringLiteral("Data.fdb"));
    if (!QFile::copy(QStringLiteral(TESSARO_TEMPLATE_DB), dbPath))
        return {};
    Server.clear();
    DbFile = dbPath;
    DbAdminPass = QStringLiteral("masterkey");
    LogFile = dir.filePath(QStringLiteral("bench.log"));
    LoadDictDataFile = dir.filePath(QStringLiteral("DictPack.xml"));
    if (QFile f(LoadDictDataFile); f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write("<P schemaVersion=\"2013.1\"><Dicts/></P>");
    return dbPath;
}

// The statement that makes count passports of the organisation, each with every
// row of sections 5 and 4 holding a few values (spending and staff benches).
inline QString sectionsFourAndFiveFill(int count, int org)
{
    return QStringLiteral(
               "execute block as declare i integer = 0; declare pid bigint; begin "
               "while (i < %1) do begin "
               "  pid = gen_id(GEN_PASSPORTS_ID, 1); "
               "  insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (:pid, %2, 2013, 1); "
               "  insert into S5 (S5_ID, POK_NAME, NUM_ROW, PASSPORT_ID, FIXED, ORDR, POK_VERSION, TABLE_VERSION, SPEND_RF, PRIB_PLAT) "
               "    select gen_id(GEN_S5_ID, 1), p.NAME, p.STR_NUM, :pid, p.TITLE, p.\"ORDER\", p.\"VERSION\", p.TABLE_VER, 1.5, 0.5 "
               "    from TBL_POK p where p.TABLE_VER = 8702; "
               "  insert into S4_UNIVERSAL (S4_UNIVERSAL_ID, POK_NAME, NUM_ROW, PASSPORT_ID, FIXED, ORDR, POK_VERSION, TABLE_VERSION, "
               "    POST_COUNT, WAGE_FUND_ALL) "
               "    select gen_id(GEN_S4_UNIVERSAL_ID, 1), p.NAME, p.STR_NUM, :pid, p.TITLE, p.\"ORDER\", p.\"VERSION\", p.TABLE_VER, 1, 10.25 "
               "    from TBL_POK p where p.TABLE_VER = 8102; "
               "  i = i + 1; "
               "end end")
        .arg(count)
        .arg(org);
}

} // namespace bench
