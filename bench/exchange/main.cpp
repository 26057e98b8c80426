// Prints, in one run on a copy of the demo database, for a culture passport
// (the branch with the most sections) with a value in every numeric column:
//  1. writing its exchange file with the passport editor (every frame totalled
//     twice, read afresh and written), beside the floor: one query per section
//     table written by a bare QXmlStreamWriter;
//  2. loading the file's cells into the passport (the document read and checked,
//     every cell handed to its section, the frames' transactions committed),
//     beside the floor: the same file through QXmlStreamReader into prepared
//     updates in one transaction.
// The editor is open in both (opening it is not measured). The file kept is
// printed last.
#include "bench/ProgramBench.h"
#include "core/DataUnit.h"
#include "core/WorkFolder.h"
#include "core/appUtil.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/PassportXmlReader.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/db/Transaction.h"
#include "platform/xml/XmlDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::exec;
using bench::column;

using bench::Figures;
using bench::summarize;
using bench::value;

constexpr int kRounds = 5;

// The section tables of the passport's frames and their numeric columns.
struct Table {
    QString name;
    QStringList numeric;
};

// The floor of writing: one query per table, every row's fields as elements.
int bareExport(const QList<Table>& tables, int passport, const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QXmlStreamWriter w(&f);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("PASSPORT"));
    int cells = 0;
    for (const Table& t : tables) {
        db::Dataset q(Data->Db, Data->SelectTran);
        q.setSQL(QStringLiteral("select * from %1 where PASSPORT_ID = :ID").arg(t.name));
        q.setParam(QStringLiteral("ID"), passport);
        q.open();
        for (q.first(); !q.eof(); q.next())
            for (int i = 0; i < q.fieldCount(); ++i) {
                w.writeStartElement(QStringLiteral("CELL"));
                w.writeTextElement(QStringLiteral("VAL"), q.field(i).asString());
                w.writeEndElement();
                ++cells;
            }
        q.close();
    }
    w.writeEndDocument();
    return cells;
}

// The floor of loading: the file read by QXmlStreamReader, each cell's value
// written by a prepared update of its row and column, in one transaction.
int bareImport(const QString& path, const QHash<int, QPair<QString, QString>>& target,
               const QHash<int, int>& pokOf, int passport)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&f);
    db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    tran.start();
    QHash<QString, std::shared_ptr<db::Dataset>> updates;
    QString val, cell;
    QString* reading = nullptr;
    int done = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            reading = r.name() == QLatin1String("VAL") ? &val : r.name() == QLatin1String("CELL_VERSION") ? &cell : nullptr;
            if (reading)
                reading->clear();
            break;
        case QXmlStreamReader::Characters:
            if (reading)
                *reading += r.text();
            break;
        case QXmlStreamReader::EndElement:
            reading = nullptr;
            if (r.name() == QLatin1String("CELL") && !val.isEmpty()) {
                const int id = cell.toInt();
                const auto t = target.constFind(id);
                if (t == target.constEnd())
                    break;
                const QString key = t->first + QLatin1Char('.') + t->second;
                auto& q = updates[key];
                if (!q) {
                    q = std::make_shared<db::Dataset>(Data->Db, &tran);
                    q->setSQL(QStringLiteral("update %1 set %2 = :V where PASSPORT_ID = :P and POK_VERSION = :K").arg(t->first, t->second));
                }
                q->setParam(QStringLiteral("V"), QString(val).replace(u',', u'.'));
                q->setParam(QStringLiteral("P"), passport);
                q->setParam(QStringLiteral("K"), pokOf.value(id));
                q->execSQL();
                ++done;
            }
            break;
        default:
            break;
        }
    }
    updates.clear();
    tran.commit();
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramBench program(argc, argv);
    if (!program.start())
        return 1;
    const QString keep = QDir::tempPath() + QStringLiteral("/tessaro_bench_exchange");
    QDir().mkpath(keep);
    TmpDir = keep;
    SchemaId = 1;

    exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, INN) values (901, 'Bench', 1, 4, 1234567890)"));
    exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (601, 901, 2013, 1)"));
    auto editor = std::make_unique<TPassportEditFrame>();
    editor->Open(601);

    // A value in every numeric column of every section row; the grid columns
    // that take the cells, for the floor of loading.
    QList<Table> tables;
    QHash<QPair<QString, int>, QString> fieldOf; // (section, column order) -> field
    for (TBaseFrame* frame : editor->SectionFrames()) {
        auto* grid = qobject_cast<TFRGridBaseFrame*>(frame);
        if (!grid)
            continue;
        Table t{grid->GetSectionName(), {}};
        bool seen = false;
        for (const Table& other : tables)
            seen = seen || other.name == t.name;
        if (seen)
            continue;
        t.numeric = column(QStringLiteral(
            "select rf.RDB$FIELD_NAME from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "where rf.RDB$RELATION_NAME = '%1' and f.RDB$FIELD_TYPE in (7, 8, 16) and f.RDB$FIELD_SCALE < 0").arg(t.name));
        for (const QString& c : t.numeric)
            exec(QStringLiteral("update %1 set %2 = mod(POK_VERSION, 97) + 0.25 where PASSPORT_ID = 601").arg(t.name, c));
        for (int pos = grid->GetFirstValueColumn(); pos > 0 && pos < grid->DataGrid->columnCount(); ++pos)
            fieldOf.insert({t.name, pos - grid->GetFirstValueColumn()}, grid->StoredFieldOf(pos));
        tables << t;
    }
    editor.reset();

    QHash<int, QPair<QString, QString>> target;
    QHash<int, int> pokOf;
    {
        db::Dataset q(Data->Db, Data->SelectTran);
        q.setSQL(QStringLiteral("select cell.CELL_VERSION, r.NAME_SYS, cell.POK_VERSION, col.\"ORDER\" from tbl_table_columns col "
                                "join tbl_table_cells cell on cell.column_version = col.column_ver "
                                "join tbl_razdel_tables t on t.table_version = col.table_ver "
                                "join tbl_razdel r on r.razdel_ver = t.razdel_ver"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString field = fieldOf.value({q.field(1).asString().trimmed(), int(q.field(3).asInteger())});
            if (field.isEmpty())
                continue;
            target.insert(int(q.field(0).asInteger()), {q.field(1).asString().trimmed(), field});
            pokOf.insert(int(q.field(0).asInteger()), int(q.field(2).asInteger()));
        }
        q.close();
    }

    const QString code = value(QStringLiteral("select replace(uuid_to_char(PASSPORT_UUID), '-', '') from PASSPORTS where PASSPORT_ID = 601")).toString();
    const QString file = ResolveTmpDir(TmpDir) + QLatin1Char('/') + code + QStringLiteral("/Passport.xml");
    const QString bareFile = keep + QStringLiteral("/bare.xml");

    std::vector<double> exporting, totalling, bareExporting, importing, bareImporting;
    int cells = 0, bareCells = 0, imported = 0, bareImported = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            TPassportEditFrame e;
            e.Open(601);
            QElapsedTimer timer;
            timer.start();
            e.ExportXml();
            exporting.push_back(timer.nsecsElapsed() / 1e6);
            cells = e.XMLDoc->root()->firstElement(QStringLiteral("POK_VAL"))->elementCount();
            // The part the format asks of every export: each frame totals twice and
            // is read afresh.
            timer.restart();
            for (TBaseFrame* frame : e.SectionFrames()) {
                frame->Calculate();
                frame->Calculate();
                frame->OpenQuery();
            }
            totalling.push_back(timer.nsecsElapsed() / 1e6);
        }
        QElapsedTimer timer;
        timer.start();
        bareCells = bareExport(tables, 601, bareFile);
        bareExporting.push_back(timer.nsecsElapsed() / 1e6);

        {
            auto e = std::make_unique<TPassportEditFrame>();
            e->Open(601);
            timer.restart();
            xml::Document doc;
            LoadPassportXmlFile(doc, file);
            imported = int(ReadPassportCells(doc.root()).size());
            e->ImportPassportCells(doc.root());
            e.reset(); // the frames' transactions commit
            importing.push_back(timer.nsecsElapsed() / 1e6);
        }
        timer.restart();
        bareImported = bareImport(file, target, pokOf, 601);
        bareImporting.push_back(timer.nsecsElapsed() / 1e6);
    }
    const Figures t = summarize(totalling);
    const Figures a = summarize(exporting), b = summarize(bareExporting), c = summarize(importing), d = summarize(bareImporting);
    std::printf("Exchange file of a culture passport: %d cells written (%d fields by the floor), %d cells loaded "
                "(%d by the floor), %d rounds\n", cells, bareCells, imported, bareImported, kRounds);
    std::printf("  writing with the passport editor       : min %8.1f ms  median %8.1f ms\n", a.min, a.median);
    std::printf("  floor: one query per table, bare writer: min %8.1f ms  median %8.1f ms\n", b.min, b.median);
    std::printf("  ratio (median)                         : %.1f x\n", b.median > 0 ? a.median / b.median : 0.0);
    std::printf("  of which totals twice and re-reading   : min %8.1f ms  median %8.1f ms\n", t.min, t.median);
    std::printf("  ratio without them (median)            : %.1f x\n",
                b.median > 0 ? (a.median - t.median) / b.median : 0.0);
    std::printf("  loading the cells into the passport    : min %8.1f ms  median %8.1f ms\n", c.min, c.median);
    std::printf("  floor: bare reader, prepared updates   : min %8.1f ms  median %8.1f ms\n", d.min, d.median);
    std::printf("  ratio (median)                         : %.1f x\n", d.median > 0 ? c.median / d.median : 0.0);
    std::printf("  file kept: %s\n", qPrintable(file));
    return 0;
}
