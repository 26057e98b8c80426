#pragma once
// The value-list sections: single-column indicator lists whose value column shows
// a calculated text (a dictionary name on the rows that take a yes/no or a target
// market, the stored text elsewhere). The grid never edits the value itself: one
// of two editors laid over the focused value cell does, a lookup box on the listed
// rows and a plain edit on the others, both bound to POK_VAL. Every member differs
// from the others only by its settings in one table.
#include "passport/FRGridBaseFrameUnit.h"

class DisplayResolver;
class QKeyEvent;

namespace ui {
class CellEditorHost;
class DbEdit;
class DbLookupCombo;
}

struct ValueListMember {
    QString ClassName;
    // Rows (ORDR) whose value is chosen in the lookup.
    QList<int> ListedRows;
    // The dictionary of the lookup: 3 yes/no, 21 target markets.
    int DictionaryCode = 3;
    // Characters the grid lets through.
    KeyFilter GridKeys = KeyFilter::Number;
    // Typing in ValEdit: rows that take any character, the filter of the others,
    // then the pattern of the row for the text with the character appended.
    ValueRule FreeRows;
    KeyFilter EditKeys = KeyFilter::Digits;
    QList<ValueRule> TypingRules;
    // Colouring and check before posting of the stored value (empty: none).
    QList<ValueRule> Checks;
    // On entering the frame the first column is selected instead of the value column.
    bool FirstColumnOnEnter = false;
    // The import lets no exception escape.
    bool QuietImport = false;
    int DisplaySize = 255;
};

// The member's settings by its frame's class name (an unknown name: defaults).
const ValueListMember& ValueListSettings(const QString& className);
// Every member's class name, in the order of the table.
QStringList ValueListClasses();

class TValueListFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    ~TValueListFrame() override;

    // Components (objectName = the name). The lookup is YesNoLookup over
    // YesNoQuery, or TargetMarketLookup over TargetMarketQuery.
    ui::DbLookupCombo* ListLookup = nullptr;
    db::Dataset* ListQuery = nullptr;
    ui::DbEdit* ValEdit = nullptr;
    ui::CellEditorHost* CellEditors = nullptr;
    DisplayResolver* Display = nullptr;

    const ValueListMember& Member() const { return *member_; }

    // The editor of a dataset row: none on title rows, the lookup on listed rows,
    // ValEdit on the others.
    QWidget* EditorForRow(int row) const;
    // Whether ValEdit takes a typed character on the current row (the filter, then
    // the row's pattern for its text with the character typed over the selection,
    // or at the caret).
    bool ValEditAccepts(const QString& typed) const;
    // Why ValEdit does not take a typed character (or a pasted text): null when it
    // does, empty when it is not typed without a word (a letter in a number row),
    // else the message of the row's number form.
    QString ValEditRefusal(const QString& typed) const;

    void HideCellEditors() override;
    void DataGridDrawColumnCell(ui::DrawCellArgs& args) override;
    void DataGridKeyDown(QKeyEvent* event, bool& swallow) override;
    void DataGridGetCellParams(ui::CellParams& params) override;
    void SetReadOnly(bool value) override;
    void ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                   const QString& additPokName, const QString& tableName, int tableOrd) override;
    // The grid takes the focus with the value column (or the first column) current.
    void FrameEnter();

    // The section table's columns that the query reads and the update statements write.
    static QStringList TableColumns(const QString& table);

protected:
    explicit TValueListFrame(QWidget* parent);
    // Declares the member's section; called by the member's constructor, so that
    // the section takes its name from the member's class. layout may add to the
    // member's (roles, totals).
    void SetUpValueList(const QString& className, SectionLayout layout = {});

    void QueryAfterOpen() override;
    void QueryBeforePost() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // ORDR of a dataset row (-1 when unknown).
    int OrdrOf(int row) const;

private:
    const ValueListMember* member_ = nullptr;
};
