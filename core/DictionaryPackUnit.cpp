#include "DictionaryPackUnit.h"

#include "platform/text/FileRead.h"

#include "DataUnit.h"
#include "appUtil.h"

#include "platform/db/Statements.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Blanks and control characters, as the file's lines and fields are trimmed.
QString trimControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct Column {
    QString name;
    QString type;
    bool notNull = false;
    bool primaryKey = false;
};

// One statement in the loader's own transaction.
void execute(TData* data, const QString& sql, const QVariantMap& params = {})
{
    db::Dataset q(data->Db, data->DictPackTran);
    q.setSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.execSQL();
}

bool tableExists(TData* data, const QString& table)
{
    try {
        const QVariant n = db::selectValue(data->Db, data->UpdateTran, DictionaryTableLookupSql(),
                                           {{QStringLiteral("NAME"), table}});
        return n.toLongLong() > 0;
    } catch (const db::Error& e) {
        WriteLog(e.message());
        return false;
    }
}

// The rights others hold on a table (its owner's own rights come with CREATE), as
// GRANT statements, so that replacing a dictionary keeps it readable for the
// server's users.
QStringList grantsOf(TData* data, const QString& table)
{
    QStringList grants;
    try {
        db::Dataset q(data->Db, data->UpdateTran);
        q.setSQL(QStringLiteral(
            "select trim(p.rdb$user) as GRANTEE, p.rdb$user_type as GRANTEE_TYPE, trim(p.rdb$privilege) as PRIV, "
            "p.rdb$grant_option as GRANT_OPTION from rdb$user_privileges p "
            "join rdb$relations r on r.rdb$relation_name = p.rdb$relation_name "
            "where upper(trim(p.rdb$relation_name)) = upper(:NAME) and p.rdb$object_type = 0 "
            "and p.rdb$field_name is null and p.rdb$user <> r.rdb$owner_name"));
        q.setParam(QStringLiteral("NAME"), table);
        q.open();
        static const QMap<QString, QString> privileges{{QStringLiteral("S"), QStringLiteral("SELECT")},
                                                       {QStringLiteral("I"), QStringLiteral("INSERT")},
                                                       {QStringLiteral("U"), QStringLiteral("UPDATE")},
                                                       {QStringLiteral("D"), QStringLiteral("DELETE")},
                                                       {QStringLiteral("R"), QStringLiteral("REFERENCES")}};
        static const QMap<int, QString> granteeKinds{{1, QStringLiteral("VIEW ")},      {2, QStringLiteral("TRIGGER ")},
                                                     {5, QStringLiteral("PROCEDURE ")}, {8, QString()},
                                                     {13, QStringLiteral("ROLE ")},     {15, QStringLiteral("FUNCTION ")},
                                                     {18, QStringLiteral("PACKAGE ")}};
        for (q.first(); !q.eof(); q.next()) {
            const QString priv = privileges.value(q.field(QStringLiteral("PRIV")).asString());
            const int kind = int(q.field(QStringLiteral("GRANTEE_TYPE")).asInteger());
            const QString grantee = q.field(QStringLiteral("GRANTEE")).asString();
            if (priv.isEmpty() || !granteeKinds.contains(kind) || grantee.isEmpty())
                continue;
            QString sql = QStringLiteral("GRANT %1 ON %2 TO %3%4")
                              .arg(priv, table, granteeKinds.value(kind),
                                   kind == 8 && grantee == QLatin1String("PUBLIC") ? grantee : quoted(grantee));
            if (kind == 8 && q.field(QStringLiteral("GRANT_OPTION")).asInteger() == 1)
                sql += QStringLiteral(" WITH GRANT OPTION");
            grants << sql;
        }
        q.close();
    } catch (const db::Error& e) {
        WriteLog(e.message());
    }
    return grants;
}

// Runs one statement of the loader and commits; a database error is logged and
// rolled back. Returns whether it succeeded.
bool runAndCommit(TData* data, const QString& sql)
{
    try {
        // The loader's statements change the metadata: no statement kept
        // prepared may hold a table it drops, nor outlive the table it read.
        db::dropStatements(data->Db);
        execute(data, sql);
        data->DictPackTran->commit();
        return true;
    } catch (const db::Error& e) {
        WriteLog(e.message());
        if (data->DictPackTran->active())
            data->DictPackTran->rollback();
        return false;
    }
}

// The scratch table on which a new definition is tried before the real table is touched.
const QString kProbeTable = QStringLiteral("DICTPACK$PROBE");

// A table's columns as the engine stores them (names, types, lengths, character
// sets, collations, nullability, in order) and its primary key: two tables with
// the same text take the same rows and are read alike. Empty for no table.
QString columnsSignature(TData* data, const QString& table)
{
    db::Dataset q(data->Db, data->UpdateTran);
    q.setSQL(DictionaryColumnsSql());
    q.setParam(QStringLiteral("NAME"), table);
    q.open();
    QStringList columns;
    for (q.first(); !q.eof(); q.next()) {
        QStringList parts;
        for (int i = 0; i < q.fieldCount(); ++i)
            parts << q.field(i).asString();
        columns << parts.join(QLatin1Char(' '));
    }
    q.close();
    return columns.join(QLatin1Char('\n'));
}

// Whether the engine creates a table of the definition: made under the scratch
// name and dropped again. The refusal is logged. signature: the columns the
// engine made of it.
bool definitionAccepted(TData* data, const QString& definition, QString* signature)
{
    if (tableExists(data, kProbeTable)) // left by an interrupted load
        runAndCommit(data, QStringLiteral("drop table ") + kProbeTable);
    if (!runAndCommit(data, QStringLiteral("create table %1 (%2)").arg(kProbeTable, definition)))
        return false;
    try {
        *signature = columnsSignature(data, kProbeTable);
    } catch (const db::Error& e) {
        WriteLog(e.message());
        signature->clear();
    }
    runAndCommit(data, QStringLiteral("drop table ") + kProbeTable);
    return true;
}

// The separator a delimiter attribute names; a null QChar for any other value.
QChar separatorOf(const QString& delimiter)
{
    if (delimiter == QLatin1String("tab"))
        return QLatin1Char('\t');
    if (delimiter == QLatin1String("comma"))
        return QLatin1Char(',');
    if (delimiter == QLatin1String("semicolon"))
        return QLatin1Char(';');
    return {};
}

// The rows' text: the data element's first child node that holds more than blanks.
QString rowsText(const xml::Node* dataElement)
{
    if (!dataElement)
        return {};
    for (int i = 0; i < dataElement->childCount(); ++i) {
        const QString t = dataElement->childAt(i)->text();
        if (!trimControls(t).isEmpty())
            return t;
    }
    return {};
}

// The failure that ends the whole pack: the old dictionaries stay.
struct PackFailed {
    db::EngineError error;
};

// Inserts the rows in the loader's transaction without committing. A row the
// engine refuses (a duplicate key, a wrong number of fields, a value of the wrong
// type) is logged with its statement and skipped: the engine undoes just that
// statement. A conflict with another transaction or a lost connection ends the
// pack (PackFailed).
void insertRows(TData* data, const QString& table, const QList<Column>& columns, const QString& text, QChar separator,
                const DictionaryPackOptions& options)
{
    QStringList names;
    for (const Column& c : columns)
        names << quoted(c.name);
    const QString head = QStringLiteral("insert into %1 (%2) values (").arg(table, names.join(QLatin1Char(',')));

    // One prepared statement per number of fields; a row with another number of
    // fields than columns fails in the engine and is logged like any other.
    std::map<int, std::unique_ptr<db::Dataset>> statements;
    auto statementFor = [&](int fieldCount) -> db::Dataset& {
        auto& q = statements[fieldCount];
        if (!q) {
            QStringList params;
            for (int i = 1; i <= fieldCount; ++i)
                params << QStringLiteral(":P%1").arg(i);
            q = std::make_unique<db::Dataset>(data->Db, data->DictPackTran);
            q->setSQL(head + params.join(QLatin1Char(',')) + QLatin1Char(')'));
        }
        return *q;
    };
    if (options.CommitEachRow)
        execute(data, QStringLiteral("savepoint DICTPACK_ROW"));

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = trimControls(raw);
        if (line.isEmpty())
            continue;
        const QStringList fields = SplitDictionaryRow(line, separator);
        db::Dataset& q = statementFor(int(fields.size()));
        try {
            for (int i = 0; i < fields.size(); ++i)
                q.setParam(QStringLiteral("P%1").arg(i + 1), fields[i].isEmpty() ? QVariant() : QVariant(fields[i]));
            q.execSQL();
            if (options.CommitEachRow)
                execute(data, QStringLiteral("savepoint DICTPACK_ROW"));
        } catch (const db::EngineError& e) {
            if (e.isConflict() || e.isConnectionLost())
                throw PackFailed{e};
            WriteLog(q.sql());
            WriteLog(e.message());
        } catch (const db::Error& e) {
            WriteLog(q.sql());
            WriteLog(e.message());
        }
    }
    if (options.CommitEachRow)
        execute(data, QStringLiteral("release savepoint DICTPACK_ROW only"));
}

// Reads one Dict; logs and returns false when it is refused.
bool readDict(const xml::Node* dict, QString& table, QList<Column>& columns)
{
    const xml::Node* nameNode = dict->elementAt(0);
    table = nameNode ? nameNode->text().trimmed() : QString();
    if (!IsPlainIdentifier(table) || !DictionaryTables().contains(table.toUpper())) {
        WriteLog(QStringLiteral("Справочник \"%1\" пропущен: таблица не является справочником").arg(table));
        return false;
    }
    const xml::Node* columnList = dict->elementAt(1);
    if (!columnList) {
        WriteLog(QStringLiteral("Справочник \"%1\" пропущен: нет списка столбцов").arg(table));
        return false;
    }
    for (const xml::Node* c : columnList->elements()) {
        if (c->attributeCount() < 2) {
            WriteLog(QStringLiteral("Справочник \"%1\" пропущен: у столбца нет имени или типа").arg(table));
            return false;
        }
        Column col;
        col.name = c->attributeAt(0).value;
        col.type = c->attributeAt(1).value.trimmed();
        col.notNull = c->attributeCount() > 2 && c->attributeAt(2).value == QLatin1String("true");
        col.primaryKey = c->attributeCount() > 3 && c->attributeAt(3).value == QLatin1String("true");
        if (!IsPlainIdentifier(col.name)) {
            WriteLog(QStringLiteral("Справочник \"%1\" пропущен: недопустимое имя столбца \"%2\"").arg(table, col.name));
            return false;
        }
        if (!IsDictionaryColumnType(col.type)) {
            WriteLog(QStringLiteral("Справочник \"%1\" пропущен: недопустимый тип \"%2\" столбца \"%3\"")
                    .arg(table, col.type, col.name));
            return false;
        }
        columns << col;
    }
    return true;
}

} // namespace

const QString& DictionaryTableLookupSql()
{
    static const QString sql = QStringLiteral("select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                                              "and rdb$view_blr is null and upper(trim(rdb$relation_name)) = upper(:NAME)");
    return sql;
}

const QString& DictionaryColumnsSql()
{
    static const QString sql = QStringLiteral(
        "select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
        "coalesce(f.rdb$field_length, 0), coalesce(f.rdb$field_precision, 0), coalesce(f.rdb$field_scale, 0), "
        "coalesce(f.rdb$character_set_id, -1), coalesce(rf.rdb$collation_id, f.rdb$collation_id, -1), "
        "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
        "(select count(*) from rdb$relation_constraints c join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
        " where c.rdb$relation_name = rf.rdb$relation_name and c.rdb$constraint_type = 'PRIMARY KEY' "
        " and s.rdb$field_name = rf.rdb$field_name) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where upper(trim(rf.rdb$relation_name)) = upper(:NAME) order by rf.rdb$field_position");
    return sql;
}

const QStringList& DictionaryTables()
{
    static const QStringList tables{
        QStringLiteral("TBL_SOC_SYSTEM"),      QStringLiteral("TBL_TYPE_ORG"),        QStringLiteral("TBL_KIND_ORG"),
        QStringLiteral("TBL_LEGAL_FORM"),      QStringLiteral("TBL_FORM_SOB"),        QStringLiteral("TBL_OKVED"),
        QStringLiteral("TBL_OKATO"),           QStringLiteral("TBL_OKTMO"),           QStringLiteral("TBL_OKPO"),
        QStringLiteral("TBL_OKOF"),            QStringLiteral("TBL_REG_PASP_HOLDER"), QStringLiteral("TBL_REG_RF"),
        QStringLiteral("TBL_MUN_AREA"),        QStringLiteral("TBL_MUNICIPAL_VIEW"),  QStringLiteral("TBL_SETTLEMENT"),
        QStringLiteral("TBL_SETTLEMENT_CHAR"), QStringLiteral("TBL_UNITS"),           QStringLiteral("TBL_YES_NO"),
        QStringLiteral("TBL_TITLE_KIND"),      QStringLiteral("TBL_TITLE_DEED"),      QStringLiteral("TBL_RESOURCE_KIND"),
        QStringLiteral("TBL_BUILDING_TYPE"),   QStringLiteral("TBL_TARGET_MARKET"),   QStringLiteral("TBL_ARTICLE_CODES"),
        QStringLiteral("TBL_TER_VRG_OWN"),
    };
    return tables;
}

bool IsPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_$]{0,30}")));
    return re.match(name).hasMatch();
}

bool IsDictionaryColumnType(const QString& type)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(
            "\\s*(?:"
            "INTEGER|SMALLINT|BIGINT|DATE|TIME|TIMESTAMP|DOUBLE\\s+PRECISION|FLOAT|BOOLEAN"
            "|(?:NUMERIC|DECIMAL)\\s*\\(\\s*\\d{1,2}\\s*(?:,\\s*\\d{1,2}\\s*)?\\)"
            "|BLOB(?:\\s+SUB_TYPE\\s+(?:0|BINARY))?"
            "|(?:(?:VARCHAR|CHAR)\\s*\\(\\s*\\d{1,5}\\s*\\)|BLOB\\s+SUB_TYPE\\s+(?:TEXT|1))"
            "(?:\\s+CHARACTER\\s+SET\\s+[A-Za-z0-9_]{1,31})?(?:\\s+COLLATE\\s+[A-Za-z0-9_]{1,31})?"
            ")\\s*")),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(type).hasMatch();
}

QStringList SplitDictionaryRow(const QString& line, QChar separator)
{
    const QString text = trimControls(line);
    QStringList fields;
    qsizetype pos = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, pos)) {
        fields << trimControls(text.mid(pos, at - pos));
        pos = at + 1;
    }
    const QString rest = trimControls(text.mid(pos));
    if (!rest.isEmpty())
        fields << rest;
    return fields;
}

namespace {

// One Dict of the file as it will be stored.
struct PlannedDict {
    QString table;
    QList<Column> columns;
    QString definition;
    const xml::Node* data = nullptr;
    QChar separator;
    bool exists = false;
    // The table is there with the file's columns: only its rows are replaced, so
    // that no other workstation's open statements stand in the way.
    bool sameColumns = false;
};

// What the user is told when the file's dictionaries were not stored.
// emptied: the tables made again with new columns whose rows could not follow
// (the old dictionaries are then not whole).
QString refusalText(const QString& version, const db::EngineError& e, const QStringList& emptied)
{
    const bool others = e.isConflict() || e.hasCode(db::codes::ObjectInUse);
    const QString held = emptied.isEmpty()
                             ? QStringLiteral("В базе данных остались прежние справочники.")
                             : QStringLiteral("Таблицы справочников %1 созданы заново и пока пусты, остальные справочники "
                                              "остались прежними.")
                                   .arg(emptied.join(QStringLiteral(", ")));
    return QStringLiteral("Справочники не обновлены из файла данных справочников (версия %1): ").arg(version)
        + (others ? QStringLiteral("к базе данных подключены другие рабочие места, и таблицы справочников заняты.")
                  : e.isConnectionLost() ? QStringLiteral("нет связи с сервером базы данных.")
                                         : QStringLiteral("база данных отказалась их сохранить (подробности в журнале)."))
        + QStringLiteral("\n\r") + held + QStringLiteral(" Обновление будет выполнено при следующем запуске программы")
        + (others ? QStringLiteral(", когда другие рабочие места будут закрыты.") : QStringLiteral("."));
}

} // namespace

QString LoadDictionaryPack(TData* data, const DictionaryPackOptions& options)
{
    QString stored;
    try {
        stored = db::selectValue(data->Db, data->SelectTran,
                                 QStringLiteral("select version from schemaversion where schema='DictionaryPack'"))
                     .toString();
    } catch (const db::Error& e) {
        WriteLog(e.message());
        stored.clear();
    }

    // Read whole within a bound far above any real dictionary file: a device, a
    // pipe or a folder named by mistake is refused rather than read for ever.
    QByteArray bytes;
    try {
        bytes = text::ReadWholeFile(LoadDictDataFile, DictDataFileMaxBytes);
    } catch (const text::FileReadError& e) {
        throw xml::FileError(QStringLiteral("Файл данных справочников не загружен: ") + FileReadRefusal(e)
                             + QLatin1Char('.'));
    }
    data->XMLDict.loadFromBytes(bytes);
    const xml::Node* root = data->XMLDict.root();
    const QString version = root->attribute(QStringLiteral("schemaVersion"));
    if (version == stored)
        return {};
    const xml::Node* dicts = root->elementAt(0);
    if (!dicts || dicts->name() != QLatin1String("Dicts"))
        return {};

    // A table can only be dropped while no open statement reads it.
    data->CloseDictionaries();

    // What each Dict asks for, checked before anything is touched: a Dict the
    // program or the engine refuses is skipped (logged), the rest are stored.
    QList<PlannedDict> plan;
    QChar separator = QLatin1Char('\t'); // a first Dict without a valid delimiter uses Tab
    for (const xml::Node* dict : dicts->elements()) {
        if (dict->name() != QLatin1String("Dict"))
            continue;
        PlannedDict d;
        if (!readDict(dict, d.table, d.columns))
            continue;
        QStringList defs;
        for (const Column& c : d.columns)
            defs << quoted(c.name) + QLatin1Char(' ') + c.type + (c.notNull ? QStringLiteral(" NOT NULL ") : QString())
                    + (c.primaryKey ? QStringLiteral(" PRIMARY KEY ") : QString());
        d.definition = defs.join(QStringLiteral(", "));
        d.exists = tableExists(data, d.table);
        // The engine has the last word on a definition: it is tried under a
        // scratch name first, so that one it refuses leaves the table, its rows and
        // its grants as they are.
        QString probed;
        if (!definitionAccepted(data, d.definition, &probed)) {
            if (d.exists)
                WriteLog(QStringLiteral("Справочник \"%1\" пропущен: сервер не принял описание таблицы").arg(d.table));
            continue;
        }
        if (d.exists) {
            try {
                d.sameColumns = !probed.isEmpty() && probed == columnsSignature(data, d.table);
            } catch (const db::Error& e) {
                WriteLog(e.message());
            }
        }
        d.data = dict->elementAt(2);
        if (d.data) {
            const QChar s = separatorOf(d.data->attribute(QStringLiteral("delimiter")));
            if (!s.isNull())
                separator = s;
        }
        d.separator = separator;
        plan << d;
    }

    // The pack is stored whole or not at all: the tables whose columns change are
    // dropped and made again in one transaction, then every table's rows are
    // replaced in another. A failure of either rolls it back, and the file is
    // tried again at the next start (the stored version stays as it was).
    QString refusal;
    QStringList remade;
    const auto failed = [&](const db::EngineError& e) {
        WriteLog(e.message());
        try {
            if (data->DictPackTran->active())
                data->DictPackTran->rollback();
        } catch (const db::Error& r) {
            WriteLog(r.message());
        }
        refusal = refusalText(version, e, remade);
        WriteLog(refusal);
    };
    bool defined = true;
    if (std::any_of(plan.begin(), plan.end(), [](const PlannedDict& d) { return !d.sameColumns; })) {
        try {
            // No statement kept prepared may hold a table that is dropped.
            db::dropStatements(data->Db);
            for (const PlannedDict& d : std::as_const(plan)) {
                if (d.sameColumns)
                    continue;
                const QStringList grants = d.exists ? grantsOf(data, d.table) : QStringList();
                if (d.exists)
                    execute(data, QStringLiteral("drop table ") + d.table);
                execute(data, QStringLiteral("create table %1 (%2)").arg(d.table, d.definition));
                for (const QString& g : grants)
                    execute(data, g);
            }
            data->DictPackTran->commit();
            for (const PlannedDict& d : std::as_const(plan))
                if (!d.sameColumns && d.exists)
                    remade << d.table;
        } catch (const db::EngineError& e) {
            failed(e);
            defined = false;
        }
    }
    if (defined) {
        try {
            for (const PlannedDict& d : std::as_const(plan)) {
                if (d.sameColumns)
                    execute(data, QStringLiteral("delete from ") + d.table);
                insertRows(data, d.table, d.columns, rowsText(d.data), d.separator, options);
            }
            if (data->DictPackTran->active())
                data->DictPackTran->commit();
        } catch (const PackFailed& f) {
            failed(f.error);
        } catch (const db::EngineError& e) {
            failed(e);
        }
    }

    data->ReopenDictionaries();
    return refusal;
}
