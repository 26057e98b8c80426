#pragma once
// Section 3, licences: one row per licensed economic activity (OKVED), with the
// licence's number, dates and issuer; the user appends a row per licence.
#include "AddedRowList.h"

class TS3Frame : public TAddedRowListFrame {
    Q_OBJECT
public:
    explicit TS3Frame(QWidget* parent = nullptr);

    static constexpr int AddedRowIndicator = 8006;
    // F1 looks the help text up in this table whatever the row's own.
    int HelpTableVersion() const override { return HelpTable; }
    // The table whose help texts the section's balloon shows.
    static constexpr int HelpTable = 7976;

    // The classifier picker of the activity columns (edit button, Ctrl+F): a
    // confirmed choice is written into the current licence row; Cancel, a title
    // row or an empty list change nothing.
    void PickActivity();
    // The check of a typed licence date: empty, or a real day in the locale's
    // day.month.year form; else the message and the cell keeps its value.
    void CheckDate(ui::UpdateDataArgs& args);
    // The refusal text of a date.
    static QString DateMessage(const QString& typed);
    void DataGridDrawColumnCell(ui::DrawCellArgs& args) override;

    // Shows the picker (a test may answer it).
    static std::function<int(QDialog*)> ShowPicker;
};
