#include "S8FrameUnit.h"

TS8Frame::TS8Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    layout.OwnerTable = QStringLiteral("BUILDINGS");
    layout.OwnerKey = QStringLiteral("BUILDING_ID");
    layout.OwnerGenerator = QStringLiteral("GEN_BULDINGS_ID");
    SetUpSection(layout);
}

void TS8Frame::ImportTables(const xml::Node*) {}
