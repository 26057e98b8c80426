#pragma once
// Section 8, buildings: the indicator values of the passport's buildings (rows
// hang on BUILDINGS). The value column shows a calculated text (a dictionary
// name on the dictionary rows, the stored text elsewhere); one of eight editors
// laid over the focused value cell, chosen by the row's ORDR, writes the value:
// six dictionary lookups, a year editor for the two year rows and a plain edit.
// The number rows are typed and checked by their row number and indicator.
#include "passport/sections/ObjectList.h"

#include <QVariant>

namespace ui {
class OptionalSpinEdit;
}

class TS8Frame : public TObjectListFrame {
    Q_OBJECT
public:
    explicit TS8Frame(QWidget* parent = nullptr);

    // The policy of the section (owner table, names, messages, list).
    static ObjectListPolicy BuildingPolicy();

    // The editors, in the order the value rows use them.
    enum class Editor { Val, BuildingType, OKOF, Year, TitleDeed, TitleKind, YesNo, ResourceKind };
    // The editor of an indicator by its ORDR.
    static Editor EditorOfOrdr(int ordr);
    // Whether the plain editor takes a typed character: the row numbered "01"
    // any; the others Backspace, Tab, ",", "." and digits, and the text with the
    // character appended at its end must stay a number with up to two (rows 6, 9
    // and 10) or one fraction digit.
    static bool ValEditTakes(const QVariant& numRow, const QString& text, const QString& typed);
    // The two year rows (by indicator).
    static bool IsYearRow(int pokVersion);
    // The check of a number row before posting (null: none).
    static const ValueRule* CheckOf(int pokVersion);
    // The value of a cell in the exchange file: the year rows carry "01.01." and
    // the year only, the others the stored text.
    static QString ExportedValue(int pokVersion, const QVariant& stored);

    static const QString Decimal2Message;
    static const QString Decimal1Message;
    static constexpr int TableVersion = 11420;

    // Components (objectName = the name), besides the list's and ValEdit.
    db::Dataset* YesNoQuery = nullptr;
    ui::DbLookupCombo *YesNoLookup = nullptr, *BuildingTypeLookup = nullptr, *OKOFLookup = nullptr,
                      *TitleKindLookup = nullptr, *TitleDeedLookup = nullptr, *ResourceKindLookup = nullptr;
    ui::OptionalSpinEdit* YearEdit = nullptr;

    QWidget* EditorWidget(Editor editor) const;

    QWidget* EditorForOrdr(int ordr) const override;
    bool ValEditAccepts(const QString& typed) const override;
    // The year rows normalised without a message; the number rows checked, a
    // refusal leaving the row-number column selected.
    void CheckRowBeforePost() override;
    QString ExportedValue(const db::Dataset& rows, int row, const QString& field) const override;
    // The year rows' value cells: bold red unless the stored value is a date.
    void DataGridGetCellParams(ui::CellParams& params) override;

private:
    QVariant RowValue(int row, const QString& field) const;
    // The year editor: loads the row's year, or hands a typed or stepped year to it.
    void PlaceYear(int row);
    bool CommitYear(int row);

    bool okofListLoaded_ = false;
};
