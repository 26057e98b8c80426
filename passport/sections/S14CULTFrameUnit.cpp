/*
 * Sets up a value-list frame through the base setup named TS14_CULTFrame.
 */
#include "S14CULTFrameUnit.h"

TS14_CULTFrame::TS14_CULTFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SetUpValueList(QStringLiteral("TS14_CULTFrame"));
}
