// Prints, in one run on a copy of the template database, for a new sport passport
// whose section 2 gets 98 added rows (numbers 02 to 99, all that fit) and whose
// section 11 gets 99 facilities (numbers 00 to 98), each with values:
//  1. adding the rows through the frames' Add command (each row committed and the
//     grid reopened, as the user's Insert does) and the values posted;
//  2. the save of both sections (the totals six times, commit, reopening);
//  3. the export of both sections into the exchange document (a fresh id per added
//     row, a cell per row and column);
//  4. the floor: the same rows with their values and the facility totals written by
//     one script in one transaction;
// and the ratios of 2 and of 1 + 2 + 3 to 4.
#include "bench/ProgramBench.h"
#include "core/appUtil.h"
#include "passport/PassportXml.h"
#include "passport/SectionTotals.h"
#include "passport/sections/S11FKSFrameUnit.h"
#include "passport/sections/S2FrameUnit.h"
#include "platform/xml/XmlDocument.h"

#include <cstdio>
#include <vector>

namespace {

using bench::elapsedMs;
using bench::Figures;
using bench::summarize;

constexpr int kRounds = 3;
constexpr int kS2Rows = 98;
constexpr int kFacilities = 99;

int newPassport(int org)
{
    const int id = bench::value(QStringLiteral("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) "
                                              "values (%1, %2, 2013, 1)").arg(id).arg(org));
    return id;
}

// The same rows by one script in one transaction: the indicator rows, the added
// rows with values, then the facility totals.
double script(int passport)
{
    const SectionLayout facility = TS11_FKSFrame::FacilityLayout(TS11_FKSFrame::AddedRowIndicator, TS11_FKSFrame::TotalRowOrdr);
    QString totals;
    for (QString sql : TotalsStatements(QStringLiteral("S11_FKS"), facility.Roles, facility.Totals))
        totals += sql.replace(QStringLiteral(":ID"), QStringLiteral("%1")) + QStringLiteral("; ");
    totals = totals.arg(passport);
    QElapsedTimer t;
    t.start();
    Data->Db->executeImmediate(QStringLiteral(
        "execute block as declare i integer = 0; begin "
        "insert into S2 (S2_ID, POK_NAME, NUM_ROW, PASSPORT_ID, FIXED, ORDR, POK_VERSION, TABLE_VERSION) "
        "  select gen_id(GEN_S2_ID, 1), NAME, STR_NUM, %3, TITLE, \"ORDER\", \"VERSION\", TABLE_VER from TBL_POK "
        "  where TABLE_VER = 7698 and \"VERSION\" <> 7720; "
        "insert into S11_FKS (S11_FKS_ID, NUM_ROW, PASSPORT_ID, FIXED, ORDR, POK_VERSION, TABLE_VERSION, KIND_ORG_ID) "
        "  values (gen_id(GEN_S11_FKS_ID, 1), null, %3, 0, 0, 42736, 14856, 9001); "
        "while (i < %1) do begin "
        "  insert into S2 (S2_ID, POK_NAME, NUM_ROW, PASSPORT_ID, POK_UNIT, POK_PLAN, POK_FACT, FIXED, ORDR, POK_VERSION, TABLE_VERSION) "
        "    values (gen_id(GEN_S2_ID, 1), 'Подразделение', lpad(:i + 2, 2, '0'), %3, 1002, 10.5, 9.5, 0, :i + 2, 7720, 7698); "
        "  i = i + 1; end "
        "i = 0; "
        "while (i < %2) do begin "
        "  insert into S11_FKS (S11_FKS_ID, NUM_ROW, PASSPORT_ID, KIND_ORG_ID, NUMBER_MEST, TIME_VISIT, FIXED, ORDR, POK_VERSION, TABLE_VERSION) "
        "    values (gen_id(GEN_S11_FKS_ID, 1), lpad(:i, 2, '0'), %3, 5001, 10, 1.5, 0, :i + 1, 14880, 14856); "
        "  i = i + 1; end ")
                                   .arg(kS2Rows)
                                   .arg(kFacilities)
                                   .arg(passport)
                               + totals + QStringLiteral("end"));
    return elapsedMs(t);
}

void fillByFrames(TS2Frame& s2, TS11_FKSFrame& fks)
{
    for (int i = 0; i < kS2Rows; ++i) {
        s2.AddActionExecute();
        s2.Query->edit();
        s2.Query->field(QStringLiteral("POK_UNIT")).setValue(1002);
        s2.Query->field(QStringLiteral("POK_PLAN")).setAsString(QStringLiteral("10,5"));
        s2.Query->field(QStringLiteral("POK_FACT")).setAsString(QStringLiteral("9,5"));
        s2.Query->post();
    }
    for (int i = 0; i < kFacilities; ++i) {
        fks.AddActionExecute();
        fks.Query->edit();
        fks.Query->field(QStringLiteral("KIND_ORG_ID")).setValue(5001);
        fks.Query->field(QStringLiteral("NUMBER_MEST")).setAsString(QStringLiteral("10"));
        fks.Query->field(QStringLiteral("TIME_VISIT")).setAsString(QStringLiteral("1,5"));
        fks.Query->post();
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const int org = bench::value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 5)").arg(org));

    std::vector<double> adding, saving, exporting, floor;
    int cells = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int passport = newPassport(org);
        TS2Frame s2;
        TS11_FKSFrame fks;
        QElapsedTimer t;
        t.start();
        s2.Open(passport);
        fks.Open(passport);
        fillByFrames(s2, fks);
        adding.push_back(elapsedMs(t));

        t.restart();
        s2.SaveData();
        fks.SaveData();
        saving.push_back(elapsedMs(t));

        t.restart();
        xml::Document doc;
        PassportXml = &doc;
        PassportNode = doc.resetRoot(QStringLiteral("PASSPORT"));
        AttrValNode = PassportNode->addElement(QStringLiteral("ATTR_VAL"));
        PokValNode = PassportNode->addElement(QStringLiteral("POK_VAL"));
        AdditPokNode = PassportNode->addElement(QStringLiteral("ADDIT_POK"));
        TableExNode = PassportNode->addElement(QStringLiteral("TABLE_EX"));
        for (TFRGridBaseFrame* f : {static_cast<TFRGridBaseFrame*>(&s2), static_cast<TFRGridBaseFrame*>(&fks)}) {
            f->Calculate();
            f->Calculate();
            f->OpenQuery();
            f->ExportXml();
        }
        exporting.push_back(elapsedMs(t));
        cells = int(PokValNode->elements().size());
        PassportXml = nullptr;
        PassportNode = AttrValNode = PokValNode = AdditPokNode = TableExNode = nullptr;

        floor.push_back(script(newPassport(org)));
    }
    const Figures a = summarize(adding), s = summarize(saving), e = summarize(exporting), f = summarize(floor);
    std::printf("Sections 2 (%d added rows) and 11 (%d facilities) of a sport passport, %d rounds, %d cells written\n",
                kS2Rows, kFacilities, kRounds, cells);
    std::printf("  adding the rows by the frames, values posted : min %9.1f ms  median %9.1f ms\n", a.min, a.median);
    std::printf("  save of both sections (6 totals runs each)   : min %9.1f ms  median %9.1f ms\n", s.min, s.median);
    std::printf("  export of both sections (totals twice, cells): min %9.1f ms  median %9.1f ms\n", e.min, e.median);
    std::printf("  floor: the rows and totals by one script     : min %9.1f ms  median %9.1f ms\n", f.min, f.median);
    std::printf("  ratio save / floor (median)                  : %9.1f\n", f.median > 0 ? s.median / f.median : 0.0);
    std::printf("  ratio save + export / floor (median)         : %9.1f\n", f.median > 0 ? (s.median + e.median) / f.median : 0.0);
    std::printf("  ratio add + save + export / floor (median)   : %9.1f\n",
                f.median > 0 ? (a.median + s.median + e.median) / f.median : 0.0);
    return 0;
}
