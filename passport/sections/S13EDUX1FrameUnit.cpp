/*
 * Builds a value list under the name TS13_EDUX_1Frame from a layout that carries this section's
 * metadata and its export and copy flags.
 */
#include "S13EDUX1FrameUnit.h"

TS13_EDUX_1Frame::TS13_EDUX_1Frame(QWidget* parent)
    : TValueListFrame(parent)
{
    SectionLayout layout;
    layout.MetaSection = QStringLiteral("S13_EDUX");
    layout.MetaTable = MetaTable;
    layout.ExportWalksQuery = true;
    layout.CloneRowsUnchanged = true;
    SetUpValueList(QStringLiteral("TS13_EDUX_1Frame"), layout);
}
