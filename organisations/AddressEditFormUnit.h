#pragma once
// The address window: the address frame with Save and Cancel. Enter moves to the
// next control unless a button has the focus.
//
// Use: CreateForm<TAddressEditForm>(owner); SetId(id) for an existing address
// (nothing for a new one); ui::ExecModal; on OK read AddressId.
#include "core/BaseEditFormUnit.h"

class TAddressEditFrame;

class TAddressEditForm : public TBaseEditForm {
    Q_OBJECT
public:
    explicit TAddressEditForm(QWidget* owner = nullptr);

    TAddressEditFrame* AddressEditFrame;

    void FormCreate() override;
};
