/*
 * Builds the capacity section's grid on the added-row list: a unit column whose drop-down holds
 * only the units in UnitIds, planned and actual capacity columns checked against a two-decimal
 * pattern, and a name column that cannot be edited on the first row. Cell painting marks empty
 * required cells with RequiredColor and empty subdivision names with EmptyNameColor. For a stored
 * unit that the short list lacks, it takes the unit's name from the full units dictionary. IsValid
 * and GetCheckMessages both rely on capacityGaps, so what the check refuses and what it reports
 * match, apart from the first row's name.
 */
#include "S2FrameUnit.h"

#include "core/DataUnit.h"
#include "platform/ui/DataGrid.h"

// These ids go into the IN list of UnitsQuery when the frame is built, so editing this list
// changes which units the unit column offers.
const QList<int> TS2Frame::UnitIds = {1002, 1010, 1014, 1012, 1015, 1016, 1022, 1013, 1017,
                                      1018, 1019, 1021, 1020, 1023, 1029, 1030, 1024};

QColor TS2Frame::EmptyNameColor()
{
    return QColor(0xFF, 0xD6, 0xD6);
}

TS2Frame::TS2Frame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    // Data is checked for null, and without it the dataset gets no database or transaction.
    UnitsQuery = new db::Dataset(Data ? Data->Db : nullptr, Data ? Data->SelectTran : nullptr, this);
    UnitsQuery->setObjectName(QStringLiteral("UnitsQuery"));
    QStringList ids;
    for (int id : UnitIds)
        ids << QString::number(id);
    // The ids are joined by a comma and a blank, giving "in (1002, 1010, ..., 1024)" for the list
    // above.
    UnitsQuery->setSQL(QStringLiteral("select ID, NAME from TBL_UNITS where ID in (%1)").arg(ids.join(QStringLiteral(", "))));

    SectionLayout layout;
    ui::GridColumn unit = ListColumn(QStringLiteral("POK_UNIT"), UnitsQuery, QStringLiteral("ID"), QStringLiteral("NAME"),
                                     QString(), 200);
    unit.lookupColumns = {{.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 250}};
    unit.lookupListWidth = 350;
    unit.lookupSortable = true;
    // The column order sets the indices used elsewhere: 1 is the hidden POK_UNIT, 2 is the name, 4
    // is the unit lookup, and 5 and 6 are the values. ColumnNames, onCellEditable and
    // DataGridGetCellParams address columns by these numbers.
    layout.Columns = {FixedColumn(),
                      HiddenColumn(QStringLiteral("POK_UNIT")),
                      NameColumn(200, false),
                      NumRowColumn(),
                      unit,
                      ValueColumn(QStringLiteral("POK_PLAN")),
                      ValueColumn(QStringLiteral("POK_FACT"))};
    layout.ColumnNames = {{4, QStringLiteral("UNIT_NAME")}};
    layout.AddedRowIndicators = {AddedRowIndicator};
    layout.RowHeightFollowsText = false;
    layout.InfoNote = QStringLiteral("Внимание! Ячейки, подсвеченные красным цветом, обязательны для заполнения! "
                                     "В контестной справке(F1) имеются комментарии по заполнению данного раздела");
    for (const char* f : {"POK_PLAN", "POK_FACT"})
        layout.Rules << ValueRule{.Field = QLatin1String(f), .Pattern = &Decimal2Regex, .Message = Decimal2FormatMsg};

    AddedRowPolicy policy;
    policy.Indicator = AddedRowIndicator;
    policy.NewName = QStringLiteral("Новое подразделение");
    policy.FirstOrdr = 0;
    policy.MinDeletableOrdr = 2;
    policy.RenumberFromRow = 2;
    SetUpAddedRows(layout, policy);

    // The first row's name is the section's own: never typed over.
    DataGrid->onCellEditable = [this](int row, int column) {
        // Column 2 is the name column of the layout above. Every other cell keeps the base
        // CellEditable answer.
        if (row == 0 && column == 2)
            return false;
        return CellEditable(row, column);
    };
}

void TS2Frame::DataGridGetCellParams(ui::CellParams& params)
{
    // The base parameters come first, and the branches below only override the background and
    // text.
    TAddedRowListFrame::DataGridGetCellParams(params);
    // An out-of-range column leaves the field empty, so none of the field branches below match it.
    const QString field = params.column >= 0 && params.column < DataGrid->columnCount() ? DataGrid->column(params.column).field
                                                                                         : QString();
    // A value counts as empty when it is missing from the row, null, or converts to an empty
    // string. A stored zero is not empty, because it converts to "0".
    const auto empty = [&params](const QString& f) {
        const QVariant v = params.value(f);
        return !v.isValid() || v.isNull() || v.toString().isEmpty();
    };
    // The column is tested by index rather than by field, because the hidden column 1 shares the
    // field POK_UNIT.
    if (params.column == 4) {
        params.background = empty(QStringLiteral("POK_UNIT")) ? RequiredColor : DataGrid->palette().color(QPalette::Base);
        // A stored unit that the list does not offer (an imported one, say) shows
        // its name from the whole units dictionary.
        if (params.text.isEmpty() && !empty(QStringLiteral("POK_UNIT")) && Data && Data->UNITSQuery->active())
            params.text = Data->UNITSQuery->lookup(QStringLiteral("ID"), {params.value(QStringLiteral("POK_UNIT"))},
                                                   QStringLiteral("NAME"))
                              .toString();
    }
    else if (field == QLatin1String("POK_PLAN") || field == QLatin1String("POK_FACT"))
        params.background = empty(field) ? RequiredColor : DataGrid->palette().color(QPalette::Base);
    else if (field == QLatin1String("POK_NAME") && empty(field))
        params.background = EmptyNameColor();
}

namespace {

// The missing values of section 2 as messages; empty when complete.
QStringList capacityGaps(const db::Dataset& q)
{
    QStringList out;
    // When the field does not exist, the lambda returns an empty string, so every check on that
    // field reports a gap.
    const auto text = [&q](int row, const char* field) {
        const db::Field* f = q.findField(QLatin1String(field));
        return f ? q.rowValue(row, f->index()).toString().trimmed() : QString();
    };
    const auto line = [](const QString& num, const QString& what) {
        // The row number is the stored NUM_ROW text, as in "В строке 05 не заполнена единица
        // измерения".
        return QStringLiteral("В строке %1 %2").arg(num, what);
    };
    // With exactly two rows, only row 0 is checked, under the fixed number "02", and its name is
    // not checked. With any other count, every numbered row is checked.
    if (q.recordCount() == 2) {
        // The first row stands for the institution as a whole.
        if (text(0, "POK_UNIT").isEmpty())
            out << line(QStringLiteral("02"), QStringLiteral("не заполнена единица измерения"));
        if (text(0, "POK_PLAN").isEmpty())
            out << line(QStringLiteral("02"), QStringLiteral("не заполнена плановая мощность"));
        if (text(0, "POK_FACT").isEmpty())
            out << line(QStringLiteral("02"), QStringLiteral("не заполнена фактическая мощность"));
        return out;
    }
    for (int row = 0; row < q.recordCount(); ++row) {
        const QString num = text(row, "NUM_ROW");
        // Rows with an empty NUM_ROW are never checked.
        if (num.isEmpty())
            continue;
        if (text(row, "POK_NAME").isEmpty())
            out << line(num, QStringLiteral("не заполнено название подразделения"));
        if (text(row, "POK_UNIT").isEmpty())
            out << line(num, QStringLiteral("не заполнена единица измерения"));
        if (text(row, "POK_PLAN").isEmpty())
            out << line(num, QStringLiteral("не заполнена плановая мощность"));
        if (text(row, "POK_FACT").isEmpty())
            out << line(num, QStringLiteral("не заполнена фактическая мощность"));
    }
    // The messages come row by row, in the order name, unit, plan, fact.
    return out;
}

} // namespace

bool TS2Frame::IsValid()
{
    // An inactive query passes the check.
    if (!Query->active())
        return true;
    if (Query->recordCount() == 2) {
        // An empty name of the first row counts here, though no message names it.
        const db::Field& name = Query->field(QStringLiteral("POK_NAME"));
        if (Query->rowValue(0, name.index()).toString().trimmed().isEmpty())
            return false;
    }
    // Apart from the two-row name test above, validity is the same as capacityGaps finding
    // nothing.
    return capacityGaps(*Query).isEmpty();
}

void TS2Frame::GetCheckMessages(QString& text)
{
    // The text is cleared first, so an inactive query leaves it empty. Each gap adds its line
    // followed by "\n\r".
    text.clear();
    if (!Query->active())
        return;
    for (const QString& line : capacityGaps(*Query))
        text += line + QStringLiteral("\n\r");
}
