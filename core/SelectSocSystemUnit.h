#pragma once
// The social-system chooser asked for by the new-passport action. Its result is
// SocSystemId: the chosen system, -1 when none was chosen.
#include <QDialog>

class QComboBox;
class QLabel;
class QWidget;

namespace db {
class Dataset;
}
namespace ui {
class ModalButton;
}

class TSelectSocSystemForm : public QDialog {
    Q_OBJECT
public:
    // Creation: SocSystemId := -1, the list query is opened, "Выбрать" disabled.
    explicit TSelectSocSystemForm(QWidget* parent = nullptr);

    QLabel* Label2;
    QComboBox* SocSystemLookup;  // shows NAME of SocSystemQuery, keyed by ID
    db::Dataset* SocSystemQuery;    // "select *  from tbl_soc_system" on Data->Db in Data->SelectTran
    db::Dataset* SocSystemMemTable; // in memory, one integer field ID: the chosen value
    QWidget* Footer;
    ui::ModalButton* JvFooterBtn1; // "Выбрать"
    ui::ModalButton* JvFooterBtn2; // "Отмена"

    // Each change of the box: a picked system enables "Выбрать"; empty text disables it.
    void SocSystemLookupChange();
    // "Выбрать": SocSystemId := the picked system when there is one; closes with OK in any case.
    void JvFooterBtn1Click();

private:
    void FillList();
};
