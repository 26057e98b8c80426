// Prints, in one run on copies of the demo database, for 100 health passports
// with a full header and a value in every numeric column of their sections:
//  1. exporting them from the passports list (each opened in a hidden editor,
//     checked, totalled and written, then packed and stamped), beside the floor:
//     the minimal client sending the editor's statements in one write
//     transaction per passport (its totals included), a bare QXmlStreamWriter,
//     7-Zip alone packing the folders, and the stamp;
//  2. importing the archive into a fresh database (checked and extracted, the
//     header, the section rows and the cells in one transaction per passport),
//     beside the floor: 7-Zip alone extracting it, a bare QXmlStreamReader and
//     the minimal client sending the import's and its hidden editor's
//     statements in one transaction per passport.
// Both floors prepare each statement once per process (the import's header
// updates, whose texts follow the file, as each text first comes). Each round
// compares both sides' records read, inserted, updated and deleted (the
// engine's counts of each attachment), the transactions each side started and
// the passports done; a floor that did less or more fails the run.
#include "bench/ProgramBench.h"
#include "bench/EngineCounts.h"
#include "bench/RawClient.h"
#include "bench/SectionStatements.h"
#include "organisations/AddressEditFrameUnit.h"
#include "organisations/OrgEditFrameUnit.h"
#include "passport/S0FrameUnit.h"
#include "passport/SectionTotals.h"
#include "passport/sections/AddedRowList.h"
#include "passport/sections/ObjectList.h"
#include "platform/db/FbInternal.h"
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "register/PassportImport.h"
#include "register/PassportsFrameUnit.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::exec;
using bench::column;

using bench::elapsedMs;
using bench::Figures;
using bench::summarize;

// 100 passports and 2 rounds unless the command line names others
// ("bench_archive_passports 10 1" for a quick profile).
int kPassports = 100;
int kRounds = 2;
const QString kPass = QStringLiteral("Kw719Ve#3");
const QStringList kWrite = {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};

// 7-Zip alone, the password on its standard input.
bool sevenZip(const QStringList& args, const QString& workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("7zz"), args);
    p.write(kPass.toUtf8() + '\n');
    p.closeWriteChannel();
    p.waitForFinished(-1);
    p.readAll();
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    std::fprintf(stderr, "7zz failed: %s\n", qPrintable(args.join(' ')));
    return false;
}

// The writes of an attachment so far (MON$RECORD_STATS): both sides' writes
// are compared, so a floor that writes less or more than the program fails the run.
struct Writes {
    long long inserts = 0, updates = 0, deletes = 0;
    Writes operator-(const Writes& o) const { return {inserts - o.inserts, updates - o.updates, deletes - o.deletes}; }
    QString text() const { return QStringLiteral("%1 inserts, %2 updates, %3 deletes").arg(inserts).arg(updates).arg(deletes); }
};

const QString kWritesSql = QStringLiteral(
    "select r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES from MON$ATTACHMENTS a "
    "join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID where a.MON$ATTACHMENT_ID = current_connection");

Writes programWrites()
{
    db::ScopedTransaction t(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    db::Dataset q(Data->Db, t.get());
    q.setSQL(kWritesSql);
    q.open();
    const Writes w{q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger()};
    q.close();
    return w;
}

Writes clientWrites(bench::RawClient& client)
{
    Firebird::ITransaction* tra = client.start(true);
    bench::Prepared q(client, tra, kWritesSql);
    const QList<QByteArray> row = q.rows(tra).at(0);
    tra->commit(&client.status());
    return {row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toLongLong()};
}

// The grid frame's section layout, which it keeps to itself.
struct LayoutOf : TFRGridBaseFrame {
    static const SectionLayout& of(const TFRGridBaseFrame& f)
    {
        constexpr auto layout = &LayoutOf::Layout;
        return (f.*layout)();
    }
};

// The floor of the export, through the minimal client with each statement
// prepared once per process: per passport one write transaction (the editor's
// frames join one) in which the editor's statements run: each section's rows as
// it opens, its totals in a savepoint of its own, its rows read again, its
// metadata and cells, the look-ups and ids drawn, the organisation card saved;
// the file written by a bare QXmlStreamWriter; then 7-Zip alone packing the
// folders and the stamp, one transaction with an update per passport. Once per
// run, as the export's pooled editor opens with its first passport: the frames'
// dictionary lists, the card's types and kinds, the key metadata and each
// section's metadata (kept by the pooled frames); per passport the reads the
// editor makes as it opens, checks and saves it (each section's rows read again,
// the organisation, addresses, owners of the object lists, the passport's
// presence, section 5's article codes). Texts read from an editor's datasets.
class ExportFloor {
public:
    struct Section {
        enum class Kind { Title, Grid, AddedRows, Objects } kind = Kind::Grid;
        QString table;
        QStringList selectParams;
        QList<QByteArray> meta;
        std::unique_ptr<bench::Prepared> select, valueColumns, cells, owners, columnsMeta, indicators, master, objectRows;
        std::vector<QList<QByteArray>> valueColumnRows; // read once per run, as the pooled editor keeps them
        std::vector<std::unique_ptr<bench::Prepared>> totals;
        int addedIndicator = 0;
    };

    ExportFloor(const QString& dbPath, int passport)
        : client(dbPath)
    {
        Firebird::ITransaction* tra = client.start(true);
        const auto prepare = [&](const QString& sql) {
            return std::make_unique<bench::Prepared>(client, tra, db::fb::parseNamedParams(sql).text);
        };
        address = prepare(QStringLiteral("Select * from ADDRESS where ADDRESS_ID=:ID"));
        org = prepare(QStringLiteral("select o.SOC_SYSTEM_ID, o.TYPE_ORG_ID, o.KIND_ORG_ID from PASSPORTS p "
                                     "join ORG o on o.ORG_ID = p.ORG_ID where p.PASSPORT_ID = :ID"));
        header = prepare(QStringLiteral("select replace(uuid_to_char(p.PASSPORT_UUID), '-', '') as CODE, p.ORG_ID, o.J_ADDRESS_ID, "
                                        "o.F_ADDRESS_ID from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID where p.PASSPORT_ID = :ID"));
        cell = prepare(QStringLiteral("select CELL_VERSION, \"TYPE\", SPRAV_CODE from TBL_TABLE_CELLS "
                                      "where POK_VERSION = :POK_ID and COLUMN_VERSION = :COL_ID order by CELL_VERSION"));
        drawAddit = prepare(QStringLiteral("select gen_id(GEN_ADDIT_POK_ID, 1) from rdb$database"));
        drawTable = prepare(QStringLiteral("SELECT GEN_ID(GEN_TABLE_EX_ID, 1) as ID FROM RDB$DATABASE"));
        savepoint = prepare(QStringLiteral("SAVEPOINT TX_JOINED_1"));
        release = prepare(QStringLiteral("RELEASE SAVEPOINT TX_JOINED_1 ONLY"));
        stamp = prepare(QStringLiteral("update PASSPORTS set IS_EXPORT = 1, EXPORT_PATH = :EXPORT_PATH where PASSPORT_ID = :PASSPORT_ID"));

        TPassportEditFrame editor;
        editor.Open(passport);
        // The editor's own reads, and its frames' lists: those without parameters
        // (the dictionaries) and the organisation card's types and kinds by branch
        // are read once, as the export's pooled editor opens.
        passportRow = prepare(editor.Query->sql());
        orgBranch = prepare(editor.OrgParamQuery->sql());
        foreignKeys = prepare(editor.SelTblListQuery->sql());
        passportCount = prepare(QStringLiteral("select count(*) from PASSPORTS where PASSPORT_ID = :ID"));
        poolBranch = prepare(QStringLiteral("select o.SOC_SYSTEM_ID from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID "
                                            "where p.PASSPORT_ID = :ID"));
        articleCodes = prepare(bench::articleCodesSql());
        for (db::Dataset* ds : editor.findChildren<db::Dataset*>()) {
            const QString name = ds->objectName();
            if (name == QLatin1String("Query") || name == QLatin1String("MasterQuery") || name == QLatin1String("OrgQuery")
                || ds->sql().trimmed().isEmpty())
                continue;
            const db::fb::ParsedSql parsed = db::fb::parseNamedParams(ds->sql());
            if (parsed.markers.isEmpty())
                dictionaries.push_back(std::make_unique<bench::Prepared>(client, tra, parsed.text));
            else if (name == QLatin1String("TypeOrgQuery"))
                typesByBranch = prepare(ds->sql());
            else if (name == QLatin1String("KindOrgQuery"))
                kindsByType = prepare(ds->sql());
            else if (name == QLatin1String("AddressQuery"))
                addresses = prepare(ds->sql());
        }
        for (TBaseFrame* frame : editor.SectionFrames()) {
            Section f;
            f.table = frame->GetSectionName();
            const db::fb::ParsedSql select = db::fb::parseNamedParams(frame->Query->sql());
            f.select = std::make_unique<bench::Prepared>(client, tra, select.text);
            f.selectParams = select.markers;
            if (auto* title = qobject_cast<TS0Frame*>(frame)) {
                f.kind = Section::Kind::Title;
                orgRow = prepare(title->OrgEditFrame->Query->sql());
                const db::fb::ParsedSql modify = db::fb::parseNamedParams(title->OrgEditFrame->UpdSQL->modifySQL);
                orgModify = std::make_unique<bench::Prepared>(client, tra, modify.text);
                orgModifyParams = modify.markers;
                sections.push_back(std::move(f));
                continue;
            }
            auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
            if (!grid)
                continue;
            auto* added = qobject_cast<TAddedRowListFrame*>(grid);
            auto* objects = qobject_cast<TObjectListFrame*>(grid);
            f.kind = added && added->Policy().Indicator != 0 ? Section::Kind::AddedRows
                : objects                                    ? Section::Kind::Objects
                                                             : Section::Kind::Grid;
            f.addedIndicator = added ? added->Policy().Indicator : 0;
            const bool byTable = grid->MetaTableVersion() != 0;
            f.meta = {bench::toConnectionText(grid->MetaSectionName())};
            if (byTable)
                f.meta << QByteArray::number(grid->MetaTableVersion());
            f.valueColumns = prepare(bench::sectionValueColumnsSql(byTable));
            f.columnsMeta = prepare(bench::sectionColumnsSql(byTable));
            // An object list (its rows under owners: lands, buildings) reads its
            // owners and its rows by owner; it reads no indicators.
            for (db::Dataset* ds : grid->findChildren<db::Dataset*>())
                if (ds->objectName() == QLatin1String("MasterQuery")) {
                    f.master = prepare(ds->sql());
                    const QString ownerKey = ds->sql().section(QLatin1Char(' '), 1, 1).remove(QLatin1Char(','));
                    f.objectRows = prepare(QStringLiteral("select * from %1 where PASSPORT_ID = :ID order by %2, ORDR, %1_ID")
                                               .arg(f.table, ownerKey));
                }
            if (!f.master)
                f.indicators = prepare(bench::sectionIndicatorsSql(byTable));
            f.cells = prepare(bench::sectionCellsSql(byTable));
            if (objects)
                f.owners = prepare(QStringLiteral("select %1, %2 from %3 where PASSPORT_ID = :ID order by ORDR, %1")
                                       .arg(objects->Policy().OwnerKey, objects->Policy().OwnerName, objects->Policy().OwnerTable));
            const SectionLayout& layout = LayoutOf::of(*grid);
            for (const QString& sql : TotalsStatements(f.table, layout.Roles, layout.Totals))
                f.totals.push_back(prepare(sql));
            sections.push_back(std::move(f));
        }
        tra->commit(&client.status());
    }

    // Exports the passports into work and packs them into archive, then stamps
    // them; the fields written.
    int run(const QList<int>& ids, const QString& work, const QString& archive)
    {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        QFile::remove(archive);
        Firebird::ThrowStatusWrapper& st = client.status();
        QStringList patterns;
        int fields = 0;
        bool first = true; // the pooled editor opens with the first passport
        for (int passport : ids) {
            const QByteArray id = QByteArray::number(passport);
            Firebird::ITransaction* tra = client.start(false);
            const auto rowsOf = [&](Section& f) {
                QList<QByteArray> params;
                for (const QString& name : std::as_const(f.selectParams))
                    params << (name == QLatin1String("ID") ? id : QByteArrayLiteral("0")); // no owner shown: 0
                return f.select->rows(tra, params);
            };
            // The pool picks the branch's editor; the editor reads its passport
            // and checks it is still there, its organisation's branch.
            poolBranch->rows(tra, {id});
            const QList<QByteArray> head = passportRow->rows(tra, {id}).at(0);
            const QByteArray orgId = head.value(int(passportRow->columns().indexOf(QStringLiteral("ORG_ID"))));
            std::vector<QList<QByteArray>> orgRows = orgRow->rows(tra, {orgId});
            const auto orgField = [&](const char* name) {
                return orgRows.empty() ? QByteArray() : orgRows.front().value(int(orgRow->columns().indexOf(QLatin1String(name))));
            };
            const QByteArray jAddress = orgField("J_ADDRESS_ID"), fAddress = orgField("F_ADDRESS_ID");
            if (first) {
                // The pooled editor opening: its lists, the card's types and
                // kinds of the branch, the key metadata, each section's metadata;
                // the reads its empty datasets make before a passport is set (no key).
                const QByteArray none;
                passportRow->rows(tra, {none});
                for (auto& d : dictionaries)
                    d->rows(tra);
                typesByBranch->rows(tra, {none});
                typesByBranch->rows(tra, {orgField("SOC_SYSTEM_ID")});
                kindsByType->rows(tra, {none});
                kindsByType->rows(tra, {orgField("TYPE_ORG_ID")});
                addresses->rows(tra, {none, none});
                addresses->rows(tra, {none, none});
                foreignKeys->rows(tra, {none});
                orgRow->rows(tra, {none});
                org->rows(tra, {id});
                orgBranch->rows(tra, {none});
                for (Section& f : sections) {
                    if (f.kind == Section::Kind::Title) {
                        f.select->rows(tra, QList<QByteArray>(f.selectParams.size()));
                        continue;
                    }
                    f.columnsMeta->rows(tra, f.meta);
                    if (f.indicators)
                        f.indicators->rows(tra, f.meta);
                    f.valueColumnRows = f.valueColumns->rows(tra, f.meta);
                    if (f.kind != Section::Kind::AddedRows)
                        f.cells->rows(tra, f.meta);
                }
            }
            for (int i = 0; i < 2; ++i)
                passportCount->rows(tra, {id});
            for (int i = first ? 1 : 2; i > 0; --i)
                orgBranch->rows(tra, {orgId});
            addresses->rows(tra, {jAddress, fAddress});
            articleCodes->execute(tra, {id});
            first = false;
            // Opening: each section's rows; the title's addresses and organisation.
            for (Section& f : sections) {
                rowsOf(f);
                if (f.kind == Section::Kind::Title) {
                    address->rows(tra, {jAddress});
                    address->rows(tra, {fAddress});
                    orgRows = orgRow->rows(tra, {orgId});
                    org->rows(tra, {id});
                    continue;
                }
                if (f.master) {
                    // Lands are read again when their rows come; buildings once.
                    for (int i = f.table == QLatin1String("S7") ? 2 : 1; i > 0; --i)
                        f.master->rows(tra, {id});
                    f.objectRows->rows(tra, {id});
                    rowsOf(f);
                    continue;
                }
                // Read again as the section is checked and as it is saved; S5 once more
                // after its article codes.
                for (int i = f.table == QLatin1String("S5") ? 3 : 2; i > 0; --i)
                    rowsOf(f);
            }
            // Savepoints of the check and the save that the totals' savepoints join.
            for (int i = 0; i < 3; ++i) {
                savepoint->execute(tra);
                release->execute(tra);
            }
            const QString code = QString::fromLatin1(head.value(int(passportRow->columns().indexOf(QStringLiteral("PASSPORT_CODE")))));
            QDir().mkpath(work + QLatin1Char('/') + code);
            QFile file(work + QLatin1Char('/') + code + QStringLiteral("/Passport.xml"));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            QXmlStreamWriter w(&file);
            w.setAutoFormatting(true);
            w.writeStartDocument();
            w.writeStartElement(QStringLiteral("PASSPORT"));
            w.writeAttribute(QStringLiteral("PassportUUID"), code);
            const auto write = [&](const std::vector<QList<QByteArray>>& rows) {
                for (const QList<QByteArray>& r : rows)
                    for (const QByteArray& v : r) {
                        w.writeTextElement(QStringLiteral("VAL"), bench::fromConnectionText(v));
                        ++fields;
                    }
                return rows;
            };
            // The export: totals in a savepoint, the rows again, metadata and cells.
            for (Section& f : sections) {
                if (f.kind == Section::Kind::Title) {
                    write(rowsOf(f));
                    org->rows(tra, {id});
                    continue;
                }
                if (!f.totals.empty()) {
                    savepoint->execute(tra);
                    for (auto& q : f.totals)
                        q->execute(tra, {id, id, id, id});
                    release->execute(tra);
                    rowsOf(f);
                }
                const std::vector<QList<QByteArray>>& columns = f.valueColumnRows;
                const std::vector<QList<QByteArray>> rows = write(rowsOf(f));
                if (f.kind == Section::Kind::AddedRows) {
                    const int pok = int(f.select->columns().indexOf(QStringLiteral("POK_VERSION")));
                    QSet<QPair<QByteArray, QByteArray>> seen;
                    for (const QList<QByteArray>& r : rows) {
                        if (r.value(pok).toInt() == f.addedIndicator)
                            drawAddit->rows(tra);
                        for (const QList<QByteArray>& c : columns)
                            if (!seen.contains({r.value(pok), c.value(0)})) {
                                seen.insert({r.value(pok), c.value(0)});
                                cell->rows(tra, {r.value(pok), c.value(0)});
                            }
                    }
                    continue;
                }
                if (f.kind == Section::Kind::Objects) {
                    const size_t owners = f.owners->rows(tra, {id}).size();
                    for (size_t i = 0; i < owners; ++i)
                        drawTable->rows(tra);
                }
            }
            w.writeEndDocument();
            file.close();
            // The save: the organisation card as read.
            if (!orgRows.empty()) {
                QList<QByteArray> params;
                for (const QString& name : std::as_const(orgModifyParams)) {
                    const int c = int(orgRow->columns().indexOf(name.startsWith(QLatin1String("OLD_")) ? name.mid(4) : name));
                    params << (c < 0 ? QByteArray() : orgRows.front().value(c));
                }
                orgModify->execute(tra, params);
            }
            tra->commit(&st);
            patterns << code + QStringLiteral("/*");
        }
        if (!sevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx0"), QStringLiteral("-ms=off"),
                                  QStringLiteral("-mhe=off"), QStringLiteral("-p"), QStringLiteral("-bd"), QStringLiteral("--"), archive}
                          + patterns,
                      work))
            return 0;
        Firebird::ITransaction* tra = client.start(false);
        const QByteArray text = bench::toConnectionText(TPassportsFrame::ExportStamp(QDateTime::currentDateTime(), archive));
        for (int passport : ids)
            stamp->execute(tra, {text, QByteArray::number(passport)});
        tra->commit(&st);
        return fields;
    }

    bench::RawClient client;

private:
    std::vector<Section> sections;
    std::unique_ptr<bench::Prepared> address, org, header, cell, drawAddit, drawTable, savepoint, release, stamp, orgRow, orgModify;
    std::unique_ptr<bench::Prepared> passportRow, orgBranch, foreignKeys, passportCount, poolBranch, articleCodes, typesByBranch,
        kindsByType, addresses;
    std::vector<std::unique_ptr<bench::Prepared>> dictionaries;
    QStringList orgModifyParams;
};

// The hidden editor's statements, read from an editor of the branch: its own
// reads, its frames' lists, the title's organisation card, and per section
// frame its rows' select, its insert and full-row update and the generator of
// its keys.
struct EditorTexts {
    QString passportRow, orgBranch, foreignKeys, typesByBranch, kindsByType, addresses;
    QStringList dictionaries; // the lists without parameters, each read once as the editor opens
    QString titleSelect, orgRow, orgModify, orgRefresh;
    struct Frame {
        QString table, select, insert, modify, generator, master;
        int step = 1;
        bool objects = false;
        QList<int> addedRowIndicators; // indicators of rows the user adds: none made for them
        QList<QByteArray> meta; // the metadata parameters: section name (and table version)
        bool byTable = false;
    };
    std::vector<Frame> frames;
};

EditorTexts editorTexts(TPassportEditFrame& editor)
{
    EditorTexts t;
    t.passportRow = editor.Query->sql();
    t.orgBranch = editor.OrgParamQuery->sql();
    t.foreignKeys = editor.SelTblListQuery->sql();
    for (db::Dataset* ds : editor.findChildren<db::Dataset*>()) {
        const QString name = ds->objectName();
        if (name == QLatin1String("Query") || name == QLatin1String("MasterQuery") || name == QLatin1String("OrgQuery")
            || ds->sql().trimmed().isEmpty())
            continue;
        if (db::fb::parseNamedParams(ds->sql()).markers.isEmpty())
            t.dictionaries << ds->sql();
        else if (name == QLatin1String("TypeOrgQuery"))
            t.typesByBranch = ds->sql();
        else if (name == QLatin1String("KindOrgQuery"))
            t.kindsByType = ds->sql();
        else if (name == QLatin1String("AddressQuery"))
            t.addresses = ds->sql();
    }
    for (TBaseFrame* frame : editor.SectionFrames()) {
        if (auto* title = qobject_cast<TS0Frame*>(frame)) {
            t.titleSelect = title->Query->sql();
            t.orgRow = title->OrgEditFrame->Query->sql();
            t.orgModify = title->OrgEditFrame->UpdSQL->modifySQL;
            t.orgRefresh = title->OrgEditFrame->UpdSQL->refreshSQL;
            continue;
        }
        auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
        if (!grid)
            continue;
        EditorTexts::Frame f;
        f.table = grid->GetSectionName();
        f.select = grid->Query->sql();
        f.insert = grid->UpdSQL->insertSQL;
        f.modify = grid->UpdSQL->modifySQL;
        f.generator = grid->UpdSQL->generatorName();
        f.step = grid->UpdSQL->generatorIncrement();
        f.objects = qobject_cast<TObjectListFrame*>(grid) != nullptr;
        f.addedRowIndicators = LayoutOf::of(*grid).AddedRowIndicators;
        f.byTable = grid->MetaTableVersion() != 0;
        f.meta = {bench::toConnectionText(grid->MetaSectionName())};
        if (f.byTable)
            f.meta << QByteArray::number(grid->MetaTableVersion());
        for (db::Dataset* ds : grid->findChildren<db::Dataset*>())
            if (ds->objectName() == QLatin1String("MasterQuery"))
                f.master = ds->sql();
        t.frames.push_back(std::move(f));
    }
    return t;
}

// The cells the title hands to the organisation card (type and kind of the
// organisation), each posted by the card on its own.
const QHash<int, QString> kOrgCells = {{7394, QStringLiteral("TYPE_ORG_ID")}, {7398, QStringLiteral("KIND_ORG_ID")}};

// The import's own reads of the metadata, once per run: the header tables'
// columns and keys, the file's attributes by identifier, the cells' routes.
const QString kHeaderColumnsSql = QStringLiteral(
    "select trim(RDB$RELATION_NAME), trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME in ('PASSPORTS', 'ORG', 'ADDRESS')");
const QString kHeaderKeysSql = QStringLiteral(
    "select trim(rc.RDB$RELATION_NAME), trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS rc "
    "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
    "where rc.RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE') and rc.RDB$RELATION_NAME in ('PASSPORTS', 'ORG', 'ADDRESS')");
const QString kAttributesSql = QStringLiteral(
    "select \"VERSION\", trim(TABLE_NAME), trim(FIELD_NAME) from IMP_TABLE_ATTR order by \"VERSION\", TABLE_NAME, FIELD_NAME");
const QString kCellRoutesSql = QStringLiteral(
    "select cell.CELL_VERSION, r.NAME_SYS, col.TABLE_VER, cell.POK_VERSION, col.\"ORDER\" from tbl_table_columns col "
    "join tbl_table_cells cell on cell.column_version = col.column_ver join tbl_razdel_tables t on t.table_version = col.table_ver "
    "join tbl_razdel r on r.razdel_ver = t.razdel_ver");
// The one-line text of a stored address, read as the address editor reads it.
const QString kAddressPartsSql = QStringLiteral(
    "select a.ZIP, r.NAME,\n"
    " (select case when position('городской округ ' in NAME) > 0\n"
    "  then replace(NAME, 'городской округ ', '') || ' городской округ'\n"
    "  else NAME end from TBL_Mun_Area where ID = a.SUBREGION and a.REGION = 35),\n"
    " a.TOWN, a.STREET, a.HOUSE\n"
    "from ADDRESS a left join TBL_REG_RF r on r.ID = a.REGION\n"
    "where a.ADDRESS_ID = :ID");

// Where a cell's value goes: table, field and indicator.
struct Route {
    QString table, field;
    int pok = 0;
};

// Columns and values of a header row in the order first met; a later value of a
// column replaces the earlier one.
struct HeaderRow {
    QStringList columns;
    QList<QByteArray> values;
    void set(const QString& column, const QByteArray& value)
    {
        const int at = int(columns.indexOf(column));
        if (at >= 0) {
            values[at] = value;
        } else {
            columns << column;
            values << value;
        }
    }
};

// The floor of the import, through the minimal client with each statement
// prepared once per process (a statement whose text follows the file, the
// header's updates, as its text first comes). Once per run, in a read
// transaction started before (as the data module's), the import's metadata:
// the header tables' columns and keys, the attributes' targets, the cells'
// routes. Extracted by 7-Zip alone, each file read by a bare reader, and per
// passport one transaction as the program's: the checks of its code and
// branch, the organisation, the passport and its addresses with their
// attributes, the branch checked again; then what the hidden editor of the
// branch sends: as it opens (the first time also its lists, the key metadata
// and each section's metadata), each section's rows read, made in a savepoint
// (their keys drawn at once) and read again, section 5's article codes, the
// owners of the object lists; then each value of the file posted as the frame's
// full-row update by key (the organisation's type and kind by the card, its
// row read again after each post), each frame's writes in a savepoint of its
// own, released before the commit. The import runs no totals: the file's
// values stand.
class ImportFloor {
public:
    ImportFloor(const QString& dbPath, const EditorTexts& texts, const QHash<QString, QPair<QString, QString>>& fieldOf)
        : client(dbPath)
        , fieldOf_(fieldOf)
    {
        Firebird::ITransaction* tra = client.start(true);
        const auto prepare = [&](const QString& sql) {
            return std::make_unique<bench::Prepared>(client, tra, db::fb::parseNamedParams(sql).text);
        };
        const auto prepareNamed = [&](const QString& sql, QStringList& markers) {
            const db::fb::ParsedSql parsed = db::fb::parseNamedParams(sql);
            markers = parsed.markers;
            return std::make_unique<bench::Prepared>(client, tra, parsed.text);
        };
        headerColumns = prepare(kHeaderColumnsSql);
        headerKeys = prepare(kHeaderKeysSql);
        attributes = prepare(kAttributesSql);
        cellRoutes = prepare(kCellRoutesSql);
        exists = prepare(QStringLiteral("select 1 from PASSPORTS where PASSPORT_UUID = char_to_uuid(:UUID)"));
        branch = prepare(QStringLiteral("select 1 from TBL_SOC_SYSTEM where ID = :ID"));
        for (const char* g : {"GEN_ORG_ID", "GEN_PASSPORTS_ID", "GEN_ADDRESS_ID"})
            draws[QLatin1String(g)] = prepare(QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(g)));
        insertOrg = prepare(QStringLiteral("insert into ORG (ORG_ID, SCHEMA_ID) values (:ORG_ID, :SCHEMA_ID)"));
        insertPassport = prepare(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, PASSPORT_UUID, PRESENT_YEAR, PRESENT_DATE, "
                                                "ORG_ID, SCHEMA_ID) values (:PASSPORT_ID, char_to_uuid(:UUID), :PRESENT_YEAR, "
                                                ":PRESENT_DATE, :ORG_ID, :SCHEMA_ID)"));
        orgSoc = prepare(QStringLiteral("update ORG set SOC_SYSTEM_ID = :V where ORG_ID = :ORG_ID"));
        insertAddress = prepare(QStringLiteral("insert into ADDRESS (ADDRESS_ID) values (:KEY_ID)"));
        addressParts = prepare(kAddressPartsSql);
        addressText = prepare(QStringLiteral("update ADDRESS set ADDRESS_ADDRESS = :TEXT where ADDRESS_ID = :ID and ADDRESS_ADDRESS is null"));
        // The editor's.
        pool = prepare(QStringLiteral("select o.SOC_SYSTEM_ID from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID where p.PASSPORT_ID = :ID"));
        org = prepare(QStringLiteral("select o.SOC_SYSTEM_ID, o.TYPE_ORG_ID, o.KIND_ORG_ID from PASSPORTS p "
                                     "join ORG o on o.ORG_ID = p.ORG_ID where p.PASSPORT_ID = :ID"));
        articleCodes = prepare(bench::articleCodesSql());
        passportRow = prepare(texts.passportRow);
        orgBranch = prepare(texts.orgBranch);
        foreignKeys = prepare(texts.foreignKeys);
        typesByBranch = prepare(texts.typesByBranch);
        kindsByType = prepare(texts.kindsByType);
        addresses = prepare(texts.addresses);
        for (const QString& sql : texts.dictionaries)
            dictionaries.push_back(prepare(sql));
        titleSelect = prepare(texts.titleSelect);
        orgRow = prepare(texts.orgRow);
        orgModify = prepareNamed(texts.orgModify, orgModifyParams);
        orgRefresh = prepare(texts.orgRefresh);
        // Savepoints as the frames' writes join the passport's transaction: one
        // level per frame that writes, and the card's.
        for (size_t n = 1; n <= texts.frames.size() + 1; ++n) {
            savepoints.push_back(prepare(QStringLiteral("SAVEPOINT TX_JOINED_%1").arg(n)));
            releases.push_back(prepare(QStringLiteral("RELEASE SAVEPOINT TX_JOINED_%1 ONLY").arg(n)));
        }
        for (const EditorTexts::Frame& t : texts.frames) {
            Frame f;
            f.table = t.table;
            f.objects = t.objects;
            f.lands = t.table == QLatin1String("S7"); // the lands' owners are read again with the section
            f.meta = t.meta;
            f.select = prepareNamed(t.select, f.selectParams);
            f.columnsMeta = prepare(bench::sectionColumnsSql(t.byTable));
            if (!t.objects)
                f.indicators = prepare(bench::sectionIndicatorsSql(t.byTable));
            if (!t.master.isEmpty())
                f.master = prepare(t.master);
            f.modify = prepareNamed(t.modify, f.modifyParams);
            f.addedRowIndicators = t.addedRowIndicators;
            // The rows a new passport gets, one per indicator: their insert, and
            // the generator call that draws their keys at once (its text holds
            // their count, known from the indicators read here, before the timing).
            if (f.indicators) {
                const qsizetype made = qsizetype(f.rowsToMake(f.indicators->rows(tra, f.meta)).size());
                if (made > 0) {
                    f.insert = prepareNamed(t.insert, f.insertParams);
                    f.draw = prepare(QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(t.generator).arg(qsizetype(t.step) * made));
                    f.step = t.step;
                }
            }
            frames.push_back(std::move(f));
        }
        tra->commit(&client.status());
        // The read transaction the import's metadata is read in (the data
        // module's is started before the import too).
        metaTra = client.start(true);
    }
    ~ImportFloor()
    {
        if (metaTra)
            metaTra->commit(&client.status());
    }

    // Imports every passport of the archive; the passports read.
    int run(const QString& archive, const QString& out)
    {
        QDir(out).removeRecursively();
        if (!sevenZip({QStringLiteral("x"), QStringLiteral("-t7z"), QStringLiteral("-bd"), QStringLiteral("-y"), QStringLiteral("-o") + out,
                       QStringLiteral("--"), archive},
                      {}))
            return 0;
        Firebird::ThrowStatusWrapper& st = client.status();
        readMetadata();
        int done = 0;
        bool first = true; // the pooled editor opens with the first passport
        QByteArray previousOrg;
        for (const QString& folder : QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const File file = readFile(out + QLatin1Char('/') + folder + QStringLiteral("/Passport.xml"));
            const QString u = file.uuid.toUpper();
            const QByteArray uuid = (u.left(8) + u'-' + u.mid(8, 4) + u'-' + u.mid(12, 4) + u'-' + u.mid(16, 4) + u'-' + u.mid(20)).toLatin1();
            Firebird::ITransaction* tra = client.start(false);
            // The header: the checks, the organisation, the passport, the addresses.
            exists->rows(tra, {uuid});
            branch->rows(tra, {file.branch});
            const QByteArray orgId = draws.at(QStringLiteral("GEN_ORG_ID"))->rows(tra).at(0).at(0);
            const QByteArray passportId = draws.at(QStringLiteral("GEN_PASSPORTS_ID"))->rows(tra).at(0).at(0);
            insertOrg->execute(tra, {orgId, file.schema});
            insertPassport->execute(tra, {passportId, uuid, file.year, file.date, orgId, file.schema});
            orgSoc->execute(tra, {file.branch, orgId});
            HeaderRow passport, organisation, legal, actual;
            for (const auto& [version, value] : file.attributes) {
                const auto target = targets.constFind(version);
                if (target == targets.constEnd())
                    continue;
                QString column = target->second;
                HeaderRow* row = nullptr;
                if (target->first == QLatin1String("PASSPORTS")) {
                    row = &passport;
                } else if (target->first == QLatin1String("ORG")) {
                    row = &organisation;
                } else if (target->first == QLatin1String("ADDRESS")) {
                    const bool isLegal = column.startsWith(QLatin1String("J_"), Qt::CaseInsensitive);
                    const int prefix = int(column.indexOf(isLegal ? QLatin1String("J_") : QLatin1String("F_"), 0, Qt::CaseInsensitive));
                    if (prefix >= 0)
                        column.remove(prefix, 2);
                    row = isLegal ? &legal : &actual;
                }
                if (row && headerColumnSet.value(target->first).contains(column))
                    row->set(column, bench::toConnectionText(value));
            }
            for (auto [row, link] : {qMakePair(&legal, "J_ADDRESS_ID"), qMakePair(&actual, "F_ADDRESS_ID")}) {
                if (row->columns.isEmpty())
                    continue;
                const QByteArray a = draws.at(QStringLiteral("GEN_ADDRESS_ID"))->rows(tra).at(0).at(0);
                insertAddress->execute(tra, {a});
                updateHeader(tra, QStringLiteral("ADDRESS"), QStringLiteral("ADDRESS_ID"), a, *row);
                const QList<QByteArray> parts = addressParts->rows(tra, {a}).at(0);
                const QVariant text = AddressStoredText(AddressOneLineText(
                    {bench::fromConnectionText(parts.value(0)), bench::fromConnectionText(parts.value(1)), bench::fromConnectionText(parts.value(2)),
                     bench::fromConnectionText(parts.value(3)), bench::fromConnectionText(parts.value(4)), bench::fromConnectionText(parts.value(5))}));
                addressText->execute(tra, {text.isNull() ? QByteArray() : bench::toConnectionText(text.toString()), a});
                organisation.set(QLatin1String(link), a);
            }
            updateHeader(tra, QStringLiteral("ORG"), QStringLiteral("ORG_ID"), orgId, organisation);
            updateHeader(tra, QStringLiteral("PASSPORTS"), QStringLiteral("PASSPORT_ID"), passportId, passport);
            const QByteArray orgBranchId = orgBranch->rows(tra, {orgId}).at(0).at(0);
            branch->rows(tra, {orgBranchId});

            // The hidden editor of the branch opens with the passport.
            const QByteArray none;
            pool->rows(tra, {passportId});
            if (first) {
                passportRow->rows(tra, {"-1"});
                orgBranch->rows(tra, {none});
                foreignKeys->rows(tra, {none});
            }
            passportRow->rows(tra, {passportId});
            if (!first) {
                // The branch of the organisation the editor showed before, then of this one.
                orgBranch->rows(tra, {previousOrg});
                orgBranch->rows(tra, {orgId});
            }
            if (first) {
                titleSelect->rows(tra, {none});
                orgRow->rows(tra, {none});
                typesByBranch->rows(tra, {none});
                for (auto& d : dictionaries)
                    d->rows(tra);
                addresses->rows(tra, {none, none});
                addresses->rows(tra, {none, none});
            }
            kindsByType->rows(tra, {none});
            titleSelect->rows(tra, {passportId});
            std::vector<QList<QByteArray>> card = orgRow->rows(tra, {orgId});
            if (first)
                typesByBranch->rows(tra, {orgBranchId});
            const auto orgField = [&](const char* name) {
                return card.empty() ? QByteArray() : card.front().value(int(orgRow->columns().indexOf(QLatin1String(name))));
            };
            addresses->rows(tra, {orgField("J_ADDRESS_ID"), orgField("F_ADDRESS_ID")});
            if (first) {
                org->rows(tra, {passportId});
                orgBranch->rows(tra, {orgId});
            }
            // Each section's rows, made when missing (their keys drawn at once)
            // in a savepoint, the section's metadata read the first time.
            const auto rowsOf = [&](Frame& f) {
                QList<QByteArray> params;
                for (const QString& name : std::as_const(f.selectParams))
                    params << (name == QLatin1String("ID") ? passportId : QByteArrayLiteral("0")); // no owner shown: 0
                return f.select->rows(tra, params);
            };
            bool titleGrid = true;
            for (Frame& f : frames) {
                if (f.objects) {
                    f.master->rows(tra, {passportId});
                    rowsOf(f);
                    if (first)
                        f.columnsMeta->rows(tra, f.meta);
                    continue;
                }
                rowsOf(f);
                if (first) {
                    // The pooled editor keeps the section's metadata.
                    f.columnsMeta->rows(tra, f.meta);
                    f.made = f.rowsToMake(f.indicators->rows(tra, f.meta));
                }
                if (f.insert && !f.made.empty()) {
                    // A row per indicator: name, number, order, title row, indicator and table.
                    static const QHash<QString, int> fromIndicator = {
                        {QStringLiteral("POK_VERSION"), 0}, {QStringLiteral("TABLE_VERSION"), 1}, {QStringLiteral("POK_NAME"), 2},
                        {QStringLiteral("NUM_ROW"), 3},     {QStringLiteral("FIXED"), 4},         {QStringLiteral("ORDR"), 5}};
                    savepoints[0]->execute(tra);
                    const qlonglong last = f.draw->rows(tra).at(0).at(0).toLongLong();
                    const qsizetype count = qsizetype(f.made.size());
                    for (qsizetype i = 0; i < count; ++i) {
                        const QList<QByteArray>& indicator = f.made[size_t(i)];
                        QList<QByteArray> params;
                        for (const QString& name : std::as_const(f.insertParams)) {
                            const int c = fromIndicator.value(name, -1);
                            params << (name == f.table + QStringLiteral("_ID") ? QByteArray::number(last - (count - 1 - i) * f.step)
                                       : name == QLatin1String("PASSPORT_ID")  ? passportId
                                       : c >= 0                                ? indicator.value(c)
                                                                               : QByteArray());
                        }
                        f.insert->execute(tra, params);
                    }
                    releases[0]->execute(tra);
                }
                if (f.table == QLatin1String("S5")) {
                    savepoints[0]->execute(tra);
                    articleCodes->execute(tra, {passportId});
                    releases[0]->execute(tra);
                    rowsOf(f);
                }
                if (titleGrid)
                    org->rows(tra, {passportId}); // the title's grid hands the organisation's type and kind on
                titleGrid = false;
            }
            // The rows read again, kept for the posts by key (the lands' owners
            // with their rows).
            std::map<QString, std::vector<QList<QByteArray>>> rows;
            for (Frame& f : frames) {
                if (f.objects && f.lands)
                    f.master->rows(tra, {passportId});
                rows[f.table] = rowsOf(f);
            }

            // The file's values in its order, each posted as its frame's
            // full-row update by key; the organisation's by the card, its row
            // read again after each post. Each writer's first write opens a
            // savepoint of its own.
            std::vector<QString> writers;
            const auto joined = [&](const QString& writer) {
                if (std::find(writers.begin(), writers.end(), writer) != writers.end())
                    return;
                writers.push_back(writer);
                savepoints[writers.size() - 1]->execute(tra);
            };
            for (const Value& v : file.values) {
                if (v.table == QLatin1String("ORG")) {
                    if (v.field == QLatin1String("TYPE_ORG_ID"))
                        kindsByType->rows(tra, {bench::toConnectionText(v.text)}); // the kinds of the type chosen
                    joined(v.table);
                    QList<QByteArray> params;
                    for (const QString& name : std::as_const(orgModifyParams)) {
                        const bool old = name.startsWith(QLatin1String("OLD_"));
                        const QString field = old ? name.mid(4) : name;
                        const int c = int(orgRow->columns().indexOf(field));
                        params << (field == v.field && !old ? bench::toConnectionText(v.text)
                                   : c < 0 || card.empty()  ? QByteArray()
                                                            : card.front().value(c));
                    }
                    orgModify->execute(tra, params);
                    card = orgRefresh->rows(tra, {orgId});
                    continue;
                }
                Frame* f = frameOf(v.table);
                std::vector<QList<QByteArray>>& tableRows = rows[v.table];
                const int pokAt = int(f->select->columns().indexOf(QStringLiteral("POK_VERSION")));
                const int fieldAt = int(f->select->columns().indexOf(v.field));
                const auto row = std::find_if(tableRows.begin(), tableRows.end(),
                                              [&](const QList<QByteArray>& r) { return r.value(pokAt).toInt() == v.pok; });
                if (row == tableRows.end() || fieldAt < 0) {
                    ++unpostedValues;
                    continue;
                }
                joined(v.table);
                (*row)[fieldAt] = bench::toConnectionText(v.text);
                QList<QByteArray> params;
                for (const QString& name : std::as_const(f->modifyParams))
                    params << row->value(int(f->select->columns().indexOf(name.startsWith(QLatin1String("OLD_")) ? name.mid(4) : name)));
                f->modify->execute(tra, params);
            }
            for (size_t n = 0; n < writers.size(); ++n)
                releases[n]->execute(tra);
            tra->commit(&st);
            previousOrg = orgId;
            first = false;
            ++done;
        }
        return done;
    }

    bench::RawClient client;
    int emptyCells = 0, unroutedCells = 0, unpostedValues = 0; // cells of the files the floor writes no value for

private:
    struct Frame {
        QString table;
        bool objects = false, lands = false;
        QList<QByteArray> meta;
        std::unique_ptr<bench::Prepared> select, columnsMeta, indicators, master, insert, draw, modify;
        QStringList selectParams, insertParams, modifyParams;
        QList<int> addedRowIndicators;
        std::vector<QList<QByteArray>> made; // the indicators a new passport gets a row for, read once per run
        int step = 1;
        // The indicators a new passport's section gets a row for: those with an
        // order, but not those of rows the user adds.
        std::vector<QList<QByteArray>> rowsToMake(std::vector<QList<QByteArray>> indicators) const
        {
            std::erase_if(indicators, [&](const QList<QByteArray>& i) {
                return i.value(5).isNull() || addedRowIndicators.contains(i.value(0).toInt());
            });
            return indicators;
        }
    };
    // A value of the file with its table, field and indicator.
    struct Value {
        QString table, field, text;
        int pok = 0;
    };
    struct File {
        QString uuid;
        QByteArray schema, year, date, branch;
        QList<QPair<int, QString>> attributes; // VERSION and a non-empty VAL, in the file's order
        std::vector<Value> values;
    };

    // The import's metadata, as the program reads it once per run.
    void readMetadata()
    {
        headerColumnSet.clear();
        for (const QList<QByteArray>& r : headerColumns->rows(metaTra))
            headerColumnSet[QString::fromLatin1(r.value(0))].insert(QString::fromLatin1(r.value(1)));
        for (const QList<QByteArray>& r : headerKeys->rows(metaTra))
            headerColumnSet[QString::fromLatin1(r.value(0))].remove(QString::fromLatin1(r.value(1)));
        headerColumnSet[QStringLiteral("PASSPORTS")].remove(QStringLiteral("ORG_ID"));
        headerColumnSet[QStringLiteral("ORG")].remove(QStringLiteral("J_ADDRESS_ID"));
        headerColumnSet[QStringLiteral("ORG")].remove(QStringLiteral("F_ADDRESS_ID"));
        targets.clear();
        for (const QList<QByteArray>& r : attributes->rows(metaTra))
            if (!targets.contains(r.value(0).toInt()))
                targets.insert(r.value(0).toInt(), {QString::fromLatin1(r.value(1)), QString::fromLatin1(r.value(2))});
        routes.clear();
        const auto key = [](const QString& meta, const QByteArray& table, const QByteArray& order) {
            return QStringLiteral("%1/%2/%3").arg(meta, QString::fromLatin1(table), QString::fromLatin1(order));
        };
        for (const QList<QByteArray>& r : cellRoutes->rows(metaTra)) {
            const int cell = r.value(0).toInt();
            if (routes.contains(cell))
                continue;
            const QString meta = bench::fromConnectionText(r.value(1)).trimmed();
            auto to = fieldOf_.constFind(key(meta, r.value(2), r.value(4)));
            if (to == fieldOf_.constEnd())
                to = fieldOf_.constFind(key(meta, "0", r.value(4)));
            if (to != fieldOf_.constEnd())
                routes.insert(cell, {to->first, to->second, r.value(3).toInt()});
        }
    }

    File readFile(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QXmlStreamReader r(&f);
        File file;
        QString val, version, cellVersion;
        QString* reading = nullptr;
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::StartElement:
                if (r.name() == QLatin1String("PASSPORT")) {
                    const QXmlStreamAttributes a = r.attributes();
                    file.uuid = a.value(QStringLiteral("PassportUUID")).toString();
                    file.schema = a.value(QStringLiteral("Version")).toLatin1();
                    file.year = a.value(QStringLiteral("PresentYear")).toLatin1();
                    file.branch = a.value(QStringLiteral("SocSystemId")).toLatin1();
                    const QDate d = QDate::fromString(a.value(QStringLiteral("PresentDate")).toString(), QStringLiteral("dd.MM.yyyy"));
                    file.date = d.isValid() ? d.toString(Qt::ISODate).toLatin1() : QByteArray();
                }
                if (r.name() == QLatin1String("ATTR") || r.name() == QLatin1String("CELL"))
                    val.clear(), version.clear(), cellVersion.clear();
                reading = r.name() == QLatin1String("VAL")            ? &val
                    : r.name() == QLatin1String("VERSION")            ? &version
                    : r.name() == QLatin1String("CELL_VERSION")       ? &cellVersion
                                                                      : nullptr;
                break;
            case QXmlStreamReader::Characters:
                if (reading)
                    *reading += r.text();
                break;
            case QXmlStreamReader::EndElement:
                reading = nullptr;
                if (r.name() == QLatin1String("ATTR") && !val.isEmpty())
                    file.attributes.append({version.trimmed().toInt(), val});
                if (r.name() == QLatin1String("CELL")) {
                    if (const auto o = kOrgCells.constFind(cellVersion.toInt()); o != kOrgCells.constEnd() && !val.isEmpty())
                        file.values.push_back({QStringLiteral("ORG"), *o, val, 0});
                    const auto t = routes.constFind(cellVersion.toInt());
                    if (val.isEmpty())
                        ++emptyCells;
                    else if (t == routes.constEnd())
                        ++unroutedCells;
                    else
                        file.values.push_back({t->table, t->field, QString(val).replace(u',', u'.'), t->pok});
                }
                break;
            default:
                break;
            }
        }
        return file;
    }

    // "update TABLE set "C0" = ?, ... where KEY = ?", its text following the file.
    void updateHeader(Firebird::ITransaction* tra, const QString& table, const QString& key, const QByteArray& id, const HeaderRow& row)
    {
        if (row.columns.isEmpty())
            return;
        QStringList sets;
        for (const QString& c : row.columns)
            sets << QLatin1Char('"') + c + QStringLiteral("\" = ?");
        const QString sql = QStringLiteral("update %1 set %2 where %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key);
        auto& q = headerUpdates[sql];
        if (!q)
            q = std::make_unique<bench::Prepared>(client, tra, sql);
        q->execute(tra, QList<QByteArray>(row.values) << id);
    }

    Frame* frameOf(const QString& table)
    {
        for (Frame& f : frames)
            if (f.table == table)
                return &f;
        return nullptr;
    }

    QHash<QString, QPair<QString, QString>> fieldOf_;
    Firebird::ITransaction* metaTra = nullptr;
    QHash<QString, QSet<QString>> headerColumnSet;
    QHash<int, QPair<QString, QString>> targets;
    QHash<int, Route> routes;
    std::unique_ptr<bench::Prepared> headerColumns, headerKeys, attributes, cellRoutes, exists, branch, insertOrg, insertPassport, orgSoc,
        insertAddress, addressParts, addressText, pool, org, articleCodes, passportRow, orgBranch, foreignKeys, typesByBranch, kindsByType,
        addresses, titleSelect, orgRow, orgModify, orgRefresh;
    std::vector<std::unique_ptr<bench::Prepared>> dictionaries, savepoints, releases;
    QStringList orgModifyParams;
    std::map<QString, std::unique_ptr<bench::Prepared>> draws;
    std::vector<Frame> frames;
    std::map<QString, std::unique_ptr<bench::Prepared>> headerUpdates; // prepared as each text first comes
};

} // namespace

int run(int argc, char** argv)
{
    if (argc > 1)
        kPassports = std::max(1, std::min(100, std::atoi(argv[1])));
    if (argc > 2)
        kRounds = std::max(1, std::atoi(argv[2]));
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const QString work = program.tmp.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    TmpDir = work;
    ExchangePass = kPass;
    SchemaId = 1;
    ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    QString answer;
    ui::DialogSeam::setFileAnswerer([&](const ui::DialogRequest&) { return answer; });

    // 100 health passports with a full header; their section rows made by an
    // editor, then a value in every numeric column.
    QList<int> ids;
    for (int i = 0; i < kPassports; ++i) {
        const int org = 1000 + i, passport = 5000 + i;
        exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, TOWN, STREET, HOUSE) values (%1, '190000', 46, "
                            "'Верхнеград', 'ул. Мира', '1')")
                 .arg(2 * org));
        exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, TOWN, STREET, HOUSE) values (%1, '190001', 46, "
                            "'Нижнеград', 'пр. Победы', '2')")
                 .arg(2 * org + 1));
        // Every field the completeness check asks for: type and kind of the branch,
        // legal form, form of ownership, INN and a place outside the refused list.
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID, OPF_ID, "
                            "OKFS_ID, OKVED_ID, OKATO_ID, OKTMO_ID, INN, KPP, OKPO_CODE, J_ADDRESS_ID, F_ADDRESS_ID) "
                            "values (%1, 'Больница № %1', 1, 1, 10100, 1001, 3, 14, 5, 46603151, 46603151, 7701234567, "
                            "770101001, 12345678, %2, %3)")
                 .arg(org)
                 .arg(2 * org)
                 .arg(2 * org + 1));
        exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, PRESENT_DATE, SCHEMA_ID, "
                            "REG_PASP_HOLDER_ID) values (%1, %2, 2013, '15.02.2013', 1, 2)")
                 .arg(passport)
                 .arg(org));
        ids << passport;
        TPassportEditFrame editor;
        editor.Open(passport);
    }
    QStringList tables;
    EditorTexts editorStatements;
    // (metadata section, its table version or 0, column order) -> (table, field)
    QHash<QString, QPair<QString, QString>> fieldOf;
    const auto routeKey = [](const QString& meta, int tableVersion, int order) {
        return QStringLiteral("%1/%2/%3").arg(meta).arg(tableVersion).arg(order);
    };
    {
        TPassportEditFrame editor;
        editor.Open(ids.first());
        editorStatements = editorTexts(editor);
        for (TBaseFrame* frame : editor.SectionFrames()) {
            auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
            if (!grid)
                continue;
            const QString t = grid->GetSectionName();
            // Every frame's cells, also of a frame that shares its table with another.
            for (int pos = grid->GetFirstValueColumn(); pos > 0 && pos < grid->DataGrid->columnCount(); ++pos)
                fieldOf.insert(routeKey(grid->MetaSectionName(), grid->MetaTableVersion(), pos - grid->GetFirstValueColumn()),
                               {t, grid->StoredFieldOf(pos)});
            if (tables.contains(t))
                continue;
            tables << t;
            for (const QString& c : column(QStringLiteral(
                     "select rf.RDB$FIELD_NAME from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                     "rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = '%1' and f.RDB$FIELD_TYPE in (7, 8, 16) and "
                     "f.RDB$FIELD_SCALE < 0")
                                                .arg(t)))
                exec(QStringLiteral("update %1 set %2 = mod(POK_VERSION, 97) + 1 where PASSPORT_ID between 5000 and 5099")
                         .arg(t, c));
        }
    }
    // Section 2's rows complete: a name and a unit beside the capacities filled above.
    exec(QStringLiteral("update S2 set POK_UNIT = 1, POK_NAME = coalesce(POK_NAME, 'Отделение') "
                        "where PASSPORT_ID between 5000 and 5099"));
    const QString archive = program.tmp.filePath(QStringLiteral("passports.z"));
    const QString bareArchive = program.tmp.filePath(QStringLiteral("bare.z"));
    std::vector<double> exporting, bareExporting, importing, bareImporting;
    int exported = 0, bareFields = 0, imported = 0, bareImported = 0;
    ExportFloor exportFloor(program.dbPath, ids.first());
    {
        // One export before the timed rounds settles the totals, so that both
        // sides find the same rows and write the same.
        TPassportsFrame list;
        list.Init();
        list.OpenQuery();
        list.SelectAll();
        answer = archive;
        list.ExportChecked();
    }
    for (int round = 0; round < kRounds; ++round) {
        TPassportsFrame list;
        list.Init();
        list.OpenQuery();
        list.SelectAll();
        answer = archive;
        const Writes before = programWrites();
        const bench::EngineCounts programBefore = bench::programCounts();
        QElapsedTimer timer;
        timer.start();
        exported = list.ExportChecked();
        exporting.push_back(elapsedMs(timer));
        const bench::EngineCounts programWork = bench::programCounts() - programBefore;
        const Writes programSide = programWrites() - before;

        const Writes floorBefore = clientWrites(exportFloor.client);
        const bench::EngineCounts floorWorkBefore = bench::clientCounts(exportFloor.client);
        timer.restart();
        bareFields = exportFloor.run(ids, program.tmp.filePath(QStringLiteral("bare")), bareArchive);
        bareExporting.push_back(elapsedMs(timer));
        const bench::EngineCounts floorWork = bench::clientCounts(exportFloor.client) - floorWorkBefore;
        const Writes floorSide = clientWrites(exportFloor.client) - floorBefore;
        std::printf("  export round %d writes: program %s; floor %s\n", round, qPrintable(programSide.text()),
                    qPrintable(floorSide.text()));
        std::printf("  export round %d engine counts: program %s; floor %s\n", round, qPrintable(programWork.text()),
                    qPrintable(floorWork.text()));
        bench::checkSameWork(QStringLiteral("the export's reads, writes and transactions"), programWork, floorWork);
        bench::check(programSide.inserts == floorSide.inserts && programSide.updates == floorSide.updates
                         && programSide.deletes == floorSide.deletes,
                     QStringLiteral("the export's floor writes what the program writes"));
        bench::check(QFileInfo(bareArchive).size() > 0, QStringLiteral("the export's floor packed its archive"));
    }

    {
        const Figures a = summarize(exporting), b = summarize(bareExporting);
        std::printf("Exchange archive of %d health passports: %d exported (%d fields by the floor), %d rounds\n", kPassports,
                    exported, bareFields, kRounds);
        std::printf("  export from the list (editor, archive, stamp): min %9.1f ms  median %9.1f ms\n", a.min, a.median);
        std::printf("  floor: editor's statements, 7zz a, stamp     : min %9.1f ms  median %9.1f ms\n", b.min, b.median);
        std::printf("  ratio (median)                               : %.1f x\n", b.median > 0 ? a.median / b.median : 0.0);
        std::fflush(stdout);
    }

    // Each import into a fresh copy of the template (the copy is not timed).
    int copies = 0, programRows = 0, programCells = 0;
    const auto freshDatabase = [&] {
        program.data.reset();
        Data = nullptr;
        const QString path = program.tmp.filePath(QStringLiteral("Fresh%1.fdb").arg(++copies));
        QFile::copy(QStringLiteral(TESSARO_TEMPLATE_DB), path);
        DbFile = path;
        program.data = std::make_unique<TData>();
        program.data->DataModuleCreate();
    };
    int floorCells = 0;
    for (int round = 0; round < kRounds; ++round) {
        freshDatabase();
        answer = archive;
        const Writes before = programWrites();
        const bench::EngineCounts programBefore = bench::programCounts();
        QElapsedTimer timer;
        timer.start();
        {
            TPassportImport import;
            imported = import.ImportActionExecute();
        }
        importing.push_back(elapsedMs(timer));
        const bench::EngineCounts programWork = bench::programCounts() - programBefore;
        const Writes programSide = programWrites() - before;
        programRows = bench::value(QStringLiteral("select count(*) from PASSPORTS")).toInt();
        programCells = bench::value(QStringLiteral("select count(*) from S5 where SPEND_RF is not null")).toInt();

        freshDatabase();
        // The floor's client attaches to the fresh copy; its statements are
        // prepared before the timing, as once per process.
        ImportFloor importFloor(DbFile, editorStatements, fieldOf);
        const Writes floorBefore = clientWrites(importFloor.client);
        const bench::EngineCounts floorWorkBefore = bench::clientCounts(importFloor.client);
        timer.restart();
        bareImported = importFloor.run(archive, program.tmp.filePath(QStringLiteral("bare_out")));
        bareImporting.push_back(elapsedMs(timer));
        const bench::EngineCounts floorWork = bench::clientCounts(importFloor.client) - floorWorkBefore;
        const Writes floorSide = clientWrites(importFloor.client) - floorBefore;
        std::printf("  import round %d engine counts: program %s; floor %s\n", round, qPrintable(programWork.text()),
                    qPrintable(floorWork.text()));
        bench::checkSameWork(QStringLiteral("the import's reads, writes and transactions"), programWork, floorWork);
        std::printf("  import round %d: the floor's reader left %d empty and %d unrouted cells, %d values without a row\n", round,
                    importFloor.emptyCells, importFloor.unroutedCells, importFloor.unpostedValues);
        floorCells = bench::value(QStringLiteral("select count(*) from S5 where SPEND_RF is not null")).toInt();
        Data->SelectTran->commit();
        std::printf("  import round %d writes: program %s; floor %s\n", round, qPrintable(programSide.text()),
                    qPrintable(floorSide.text()));
        bench::check(programSide.inserts == floorSide.inserts && programSide.updates == floorSide.updates
                         && programSide.deletes == floorSide.deletes,
                     QStringLiteral("the import's floor writes what the program writes"));
    }

    const Figures c = summarize(importing), d = summarize(bareImporting);
    std::printf("  %d imported (%d by the floor)\n", imported, bareImported);
    std::printf("  import into a fresh database                 : min %9.1f ms  median %9.1f ms\n", c.min, c.median);
    std::printf("  floor: 7zz x, bare reader, same rows         : min %9.1f ms  median %9.1f ms\n", d.min, d.median);
    std::printf("  ratio (median)                               : %.1f x\n", d.median > 0 ? c.median / d.median : 0.0);

    // The work that was timed: every passport exported and imported by both sides.
    const int importedRows = bench::value(QStringLiteral("select count(*) from PASSPORTS")).toInt();
    const auto expect = [](bool held, const char* what) { bench::check(held, QString::fromUtf8(what)); };
    expect(exported == kPassports, "every passport exported");
    expect(bareFields > 0, "the floor of the export wrote fields and packed them");
    expect(imported == kPassports, "every passport imported");
    expect(bareImported == kPassports, "the floor of the import read every passport");
    expect(importedRows == kPassports, "the floor's database holds every passport");
    expect(programRows == kPassports, "the imported database holds every passport");
    expect(programCells > 0, "the imported passports carry their values");
    bench::checkSame(QStringLiteral("S5 rows with a value after the import"), programCells, floorCells);
    return bench::exitStatus();
}

int main(int argc, char** argv)
{
    return bench::runReportingFloorErrors(run, argc, argv);
}
