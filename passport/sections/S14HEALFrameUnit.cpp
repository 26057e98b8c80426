/*
 * Sets up a plain numeric list through the base setup named TS14_HEALFrame.
 */
#include "S14HEALFrameUnit.h"

TS14_HEALFrame::TS14_HEALFrame(QWidget* parent)
    : TPlainNumericListFrame(parent)
{
    SetUpPlainList(QStringLiteral("TS14_HEALFrame"));
}

