#include "S6FrameUnit.h"

TS6Frame::TS6Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = {FixedColumn(), NameColumn(200, false), NumRowColumn(),
                      ValueColumn(QStringLiteral("VOLUME_SERVICE_NO_NDS"), 90),
                      ValueColumn(QStringLiteral("VOLUME_SERVICE_NDS"), 90),
                      ValueColumn(QStringLiteral("NDS"), 90),
                      ValueColumn(QStringLiteral("COUNT_CONSUMERS"))};
    layout.AddedRowIndicators = {AddedRowIndicator};
    layout.InfoNote = ThousandsNote;
    SetUpSection(layout);
}
