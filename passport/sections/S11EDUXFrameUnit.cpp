/*
 * Sets up a value-list frame through the base setup named TS11_EDUXFrame.
 */
#include "S11EDUXFrameUnit.h"

TS11_EDUXFrame::TS11_EDUXFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SetUpValueList(QStringLiteral("TS11_EDUXFrame"));
}
