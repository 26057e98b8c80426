#include "PassportImport.h"

#include "ExchangeArchive.h"

#include "core/BaseFormUnit.h"
#include "core/ServerLoss.h"
#include "core/DataUnit.h"
#include "core/WorkFolder.h"
#include "core/appUtil.h"
#include "organisations/AddressEditFrameUnit.h"
#include "passport/PassportEditFormUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/PassportEditorPool.h"
#include "passport/PassportModule.h"
#include "passport/PassportXmlReader.h"
#include "passport/S0FrameUnit.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/JoinedTransaction.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListMessage.h"
#include "platform/xml/XmlDocument.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

std::function<void(const QString&)> TPassportImport::BeforePassport;
std::function<void(const QString&)> TPassportImport::BeforeCells;
std::function<void(const QString&)> TPassportImport::BeforeCommit;

namespace {

const QString kAttention = QStringLiteral("Внимание!");
const QString kLineBreak = QStringLiteral("\n\r");
const QStringList kTranParams = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                 QStringLiteral("nowait")};

// The columns that tie the imported rows together; the import sets them itself.
const QSet<QString> kLinkColumns = {QStringLiteral("PASSPORTS.ORG_ID"), QStringLiteral("ORG.J_ADDRESS_ID"),
                                    QStringLiteral("ORG.F_ADDRESS_ID")};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The reporting years a passport may have: four digits.
constexpr qlonglong kFirstYear = 1000;
constexpr qlonglong kLastYear = 9999;

// A failure of the database in the program's words, the engine's text after them.
QString databaseText(const std::exception& e)
{
    if (auto* error = dynamic_cast<const db::Error*>(&e))
        return QStringLiteral("база данных не приняла данные паспорта (сообщение базы данных: %1)").arg(error->message());
    return ui::ExceptionText(e);
}

bool isHex32(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("\\A[0-9A-Fa-f]{32}\\z"));
    return re.match(text).hasMatch();
}

// 32 hexadecimal digits as the database's UUID text: 8-4-4-4-12, upper case.
QString uuidText(const QString& hex)
{
    const QString h = hex.toUpper();
    return h.mid(0, 8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) + QLatin1Char('-')
        + h.mid(16, 4) + QLatin1Char('-') + h.mid(20, 12);
}

// Column names in statements come from the database's own metadata; quoted all the same.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// What the root and the ATTR elements of one file give the header.
struct Header {
    QString version;
    QString uuid; // as the file writes it
    QString presentYear;
    QVariant presentDate; // null when missing or not dd.MM.yyyy
    QString socSystemId;
    QList<QPair<int, QString>> attrs; // VERSION and a non-empty VAL, in document order
};

Header readHeader(const xml::Node* root, const QString& folder)
{
    Header h;
    h.version = root->attribute(QStringLiteral("Version"));
    h.uuid = root->attribute(QStringLiteral("PassportUUID"));
    h.presentYear = root->attribute(QStringLiteral("PresentYear"));
    h.socSystemId = root->attribute(QStringLiteral("SocSystemId"));
    if (!isHex32(h.uuid))
        throw PassportFileError(QStringLiteral("код паспорта \"%1\" не является UUID из 32 шестнадцатеричных цифр")
                                    .arg(h.uuid.left(64)));
    if (!isHex32(folder) || QByteArray::fromHex(folder.toLatin1()) != QByteArray::fromHex(h.uuid.toLatin1()))
        throw PassportFileError(QStringLiteral("код паспорта %1 в файле не совпадает с именем папки").arg(h.uuid));
    bool ok = false;
    h.version.trimmed().toLongLong(&ok);
    if (!ok)
        throw PassportFileError(QStringLiteral("версия схемы паспорта \"%1\" не является числом").arg(h.version.left(64)));
    const qlonglong year = h.presentYear.trimmed().toLongLong(&ok);
    if (!ok || year < kFirstYear || year > kLastYear)
        throw PassportFileError(QStringLiteral("отчётный год \"%1\" не является годом от %2 до %3")
                                    .arg(h.presentYear.left(64))
                                    .arg(kFirstYear)
                                    .arg(kLastYear));
    const QString date = root->attribute(QStringLiteral("PresentDate"));
    if (!date.isEmpty() && MatchesPattern(DateRegex, date)) {
        const QDate d = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            throw PassportFileError(QStringLiteral("неверная дата паспорта \"%1\"").arg(date));
        h.presentDate = d;
    }
    const xml::Node* values = root->firstElement(QStringLiteral("ATTR_VAL"));
    if (!values)
        return h;
    for (const xml::Node* attr : values->elements()) {
        if (attr->name() != QLatin1String("ATTR"))
            continue;
        const xml::Node* val = attr->firstElement(QStringLiteral("VAL"));
        const xml::Node* ver = attr->firstElement(QStringLiteral("VERSION"));
        if (!val || !ver)
            throw PassportFileError(QStringLiteral("элемент ATTR без VAL или VERSION"));
        const QString value = val->text();
        if (value.isEmpty())
            continue;
        bool ok = false;
        const int version = ver->text().trimmed().toInt(&ok);
        if (!ok)
            throw PassportFileError(QStringLiteral("элемент ATTR с нечисловым VERSION \"%1\"").arg(ver->text().left(64)));
        h.attrs << qMakePair(version, value);
    }
    return h;
}

// Columns and values of one row, in the order first met; a later value of a
// column replaces the earlier one, as a later update would.
struct RowValues {
    QStringList columns;
    QVariantList values;
    void set(const QString& column, const QVariant& value)
    {
        const int at = columns.indexOf(column);
        if (at >= 0) {
            values[at] = value;
        } else {
            columns << column;
            values << value;
        }
    }
    bool isEmpty() const { return columns.isEmpty(); }
};

// A branch id as a number; text that is none gives a number no branch has.
qlonglong validBranch(const QString& text)
{
    bool ok = false;
    const qlonglong id = text.trimmed().toLongLong(&ok);
    return ok ? id : -1;
}

// The branch the organisation ended with (an attribute of the file may set it
// again) must be one this database has: it decides the passport's sections.
void requireBranch(db::Transaction& tran, qlonglong orgId)
{
    const QVariant branch = db::selectValue(Data->Db, &tran, QStringLiteral("select SOC_SYSTEM_ID from ORG where ORG_ID = :ID"),
                                            {{QStringLiteral("ID"), orgId}});
    if (db::selectValue(Data->Db, &tran, QStringLiteral("select 1 from TBL_SOC_SYSTEM where ID = :ID"),
                        {{QStringLiteral("ID"), branch}})
            .isNull())
        throw PassportFileError(
            QStringLiteral("отрасль \"%1\" в базе данных не существует").arg(branch.isNull() ? QString() : branch.toString()));
}

void execute(db::Transaction& tran, const QString& sql, const QVariantMap& params)
{
    db::Dataset q(Data->Db, &tran);
    q.setSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.execSQL();
}

qlonglong draw(db::Transaction& tran, const char* generator)
{
    return db::selectValue(Data->Db, &tran,
                           QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(generator)))
        .toLongLong();
}

// "update TABLE set "C0" = :V0, ... where KEY = :KEY_ID"
void updateRow(db::Transaction& tran, const QString& table, const QString& key, qlonglong id, const RowValues& row)
{
    if (row.isEmpty())
        return;
    QStringList sets;
    QVariantMap params;
    for (int i = 0; i < row.columns.size(); ++i) {
        sets << quoted(row.columns[i]) + QStringLiteral(" = :V%1").arg(i);
        params.insert(QStringLiteral("V%1").arg(i), row.values[i]);
    }
    params.insert(QStringLiteral("KEY_ID"), id);
    try {
        execute(tran, QStringLiteral("update %1 set %2 where %3 = :KEY_ID").arg(table, sets.join(QStringLiteral(", ")), key),
                params);
    } catch (const db::Error& e) {
        // Which value the database refuses, column by column (a failed statement
        // changes nothing; the caller rolls the whole header back anyway).
        for (int i = 0; i < row.columns.size(); ++i) {
            try {
                execute(tran, QStringLiteral("update %1 set %2 = :V where %3 = :KEY_ID").arg(table, quoted(row.columns[i]), key),
                        {{QStringLiteral("V"), row.values[i]}, {QStringLiteral("KEY_ID"), id}});
            } catch (const db::Error& single) {
                throw PassportFileError(QStringLiteral("значение \"%1\" не может быть записано в поле %2.%3 "
                                                       "(сообщение базы данных: %4)")
                                            .arg(row.values[i].toString().left(64), table, row.columns[i], single.message()));
            }
        }
        throw;
    }
}

void insertAddress(db::Transaction& tran, qlonglong id, const RowValues& row)
{
    execute(tran, QStringLiteral("insert into ADDRESS (ADDRESS_ID) values (:KEY_ID)"), {{QStringLiteral("KEY_ID"), id}});
    updateRow(tran, QStringLiteral("ADDRESS"), QStringLiteral("ADDRESS_ID"), id, row);
}

// The one-line text of an imported address, as the address editor builds it
// from the stored parts (unless the file brought one).
void storeAddressText(db::Transaction& tran, qlonglong addressId)
{
    execute(tran,
            QStringLiteral("update ADDRESS set ADDRESS_ADDRESS = :TEXT where ADDRESS_ID = :ID and ADDRESS_ADDRESS is null"),
            {{QStringLiteral("TEXT"), AddressStoredTextOf(Data->Db, &tran, addressId)}, {QStringLiteral("ID"), addressId}});
}

// Commits what the section frames of an editor wrote (their destruction would,
// silently); a failure is raised.
void commitFrames(TPassportEditFrame* editor)
{
    for (TBaseFrame* frame : editor->SectionFrames()) {
        QList<db::Transaction*> trans{frame->UpdTran};
        if (auto* title = qobject_cast<TS0Frame*>(frame))
            trans << title->OrgUpdTran;
        for (db::Transaction* t : trans)
            if (t->active())
                t->commit();
    }
}

} // namespace

TPassportImport::TPassportImport(QWidget* parent)
    : parent_(parent)
{
}

TPassportImport::~TPassportImport() = default;

void TPassportImport::refuse(const QString& folder, const QString& reason)
{
    WriteLog(QStringLiteral("Паспорт из папки %1 не загружен: %2").arg(folder, reason));
    Failures << folder + QStringLiteral(": ") + reason;
}

void TPassportImport::noteLeftOut(const QString& folder, qlonglong orgId, int count)
{
    QString name;
    try {
        name = db::selectValue(Data->Db, Data->SelectTran, QStringLiteral("select ORG_NAME from ORG where ORG_ID = :ID"),
                               {{QStringLiteral("ID"), orgId}})
                   .toString();
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e));
    }
    const QString passport = name.isEmpty() ? folder : QStringLiteral("%1 \"%2\"").arg(folder, name);
    WriteLog(QStringLiteral("Паспорт из папки %1 загружен не полностью: не принято значений: %2").arg(folder).arg(count));
    LeftOut << passport + QStringLiteral(": не принято значений: ") + QString::number(count);
}

bool TPassportImport::serverAnswers()
{
    try {
        db::selectValue(Data->Db, Data->SelectTran, QStringLiteral("select 1 from RDB$DATABASE"));
        return true;
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e));
        return false;
    }
}

void TPassportImport::readMetadata()
{
    if (metadataRead_)
        return;
    const QStringList tables = {QStringLiteral("PASSPORTS"), QStringLiteral("ORG"), QStringLiteral("ADDRESS")};
    QHash<QString, QSet<QString>> columns;
    db::Dataset q(Data->Db, Data->SelectTran);
    q.setSQL(QStringLiteral("select trim(RDB$RELATION_NAME), trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                            "where RDB$RELATION_NAME in ('PASSPORTS', 'ORG', 'ADDRESS')"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        columns[q.field(0).asString()].insert(q.field(1).asString());
    q.close();
    // Key columns take no values from a file.
    q.setSQL(QStringLiteral("select trim(rc.RDB$RELATION_NAME), trim(s.RDB$FIELD_NAME) "
                            "from RDB$RELATION_CONSTRAINTS rc "
                            "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                            "where rc.RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE') "
                            "and rc.RDB$RELATION_NAME in ('PASSPORTS', 'ORG', 'ADDRESS')"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        columns[q.field(0).asString()].remove(q.field(1).asString());
    q.close();
    for (const QString& link : kLinkColumns)
        columns[link.section(QLatin1Char('.'), 0, 0)].remove(link.section(QLatin1Char('.'), 1));

    // The first row per identifier, in a fixed order.
    QHash<int, Target> map;
    q.setSQL(QStringLiteral("select \"VERSION\", trim(TABLE_NAME), trim(FIELD_NAME) from IMP_TABLE_ATTR "
                            "order by \"VERSION\", TABLE_NAME, FIELD_NAME"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int version = int(q.field(0).asInteger());
        if (map.contains(version))
            continue;
        map.insert(version, {q.field(1).asString(), q.field(2).asString()});
    }
    q.close();
    columns_ = columns;
    map_ = map;
    routes_ = std::make_shared<const CellRoutes>(ReadCellRoutes());
    metadataRead_ = true;
}

int TPassportImport::ImportActionExecute()
{
    QString file = ui::GetOpenFileName(parent_, QStringLiteral("Импорт паспортов"), QString(),
                                       QStringLiteral("Файлы экспорта (*.z)|*.z|Все файлы (*.*)|*.*"));
    if (file.isEmpty())
        return -1;
    if (QFileInfo(file).suffix().isEmpty() && !QFileInfo::exists(file) && QFileInfo::exists(file + QStringLiteral(".z")))
        file += QStringLiteral(".z");

    WaitCursor wait;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Failures.clear();
    LeftOut.clear();
    QString work;
    try {
        work = ExchangeWorkFolder();
    } catch (const std::exception& e) {
        ui::MessageBox(parent_, ui::ExceptionText(e), kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
        return 0;
    }
    // The archive goes into a folder of the import's own; nothing else in the work
    // folder is touched (the archive itself may lie there).
    QString folder;
    QStringList codes;
    try {
        folder = NewOwnFolder(work, QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyy_Hmmss")));
        codes = ExchangeArchive(ExchangePass).extract(file, folder);
    } catch (const std::exception& e) {
        if (!folder.isEmpty())
            QDir().rmdir(folder);
        WriteLog(ui::ExceptionText(e));
        ui::MessageBox(parent_, ui::ExceptionText(e), kAttention, ui::MsgIcon::Error, ui::MsgButtons::Ok);
        return 0;
    }

    int imported = 0;
    // Without the server no passport can go in: after a passport that lost it the
    // server is asked once more; when it does not answer, the rest are not tried
    // (each would wait on it again) and one message names what was done and
    // what was not.
    QStringList done, notDone, unknown;
    serverLost_ = false;
    for (const QString& code : codes) {
        const QString passportFile = folder + QLatin1Char('/') + code + QStringLiteral("/Passport.xml");
        if (!QFileInfo(passportFile).isFile())
            continue;
        if (serverLost_) {
            notDone << code;
            continue;
        }
        if (BeforePassport)
            BeforePassport(passportFile);
        bool loaded = ImportPassport(passportFile);
        // A passport that lost the server: a server that has just not answered is
        // not asked again (the rest are not tried); one that answers (restarted)
        // is asked whether a passport lost during its commit was stored after
        // all, else the passport is tried once more from its start.
        for (int attempt = 0; !loaded && serverLost_; ++attempt) {
            const QString failure = Failures.takeLast();
            if (lostSilent_ || !serverAnswers()) {
                (inDoubt_ ? unknown : notDone) << failure; // told with the others below
                break;
            }
            serverLost_ = false;
            if (inDoubt_) {
                const int stored = passportStored(code);
                if (stored < 0) {
                    serverLost_ = true;
                    unknown << failure;
                    break;
                }
                if (stored > 0) {
                    WriteLog(QStringLiteral("Паспорт из папки %1 загружен: связь с сервером прервалась при завершении "
                                            "записи, но сервер его сохранил").arg(code));
                    loaded = true;
                    break;
                }
            }
            if (attempt > 0) {
                Failures << failure; // tried once more already
                break;
            }
            WriteLog(QStringLiteral("Паспорт из папки %1 загружается заново: связь с сервером прервалась").arg(code));
            loaded = ImportPassport(passportFile);
        }
        if (loaded) {
            ++imported;
            done << code;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    editors_.reset();
    ClearDir(folder);
    QDir().rmdir(folder);
    if (serverLost_) {
        QStringList lines;
        lines << QStringLiteral("Загружены (%1):").arg(done.size()) << done << QString()
              << QStringLiteral("Не загружены (%1):").arg(notDone.size()) << notDone;
        if (!unknown.isEmpty())
            lines << QString()
                  << QStringLiteral("Неизвестно, загружены ли: сервер перестал отвечать при завершении их записи "
                                    "(проверьте список паспортов, когда связь восстановится) (%1):")
                         .arg(unknown.size())
                  << unknown;
        ui::ListMessageBox(parent_,
                           QStringLiteral("Нет связи с сервером базы данных. Загрузка паспортов из архива \"%1\" "
                                          "остановлена.")
                               .arg(file),
                           lines, kLineBreak, kAttention, ui::MsgIcon::Warning);
    }
    if (!Failures.isEmpty())
        ui::ListMessageBox(parent_, QStringLiteral("Не загружены паспорта из архива \"%1\":").arg(file), Failures,
                           kLineBreak, kAttention, ui::MsgIcon::Warning);
    if (!LeftOut.isEmpty())
        ui::ListMessageBox(parent_,
                           QStringLiteral("Паспорта загружены не полностью: часть значений не принята "
                                          "(подробности в журнале):"),
                           LeftOut, kLineBreak, kAttention, ui::MsgIcon::Warning);
    return imported;
}

bool TPassportImport::ImportPassport(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absoluteDir().dirName();
    xml::Document doc;
    Header h;
    QList<ImportedCell> cells;
    try {
        LoadPassportXmlFile(doc, fileName);
        const xml::Node* root = doc.root();
        if (!root || root->name() != QLatin1String("PASSPORT"))
            throw PassportFileError(QStringLiteral("корневой элемент файла не PASSPORT"));
        cells = ReadPassportCells(root); // every cell is checked before anything is written
        h = readHeader(root, folder);
    } catch (const std::exception& e) {
        refuse(folder, ui::ExceptionText(e));
        return false;
    }

    // The whole passport (header, section fills, cells) is one transaction: the
    // editor's frames join it while their passport goes in, so a failure
    // anywhere leaves nothing of it.
    qlonglong orgId = -1, passportId = -1;
    TPassportEditForm* editor = nullptr;
    inDoubt_ = false;
    lostSilent_ = false;
    const quint64 attachments = Data->Db->attachments();
    const quint64 silences = db::Connection::silentRounds();
    // A new attachment on the way means the passport's transaction was lost with
    // the old one, whatever a later statement did on the new one.
    const auto checkAttachment = [&] {
        if (Data->Db->attachments() != attachments)
            throw db::EngineError(QStringLiteral("The connection was attached again during the passport's transaction"),
                                  -902, db::codes::ConnectionLost);
    };
    try {
        readMetadata();
        db::Transaction tran(Data->Db, kTranParams);
        tran.start();
        try {
            const QVariant found =
                db::selectValue(Data->Db, &tran,
                                QStringLiteral("select 1 from PASSPORTS where PASSPORT_UUID = char_to_uuid(:UUID)"),
                                {{QStringLiteral("UUID"), uuidText(h.uuid)}});
            if (!found.isNull()) {
                tran.rollback();
                const QString exists = QStringLiteral("Паспорт с кодом ") + h.uuid + QStringLiteral(" существует!");
                ui::MessageBox(parent_,
                               exists + QLatin1Char('\r') + QStringLiteral("Загрузка данных паспорта будет пропущена")
                                   + QLatin1Char('\r')
                                   + QStringLiteral("Удалите его если хотите загрузить паспорт из файла"),
                               kAttention, ui::MsgIcon::Warning, ui::MsgButtons::Ok);
                WriteLog(exists);
                return false;
            }

            // The branch decides the passport's sections: one this database does not know refuses it.
            if (db::selectValue(Data->Db, &tran, QStringLiteral("select 1 from TBL_SOC_SYSTEM where ID = :ID"),
                                {{QStringLiteral("ID"), validBranch(h.socSystemId)}})
                    .isNull())
                throw PassportFileError(
                    QStringLiteral("отрасль (SocSystemId) \"%1\" в базе данных не существует").arg(h.socSystemId.left(64)));
            orgId = draw(tran, "GEN_ORG_ID");
            passportId = draw(tran, "GEN_PASSPORTS_ID");
            execute(tran, QStringLiteral("insert into ORG (ORG_ID, SCHEMA_ID) values (:ORG_ID, :SCHEMA_ID)"),
                    {{QStringLiteral("ORG_ID"), orgId}, {QStringLiteral("SCHEMA_ID"), h.version}});
            execute(tran,
                    QStringLiteral("insert into PASSPORTS (PASSPORT_ID, PASSPORT_UUID, PRESENT_YEAR, PRESENT_DATE, "
                                   "ORG_ID, SCHEMA_ID) values (:PASSPORT_ID, char_to_uuid(:UUID), :PRESENT_YEAR, "
                                   ":PRESENT_DATE, :ORG_ID, :SCHEMA_ID)"),
                    {{QStringLiteral("PASSPORT_ID"), passportId},
                     {QStringLiteral("UUID"), uuidText(h.uuid)},
                     {QStringLiteral("PRESENT_YEAR"), h.presentYear},
                     {QStringLiteral("PRESENT_DATE"), h.presentDate},
                     {QStringLiteral("ORG_ID"), orgId},
                     {QStringLiteral("SCHEMA_ID"), h.version}});
            execute(tran, QStringLiteral("update ORG set SOC_SYSTEM_ID = :V where ORG_ID = :ORG_ID"),
                    {{QStringLiteral("V"), h.socSystemId}, {QStringLiteral("ORG_ID"), orgId}});

            RowValues passport, org, legal, actual;
            for (const auto& [version, value] : h.attrs) {
                const auto target = map_.constFind(version);
                if (target == map_.constEnd())
                    continue;
                QString column = target->column;
                RowValues* row = nullptr;
                if (target->table == QLatin1String("PASSPORTS")) {
                    row = &passport;
                } else if (target->table == QLatin1String("ORG")) {
                    row = &org;
                } else if (target->table == QLatin1String("ADDRESS")) {
                    const bool isLegal = column.startsWith(QLatin1String("J_"), Qt::CaseInsensitive);
                    const int prefix =
                        column.indexOf(isLegal ? QLatin1String("J_") : QLatin1String("F_"), 0, Qt::CaseInsensitive);
                    if (prefix >= 0)
                        column.remove(prefix, 2);
                    row = isLegal ? &legal : &actual;
                }
                // Only a column that the table has and that is no key takes a value.
                if (row && columns_.value(target->table).contains(column))
                    row->set(column, value);
            }
            for (auto [row, link] : {qMakePair(&legal, "J_ADDRESS_ID"), qMakePair(&actual, "F_ADDRESS_ID")}) {
                if (row->isEmpty())
                    continue;
                const qlonglong addressId = draw(tran, "GEN_ADDRESS_ID");
                insertAddress(tran, addressId, *row);
                storeAddressText(tran, addressId);
                org.set(QLatin1String(link), addressId);
            }
            updateRow(tran, QStringLiteral("ORG"), QStringLiteral("ORG_ID"), orgId, org);
            updateRow(tran, QStringLiteral("PASSPORTS"), QStringLiteral("PASSPORT_ID"), passportId, passport);
            requireBranch(tran, orgId);

            // The cells, through the hidden editor of the passport's branch, in
            // the same transaction.
            if (!editors_)
                editors_ = std::make_unique<TPassportEditorPool>(CreatePassportEditor);
            int leftOut = 0;
            {
                db::JoinedScope joined(Data->Db, &tran);
                editor = editors_->Open(int(passportId));
                if (BeforeCells)
                    BeforeCells(fileName);
                leftOut = editor->PassportEditFrame->ImportPassportCells(doc.root(), cells, *routes_);
                commitFrames(editor->PassportEditFrame);
                editors_->Release(editor);
            }
            if (BeforeCommit)
                BeforeCommit(fileName);
            checkAttachment();
            // From here until the commit's answer the server may store the
            // passport without the program learning it.
            inDoubt_ = true;
            tran.commit();
            inDoubt_ = false;
            if (leftOut > 0)
                noteLeftOut(folder, orgId, leftOut);
            return true;
        } catch (...) {
            // The editor goes with what it holds; the next passport of its
            // branch gets a new one.
            if (editor)
                editors_->Discard(editor);
            if (tran.active()) {
                try {
                    tran.rollback();
                } catch (const std::exception& e) {
                    WriteLog(ui::ExceptionText(e));
                }
            }
            throw;
        }
    } catch (const std::exception& e) {
        serverLost_ = IsServerLost(e) || Data->Db->attachments() != attachments;
        if (!serverLost_) {
            refuse(folder, databaseText(e));
            return false;
        }
        lostSilent_ = db::Connection::silentRounds() != silences;
        WriteLog(ui::ExceptionText(e)); // the engine's words
        refuse(folder, QStringLiteral("нет связи с сервером базы данных"));
        return false;
    }
}

int TPassportImport::passportStored(const QString& code)
{
    try {
        return db::selectValue(Data->Db, Data->SelectTran,
                               QStringLiteral("select 1 from PASSPORTS where PASSPORT_UUID = char_to_uuid(:UUID)"),
                               {{QStringLiteral("UUID"), uuidText(code)}})
                   .isNull()
            ? 0
            : 1;
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e));
        return -1;
    }
}
