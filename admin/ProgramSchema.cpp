/*
 * Keeps the program's expected schema as static tables of names with space-separated column lists,
 * and expands them into ProgramRelations and ProgramGenerators. MissingProgramObjects reads every
 * non-system relation's columns and every generator in the given transaction, then holds them
 * against that list. It adds the section tables named by the database's own TBL_RAZDEL, each with
 * the shared columns and a GEN_<table>_ID generator. All names are compared trimmed and
 * upper-cased, so padding or case in the name fields does not matter.
 */
#include "ProgramSchema.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QSet>

namespace {

// Splits on blanks and skips empty parts, so "A  B " gives ["A", "B"]. The trailing blank before
// each joined literal therefore adds no empty name.
QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The section tables the frames and the reports open, with their value columns.
struct SectionTable {
    const char* name;
    const char* values;
};

// Only each section's value columns are listed here. ProgramRelations prepends the shared columns,
// and ProgramGenerators derives one generator per entry.
const SectionTable kSectionTables[] = {
    {"S1", "POK_VAL"},
    {"S2", "POK_UNIT POK_PLAN POK_FACT"},
    {"S3", "LIC_SN LIC_BEGDATE LIC_ENDDATE LIC_ORG OKVED_ID"},
    {"S4_UNIVERSAL", "POST_COUNT POST_COUNT_FACT POST_COUNT_FACT_GOV WAGE_FUND_ALL WAGE_FUND_BUDGET "
                     "WAGE_FUND_NOT_BUDGET WAGE_FUND_PAY"},
    {"S4_HEAL", "POST_COUNT POST_COUNT_FACT WAGE_FUND"},
    {"S4_EDUX", "POST_COUNT POST_COUNT_FACT WAGE_FUND"},
    {"S4_WELF", "POST_COUNT POST_COUNT_FACT WAGE_FUND"},
    {"S4_CULT", "POST_COUNT POST_COUNT_FACT WAGE_FUND"},
    {"S4_FKS", "POST_COUNT POST_COUNT_FACT WAGE_FUND"},
    {"S4_RDM", "POST_COUNT POST_COUNT_FACT WAGE_FUND"},
    {"S5", "ARTICLE_CODE SPEND_ALL SPEND_ALL_FIN_TASK SPEND_BUD_ALL SPEND_RF SPEND_RB SPEND_MUNICIPAL PRIB_PREDPR "
           "PRIB_PLAT VNEBUD_FOND PRIB_OTHER"},
    {"S6", "COUNT_CONSUMERS NDS VOLUME_SERVICE_NDS VOLUME_SERVICE_NO_NDS"},
    {"S7", "LAND_ID POK_VAL"},
    {"S8", "BUILDING_ID POK_VAL"},
    {"S9", "COST_ALL GR_MOD GR_BAY LESS_LIK LESS_KAT LESS_PR NAL_COST OSTAT_COST AMORT_FUND UCHET_IZNOS SROK_POLZ"},
    {"S10_1", "POK_VAL_N POK_VAL_S"},
    {"S10_2", "POK_VAL"},
    {"S11_HEAL", "POK_VAL"},
    {"S11_EDUX", "POK_VAL"},
    {"S11_WELF", "POK_VAL"},
    {"S11_CULT", "POK_VAL"},
    {"S11_FKS", "KIND_ORG_ID NUMBER_MEST POTOK NUMBER_VISIT NUMBER_SECTION NUMBER_PEOPLE NUMBER_MEROP TIME_VISIT "
                "NUMBER_HOURS"},
    {"S11_RDM", "POK_VAL"},
    {"S11_TUR", "POK_VAL"},
    {"S12_HEAL", "POK_VAL"},
    {"S12_EDUX", "POK_VAL"},
    {"S12_WELF", "POK_VAL"},
    {"S12_CULT", "POK_VAL"},
    {"S12_TUR", "POK_VAL"},
    {"S13_HEAL", "POK_VAL"},
    {"S13_EDUX_1", "POK_VAL"},
    {"S13_EDUX_2", "KIND_ORG_ID NUMBER_MEST POTOK NUMBER_VISIT NUMBER_SECTION NUMBER_PEOPLE NUMBER_MEROP TIME_VISIT "
                   "NUMBER_HOURS"},
    {"S13_CULT", "POK_VAL"},
    {"S13_TUR", "POK_VAL"},
    {"S14_HEAL", "POK_VAL"},
    {"S14_CULT", "POK_VAL"},
    {"S15_CULT", "POK_VAL"},
    {"S16_CULT", "POK_VAL"},
};

// The other tables and the views, with the columns the program names.
const SectionTable kOtherRelations[] = {
    {"SCHEMAVERSION", "SCHEMA VERSION"},
    {"ADDRESS", "ADDRESS_ID ZIP REGION SUBREGION TOWN STREET HOUSE ADDRESS_ADDRESS"},
    {"ORG", "ORG_ID ORG_NAME SCHEMA_ID SOC_SYSTEM_ID TYPE_ORG_ID KIND_ORG_ID OPF_ID INN KPP KPP2 OKPO_CODE OKVED_ID "
            "OKFS_ID OKATO_ID OKTMO_ID OKOGU_ID OKOPF_ID MUNICIPAL_ID J_ADDRESS_ID F_ADDRESS_ID ORG_INSDT ORG_UPDDT"},
    {"PASSPORTS", "PASSPORT_ID PASSPORT_UUID ORG_ID PRESENT_YEAR PRESENT_DATE SCHEMA_ID REG_PASP_HOLDER_ID IS_EXPORT "
                  "EXPORT_PATH PASSPORT_INSDT PASSPORT_UPDDT"},
    {"LANDS", "LAND_ID PASSPORT_ID LAND_NAME ORDR"},
    {"BUILDINGS", "BUILDING_ID PASSPORT_ID BUILDING_NAME ORDR"},
    {"TBL_RAZDEL", "RAZDEL_VER NAME_SYS"},
    {"TBL_RAZDEL_TABLES", "TABLE_VERSION RAZDEL_VER"},
    {"TBL_POK", "VERSION TABLE_VER NAME STR_NUM TITLE ORDER"},
    {"TBL_TABLE_COLUMNS", "COLUMN_VER TABLE_VER NAME ORDER"},
    {"TBL_TABLE_CELLS", "CELL_VERSION POK_VERSION COLUMN_VERSION TYPE SPRAV_CODE"},
    {"IMP_TABLE_ATTR", "VERSION TABLE_NAME FIELD_NAME"},
    {"TBL_HELPMSG", "MSG_ID MSG"},
    {"TBL_HELPMSG_COORD", "TABLE_VERSION POK_VERSION COL_NAME MSG_ID"},
    // The dictionaries, with the columns their queries and look-ups read.
    {"TBL_SOC_SYSTEM", "ID NAME"},
    {"TBL_TYPE_ORG", "ID NAME READACCESS BRANCH_ID"},
    {"TBL_KIND_ORG", "ID BRANCH_ID NAME TYPE_ORG_ID"},
    {"TBL_LEGAL_FORM", "ID CODE NAME"},
    {"TBL_FORM_SOB", "ID NAME"},
    {"TBL_OKVED", "ID CODE NAME"},
    {"TBL_OKATO", "ID CODE NAME"},
    {"TBL_OKTMO", "ID NAME OWNER"},
    {"TBL_OKPO", "ID ADDRESS NAME OKATO OKFS OKOPF OKTMO OKVED"},
    {"TBL_OKOF", "ID NAME"},
    {"TBL_REG_PASP_HOLDER", "ID NAME"},
    {"TBL_REG_RF", "ID NAME"},
    {"TBL_MUN_AREA", "ID KEY MAPID NAME"},
    {"TBL_MUNICIPAL_VIEW", "ID NAME"},
    {"TBL_SETTLEMENT", "ID NAME"},
    {"TBL_SETTLEMENT_CHAR", "ID NAME"},
    {"TBL_UNITS", "ID NAME"},
    {"TBL_YES_NO", "ID NAME"},
    {"TBL_TITLE_KIND", "ID NAME"},
    {"TBL_TITLE_DEED", "ID NAME"},
    {"TBL_RESOURCE_KIND", "ID NAME"},
    {"TBL_BUILDING_TYPE", "ID NAME"},
    {"TBL_TARGET_MARKET", "ID NAME"},
    {"TBL_ARTICLE_CODES", "STR_NUM ARTICLE_CODE"},
    {"TBL_TER_VRG_OWN", "ID NAME"},
    // The views of the passports list, the organisation list and the card.
    {"V_PASSPORT", "PASSPORT_ID PASSPORT_UUID PASSPORT_CODE ORG_ID PRESENT_YEAR PRESENT_DATE SCHEMA_ID "
                   "REG_PASP_HOLDER_ID IS_EXPORT EXPORT_PATH PASSPORT_INSDT PASSPORT_UPDDT"},
    {"V_ADDRESS", "ADDRESS_ID ZIP REGION SUBREGION TOWN STREET HOUSE ADDRESS_ADDRESS"},
    {"V_ORG", "ORG_ID ORG_NAME INN KPP OKPO_CODE SCHEMA_ID SOC_SYSTEM_ID TYPE_ORG_ID KIND_ORG_ID OPF_ID OKVED_ID "
              "OKFS_ID OKATO_ID OKTMO_ID MUNICIPAL_ID J_ADDRESS_ID F_ADDRESS_ID J_ADDRESS_ADDRESS F_ADDRESS_ADDRESS "
              "ORG_INSDT ORG_UPDDT"},
    {"V_PASSPORTS_FULL",
     "IS_CHECK PASSPORT_ID PASSPORT_UUID PRESENT_YEAR PRESENT_DATE REG_PASP_HOLDER_ID PASSPORT_INSDT PASSPORT_UPDDT "
     "SCHEMA_ID IS_EXPORT EXPORT_PATH PASSPORT_CODE SOC_SYSTEM_ID TYPE_ORG_ID KIND_ORG_ID MUNICIPAL_ID ORG_ID "
     "ORG_NAME OPF_ID J_ADDRESS_ID F_ADDRESS_ID OKPO_CODE OKVED_ID OKATO_ID OKOGU_ID OKOPF_ID OKFS_ID INN KPP "
     "OKTMO_ID SOC_SYSTEM_NAME TYPE_ORG_NAME KIND_ORG_NAME REG_PASP_HOLDER_NAME OPF_NAME OPF_CODE OKVED_NAME "
     "OKVED_CODE OKATO_NAME OKATO_CODE OKFS_NAME OKTMO_NAME OKTMO_OWNER J_ADDRESS_ADDRESS F_ADDRESS_ADDRESS"},
};

// Collects the first column of every row, trimmed and upper-cased, into a set, so duplicates
// collapse. An error from open propagates to the caller.
QSet<QString> namesOf(db::Connection* c, db::Transaction* t, const QString& sql)
{
    QSet<QString> out;
    db::Dataset q(c, t);
    q.setSQL(sql);
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.insert(q.field(0).asString().trimmed().toUpper());
    q.close();
    return out;
}

} // namespace

// Example: "s6" gives S6_ID, PASSPORT_ID, NUM_ROW, ORDR, FIXED, POK_VERSION, TABLE_VERSION and
// POK_NAME. "S3" gives the same seven with S3_ID, but without POK_NAME.
QStringList SectionSharedColumns(const QString& table)
{
    QStringList columns{table.toUpper() + QStringLiteral("_ID"), QStringLiteral("PASSPORT_ID"), QStringLiteral("NUM_ROW"),
                        QStringLiteral("ORDR"), QStringLiteral("FIXED"), QStringLiteral("POK_VERSION"),
                        QStringLiteral("TABLE_VERSION")};
    // These grids show a looked-up name instead of one of their own.
    static const QStringList noName{QStringLiteral("S3"), QStringLiteral("S11_FKS"), QStringLiteral("S13_EDUX_2")};
    if (!noName.contains(table.toUpper()))
        columns << QStringLiteral("POK_NAME");
    return columns;
}

// Example: " s10 " gives S10_1 and S10_2. Any other name, known or not, comes back upper-cased,
// and a table that does not exist is later reported as missing.
QStringList SectionTablesOf(const QString& nameSys)
{
    const QString name = nameSys.trimmed().toUpper();
    if (name == QLatin1String("S10"))
        return {QStringLiteral("S10_1"), QStringLiteral("S10_2")};
    if (name == QLatin1String("S13_EDUX"))
        return {QStringLiteral("S13_EDUX_1"), QStringLiteral("S13_EDUX_2")};
    return {name};
}

const QList<ProgramRelation>& ProgramRelations()
{
    // Built once, on the first call. A section entry gets the shared columns followed by its
    // values: S1 has seven shared columns, then POK_NAME, then POK_VAL, nine in all.
    static const QList<ProgramRelation> relations = [] {
        QList<ProgramRelation> out;
        for (const SectionTable& s : kSectionTables) {
            const QString name = QString::fromLatin1(s.name);
            out << ProgramRelation{name, SectionSharedColumns(name) + words(s.values)};
        }
        for (const SectionTable& r : kOtherRelations)
            out << ProgramRelation{QString::fromLatin1(r.name), words(r.values)};
        return out;
    }();
    return relations;
}

QStringList ProgramGenerators()
{
    // The fixed generators, followed by GEN_<name>_ID for each section table in kSectionTables,
    // such as GEN_S4_HEAL_ID.
    QStringList generators = words("GEN_ORG_ID GEN_ADDRESS_ID GEN_PASSPORTS_ID GEN_LAND_ID GEN_BULDINGS_ID "
                                   "GEN_TBL_HELPMSG_ID GEN_ADDIT_POK_ID GEN_TABLE_EX_ID");
    for (const SectionTable& s : kSectionTables)
        generators << QStringLiteral("GEN_%1_ID").arg(QLatin1String(s.name));
    return generators;
}

QStringList MissingProgramObjects(db::Connection* c, db::Transaction* t)
{
    // Every column of every user table and view, by relation.
    QHash<QString, QSet<QString>> columns;
    {
        db::Dataset q(c, t);
        q.setSQL(QStringLiteral("select r.RDB$RELATION_NAME, f.RDB$FIELD_NAME from RDB$RELATIONS r "
                                "left join RDB$RELATION_FIELDS f on f.RDB$RELATION_NAME = r.RDB$RELATION_NAME "
                                "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QSet<QString>& of = columns[q.field(0).asString().trimmed().toUpper()];
            // A null field name comes only from the left join's row for a fieldless relation.
            if (!q.field(1).isNull())
                of.insert(q.field(1).asString().trimmed().toUpper());
        }
        q.close();
    }
    const QSet<QString> generators = namesOf(c, t, QStringLiteral("select RDB$GENERATOR_NAME from RDB$GENERATORS"));

    QStringList missing;
    QSet<QString> checked;
    // Each relation is checked once and the first call wins. A section in both the static list and
    // the metadata is therefore checked with its full static column list. A missing relation is
    // reported by its name alone, without its columns; an S6 lacking NDS gives "S6.NDS".
    const auto require = [&](const QString& relation, const QStringList& wanted) {
        if (checked.contains(relation))
            return;
        checked.insert(relation);
        const auto it = columns.constFind(relation);
        if (it == columns.constEnd()) {
            missing << relation;
            return;
        }
        for (const QString& column : wanted)
            if (!it->contains(column))
                missing << relation + QLatin1Char('.') + column;
    };
    for (const ProgramRelation& r : ProgramRelations())
        require(r.name, r.columns);
    QStringList wantedGenerators = ProgramGenerators();

    // The sections the metadata names: each of their tables with the shared
    // columns and its own generator.
    if (columns.value(QStringLiteral("TBL_RAZDEL")).contains(QStringLiteral("NAME_SYS"))) {
        QStringList tables;
        for (const QString& section : namesOf(c, t, QStringLiteral("select NAME_SYS from TBL_RAZDEL")))
            tables << SectionTablesOf(section);
        // Sorting fixes the order of the metadata tables in the result, since the set from namesOf
        // has no order.
        tables.sort();
        for (const QString& table : tables) {
            require(table, SectionSharedColumns(table));
            wantedGenerators << QStringLiteral("GEN_%1_ID").arg(table);
        }
    }
    // Sections named both in the metadata and in kSectionTables add their generator twice. Without
    // this step, a missing GEN_S1_ID would be reported twice.
    wantedGenerators.removeDuplicates();
    for (const QString& generator : wantedGenerators)
        if (!generators.contains(generator))
            missing << generator;
    // Order of the result: the static relations and columns in list order, then the metadata's
    // tables sorted, then the generators.
    return missing;
}
