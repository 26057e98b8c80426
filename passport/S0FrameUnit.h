#pragma once
// The title section of a passport (the first tab of the passport editor): the
// reporting year and the register holder of the passport's row, and the
// organisation card embedded below them. The card is opened, checked, saved and
// exported only through this section. From 2013 on the territories that joined
// the city Верхнеград in 2012 may be neither the owner nor the place of an
// organisation.
#include "core/BaseFrameUnit.h"

#include <QVariant>

class QScrollArea;
class QLabel;
class TOrgEditFrame;

namespace ui {
class DbEdit;
class DbLookupCombo;
class DbSpinEdit;
}

class TS0Frame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TS0Frame(QWidget* parent = nullptr);
    ~TS0Frame() override;

    // Both panels lie in ScrollBox, which scrolls where the window is too small
    // to show them whole.
    QScrollArea* ScrollBox;
    QWidget* PassportPanel;
    QWidget* OrgPanel;
    ui::DbSpinEdit* PresentYearEdit; // 2000 to 3000, with up-down buttons
    ui::DbLookupCombo* RegPaspHolderLookup;
    ui::DbEdit* PresentDateEdit;   // hidden
    QLabel* PresentDateLabel;      // hidden
    TOrgEditFrame* OrgEditFrame;   // the organisation card
    db::Dataset* RegHolderQuery;   // the register holders, in the data module's read transaction

    // The card's row and its write transaction (the passport editor's import and
    // rollback reach the card through these).
    db::Dataset* OrgQuery;
    db::Transaction* OrgUpdTran;

    // Id := the passport (-1: a new row); the row in edit (insert) state, the
    // card opened on OrgId and the row's ORG_ID set to the card's id. Any failure
    // restores the old Id without a message.
    void Open(int id) override;
    // The card first, then the passport's row (a database error raised as TSaveError).
    void SaveData() override;
    // PresentDate on the root, the holder's and the branch's ATTR for the
    // branch, then the organisation card's part.
    void ExportXml() override;
    void Init() override;
    bool IsValid() override;
    void GetCheckMessages(QString& text) override;

    // An imported value for the card (TYPE_ORG_ID, KIND_ORG_ID): stored in the
    // card's row, which is posted and put back into edit state.
    void SetOrgValue(const QString& field, const QString& value);

    // --- handlers ---------------------------------------------------------------
    void RegPaspHolderLookupExit();
    // The focus left the section: it saves itself; a failure is shown under "Внимание!".
    void FrameExit();
    void OrgEditFrameTypeOrgLookupChange();
    void OrgEditFrameKindOrgLookupChange();
    void OrgEditFrameOKATOEditChange();
    void OrgEditFrameOKTMOEditChange();
    bool OrgEditFrameOKATOEditUpdateData(QVariant& key);
    bool OrgEditFrameOKTMOEditUpdateData(QVariant& key);

    // The NAME of a territory that joined the city in 2012; empty when the id is
    // not one of them.
    static QString JoinedTerritoryName(const QVariant& id);

protected:
    void QueryAfterOpen() override;
    void QueryBeforePost() override;

private:
    // The year of the row when it is above 2012; 0 otherwise.
    int YearAbove2012() const;
    bool TerritoryRefused(QVariant& key);
    void PaintByField(QWidget* control, const QString& field);
    bool exiting_ = false;
};

// The attribute ids of the register holder and of the branch for a branch
// (1 to 7); {0, 0} for any other.
QPair<int, int> TitleAttrVersions(int socSystemId);
