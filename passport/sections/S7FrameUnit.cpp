#include "S7FrameUnit.h"

TS7Frame::TS7Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = StandardColumns({QStringLiteral("POK_VAL")}, 250);
    layout.OwnerTable = QStringLiteral("LANDS");
    layout.OwnerKey = QStringLiteral("LAND_ID");
    layout.OwnerGenerator = QStringLiteral("GEN_LAND_ID");
    SetUpSection(layout);
}

void TS7Frame::ImportTables(const xml::Node*) {}
