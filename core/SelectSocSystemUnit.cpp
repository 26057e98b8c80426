/*
 * Lets the user pick one social system from tbl_soc_system in an editable box and hands it back as
 * SocSystemId. The constructor reads the table, fills the box with each row's NAME keyed by its ID
 * and leaves nothing picked. Each change of the box copies the picked row's ID into the one-field
 * memory table and enables "Выбрать" only then; the button's click turns that ID into SocSystemId.
 */
#include "SelectSocSystemUnit.h"

#include "BaseFormUnit.h"
#include "DataUnit.h"
#include "appUtil.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

TSelectSocSystemForm::TSelectSocSystemForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectSocSystemForm"));
    setWindowTitle(QStringLiteral("Выбор системы соц.сферы"));
    resize(328, 66);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Система соц.сферы"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    SocSystemLookup = new QComboBox(this);
    SocSystemLookup->setObjectName(QStringLiteral("SocSystemLookup"));
    // Editable so the user can type a name; NoInsert keeps typed text out of the list.
    SocSystemLookup->setEditable(true);
    SocSystemLookup->setInsertPolicy(QComboBox::NoInsert);
    SocSystemLookup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Label2->setBuddy(SocSystemLookup);
    row->addWidget(Label2);
    row->addWidget(SocSystemLookup, 1);
    layout->addLayout(row);

    Footer = new QWidget(this);
    Footer->setObjectName(QStringLiteral("Footer"));
    auto* footer = new QHBoxLayout(Footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addStretch(1);
    JvFooterBtn1 = new ui::ModalButton(QStringLiteral("Выбрать"), ui::mrOk, Footer);
    JvFooterBtn1->setObjectName(QStringLiteral("JvFooterBtn1"));
    JvFooterBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    JvFooterBtn1->OnClick = [this] { JvFooterBtn1Click(); };
    JvFooterBtn2 = new ui::ModalButton(QStringLiteral("Отмена"), ui::mrCancel, Footer);
    JvFooterBtn2->setObjectName(QStringLiteral("JvFooterBtn2"));
    JvFooterBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    footer->addWidget(JvFooterBtn1);
    footer->addWidget(JvFooterBtn2);
    layout->addWidget(Footer);

    SocSystemQuery = new db::Dataset(Data ? Data->Db : nullptr, Data ? Data->SelectTran : nullptr, this);
    SocSystemQuery->setObjectName(QStringLiteral("SocSystemQuery"));
    SocSystemQuery->setSQL(QStringLiteral("select *  from tbl_soc_system"));

    // No connection and no transaction: the dataset only holds the ID of the current pick.
    SocSystemMemTable = new db::Dataset(nullptr, nullptr, this);
    SocSystemMemTable->setObjectName(QStringLiteral("SocSystemMemTable"));
    SocSystemMemTable->addField(QStringLiteral("ID"), db::FieldType::Integer);

    // Creation.
    SocSystemId = -1;
    if (SocSystemMemTable->active())
        SocSystemMemTable->close();
    SocSystemMemTable->open();
    // The memory table stays in insert state for the dialog's life, so its ID field can be set and
    // cleared without posting.
    SocSystemMemTable->insert();
    if (!SocSystemQuery->active())
        SocSystemQuery->open();
    // The box is filled before the change handlers are connected, so the filling picks nothing.
    FillList();
    JvFooterBtn1->setEnabled(false);

    connect(SocSystemLookup, &QComboBox::currentIndexChanged, this, ui::Handler([this] { SocSystemLookupChange(); }));
    connect(SocSystemLookup, &QComboBox::editTextChanged, this, ui::Handler([this] { SocSystemLookupChange(); }));
    CenterOnScreen(this);
}

void TSelectSocSystemForm::FillList()
{
    // Blocked so clearing and filling do not run SocSystemLookupChange; item N is query row N,
    // which SocSystemLookupChange relies on.
    const QSignalBlocker blocker(SocSystemLookup);
    SocSystemLookup->clear();
    for (int row = 0; row < SocSystemQuery->recordCount(); ++row) {
        SocSystemLookup->addItem(SocSystemQuery->rowDisplayText(row, SocSystemQuery->field(QStringLiteral("NAME")).index()),
                                 SocSystemQuery->rowValue(row, SocSystemQuery->field(QStringLiteral("ID")).index()));
    }
    // No current item and no text: the user starts with nothing picked.
    SocSystemLookup->setCurrentIndex(-1);
    SocSystemLookup->setEditText(QString());
}

void TSelectSocSystemForm::SocSystemLookupChange()
{
    if (SocSystemLookup->currentText().isEmpty()) {
        if (SocSystemLookup->currentIndex() != -1) {
            // The index is dropped with signals blocked, so the handler does not run again for its
            // own change.
            const QSignalBlocker blocker(SocSystemLookup);
            SocSystemLookup->setCurrentIndex(-1);
        }
        SocSystemMemTable->field(QStringLiteral("ID")).clear();
        JvFooterBtn1->setEnabled(false);
        return;
    }
    const int index = SocSystemLookup->currentIndex();
    // Only text equal to the current item's text counts as a pick; typed text matching no item
    // leaves the ID and the button as they were.
    if (index < 0 || SocSystemLookup->itemText(index) != SocSystemLookup->currentText())
        return;
    // The box keeps the query's order, so index 2 selects query row 2 and its ID.
    SocSystemQuery->setRecNo(index);
    SocSystemMemTable->field(QStringLiteral("ID")).setValue(SocSystemQuery->field(QStringLiteral("ID")).value());
    // A row whose ID is null is copied but does not enable "Выбрать".
    if (!SocSystemQuery->field(QStringLiteral("ID")).isNull())
        JvFooterBtn1->setEnabled(true);
}

void TSelectSocSystemForm::JvFooterBtn1Click()
{
    const db::Field& id = SocSystemMemTable->field(QStringLiteral("ID"));
    // An empty pick leaves SocSystemId at -1.
    if (!id.isNull())
        SocSystemId = int(id.asInteger());
}
