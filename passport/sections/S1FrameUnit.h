#pragma once
// Section 1, general indicators: one text value per indicator row. The value
// column shows a calculated text (a dictionary name on the yes/no, settlement
// type, organisation type and kind rows, the stored text elsewhere) and is never
// edited in the grid: each row has its own editor laid over the focused value
// cell, chosen by the row's ORDR (yes/no lookups, a date, a number, a phone, plain
// text). The type and kind rows copy the organisation's values at every opening and
// are read-only here; the exchange file takes them, and a normalised licence date,
// from the organisation and the stored text.
#include "passport/FRGridBaseFrameUnit.h"

#include <QVariant>

class DisplayResolver;
class QKeyEvent;
class QLineEdit;

namespace ui {
class CellEditorHost;
class DateEdit;
class DbEdit;
class DbLookupCombo;
class DbSpinEdit;
}

class TS1Frame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    explicit TS1Frame(QWidget* parent = nullptr);
    ~TS1Frame() override;

    // Components (objectName = the name).
    db::Dataset *YesNoQuery, *YesNoNPQuery, *TypeOrgQuery, *KindOrgQuery, *OrgQuery;
    ui::DbLookupCombo *YesNoLookup, *YesNoNPLookup, *TypeOrgLookup, *KindOrgLookup;
    ui::DateEdit* LicDateEdit;
    ui::DbSpinEdit* NumEdit;
    QLineEdit* PhoneEdit; // a mask; its text goes to POK_VAL on leaving
    ui::DbEdit* ValEdit;
    ui::CellEditorHost* CellEditors = nullptr;
    DisplayResolver* Display = nullptr;

    // The editor of a row by its ORDR, and of a dataset row (none on title rows).
    QWidget* EditorForOrdr(int ordr) const;
    QWidget* EditorForRow(int row) const;

    // What the phone editor shows for a stored value: the value itself when empty
    // or already in the form "+7(", else the phone found in it, a blank and the old text.
    static QString PhoneShown(const QString& stored);
    // What leaving the phone editor stores for its text (literals and blanks of the
    // mask included): the text without trailing blanks; null when no digit or
    // letter follows "+7(".
    static QVariant PhoneStored(const QString& text);
    // The licence date as the exchange file writes it: characters 1-2, 4-5 and
    // 7-10 of the stored text joined by points; empty when null or when that is no date.
    static QString ExchangeLicDate(const QVariant& stored);

    // --- TBaseFrame / grid frame -------------------------------------------------
    // The framework's opening, then the type and kind rows set to the
    // organisation's values (committed; a database error rolls back quietly).
    void Open(int passportId) override;
    void ExportXml() override;
    // An open editor's text goes to its row first (the date and the phone too).
    void SaveData() override;
    void Init() override;
    void HideCellEditors() override;
    void SetReadOnly(bool value) override;
    void DataGridDrawColumnCell(ui::DrawCellArgs& args) override;
    // Alt or F2 on the value column opens the row's editor (none on the type and
    // kind rows); on the row with ORDR 2 only digits, comma and point are typed.
    void DataGridKeyDown(QKeyEvent* event, bool& swallow) override;
    void FrameEnter();

protected:
    void QueryAfterOpen() override;
    void ExportCellValue(const db::Dataset& row, ExchangeCell& cell) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Reads the passport's organisation again; false (logged) when it cannot be read.
    bool ReopenOrgQuery();
    int OrdrOf(int row) const;
    // Sets the row of an ORDR to a value in UpdTran and commits, when it differs.
    void CopyOrgValue(int ordr, const QVariant& value);
    // Writes an unbound editor's text into the row it was opened for and posts.
    bool StoreText(const QVariant& value);
    void PlaceEditor(QWidget* editor, int row);
    bool CommitEditor(QWidget* editor);
};
