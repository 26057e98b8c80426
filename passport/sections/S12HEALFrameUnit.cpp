/*
 * Sets up a plain numeric list through the base setup named TS12_HEALFrame.
 */
#include "S12HEALFrameUnit.h"

TS12_HEALFrame::TS12_HEALFrame(QWidget* parent)
    : TPlainNumericListFrame(parent)
{
    SetUpPlainList(QStringLiteral("TS12_HEALFrame"));
}

