/*
 * Sets up a plain numeric list through the base setup named TS15_CULTFrame.
 */
#include "S15CULTFrameUnit.h"

TS15_CULTFrame::TS15_CULTFrame(QWidget* parent)
    : TPlainNumericListFrame(parent)
{
    SetUpPlainList(QStringLiteral("TS15_CULTFrame"));
}

