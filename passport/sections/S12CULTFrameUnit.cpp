/*
 * Sets up a value-list frame through the base setup named TS12_CULTFrame.
 */
#include "S12CULTFrameUnit.h"

TS12_CULTFrame::TS12_CULTFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SetUpValueList(QStringLiteral("TS12_CULTFrame"));
}
