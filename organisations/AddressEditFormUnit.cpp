#include "AddressEditFormUnit.h"

#include "AddressEditFrameUnit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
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
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Enter moves on as Tab does; a button takes it as its own key, and an open
// drop-down list uses it to choose.
bool TAddressEditForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QWidget* focused = focusWidget();
            if (focused && !qobject_cast<QAbstractButton*>(focused) && watched == focused
                && !qobject_cast<QAbstractItemView*>(focused)) {
                focusNextChild();
                return true;
            }
        }
    }
    return TBaseEditForm::eventFilter(watched, e);
}
