#include "S0FrameUnit.h"

TS0Frame::TS0Frame(QWidget* parent)
    : TBaseFrame(parent)
{
    Query->setSQL(QStringLiteral("select PASSPORT_ID, PRESENT_YEAR, REG_PASP_HOLDER_ID, ORG_ID, SCHEMA_ID "
                                 "from PASSPORTS where PASSPORT_ID = :ID"));
}

void TS0Frame::Init()
{
    TBaseFrame::Init();
    SetSectionName(QStringLiteral("S0"));
}

void TS0Frame::Open(int id)
{
    const int oldId = Id;
    try {
        Id = id;
        OpenQuery(); // its after-open handler runs Init
    } catch (...) {
        Id = oldId;
    }
}
