#include "S3FrameUnit.h"

#include "core/DataUnit.h"

TS3Frame::TS3Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    db::Dataset* okved = Data ? Data->OKVEDQuery : nullptr;
    layout.Columns = {FixedColumn(),
                      ListColumn(QStringLiteral("OKVED_ID"), okved, QStringLiteral("ID"), QStringLiteral("NAME"),
                                 QStringLiteral("Наименование показателя| 1"), 200),
                      NumRowColumn(),
                      ListColumn(QStringLiteral("OKVED_ID"), okved, QStringLiteral("ID"), QStringLiteral("CODE"), QString(), 90),
                      ValueColumn(QStringLiteral("LIC_SN"), 150, 75),
                      ValueColumn(QStringLiteral("LIC_BEGDATE"), 75),
                      ValueColumn(QStringLiteral("LIC_ENDDATE"), 75),
                      ValueColumn(QStringLiteral("LIC_ORG"), 250, 200)};
    layout.Columns[1].minWidth = 200;
    layout.Columns[1].maxWidth = 450;
    layout.Columns[3].minWidth = 85;
    layout.ColumnNames = {{1, QStringLiteral("POK_NAME")}, {3, QStringLiteral("OKVED_CODE")}};
    layout.AddedRowIndicators = {AddedRowIndicator};
    SetUpSection(layout);
}
