#pragma once
// The title section of a passport (the first tab of the passport editor). For now
// its place: the section name "S0" and the passport's row, read-only, with the
// organisation's row beside it (a stand-in for the organisation card, which is
// not embedded yet), and its part of the exchange file. The reporting year, the
// register holder and the card's controls come with it later.
#include "core/BaseFrameUnit.h"

class TS0Frame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TS0Frame(QWidget* parent = nullptr);

    // The organisation's ORG row, read with the card's statement in the card's
    // own read transaction, and the transaction its posts are written in (the
    // card's write transaction).
    db::Transaction* OrgSelTran;
    db::Dataset* OrgQuery;
    db::UpdateSql* OrgUpdSQL;
    db::Transaction* OrgUpdTran;

    // Id := the passport, its row is read and the organisation's row opened in
    // edit state; nothing else is put into edit.
    void Open(int id) override;
    void Init() override;
    // PresentDate on the root, the holder's and the branch's ATTR for the
    // branch, then the organisation card's part.
    void ExportXml() override;

    // An imported value for the card (TYPE_ORG_ID, KIND_ORG_ID): stored in the
    // organisation's row, which is posted and put back into edit state.
    void SetOrgValue(const QString& field, const QString& value);
};

// The attribute ids of the register holder and of the branch for a branch
// (1 to 7); {0, 0} for any other.
QPair<int, int> TitleAttrVersions(int socSystemId);
