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
#include "platform/db/FbInternal.h"

#include <QHash>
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

inline QString articleCodesSql()
{
    return QStringLiteral("update S5 s set s.ARTICLE_CODE = (select min(a.ARTICLE_CODE) from TBL_ARTICLE_CODES a "
                          "where a.STR_NUM = s.NUM_ROW) where s.PASSPORT_ID = :ID and s.ARTICLE_CODE is distinct from "
                          "(select min(a.ARTICLE_CODE) from TBL_ARTICLE_CODES a where a.STR_NUM = s.NUM_ROW)");
}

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
