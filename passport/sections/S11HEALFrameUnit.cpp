/*
 * Sets up a plain numeric list through the base setup named TS11_HEALFrame.
 */
#include "S11HEALFrameUnit.h"

TS11_HEALFrame::TS11_HEALFrame(QWidget* parent)
    : TPlainNumericListFrame(parent)
{
    SetUpPlainList(QStringLiteral("TS11_HEALFrame"));
}

