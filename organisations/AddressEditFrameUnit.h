#pragma once
// The address editor's frame: one ADDRESS row (postal code, region, district,
// settlement, street, house) and its one-line text, which the organisation card
// shows. A new row takes its key from GEN_ADDRESS_ID when it is posted; a saved
// row's key goes to AddressId.
#include "core/BaseFrameUnit.h"

class QLabel;
class QPlainTextEdit;

namespace ui {
class DbEdit;
class DbComboBox;
class DbLookupCombo;
}

namespace db {
class Connection;
class Transaction;
}

// The parts of an address as the address editor shows them: the postal code,
// the region's and the district's names, the settlement, street and house.
struct AddressParts {
    QString Zip, Region, District, Town, Street, House;
};

// The one-line address of the parts: each part followed by "; ", the house by
// one blank (an empty part keeps its separator).
QString AddressOneLineText(const AddressParts& parts);
// What ADDRESS_ADDRESS stores for a one-line text: null when it holds no part.
QVariant AddressStoredText(const QString& oneLine);
// The stored one-line text of the ADDRESS row addressId, built from its stored
// parts as the editor builds it (the region and district by the names the editor
// lists them with; a district only in the region that has districts). Read in tran.
QVariant AddressStoredTextOf(db::Connection* database, db::Transaction* tran, const QVariant& addressId);

class TAddressEditFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TAddressEditFrame(QWidget* parent = nullptr);

    // Components (objectName = the name).
    db::Dataset* RegionQuery;    // regions of the federation: 35, 34, then by id
    db::Dataset* SubRegionQuery; // municipal areas while :id = 1, by the shown name
    ui::DbEdit* ZIPEdit;
    ui::DbLookupCombo* RegionEdit;
    ui::DbLookupCombo* SubRegionEdit;
    ui::DbComboBox* TownEdit;
    ui::DbEdit* StreetEdit;
    ui::DbEdit* HouseEdit;
    QPlainTextEdit* AddressEdit; // the one-line text, read-only

    static const QString QuerySql, RegionSql, SubRegionSql;

    // The framework's save; then AddressId := the key of the stored row. When
    // nothing was stored (nothing typed into a new address) or the save failed,
    // AddressId keeps its value.
    void SaveData() override;

    // The one-line text from the six parts as shown: each part followed by "; ",
    // the house by one blank. Shown in AddressEdit and returned.
    QString BuildAddressText();

    // Handlers.
    void ZIPEditExit() { BuildAddressText(); }
    void RegionEditExit() { BuildAddressText(); }
    void SubRegionEditExit() { BuildAddressText(); }
    void TownEditExit() { BuildAddressText(); }
    void StreetEditExit() { BuildAddressText(); }
    void HouseEditExit() { BuildAddressText(); }
    // The district list for the region shown: every area for 35, none otherwise.
    void RegionEditChange();
    // A region other than 35 chosen by the user empties the district, which its
    // list can no longer show.
    bool RegionEditUpdateData(QVariant& key);

    void QueryAfterOpen() override;
    // Framework's check; the one-line text built afresh (the edit that had the
    // focus may not have been left); an empty settlement and a one-line text
    // without parts become null.
    void QueryBeforePost() override;
};
