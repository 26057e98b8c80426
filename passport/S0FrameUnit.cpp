/*
 * Builds the passport's title section: one PASSPORTS row, read with its organisation's
 * SOC_SYSTEM_ID, edited through a year spin box and a register-holder lookup, with the
 * organisation card below them. Open places the row in edit or insert state, opens the card on
 * OrgId and copies the card's ORG_ID into the row. Checks, saving and export all pass through here
 * and also drive the card: the card is saved first, while its check text comes after the title's
 * lines. When the focus leaves the frame, it saves itself. For a year above 2012, a territory
 * found in the data module's TerVrgOwnQuery is refused as the card's OKATO or OKTMO.
 */
#include "S0FrameUnit.h"

#include "PassportXml.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "organisations/OrgEditFrameUnit.h"
#include "organisations/OrgExchangeXml.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPair>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Appended after each line of the check messages and of the territory error message.
const QString kLineBreak = QStringLiteral("\n\r");

// An invalid QVariant and a null one both count as no value, so JoinedTerritoryName returns empty
// without a lookup.
bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

// Branch n reads pair n-1, so branch 3 gives ids[2]. Any value outside 1 to 7, including the 0
// that ExportXml passes for a null branch, gives {0, 0}, and then no title attributes are written.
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
    // PASSPORT_UUID is CHAR(16) OCTETS: read and written back as its 16 bytes.
    const QString select = QStringLiteral(
        "select p.PASSPORT_ID, p.PASSPORT_UUID, REPLACE(uuid_to_char(p.PASSPORT_UUID), '-', '') as PASSPORT_CODE, "
        "p.REG_PASP_HOLDER_ID, p.PRESENT_DATE, p.PRESENT_YEAR, p.ORG_ID, p.PASSPORT_INSDT, p.PASSPORT_UPDDT, "
        "p.SCHEMA_ID, o.SOC_SYSTEM_ID "
        "from PASSPORTS p left join ORG o on o.ORG_ID = p.ORG_ID ");
    // The row is found by :ID, while refreshSQL below uses :PASSPORT_ID, the key of the posted
    // row, which for an insert comes from the generator.
    Query->setSQL(select + QStringLiteral("where p.PASSPORT_ID = :ID"));
    UpdSQL->insertSQL = QStringLiteral(
        "insert into PASSPORTS (ORG_ID, PASSPORT_ID, PASSPORT_INSDT, PASSPORT_UPDDT, PASSPORT_UUID, PRESENT_DATE, "
        "PRESENT_YEAR, REG_PASP_HOLDER_ID, SCHEMA_ID) values (:ORG_ID, :PASSPORT_ID, :PASSPORT_INSDT, "
        ":PASSPORT_UPDDT, :PASSPORT_UUID, :PRESENT_DATE, :PRESENT_YEAR, :REG_PASP_HOLDER_ID, :SCHEMA_ID)");
    UpdSQL->modifySQL = QStringLiteral(
        "update PASSPORTS set ORG_ID = :ORG_ID, PASSPORT_ID = :PASSPORT_ID, PASSPORT_INSDT = :PASSPORT_INSDT, "
        "PASSPORT_UPDDT = :PASSPORT_UPDDT, PASSPORT_UUID = :PASSPORT_UUID, PRESENT_DATE = :PRESENT_DATE, "
        "PRESENT_YEAR = :PRESENT_YEAR, REG_PASP_HOLDER_ID = :REG_PASP_HOLDER_ID, SCHEMA_ID = :SCHEMA_ID "
        "where PASSPORT_ID = :OLD_PASSPORT_ID");
    UpdSQL->deleteSQL = QStringLiteral("delete from PASSPORTS where PASSPORT_ID = :OLD_PASSPORT_ID");
    UpdSQL->refreshSQL = select + QStringLiteral("where p.PASSPORT_ID = :PASSPORT_ID");
    UpdSQL->setGenerator(QStringLiteral("PASSPORT_ID"), QStringLiteral("GEN_PASSPORTS_ID"));

    // --- panels and controls ------------------------------------------------------
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(ScrollBox);
    content->setObjectName(QStringLiteral("ScrollContent"));
    PassportPanel = new QWidget(content);
    PassportPanel->setObjectName(QStringLiteral("PassportPanel"));
    OrgPanel = new QWidget(content);
    OrgPanel->setObjectName(QStringLiteral("OrgPanel"));

    PresentYearEdit = new ui::DbSpinEdit(PassportPanel);
    PresentYearEdit->setObjectName(QStringLiteral("PresentYearEdit"));
    // A year outside 2000 to 3000 cannot be entered here, but a null year can still reach the row
    // and is refused in QueryBeforePost.
    PresentYearEdit->setRange(2000, 3000);
    PresentYearEdit->setField(Query, QStringLiteral("PRESENT_YEAR"));
    RegPaspHolderLookup = new ui::DbLookupCombo(PassportPanel);
    RegPaspHolderLookup->setObjectName(QStringLiteral("RegPaspHolderLookup"));
    PresentDateEdit = new ui::DbEdit(PassportPanel);
    PresentDateEdit->setObjectName(QStringLiteral("PresentDateEdit"));
    PresentDateEdit->setField(Query, QStringLiteral("PRESENT_DATE"));
    PresentDateEdit->setDesignerMask(QStringLiteral("!99.99.9999;1; "));
    // The date editor and its label stay hidden, but ExportXml still writes PRESENT_DATE from the
    // row.
    PresentDateEdit->setVisible(false);
    PresentDateLabel = new QLabel(QStringLiteral("Дата представления:"), PassportPanel);
    PresentDateLabel->setObjectName(QStringLiteral("PresentDateLabel"));
    PresentDateLabel->setVisible(false);

    // The card is a child frame created before RegHolderQuery: Init runs the
    // card's Init first, and SetReadOnly reaches it.
    OrgEditFrame = new TOrgEditFrame(OrgPanel);
    // These masks are set on the card's editors after the card is built, so they apply to this
    // section's copy of the card.
    OrgEditFrame->INNEdit->setDesignerMask(QStringLiteral("!999999999999;1; "));
    OrgEditFrame->KPPEdit->setDesignerMask(QStringLiteral("!999999999;1; "));
    // These are aliases of the card's own dataset and transaction, not separate objects; rolling
    // back or importing through them acts on the card.
    OrgQuery = OrgEditFrame->Query;
    OrgUpdTran = OrgEditFrame->UpdTran;

    // Without a data module, the dataset is built with a null database and transaction.
    RegHolderQuery = new db::Dataset(Data ? Data->Db : nullptr, Data ? Data->SelectTran : nullptr, this);
    RegHolderQuery->setObjectName(QStringLiteral("RegHolderQuery"));
    RegHolderQuery->setSQL(QStringLiteral("select * from TBL_REG_PASP_HOLDER"));
    // The lookup lists the holders' NAME and stores the chosen ID in the passport's
    // REG_PASP_HOLDER_ID.
    RegPaspHolderLookup->setListSource(RegHolderQuery, QStringLiteral("ID"), QStringLiteral("NAME"));
    RegPaspHolderLookup->setField(Query, QStringLiteral("REG_PASP_HOLDER_ID"));

    auto* top = new QGridLayout(PassportPanel);
    top->addWidget(new QLabel(QStringLiteral("Отчетный год:"), PassportPanel), 0, 0);
    top->addWidget(PresentYearEdit, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Держатель реестра:"), PassportPanel), 1, 0);
    top->addWidget(RegPaspHolderLookup, 1, 1);
    top->addWidget(PresentDateLabel, 2, 0);
    top->addWidget(PresentDateEdit, 2, 1);
    top->setColumnStretch(1, 1);
    auto* orgLayout = new QVBoxLayout(OrgPanel);
    orgLayout->setContentsMargins(0, 0, 0, 0);
    orgLayout->addWidget(OrgEditFrame);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(PassportPanel);
    // The card's panel takes the extra height; the passport panel keeps its natural size.
    contentLayout->addWidget(OrgPanel, 1);
    ScrollBox->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);

    // --- events -------------------------------------------------------------------
    // The six card events re-bound here replace the card's own binding.
    OrgEditFrame->OnTypeOrgLookupChange = [this] { OrgEditFrameTypeOrgLookupChange(); };
    OrgEditFrame->OnKindOrgLookupChange = [this] { OrgEditFrameKindOrgLookupChange(); };
    OrgEditFrame->OnOKATOEditChange = [this] { OrgEditFrameOKATOEditChange(); };
    OrgEditFrame->OnOKTMOEditChange = [this] { OrgEditFrameOKTMOEditChange(); };
    OrgEditFrame->OnOKATOEditUpdateData = [this](QVariant& key) { return OrgEditFrameOKATOEditUpdateData(key); };
    OrgEditFrame->OnOKTMOEditUpdateData = [this](QVariant& key) { return OrgEditFrameOKTMOEditUpdateData(key); };
    // Leaving the lookup repaints it, so a cleared holder turns the required colour at once.
    connect(RegPaspHolderLookup, &ui::DbLookupCombo::exited, this, ui::Handler([this] { RegPaspHolderLookupExit(); }));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Left for another control of the same window (another tab, the footer);
        // a message box or a drop-down of its own is no exit.
        if (exiting_ || !old || !now || !isAncestorOf(old) || isAncestorOf(now) || now->window() != window())
            return;
        // exiting_ blocks a nested call while FrameExit runs, for example when its save or its
        // message box moves the focus again.
        exiting_ = true;
        ui::Guard([this] { FrameExit(); });
        exiting_ = false;
    });
}

TS0Frame::~TS0Frame()
{
    // The controls that go with the frame lose the focus on their way out: the
    // frame's focus handler must not run on the frame half destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// The base Init runs first, then the section gets its name "S0".
void TS0Frame::Init()
{
    TBaseFrame::Init();
    SetSectionName(QStringLiteral("S0"));
}

// For id -1 the query is opened only when it is not already active, then a row is inserted; for
// any other id the query is reopened on that id and put in edit state. If any step throws, the
// exception is swallowed and only Id is restored; steps already done are kept.
void TS0Frame::Open(int id)
{
    const int oldId = Id;
    try {
        Id = id;
        Init();
        if (id != -1) {
            OpenQuery(); // its after-open handler runs Init
            Query->edit();
        } else {
            if (!Query->active())
                OpenQuery();
            Query->insert();
        }
        OrgEditFrame->Open(OrgId);
        // Written only when it differs: an unchanged row is not posted, so that
        // leaving the tab does not lock the passport's row.
        const QVariant orgId = OrgEditFrame->Query->field(QStringLiteral("ORG_ID")).value();
        db::Field& rowOrg = Query->field(QStringLiteral("ORG_ID"));
        // Example: if the row's ORG_ID is 15 and the card's is 15, nothing is written, so the row
        // stays unmodified and no post is needed.
        if (rowOrg.isNull() || rowOrg.value() != orgId)
            rowOrg.setValue(orgId);
    } catch (...) {
        Id = oldId;
    }
}

void TS0Frame::QueryAfterOpen()
{
    // After each open, the year and the holder are painted with RequiredColor when their fields
    // are null.
    TBaseFrame::QueryAfterOpen();
    PaintByField(PresentYearEdit, QStringLiteral("PRESENT_YEAR"));
    PaintByField(RegPaspHolderLookup, QStringLiteral("REG_PASP_HOLDER_ID"));
}

void TS0Frame::QueryBeforePost()
{
    TBaseFrame::QueryBeforePost();
    // Only a null year blocks the post. A null holder is only painted here, and IsValid and
    // GetCheckMessages report it.
    if (Query->field(QStringLiteral("PRESENT_YEAR")).isNull()) {
        PaintByField(PresentYearEdit, QStringLiteral("PRESENT_YEAR"));
        ui::MessageBox(window(), QStringLiteral("Не заполнен отчетный год!"), QStringLiteral("Внимание!"),
                       ui::MsgIcon::Error);
        if (PresentYearEdit->isVisible())
            PresentYearEdit->setFocus();
        // SilentAbort cancels the post without a second message; FrameExit catches it and shows
        // nothing more.
        throw db::SilentAbort();
    }
    PaintByField(RegPaspHolderLookup, QStringLiteral("REG_PASP_HOLDER_ID"));
}

void TS0Frame::PaintByField(QWidget* control, const QString& field)
{
    // With the query closed there is no field to test, so the control keeps its colour.
    if (!Query->active())
        return;
    const QColor color = Query->field(field).isNull() ? RequiredColor : QApplication::palette().color(QPalette::Base);
    // Only these three editor types take a colour; any other control is left as it is.
    if (auto* e = qobject_cast<ui::DbEdit*>(control))
        e->setColor(color);
    else if (auto* s = qobject_cast<ui::DbSpinEdit*>(control))
        s->setColor(color);
    else if (auto* c = qobject_cast<ui::DbLookupCombo*>(control))
        c->setColor(color);
}

void TS0Frame::RegPaspHolderLookupExit()
{
    PaintByField(RegPaspHolderLookup, QStringLiteral("REG_PASP_HOLDER_ID"));
}

void TS0Frame::FrameExit()
{
    try {
        // TSaveError and SilentAbort are handled here. Any other exception leaves FrameExit and
        // reaches the ui::Guard in the focus handler.
        SaveData();
    } catch (const TSaveError& e) {
        // Rolled back so that the next save starts afresh; the typed values stay.
        for (db::Transaction* t : {OrgEditFrame->UpdTran, UpdTran})
            if (t->active()) {
                try {
                    t->rollback();
                } catch (const std::exception& r) {
                    WriteLog(ui::ExceptionText(r));
                }
            }
        ShowSaveError(window(), e);
    } catch (const db::SilentAbort&) {
        // The refusal has been shown where it happened.
    }
}

void TS0Frame::SaveData()
{
    // The card is saved first: if its save throws, the passport's row is not saved.
    OrgEditFrame->SaveData();
    TBaseFrame::SaveData();
}

int TS0Frame::YearAbove2012() const
{
    const db::Field& year = Query->field(QStringLiteral("PRESENT_YEAR"));
    // Example: a null year or 2012 gives 0, and 2013 gives 2013. Callers test only for 0, so the
    // territory rule starts with 2013.
    if (year.isNull() || year.asInteger() <= 2012)
        return 0;
    return int(year.asInteger());
}

QString TS0Frame::JoinedTerritoryName(const QVariant& id)
{
    // No id, no data module or no territory query means no joined territory.
    if (isNullValue(id) || !Data || !Data->TerVrgOwnQuery)
        return {};
    db::Dataset* q = Data->TerVrgOwnQuery;
    try {
        // The shared territory query is opened on first use and left open.
        if (!q->active())
            q->open();
        return q->lookup(QStringLiteral("ID"), {id}, QStringLiteral("NAME")).toString();
    } catch (const std::exception& e) {
        // A lookup error is logged and counts as not joined, so it never blocks a check or an
        // edit.
        WriteLog(ui::ExceptionText(e));
        return {};
    }
}

bool TS0Frame::IsValid()
{
    // Every check runs, and any single failure makes the result false; the card's own check comes
    // first.
    bool valid = OrgEditFrame->IsValid();
    if (Query->field(QStringLiteral("REG_PASP_HOLDER_ID")).isNull() || Query->field(QStringLiteral("PRESENT_YEAR")).isNull())
        valid = false;
    // Only the card's OKTMO_ID is checked here; OKATO is refused while it is typed, in
    // OrgEditFrameOKATOEditUpdateData.
    if (YearAbove2012() != 0
        && !JoinedTerritoryName(OrgEditFrame->Query->field(QStringLiteral("OKTMO_ID")).value()).isEmpty())
        valid = false;
    return valid;
}

void TS0Frame::GetCheckMessages(QString& text)
{
    if (Query->field(QStringLiteral("PRESENT_YEAR")).isNull())
        text += QStringLiteral("Не заполнен отчетный год") + kLineBreak;
    if (Query->field(QStringLiteral("REG_PASP_HOLDER_ID")).isNull())
        text += QStringLiteral("Не заполнен держатель реестра") + kLineBreak;
    // The lines come in a fixed order: year, holder, joined territory, then the card's text.
    if (YearAbove2012() != 0) {
        const QString name = JoinedTerritoryName(OrgEditFrame->Query->field(QStringLiteral("OKTMO_ID")).value());
        if (!name.isEmpty())
            text += QStringLiteral("Собственник: \"%1\" с 2012г. вошел в состав г. Верхнеград").arg(name) + kLineBreak;
    }
    // The card gives its whole text: appended after the title's lines.
    QString cardText;
    OrgEditFrame->GetCheckMessages(cardText);
    text += cardText;
}

// These four only forward to the card's own handlers, because rebinding the events in the
// constructor replaced the card's binding.
void TS0Frame::OrgEditFrameTypeOrgLookupChange()
{
    OrgEditFrame->TypeOrgLookupChange();
}

void TS0Frame::OrgEditFrameKindOrgLookupChange()
{
    OrgEditFrame->KindOrgLookupChange();
}

void TS0Frame::OrgEditFrameOKATOEditChange()
{
    OrgEditFrame->OKATOEditChange();
}

void TS0Frame::OrgEditFrameOKTMOEditChange()
{
    OrgEditFrame->OKTMOEditChange();
}

bool TS0Frame::TerritoryRefused(QVariant& key)
{
    // Before 2013, or for a territory that did not join, the key passes without a message;
    // otherwise the message is shown and the result is true.
    if (YearAbove2012() == 0)
        return false;
    const QString name = JoinedTerritoryName(key);
    if (name.isEmpty())
        return false;
    ui::MessageBox(window(),
                   QStringLiteral("Ошибка выбора территории!") + kLineBreak
                       + QStringLiteral("Территория: \"%1\" с 2012г. вошла в состав г. Верхнеграда").arg(name) + kLineBreak,
                   QStringLiteral("Внимание!"), ui::MsgIcon::Error);
    return true;
}

bool TS0Frame::OrgEditFrameOKATOEditUpdateData(QVariant& key)
{
    // A key the card rejects ends here with false, and the territory is not checked. A refused
    // territory still returns true, with the key cleared, so an empty value is stored.
    if (!OrgEditFrame->OKATOEditUpdateData(key))
        return false;
    if (TerritoryRefused(key))
        key = QVariant(); // the field is stored empty
    return true;
}

bool TS0Frame::OrgEditFrameOKTMOEditUpdateData(QVariant& key)
{
    if (!OrgEditFrame->OKTMOEditUpdateData(key))
        return false;
    if (TerritoryRefused(key))
        key = QVariant();
    return true;
}

void TS0Frame::ExportXml()
{
    // The base export must have created both nodes before this section writes into them.
    if (!PassportNode || !AttrValNode)
        throw AppError(QStringLiteral("The exchange document is not being written"));
    PassportNode->setAttribute(QStringLiteral("PresentDate"),
                               ExchangeDateText(Query->field(QStringLiteral("PRESENT_DATE")).asDate()));
    const db::Field& branch = Query->field(QStringLiteral("SOC_SYSTEM_ID"));
    // Example: SOC_SYSTEM_ID 2 gives the second pair, the holder's attribute id first and the
    // branch's second. A null branch gives {0, 0}, and the holder is not written either.
    const auto [holderId, branchId] = TitleAttrVersions(branch.isNull() ? 0 : int(branch.asInteger()));
    if (holderId != 0) {
        const db::Field& holder = Query->field(QStringLiteral("REG_PASP_HOLDER_ID"));
        // A null holder is written as an empty value rather than left out.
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
    // The value is set as text, so the field's own conversion applies. After the post the row is
    // put back into edit state, as Open leaves it; the post itself commits nothing.
    OrgQuery->edit();
    OrgQuery->field(field).setAsString(value);
    OrgQuery->post();
    OrgQuery->edit();
}
