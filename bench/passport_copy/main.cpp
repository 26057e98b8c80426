// Prints, in one run on a copy of the demo database, for a culture passport whose
// sections hold their indicator rows:
//  1. opening it in a hidden passport editor (every tab built and refreshed);
//  2. copying it to the next year (the copy's row and every section's rows);
//  3. deleting the copy through a hidden editor (one transaction).
// The copy and the delete beside their floors through the minimal client. The
// copy's floor sends the editor's own statements, recorded from an editor opened
// on the passport before anything is timed: the copy's id, its passport row in a
// write transaction, then per section the frame's statements (its indicator
// names, its select on the copy, the owners of an owned section) and, in a write
// transaction of the section's own (none for a section with nothing to copy), an
// id drawn from the frame's generator and the frame's insert per row the frame
// holds. The delete's floor sends what the hidden editor sends: its opening
// on the copy (recorded from an editor opened on a copy made before anything is
// timed: the form's and the title's reads, every frame's rows, lists and
// metadata, section 5's article codes, every frame read again), the tables that
// refer to the passport from the metadata, one transaction of a delete per table
// and the passport's own.
// Each round checks that both copies hold the same rows and both deletes left
// none, and by the engine's counts (records of the database's tables read,
// inserted, updated, deleted; transactions started) that both floors did the
// program's work; the run fails when they differ.
#include "bench/EngineCounts.h"
#include "bench/ProgramBench.h"
#include "bench/RawClient.h"
#include "bench/passport_copy/EditorOpening.h"
#include "core/BaseFormUnit.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "passport/PassportEditFormUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/PassportModule.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/AddedRowList.h"
#include "passport/sections/ObjectList.h"
#include "platform/db/FbInternal.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

using bench::Figures;
using bench::summarize;
using bench::value;
using bench::elapsedMs;

constexpr int kRounds = 5;

// The grid frame's protected parts the copy uses, read for the floor.
struct GridParts : TFRGridBaseFrame {
    static const SectionLayout& layout(const TFRGridBaseFrame& f)
    {
        constexpr auto m = &GridParts::Layout;
        return (f.*m)();
    }
    static std::unique_ptr<db::Dataset> metadata(const TFRGridBaseFrame& f, const QString& select, const QString& alias,
                                                 const QString& tail)
    {
        constexpr auto m = &GridParts::SectionMetadata;
        return (f.*m)(select, alias, tail);
    }
};

QByteArray textOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return bench::toConnectionText(v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
}

// The editor's copy, statement for statement: the texts the frames build, the
// values of the rows the frames hold (the source passport does not change), the
// ids drawn and the copy's id filled in as the copy goes.
class CopyReplay {
public:
    // A statement and its parameters; the slots filled at run time: the copy's id,
    // the row's own new key, its owner's new key.
    struct Run {
        bench::Prepared* statement = nullptr;
        QList<QByteArray> params;
        QList<int> copyAt, keyAt, ownerAt, sourceAt;
    };
    struct Row {
        Run insert, refresh;
        bool refreshes = false;
    };
    struct Owner {
        Run insert, copyRows; // copyRows: an object list's rows, inserted by a select
        std::vector<Row> rows;
    };
    enum class Kind { Indicators, EveryRow, Owned, Objects };
    struct Frame {
        Kind kind = Kind::Indicators;
        Run names, target, ownerTarget, owners;
        bool hasNames = false;
        bench::Prepared* draw = nullptr;      // the rows' generator
        bench::Prepared* drawOwner = nullptr; // the owners' generator
        std::vector<Row> rows;
        std::vector<Owner> ownerRows;
    };

    explicit CopyReplay(bench::RawClient& client)
        : client_(client)
    {
    }

    bench::Prepared* prepare(Firebird::ITransaction* tra, const QString& sql, QStringList* markers = nullptr)
    {
        const db::fb::ParsedSql parsed = db::fb::parseNamedParams(sql);
        if (markers)
            *markers = parsed.markers;
        auto& p = statements_[parsed.text];
        if (!p)
            p = std::make_unique<bench::Prepared>(client_, tra, parsed.text);
        return p.get();
    }

    // The run of sql with the values by name; the names given in slots filled later.
    Run runOf(Firebird::ITransaction* tra, const QString& sql, const std::function<QByteArray(const QString&)>& value,
              const QString& copyName = QStringLiteral("PASSPORT_ID"), const QString& keyName = QString(),
              const QString& ownerName = QString(), const QString& sourceName = QString())
    {
        Run r;
        QStringList markers;
        r.statement = prepare(tra, sql, &markers);
        for (int i = 0; i < markers.size(); ++i) {
            const QString& m = markers[i];
            r.params << (m == copyName || m == keyName || m == ownerName || m == sourceName ? QByteArray() : value(m));
            if (m == copyName)
                r.copyAt << i;
            else if (!keyName.isEmpty() && m == keyName)
                r.keyAt << i;
            else if (!ownerName.isEmpty() && m == ownerName)
                r.ownerAt << i;
            else if (!sourceName.isEmpty() && m == sourceName)
                r.sourceAt << i;
        }
        return r;
    }

    void record(Firebird::ITransaction* tra, TPassportEditFrame& editor, int passport)
    {
        source_ = QByteArray::number(passport);
        drawPassport_ = prepare(tra, QStringLiteral("SELECT GEN_ID(GEN_PASSPORTS_ID, 1) as ID FROM RDB$DATABASE;"));
        const QVariantMap passportRow{
            {QStringLiteral("PRESENT_YEAR"), editor.Query->field(QStringLiteral("PRESENT_YEAR")).asInteger() + 1},
            {QStringLiteral("HOLDER_ID"), editor.Query->field(QStringLiteral("REG_PASP_HOLDER_ID")).value()},
            {QStringLiteral("ORG_ID"), editor.Query->field(QStringLiteral("ORG_ID")).value()},
            {QStringLiteral("SCHEMA_ID"), editor.Query->field(QStringLiteral("SCHEMA_ID")).value()}};
        insertPassport_ = runOf(
            tra,
            QStringLiteral("INSERT INTO PASSPORTS(PASSPORT_ID, PRESENT_YEAR, REG_PASP_HOLDER_ID, ORG_ID, "
                           "SCHEMA_ID) VALUES(:ID, :PRESENT_YEAR, :HOLDER_ID, :ORG_ID, :SCHEMA_ID);"),
            [&](const QString& n) { return textOf(passportRow.value(n)); }, QStringLiteral("ID"));
        for (TBaseFrame* base : editor.SectionFrames()) {
            auto* grid = qobject_cast<TFRGridBaseFrame*>(base);
            if (!grid)
                continue; // the title copies nothing
            frames_.push_back(recordFrame(tra, *grid));
        }
    }

    int copy()
    {
        Firebird::ThrowStatusWrapper& st = client_.status();
        // The copy's id in the long read transaction, its row in a write transaction of its own.
        const QByteArray id = drawPassport_->rows(longRead_).at(0).at(0);
        Firebird::ITransaction* write = client_.start(false);
        send(insertPassport_, write, id, {}, {});
        write->commit(&st);
        for (Frame& f : frames_) {
            if (f.kind == Kind::Objects) {
                write = client_.start(false);
                send(f.owners, write, id, {}, {});
                for (Owner& o : f.ownerRows) {
                    const QByteArray owner = f.drawOwner->rows(write).at(0).at(0);
                    send(o.insert, write, id, {}, owner);
                    send(o.copyRows, write, id, {}, owner);
                }
                write->commit(&st);
                continue;
            }
            if (f.hasNames)
                send(f.names, longRead_, id, {}, {});
            if (f.kind == Kind::Owned)
                send(f.owners, longRead_, id, {}, {});
            if (f.kind == Kind::Owned)
                send(f.ownerTarget, longRead_, id, {}, {});
            send(f.target, longRead_, id, {}, {});
            // The frame's write transaction starts with its first statement: a
            // section with nothing to copy starts none.
            if (f.kind == Kind::Owned ? f.ownerRows.empty() : f.rows.empty())
                continue;
            write = client_.start(false);
            const auto insertRows = [&](std::vector<Row>& rows, const QByteArray& owner) {
                for (Row& r : rows) {
                    const QByteArray key = f.draw->rows(write).at(0).at(0);
                    send(r.insert, write, id, key, owner);
                    if (r.refreshes)
                        send(r.refresh, write, id, key, owner);
                }
            };
            if (f.kind == Kind::Owned)
                for (Owner& o : f.ownerRows) {
                    const QByteArray owner = f.drawOwner->rows(write).at(0).at(0);
                    send(o.insert, write, id, owner, {});
                    insertRows(o.rows, owner);
                }
            else
                insertRows(f.rows, {});
            write->commit(&st);
        }
        return id.toInt();
    }

    Firebird::ITransaction* longRead_ = nullptr;

private:
    void send(Run& r, Firebird::ITransaction* tra, const QByteArray& copy, const QByteArray& key, const QByteArray& owner)
    {
        for (int i : r.copyAt)
            r.params[i] = copy;
        for (int i : r.keyAt)
            r.params[i] = key;
        for (int i : r.ownerAt)
            r.params[i] = owner;
        for (int i : r.sourceAt)
            r.params[i] = source_;
        if (r.statement->columns().isEmpty())
            r.statement->execute(tra, r.params);
        else
            r.statement->count(tra, r.params);
    }

    Frame recordFrame(Firebird::ITransaction* tra, TFRGridBaseFrame& grid)
    {
        Frame f;
        const SectionLayout& layout = GridParts::layout(grid);
        db::Dataset& q = *grid.Query;
        const QString section = grid.GetSectionName();
        const QString key = section + QStringLiteral("_ID");
        const auto valueOf = [&q](int row) {
            return [&q, row](const QString& name) {
                const db::Field* field = q.findField(name);
                return field && field->kind() == db::FieldKind::Data ? textOf(q.rowValue(row, field->index())) : QByteArray();
            };
        };
        auto* added = qobject_cast<TAddedRowListFrame*>(&grid);
        auto* objects = qobject_cast<TObjectListFrame*>(&grid);
        if (objects) {
            f.kind = Kind::Objects;
            const ObjectListPolicy& p = objects->Policy();
            const QString ownersSql =
                QStringLiteral("select * from %1 where PASSPORT_ID = :ID order by ORDR, %2").arg(p.OwnerTable, p.OwnerKey);
            f.owners = runOf(tra, ownersSql, [](const QString&) { return QByteArray(); }, QString(), QString(), QString(),
                             QStringLiteral("ID"));
            db::Dataset owners(Data->Db, Data->SelectTran);
            owners.setSQL(ownersSql);
            owners.setParam(QStringLiteral("ID"), source_.toInt());
            owners.open();
            QStringList ownerColumns, ownerParams;
            for (int i = 0; i < owners.fieldCount(); ++i) {
                const QString c = owners.field(i).name();
                if (c != p.OwnerKey && c != QLatin1String("PASSPORT_ID")) {
                    ownerColumns << c;
                    ownerParams << QLatin1Char(':') + c;
                }
            }
            const QStringList rowColumns{QStringLiteral("POK_NAME"), QStringLiteral("NUM_ROW"),     QStringLiteral("POK_VAL"),
                                         QStringLiteral("ORDR"),     QStringLiteral("FIXED"),       QStringLiteral("POK_VERSION"),
                                         QStringLiteral("TABLE_VERSION")};
            const QString insertOwner = QStringLiteral("insert into %1 (%2, PASSPORT_ID, %3) values (:NEW_KEY, :NEW_ID, %4)")
                                            .arg(p.OwnerTable, p.OwnerKey, ownerColumns.join(QStringLiteral(", ")),
                                                 ownerParams.join(QStringLiteral(", ")));
            const QString copyRows = QStringLiteral("insert into %1 (PASSPORT_ID, %2, %3) select cast(:NEW_ID as bigint), "
                                                    "cast(:NEW_KEY as bigint), %3 from %1 where PASSPORT_ID = :ID and %2 = :OLD_KEY "
                                                    "order by ORDR, %1_ID")
                                         .arg(section, p.OwnerKey, rowColumns.join(QStringLiteral(", ")));
            f.drawOwner = prepare(tra, QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(p.OwnerGenerator));
            for (owners.first(); !owners.eof(); owners.next()) {
                Owner o;
                const auto value = [&](const QString& n) { return textOf(owners.field(n).value()); };
                o.insert = runOf(tra, insertOwner, value, QStringLiteral("NEW_ID"), QString(), QStringLiteral("NEW_KEY"));
                const QByteArray oldKey = textOf(owners.field(p.OwnerKey).value());
                o.copyRows = runOf(tra, copyRows, [&](const QString&) { return oldKey; }, QStringLiteral("NEW_ID"), QString(),
                                   QStringLiteral("NEW_KEY"), QStringLiteral("ID"));
                f.ownerRows.push_back(std::move(o));
            }
            owners.close();
            return f;
        }
        // The frame's update statements as the frame builds them when it has none yet.
        db::UpdateSql upd;
        upd.insertSQL = grid.UpdSQL->insertSQL;
        upd.refreshSQL = grid.UpdSQL->refreshSQL;
        upd.setGenerator(grid.UpdSQL->generatorField(), grid.UpdSQL->generatorName());
        if (upd.insertSQL.isEmpty()) {
            QStringList columns = layout.TableColumns, params;
            if (columns.isEmpty())
                for (int i = 0; i < q.fieldCount(); ++i)
                    if (q.field(i).kind() == db::FieldKind::Data)
                        columns << q.field(i).name();
            for (const QString& c : columns)
                params << QLatin1Char(':') + c;
            upd.insertSQL = QStringLiteral("insert into %1 (%2) values (%3)").arg(section, columns.join(QStringLiteral(", ")),
                                                                                 params.join(QStringLiteral(", ")));
            upd.refreshSQL.clear();
        }
        f.draw = prepare(tra, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(upd.generatorName()).arg(upd.generatorIncrement()));
        f.target = runOf(tra, q.sql(), [](const QString&) { return QByteArray(); }, QStringLiteral("ID"));
        if (added && added->Policy().CopyEveryRow) {
            f.kind = Kind::EveryRow;
            for (int row = 0; row < q.recordCount(); ++row)
                f.rows.push_back({runOf(tra, upd.insertSQL, valueOf(row), QStringLiteral("PASSPORT_ID"), key), {}, false});
            return f;
        }
        if (!layout.OwnerTable.isEmpty()) {
            f.kind = Kind::Owned;
            const QString ownersSql =
                QStringLiteral("select * from %1 where PASSPORT_ID = :ID order by ORDR, %2").arg(layout.OwnerTable, layout.OwnerKey);
            f.owners = runOf(tra, ownersSql, [](const QString&) { return QByteArray(); }, QString(), QString(), QString(),
                             QStringLiteral("ID"));
            f.ownerTarget = runOf(tra, ownersSql, [](const QString&) { return QByteArray(); }, QStringLiteral("ID"));
            f.drawOwner = prepare(tra, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(layout.OwnerGenerator));
            db::Dataset owners(Data->Db, Data->SelectTran);
            owners.setSQL(ownersSql);
            owners.setParam(QStringLiteral("ID"), source_.toInt());
            owners.open();
            QStringList columns, params;
            for (int i = 0; i < owners.fieldCount(); ++i) {
                columns << owners.field(i).name();
                params << QLatin1Char(':') + owners.field(i).name();
            }
            const QString insertOwner = QStringLiteral("insert into %1 (%2) values (%3)")
                                            .arg(layout.OwnerTable, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
            const int ownerOfRow = q.field(layout.OwnerKey).index();
            for (owners.first(); !owners.eof(); owners.next()) {
                Owner o;
                o.insert = runOf(tra, insertOwner, [&](const QString& n) { return textOf(owners.field(n).value()); },
                                 QStringLiteral("PASSPORT_ID"), layout.OwnerKey);
                const qlonglong oldOwner = owners.field(layout.OwnerKey).value().toLongLong();
                for (int row = 0; row < q.recordCount(); ++row) {
                    const QVariant owner = q.rowValue(row, ownerOfRow);
                    if (!owner.isValid() || owner.isNull() || owner.toLongLong() != oldOwner)
                        continue;
                    o.rows.push_back({runOf(tra, upd.insertSQL, valueOf(row), QStringLiteral("PASSPORT_ID"), key, layout.OwnerKey), {}, false});
                }
                f.ownerRows.push_back(std::move(o));
            }
            owners.close();
            return f;
        }
        // The indicator rows: the section's indicator names first, a row whose order
        // is no indicator's (or an added row's indicator) left out.
        QHash<qlonglong, QVariant> names;
        if (!layout.CloneRowsUnchanged) {
            auto n = GridParts::metadata(grid, QStringLiteral("select p.NAME, p.STR_NUM, p.TITLE, p.\"ORDER\" from tbl_pok p"),
                                         QStringLiteral("p"), QStringLiteral(" order by p.\"ORDER\", p.\"VERSION\""));
            f.hasNames = true;
            f.names = runOf(tra, n->sql(), [&](const QString& m) { return textOf(n->param(m)); }, QString());
            n->open();
            for (n->first(); !n->eof(); n->next())
                if (!names.contains(n->field(3).asInteger()))
                    names.insert(n->field(3).asInteger(), n->field(0).value());
            n->close();
        }
        const int ordr = q.field(QStringLiteral("ORDR")).index();
        const db::Field* name = q.findField(QStringLiteral("POK_NAME"));
        const bool hasName = name && name->kind() == db::FieldKind::Data;
        const db::Field* pok = q.findField(QStringLiteral("POK_VERSION"));
        for (int row = 0; row < q.recordCount(); ++row) {
            const QVariant order = q.rowValue(row, ordr);
            const bool known = order.isValid() && names.contains(order.toLongLong());
            if (!known && !layout.CloneRowsUnchanged)
                continue;
            if (pok && layout.AddedRowIndicators.contains(q.rowValue(row, pok->index()).toInt()))
                continue;
            const auto base = valueOf(row);
            const auto value = [&](const QString& m) {
                if (hasName && !layout.CloneRowsUnchanged && m == QLatin1String("POK_NAME"))
                    return textOf(names.value(order.toLongLong()));
                return base(m);
            };
            Row r;
            r.insert = runOf(tra, upd.insertSQL, value, QStringLiteral("PASSPORT_ID"), key);
            if (!upd.refreshSQL.trimmed().isEmpty()) {
                r.refreshes = true;
                r.refresh = runOf(tra, upd.refreshSQL, value, QStringLiteral("PASSPORT_ID"), key);
            }
            f.rows.push_back(std::move(r));
        }
        return f;
    }

    bench::RawClient& client_;
    QByteArray source_;
    std::map<QString, std::unique_ptr<bench::Prepared>> statements_;
    bench::Prepared* drawPassport_ = nullptr;
    Run insertPassport_;
    std::vector<Frame> frames_;
};

// The copy's floor: its own client, the editor's copy recorded on it.
class CopyFloor {
public:
    explicit CopyFloor(const QString& dbPath)
        : client_(dbPath), replay_(client_)
    {
    }
    ~CopyFloor()
    {
        if (replay_.longRead_)
            replay_.longRead_->commit(&client_.status());
    }

    // The editor's copy recorded from an editor open on the passport; the floor's
    // long read transaction (the data module's and the frames' read transactions)
    // started.
    void record(TPassportEditFrame& editor, int passport)
    {
        replay_.longRead_ = client_.start(true);
        replay_.record(replay_.longRead_, editor, passport);
    }

    // The editor's copy sent again; the copy's id.
    int copy() { return replay_.copy(); }

    bench::RawClient& client() { return client_; }

private:
    bench::RawClient client_;
    CopyReplay replay_;
};

// The delete by a hidden editor, sent by the minimal client: the editor's opening
// (recorded from an editor opened on a copy before anything is timed), the tables
// that refer to the passport read from the metadata, then one transaction of a
// delete per table and the passport's own; the editor's transactions end.
class DeleteFloor {
public:
    DeleteFloor(const QString& dbPath, int recordedCopy)
        : floor_(dbPath)
    {
        opening::prepareFloor(floor_, recordedCopy);
        for (const QList<QByteArray>& r : (*floor_.selTbl.statement)->rows(floor_.longRead, {passports()})) {
            const QString table = bench::fromConnectionText(r.value(0)).trimmed(), field = bench::fromConnectionText(r.value(1)).trimmed();
            deletes_.push_back(std::make_unique<bench::Prepared>(
                floor_.client, floor_.longRead, QStringLiteral("delete from \"%1\" where \"%2\" = ?").arg(table, field)));
        }
        deletePassport_ = std::make_unique<bench::Prepared>(floor_.client, floor_.longRead,
                                                            QStringLiteral("delete from PASSPORTS where PASSPORT_ID = ?"));
    }

    bench::RawClient& client() { return floor_.client; }

    // The data module's read transaction ends before the delete, as the bench's
    // reading of the rows ends the program's.
    void endRead()
    {
        floor_.longRead->commit(&floor_.client.status());
        floor_.longRead = nullptr;
    }

    void remove(int passport)
    {
        const QByteArray id = QByteArray::number(passport);
        floor_.longRead = floor_.client.start(true);
        opening::floorOpen(floor_, passport, true); // the delete's hidden window
        (*floor_.selTbl.statement)->count(floor_.longRead, {passports()});
        Firebird::ITransaction* write = floor_.client.start(false);
        for (auto& d : deletes_)
            d->execute(write, {id});
        deletePassport_->execute(write, {id});
        write->commit(&floor_.client.status());
        floor_.endReads();
    }

private:
    static QByteArray passports() { return QByteArrayLiteral("PASSPORTS"); }
    opening::Floor floor_;
    std::vector<std::unique_ptr<bench::Prepared>> deletes_;
    std::unique_ptr<bench::Prepared> deletePassport_;
};

// The rows of a passport in every section table (and its own row).
int rowsOf(int passport)
{
    const QStringList tables = bench::column(QStringLiteral(
        "select trim(f.RDB$RELATION_NAME) from RDB$RELATION_FIELDS f join RDB$RELATIONS r on r.RDB$RELATION_NAME = f.RDB$RELATION_NAME "
        "where f.RDB$FIELD_NAME = 'PASSPORT_ID' and r.RDB$VIEW_BLR is null and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"));
    QStringList counts;
    for (const QString& t : tables)
        counts << QStringLiteral("(select count(*) from %1 where PASSPORT_ID = %2)").arg(t).arg(passport);
    const int n = value(QStringLiteral("select %1 from rdb$database").arg(counts.join(u'+'))).toInt();
    Data->SelectTran->commit();
    return n;
}

} // namespace

int run(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    SchemaId = 1;
    PresentYear = 2013;

    // The passport: a new one of a culture organisation, opened once so that its
    // sections hold their rows.
    OrgId = value(QStringLiteral("select gen_id(GEN_ORG_ID, 1) from rdb$database")).toInt();
    Data->Db->executeImmediate(
        QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Bench', 1, 4)").arg(OrgId));
    int passport = 0;
    {
        auto editor = CreateForm<TPassportEditForm>();
        editor->SetId(-1);
        passport = editor->PassportEditFrame->PassportRowId();
    }
    const int rows = value(QStringLiteral("select (select count(*) from S1 where PASSPORT_ID = %1) + "
                                          "(select count(*) from S5 where PASSPORT_ID = %1) + "
                                          "(select count(*) from S16_CULT where PASSPORT_ID = %1) from rdb$database")
                               .arg(passport))
                         .toInt();

    // The floor's client attaches after the passport is made: the program keeps
    // its own attachment.
    CopyFloor floor(program.dbPath);
    {
        auto editor = CreateForm<TPassportEditForm>();
        editor->SetId(passport);
        floor.record(*editor->PassportEditFrame, passport);
    }
    // A copy by the program for the delete's floor to record the editor's opening
    // on, deleted by the program.
    int recordedCopy = 0;
    {
        auto editor = CreateForm<TPassportEditForm>();
        editor->SetId(passport);
        editor->CloneActionExecute();
    }
    recordedCopy = value(QStringLiteral("select max(PASSPORT_ID) from PASSPORTS")).toInt();
    std::unique_ptr<DeleteFloor> deleteFloor = std::make_unique<DeleteFloor>(program.dbPath, recordedCopy);
    DeletePassport(recordedCopy);
    std::vector<double> opening, copying, deleting, copyFloor, deletingFloor;
    const int sourceRows = rowsOf(passport);
    int tabs = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto editor = CreateForm<TPassportEditForm>();
        editor->SetId(passport);
        opening.push_back(elapsedMs(timer));
        tabs = editor->PassportEditFrame->PassportSectionPageControl->count();

        const bench::EngineCounts copyStart = bench::programCounts();
        timer.restart();
        editor->CloneActionExecute();
        editor.reset();
        copying.push_back(elapsedMs(timer));
        const bench::EngineCounts copyWork = bench::programCounts() - copyStart;

        const int copy = value(QStringLiteral("select max(PASSPORT_ID) from PASSPORTS")).toInt();
        const int copied = rowsOf(copy);
        const bench::EngineCounts deleteStart = bench::programCounts();
        timer.restart();
        DeletePassport(copy);
        deleting.push_back(elapsedMs(timer));
        const bench::EngineCounts deleteWork = bench::programCounts() - deleteStart;
        bench::check(rowsOf(copy) == 0, QStringLiteral("the program deleted its copy"));

        const bench::EngineCounts floorStart = bench::clientCounts(floor.client());
        timer.restart();
        const int floorCopy = floor.copy();
        copyFloor.push_back(elapsedMs(timer));
        bench::checkSameWork(QStringLiteral("round %1, the copy").arg(round), copyWork,
                             bench::clientCounts(floor.client()) - floorStart);
        if (round == 0)
            std::printf("  the program's copy: %s\n", qPrintable(copyWork.text()));
        bench::checkSame(QStringLiteral("rows of the copy"), copied, rowsOf(floorCopy));
        deleteFloor->endRead();
        const bench::EngineCounts floorDeleteStart = bench::clientCounts(deleteFloor->client());
        timer.restart();
        deleteFloor->remove(floorCopy);
        deletingFloor.push_back(elapsedMs(timer));
        bench::checkSameWork(QStringLiteral("round %1, the delete").arg(round), deleteWork,
                             bench::clientCounts(deleteFloor->client()) - floorDeleteStart);
        if (round == 0)
            std::printf("  the program's delete: %s\n", qPrintable(deleteWork.text()));
        bench::check(rowsOf(floorCopy) == 0, QStringLiteral("the floor deleted its copy"));
    }
    bench::check(sourceRows > 1, QStringLiteral("the passport has section rows to copy"));
    const Figures a = summarize(opening), b = summarize(copying), c = summarize(deleting);
    std::printf("Culture passport: %d tabs, %d rows in sections 1, 5 and 16, %d rounds\n", tabs, rows, kRounds);
    std::printf("  opening in a hidden editor      : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    bench::printBeside("copy to the next year", b, summarize(copyFloor));
    bench::printBeside("deleting the copy (hidden editor)", c, summarize(deletingFloor));
    return bench::exitStatus();
}

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}
