/*
 * Exports an organisation into the passport exchange file from one table: kRows lists the 21
 * attributes in writing order, each with its source field, whether it comes from an address row,
 * its type code and one attribute id per branch. OrgAttrVersions reads one column of that table.
 * OrgExportXml walks the same rows: ORG fields come from the caller's dataset, and address fields
 * come from one ADDRESS query that first holds the legal address and from row 10 on holds the
 * actual one. Rows 4–9 therefore belong to the legal address, rows 10–15 to the actual address,
 * and rows 0–3 and 16–20 to ORG.
 */
#include "OrgExchangeXml.h"

#include "OrgEditFrameUnit.h"

#include "platform/db/Dataset.h"
#include "platform/xml/XmlDocument.h"

namespace {

// The rows in writing order: the source, then the value kind.
struct AttrRow {
    // Rows with the same field name, such as the two ZIP rows, differ only by position: which
    // address they read depends on where they sit in the table.
    const char* field;  // a field of ORG, or of the address row for the address rows
    bool address;
    // The type is written to the TYPE element; only "Z" is resolved per branch when exporting.
    const char* type;   // "Z": the postal code, "1" in branch 1 and "4" in the others
    // Indexed by branch − 1; for example, the INN row in branch 3 uses ids[2], which is 7116.
    int ids[7];         // branches 1 to 7
};

// clang-format off
const AttrRow kRows[21] = {
    {"ORG_NAME",  false, "4", {7046, 6816, 7112, 6958, 7164, 7216, 41459}},
    {"OPF_ID",    false, "5", {7048, 6832, 7114, 6960, 7166, 7218, 41461}},
    {"INN",       false, "4", {7050, 6834, 7116, 6962, 7168, 7220, 41463}},
    {"KPP",       false, "4", {7052, 6836, 7118, 6964, 7170, 7222, 41465}},
    {"ZIP",       true,  "Z", {7054, 6846, 7120, 6966, 7172, 7224, 41467}},
    {"REGION",    true,  "5", {7056, 6848, 7122, 6968, 7174, 7226, 41469}},
    {"SUBREGION", true,  "5", {7058, 6866, 7124, 6970, 7176, 7228, 41471}},
    {"TOWN",      true,  "4", {7060, 6868, 7126, 6972, 7178, 7230, 41473}},
    {"STREET",    true,  "4", {7062, 6906, 7128, 6986, 7180, 7232, 41475}},
    {"HOUSE",     true,  "4", {7064, 6904, 7130, 6988, 7182, 7234, 41477}},
    {"ZIP",       true,  "Z", {7066, 6870, 7132, 6990, 7184, 7236, 41479}},
    {"REGION",    true,  "5", {7068, 6872, 7134, 6992, 7186, 7238, 41481}},
    {"SUBREGION", true,  "5", {7070, 6874, 7136, 6994, 7188, 7240, 41483}},
    {"TOWN",      true,  "4", {7072, 6876, 7138, 6996, 7190, 7242, 41485}},
    {"STREET",    true,  "4", {7074, 6908, 7140, 6998, 7192, 7244, 41487}},
    {"HOUSE",     true,  "4", {7076, 6910, 7142, 7000, 7194, 7246, 41489}},
    {"OKVED_ID",  false, "5", {7078, 6912, 7144, 7002, 7196, 7248, 41491}},
    {"OKFS_ID",   false, "5", {7082, 6930, 7148, 7006, 7200, 7252, 41495}},
    {"OKATO_ID",  false, "5", {7084, 6938, 7150, 7008, 7202, 7254, 41497}},
    {"OKTMO_ID",  false, "5", {7086, 6940, 7152, 7010, 7204, 7256, 41499}},
    {"OKPO_CODE", false, "5", {7090, 6944, 7156, 7014, 7208, 7260, 41503}},
};
// clang-format on

QString textOf(const db::Field& field)
{
    // A null field gives empty text, so its ATTR is still written, just with an empty VAL.
    if (field.isNull())
        return {};
    // Integer columns are written as plain decimal digits through asInteger; every other type uses
    // the field's own string form.
    switch (field.type()) {
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
        return QString::number(field.asInteger());
    default:
        return field.asString();
    }
}

// One ATTR element with three children in a fixed order: VAL, then VERSION holding the attribute
// id, then TYPE.
void addAttr(xml::Node* parent, const QString& val, int version, const QString& type)
{
    xml::Node* node = parent->addElement(QStringLiteral("ATTR"));
    node->addElement(QStringLiteral("VAL"))->setText(val);
    node->addElement(QStringLiteral("VERSION"))->setText(QString::number(version));
    node->addElement(QStringLiteral("TYPE"))->setText(type);
}

} // namespace

QString OrgCardSelectSQL()
{
    return TOrgEditFrame::QuerySql;
}

QList<int> OrgAttrVersions(int socSystemId)
{
    // The result has all 21 ids or none at all.
    QList<int> ids;
    if (socSystemId < 1 || socSystemId > 7)
        return ids;
    // For branch 5, this collects ids[4] from each row in table order, starting 7164, 7166, 7168…
    for (const AttrRow& row : kRows)
        ids << row.ids[socSystemId - 1];
    return ids;
}

void OrgExportXml(const db::Dataset& org, xml::Node* passportNode, xml::Node* attrValNode)
{
    // SocSystemId is set even when the branch is null (empty text) or outside 1 to 7; in those
    // cases no ATTR elements follow.
    const db::Field& branchField = org.field(QStringLiteral("SOC_SYSTEM_ID"));
    passportNode->setAttribute(QStringLiteral("SocSystemId"), textOf(branchField));

    // A query of its own on org's database and transaction, so the addresses are read in the same
    // transaction view as the ORG row.
    db::Dataset address(org.database(), org.transaction());
    address.setSQL(QStringLiteral("Select * from ADDRESS where ADDRESS_ID=:ID"));
    // Closing first lets the parameter be rebound and the query reopened on the other address id.
    const auto openAddress = [&](const char* keyField) {
        address.close();
        address.setParam(QStringLiteral("ID"), org.field(QLatin1String(keyField)).value());
        address.open();
    };
    openAddress("J_ADDRESS_ID");

    // A null branch becomes 0, which fails the range check and skips every ATTR.
    const int branch = branchField.isNull() ? 0 : int(branchField.asInteger());
    if (branch >= 1 && branch <= 7) {
        for (int i = 0; i < 21; ++i) {
            const AttrRow& row = kRows[i];
            // Row 10 is the first actual-address row. Reopening here leaves the remaining ORG rows
            // (16–20) unaffected, because they read from org.
            if (i == 10)
                openAddress("F_ADDRESS_ID");
            // An address that yields no row, for example because its id is null, skips only its
            // own six rows; the other address and the ORG rows are still written.
            if (row.address && address.isEmpty())
                continue;
            const db::Dataset& source = row.address ? address : org;
            QString type = QLatin1String(row.type);
            if (type == QLatin1String("Z"))
                type = branch == 1 ? QStringLiteral("1") : QStringLiteral("4");
            addAttr(attrValNode, textOf(source.field(QLatin1String(row.field))), row.ids[branch - 1], type);
        }
    }
    address.close();
}
