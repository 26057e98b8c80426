/*
 * Builds the address window by placing a new address frame, owned by the form, in the base form's
 * client area; Enter-as-Tab is installed after the base creation step.
 */
#include "AddressEditFormUnit.h"

#include "AddressEditFrameUnit.h"

#include "platform/ui/EnterAsTab.h"

#include <QVBoxLayout>

TAddressEditForm::TAddressEditForm(QWidget* owner)
    : TBaseEditForm(owner)
{
    setObjectName(QStringLiteral("AddressEditForm"));
    setWindowTitle(QStringLiteral("Редактирование адреса"));
    resize(520, 330);
    AddressEditFrame = new TAddressEditFrame(this);
    ClientLayout()->addWidget(AddressEditFrame);
}

void TAddressEditForm::FormCreate()
{
    TBaseEditForm::FormCreate();
    ui::EnterAsTab::install(this);
}
