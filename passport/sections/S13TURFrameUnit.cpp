#include "S13TURFrameUnit.h"

TS13_TURFrame::TS13_TURFrame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    layout.Columns[1].readOnly = false;
    layout.Columns[1].wordWrap = true;
    layout.Columns[1].title = QStringLiteral("Наименование маршрута| 1");
    layout.AddedRowIndicators = {AddedRowIndicator};

    AddedRowPolicy policy;
    policy.Indicator = AddedRowIndicator;
    policy.FirstOrdr = 1;
    policy.AskBeforeDelete = false;
    // The routes are that year's new ones: the copy to the next year keeps only
    // the section's indicator rows.
    policy.CopyEveryRow = false;
    SetUpAddedRows(layout, policy);
}
