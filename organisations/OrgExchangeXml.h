#pragma once
// The organisation card's part of the passport exchange file: the root
// attribute SocSystemId and the organisation's attributes as ATTR elements,
// each identified by an attribute id that differs by branch.
#include <QList>
#include <QString>

namespace db {
class Dataset;
}
namespace xml {
class Node;
}

// The card's statement over one ORG row (parameter ID): every column, with INN,
// KPP and OKPO_CODE as text padded with leading zeros (a 10-digit INN followed by
// two blanks, to fill the 12-position mask).
QString OrgCardSelectSQL();

// The 21 attribute ids of a branch (1 to 7) in writing order; empty for any
// other branch.
QList<int> OrgAttrVersions(int socSystemId);

// Writes the organisation's part: SocSystemId on passportNode, then for a
// branch of 1 to 7 its ATTR elements under attrValNode (the legal address's six
// only when it exists, the actual address's likewise). org is positioned on the
// ORG row (read with OrgCardSelectSQL); the addresses are read with a query of
// its own on org's database and transaction. Nothing is caught.
void OrgExportXml(const db::Dataset& org, xml::Node* passportNode, xml::Node* attrValNode);
