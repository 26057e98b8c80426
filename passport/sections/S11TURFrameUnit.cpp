/*
 * Sets up a value-list frame through the base setup named TS11_TURFrame.
 */
#include "S11TURFrameUnit.h"

TS11_TURFrame::TS11_TURFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SetUpValueList(QStringLiteral("TS11_TURFrame"));
}
