/*
 * Sets up a value-list frame through the base setup named TS16_CULTFrame.
 */
#include "S16CULTFrameUnit.h"

TS16_CULTFrame::TS16_CULTFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SetUpValueList(QStringLiteral("TS16_CULTFrame"));
}
