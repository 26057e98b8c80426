#pragma once
// The organisation card: the one editor of an ORG row. It shows the branch, type
// and kind, name, legal form, taxpayer and registration numbers, the legal and
// actual addresses and six classifier codes with the name of each; colours the
// empty required fields; keeps the type and kind lists in step with the record's
// branch and type; opens the address editor and the classifier pickers.
//
// Hosts: the organisation window and the passport's title section. The title
// section re-binds six events: assign the On... hooks below (the card's own
// handlers are there by default and stay callable by name).
#include "core/BaseFrameUnit.h"

#include <QColor>
#include <QHash>
#include <functional>

class QLabel;

namespace ui {
class DbEdit;
class DbLookupCombo;
}

class TOrgEditFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TOrgEditFrame(QWidget* parent = nullptr);

    // Lists, each on the data module's read transaction.
    db::Dataset* SocSystemQuery;
    db::Dataset* TypeOrgQuery;  // types of the branch :ID
    db::Dataset* KindOrgQuery;  // kinds of the type :ID
    db::Dataset* OPFQuery;
    db::Dataset* OKVEDQuery;
    db::Dataset* OKFSQuery;
    db::Dataset* OKTMOQuery;    // every territory, in the territory order
    db::Dataset* OKTMOFrQuery;  // the places of location a card may name
    db::Dataset* OKPOQuery;
    db::Dataset* AddressQuery;  // the record's two addresses (:J_ID, :F_ID)

    // Controls, in tab order.
    ui::DbLookupCombo* SocSystemLookup;
    ui::DbLookupCombo* TypeOrgLookup;
    ui::DbLookupCombo* KindOrgLookup;
    ui::DbEdit* NameEdit;
    ui::DbLookupCombo* OPFLookup;
    ui::DbEdit* INNEdit;
    ui::DbEdit* KPPEdit;
    ui::DbEdit* JAddressEdit;   // read-only: new, edit, delete buttons
    ui::DbEdit* FAddressEdit;
    ui::DbLookupCombo* OKVEDEdit;
    ui::DbLookupCombo* SocSystemEdit; // read-only: the branch's name
    ui::DbLookupCombo* OKFSEdit;
    ui::DbLookupCombo* OKATOEdit;
    ui::DbLookupCombo* OKTMOEdit;
    ui::DbEdit* OKPOEdit;
    // Name boxes under the six codes.
    QLabel *StaticText30, *StaticText31, *StaticText32, *StaticText33, *StaticText34, *StaticText35;

    static const QString QuerySql;
    static const QColor MenuBarColor, MenuColor;

    // --- virtual operations ---------------------------------------------------
    void CloneData(int newPassportId) override; // nothing: a copied passport keeps its organisation
    // SCHEMA_ID := SchemaId for an existing record (a failure is ignored); then the
    // framework's save.
    void SaveData() override;
    // The framework's switch; the address edits and the branch name stay
    // read-only, the owner stays locked for forms 3, 6 and 7, and the address and
    // picker buttons do nothing while read-only.
    void SetReadOnly(bool value) override;
    // The completeness rules (OrgChecks.h) on the record as the card shows it.
    bool IsValid() override;
    void GetCheckMessages(QString& text) override;
    QStringList CheckLines();

    // Paints each of the required edits in RequiredColor when its value is missing,
    // else in the window colour. A type or kind that the record holds but its list
    // lacks shows empty and counts as missing; the kind only when the type has kinds.
    void MarkRequiredFields();
    // Everything that follows the record shown, from its row and not from what
    // the controls show (a hidden editor's controls need not follow its
    // datasets): the type and kind lists, the owner lock, the names of the
    // codes and the colours. Runs after every opening and after a change of
    // any field these depend on, also when no control reports it.
    void ApplyRecordRules();

    // --- handlers ---------------------------------------------------------------
    void SocSystemLookupChange();
    void SocSystemLookupExit();
    void TypeOrgLookupChange();
    void TypeOrgLookupExit();
    void KindOrgLookupChange();
    void KindOrgLookupExit();
    void NameEditExit();
    void OPFLookupExit();
    void INNEditEnter();
    void INNEditExit();
    bool INNEditUpdateData(QString& text);
    bool KPPEditUpdateData(QString& text);
    void OKVEDEditChange();
    void SocSystemEditChange();
    void OKFSEditChange();
    void OKFSEditExit();
    bool OKFSEditUpdateData(QVariant& key);
    void OKATOEditChange();
    void OKATOEditExit();
    bool OKATOEditUpdateData(QVariant& key);
    void OKTMOEditChange();
    bool OKTMOEditUpdateData(QVariant& key);
    void OKPOEditChange();
    // The code boxes as wide as their longest values.
    void FitCodeWidths();
    // Digits only and no more than the number column takes; otherwise a message
    // and the focus stays.
    bool OKPOEditUpdateData(QString& text);
    void JAddressEditEditButtons0Click();
    void JAddressEditEditButtons1Click();
    void JAddressEditEditButtons2Click();
    void FAddressEditEditButtons0Click();
    void FAddressEditEditButtons1Click();
    void FAddressEditEditButtons2Click();
    void OKATOEditEditButtons0Click();
    void OKVEDEditEditButtons0Click();
    void OKTMOEditEditButtons0Click();

    // The six events the title section re-binds.
    std::function<void()> OnTypeOrgLookupChange, OnKindOrgLookupChange, OnOKATOEditChange, OnOKTMOEditChange;
    std::function<bool(QVariant&)> OnOKATOEditUpdateData, OnOKTMOEditUpdateData;

    // The NAME of a list's row with the id; empty when none (never throws).
    static QString NameOf(db::Dataset* list, const QVariant& id);

protected:
    void QueryAfterOpen() override;
    // Framework's check, the colouring, and a blank INN or KPP made null.
    void QueryBeforePost() override;

private:
    // Warnings of the owner and place checks are shown only while the card is on screen.
    bool Showing() const;
    void Warn(const QString& text, QWidget* focusBack);
    enum class AddressButton { New, Edit, Delete };
    void AddressButtonClick(const QString& field, AddressButton button);
    // AddressQuery reopened on the record's two address ids, the edits' texts shown.
    void ShowAddresses();
    void ApplyOwnerLock();
    // The name boxes under the codes, from the row.
    void ShowCodeNames();
    // Field change hooks that run the rules of the controls' change events.
    void HookRowRules();
    bool rowRulesHooked_ = false;
    void PickInto(ui::DbLookupCombo* edit, QWidget* picker);
    // A stored number longer than its edit's mask (an imported 13-digit INN, a
    // 10-digit KPP) is shown whole: the mask grows to its length while that record
    // is shown, and the host's mask comes back for one that fits.
    void FitMaskToValue(ui::DbEdit* edit);
    QHash<ui::DbEdit*, QString> hostMasks_;
    bool readOnly_ = false;
};
