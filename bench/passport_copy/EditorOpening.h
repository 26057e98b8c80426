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
    floor.longRead = floor.client.start(true);
    floor.org = floor.prepare(QStringLiteral("select o.SOC_SYSTEM_ID, o.TYPE_ORG_ID, o.KIND_ORG_ID from PASSPORTS p "
                                             "join ORG o on o.ORG_ID = p.ORG_ID where p.PASSPORT_ID = :ID"));
    for (const bool byTable : {false, true}) {
        floor.columns[byTable] = floor.prepare(bench::sectionColumnsSql(byTable));
        floor.indicators[byTable] = floor.prepare(bench::sectionIndicatorsSql(byTable));
    }

    auto editor = std::make_unique<TPassportEditFrame>();
    // The organisation's branch is read once the common tabs' frames are open.
    editor->OrgParamQuery->afterOpen = [&](db::Dataset&) { floor.branchAfter = size_t(editor->SectionFrames().size()); };
    editor->Open(passport);
    editor->OrgParamQuery->afterOpen = nullptr;
    // The opening's statements by dataset, prepared once the editor's own are known.
    struct Pending {
        std::unique_ptr<bench::Prepared>* statement;
        QString text;
    };
    std::vector<Pending> pending;
    const auto paramsOf = [](db::Dataset* ds, bool none = false) {
        QList<QByteArray> out;
        for (const QString& name : db::fb::parseNamedParams(ds->sql()).markers)
            out << (none ? QByteArray() : text(ds->param(name)));
        return out;
    };
    const auto runOf = [&](db::Dataset* ds, bool none = false) {
        floor.opening.push_back(nullptr);
        pending.push_back({&floor.opening.back(), db::fb::parseNamedParams(ds->sql()).text});
        return FloorSection::Run{&floor.opening.back(), paramsOf(ds, none)};
    };
    floor.editorQuery = runOf(editor->Query);
    floor.orgParam = runOf(editor->OrgParamQuery);
    floor.selTbl = runOf(editor->SelTblListQuery, true);
    floor.opening.push_back(nullptr);
    floor.articleCodes = &floor.opening.back();
    pending.push_back({floor.articleCodes, db::fb::parseNamedParams(articleCodesSql()).text});
    for (TBaseFrame* frame : editor->SectionFrames()) {
        FloorSection f;
        f.table = frame->GetSectionName();
        const db::fb::ParsedSql select = db::fb::parseNamedParams(frame->Query->sql());
        f.select = floor.prepare(select.text);
        f.selectParams = select.markers;
        f.openParams = paramsOf(frame->Query);
        auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
        if (!grid) {
            f.kind = FloorSection::Kind::Title;
            floor.titleParams = f.openParams;
            for (db::Dataset* ds : frame->findChildren<db::Dataset*>()) {
                if (ds == frame->Query)
                    continue;
                if (ds->objectName() == QLatin1String("Query")) { // the organisation's
                    floor.orgQuery = runOf(ds);
                    continue;
                }
                floor.titleLists.push_back(runOf(ds, true));
                if (ds->objectName() == QLatin1String("TypeOrgQuery"))
                    floor.typeOrg = {floor.titleLists.back().statement, paramsOf(ds)};
                if (ds->objectName() == QLatin1String("AddressQuery"))
                    floor.addresses = {floor.titleLists.back().statement, paramsOf(ds)};
            }
            floor.sections.push_back(std::move(f));
            continue;
        }
        auto* added = qobject_cast<TAddedRowListFrame*>(grid);
        auto* objects = qobject_cast<TObjectListFrame*>(grid);
        f.kind = added && added->Policy().Indicator != 0 ? FloorSection::Kind::AddedRows
            : objects                                    ? FloorSection::Kind::Objects
                                                         : FloorSection::Kind::Grid;
        f.addedIndicator = added ? added->Policy().Indicator : 0;
        f.again = floor.prepare(select.text);
        const bool byTable = grid->MetaTableVersion() != 0;
        f.byTable = byTable;
        f.articleCodes = f.table == QLatin1String("S5");
        for (db::Dataset* ds : grid->findChildren<db::Dataset*>()) {
            if (ds == grid->Query || ds->objectName() == QLatin1String("MasterQuery") || !ds->active()
                || !ds->sql().trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                continue;
            if (ds->objectName() == QLatin1String("OrgQuery")) { // the export reads it too
                f.orgAgain = int(f.lists.size());
                f.lists.push_back({&floor.org, paramsOf(ds)});
                continue;
            }
            f.lists.push_back(runOf(ds));
        }
        f.meta = {bench::toConnectionText(grid->MetaSectionName())};
        if (byTable)
            f.meta << QByteArray::number(grid->MetaTableVersion());
        f.valueColumns = floor.prepare(bench::sectionValueColumnsSql(byTable));
        f.cells = floor.prepare(bench::sectionCellsSql(byTable));
        if (objects) {
            const ObjectListPolicy& p = objects->Policy();
            f.allRows = floor.prepare(QStringLiteral("select * from %1 where PASSPORT_ID = :ID order by %2, ORDR, %1_ID").arg(f.table, p.OwnerKey));
            f.owners = floor.prepare(QStringLiteral("select %1, %2 from %3 where PASSPORT_ID = :ID order by ORDR, %1")
                                         .arg(p.OwnerKey, p.OwnerName, p.OwnerTable));
            f.ownerList = floor.prepare(objects->MasterQuery->sql());
            f.ownerParams = paramsOf(objects->MasterQuery);
            f.refreshOwners = p.RefreshReloadsList;
            f.objectTable = p.TableVersion;
        }
        floor.sections.push_back(std::move(f));
    }
    editor.reset();
    for (const Pending& p : pending)
        *p.statement = std::make_unique<bench::Prepared>(floor.client, floor.longRead, p.text);
}

} // namespace opening
