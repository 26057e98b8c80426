/*
 * Sets up a value-list frame through the base setup named TS13_CULTFrame.
 */
#include "S13CULTFrameUnit.h"

TS13_CULTFrame::TS13_CULTFrame(QWidget* parent)
    : TValueListFrame(parent)
{
    SetUpValueList(QStringLiteral("TS13_CULTFrame"));
}
