#pragma once
// The organisation window: the organisation card with Save and Cancel. It saves
// only a card whose checks pass; otherwise it lists what is missing and stays
// open. Enter moves to the next control unless a button has the focus.
//
// Use: CreateForm<TOrgEditForm>(owner); SetId(id) (-1: a new organisation);
// ui::ExecModal; free.
#include "core/BaseEditFormUnit.h"

class TOrgEditFrame;

class TOrgEditForm : public TBaseEditForm {
    Q_OBJECT
public:
    explicit TOrgEditForm(QWidget* owner = nullptr);

    TOrgEditFrame* OrgEditFrame;

    void FormCreate() override;
    // An organisation deleted meanwhile is not opened as a new one: the window says
    // so and offers nothing to save.
    void SetId(int id) override;

protected:
    // Valid card: save and close with OK; a refused save shows the database's
    // message and keeps the window. Invalid: "В паспорте организации заполнены не
    // все обязательные поля!" and the check lines, the window stays.
    void SaveActionExecute() override;
};
