/*
 * Sets up a value-list frame through the base setup named TS11_CULTFrame.
 */
#include "S11CULTFrameUnit.h"

TS11_CULTFrame::TS11_CULTFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SetUpValueList(QStringLiteral("TS11_CULTFrame"));
}
