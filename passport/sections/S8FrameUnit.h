#pragma once
// Section 8, buildings: the indicator values of the passport's buildings (rows
// hang on BUILDINGS). The value column shows a calculated text (a dictionary
// name on the dictionary rows, the stored text elsewhere); one of eight editors
// laid over the focused value cell, chosen by the row's ORDR, writes the value:
// six dictionary lookups, a year editor for the two year rows and a plain edit.
// The number rows are typed and checked by their row number and indicator.
#include "passport/FRGridBaseFrameUnit.h"

#include <QVariant>

class DisplayResolver;
class QKeyEvent;

namespace xml {
class Node;
}

namespace ui {
class CellEditorHost;
class DbEdit;
class DbLookupCombo;
class OptionalSpinEdit;
}

class TS8Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS8Frame(QWidget* parent = nullptr);
    ~TS8Frame() override;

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

    // Components (objectName = the name).
    db::Dataset* YesNoQuery = nullptr;
    ui::DbLookupCombo *YesNoLookup = nullptr, *BuildingTypeLookup = nullptr, *OKOFLookup = nullptr,
                      *TitleKindLookup = nullptr, *TitleDeedLookup = nullptr, *ResourceKindLookup = nullptr;
    ui::OptionalSpinEdit* YearEdit = nullptr;
    ui::DbEdit* ValEdit = nullptr;
    ui::CellEditorHost* CellEditors = nullptr;
    DisplayResolver* Display = nullptr;

    QWidget* EditorWidget(Editor editor) const;
    // The editor of a dataset row: none on title rows.
    QWidget* EditorForRow(int row) const;
    // Whether ValEdit takes a typed character on the current row.
    bool ValEditAccepts(const QString& typed) const;

    // The building whose rows the grid shows (0: none).
    qlonglong CurrentBuildingId() const;

    void OpenQuery() override;
    void HideCellEditors() override;
    void DataGridDrawColumnCell(ui::DrawCellArgs& args) override;
    void DataGridKeyDown(QKeyEvent* event, bool& swallow) override;
    void DataGridGetCellParams(ui::CellParams& params) override;
    void SetReadOnly(bool value) override;

    // Re-creates the passport's buildings from the TABLE elements of an imported
    // exchange file, before its cells arrive. Not built yet: nothing is created.
    void ImportTables(const xml::Node* tableEx);

protected:
    void QueryAfterOpen() override;
    void QueryBeforePost() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int OrdrOf(int row) const;
    QVariant RowValue(int row, const QString& field) const;
    // The year editor: loads the row's year, or hands a typed or stepped year to it.
    void PlaceYear(int row);
    bool CommitYear(int row);
};
