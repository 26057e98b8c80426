#include "S9FrameUnit.h"

TS9Frame::TS9Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = {FixedColumn(), NameColumn(200, true, true), NumRowColumn()};
    for (const char* f : {"COST_ALL", "GR_MOD", "GR_BAY", "LESS_LIK", "LESS_KAT", "LESS_PR", "NAL_COST", "OSTAT_COST",
                          "UCHET_IZNOS", "SROK_POLZ"})
        layout.Columns << ValueColumn(QLatin1String(f), 100, 75);
    layout.FrozenColumns = 2;
    layout.FitColumns = false;
    layout.InfoNote = ThousandsNote;
    SetUpSection(layout);
}
