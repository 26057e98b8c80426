// Prints, in one run on a copy of the demo database holding 100 passports (every
// section's rows created by hidden passport editors, the branches taken in turn):
//  1. a backup through the program's database services beside gbak alone;
//  2. a restore of that backup (replacing the database) beside gbak alone;
// with the ratios. Both use the embedded engine on the same file.
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "core/BaseFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "passport/PassportEditFormUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "platform/db/Dataset.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;
using bench::value;

constexpr int kPassports = 100;
constexpr int kRounds = 3;

// Runs gbak alone; its time in milliseconds, or -1 when it failed.
double gbak(const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("gbak"), args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "gbak failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

double throughServices(const std::function<void(db::Services&)>& action)
{
    QElapsedTimer t;
    t.start();
    db::Services s;
    s.setCredentials(QStringLiteral("SYSDBA"), DbAdminPass);
    int lines = 0;
    s.onOutput = [&](const QString&) { ++lines; };
    s.attach();
    action(s);
    s.detach();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const QString dbPath = program.dbPath;
    QTemporaryDir& tmp = program.tmp;
    {
        SchemaId = 1;
        PresentYear = 2013;
        for (int i = 0; i < kPassports; ++i) {
            OrgId = value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
            Data->Db->executeImmediate(
                QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench %2', 1, %3)")
                    .arg(OrgId)
                    .arg(i)
                    .arg(1 + i % 7));
            auto editor = CreateForm<TPassportEditForm>();
            editor->SetId(-1); // a hidden editor keeps the passport and commits its rows when freed
        }
        std::printf("Database with %d passports, %lld section rows in S1 and S5\n",
                    value(QStringLiteral("select count(*) from PASSPORTS")).toInt(),
                    value(QStringLiteral("select (select count(*) from S1) + (select count(*) from S5) from rdb$database"))
                        .toLongLong());
        program.data.reset(); // the services need the database to themselves
    }

    // What a restored database holds: its passports, read by a client of its own.
    const auto passportsIn = [&] {
        bench::RawClient raw(dbPath, DbAdminPass);
        Firebird::ITransaction* tra = raw.start(true);
        const int n = raw.fetchAll(tra, QStringLiteral("select PASSPORT_ID from PASSPORTS"));
        tra->commit(&raw.status());
        return n;
    };
    const int passports = passportsIn();
    bench::check(passports >= kPassports, QStringLiteral("the database holds the %1 passports made").arg(kPassports));
    const auto fileMade = [](const QString& path) { return QFileInfo(path).size() > 0; };

    const QString fbk = tmp.filePath(QStringLiteral("bench.fbk"));
    const QString gbakFile = tmp.filePath(QStringLiteral("gbak.fbk"));
    const QStringList auth{QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"), DbAdminPass};
    std::vector<double> backup, backupFloor, restore, restoreFloor;
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(fbk);
        QFile::remove(gbakFile);
        backup.push_back(throughServices([&](db::Services& s) { s.backup(dbPath, fbk); }));
        bench::check(fileMade(fbk), QStringLiteral("the services wrote the backup"));
        backupFloor.push_back(gbak(QStringList{QStringLiteral("-b"), QStringLiteral("-v")} + auth + QStringList{dbPath, gbakFile}));
        bench::check(backupFloor.back() >= 0 && fileMade(gbakFile), QStringLiteral("gbak wrote the backup"));
        restore.push_back(throughServices([&](db::Services& s) { s.restore(fbk, dbPath); }));
        bench::checkSame(QStringLiteral("passports after the services' restore"), passportsIn(), passports);
        restoreFloor.push_back(
            gbak(QStringList{QStringLiteral("-c"), QStringLiteral("-rep"), QStringLiteral("-v")} + auth + QStringList{gbakFile, dbPath}));
        bench::check(restoreFloor.back() >= 0, QStringLiteral("gbak restored the backup"));
        bench::checkSame(QStringLiteral("passports after gbak's restore"), passportsIn(), passports);
    }
    const auto line = [](const char* what, const Figures& mine, const Figures& floor) {
        std::printf("  %-8s: services min %8.1f ms  median %8.1f ms | gbak alone min %8.1f ms  median %8.1f ms | ratio %.2f\n",
                    what, mine.min, mine.median, floor.min, floor.median, mine.median / floor.median);
    };
    std::printf("%d rounds, verbose output on both sides\n", kRounds);
    line("backup", summarize(backup), summarize(backupFloor));
    line("restore", summarize(restore), summarize(restoreFloor));
    return bench::exitStatus();
}
