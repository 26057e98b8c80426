#include "S6FrameUnit.h"

#include "platform/ui/DataGrid.h"

TS6Frame::TS6Frame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    SectionLayout layout;
    layout.Columns = {FixedColumn(), NameColumn(200, false), NumRowColumn(),
                      ValueColumn(QStringLiteral("VOLUME_SERVICE_NO_NDS"), 90),
                      ValueColumn(QStringLiteral("VOLUME_SERVICE_NDS"), 90),
                      ValueColumn(QStringLiteral("NDS"), 90),
                      ValueColumn(QStringLiteral("COUNT_CONSUMERS"))};
    layout.AddedRowIndicators = {AddedRowIndicator};
    layout.InfoNote = ThousandsNote;
    for (const char* f : {"VOLUME_SERVICE_NO_NDS", "VOLUME_SERVICE_NDS", "NDS", "COUNT_CONSUMERS"})
        layout.Rules << ValueRule{.Field = QLatin1String(f), .Pattern = &Decimal1Regex, .Message = Decimal1FormatMsg};

    AddedRowPolicy policy;
    policy.Indicator = AddedRowIndicator;
    policy.NewName = QStringLiteral("Новое подразделение");
    policy.FirstOrdr = 0;
    policy.MinDeletableOrdr = 2;
    policy.RenumberFromRow = 2;
    SetUpAddedRows(layout, policy);

    // The first row's name is the section's own, as in section 2.
    DataGrid->onCellEditable = [this](int row, int column) {
        if (row == 0 && column == 1)
            return false;
        return CellEditable(row, column);
    };
    // A post of the user is committed at once; the program's own loops (add,
    // delete, fill, import) commit once at their end.
    Query->afterPost = [this](db::Dataset&) {
        if (!ProgramPosting && !IsImporting() && UpdTran->active())
            UpdTran->commit();
    };
}

TS6Frame::~TS6Frame()
{
    Query->afterPost = nullptr;
}
