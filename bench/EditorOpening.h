#pragma once
// The floor of a passport editor: a minimal client (the Firebird OO API alone)
// sending the editor's own statements, each prepared once per process, in the
// transactions the frames use: the data module's long read transaction
// (metadata, look-ups), a read transaction per frame, a write transaction per
// frame that totals or takes values. The benches fill it from an editor opened
// before anything is timed.
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/sections/AddedRowList.h"
#include "passport/sections/ObjectList.h"
#include "platform/db/Dataset.h"
#include "platform/db/FbInternal.h"

#include <QHash>
#include <functional>
#include <deque>
#include <memory>
#include <vector>

namespace opening {

struct FloorSection {
    enum class Kind { Title, Grid, AddedRows, Objects };
    Kind kind = Kind::Grid;
    QString table;
    QList<QByteArray> meta;          // the metadata parameters: the section's name (and table version)
    QStringList selectParams;
    std::unique_ptr<bench::Prepared> select, again, valueColumns, cells, allRows, owners, ownerList, modify;
    std::vector<std::unique_ptr<bench::Prepared>> totals;
    QStringList modifyParams;
    int addedIndicator = 0;
    Firebird::ITransaction* read = nullptr;
    Firebird::ITransaction* write = nullptr;
    // The opening: the frame's lists (with their parameters) after its rows, the
    // organisation list read again after the metadata; an object list's owners
    // before its rows (again on a refresh when it reloads them); section 5's
    // article codes in a transaction of its own, its rows read again.
    struct Run {
        std::unique_ptr<bench::Prepared>* statement = nullptr;
        QList<QByteArray> params;
    };
    std::vector<Run> lists;
    int orgAgain = -1;
    QList<QByteArray> openParams, ownerParams;
    bool refreshOwners = false, articleCodes = false;
    int objectTable = 0; // an object section's TABLE_VERSION in the file
    bool byTable = false;
};

struct Floor {
    bench::RawClient client;
    // The frames' own statements: prepared at the opening (the frames' queries)
    // or in the work; the per-opening floor prepares them again each round.
    struct Slot {
        std::unique_ptr<bench::Prepared>* statement;
        QString text;
    };
    std::vector<Slot> atOpening, inWork, atLoad;
    // The statements of the editor's opening: its own (in atOpening) and the lists
    // the data module keeps (prepared once, shared by text).
    std::deque<std::unique_ptr<bench::Prepared>> opening;
    // The editor's and the title's reads at the opening: the editor's passport, its
    // organisation's branch and the key metadata (before the parameters are known),
    // the title's lists (once with no parameters, the addresses twice), then the
    // title's passport and organisation with theirs, its types and addresses again.
    FloorSection::Run editorQuery, orgParam, selTbl, orgQuery, typeOrg, addresses;
    std::vector<FloorSection::Run> titleLists;
    QList<QByteArray> titleParams;
    size_t branchAfter = 0; // the organisation's branch is read after this many frames
    std::unique_ptr<bench::Prepared> columns[2], indicators[2];
    std::unique_ptr<bench::Prepared>* articleCodes = nullptr; // section 5's, kept by its frame
    Firebird::ITransaction* editorRead = nullptr; // the editor's passport
    Firebird::ITransaction* orgRead = nullptr;    // the title's organisation
    QHash<const bench::Prepared*, QString> texts;
    QByteArray recordedId; // the passport the statements were recorded on
    void closeFrames()
    {
        for (auto* group : {&atOpening, &inWork, &atLoad})
            for (Slot& s : *group)
                s.statement->reset();
    }
    void prepareAgain(std::vector<Slot>& group)
    {
        for (Slot& s : group)
            *s.statement = std::make_unique<bench::Prepared>(client, longRead, s.text);
    }
    // The editor's read transactions, committed when it closes.
    void endReads()
    {
        for (FloorSection& f : sections)
            if (f.read) {
                f.read->commit(&client.status());
                f.read = nullptr;
            }
        for (auto* t : {&editorRead, &orgRead})
            if (*t) {
                (*t)->commit(&client.status());
                *t = nullptr;
            }
    }
    Firebird::ITransaction* longRead = nullptr;
    std::unique_ptr<bench::Prepared> address, org, cell, drawAddit, drawTable, routes;
    std::vector<FloorSection> sections;
    // The rows the import posted, by section: the update's parameters as texts.
    QHash<QString, std::vector<QList<QByteArray>>> posted;
    explicit Floor(const QString& path)
        : client(path)
    {
    }
    ~Floor()
    {
        endReads();
        if (longRead)
            longRead->commit(&client.status());
    }
    std::unique_ptr<bench::Prepared> prepare(const QString& sql)
    {
        const QString text = db::fb::parseNamedParams(sql).text;
        auto p = std::make_unique<bench::Prepared>(client, longRead, text);
        texts.insert(p.get(), text);
        return p;
    }
};

// The grid frame's section layout, which it keeps to itself.
struct LayoutOf : TFRGridBaseFrame {
    static const SectionLayout& of(const TFRGridBaseFrame& f)
    {
        constexpr auto layout = &LayoutOf::Layout;
        return (f.*layout)();
    }
};

inline QByteArray text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return bench::toConnectionText(v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
}

// The opening's statements by dataset, prepared once the editor's own are known.
struct Pending {
    std::unique_ptr<bench::Prepared>* statement;
    QString text;
};

// The statements' texts and parameters of an editor opened on the passport: the
// frames' queries, lists and metadata, recorded section by section (perGrid adds
// a grid frame's own, withEditor works with the editor before it closes). The
// opening's statements are returned for the caller to prepare.
inline std::vector<Pending> recordOpening(Floor& floor, int passport,
                                          const std::function<void(FloorSection&, TFRGridBaseFrame&)>& perGrid = {},
                                          const std::function<void(TPassportEditFrame&)>& withEditor = {})
{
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
    pending.push_back({floor.articleCodes, db::fb::parseNamedParams(bench::articleCodesSql()).text});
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
        if (perGrid)
            perGrid(f, *grid);
        floor.sections.push_back(std::move(f));
    }
    if (withEditor)
        withEditor(*editor);
    editor.reset();
    return pending;
}

// The editor's opening by the floor (not timed, as the editor's is not): the
// editor's and the title's reads, then per frame its rows in a read transaction of
// its own, its lists, the section's metadata (an object list's owners before its
// rows, no indicators), section 5's article codes; every frame's rows read again in
// a new read transaction (an object list that reloads its owners reads them first).
// The passport the statements were recorded on, when set, is replaced by this one.
inline void floorOpen(Floor& floor, int passport, bool hiddenWindow = false)
{
    using Firebird::ITransaction;
    Firebird::ThrowStatusWrapper& st = floor.client.status();
    const QByteArray id = QByteArray::number(passport);
    ITransaction* lists = floor.longRead;
    // The recorded passport's id is this passport's.
    const auto sub = [&](QList<QByteArray> params) {
        for (QByteArray& p : params)
            if (!floor.recordedId.isEmpty() && p == floor.recordedId)
                p = id;
        return params;
    };
    const auto send = [&](const FloorSection::Run& r, ITransaction* t, bool none = false) {
        QList<QByteArray> params = sub(r.params);
        if (none)
            for (QByteArray& p : params)
                p = QByteArray();
        (*r.statement)->rows(t, params);
    };
    const auto reread = [&](FloorSection& f, const QList<QByteArray>& params) {
        if (f.read)
            f.read->commit(&st);
        f.read = floor.client.start(true);
        f.select->rows(f.read, sub(params));
    };
    floor.editorRead = floor.client.start(true);
    // A hidden window's editor reads its passport first with no id, in a
    // transaction it ends when the id is given.
    send(floor.editorQuery, floor.editorRead, hiddenWindow);
    send(floor.orgParam, lists, true);
    send(floor.selTbl, lists);
    if (hiddenWindow) {
        floor.editorRead->commit(&st);
        floor.editorRead = floor.client.start(true);
        send(floor.editorQuery, floor.editorRead);
    }
    FloorSection* title = nullptr;
    for (FloorSection& f : floor.sections)
        if (f.kind == FloorSection::Kind::Title)
            title = &f;
    reread(*title, QList<QByteArray>(floor.titleParams.size()));
    floor.orgRead = floor.client.start(true);
    send(floor.orgQuery, floor.orgRead, true);
    for (const FloorSection::Run& r : floor.titleLists)
        send(r, lists);
    send(floor.addresses, lists, true);
    reread(*title, floor.titleParams);
    floor.orgRead->commit(&st);
    floor.orgRead = floor.client.start(true);
    send(floor.orgQuery, floor.orgRead);
    send(floor.typeOrg, lists);
    send(floor.addresses, lists);
    size_t opened = 1;
    for (FloorSection& f : floor.sections) {
        if (&f == title)
            continue;
        if (f.ownerList)
            f.ownerList->rows(lists, sub(f.ownerParams));
        reread(f, f.openParams);
        for (const FloorSection::Run& r : f.lists)
            send(r, lists);
        floor.columns[f.byTable]->rows(lists, f.meta);
        if (f.kind != FloorSection::Kind::Objects)
            floor.indicators[f.byTable]->rows(lists, f.meta);
        if (f.orgAgain >= 0)
            send(f.lists[size_t(f.orgAgain)], lists);
        if (f.articleCodes) {
            ITransaction* write = floor.client.start(false);
            (*floor.articleCodes)->execute(write, {id});
            write->commit(&st);
            reread(f, f.openParams);
        }
        if (++opened == floor.branchAfter)
            send(floor.orgParam, lists);
    }
    for (FloorSection& f : floor.sections) {
        if (&f == title)
            continue;
        if (f.refreshOwners)
            f.ownerList->rows(lists, sub(f.ownerParams));
        reread(f, f.openParams);
    }
}

} // namespace opening
