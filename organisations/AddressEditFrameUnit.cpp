/*
 * Edits one ADDRESS row through the base frame's Query and UpdSQL, with six data controls bound to
 * its columns and two lookup datasets, read through Data's SelectTran, feeding the region and
 * district combos. The district list holds every municipal area only while the row has no region
 * or region 35, and is empty otherwise. RegionEditChange keeps it in step, called both from the
 * combo and from the REGION field. Before each post the one-line text is rebuilt from the controls
 * into ADDRESS_ADDRESS, and after saving the row's id goes to AddressId.
 */
#include "AddressEditFrameUnit.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The read-only fields' colour.
const QColor kMenuBarColor(0xF0, 0xF0, 0xF0);
const QString kSeparator = QStringLiteral("; ");
// The only region whose districts are listed; AddressStoredTextOf gives every other region a null
// district.
constexpr int kRegionWithDistricts = 35;

// A municipal area's name as the district list shows it: "городской округ Лесной"
// as "Лесной городской округ".
const QString kDistrictName = QStringLiteral(
    "case when position('городской округ ' in NAME) > 0\n"
    "  then replace(NAME, 'городской округ ', '') || ' городской округ'\n"
    "  else NAME end");

} // namespace

// Only the zip is trimmed, and a blank ends the text: 620000, Обл, "", Town, St, 5 give "620000;
// Обл; ; Town; St; 5 ". Empty parts keep their separator, so six empty parts still give five "; "
// and the closing blank.
QString AddressOneLineText(const AddressParts& parts)
{
    return parts.Zip.trimmed() + kSeparator + parts.Region + kSeparator + parts.District + kSeparator + parts.Town
           + kSeparator + parts.Street + kSeparator + parts.House + QLatin1Char(' ');
}

// Null when nothing but semicolons and whitespace remains, as with an all-empty address; otherwise
// the text unchanged, semicolons kept.
QVariant AddressStoredText(const QString& oneLine)
{
    QString bare = oneLine;
    bare.remove(QLatin1Char(';'));
    if (bare.trimmed().isEmpty())
        return {};
    return oneLine;
}

// Builds the same text the frame posts, naming the district only for region 35. An unknown id,
// like an all-empty address, gives an empty QVariant.
QVariant AddressStoredTextOf(db::Connection* database, db::Transaction* tran, const QVariant& addressId)
{
    db::Dataset q(database, tran);
    q.setSQL(QStringLiteral("select a.ZIP, r.NAME,\n"
                            " (select %1 from TBL_Mun_Area where ID = a.SUBREGION and a.REGION = %2),\n"
                            " a.TOWN, a.STREET, a.HOUSE\n"
                            "from ADDRESS a left join TBL_REG_RF r on r.ID = a.REGION\n"
                            "where a.ADDRESS_ID = :ID")
                 .arg(kDistrictName)
                 .arg(kRegionWithDistricts));
    q.setParam(QStringLiteral("ID"), addressId);
    q.open();
    if (q.isEmpty())
        return {};
    const AddressParts parts{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                             q.field(3).asString(), q.field(4).asString(), q.field(5).asString()};
    return AddressStoredText(AddressOneLineText(parts));
}

const QString TAddressEditFrame::QuerySql = QStringLiteral(
    "select ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE, ADDRESS_ADDRESS\n"
    "from ADDRESS\n"
    "where ADDRESS_ID = :ID");

// Region 35 sorts first and 34 second; other IDs are shifted by 2, so IDs from 1 up follow in ID
// order.
const QString TAddressEditFrame::RegionSql = QStringLiteral(
    "select * from TBL_REG_RF\n"
    "order by case when ID = 35 then 1 when ID = 34 then 2 else ID + 2 end");

// "городской округ Лесной" is listed as "Лесной городской округ".
const QString TAddressEditFrame::SubRegionSql = QStringLiteral(
    "select ID,\n"
    " %1 as NAME\n"
    "from TBL_Mun_Area\n"
    "where :id = 1\n"
    "order by 2").arg(kDistrictName);

TAddressEditFrame::TAddressEditFrame(QWidget* parent)
    : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("AddressEditFrame"));
    // Without Data the lookup datasets get a null connection and transaction.
    db::Connection* database = Data ? Data->Db : nullptr;
    db::Transaction* selectTran = Data ? Data->SelectTran : nullptr;

    Query->setSQL(QuerySql);
    UpdSQL->insertSQL = QStringLiteral(
        "insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE, ADDRESS_ADDRESS)\n"
        "values (:ADDRESS_ID, :ZIP, :REGION, :SUBREGION, :TOWN, :STREET, :HOUSE, :ADDRESS_ADDRESS)");
    // Keyed by OLD_ADDRESS_ID, so the row is found even when ADDRESS_ID itself changes.
    UpdSQL->modifySQL = QStringLiteral(
        "update ADDRESS set ADDRESS_ID = :ADDRESS_ID, ZIP = :ZIP, REGION = :REGION, SUBREGION = :SUBREGION,\n"
        " TOWN = :TOWN, STREET = :STREET, HOUSE = :HOUSE, ADDRESS_ADDRESS = :ADDRESS_ADDRESS\n"
        "where ADDRESS_ID = :OLD_ADDRESS_ID");
    UpdSQL->deleteSQL = QStringLiteral("delete from ADDRESS where ADDRESS_ID = :OLD_ADDRESS_ID");
    UpdSQL->refreshSQL = QStringLiteral(
        "select ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE, ADDRESS_ADDRESS\n"
        "from ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    UpdSQL->setGenerator(QStringLiteral("ADDRESS_ID"), QStringLiteral("GEN_ADDRESS_ID"));

    RegionQuery = new db::Dataset(database, selectTran, this);
    RegionQuery->setObjectName(QStringLiteral("RegionQuery"));
    RegionQuery->setSQL(RegionSql);
    SubRegionQuery = new db::Dataset(database, selectTran, this);
    SubRegionQuery->setObjectName(QStringLiteral("SubRegionQuery"));
    SubRegionQuery->setSQL(SubRegionSql);
    // Starts at 1, so every area is listed before any row is read.
    SubRegionQuery->setParam(QStringLiteral("id"), 1);

    ZIPEdit = new ui::DbEdit(this);
    ZIPEdit->setObjectName(QStringLiteral("ZIPEdit"));
    ZIPEdit->setDesignerMask(QStringLiteral("999999"));
    ZIPEdit->setMaxLength(6);
    ZIPEdit->setField(Query, QStringLiteral("ZIP"));

    RegionEdit = new ui::DbLookupCombo(this);
    RegionEdit->setObjectName(QStringLiteral("RegionEdit"));
    RegionEdit->setListSource(RegionQuery, QStringLiteral("ID"), QStringLiteral("NAME"));
    RegionEdit->setField(Query, QStringLiteral("REGION"));
    // Runs with the region key being taken; it always accepts, clearing the district for regions
    // other than 35.
    RegionEdit->updateData = [this](QVariant& key) { return RegionEditUpdateData(key); };

    SubRegionEdit = new ui::DbLookupCombo(this);
    SubRegionEdit->setObjectName(QStringLiteral("SubRegionEdit"));
    SubRegionEdit->setListSource(SubRegionQuery, QStringLiteral("ID"), QStringLiteral("NAME"));
    SubRegionEdit->setField(Query, QStringLiteral("SUBREGION"));

    TownEdit = new ui::DbComboBox(this);
    TownEdit->setObjectName(QStringLiteral("TownEdit"));
    TownEdit->setField(Query, QStringLiteral("TOWN"));

    StreetEdit = new ui::DbEdit(this);
    StreetEdit->setObjectName(QStringLiteral("StreetEdit"));
    StreetEdit->setField(Query, QStringLiteral("STREET"));

    HouseEdit = new ui::DbEdit(this);
    HouseEdit->setObjectName(QStringLiteral("HouseEdit"));
    HouseEdit->setField(Query, QStringLiteral("HOUSE"));

    AddressEdit = new QPlainTextEdit(this);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    // The one-line address is only shown: read-only, tinted, focused by a click alone, and Tab
    // moves on instead of inserting a tab.
    AddressEdit->setReadOnly(true);
    AddressEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    AddressEdit->setWordWrapMode(QTextOption::WordWrap);
    AddressEdit->setFocusPolicy(Qt::ClickFocus);
    AddressEdit->setTabChangesFocus(true);
    AddressEdit->setFixedHeight(AddressEdit->fontMetrics().lineSpacing() * 2 + 12);
    QPalette p = AddressEdit->palette();
    p.setColor(QPalette::Base, kMenuBarColor);
    AddressEdit->setPalette(p);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Индекс:"), ZIPEdit);
    form->addRow(QStringLiteral("Область:"), RegionEdit);
    form->addRow(QStringLiteral("Район:"), SubRegionEdit);
    form->addRow(QStringLiteral("Населенный пункт:"), TownEdit);
    form->addRow(QStringLiteral("Улица:"), StreetEdit);
    form->addRow(QStringLiteral("Дом:"), HouseEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(AddressEdit);
    layout->addStretch(1);
    // The address box is outside this chain, so Tab runs from the zip to the house number.
    setTabOrder(ZIPEdit, RegionEdit);
    setTabOrder(RegionEdit, SubRegionEdit);
    setTabOrder(SubRegionEdit, TownEdit);
    setTabOrder(TownEdit, StreetEdit);
    setTabOrder(StreetEdit, HouseEdit);

    connect(ZIPEdit, &ui::DbEdit::exited, this, ui::Handler([this] { ZIPEditExit(); }));
    connect(RegionEdit, &ui::DbLookupCombo::exited, this, ui::Handler([this] { RegionEditExit(); }));
    connect(SubRegionEdit, &ui::DbLookupCombo::exited, this, ui::Handler([this] { SubRegionEditExit(); }));
    connect(TownEdit, &ui::DbComboBox::exited, this, ui::Handler([this] { TownEditExit(); }));
    connect(StreetEdit, &ui::DbEdit::exited, this, ui::Handler([this] { StreetEditExit(); }));
    connect(HouseEdit, &ui::DbEdit::exited, this, ui::Handler([this] { HouseEditExit(); }));
    connect(RegionEdit, &ui::DbLookupCombo::changed, this, ui::Handler([this] { RegionEditChange(); }));
}

// Made from what the controls show, so region and district appear by name, not by key; the box is
// updated too.
QString TAddressEditFrame::BuildAddressText()
{
    const QString text = AddressOneLineText({ZIPEdit->text(), RegionEdit->text(), SubRegionEdit->text(),
                                             TownEdit->currentText(), StreetEdit->text(), HouseEdit->text()});
    AddressEdit->setPlainText(text);
    return text;
}

// Follows the REGION field, not the combo, so it also holds when the field is set in code. Region
// 34 gives id 0 and an empty list; region 35 gives id 1 and every area. The dataset is reopened
// only when it is closed or its id differs.
void TAddressEditFrame::RegionEditChange()
{
    // No region yet (a new address): every municipal area, as the list starts.
    // The row's region, whatever the box shows.
    const db::Field* field = Query->active() ? Query->findField(QStringLiteral("REGION")) : nullptr;
    const QVariant region = field ? field->value() : QVariant();
    const bool none = !region.isValid() || region.isNull();
    const int wanted = none || region.toLongLong() == kRegionWithDistricts ? 1 : 0;
    if (SubRegionQuery->active() && SubRegionQuery->param(QStringLiteral("id")).toInt() == wanted)
        return;
    SubRegionQuery->close();
    SubRegionQuery->setParam(QStringLiteral("id"), wanted);
    SubRegionQuery->open();
}

// A district already on the row is cleared when the new region is not 35, after switching a
// browsing row into editing; with region 35 the district stays.
bool TAddressEditFrame::RegionEditUpdateData(QVariant& key)
{
    const bool withDistricts = key.isValid() && !key.isNull() && key.toLongLong() == kRegionWithDistricts;
    if (!withDistricts && Query->active())
        if (db::Field* district = Query->findField(QStringLiteral("SUBREGION")); district && !district->isNull()) {
            if (Query->state() == db::DataState::Browse)
                Query->edit();
            district->clear();
        }
    return true;
}

void TAddressEditFrame::QueryAfterOpen()
{
    TBaseFrame::QueryAfterOpen();
    // The district list follows the row's region also when the box does not report it.
    if (db::Field* region = Query->findField(QStringLiteral("REGION")); region && !region->onChange)
        region->onChange = [this](db::Field&) { RegionEditChange(); };
    // Called once the handler is set, so the list matches the newly opened row even if nothing
    // changes later.
    RegionEditChange();
    AddressEdit->setPlainText(Query->field(QStringLiteral("ADDRESS_ADDRESS")).asString());
    // clear() would also wipe the edit text, so the town is kept and restored after the names are
    // reloaded; without Data the list stays empty.
    const QString town = TownEdit->currentText();
    TownEdit->clear();
    if (Data)
        TownEdit->addItems(Data->TownNames);
    TownEdit->setEditText(town);
}

void TAddressEditFrame::QueryBeforePost()
{
    TBaseFrame::QueryBeforePost();
    const QString text = BuildAddressText();
    // An empty town is posted as null, not as an empty string.
    if (TownEdit->currentText().isEmpty())
        Query->field(QStringLiteral("TOWN")).clear();
    db::Field& address = Query->field(QStringLiteral("ADDRESS_ADDRESS"));
    // Null when every part is empty; otherwise the full text with its separators.
    const QVariant stored = AddressStoredText(text);
    if (stored.isNull())
        address.clear();
    else
        address.setAsString(stored.toString());
}

void TAddressEditFrame::SaveData()
{
    TBaseFrame::SaveData();
    if (!Query->active() || Query->isEmpty())
        return;
    const db::Field& id = Query->field(QStringLiteral("ADDRESS_ID"));
    // AddressId keeps its earlier value when the row has no id.
    if (!id.isNull())
        AddressId = int(id.asInteger());
}
