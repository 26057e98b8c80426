// Prints, in one run on copies of the demo database, for 100 health passports
// with a full header and a value in every numeric column of their sections:
//  1. exporting them from the passports list (each opened in a hidden editor,
//     checked, totalled twice and written, then packed and stamped), beside the
//     floor: the same selects in one transaction written by a bare
//     QXmlStreamWriter, plus 7-Zip alone packing the folders;
//  2. importing the archive into a fresh database (checked and extracted, the
//     header in one transaction per passport, the cells through a hidden
//     editor), beside the floor: 7-Zip alone extracting it, plus the same
//     inserts (header, section rows, cell values) in one transaction from a bare
//     QXmlStreamReader.
#include "bench/ProgramBench.h"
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

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The floor of the export: the header and every section table's rows of each
// passport, read in one transaction, written field by field, then packed.
int bareExport(const QList<int>& ids, const QStringList& tables, const QString& work, const QString& archive)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QFile::remove(archive);
    db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    tran.start();
    db::Dataset header(Data->Db, &tran);
    header.setSQL(QStringLiteral("select replace(uuid_to_char(p.PASSPORT_UUID), '-', '') as CODE, p.*, o.*, ja.*, fa.* "
                                 "from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID "
                                 "left join ADDRESS ja on ja.ADDRESS_ID = o.J_ADDRESS_ID "
                                 "left join ADDRESS fa on fa.ADDRESS_ID = o.F_ADDRESS_ID where p.PASSPORT_ID = :ID"));
    std::vector<std::unique_ptr<db::Dataset>> sections;
    for (const QString& t : tables) {
        sections.push_back(std::make_unique<db::Dataset>(Data->Db, &tran));
        sections.back()->setSQL(QStringLiteral("select * from %1 where PASSPORT_ID = :ID").arg(t));
    }
    QStringList patterns;
    int fields = 0;
    for (int id : ids) {
        header.setParam(QStringLiteral("ID"), id);
        header.open();
        const QString code = header.field(0).asString();
        QDir().mkpath(work + QLatin1Char('/') + code);
        QFile f(work + QLatin1Char('/') + code + QStringLiteral("/Passport.xml"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QXmlStreamWriter w(&f);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("PASSPORT"));
        w.writeAttribute(QStringLiteral("PassportUUID"), code);
        for (int i = 1; i < header.fieldCount(); ++i)
            w.writeTextElement(QStringLiteral("VAL"), header.field(i).asString());
        header.close();
        for (auto& q : sections) {
            q->setParam(QStringLiteral("ID"), id);
            q->open();
            for (q->first(); !q->eof(); q->next())
                for (int i = 0; i < q->fieldCount(); ++i) {
                    w.writeTextElement(QStringLiteral("VAL"), q->field(i).asString());
                    ++fields;
                }
            q->close();
        }
        w.writeEndDocument();
        patterns << code + QStringLiteral("/*");
    }
    tran.commit();
    const bool packed = sevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx0"), QStringLiteral("-ms=off"),
                         QStringLiteral("-mhe=off"), QStringLiteral("-p"), QStringLiteral("-bd"), QStringLiteral("--"),
                         archive}
                 + patterns,
             work);
    return packed ? fields : 0;
}

// Where a cell's value goes: table, field and indicator.
struct Route {
    QString table, field;
    int pok = 0;
};

// The floor of the import: extracted by 7-Zip alone, each file read by a bare
// reader, and in one transaction the organisation, two addresses, the passport,
// its section rows from the indicator lists and one prepared update per value.
int bareImport(const QString& archive, const QString& out, const QHash<int, Route>& routes,
               const QList<QPair<QString, int>>& sectionTables)
{
    QDir(out).removeRecursively();
    if (!sevenZip({QStringLiteral("x"), QStringLiteral("-t7z"), QStringLiteral("-bd"), QStringLiteral("-y"),
              QStringLiteral("-o") + out, QStringLiteral("--"), archive},
                   {}))
        return 0;
    db::Transaction tran(Data->Db, kWrite);
    tran.start();
    db::Dataset gen(Data->Db, &tran), org(Data->Db, &tran), address(Data->Db, &tran), passport(Data->Db, &tran);
    org.setSQL(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, J_ADDRESS_ID, F_ADDRESS_ID) "
                              "values (:ID, :NAME, 1, 1, :J, :F)"));
    address.setSQL(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP) values (:ID, :ZIP)"));
    passport.setSQL(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, PASSPORT_UUID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) "
                                   "values (:ID, char_to_uuid(:UUID), :ORG, 2013, 1)"));
    std::vector<std::unique_ptr<db::Dataset>> rowInserts;
    // The indicator columns each section table has, filled from the indicator list.
    const QList<QPair<QString, QString>> fromPok = {{QStringLiteral("POK_NAME"), QStringLiteral("NAME")},
                                                    {QStringLiteral("NUM_ROW"), QStringLiteral("STR_NUM")},
                                                    {QStringLiteral("FIXED"), QStringLiteral("TITLE")},
                                                    {QStringLiteral("ORDR"), QStringLiteral("\"ORDER\"")},
                                                    {QStringLiteral("POK_VERSION"), QStringLiteral("\"VERSION\"")},
                                                    {QStringLiteral("TABLE_VERSION"), QStringLiteral("TABLE_VER")}};
    for (const auto& [table, version] : sectionTables) {
        const QStringList has = column(
            QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1'").arg(table));
        QStringList columns{QStringLiteral("PASSPORT_ID")}, values{QStringLiteral(":ID")};
        for (const auto& [target, source] : fromPok)
            if (has.contains(target)) {
                columns << target;
                values << source;
            }
        rowInserts.push_back(std::make_unique<db::Dataset>(Data->Db, &tran));
        rowInserts.back()->setSQL(QStringLiteral("insert into %1 (%2) select %3 from TBL_POK where TABLE_VER = %4")
                                      .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                                      .arg(version));
    }
    QHash<QString, std::shared_ptr<db::Dataset>> updates;
    const auto nextId = [&](const char* generator) {
        return db::selectValue(Data->Db, &tran,
                               QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(generator)))
            .toLongLong();
    };
    int done = 0;
    for (const QString& code : QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile f(out + QLatin1Char('/') + code + QStringLiteral("/Passport.xml"));
        f.open(QIODevice::ReadOnly);
        QXmlStreamReader r(&f);
        const qlonglong orgId = nextId("GEN_ORG_ID"), passportId = nextId("GEN_PASSPORTS_ID");
        const qlonglong legal = nextId("GEN_ADDRESS_ID"), actual = nextId("GEN_ADDRESS_ID");
        for (qlonglong a : {legal, actual}) {
            address.setParam(QStringLiteral("ID"), a);
            address.setParam(QStringLiteral("ZIP"), QStringLiteral("190000"));
            address.execSQL();
        }
        QString val, cell, name;
        QString* reading = nullptr;
        bool headerDone = false;
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::StartElement:
                if (r.name() == QLatin1String("PASSPORT")) {
                    org.setParam(QStringLiteral("ID"), orgId);
                    org.setParam(QStringLiteral("NAME"), code);
                    org.setParam(QStringLiteral("J"), legal);
                    org.setParam(QStringLiteral("F"), actual);
                    org.execSQL();
                    const QString uuid = r.attributes().value(QStringLiteral("PassportUUID")).toString();
                    passport.setParam(QStringLiteral("ID"), passportId);
                    passport.setParam(QStringLiteral("UUID"), uuid.left(8) + '-' + uuid.mid(8, 4) + '-' + uuid.mid(12, 4)
                                                                  + '-' + uuid.mid(16, 4) + '-' + uuid.mid(20));
                    passport.setParam(QStringLiteral("ORG"), orgId);
                    passport.execSQL();
                    for (auto& q : rowInserts) {
                        q->setParam(QStringLiteral("ID"), passportId);
                        q->execSQL();
                    }
                    headerDone = true;
                }
                reading = r.name() == QLatin1String("VAL")            ? &val
                          : r.name() == QLatin1String("CELL_VERSION") ? &cell
                                                                      : nullptr;
                if (reading)
                    reading->clear();
                break;
            case QXmlStreamReader::Characters:
                if (reading)
                    *reading += r.text();
                break;
            case QXmlStreamReader::EndElement:
                reading = nullptr;
                if (headerDone && r.name() == QLatin1String("CELL") && !val.isEmpty()) {
                    const auto t = routes.constFind(cell.toInt());
                    if (t == routes.constEnd())
                        break;
                    auto& q = updates[t->table + QLatin1Char('.') + t->field];
                    if (!q) {
                        q = std::make_shared<db::Dataset>(Data->Db, &tran);
                        q->setSQL(QStringLiteral("update %1 set %2 = :V where PASSPORT_ID = :P and POK_VERSION = :K")
                                      .arg(t->table, t->field));
                    }
                    q->setParam(QStringLiteral("V"), QString(val).replace(u',', u'.'));
                    q->setParam(QStringLiteral("P"), passportId);
                    q->setParam(QStringLiteral("K"), t->pok);
                    q->execSQL();
                }
                break;
            default:
                break;
            }
        }
        ++done;
    }
    updates.clear();
    rowInserts.clear();
    tran.commit();
    return done;
}

} // namespace

int main(int argc, char** argv)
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
    QList<QPair<QString, int>> sectionTables;
    QHash<QPair<QString, int>, QString> fieldOf; // (section, column order) -> field
    {
        TPassportEditFrame editor;
        editor.Open(ids.first());
        for (TBaseFrame* frame : editor.SectionFrames()) {
            auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
            if (!grid || tables.contains(grid->GetSectionName()))
                continue;
            const QString t = grid->GetSectionName();
            tables << t;
            for (const QString& c : column(QStringLiteral(
                     "select rf.RDB$FIELD_NAME from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                     "rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = '%1' and f.RDB$FIELD_TYPE in (7, 8, 16) and "
                     "f.RDB$FIELD_SCALE < 0")
                                                .arg(t)))
                exec(QStringLiteral("update %1 set %2 = mod(POK_VERSION, 97) + 1 where PASSPORT_ID between 5000 and 5099")
                         .arg(t, c));
            for (const QString& v : column(QStringLiteral("select distinct TABLE_VERSION from %1 where PASSPORT_ID = %2")
                                               .arg(t)
                                               .arg(ids.first())))
                sectionTables << qMakePair(t, v.toInt());
            for (int pos = grid->GetFirstValueColumn(); pos > 0 && pos < grid->DataGrid->columnCount(); ++pos)
                fieldOf.insert({t, pos - grid->GetFirstValueColumn()}, grid->StoredFieldOf(pos));
        }
    }
    // Section 2's rows complete: a name and a unit beside the capacities filled above.
    exec(QStringLiteral("update S2 set POK_UNIT = 1, POK_NAME = coalesce(POK_NAME, 'Отделение') "
                        "where PASSPORT_ID between 5000 and 5099"));
    QHash<int, Route> routes;
    {
        db::Dataset q(Data->Db, Data->SelectTran);
        q.setSQL(QStringLiteral("select cell.CELL_VERSION, r.NAME_SYS, cell.POK_VERSION, col.\"ORDER\" from tbl_table_columns col "
                                "join tbl_table_cells cell on cell.column_version = col.column_ver "
                                "join tbl_razdel_tables t on t.table_version = col.table_ver "
                                "join tbl_razdel r on r.razdel_ver = t.razdel_ver"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString field = fieldOf.value({q.field(1).asString().trimmed(), int(q.field(3).asInteger())});
            if (!field.isEmpty())
                routes.insert(int(q.field(0).asInteger()),
                              {q.field(1).asString().trimmed(), field, int(q.field(2).asInteger())});
        }
        q.close();
    }

    const QString archive = program.tmp.filePath(QStringLiteral("passports.z"));
    const QString bareArchive = program.tmp.filePath(QStringLiteral("bare.z"));
    std::vector<double> exporting, bareExporting, importing, bareImporting;
    int exported = 0, bareFields = 0, imported = 0, bareImported = 0;
    for (int round = 0; round < kRounds; ++round) {
        TPassportsFrame list;
        list.Init();
        list.OpenQuery();
        list.SelectAll();
        answer = archive;
        QElapsedTimer timer;
        timer.start();
        exported = list.ExportChecked();
        exporting.push_back(elapsedMs(timer));

        timer.restart();
        bareFields = bareExport(ids, tables, program.tmp.filePath(QStringLiteral("bare")), bareArchive);
        bareExporting.push_back(elapsedMs(timer));
    }

    {
        const Figures a = summarize(exporting), b = summarize(bareExporting);
        std::printf("Exchange archive of %d health passports: %d exported (%d fields by the floor), %d rounds\n", kPassports,
                    exported, bareFields, kRounds);
        std::printf("  export from the list (editor, archive, stamp): min %9.1f ms  median %9.1f ms\n", a.min, a.median);
        std::printf("  floor: same selects, bare writer, 7zz a      : min %9.1f ms  median %9.1f ms\n", b.min, b.median);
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
    for (int round = 0; round < kRounds; ++round) {
        freshDatabase();
        answer = archive;
        QElapsedTimer timer;
        timer.start();
        {
            TPassportImport import;
            imported = import.ImportActionExecute();
        }
        importing.push_back(elapsedMs(timer));
        programRows = bench::value(QStringLiteral("select count(*) from PASSPORTS")).toInt();
        programCells = bench::value(QStringLiteral("select count(*) from S5 where SPEND_RF is not null")).toInt();

        freshDatabase();
        timer.restart();
        bareImported = bareImport(archive, program.tmp.filePath(QStringLiteral("bare_out")), routes, sectionTables);
        bareImporting.push_back(elapsedMs(timer));
    }

    const Figures c = summarize(importing), d = summarize(bareImporting);
    std::printf("  %d imported (%d by the floor)\n", imported, bareImported);
    std::printf("  import into a fresh database                 : min %9.1f ms  median %9.1f ms\n", c.min, c.median);
    std::printf("  floor: 7zz x, bare reader, inserts           : min %9.1f ms  median %9.1f ms\n", d.min, d.median);
    std::printf("  ratio (median)                               : %.1f x\n", d.median > 0 ? c.median / d.median : 0.0);

    // The work that was timed: every passport exported and imported by both sides.
    const int importedRows = bench::value(QStringLiteral("select count(*) from PASSPORTS")).toInt();
    bool ok = true;
    const auto expect = [&ok](bool held, const char* what) {
        if (!held) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            ok = false;
        }
    };
    expect(exported == kPassports, "every passport exported");
    expect(bareFields > 0, "the floor of the export wrote fields and packed them");
    expect(imported == kPassports, "every passport imported");
    expect(bareImported == kPassports, "the floor of the import read every passport");
    expect(importedRows == kPassports, "the floor's database holds every passport");
    expect(programRows == kPassports, "the imported database holds every passport");
    expect(programCells > 0, "the imported passports carry their values");
    return ok ? 0 : 1;
}
