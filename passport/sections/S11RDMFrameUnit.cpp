/*
 * Sets up a value-list frame through the base setup named TS11_RDMFrame.
 */
#include "S11RDMFrameUnit.h"

TS11_RDMFrame::TS11_RDMFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SetUpValueList(QStringLiteral("TS11_RDMFrame"));
}
