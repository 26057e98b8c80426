/*
 * Sets up a plain numeric list through the base setup named TS13_HEALFrame.
 */
#include "S13HEALFrameUnit.h"

TS13_HEALFrame::TS13_HEALFrame(QWidget* parent)
    : TPlainNumericListFrame(parent)
{
    SetUpPlainList(QStringLiteral("TS13_HEALFrame"));
}

