/*
 * Sets up a plain numeric list through the base setup named TS12_WELFFrame.
 */
#include "S12WELFFrameUnit.h"

TS12_WELFFrame::TS12_WELFFrame(QWidget* parent)
    : TPlainNumericListFrame(parent)
{
    SetUpPlainList(QStringLiteral("TS12_WELFFrame"));
}

