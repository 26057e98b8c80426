#include "S0FrameUnit.h"

#include "PassportXml.h"

#include "core/appUtil.h"
#include "organisations/OrgExchangeXml.h"

#include <QPair>

QPair<int, int> TitleAttrVersions(int socSystemId)
{
    static const QPair<int, int> ids[7] = {{7088, 7080}, {6942, 6928}, {7154, 7146}, {7012, 7004},
                                           {7206, 7198}, {7258, 7250}, {41501, 41493}};
    if (socSystemId < 1 || socSystemId > 7)
        return {0, 0};
    return ids[socSystemId - 1];
}

TS0Frame::TS0Frame(QWidget* parent)
    : TBaseFrame(parent)
{
    Query->setSQL(QStringLiteral("select p.PASSPORT_ID, p.PRESENT_YEAR, p.REG_PASP_HOLDER_ID, p.ORG_ID, p.SCHEMA_ID, "
                                 "p.PRESENT_DATE, o.SOC_SYSTEM_ID "
                                 "from PASSPORTS p left join ORG o on o.ORG_ID = p.ORG_ID where p.PASSPORT_ID = :ID"));

    OrgUpdTran = new db::Transaction(Query->database(), {}, this);
    OrgUpdTran->setObjectName(QStringLiteral("OrgUpdTran"));
    OrgUpdSQL = new db::UpdateSql(this);
    OrgUpdSQL->setObjectName(QStringLiteral("OrgUpdSQL"));
    OrgUpdSQL->setTransaction(OrgUpdTran);
    OrgUpdSQL->modifySQL = QStringLiteral("update ORG set TYPE_ORG_ID = :TYPE_ORG_ID, KIND_ORG_ID = :KIND_ORG_ID "
                                          "where ORG_ID = :OLD_ORG_ID");
    // The card's own read transaction: reopening the title row leaves it open.
    OrgSelTran = new db::Transaction(Query->database(), SelTran->params(), this);
    OrgSelTran->setObjectName(QStringLiteral("OrgSelTran"));
    // Unnamed: Init leaves it alone; Open opens it on the passport's organisation.
    OrgQuery = new db::Dataset(Query->database(), OrgSelTran, this);
    OrgQuery->setSQL(OrgCardSelectSQL());
    OrgQuery->setUpdateObject(OrgUpdSQL);
}

void TS0Frame::Init()
{
    TBaseFrame::Init();
    SetSectionName(QStringLiteral("S0"));
}

void TS0Frame::Open(int id)
{
    const int oldId = Id;
    try {
        Id = id;
        OpenQuery(); // its after-open handler runs Init
        OrgQuery->close();
        OrgQuery->setParam(QStringLiteral("ID"), Query->field(QStringLiteral("ORG_ID")).value());
        OrgQuery->open();
        if (!OrgQuery->isEmpty())
            OrgQuery->edit();
    } catch (...) {
        Id = oldId;
    }
}

void TS0Frame::ExportXml()
{
    if (!PassportNode || !AttrValNode)
        throw AppError(QStringLiteral("The exchange document is not being written"));
    PassportNode->setAttribute(QStringLiteral("PresentDate"),
                               ExchangeDateText(Query->field(QStringLiteral("PRESENT_DATE")).asDate()));
    const db::Field& branch = Query->field(QStringLiteral("SOC_SYSTEM_ID"));
    const auto [holderId, branchId] = TitleAttrVersions(branch.isNull() ? 0 : int(branch.asInteger()));
    if (holderId != 0) {
        const db::Field& holder = Query->field(QStringLiteral("REG_PASP_HOLDER_ID"));
        AddAttrElement(AttrValNode, holder.isNull() ? QString() : QString::number(holder.asInteger()), holderId,
                       QStringLiteral("5"));
        AddAttrElement(AttrValNode, QString::number(branch.asInteger()), branchId, QStringLiteral("5"));
    }
    // The card writes what its row holds, posted or still being edited.
    if (!OrgQuery->active() || OrgQuery->isEmpty())
        throw AppError(QStringLiteral("Организация паспорта не найдена"));
    OrgExportXml(*OrgQuery, PassportNode, AttrValNode);
}

void TS0Frame::SetOrgValue(const QString& field, const QString& value)
{
    if (!OrgQuery->active() || OrgQuery->isEmpty())
        throw AppError(QStringLiteral("Организация паспорта не найдена"));
    OrgQuery->edit();
    OrgQuery->field(field).setAsString(value);
    OrgQuery->post();
    OrgQuery->edit();
}
