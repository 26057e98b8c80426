#include "SectionFactory.h"

TBaseFrame* CreateSectionFrame(const QString&, QWidget*)
{
    return nullptr;
}

QStringList SectionFrameClasses()
{
    return {};
}
