// Prints, in one run on a copy of the demo database:
//  1. opening a new passport of the culture branch (the branch with the most
//     sections) as the passport editor does: every section frame of its tabs
//     created, opened on the passport (each indicator row inserted and posted,
//     each section's rows committed) and refreshed; building the frames and
//     freeing them afterwards (closing the passport) are printed apart;
//  2. inserting the same rows with one SQL script in one transaction.
#include "bench/ProgramBench.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "platform/db/Dataset.h"
#include "platform/db/Script.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;
using bench::value;

constexpr int kRounds = 7;
constexpr int kBranch = 4; // culture

const QStringList kFrames = {"TS1Frame",       "TS2Frame",       "TS3Frame",       "TS4_UNIVERSALFrame", "TS5Frame",
                             "TS6Frame",       "TS7Frame",       "TS8Frame",       "TS9Frame",           "TS10_1Frame",
                             "TS10_2Frame",    "TS11_CULTFrame", "TS12_CULTFrame", "TS13_CULTFrame",     "TS14_CULTFrame",
                             "TS15_CULTFrame", "TS16_CULTFrame"};

int newPassport()
{
    const int org = value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    const int id = value(QStringLiteral("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database")).toInt();
    db::ScopedTransaction t(Data->Db);
    db::Dataset q(Data->Db, t.get());
    q.setSQL(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (:ORG, 'Bench', 1, :BRANCH)"));
    q.setParam(QStringLiteral("ORG"), org);
    q.setParam(QStringLiteral("BRANCH"), kBranch);
    q.execSQL();
    q.setSQL(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (:ID, :ORG, 2013, 1)"));
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("ORG"), org);
    q.execSQL();
    t.commit();
    return id;
}

// The passport opened as the editor opens it, into frames the caller frees
// afterwards (closing the passport, timed apart).
// widgetsMs: the part spent building the frames (their widgets, before any
// statement runs), which the script does not do.
int openPassport(int passport, QWidget& host, std::vector<std::unique_ptr<TBaseFrame>>& frames, double* widgetsMs)
{
    int rows = 0;
    QElapsedTimer building;
    *widgetsMs = 0;
    for (const QString& cls : kFrames) {
        building.start();
        frames.emplace_back(CreateSectionFrame(cls, &host));
        *widgetsMs += building.nsecsElapsed() / 1e6;
        frames.back()->Open(passport);
    }
    for (auto& f : frames) {
        auto* grid = static_cast<TFRGridBaseFrame*>(f.get());
        grid->RefreshActionExecute();
        rows += grid->Query->recordCount();
    }
    return rows;
}

QString literal(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return v.toString();
}

// One insert statement per row of the passport in every section table; the
// script of each section apart in sections.
QString scriptOf(int source, int target, int* rows, QStringList* sections)
{
    QString script;
    *rows = 0;
    sections->clear();
    QWidget host;
    for (const QString& cls : kFrames) {
        std::unique_ptr<TBaseFrame> f(CreateSectionFrame(cls, &host));
        const QString table = f->GetSectionName();
        db::Dataset q(Data->Db, Data->SelectTran);
        q.setSQL(QStringLiteral("select * from %1 where PASSPORT_ID = :ID").arg(table));
        q.setParam(QStringLiteral("ID"), source);
        q.open();
        sections->append(QString());
        for (q.first(); !q.eof(); q.next()) {
            QStringList columns, values;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QString name = q.field(i).name();
                if (name == table + QStringLiteral("_ID"))
                    continue;
                columns << name;
                values << (name == QLatin1String("PASSPORT_ID") ? QString::number(target) : literal(q.field(i).value()));
            }
            sections->last() += QStringLiteral("insert into %1 (%2) values (%3);\n").arg(table, columns.join(u','), values.join(u','));
            ++*rows;
        }
        q.close();
        script += sections->last();
    }
    return script;
}

// The rows of the passport in the section tables, as stored.
int storedRows(int passport)
{
    int n = 0;
    for (const QString& cls : kFrames)
        n += value(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2")
                       .arg(TFRGridBaseFrame::SectionNameOf(cls))
                       .arg(passport))
                 .toInt();
    return n;
}

// Runs each script in a transaction of its own (committed); the time taken.
double runScripts(const QStringList& scripts)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& script : scripts) {
        if (script.isEmpty())
            continue;
        db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        db::Script runner(Data->Db, &tran);
        runner.setScript(script);
        tran.start();
        runner.execute();
        tran.commit();
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;

    std::vector<double> opening, scripted, perSection, widgets, withoutWidgets, freeing;
    int commits = 0, stored = 0, storedByScript = 0;
    int rows = 0, scriptRows = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int passport = newPassport();
        QElapsedTimer timer;
        timer.start();
        double widgetsMs = 0;
        {
            QWidget host;
            std::vector<std::unique_ptr<TBaseFrame>> frames;
            rows = openPassport(passport, host, frames, &widgetsMs);
            opening.push_back(timer.nsecsElapsed() / 1e6);
            widgets.push_back(widgetsMs);
            withoutWidgets.push_back(opening.back() - widgetsMs);
            timer.restart();
            frames.clear();
        }
        freeing.push_back(timer.nsecsElapsed() / 1e6);
        stored = storedRows(passport);

        QStringList sections;
        const int target = newPassport();
        const QString script = scriptOf(passport, target, &scriptRows, &sections);
        scripted.push_back(runScripts({script}));
        storedByScript = storedRows(target);
        // The same inserts committed section by section, as the frames commit
        // them: the difference is the cost of the commits.
        scriptOf(passport, newPassport(), &scriptRows, &sections);
        perSection.push_back(runScripts(sections));
        commits = int(sections.size() - sections.count(QString()));
    }
    const Figures a = summarize(opening), b = summarize(scripted), w = summarize(widgets), o = summarize(withoutWidgets),
                  f = summarize(freeing), c = summarize(perSection);
    const double commitsMs = std::max(0.0, c.median - b.median);
    std::printf("New culture passport: %d section frames, %d rows created (%d rows in the script), %d rounds\n",
                int(kFrames.size()), rows, scriptRows, kRounds);
    std::printf("  opening with the section frames : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("    of which building the frames  : min %8.1f ms  median %8.1f ms  (widgets, no statement)\n", w.min,
                w.median);
    std::printf("    the rest (queries, rows, grid): min %8.1f ms  median %8.1f ms\n", o.min, o.median);
    std::printf("  closing: freeing the frames     : min %8.1f ms  median %8.1f ms  (apart, after the opening)\n", f.min,
                f.median);
    std::printf("  one script in one transaction   : min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  ratio (median)                  : %.1f x\n", b.median > 0 ? a.median / b.median : 0.0);
    std::printf("  ratio without building frames   : %.1f x\n", b.median > 0 ? o.median / b.median : 0.0);
    std::printf("  the script in %2d transactions   : min %8.1f ms  median %8.1f ms  (one per section, as the frames commit)\n",
                commits, c.min, c.median);
    std::printf("    so committing each section    : %8.1f ms  (median difference, apart)\n", commitsMs);
    std::printf("  ratio without frames or commits : %.1f x\n",
                b.median > 0 ? std::max(0.0, o.median - commitsMs) / b.median : 0.0);
    std::printf("  rows stored: %d by the frames, %d by the script\n", stored, storedByScript);
    // The work that was timed: the frames made and stored every row, and the script the same number.
    if (rows == 0 || stored != rows || storedByScript != rows || scriptRows != rows) {
        std::fprintf(stderr, "FAILED: the frames or the script stored fewer rows than they should\n");
        return 1;
    }
    return 0;
}
