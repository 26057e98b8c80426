#pragma once
// The passport editor's opening sent by the minimal client, statement for
// statement (the approach of the exchange bench's floor): the statements' texts
// and parameters recorded from an editor opened on a passport before anything is
// timed, the passport's id given anew at each opening.
#include "bench/EditorOpening.h"
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "core/DataUnit.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/sections/AddedRowList.h"
#include "passport/sections/ObjectList.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"
#include "platform/db/UpdateSql.h"

#include <QHash>
#include <deque>
#include <memory>
#include <vector>

namespace opening {

// The statements' texts and parameters of an editor opened on the passport.
void prepareFloor(Floor& floor, int passport)
{
    floor.recordedId = QByteArray::number(passport);
    for (const Pending& p : recordOpening(floor, passport))
        *p.statement = std::make_unique<bench::Prepared>(floor.client, floor.longRead, p.text);
}

} // namespace opening
