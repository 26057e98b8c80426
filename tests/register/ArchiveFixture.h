#pragma once
// The main window with the passports list over a database copy, a work folder of
// the test's own, the exchange password, file dialogs answered through the seam,
// and helpers for passports with a full header and for hand-made exchange files
// and archives.
#include "RegisterFixture.h"
#include "SevenZipTool.h"

#include "core/WorkFolder.h"
#include "passport/PassportXml.h"
#include "passport/sections/S2FrameUnit.h"
#include "register/ExchangeArchive.h"
#include "register/PassportImport.h"

#include <QAction>
#include <QDate>
#include <QDir>

#include <algorithm>

// A title or section 2 frame whose completeness check the test decides: the
// passport *failing is incomplete, every other one complete.
template <class Base>
class CheckedFrame : public Base {
public:
    CheckedFrame(QWidget* page, const int* failing) : Base(page), failing_(failing) {}
    bool IsValid() override { return !failing_ || this->GetId() != *failing_; }
    void GetCheckMessages(QString& text) override { text += QStringLiteral("Не указан ИНН организации"); }

private:
    const int* failing_;
};

class ArchiveFixture : public RegisterFixture {
protected:
    static inline const QString kPass = QStringLiteral("Kw719Ve#3");

    void SetUp() override
    {
        RegisterFixture::SetUp();
        work = dir.file(QStringLiteral("work"));
        QDir().mkpath(work);
        TmpDir = work;
        ExchangePass = kPass;
        ExportedFolders.clear();
        ExchangeArchive::setProgram(QStringLiteral("7zz"));
        ExchangeToday = [] { return QDate(2026, 12, 14); };
        TPassportImport::BeforePassport = nullptr;
        TPassportImport::BeforeCells = nullptr;
        TPassportImport::BeforeCommit = nullptr;
        ui::DialogSeam::setFileAnswerer([this](const ui::DialogRequest& r) {
            fileAsked << r;
            return fileAnswer;
        });
    }
    void TearDown() override
    {
        TPassportImport::BeforePassport = nullptr;
        TPassportImport::BeforeCells = nullptr;
        TPassportImport::BeforeCommit = nullptr;
        ExchangeToday = [] { return QDate::currentDate(); };
        PassportXml = nullptr;
        PassportNode = AttrValNode = PokValNode = AdditPokNode = TableExNode = nullptr;
        RegisterFixture::TearDown();
    }

    // A passport with a full header: organisation name and codes, both addresses,
    // date and holder; texts with ' " < & and Cyrillic.
    int headerPassport(int branch, const QString& uuid, const QString& name)
    {
        const int org = ++lastOrg, passport = ++lastPassport;
        const int legal = 2 * org, actual = 2 * org + 1;
        exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE) values "
                            "(%1, '190000', 46, 4601, 'Верхнеград', 'ул. \"Мира\" & <Садовая>', '1''А')")
                 .arg(legal));
        exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE) values "
                            "(%1, '190001', 46, 4601, 'Нижнеград', 'пр. Д''Артаньяна', '7/2')")
                 .arg(actual));
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, OPF_ID, INN, KPP, OKPO_CODE, "
                            "OKVED_ID, OKFS_ID, OKATO_ID, OKTMO_ID, J_ADDRESS_ID, F_ADDRESS_ID) values "
                            "(%1, '%2', 1, %3, 3, 7701234567, 770101001, 12345678, 5, 14, 46401, 46401, %4, %5)")
                 .arg(org)
                 .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")))
                 .arg(branch)
                 .arg(legal)
                 .arg(actual));
        exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, PASSPORT_UUID, ORG_ID, PRESENT_YEAR, PRESENT_DATE, "
                            "SCHEMA_ID, REG_PASP_HOLDER_ID) values (%1, char_to_uuid('%2'), %3, 2013, '15.02.2013', 1, 2)")
                 .arg(passport)
                 .arg(uuid)
                 .arg(org));
        return passport;
    }

    QString codeOf(int passport) const
    {
        return rows(QStringLiteral("select replace(uuid_to_char(PASSPORT_UUID), '-', '') from PASSPORTS "
                                   "where PASSPORT_ID = %1")
                        .arg(passport))
            .value(0);
    }
    int count(const QString& sql) const { return rows(sql).value(0).toInt(); }
    QStringList workEntries() const
    {
        return QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    // The messages asked since the last clear, by icon.
    QList<ui::DialogRequest> messagesWith(ui::MsgIcon icon) const
    {
        QList<ui::DialogRequest> out;
        for (const ui::DialogRequest& r : asked)
            if (r.icon == icon)
                out << r;
        return out;
    }

    // A hand-made exchange file: the root's attributes (Version, PassportUUID,
    // PresentYear, PresentDate, SocSystemId, in this order, when given) and ATTR
    // elements (VERSION, VAL); more: text put inside the root after ATTR_VAL.
    static QByteArray exchangeFile(const QList<QPair<QString, QString>>& root, const QList<QPair<int, QString>>& attrs,
                                   const QString& more = {})
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<PASSPORT");
        for (const auto& [name, value] : root)
            text += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
        text += QStringLiteral(">\n  <ATTR_VAL>\n");
        for (const auto& [version, value] : attrs)
            text += QStringLiteral("    <ATTR><VAL>%1</VAL><VERSION>%2</VERSION><TYPE>4</TYPE></ATTR>\n")
                        .arg(value.toHtmlEscaped())
                        .arg(version);
        text += QStringLiteral("  </ATTR_VAL>\n  <POK_VAL/>\n") + more + QStringLiteral("</PASSPORT>\n");
        return text.toUtf8();
    }
    // The usual root of a health passport of 2013 with that code.
    static QList<QPair<QString, QString>> rootOf(const QString& code, const QString& date = QStringLiteral("01.03.2013"),
                                                 const QString& branch = QStringLiteral("1"),
                                                 const QString& year = QStringLiteral("2013"))
    {
        return {{QStringLiteral("Version"), QStringLiteral("1")},
                {QStringLiteral("PassportUUID"), code},
                {QStringLiteral("PresentYear"), year},
                {QStringLiteral("PresentDate"), date},
                {QStringLiteral("SocSystemId"), branch}};
    }

    // An archive made with 7-Zip itself from files (relative name -> bytes) put
    // into a folder of their own; the names given are packed.
    QString packFiles(const QString& name, const QList<QPair<QString, QByteArray>>& files,
                      const QStringList& extraArgs = {}, const QString& password = kPass)
    {
        const QString stage = dir.file(QStringLiteral("stage_") + name);
        QDir(stage).removeRecursively();
        QDir().mkpath(stage);
        QStringList top;
        for (const auto& [path, bytes] : files) {
            testing_support::writeFile(stage + QLatin1Char('/') + path, bytes);
            const QString first = path.section(QLatin1Char('/'), 0, 0);
            if (!top.contains(first))
                top << first;
        }
        const QString archive = dir.file(name + QStringLiteral(".z"));
        QFile::remove(archive);
        const auto run = testing_support::sevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"),
                                                               QStringLiteral("-mx0"), QStringLiteral("-p") + password}
                                                       + extraArgs + QStringList{QStringLiteral("--"), archive} + top,
                                                   stage);
        EXPECT_EQ(run.code, 0) << run.output.toStdString();
        return archive;
    }

    // The export's hidden editors take their completeness from the test, not
    // from the organisation card's checks: the passport *failing (when given)
    // is incomplete. Call after openMain.
    void decideCompleteness(const int* failing = nullptr)
    {
        list->CreatePassportEditor = [failing] {
            auto form = CreateForm<TPassportEditForm>();
            form->PassportEditFrame->CreateFrame = [failing](const QString& cls, QWidget* page) -> TBaseFrame* {
                if (cls == QLatin1String("TS0Frame"))
                    return new CheckedFrame<TS0Frame>(page, failing);
                if (cls == QLatin1String("TS2Frame"))
                    return new CheckedFrame<TS2Frame>(page, nullptr);
                return TPassportEditFrame::CreateDefaultFrame(cls, page);
            };
            return form;
        };
    }

    // Every passport of the list marked.
    void markAll()
    {
        db::Dataset* d = list->PassportMemTable;
        for (d->first(); !d->eof(); d->next()) {
            d->edit();
            d->field(QStringLiteral("IS_CHECK")).setAsInteger(1);
            d->post();
        }
    }

    // Each code's "Passport.xml" in the archive.
    QMap<QString, QByteArray> filesOf(const QString& archive)
    {
        const QString out = dir.file(QStringLiteral("x_") + QFileInfo(archive).baseName());
        const auto run = testing_support::sevenZip({QStringLiteral("x"), QStringLiteral("-t7z"), QStringLiteral("-p") + kPass,
                                                    QStringLiteral("-o") + out, QStringLiteral("--"), archive});
        EXPECT_EQ(run.code, 0) << run.output.toStdString();
        QMap<QString, QByteArray> files;
        for (const QString& code : QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            files.insert(code, testing_support::readFile(out + QLatin1Char('/') + code + QStringLiteral("/Passport.xml")));
        return files;
    }

    // The main window again over a fresh copy of the template database, the
    // completeness decided by the test.
    void freshDatabase()
    {
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
        dbPath = testing_support::copyTemplateDatabase(dir.path(), QStringLiteral("Fresh.fdb"));
        DbFile = dbPath;
        data = std::make_unique<TData>();
        data->DataModuleCreate();
        openMain();
        decideCompleteness();
    }

    // Runs the main window's import on the archive.
    void importArchive(const QString& archive)
    {
        fileAnswer = archive;
        main->ImportAction->trigger();
    }
    void exportMarked(const QString& archive)
    {
        fileAnswer = archive;
        main->ExportAction->trigger();
    }

    // The key and link columns of a table: its primary key and its foreign keys
    // (their values come from generators, so two databases differ there).
    QStringList keyColumns(const QString& table) const
    {
        return rows(QStringLiteral("select distinct trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS rc "
                                   "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                                   "where rc.RDB$RELATION_NAME = '%1' and rc.RDB$CONSTRAINT_TYPE in "
                                   "('PRIMARY KEY', 'FOREIGN KEY')")
                        .arg(table));
    }

    // Every row of the passports, their sections, objects, organisations and
    // addresses without keys and stamps, each under its passport's code, sorted;
    // read through one connection.
    QStringList dump() const
    {
        auto c = connect();
        QStringList out;
        {
            db::Transaction t(c.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
            const auto read = [&](const QString& sql) { return ReadRows(c.get(), &t, sql); };
            QStringList tables = passportTables();
            tables << QStringLiteral("ORG") << QStringLiteral("ADDRESS");
            for (const QString& table : tables) {
                // The key and link columns: their values come from generators, so two databases differ there.
                const QStringList keys = read(QStringLiteral(
                    "select distinct trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS rc "
                    "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                    "where rc.RDB$RELATION_NAME = '%1' and rc.RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'FOREIGN KEY')")
                                                 .arg(table));
                QStringList select;
                for (const QString& col : read(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                                              "where RDB$RELATION_NAME = '%1' order by RDB$FIELD_POSITION")
                                                   .arg(table))) {
                    if (keys.contains(col) || col.endsWith(QLatin1String("_INSDT")) || col.endsWith(QLatin1String("_UPDDT")) ||
                        col == QLatin1String("PASSPORT_UUID") || col == QLatin1String("EXPORT_PATH"))
                        continue;
                    select << QStringLiteral("t.\"%1\"").arg(col);
                }
                QString from = QStringLiteral("%1 t").arg(table);
                QString owner = QStringLiteral("''");
                if (table == QLatin1String("ORG")) {
                    from += QStringLiteral(" join PASSPORTS p on p.ORG_ID = t.ORG_ID");
                    owner = QStringLiteral("replace(uuid_to_char(p.PASSPORT_UUID), '-', '')");
                } else if (table == QLatin1String("ADDRESS")) {
                    from += QStringLiteral(" join ORG o on t.ADDRESS_ID in (o.J_ADDRESS_ID, o.F_ADDRESS_ID) "
                                           "join PASSPORTS p on p.ORG_ID = o.ORG_ID");
                    owner = QStringLiteral("replace(uuid_to_char(p.PASSPORT_UUID), '-', '') || "
                                           "iif(t.ADDRESS_ID = o.J_ADDRESS_ID, ' J', ' F')");
                } else if (table == QLatin1String("PASSPORTS")) {
                    owner = QStringLiteral("replace(uuid_to_char(t.PASSPORT_UUID), '-', '')");
                } else {
                    from += QStringLiteral(" join PASSPORTS p on p.PASSPORT_ID = t.PASSPORT_ID");
                    owner = QStringLiteral("replace(uuid_to_char(p.PASSPORT_UUID), '-', '')");
                }
                for (const QString& r : read(QStringLiteral("select %1%2 from %3")
                                                 .arg(owner, select.isEmpty() ? QString() : QStringLiteral(", ") +
                                                                                                select.join(QStringLiteral(", ")),
                                                      from)))
                    out << table + QLatin1Char('|') + r;
            }
            t.commit();
        }
        c->close();
        std::sort(out.begin(), out.end());
        return out;
    }

    QString work;
    QString fileAnswer;
    QList<ui::DialogRequest> fileAsked;
};
