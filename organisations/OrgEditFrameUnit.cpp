/*
 * Builds the organisation card: one ORG row in Query, bound to lookup combos and edits, with list
 * datasets behind the combos and name boxes under the code columns. Opening the row runs
 * QueryAfterOpen. It fits masks and widths, hooks the row's field events once, reopens the type
 * and kind lists on the row's branch and type, shows names and addresses, and paints required
 * fields. Typing is judged in the editors' update-data handlers, which either warn or throw
 * db::SilentAbort to refuse the text. Completeness comes from orgcheck::CheckLines, shared by
 * IsValid and GetCheckMessages, and QueryBeforePost trims INN and KPP before they are stored.
 */
#include "OrgEditFrameUnit.h"

#include "AddressEditFormUnit.h"
#include "DictFindFormUnit.h"
#include "OrgChecks.h"
#include "OrgCodes.h"
#include "FindTerrFormUnit.h"
#include "OKTMOViewFpUnit.h"
#include "OKTMOViewFrameUnit.h"
#include "OKVEDViewFrameUnit.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same LF-then-CR break as orgcheck::LineBreak, used in the OKPO message.
const QString kLineBreak = QStringLiteral("\n\r");
// The largest count of digits that always fits the OKPO number column (BIGINT).
constexpr int kOkpoDigits = 18;

bool isNullValue(const QVariant& v)
{
    // Both an invalid variant and a null one count as no value.
    return !v.isValid() || v.isNull();
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// MenuBarColor marks boxes that are always read-only: the address edits and the branch edit.
const QColor TOrgEditFrame::MenuBarColor(0xF0, 0xF0, 0xF0);
// MenuColor marks the owner edit while the form locks it.
const QColor TOrgEditFrame::MenuColor(0xF0, 0xF0, 0xF0);

// INN, KPP and OKPO_CODE are numbers in the table; read as text, padded back to
// the digits they had (a leading zero is lost in the number), never cut: INN to
// 10 digits and two blanks (its mask has 12 positions) or to 12, KPP to 9, OKPO
// to 8 or 10.
const QString TOrgEditFrame::QuerySql = QStringLiteral(
    "select F_ADDRESS_ID,\n"
    " case when CHAR_LENGTH(cast(INN as varchar(20))) <= 10 then lpad(cast(INN as varchar(20)), 10, '0') || '  '\n"
    "  else %1 end as INN,\n"
    " J_ADDRESS_ID, KIND_ORG_ID,\n"
    " %2 as KPP,\n"
    " KPP2, MUNICIPAL_ID, TYPE_ORG_ID, OKATO_ID, OKFS_ID, OKOGU_ID, OKOPF_ID,\n"
    " %3 as OKPO_CODE,\n"
    " OKTMO_ID, OKVED_ID, OPF_ID, ORG_ID, ORG_INSDT, ORG_NAME, ORG_UPDDT, SCHEMA_ID, SOC_SYSTEM_ID\n"
    "from ORG\n"
    "where ORG_ID = :ID")
                                           .arg(PaddedCodeSql(QStringLiteral("INN"), {InnLengths.last()}),
                                                PaddedCodeSql(QStringLiteral("KPP"), KppLengths),
                                                PaddedCodeSql(QStringLiteral("OKPO_CODE"), OkpoLengths));

TOrgEditFrame::TOrgEditFrame(QWidget* parent)
    : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("OrgEditFrame"));
    // Without a data module, the lists get a null connection and a null transaction.
    db::Connection* database = Data ? Data->Db : nullptr;
    db::Transaction* selectTran = Data ? Data->SelectTran : nullptr;

    // The select binds :ID, which becomes ORG_ID when the window opens.
    Query->setSQL(QuerySql);
    UpdSQL->insertSQL = QStringLiteral(
        "insert into ORG (F_ADDRESS_ID, INN, J_ADDRESS_ID, KIND_ORG_ID, KPP, KPP2, MUNICIPAL_ID, TYPE_ORG_ID,\n"
        " OKATO_ID, OKFS_ID, OKOGU_ID, OKOPF_ID, OKPO_CODE, OKTMO_ID, OKVED_ID, OPF_ID, ORG_ID, ORG_INSDT,\n"
        " ORG_NAME, ORG_UPDDT, SCHEMA_ID, SOC_SYSTEM_ID)\n"
        "values (:F_ADDRESS_ID, :INN, :J_ADDRESS_ID, :KIND_ORG_ID, :KPP, :KPP2, :MUNICIPAL_ID, :TYPE_ORG_ID,\n"
        " :OKATO_ID, :OKFS_ID, :OKOGU_ID, :OKOPF_ID, :OKPO_CODE, :OKTMO_ID, :OKVED_ID, :OPF_ID, :ORG_ID, :ORG_INSDT,\n"
        " :ORG_NAME, :ORG_UPDDT, :SCHEMA_ID, :SOC_SYSTEM_ID)");
    // The update is keyed by OLD_ORG_ID, so it still finds the row even if ORG_ID itself was
    // changed.
    UpdSQL->modifySQL = QStringLiteral(
        "update ORG set F_ADDRESS_ID = :F_ADDRESS_ID, INN = :INN, J_ADDRESS_ID = :J_ADDRESS_ID,\n"
        " KIND_ORG_ID = :KIND_ORG_ID, KPP = :KPP, KPP2 = :KPP2, MUNICIPAL_ID = :MUNICIPAL_ID,\n"
        " TYPE_ORG_ID = :TYPE_ORG_ID, OKATO_ID = :OKATO_ID, OKFS_ID = :OKFS_ID, OKOGU_ID = :OKOGU_ID,\n"
        " OKOPF_ID = :OKOPF_ID, OKPO_CODE = :OKPO_CODE, OKTMO_ID = :OKTMO_ID, OKVED_ID = :OKVED_ID,\n"
        " OPF_ID = :OPF_ID, ORG_ID = :ORG_ID, ORG_INSDT = :ORG_INSDT, ORG_NAME = :ORG_NAME,\n"
        " ORG_UPDDT = :ORG_UPDDT, SCHEMA_ID = :SCHEMA_ID, SOC_SYSTEM_ID = :SOC_SYSTEM_ID\n"
        "where ORG_ID = :OLD_ORG_ID");
    UpdSQL->deleteSQL = QStringLiteral("delete from ORG where ORG_ID = :OLD_ORG_ID");
    // The select is cut at its first ":ID", which is in the where clause, and ":ORG_ID" is
    // appended. The same columns are then re-read by the row's own key.
    UpdSQL->refreshSQL = QuerySql.left(QuerySql.indexOf(QStringLiteral(":ID"))) + QStringLiteral(":ORG_ID");
    // A new card's key: taken from GEN_ORG_ID as the row is created (onNewRecord)
    // so that the card knows it at once; the update object fills it at post when
    // that failed.
    UpdSQL->setGenerator(QStringLiteral("ORG_ID"), QStringLiteral("GEN_ORG_ID"));
    Query->onNewRecord = [this](db::Dataset& ds) {
        try {
            // The generator is read through UpdTran, the transaction that posts the row.
            const QVariant id = db::selectValue(ds.database(), UpdTran,
                                                QStringLiteral("select gen_id(GEN_ORG_ID, 1) from RDB$DATABASE"));
            // A null result leaves ORG_ID untouched for the update object to fill.
            if (!isNullValue(id))
                ds.field(QStringLiteral("ORG_ID")).setValue(id);
        } catch (const std::exception& e) {
            WriteLog(ui::ExceptionText(e));
        }
    };

    auto list = [&](const char* name, const QString& sql) {
        // Every list reads through the select transaction, not through UpdTran.
        auto* ds = new db::Dataset(database, selectTran, this);
        ds->setObjectName(QString::fromLatin1(name));
        ds->setSQL(sql);
        return ds;
    };
    SocSystemQuery = list("SocSystemQuery", QStringLiteral("select *  from tbl_soc_system"));
    // TypeOrgQuery's :ID is the branch, and KindOrgQuery's :ID is the type. Both are set by
    // reopenOn, never here.
    TypeOrgQuery = list("TypeOrgQuery", QStringLiteral("select ID, NAME, BRANCH_ID from TBL_TYPE_ORG where BRANCH_ID = :ID"));
    KindOrgQuery = list("KindOrgQuery",
                        QStringLiteral("select ID, NAME, TYPE_ORG_ID, BRANCH_ID from TBL_KIND_ORG where TYPE_ORG_ID = :ID"));
    OPFQuery = list("OPFQuery", QStringLiteral("select ID, CODE, NAME from TBL_LEGAL_FORM"));
    OKVEDQuery = list("OKVEDQuery", QStringLiteral("select id, code, name from tbl_okved"));
    OKFSQuery = list("OKFSQuery", QStringLiteral("select ID, NAME from TBL_FORM_SOB"));
    // All territories are listed here. Besides feeding the owner combo, this list gives the names
    // in the place and owner name boxes.
    OKTMOQuery = list("OKTMOQuery", QStringLiteral("select ID, NAME, OWNER from TBL_OKTMO\n") + TFindTerrForm::TerritoryOrder);
    // 45 and the region's territories, without the region's districts that hold
    // settlements of their own.
    OKTMOFrQuery = list("OKTMOFrQuery",
                        QStringLiteral("select ID, NAME, OWNER from TBL_OKTMO o\n"
                                       "where o.ID = 45 or (o.ID > 46000000 and o.ID < 47000000\n"
                                       " and not (coalesce(o.OWNER, 0) = 46\n"
                                       "  and exists (select 1 from TBL_OKTMO c where c.OWNER = o.ID)))\n")
                            + TFindTerrForm::TerritoryOrder);
    // Looked up only by ID in OKPOEditChange, to name the typed or stored code.
    OKPOQuery = list("OKPOQuery", QStringLiteral("select ID, NAME from TBL_OKPO"));
    // Only the record's two addresses: the edits show nothing else.
    AddressQuery = list("AddressQuery",
                        QStringLiteral("select * from v_ADDRESS where ADDRESS_ID = :J_ID or ADDRESS_ID = :F_ID"));

    // --- controls ---------------------------------------------------------------
    auto lookup = [&](const char* name, db::Dataset* listDs, const QString& textField, const char* field) {
        auto* c = new ui::DbLookupCombo(this);
        c->setObjectName(QString::fromLatin1(name));
        // Each combo lists the entries by ID and writes the chosen ID into the named Query field.
        c->setListSource(listDs, QStringLiteral("ID"), textField);
        c->setField(Query, QString::fromLatin1(field));
        return c;
    };
    auto edit = [&](const char* name, const char* field) {
        auto* e = new ui::DbEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setField(Query, QString::fromLatin1(field));
        return e;
    };
    SocSystemLookup = lookup("SocSystemLookup", SocSystemQuery, QStringLiteral("NAME"), "SOC_SYSTEM_ID");
    TypeOrgLookup = lookup("TypeOrgLookup", TypeOrgQuery, QStringLiteral("NAME"), "TYPE_ORG_ID");
    KindOrgLookup = lookup("KindOrgLookup", KindOrgQuery, QStringLiteral("NAME"), "KIND_ORG_ID");
    NameEdit = edit("NameEdit", "ORG_NAME");
    OPFLookup = lookup("OPFLookup", OPFQuery, QStringLiteral("NAME"), "OPF_ID");
    INNEdit = edit("INNEdit", "INN");
    INNEdit->setDesignerMask(QStringLiteral("!999999999999;1; "));
    KPPEdit = edit("KPPEdit", "KPP");
    KPPEdit->setDesignerMask(QStringLiteral("!999999999;1; "));
    // The address edits are not bound to a field. Their text comes only from ShowAddresses.
    JAddressEdit = new ui::DbEdit(this);
    JAddressEdit->setObjectName(QStringLiteral("JAddressEdit"));
    FAddressEdit = new ui::DbEdit(this);
    FAddressEdit->setObjectName(QStringLiteral("FAddressEdit"));
    for (ui::DbEdit* a : {JAddressEdit, FAddressEdit}) {
        a->setReadOnly(true);
        a->setColor(MenuBarColor);
        // The buttons are added in the order 0 new, 1 edit, 2 delete. The editButtonClicked
        // handlers below dispatch on that index, so the order must not change.
        a->addEditButton(QStringLiteral("Новый адрес (Ins)"), QKeySequence(Qt::Key_Insert),
                         style()->standardIcon(QStyle::SP_FileIcon));
        a->addEditButton(QStringLiteral("Редактирование адреса (F2)"), QKeySequence(Qt::Key_F2),
                         style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        a->addEditButton(QStringLiteral("Удалить адрес (Del)"), QKeySequence(Qt::Key_Delete),
                         style()->standardIcon(QStyle::SP_TrashIcon));
    }
    const QList<ui::DbLookupCombo::Column> territoryColumns{{QStringLiteral("ID"), QStringLiteral("Код")},
                                                            {QStringLiteral("NAME"), QStringLiteral("Наименование собственника")}};
    OKVEDEdit = lookup("OKVEDEdit", OKVEDQuery, QStringLiteral("CODE"), "OKVED_ID");
    OKVEDEdit->setColumns({{QStringLiteral("CODE"), QStringLiteral("Код")}, {QStringLiteral("NAME"), QStringLiteral("Наименование")}});
    // A second, read-only combo on SOC_SYSTEM_ID, shown as code column 2. It is bound to the same
    // field as SocSystemLookup.
    SocSystemEdit = lookup("SocSystemEdit", SocSystemQuery, QStringLiteral("NAME"), "SOC_SYSTEM_ID");
    SocSystemEdit->setReadOnly(true);
    SocSystemEdit->setColor(MenuBarColor);
    OKFSEdit = lookup("OKFSEdit", OKFSQuery, QStringLiteral("NAME"), "OKFS_ID");
    OKFSEdit->setColumns({{QStringLiteral("NAME"), QStringLiteral("Наименование")}});
    // The place combo lists only OKTMOFrQuery. Its name box, however, looks the name up in
    // OKTMOQuery, so a stored place outside the short list still gets a name.
    OKATOEdit = lookup("OKATOEdit", OKTMOFrQuery, QStringLiteral("ID"), "OKATO_ID");
    OKATOEdit->setColumns(territoryColumns);
    OKTMOEdit = lookup("OKTMOEdit", OKTMOQuery, QStringLiteral("ID"), "OKTMO_ID");
    OKTMOEdit->setColumns(territoryColumns);
    const QString pickerHint = QStringLiteral("Выбрать из справочника (Ctrl+F)");
    // Ctrl+F is bound with Focus scope on each of the three combos, so the one key serves
    // whichever combo has the focus.
    for (ui::DbLookupCombo* c : {OKVEDEdit, OKATOEdit, OKTMOEdit})
        c->addEditButton(pickerHint, QKeySequence(Qt::CTRL | Qt::Key_F), ui::DbLookupCombo::ShortcutScope::Focus);
    OKPOEdit = edit("OKPOEdit", "OKPO_CODE");
    for (ui::DbLookupCombo* c : {OKVEDEdit, OKATOEdit, OKTMOEdit})
        c->setFitsLongestChoice(true);

    auto nameBox = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    // StaticText30 to StaticText35 hold the names of the codes in columns 1, 2, 3, 4, 5 and 7, in
    // that order.
    StaticText30 = nameBox("StaticText30");
    StaticText31 = nameBox("StaticText31");
    StaticText32 = nameBox("StaticText32");
    StaticText33 = nameBox("StaticText33");
    StaticText34 = nameBox("StaticText34");
    StaticText35 = nameBox("StaticText35");

    // --- layout -------------------------------------------------------------------
    auto* top = new QGridLayout;
    int row = 0;
    // Row captions stay on one line: a wrapped caption in the grid is cut in half.
    auto addRow = [&](const QString& caption, QWidget* w) {
        top->addWidget(new QLabel(caption, this), row, 0);
        top->addWidget(w, row, 1);
        ++row;
    };
    addRow(QStringLiteral("Система соц.сферы"), SocSystemLookup);
    addRow(QStringLiteral("Тип организации:"), TypeOrgLookup);
    addRow(QStringLiteral("Вид организации:"), KindOrgLookup);
    addRow(QStringLiteral("Название организации:"), NameEdit);
    addRow(QStringLiteral("ОПФ:"), OPFLookup);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(INNEdit);
    numbers->addWidget(label(QStringLiteral("КПП:"), this));
    numbers->addWidget(KPPEdit);
    // The INN row holds INN, the KPP caption and KPP in one cell, so it is added by hand instead
    // of with addRow.
    top->addWidget(label(QStringLiteral("ИНН:"), this), row, 0);
    top->addLayout(numbers, row, 1);
    ++row;
    addRow(QStringLiteral("Юридический адрес:"), JAddressEdit);
    addRow(QStringLiteral("Фактический адрес:"), FAddressEdit);
    top->setColumnStretch(1, 1);

    auto* codes = new QGridLayout;
    struct CodeColumn {
        const char* number;
        const char* heading;
        QWidget* edit;
        QLabel* name;
    };
    const CodeColumn columns[] = {
        {"1", "Код основной деятельности по ОКВЭД", OKVEDEdit, StaticText30},
        {"2", "Наименование системы социальной сферы Верхнеградской области", SocSystemEdit, StaticText31},
        {"3", "Код формы собственности по ОКФС", OKFSEdit, StaticText32},
        {"4", "Код места фактического расположения организации", OKATOEdit, StaticText33},
        {"5", "Код собственника организации", OKTMOEdit, StaticText34},
        {"7", "Код ОКПО", OKPOEdit, StaticText35},
    };
    int col = 0;
    // Each column stacks heading, number, editor and name box in rows 0 to 3. All columns stretch
    // equally.
    for (const CodeColumn& c : columns) {
        auto* heading = label(QString::fromUtf8(c.heading), this);
        heading->setFrameShape(QFrame::StyledPanel);
        heading->setAlignment(Qt::AlignCenter);
        auto* number = label(QString::fromUtf8(c.number), this);
        number->setFrameShape(QFrame::StyledPanel);
        number->setAlignment(Qt::AlignCenter);
        codes->addWidget(heading, 0, col);
        codes->addWidget(number, 1, col);
        codes->addWidget(c.edit, 2, col);
        codes->addWidget(c.name, 3, col);
        codes->setColumnStretch(col, 1);
        ++col;
    }

    auto* note = new QLabel(QStringLiteral("Внимание! Поля ввода, подсвеченные красным цветом, обязательны для заполнения!"), this);
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setFrameShape(QFrame::Box);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addLayout(codes);
    layout->addStretch(1);

    QWidget* order[] = {SocSystemLookup, TypeOrgLookup, KindOrgLookup, NameEdit, OPFLookup, INNEdit, KPPEdit,
                        JAddressEdit, FAddressEdit, OKVEDEdit, SocSystemEdit, OKFSEdit, OKATOEdit, OKTMOEdit, OKPOEdit};
    // Chains every neighbouring pair, so Tab follows the array from the branch combo to OKPO.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // --- events -------------------------------------------------------------------
    OnTypeOrgLookupChange = [this] { TypeOrgLookupChange(); };
    OnKindOrgLookupChange = [this] { KindOrgLookupChange(); };
    OnOKATOEditChange = [this] { OKATOEditChange(); };
    OnOKTMOEditChange = [this] { OKTMOEditChange(); };
    OnOKATOEditUpdateData = [this](QVariant& key) { return OKATOEditUpdateData(key); };
    OnOKTMOEditUpdateData = [this](QVariant& key) { return OKTMOEditUpdateData(key); };

    using ui::DbEdit;
    using ui::DbLookupCombo;
    connect(SocSystemLookup, &DbLookupCombo::changed, this, ui::Handler([this] { SocSystemLookupChange(); }));
    connect(SocSystemLookup, &DbLookupCombo::exited, this, ui::Handler([this] { SocSystemLookupExit(); }));
    connect(TypeOrgLookup, &DbLookupCombo::changed, this, ui::Handler([this] {
                if (OnTypeOrgLookupChange)
                    OnTypeOrgLookupChange();
            }));
    connect(TypeOrgLookup, &DbLookupCombo::exited, this, ui::Handler([this] { TypeOrgLookupExit(); }));
    connect(KindOrgLookup, &DbLookupCombo::changed, this, ui::Handler([this] {
                if (OnKindOrgLookupChange)
                    OnKindOrgLookupChange();
            }));
    connect(KindOrgLookup, &DbLookupCombo::exited, this, ui::Handler([this] { KindOrgLookupExit(); }));
    connect(NameEdit, &DbEdit::exited, this, ui::Handler([this] { NameEditExit(); }));
    connect(OPFLookup, &DbLookupCombo::exited, this, ui::Handler([this] { OPFLookupExit(); }));
    connect(INNEdit, &DbEdit::entered, this, ui::Handler([this] { INNEditEnter(); }));
    connect(INNEdit, &DbEdit::exited, this, ui::Handler([this] { INNEditExit(); }));
    // An update-data handler accepts by returning true. It refuses by returning false or by
    // throwing db::SilentAbort.
    INNEdit->updateData = [this](QString& text) { return INNEditUpdateData(text); };
    KPPEdit->updateData = [this](QString& text) { return KPPEditUpdateData(text); };
    // Index 0 means new and 1 means edit. Any other index is taken as delete.
    connect(JAddressEdit, &DbEdit::editButtonClicked, this, ui::Handler([this](int i) {
                if (i == 0)
                    JAddressEditEditButtons0Click();
                else if (i == 1)
                    JAddressEditEditButtons1Click();
                else
                    JAddressEditEditButtons2Click();
            }));
    connect(FAddressEdit, &DbEdit::editButtonClicked, this, ui::Handler([this](int i) {
                if (i == 0)
                    FAddressEditEditButtons0Click();
                else if (i == 1)
                    FAddressEditEditButtons1Click();
                else
                    FAddressEditEditButtons2Click();
            }));
    connect(OKVEDEdit, &DbLookupCombo::changed, this, ui::Handler([this] { OKVEDEditChange(); }));
    // OKVED has one edit button, the picker, so the index is ignored.
    connect(OKVEDEdit, &DbLookupCombo::editButtonClicked, this, ui::Handler([this](int) { OKVEDEditEditButtons0Click(); }));
    connect(SocSystemEdit, &DbLookupCombo::changed, this, ui::Handler([this] { SocSystemEditChange(); }));
    connect(OKFSEdit, &DbLookupCombo::changed, this, ui::Handler([this] { OKFSEditChange(); }));
    connect(OKFSEdit, &DbLookupCombo::exited, this, ui::Handler([this] { OKFSEditExit(); }));
    OKFSEdit->updateData = [this](QVariant& key) { return OKFSEditUpdateData(key); };
    connect(OKATOEdit, &DbLookupCombo::changed, this, ui::Handler([this] {
                if (OnOKATOEditChange)
                    OnOKATOEditChange();
            }));
    connect(OKATOEdit, &DbLookupCombo::exited, this, ui::Handler([this] { OKATOEditExit(); }));
    // With no handler bound, the place is accepted as it is.
    OKATOEdit->updateData = [this](QVariant& key) { return !OnOKATOEditUpdateData || OnOKATOEditUpdateData(key); };
    connect(OKATOEdit, &DbLookupCombo::editButtonClicked, this, ui::Handler([this](int) { OKATOEditEditButtons0Click(); }));
    connect(OKTMOEdit, &DbLookupCombo::changed, this, ui::Handler([this] {
                if (OnOKTMOEditChange)
                    OnOKTMOEditChange();
            }));
    // The same default for the owner: no handler means the value is accepted.
    OKTMOEdit->updateData = [this](QVariant& key) { return !OnOKTMOEditUpdateData || OnOKTMOEditUpdateData(key); };
    connect(OKTMOEdit, &DbLookupCombo::editButtonClicked, this, ui::Handler([this](int) { OKTMOEditEditButtons0Click(); }));
    // Fires on each keystroke, so the OKPO name follows the typing.
    connect(OKPOEdit, &DbEdit::changed, this, ui::Handler([this] { OKPOEditChange(); }));
    OKPOEdit->updateData = [this](QString& text) { return OKPOEditUpdateData(text); };
}

// ---------------------------------------------------------------- lists and colours

QString TOrgEditFrame::NameOf(db::Dataset* list, const QVariant& id)
{
    // A closed list, a null id, an id the list lacks, or a failing lookup all give an empty name.
    if (!list || !list->active() || isNullValue(id))
        return {};
    try {
        const QVariant name = list->lookup(QStringLiteral("ID"), {id}, QStringLiteral("NAME"));
        return isNullValue(name) ? QString() : name.toString();
    } catch (...) {
        return {};
    }
}

namespace {

// Reopens a list on a new value of its parameter; nothing when it is open on it.
void reopenOn(db::Dataset* list, const char* param, const QVariant& value)
{
    const QString name = QString::fromLatin1(param);
    const QVariant old = list->param(name);
    // Values are compared as integers: old 5 and new 5 are the same, and null and null are the
    // same. A list that is not active is reopened even when the value is unchanged.
    const bool same = isNullValue(old) ? isNullValue(value) : (!isNullValue(value) && old.toLongLong() == value.toLongLong());
    if (list->active() && same)
        return;
    list->close();
    // A null or invalid value is stored as a plain null parameter.
    list->setParam(name, isNullValue(value) ? QVariant() : value);
    list->open();
}

QVariant fieldValue(db::Dataset* ds, const char* field)
{
    // A closed dataset or a missing field gives an invalid variant, which isNullValue treats as
    // null.
    if (!ds->active())
        return {};
    const db::Field* f = ds->findField(QString::fromLatin1(field));
    return f ? f->value() : QVariant();
}

void paint(ui::DbLookupCombo* c, bool required)
{
    // A required field gets RequiredColor. Otherwise it gets the palette's base colour.
    c->setColor(required ? RequiredColor : QApplication::palette().color(QPalette::Base));
}

void paint(ui::DbEdit* e, bool required)
{
    e->setColor(required ? RequiredColor : QApplication::palette().color(QPalette::Base));
}

// Whether a lookup over the list shows the id: a value the list lacks shows empty.
bool shownIn(db::Dataset* list, const QVariant& id)
{
    if (isNullValue(id) || !list->active())
        return false;
    try {
        // Finding the id's own ID column proves that the list holds the row.
        return list->lookup(QStringLiteral("ID"), {id}, QStringLiteral("ID")).isValid();
    } catch (...) {
        return false;
    }
}

void showName(QLabel* box, const QString& name)
{
    box->setText(name);
    // The tooltip repeats the name in full, for a box too small to show all of it.
    box->setToolTip(name);
}

} // namespace

void TOrgEditFrame::MarkRequiredFields()
{
    // Every colour is judged from the row's values, not from the editors' text.
    if (!Query->active())
        return;
    paint(NameEdit, isNullValue(fieldValue(Query, "ORG_NAME")));
    paint(SocSystemLookup, isNullValue(fieldValue(Query, "SOC_SYSTEM_ID")));
    paint(OKATOEdit, isNullValue(fieldValue(Query, "OKATO_ID")));
    paint(OKFSEdit, isNullValue(fieldValue(Query, "OKFS_ID")));
    // A type of another branch shows empty: it counts as missing.
    paint(TypeOrgLookup, !shownIn(TypeOrgQuery, fieldValue(Query, "TYPE_ORG_ID")));
    paint(OPFLookup, isNullValue(fieldValue(Query, "OPF_ID")));
    // An INN made only of blanks, as a mask leaves it, counts as missing.
    paint(INNEdit, fieldValue(Query, "INN").toString().trimmed().isEmpty());
    // The kind's colour depends on the kind list, so it is painted by its own rule.
    KindOrgLookupChange();
}

void TOrgEditFrame::SocSystemLookupChange()
{
    if (!Query->active())
        return;
    // The lists follow the record: the types of its branch, the kinds of its type.
    reopenOn(TypeOrgQuery, "ID", fieldValue(Query, "SOC_SYSTEM_ID"));
    reopenOn(KindOrgQuery, "ID", fieldValue(Query, "TYPE_ORG_ID"));
}

void TOrgEditFrame::SocSystemLookupExit()
{
    MarkRequiredFields();
}

void TOrgEditFrame::TypeOrgLookupChange()
{
    if (!Query->active())
        return;
    // The kind list is reopened before the kind is painted, so shownIn sees the new type's kinds.
    reopenOn(KindOrgQuery, "ID", fieldValue(Query, "TYPE_ORG_ID"));
    KindOrgLookupChange();
}

void TOrgEditFrame::TypeOrgLookupExit()
{
    MarkRequiredFields();
    // The visible text has the last word on the type combo's colour after the row-based paint.
    paint(TypeOrgLookup, TypeOrgLookup->text().isEmpty());
}

void TOrgEditFrame::KindOrgLookupChange()
{
    // A kind of another type shows empty: it counts as missing.
    paint(KindOrgLookup, KindOrgQuery->active() && !KindOrgQuery->isEmpty()
                             && !shownIn(KindOrgQuery, fieldValue(Query, "KIND_ORG_ID")));
}

void TOrgEditFrame::KindOrgLookupExit()
{
    // The same condition as KindOrgLookupChange, but judged on the combo's visible text.
    paint(KindOrgLookup, KindOrgQuery->active() && !KindOrgQuery->isEmpty() && KindOrgLookup->text().isEmpty());
}

void TOrgEditFrame::NameEditExit()
{
    MarkRequiredFields();
}

void TOrgEditFrame::OPFLookupExit()
{
    paint(OPFLookup, OPFLookup->text().isEmpty());
}

void TOrgEditFrame::INNEditEnter()
{
    INNEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    INNEdit->setCursorPosition(0);
    // The edit is left-aligned with its cursor at the start and everything selected, so typing
    // replaces the whole number.
    INNEdit->selectAll();
    // The focus-in of a masked edit places the cursor after this: select again.
    QTimer::singleShot(0, INNEdit, [edit = INNEdit] {
        if (edit->hasFocus())
            edit->selectAll();
    });
}

void TOrgEditFrame::INNEditExit()
{
    MarkRequiredFields();
}

bool TOrgEditFrame::INNEditUpdateData(QString& text)
{
    // Ok accepts the text. A format error shows with the error icon and a bad check digit with the
    // warning icon; both then refuse the text by throwing.
    switch (orgcheck::CheckInn(text)) {
    case orgcheck::InnVerdict::Ok:
        return true;
    case orgcheck::InnVerdict::Format:
        ui::MessageBox(window(), orgcheck::InnFormatText, QStringLiteral("Внимание!"), ui::MsgIcon::Error,
                       ui::MsgButtons::Ok);
        break;
    case orgcheck::InnVerdict::Checksum:
        ui::MessageBox(window(), orgcheck::InnChecksumText, QStringLiteral("Внимание!"), ui::MsgIcon::Warning,
                       ui::MsgButtons::Ok);
        break;
    }
    // SilentAbort refuses the text quietly. SaveActionExecute also catches it and keeps the window
    // open.
    throw db::SilentAbort();
}

// A malformed KPP is dropped: the field is emptied and the typed text refused, so
// the edit ends empty with the focus in it.
bool TOrgEditFrame::KPPEditUpdateData(QString& text)
{
    // An empty KPP is accepted as valid.
    if (orgcheck::KppIsValid(text))
        return true;
    ui::MessageBox(window(), orgcheck::KppFormatText, QStringLiteral("Внимание!"), ui::MsgIcon::Warning,
                   ui::MsgButtons::Ok);
    if (Query->active()) {
        db::Field& kpp = Query->field(QStringLiteral("KPP"));
        // The field is cleared only when it holds a value.
        if (!kpp.isNull())
            kpp.clear();
    }
    // The editor is reset to the field, which is now empty.
    KPPEdit->reset();
    throw db::SilentAbort();
}

// The name boxes show the names of the row's codes (a hidden editor's edits
// may still show another record's).
void TOrgEditFrame::OKVEDEditChange()
{
    showName(StaticText30, NameOf(OKVEDQuery, fieldValue(Query, "OKVED_ID")));
}

void TOrgEditFrame::SocSystemEditChange()
{
    showName(StaticText31, NameOf(SocSystemQuery, fieldValue(Query, "SOC_SYSTEM_ID")));
}

void TOrgEditFrame::OKFSEditChange()
{
    // The owner lock follows each change of the form.
    showName(StaticText32, NameOf(OKFSQuery, fieldValue(Query, "OKFS_ID")));
    ApplyOwnerLock();
}

void TOrgEditFrame::ShowCodeNames()
{
    OKVEDEditChange();
    SocSystemEditChange();
    // The form's name is set directly rather than through OKFSEditChange. That method would apply
    // the owner lock again, and ApplyRecordRules has just applied it.
    showName(StaticText32, NameOf(OKFSQuery, fieldValue(Query, "OKFS_ID")));
    OKATOEditChange();
    OKTMOEditChange();
    OKPOEditChange();
}

void TOrgEditFrame::ApplyRecordRules()
{
    if (!Query->active())
        return;
    // The branch is handled first: it reopens both lists. The type call then paints the kind
    // against the reopened kind list.
    SocSystemLookupChange();
    TypeOrgLookupChange();
    ApplyOwnerLock();
    ShowCodeNames();
}

// Each field whose control's change event runs a rule runs it itself, so that
// the rule holds whether or not the control follows the row. The title
// section's re-bound events are honoured.
void TOrgEditFrame::HookRowRules()
{
    // Hooks only once. A call made before the query is open does nothing and leaves the hooking to
    // a later call.
    if (rowRulesHooked_ || !Query->active())
        return;
    rowRulesHooked_ = true;
    const auto hook = [this](const char* name, std::function<void()> rule) {
        // A field missing from the row is skipped. An onChange already set on a field is replaced.
        if (db::Field* f = Query->findField(QString::fromLatin1(name)))
            f->onChange = [rule = std::move(rule)](db::Field&) { rule(); };
    };
    hook("SOC_SYSTEM_ID", [this] {
        SocSystemLookupChange();
        SocSystemEditChange();
    });
    hook("TYPE_ORG_ID", [this] {
        if (OnTypeOrgLookupChange)
            OnTypeOrgLookupChange();
    });
    hook("KIND_ORG_ID", [this] {
        if (OnKindOrgLookupChange)
            OnKindOrgLookupChange();
    });
    hook("OKVED_ID", [this] { OKVEDEditChange(); });
    hook("OKFS_ID", [this] { OKFSEditChange(); });
    hook("OKATO_ID", [this] {
        if (OnOKATOEditChange)
            OnOKATOEditChange();
    });
    // An owner given to a form without one goes again, as the lock's change event
    // of a fresh card would empty it.
    hook("OKTMO_ID", [this] {
        // The lock runs before the owner's name is shown.
        ApplyOwnerLock();
        if (OnOKTMOEditChange)
            OnOKTMOEditChange();
    });
    hook("OKPO_CODE", [this] { OKPOEditChange(); });
}

// Forms 3, 6 and 7 have no owner: the owner is emptied and locked. Another form
// unlocks it; the emptied owner is not brought back.
void TOrgEditFrame::ApplyOwnerLock()
{
    // The row's form, not the edit's: the edit may not follow the row (a hidden editor).
    const QVariant form = fieldValue(Query, "OKFS_ID");
    // A null form counts as 0, which is unlocked.
    const qlonglong f = isNullValue(form) ? 0 : form.toLongLong();
    const bool locked = f == 3 || f == 6 || f == 7;
    if (locked && Query->active()) {
        db::Field* owner = Query->findField(QStringLiteral("OKTMO_ID"));
        // A read-only frame or query keeps the owner, but the edit is still locked below. A
        // browsed row is put into edit first so that the owner can be cleared.
        if (owner && !owner->isNull() && !readOnly_ && !Query->readOnly()) {
            // Traced: a browsed row with form 6 and owner 4601000 goes into edit, and its OKTMO_ID
            // becomes null.
            if (Query->state() == db::DataState::Browse)
                Query->edit();
            owner->clear();
        }
    }
    // Read-only when locked or when the whole frame is read-only. Only the lock hides the owner's
    // buttons.
    OKTMOEdit->setReadOnly(locked || readOnly_);
    OKTMOEdit->setEditButtonsVisible(!locked);
    OKTMOEdit->setDropDownButtonVisible(!locked);
    // The colour depends on the cause: MenuColor when locked, the button colour for a read-only
    // frame, and the base colour otherwise.
    if (locked)
        OKTMOEdit->setColor(MenuColor);
    else if (readOnly_)
        OKTMOEdit->setColor(QApplication::palette().color(QPalette::Button));
    else
        OKTMOEdit->setColor(QApplication::palette().color(QPalette::Base));
}

void TOrgEditFrame::OKFSEditExit()
{
    MarkRequiredFields();
}

bool TOrgEditFrame::OKFSEditUpdateData(QVariant& key)
{
    // A hidden frame or an empty owner edit gives no warnings. The form is always accepted; the
    // warnings only inform.
    if (!Showing() || isNullValue(OKTMOEdit->value()))
        return true;
    // Traced: form 5 with owner 45 warns Municipal, since "45" does not start with "46". Form 4
    // with owner 4601000 warns Subject.
    for (orgcheck::OwnerWarning w : orgcheck::OwnerWarnings(key, fieldValue(Query, "OKTMO_ID")))
        Warn(w == orgcheck::OwnerWarning::Municipal ? orgcheck::OwnerMunicipalText : orgcheck::OwnerSubjectText,
             OKFSEdit->comboBox());
    return true;
}

void TOrgEditFrame::OKATOEditChange()
{
    showName(StaticText33, NameOf(OKTMOQuery, fieldValue(Query, "OKATO_ID")));
}

void TOrgEditFrame::OKATOEditExit()
{
    MarkRequiredFields();
}

bool TOrgEditFrame::OKATOEditUpdateData(QVariant& key)
{
    // The place is always accepted. A refused place only warns, and only while the frame is
    // visible.
    if (Showing() && orgcheck::PlaceNotAllowed(key, Data ? Data->OKTMORegMemTable : nullptr))
        Warn(orgcheck::PlaceText, OKATOEdit->comboBox());
    return true;
}

void TOrgEditFrame::OKTMOEditChange()
{
    showName(StaticText34, NameOf(OKTMOQuery, fieldValue(Query, "OKTMO_ID")));
}

bool TOrgEditFrame::OKTMOEditUpdateData(QVariant& key)
{
    // The form is read from the form edit, not from the row, so a form still being typed is used.
    if (!Showing() || isNullValue(OKFSEdit->value()))
        return true;
    for (orgcheck::OwnerWarning w : orgcheck::OwnerWarnings(OKFSEdit->value(), key))
        Warn(w == orgcheck::OwnerWarning::Municipal ? orgcheck::OwnerMunicipalText : orgcheck::OwnerSubjectText,
             OKTMOEdit->comboBox());
    return true;
}

bool TOrgEditFrame::Showing() const
{
    // Visibility is the test, so a hidden editor never shows a message box.
    return isVisible();
}

void TOrgEditFrame::Warn(const QString& text, QWidget* focusBack)
{
    ui::MessageBox(window(), text, QStringLiteral("Внимание!"), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    // After the box closes, focusBack is handed to ui::detail::keepFocus.
    ui::detail::keepFocus(focusBack);
}

// ---------------------------------------------------------------- checks

QStringList TOrgEditFrame::CheckLines()
{
    // With no open row, or an empty one, there are no lines, so IsValid is true.
    if (!Query->active() || Query->isEmpty())
        return {};
    orgcheck::CardValues v;
    v.name = fieldValue(Query, "ORG_NAME");
    v.type = fieldValue(Query, "TYPE_ORG_ID");
    v.kind = fieldValue(Query, "KIND_ORG_ID");
    v.opf = fieldValue(Query, "OPF_ID");
    v.form = fieldValue(Query, "OKFS_ID");
    v.branch = fieldValue(Query, "SOC_SYSTEM_ID");
    v.inn = fieldValue(Query, "INN");
    v.place = fieldValue(Query, "OKATO_ID");
    v.owner = fieldValue(Query, "OKTMO_ID");
    // A type not of the branch or a kind not of the type is shown empty: missing.
    v.typeShown = isNullValue(v.type) || !NameOf(TypeOrgQuery, v.type).isEmpty()
                  || (TypeOrgQuery->active() && TypeOrgQuery->lookup(QStringLiteral("ID"), {v.type}, QStringLiteral("ID")).isValid());
    v.kindShown = isNullValue(v.kind) || !NameOf(KindOrgQuery, v.kind).isEmpty()
                  || (KindOrgQuery->active() && KindOrgQuery->lookup(QStringLiteral("ID"), {v.kind}, QStringLiteral("ID")).isValid());
    // Captured by value, because the lambda is called inside orgcheck::CheckLines.
    db::Dataset* regional = Data ? Data->OKTMORegMemTable : nullptr;
    return orgcheck::CheckLines(
        v, [this](const QVariant& id) { return NameOf(OKTMOQuery, id); },
        [regional](const QVariant& place) { return orgcheck::PlaceNotAllowed(place, regional); });
}

bool TOrgEditFrame::IsValid()
{
    // Each call rebuilds the lines from the row, so IsValid and GetCheckMessages agree only if the
    // row did not change between them.
    return CheckLines().isEmpty();
}

void TOrgEditFrame::GetCheckMessages(QString& text)
{
    text = orgcheck::CheckText(CheckLines());
}

void TOrgEditFrame::OKPOEditChange()
{
    // Typed text (per keystroke) or else the row's code: a number names an entry.
    bool ok = false;
    // Traced: typed "  0012345" is trimmed to "0012345", read as 12345, and named from OKPOQuery.
    // Empty or non-numeric text gives an empty name.
    const QString text = (OKPOEdit->isModified() ? OKPOEdit->text() : fieldValue(Query, "OKPO_CODE").toString()).trimmed();
    const qlonglong code = text.toLongLong(&ok);
    showName(StaticText35, ok ? NameOf(OKPOQuery, code) : QString());
}

bool TOrgEditFrame::OKPOEditUpdateData(QString& text)
{
    const QString code = text.trimmed();
    // The length is tested first. Nineteen digits or any non-digit is refused, while empty text
    // passes and is stored empty.
    bool digits = code.size() <= kOkpoDigits;
    for (QChar c : code)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) {
        ui::MessageBox(window(),
                       QStringLiteral("Неправильно заполнено поле ОКПО") + kLineBreak
                           + QStringLiteral("Код ОКПО может состоять только из цифр, не более %1").arg(kOkpoDigits),
                       QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
        // The text is refused by returning false, with no SilentAbort thrown.
        return false;
    }
    // The trimmed text is what gets written.
    text = code;
    return true;
}

// ---------------------------------------------------------------- addresses

void TOrgEditFrame::ShowAddresses()
{
    const QVariant j = fieldValue(Query, "J_ADDRESS_ID"), f = fieldValue(Query, "F_ADDRESS_ID");
    // The list is closed and reopened on each call. A missing address binds a null parameter, so
    // it matches no row.
    AddressQuery->close();
    AddressQuery->setParam(QStringLiteral("J_ID"), isNullValue(j) ? QVariant() : j);
    AddressQuery->setParam(QStringLiteral("F_ID"), isNullValue(f) ? QVariant() : f);
    AddressQuery->open();
    auto text = [this](const QVariant& id) {
        if (isNullValue(id))
            return QString();
        const QVariant t = AddressQuery->lookup(QStringLiteral("ADDRESS_ID"), {id}, QStringLiteral("ADDRESS_ADDRESS"));
        return isNullValue(t) ? QString() : t.toString();
    };
    JAddressEdit->setText(text(j));
    // The cursor is set to 0 so that the start of a long address is visible.
    JAddressEdit->setCursorPosition(0);
    FAddressEdit->setText(text(f));
    FAddressEdit->setCursorPosition(0);
}

void TOrgEditFrame::AddressButtonClick(const QString& fieldName, AddressButton button)
{
    // A read-only card, or one without a row, ignores the buttons.
    if (readOnly_ || !Query->active())
        return;
    db::Field& field = Query->field(fieldName);
    if (button == AddressButton::Delete) {
        // Only the reference goes; the address row stays.
        field.clear();
        ShowAddresses();
        return;
    }
    auto form = CreateForm<TAddressEditForm>(window());
    // Edit with a stored address opens that address. New, or Edit with no address, opens the form
    // without an id.
    if (button == AddressButton::Edit && !field.isNull()) {
        AddressId = int(field.asInteger());
        form->SetId(AddressId);
    } else {
        AddressId = field.isNull() ? -1 : int(field.asInteger());
    }
    // A cancelled dialog changes nothing and does not redisplay the addresses.
    if (ui::ExecModal(form.get()) != ui::mrOk)
        return;
    // -1: no address was ever stored or chosen.
    if (AddressId != -1 && (field.isNull() || field.asInteger() != AddressId))
        field.setValue(AddressId);
    ShowAddresses();
}

// Buttons 0, 1 and 2 of the legal address map to New, Edit and Delete.
void TOrgEditFrame::JAddressEditEditButtons0Click() { AddressButtonClick(QStringLiteral("J_ADDRESS_ID"), AddressButton::New); }
void TOrgEditFrame::JAddressEditEditButtons1Click() { AddressButtonClick(QStringLiteral("J_ADDRESS_ID"), AddressButton::Edit); }
void TOrgEditFrame::JAddressEditEditButtons2Click() { AddressButtonClick(QStringLiteral("J_ADDRESS_ID"), AddressButton::Delete); }
// The same three mappings for the actual address.
void TOrgEditFrame::FAddressEditEditButtons0Click() { AddressButtonClick(QStringLiteral("F_ADDRESS_ID"), AddressButton::New); }
void TOrgEditFrame::FAddressEditEditButtons1Click() { AddressButtonClick(QStringLiteral("F_ADDRESS_ID"), AddressButton::Edit); }
void TOrgEditFrame::FAddressEditEditButtons2Click() { AddressButtonClick(QStringLiteral("F_ADDRESS_ID"), AddressButton::Delete); }

// ---------------------------------------------------------------- pickers

void TOrgEditFrame::PickInto(ui::DbLookupCombo* edit, QWidget* picker)
{
    auto* dialog = qobject_cast<QDialog*>(picker);
    // A picker that is not a QDialog is ignored.
    if (!dialog)
        return;
    // DictFindResult is seeded with the current value before the dialog runs.
    DictFindResult = edit->value();
    ui::ExecModal(dialog);
    // Cancel leaves DictFindResult as it was put: the value stays. The value
    // passes the edit's update-data as a chosen one does.
    edit->setValue(DictFindResult);
}

void TOrgEditFrame::OKATOEditEditButtons0Click()
{
    if (readOnly_)
        return;
    // A preset DictFindForm is reused. Otherwise a picker is built on the place-of-location frame,
    // which offers only the restricted territories.
    if (DictFindForm) {
        PickInto(OKATOEdit, DictFindForm);
        return;
    }
    auto form = TDictFindForm::CreateWithFrame(window(), new TOKTMOViewFpFrame);
    PickInto(OKATOEdit, form.get());
}

void TOrgEditFrame::OKVEDEditEditButtons0Click()
{
    if (readOnly_)
        return;
    // A fresh picker is built for each click.
    auto form = TDictFindForm::CreateWithFrame(window(), new TOKVEDViewFrame);
    PickInto(OKVEDEdit, form.get());
}

void TOrgEditFrame::OKTMOEditEditButtons0Click()
{
    // An owner locked by the form opens no picker. The owner picker uses the full OKTMO frame,
    // "Иные субъекты РФ" included.
    if (readOnly_ || OKTMOEdit->isReadOnly())
        return;
    auto form = TDictFindForm::CreateWithFrame(window(), new TOKTMOViewFrame);
    PickInto(OKTMOEdit, form.get());
}

// ---------------------------------------------------------------- frame operations

void TOrgEditFrame::CloneData(int) {}

void TOrgEditFrame::SaveData()
{
    // Only a row in Edit state gets SchemaId here. A failure to set it is ignored, and the save
    // goes on.
    if (Query->active() && Query->state() == db::DataState::Edit) {
        try {
            Query->field(QStringLiteral("SCHEMA_ID")).setValue(SchemaId);
        } catch (...) {
        }
    }
    TBaseFrame::SaveData();
}

void TOrgEditFrame::SetReadOnly(bool value)
{
    // readOnly_ is set first, because ApplyOwnerLock below reads it.
    readOnly_ = value;
    TBaseFrame::SetReadOnly(value);
    // These boxes are set again after the base call, so they stay read-only whatever the value.
    for (ui::DbEdit* a : {JAddressEdit, FAddressEdit}) {
        a->setReadOnly(true);
        a->setColor(MenuBarColor);
    }
    SocSystemEdit->setReadOnly(true);
    SocSystemEdit->setColor(MenuBarColor);
    ApplyOwnerLock();
    // Only an editable card is painted with the required colours.
    if (!value)
        MarkRequiredFields();
}

void TOrgEditFrame::FitMaskToValue(ui::DbEdit* edit)
{
    // The first time an editor's mask is widened, its own mask is saved in hostMasks_ and is
    // reused as the reference afterwards.
    const QString mask = hostMasks_.contains(edit) ? hostMasks_.value(edit) : edit->inputMask();
    if (mask.isEmpty() || !Query->active())
        return;
    const db::Field* field = Query->findField(edit->fieldName());
    const int length = field ? int(field->asString().trimmed().size()) : 0;
    // The positions are the length of the first ';'-section, with the '!' included. That is 13 for
    // INN's mask and 10 for KPP's, so a value is widened only from 14 or 11 characters.
    const int positions = int(mask.section(QLatin1Char(';'), 0, 0).size());
    if (length > positions) {
        hostMasks_.insert(edit, mask);
        // Traced: a 14-character INN gets "!" followed by 14 nines. A later value of 13 characters
        // or fewer brings the saved mask back and resets the edit.
        edit->setDesignerMask(QStringLiteral("!%1;1; ").arg(QString(length, QLatin1Char('9'))));
    } else if (hostMasks_.contains(edit)) {
        edit->setInputMask(hostMasks_.take(edit));
        edit->reset();
    }
}

void TOrgEditFrame::FitCodeWidths()
{
    // A code cut is a wrong value on screen: each code's box is at least as wide
    // as the longest value it takes (the mask's positions, or a longer stored value).
    const auto fit = [](ui::DbEdit* edit, int digits) {
        // Traced for KPP: the width is measured on nine zeros, or on the displayed text when that
        // is longer.
        QString longest(digits, QLatin1Char('0'));
        if (edit->QLineEdit::displayText().size() > longest.size())
            longest = edit->QLineEdit::displayText();
        edit->setMinimumWidth(ui::LineEditWidthFor(edit, longest));
    };
    fit(INNEdit, 12);
    fit(KPPEdit, 9);
    fit(OKPOEdit, kOkpoDigits);
}

void TOrgEditFrame::QueryAfterOpen()
{
    // Masks are fitted before widths, because the widths measure the text shown under the fitted
    // mask.
    TBaseFrame::QueryAfterOpen();
    FitMaskToValue(INNEdit);
    FitMaskToValue(KPPEdit);
    FitCodeWidths();
    // The hooks come before ApplyRecordRules. Required fields are painted last, after the type and
    // kind lists have been reopened on this row.
    HookRowRules();
    ApplyRecordRules();
    ShowAddresses();
    MarkRequiredFields();
}

void TOrgEditFrame::QueryBeforePost()
{
    TBaseFrame::QueryBeforePost();
    // The colours are refreshed just before posting, from the row's values.
    MarkRequiredFields();
    // What is stored comes from the row, never from the edits: a hidden editor
    // opened on another organisation may still show the previous one's text.
    // The blanks that fill a mask are no part of a number.
    for (const QString name : {QStringLiteral("INN"), QStringLiteral("KPP")}) {
        db::Field& field = Query->field(name);
        if (field.isNull())
            continue;
        // Traced: "1234567890  " is stored as "1234567890", and text made only of blanks makes the
        // field null.
        const QString text = field.asString().trimmed();
        if (text.isEmpty())
            field.clear();
        else if (field.asString() != text)
            field.setAsString(text);
    }
}
