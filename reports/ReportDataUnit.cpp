/*
 * Builds one named query per dataset a report template reads, opens them all for one passport and
 * fills the branch's .fods template through report::FodsReport. The constructor assembles each
 * query's SQL with small string helpers that turn stored codes into names. add parents every
 * dataset to the module and keeps them in creation order. SetPassportId opens the passport-keyed
 * queries directly, then reopens ORG and the two addresses with keys read from PASSPORTS and ORG.
 * Build picks the template by the organisation's SOC_SYSTEM_ID; Run wraps Build with a wait window
 * and turns exceptions into a message.
 */
#include "ReportDataUnit.h"

#include "core/DataUnit.h"
#include "core/WaitFormUnit.h"
#include "core/appUtil.h"
#include "organisations/OrgCodes.h"
#include "platform/db/Dataset.h"
#include "platform/report/FodsReport.h"

#include <QApplication>
#include <QFileInfo>


// The start-up factory sets this, and only the destructor of the instance it points to clears it,
// so callers must test it for null.
TReportData* ReportData = nullptr;

namespace {

// A stored value shown as its yes/no name: "Нет" for 0, "Да" for any other
// identifier of TBL_YES_NO, null when none matches.
QString yesNo(const QString& v)
{
    // The identifier is compared as text, so v must be a text-valued expression such as s.POK_VAL:
    // '1' matches the row with ID 1 and gives 'Да'. The casts give both branches one type.
    return QStringLiteral("(select case when y.ID = 0 then cast('Нет' as varchar(3)) else cast('Да' as varchar(3)) end from TBL_YES_NO y "
                          "where cast(y.ID as varchar(20)) = %1)")
        .arg(v);
}

// A stored identifier shown as the dictionary's name.
QString dictName(const QString& table, const QString& v)
{
    // Compared as text like yesNo; the subquery yields null when no dictionary row matches.
    return QStringLiteral("(select d.NAME from %1 d where cast(d.ID as varchar(20)) = %2)").arg(table, v);
}

// POK_VAL decoded for some row numbers: {row numbers, expression}.
using Decoding = QVector<QPair<QStringList, QString>>;

// Rules are tested in order and the first matching row list wins. For example, {{"06","07"}, yes}
// gives "case when s.NUM_ROW in ('06', '07') then <yes> else s.POK_VAL end". Row numbers are
// quoted, so NUM_ROW is compared as text and '7' would not match '07'. Empty rules give the plain
// s.POK_VAL.
QString decoded(const Decoding& rules, const QString& alias = QStringLiteral("s"))
{
    if (rules.isEmpty())
        return alias + QStringLiteral(".POK_VAL");
    QString e = QStringLiteral("case");
    for (const auto& [rows, expr] : rules) {
        QStringList quoted;
        for (const QString& r : rows)
            quoted << QLatin1Char('\'') + r + QLatin1Char('\'');
        e += QStringLiteral(" when %1.NUM_ROW in (%2) then %3").arg(alias, quoted.join(QStringLiteral(", ")), expr);
    }
    return e + QStringLiteral(" else %1.POK_VAL end").arg(alias);
}

// The rows of a passport in a section table, in their order.
QString sectionSql(const QString& columns, const QString& table, const QString& joins = {})
{
    // The passport comes as the :ID parameter bound in OpenAll. joins sit between the alias s and
    // the where clause, so they may refer to s.
    return QStringLiteral("select %1 from %2 s %3 where s.PASSPORT_ID = :ID order by s.ORDR").arg(columns, table, joins);
}

// The common three columns with the value decoded by row number.
QString listSql(const QString& table, const Decoding& rules, bool valueFirst = false)
{
    // valueFirst only moves the decoded value ahead of NUM_ROW; the column names stay the same
    // either way.
    const QString val = decoded(rules) + QStringLiteral(" as POK_VAL");
    return sectionSql(valueFirst ? QStringLiteral("s.POK_NAME, %1, s.NUM_ROW").arg(val)
                                 : QStringLiteral("s.POK_NAME, s.NUM_ROW, %1").arg(val),
                      table);
}

// Zero-padded to two digits to match the quoted row numbers decoded compares with. rowRange(17,
// 25) gives "17" to "25", rowRange(1, 3) gives "01", "02", "03", and from > to gives an empty
// list.
QStringList rowRange(int from, int to)
{
    QStringList r;
    for (int i = from; i <= to; ++i)
        r << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return r;
}

// Land plots or buildings: per object with rows of the passport, its name, its
// indicators in row-number order and one blank row.
QString objectBlocksSql(const QString& section, const QString& objects, const QString& key, const QString& nameColumn,
                        const Decoding& rules)
{
    // x.key = o.key ties each object to its section rows for this passport, so objects without
    // such rows produce no name or blank line.
    const QString hasRows = QStringLiteral("exists (select 1 from %1 x where x.%2 = o.%2 and x.PASSPORT_ID = :ID)").arg(section, key);
    // Three row kinds are sorted by OBJ_ID and then NR. The name line has NR '' and sorts first;
    // the indicators follow by row number; the blank line has NR '99', sorts last and prints an
    // empty NUM_ROW. Land 5 with rows 01 and 02 gives: name, 01, 02, blank. The casts fix the
    // union's column types, and decoded uses alias s, which matches the third branch.
    return QStringLiteral(
               "select b.POK_NAME, case when b.NR = '99' then '' else b.NR end as NUM_ROW, b.POK_VAL from ("
               " select o.%2 as OBJ_ID, cast(' ' as varchar(255)) as POK_NAME, cast('99' as varchar(2)) as NR,"
               " cast(null as varchar(255)) as POK_VAL from %3 o where %4"
               " union all"
               " select o.%2, o.%5, '', null from %3 o where %4"
               " union all"
               " select s.%2, s.POK_NAME, s.NUM_ROW, %6 from %1 s where s.PASSPORT_ID = :ID"
               ") b order by b.OBJ_ID, b.NR")
        .arg(section, key, objects, hasRows, nameColumn, decoded(rules));
}


// Shared by S11FKS and S13EDUX2, which both join TBL_KIND_ORG as k. That join is inner, so rows
// whose KIND_ORG_ID matches no kind are left out.
const QString kFksColumns = QStringLiteral(
    "k.NAME, s.NUM_ROW, s.NUMBER_HOURS, s.NUMBER_MEROP, s.NUMBER_MEST, s.NUMBER_PEOPLE, s.NUMBER_SECTION, "
    "s.NUMBER_VISIT, s.POTOK, s.TIME_VISIT");

} // namespace

// Uses the process-wide Data when data is null; its Db and SelectTran must exist before
// construction, because add binds every dataset to them here. The names passed to add are the
// dataset names the templates look up.
TReportData::TReportData(TData* data, QObject* parent)
    : QObject(parent)
    , TemplateDir(ProgramDir() + QStringLiteral("/TemplateReports/"))
    , data_(data ? data : Data)
{
    setObjectName(QStringLiteral("ReportData"));
    // The yes/no decoding of s.POK_VAL, reused by S1, S8 and the list sections below.
    const QString yes = yesNo(QStringLiteral("s.POK_VAL"));

    // OpenAll reads ORG_ID from this dataset's current row to key ORG. The left join keeps a
    // passport that has no holder.
    add(QStringLiteral("PASSPORTS"),
        QStringLiteral("select p.ORG_ID, p.PASSPORT_ID, p.PRESENT_DATE, p.PRESENT_YEAR, p.REG_PASP_HOLDER_ID, "
                       "cast('Юридические лица, их обособленные подразделения, осуществляющие деятельность в системе "
                       "образования социальной сферы Верхнеградской области' as varchar(255)) as SOCSYSTEM_DESCR, "
                       "h.NAME as REG_PASP_HOLDER_NAME "
                       "from PASSPORTS p left join TBL_REG_PASP_HOLDER h on h.ID = p.REG_PASP_HOLDER_ID "
                       "where p.PASSPORT_ID = :ID"));
    // Keyed by ORG_ID rather than the passport: OpenAll binds :ID to PASSPORTS.ORG_ID. Every
    // lookup is a left join, so an organisation with unset references still yields its row with
    // null names. SOC_SYSTEM_ID later chooses the template in Build.
    add(QStringLiteral("ORG"),
        // The codes print as text, never as numbers; INN, KPP and OKPO with their
        // leading zeros as the card shows them.
        QStringLiteral("select o.ORG_ID, o.ORG_NAME, o.SOC_SYSTEM_ID, ss.NAME as SOCSYSTEM_NAME, "
                       "%1 as INN, %2 as KPP, o.J_ADDRESS_ID, "
                       "o.F_ADDRESS_ID, o.OPF_ID, lf.NAME as OPF_NAME, o.OKVED_ID, okv.CODE as OKVED_CODE, "
                       "o.OKFS_ID + 9 as OKFS_CODE, fs.NAME as OKFS_NAME, o.OKATO_ID, cast(oka.CODE as varchar(20)) as OKATO_CODE, "
                       "cast(o.OKTMO_ID as varchar(20)) as OKTMO_CODE, cast('' as varchar(1)) as REGPASPHOLDER, %3 as OKPO_CODE "
                       "from ORG o left join TBL_SOC_SYSTEM ss on ss.ID = o.SOC_SYSTEM_ID "
                       "left join TBL_LEGAL_FORM lf on lf.ID = o.OPF_ID left join TBL_OKVED okv on okv.ID = o.OKVED_ID "
                       "left join TBL_FORM_SOB fs on fs.ID = o.OKFS_ID left join TBL_OKATO oka on oka.ID = o.OKATO_ID "
                       "where o.ORG_ID = :ID")
            .arg(PaddedCodeSql(QStringLiteral("o.INN"), InnLengths), PaddedCodeSql(QStringLiteral("o.KPP"), KppLengths),
                 PaddedCodeSql(QStringLiteral("o.OKPO_CODE"), OkpoLengths)));
    // One SQL text serves both addresses; they differ only by the key OpenAll binds, J_ADDRESS_ID
    // or F_ADDRESS_ID of ORG.
    const QString address = QStringLiteral(
        "select a.ZIP, r.NAME as REGION, m.NAME as SUBREGION, a.TOWN, a.STREET, a.HOUSE from ADDRESS a "
        "left join TBL_REG_RF r on r.ID = a.REGION left join TBL_MUN_AREA m on m.ID = a.SUBREGION where a.ADDRESS_ID = :ID");
    add(QStringLiteral("JADDRESS"), address);
    add(QStringLiteral("FADDRESS"), address);

    // Decoded by POK_VERSION instead of by row number. Version 7376 maps '0' to the rural name,
    // any other non-null value to the urban one, and null stays null.
    add(QStringLiteral("S1"),
        sectionSql(QStringLiteral("s.S1_ID, s.POK_NAME, s.NUM_ROW, case "
                                  "when s.POK_VERSION in (7372, 41701) then %1 "
                                  "when s.POK_VERSION = 7376 then case when s.POK_VAL is null then null when s.POK_VAL = '0' "
                                  "then cast('сельский населенный пункт' as varchar(255)) else cast('городской населенный пункт' as varchar(255)) end "
                                  "when s.POK_VERSION = 7392 then %2 when s.POK_VERSION = 7396 then %3 "
                                  "else s.POK_VAL end as POK_VAL, s.PASSPORT_ID")
                       .arg(yes, dictName(QStringLiteral("TBL_TYPE_ORG"), QStringLiteral("s.POK_VAL")),
                            dictName(QStringLiteral("TBL_KIND_ORG"), QStringLiteral("s.POK_VAL"))),
                   QStringLiteral("S1")));
    // The unit is left-joined, so a row with no or unknown POK_UNIT keeps UNIT_NAME null.
    add(QStringLiteral("S2"), sectionSql(QStringLiteral("s.S2_ID, s.POK_NAME, s.NUM_ROW, u.NAME as UNIT_NAME, s.POK_FACT, s.POK_PLAN"),
                                         QStringLiteral("S2"), QStringLiteral("left join TBL_UNITS u on u.ID = s.POK_UNIT")));
    // Not built with sectionSql because of the extra filter: requiring o.CODE makes the left join
    // act as an inner one, dropping rows whose OKVED is unset or unknown.
    add(QStringLiteral("S3"),
        QStringLiteral("select s.S3_ID, o.NAME as OKVED_NAME, o.CODE as OKVED_CODE, s.NUM_ROW, s.LIC_SN, s.LIC_ORG, "
                       "s.LIC_ENDDATE, s.LIC_BEGDATE from S3 s left join TBL_OKVED o on o.ID = s.OKVED_ID "
                       "where s.PASSPORT_ID = :ID and o.CODE is not null order by s.ORDR"));
    add(QStringLiteral("S5"),
        sectionSql(QStringLiteral("s.ARTICLE_CODE, s.NUM_ROW, s.ORDR, s.PASSPORT_ID, s.POK_NAME, s.PRIB_OTHER, s.POK_VERSION, "
                                  "s.PRIB_PLAT, s.PRIB_PREDPR, s.S5_ID, s.SPEND_ALL, s.SPEND_ALL_FIN_TASK, s.SPEND_BUD_ALL, "
                                  "s.SPEND_RB, s.SPEND_RF, s.SPEND_MUNICIPAL, s.TABLE_VERSION, s.VNEBUD_FOND"),
                   QStringLiteral("S5")));
    add(QStringLiteral("S6"), sectionSql(QStringLiteral("s.POK_NAME, s.NUM_ROW, s.VOLUME_SERVICE_NDS, s.VOLUME_SERVICE_NO_NDS, s.NDS, s.COUNT_CONSUMERS"),
                                         QStringLiteral("S6")));
    // Row 02 shows the title kind and row 01 the title deed; every other row keeps its stored
    // value.
    add(QStringLiteral("S7"),
        objectBlocksSql(QStringLiteral("S7"), QStringLiteral("LANDS"), QStringLiteral("LAND_ID"), QStringLiteral("LAND_NAME"),
                        {{{"02"}, dictName(QStringLiteral("TBL_TITLE_KIND"), QStringLiteral("s.POK_VAL"))},
                         {{"01"}, dictName(QStringLiteral("TBL_TITLE_DEED"), QStringLiteral("s.POK_VAL"))}}));
    add(QStringLiteral("S8"),
        objectBlocksSql(QStringLiteral("S8"), QStringLiteral("BUILDINGS"), QStringLiteral("BUILDING_ID"), QStringLiteral("BUILDING_NAME"),
                        {{{"02"}, dictName(QStringLiteral("TBL_BUILDING_TYPE"), QStringLiteral("s.POK_VAL"))},
                         {{"03"}, dictName(QStringLiteral("TBL_OKOF"), QStringLiteral("s.POK_VAL"))},
                         {{"08"}, dictName(QStringLiteral("TBL_TITLE_KIND"), QStringLiteral("s.POK_VAL"))},
                         {{"07"}, dictName(QStringLiteral("TBL_TITLE_DEED"), QStringLiteral("s.POK_VAL"))},
                         {rowRange(17, 25) << QStringLiteral("28"), yes},
                         {{"26", "27"}, dictName(QStringLiteral("TBL_RESOURCE_KIND"), QStringLiteral("s.POK_VAL"))}}));
    add(QStringLiteral("S9"), sectionSql(QStringLiteral("s.POK_NAME, s.NUM_ROW, s.COST_ALL, s.GR_BAY, s.GR_MOD, s.LESS_KAT, s.LESS_LIK, "
                                                        "s.LESS_PR, s.NAL_COST, s.OSTAT_COST, s.SROK_POLZ, s.UCHET_IZNOS"),
                                         QStringLiteral("S9")));
    // Six datasets, S4EDUX to S4RDM, read tables S4_EDUX to S4_RDM with the same columns.
    for (const QString& b : {QStringLiteral("EDUX"), QStringLiteral("CULT"), QStringLiteral("WELF"), QStringLiteral("HEAL"),
                             QStringLiteral("FKS"), QStringLiteral("RDM")})
        add(QStringLiteral("S4") + b, sectionSql(QStringLiteral("s.POK_NAME, s.NUM_ROW, s.POST_COUNT, s.POST_COUNT_FACT, s.WAGE_FUND"),
                                                 QStringLiteral("S4_") + b));
    add(QStringLiteral("S10_1"), sectionSql(QStringLiteral("s.POK_NAME, s.NUM_ROW, s.POK_VAL_N, s.POK_VAL_S"), QStringLiteral("S10_1")));
    // Unlike the list sections, every row's value here goes through TBL_RESOURCE_KIND.
    add(QStringLiteral("S10_2"),
        sectionSql(QStringLiteral("s.POK_NAME, %1 as POK_VAL, s.NUM_ROW").arg(dictName(QStringLiteral("TBL_RESOURCE_KIND"), QStringLiteral("s.POK_VAL"))),
                   QStringLiteral("S10_2")));
    // Each list section pairs a template dataset name with its table. Empty rules keep POK_VAL as
    // stored, and only S11EDUX, S12EDUX and S12HEAL put the value before the row number.
    add(QStringLiteral("S11EDUX"), listSql(QStringLiteral("S11_EDUX"), {{{"07"}, yes}}, true));
    add(QStringLiteral("S11CULT"), listSql(QStringLiteral("S11_CULT"), {{{"06", "07", "11"}, yes}}));
    add(QStringLiteral("S11WELF"), listSql(QStringLiteral("S11_WELF"), {}));
    add(QStringLiteral("S11HEAL"), listSql(QStringLiteral("S11_HEAL"), {}));
    add(QStringLiteral("S11FKS"), sectionSql(kFksColumns, QStringLiteral("S11_FKS"), QStringLiteral("join TBL_KIND_ORG k on k.ID = s.KIND_ORG_ID")));
    add(QStringLiteral("S11RDM"), listSql(QStringLiteral("S11_RDM"), {{{"04", "18", "19", "20", "21", "22"}, yes}}));
    // For row 03, '0' reads as not operated, any other non-null value as operated, and null stays
    // null.
    add(QStringLiteral("S11TUR"),
        listSql(QStringLiteral("S11_TUR"), {{{"03"}, QStringLiteral("case when s.POK_VAL is null then null when s.POK_VAL = '0' "
                                                                    "then cast('не эксплуатируется' as varchar(255)) else cast('эксплуатируется' as varchar(255)) end")}}));
    add(QStringLiteral("S12EDUX"), listSql(QStringLiteral("S12_EDUX"), {}, true));
    add(QStringLiteral("S12HEAL"), listSql(QStringLiteral("S12_HEAL"), {}, true));
    add(QStringLiteral("S13EDUX"), listSql(QStringLiteral("S13_EDUX_1"), {{{"06", "08"}, yes}}));
    add(QStringLiteral("S13EDUX2"), sectionSql(kFksColumns, QStringLiteral("S13_EDUX_2"), QStringLiteral("join TBL_KIND_ORG k on k.ID = s.KIND_ORG_ID")));
    add(QStringLiteral("S13HEAL"), listSql(QStringLiteral("S13_HEAL"), {}));
    add(QStringLiteral("S14HEAL"), listSql(QStringLiteral("S14_HEAL"), {}));
    add(QStringLiteral("S12WELF"), listSql(QStringLiteral("S12_WELF"), {}));
    add(QStringLiteral("S13TUR"), listSql(QStringLiteral("S13_TUR"), {}));
    add(QStringLiteral("S15CULT"), listSql(QStringLiteral("S15_CULT"), {}));
    add(QStringLiteral("S12CULT"), listSql(QStringLiteral("S12_CULT"), {{{"11"}, yes}}));
    add(QStringLiteral("S12TUR"), listSql(QStringLiteral("S12_TUR"), {{{"07"}, dictName(QStringLiteral("TBL_TARGET_MARKET"), QStringLiteral("s.POK_VAL"))}}));
    add(QStringLiteral("S13CULT"), listSql(QStringLiteral("S13_CULT"), {{{"05"}, yes}}));
    add(QStringLiteral("S14CULT"), listSql(QStringLiteral("S14_CULT"), {{{"05"}, yes}}));
    add(QStringLiteral("S16CULT"), listSql(QStringLiteral("S16_CULT"), {{{"08"}, yes}}));
    // Table S4_UNIVERSAL under the bare name S4. OpenAll binds its :ID as the passport id in text
    // form, while every other passport-keyed dataset gets the integer.
    add(QStringLiteral("S4"),
        sectionSql(QStringLiteral("s.POK_NAME, s.NUM_ROW, s.POST_COUNT, s.POST_COUNT_FACT, s.POST_COUNT_FACT_GOV, s.WAGE_FUND_ALL, "
                                  "s.WAGE_FUND_BUDGET, s.WAGE_FUND_NOT_BUDGET, s.WAGE_FUND_PAY"),
                   QStringLiteral("S4_UNIVERSAL")));
}

TReportData::~TReportData()
{
    // Clears the global only when it points to this instance, so destroying another instance
    // leaves the registered one in place. The datasets are QObject children and go with this
    // object.
    if (ReportData == this)
        ReportData = nullptr;
}

db::Dataset* TReportData::add(const QString& name, const QString& sql)
{
    // The dataset is a child of this object, so the module owns it. queries_ keeps non-owning
    // pointers in creation order, the order OpenAll opens them and Build registers them.
    auto* q = new db::Dataset(data_->Db, data_->SelectTran, this);
    q->setObjectName(name);
    q->setSQL(sql);
    queries_.push_back(q);
    return q;
}

db::Dataset* TReportData::Query(const QString& name) const
{
    // Linear, case-insensitive search; if two datasets shared a name, the first added would win.
    for (db::Dataset* q : queries_)
        if (q->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return q;
    return nullptr;
}

void TReportData::SetPassportId(int id)
{
    // The queries open at once; an id with no passport just leaves the passport-keyed datasets
    // empty.
    passportId_ = id;
    OpenAll();
}

void TReportData::OpenAll()
{
    db::Dataset* passports = Query(QStringLiteral("PASSPORTS"));
    db::Dataset* org = Query(QStringLiteral("ORG"));
    db::Dataset* jaddress = Query(QStringLiteral("JADDRESS"));
    db::Dataset* faddress = Query(QStringLiteral("FADDRESS"));
    // Close, rebind, open: a repeated OpenAll refetches each dataset for the new key.
    auto reopen = [](db::Dataset* q, const QVariant& id) {
        q->close();
        q->setParam(QStringLiteral("ID"), id);
        q->open();
    };
    // The organisation and its addresses take their keys from the rows above them.
    for (db::Dataset* q : queries_)
        if (q != org && q != jaddress && q != faddress)
            reopen(q, q->objectName() == QLatin1String("S4") ? QVariant(QString::number(passportId_)) : QVariant(passportId_));
    // A passport without rows binds a null key, so ORG and both addresses open on a null key
    // rather than keeping the previous passport's rows.
    reopen(org, passports->isEmpty() ? QVariant() : passports->field(QStringLiteral("ORG_ID")).value());
    reopen(jaddress, org->isEmpty() ? QVariant() : org->field(QStringLiteral("J_ADDRESS_ID")).value());
    reopen(faddress, org->isEmpty() ? QVariant() : org->field(QStringLiteral("F_ADDRESS_ID")).value());
}

QString TReportData::TemplateFor(const QVariant& socSystemId) const
{
    // The list position is the mapping: SOC_SYSTEM_ID 1 selects TemplateHEAL.fods, 3 gives
    // codes[2] = "WELF" and TemplateWELF.fods, and 7 gives TemplateTUR.fods.
    static const QStringList codes = {QStringLiteral("HEAL"), QStringLiteral("EDUX"), QStringLiteral("WELF"), QStringLiteral("CULT"),
                                      QStringLiteral("FKS"),  QStringLiteral("RDM"),  QStringLiteral("TUR")};
    if (!socSystemId.isValid() || socSystemId.isNull())
        return {};
    bool ok = false;
    // toLongLong also accepts a numeric string such as "3". Non-numeric input, 0 and anything
    // above 7 all give an empty name, which Build reports as an error.
    const qlonglong id = socSystemId.toLongLong(&ok);
    if (!ok || id < 1 || id > codes.size())
        return {};
    return TemplateDir + QStringLiteral("Template") + codes[int(id - 1)] + QStringLiteral(".fods");
}

void TReportData::Build(int passportId, const QString& fodsPath)
{
    // Changes PassportId and reopens every query before the template is chosen.
    SetPassportId(passportId);
    db::Dataset* org = Query(QStringLiteral("ORG"));
    // An empty ORG leaves the branch null, and the error then says it is not set.
    const QVariant branch = org->isEmpty() ? QVariant() : org->field(QStringLiteral("SOC_SYSTEM_ID")).value();
    const QString templ = TemplateFor(branch);
    if (templ.isEmpty())
        throw AppError(QStringLiteral("Нет шаблона отчета для отрасли \"%1\"")
                           .arg(branch.isNull() || !branch.isValid() ? QStringLiteral("не задана") : branch.toString()));
    // sources is declared before rep, so rep, which holds raw pointers to them, is destroyed
    // first. Each dataset is registered under its object name.
    std::vector<std::unique_ptr<report::DatasetSource>> sources;
    report::FodsReport rep;
    for (db::Dataset* q : queries_) {
        sources.push_back(std::make_unique<report::DatasetSource>(*q));
        rep.setDataSource(q->objectName(), sources.back().get());
    }
    // If run throws, the closing loop below is skipped and the datasets stay open; Run closes them
    // again on every path.
    rep.run(templ, fodsPath);
    // The datasets close when the report is done.
    for (db::Dataset* q : queries_)
        q->close();
}

bool TReportData::Run(int passportId, const QString& fodsPath, QString* error)
{
    // The wait window is shown only under a QApplication, so a non-GUI process builds without it.
    // Events are processed without user input so the window paints without accepting clicks.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        wait_ = std::make_unique<TWaitForm>();
        wait_->show();
        wait_->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QString message;
    // AppError and FillError are caught before std::exception. Only FillError's detail goes to the
    // log; the caller gets the message alone.
    try {
        Build(passportId, fodsPath);
    } catch (const AppError& e) {
        message = e.message();
    } catch (const report::FillError& e) {
        message = e.message();
        if (!e.detail().isEmpty())
            WriteLog(message + QStringLiteral(": ") + e.detail());
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    // Closes the datasets even when Build threw before its own closing loop.
    for (db::Dataset* q : queries_)
        q->close();
    wait_.reset();
    // *error is written only on failure and left untouched on success.
    if (!message.isEmpty() && error)
        *error = message;
    return message.isEmpty();
}
