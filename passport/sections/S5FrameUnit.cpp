#include "S5FrameUnit.h"

TS5Frame::TS5Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    ui::GridColumn name = NameColumn(185, true, true);
    name.minWidth = 180;
    ui::GridColumn numRow = NumRowColumn(QStringLiteral("Номер строки| 3"));
    numRow.width = 40;
    numRow.minWidth = 40;
    layout.Columns = {FixedColumn(),
                      name,
                      {.field = QStringLiteral("ARTICLE_CODE"), .title = QStringLiteral("Код статьи| 2"), .width = 60,
                       .minWidth = 50, .alignment = Qt::AlignHCenter, .readOnly = true, .toolTips = true, .wordWrap = true},
                      numRow};
    for (const char* f : {"SPEND_ALL", "SPEND_ALL_FIN_TASK", "SPEND_BUD_ALL", "SPEND_RF", "SPEND_RB", "SPEND_MUNICIPAL",
                          "PRIB_PREDPR", "PRIB_PLAT", "VNEBUD_FOND", "PRIB_OTHER"}) {
        ui::GridColumn c = ValueColumn(QLatin1String(f));
        // The totals columns are computed, never typed.
        c.readOnly = c.field == QLatin1String("SPEND_ALL") || c.field == QLatin1String("SPEND_BUD_ALL")
                     || c.field == QLatin1String("PRIB_PREDPR");
        layout.Columns << c;
    }
    layout.FrozenColumns = 3;
    layout.TitleHeight = 50;
    layout.FitColumns = false;
    layout.InfoNote = ThousandsNote;
    SetUpSection(layout);
    CalcAction->setEnabled(true);
    CalcAction->setVisible(true);
}
