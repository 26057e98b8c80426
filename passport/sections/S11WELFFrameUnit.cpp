/*
 * Sets up a plain numeric list through the base setup named TS11_WELFFrame.
 */
#include "S11WELFFrameUnit.h"

TS11_WELFFrame::TS11_WELFFrame(QWidget* parent)
    : TPlainNumericListFrame(parent)
{
    SetUpPlainList(QStringLiteral("TS11_WELFFrame"));
}

