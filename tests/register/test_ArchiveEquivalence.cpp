// Bulk export and import reuse one hidden editor per branch; what each passport
// leaves (its exchange file, its rows) must be what a fresh editor per passport
// leaves. The expected values come from the fixture, never from files the
// program wrote.
#include "ArchiveFixture.h"

#include <QRegularExpression>

#include <iterator>

namespace {

QString dashed(const QString& code)
{
    return code.mid(0, 8) + '-' + code.mid(8, 4) + '-' + code.mid(12, 4) + '-' + code.mid(16, 4) + '-' + code.mid(20);
}

// Every branch, interleaved: a branch met again right after itself and after others.
const int kBranches[] = {1, 1, 2, 3, 2, 4, 5, 6, 7, 7, 1, 3, 3, 4, 2, 5, 5, 6, 6, 7, 1, 4, 4, 2, 2, 3, 7, 5, 6, 1, 3, 7};
constexpr int kCount = int(std::size(kBranches));

QString codeFor(int n)
{
    return QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0')) + QStringLiteral("AB").repeated(15);
}

// Field k of passport n is empty on every third passport, shifted per field: each
// field goes from filled to empty and back along the list.
bool emptyAt(int n, int k)
{
    return (n + k) % 3 == 0;
}

QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The generator ids of added rows and objects, numbered in order of appearance
// instead: they link cells to their POK and TABLE inside one file only.
QByteArray withoutGeneratorIds(const QByteArray& file)
{
    QString text = QString::fromUtf8(file);
    for (const QString& list : {QStringLiteral("ADDIT_POK"), QStringLiteral("TABLE_EX")}) {
        const QRegularExpression block(QStringLiteral("\\n(\\s*)<%1>\\r?\\n(.*?)\\n\\1</%1>").arg(list),
                                       QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = block.match(text);
        QHash<QString, QString> renumbered;
        if (m.hasMatch()) {
            QString inner = m.captured(2);
            const QRegularExpression id(QStringLiteral("<ID>(\\d+)</ID>"));
            QString out;
            qsizetype at = 0;
            for (auto it = id.globalMatch(inner); it.hasNext();) {
                const auto i = it.next();
                const QString number = QString::number(renumbered.size() + 1);
                renumbered.insert(i.captured(1), number);
                out += inner.mid(at, i.capturedStart() - at) + QStringLiteral("<ID>#") + number + QStringLiteral("</ID>");
                at = i.capturedEnd();
            }
            out += inner.mid(at);
            text.replace(m.capturedStart(2), m.capturedLength(2), out);
        }
        // The cells' references.
        const QRegularExpression ref(QStringLiteral("<%1>(\\d+)</%1>").arg(list));
        QString out;
        qsizetype at = 0;
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const auto r = it.next();
            const QString number = r.captured(1) == QLatin1String("0") ? QStringLiteral("0")
                                                                         : QStringLiteral("#") + renumbered.value(r.captured(1), QStringLiteral("?"));
            out += text.mid(at, r.capturedStart() - at) + QStringLiteral("<%1>%2</%1>").arg(list, number);
            at = r.capturedEnd();
        }
        out += text.mid(at);
        text = out;
    }
    return text.toUtf8();
}

class ArchiveEquivalenceTest : public ArchiveFixture {
protected:
    // INN, KPP, OKFS and OKTMO of the organisation of each passport, by code.
    QStringList orgCodes() const
    {
        return rows(QStringLiteral("select replace(uuid_to_char(p.PASSPORT_UUID), '-', '') || ' ' || "
                                   "coalesce(cast(o.INN as varchar(20)), '-') || ' ' || coalesce(cast(o.KPP as varchar(20)), '-') || ' ' || "
                                   "coalesce(cast(o.OKFS_ID as varchar(20)), '-') || ' ' || "
                                   "coalesce(cast(o.OKTMO_ID as varchar(20)), '-') "
                                   "from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID order by 1"));
    }

    void run(const QStringList& statements) const
    {
        auto c = connect();
        for (const QString& sql : statements)
            c->executeImmediate(sql);
        c->close();
    }

    // The card values the fixture gave each passport's organisation, as the
    // file writes them (empty for none).
    struct Card {
        QString name, inn, kpp, okpo, okved, okfs, okato, oktmo, type, kind, opf;
    };

    // kCount passports of kBranches: every card field, both addresses (one of them
    // missing on some), the header, every section value, added rows, land plots
    // and buildings differ from passport to passport.
    QList<int> seed()
    {
        const QStringList okved = rows(QStringLiteral("select ID from TBL_OKVED order by ID"));
        const QStringList forms = rows(QStringLiteral("select ID from TBL_FORM_SOB where ID not in (3, 6, 7) order by ID"));
        const QStringList territories = rows(QStringLiteral("select ID from TBL_OKTMO order by ID"));
        const QStringList legalForms = rows(QStringLiteral("select ID from TBL_LEGAL_FORM order by ID"));
        const QStringList holders = rows(QStringLiteral("select ID from TBL_REG_PASP_HOLDER order by ID"));
        const auto pick = [](const QStringList& list, int i) { return list.isEmpty() ? QString() : list[i % list.size()]; };
        QList<int> ids;
        QStringList sql;
        for (int n = 0; n < kCount; ++n) {
            const int branch = kBranches[n];
            const int org = ++lastOrg, passport = ++lastPassport;
            const QStringList types = rows(QStringLiteral("select ID from TBL_TYPE_ORG where BRANCH_ID = %1 order by ID").arg(branch));
            const QString type = pick(types, n);
            const QStringList kinds =
                type.isEmpty() ? QStringList() : rows(QStringLiteral("select ID from TBL_KIND_ORG where TYPE_ORG_ID = %1 order by ID").arg(type));
            const auto v = [n](int k, const QString& value) { return emptyAt(n, k) || value.isEmpty() ? QStringLiteral("null") : value; };
            Card card;
            card.name = emptyAt(n, 0) ? QString() : QStringLiteral("Учреждение №%1 «Д'Арк» & <Ко> \"%2\"").arg(n + 1).arg(branch);
            card.inn = QString::number(7700000000LL + 1237LL * n);
            card.kpp = QString::number(770100000 + 31 * n);
            card.okpo = QString::number(10000000 + 97 * n);
            card.okved = pick(okved, 3 * n + 1);
            card.okfs = pick(forms, n);
            card.okato = pick(territories, 5 * n + 2);
            card.oktmo = pick(territories, 7 * n + 3);
            card.type = type;
            card.kind = pick(kinds, n);
            card.opf = pick(legalForms, n + 1);
            QString* fields[] = {&card.inn, &card.kpp, &card.okpo, &card.okved, &card.okfs, &card.okato,
                                 &card.oktmo, &card.type, &card.kind, &card.opf};
            for (int k = 0; k < int(std::size(fields)); ++k)
                if (emptyAt(n, k + 1))
                    fields[k]->clear();
            cards.insert(codeFor(n), card);

            QString legal = QStringLiteral("null"), actual = QStringLiteral("null");
            if (n % 4 != 1) {
                legal = QString::number(1000 + 2 * n);
                sql << QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE, "
                                      "ADDRESS_ADDRESS) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                           .arg(legal, v(13, sqlText(QString::number(190000 + n))), v(14, QStringLiteral("46")),
                                v(15, QString::number(4601 + n % 3)), v(16, sqlText(QStringLiteral("Город-%1").arg(n))),
                                v(17, sqlText(QStringLiteral("ул. \"Мира\" & <%1>").arg(n))),
                                v(18, sqlText(QStringLiteral("%1'А").arg(n + 1))),
                                v(19, sqlText(QStringLiteral("юридический адрес %1").arg(n))));
            }
            if (n % 4 != 3) {
                actual = QString::number(1001 + 2 * n);
                sql << QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE, "
                                      "ADDRESS_ADDRESS) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                           .arg(actual, v(14, sqlText(QString::number(180000 + 3 * n))), v(15, QStringLiteral("46")),
                                v(16, QString::number(4602 + n % 2)), v(17, sqlText(QStringLiteral("Село %1").arg(n))),
                                v(18, sqlText(QStringLiteral("пр. Д'Артаньяна %1").arg(n))),
                                v(19, sqlText(QStringLiteral("%1/2").arg(n))),
                                v(20, sqlText(QStringLiteral("фактический адрес %1").arg(n))));
            }
            const auto text = [](const QString& s) { return s.isEmpty() ? QStringLiteral("null") : sqlText(s); };
            const auto number = [](const QString& s) { return s.isEmpty() ? QStringLiteral("null") : s; };
            sql << QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID, "
                                  "OPF_ID, INN, KPP, OKPO_CODE, OKVED_ID, OKFS_ID, OKATO_ID, OKTMO_ID, J_ADDRESS_ID, "
                                  "F_ADDRESS_ID) values (%1, %2, 1, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15)")
                       .arg(QString::number(org), text(card.name), QString::number(branch), number(card.type),
                            number(card.kind), number(card.opf), number(card.inn), number(card.kpp), number(card.okpo))
                       .arg(number(card.okved), number(card.okfs), number(card.okato), number(card.oktmo), legal, actual);
            sql << QStringLiteral("insert into PASSPORTS (PASSPORT_ID, PASSPORT_UUID, ORG_ID, PRESENT_YEAR, PRESENT_DATE, "
                                  "SCHEMA_ID, REG_PASP_HOLDER_ID) values (%1, char_to_uuid('%2'), %3, %4, %5, 1, %6)")
                       .arg(passport)
                       .arg(dashed(codeFor(n)))
                       .arg(org)
                       .arg(2011 + n % 4)
                       .arg(v(11, sqlText(QStringLiteral("%1.%2.%3")
                                              .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                                              .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                                              .arg(2011 + n % 4))),
                            v(12, pick(holders, n)));
            ids << passport;
        }
        run(sql);
        sql.clear();

        // Every section's indicator rows, as a new passport's first opening makes them.
        for (int id : ids) {
            TPassportEditFrame editor;
            editor.Open(id);
        }
        QStringList idList;
        for (int id : ids)
            idList << QString::number(id);
        const QString in = idList.join(QLatin1Char(','));

        // Land plots and buildings: none, one or two, named apart.
        for (int n = 0; n < kCount; ++n) {
            const int id = ids[n];
            for (int k = 0; k < n % 3; ++k)
                sql << QStringLiteral("insert into LANDS (PASSPORT_ID, LAND_NAME, ORDR) values (%1, %2, %3)")
                           .arg(id)
                           .arg(sqlText(QStringLiteral("Участок \"%1-%2\" <&>").arg(n).arg(k)))
                           .arg(k + 1);
            for (int k = 0; k < (n + 1) % 3; ++k)
                sql << QStringLiteral("insert into BUILDINGS (PASSPORT_ID, BUILDING_NAME, ORDR) values (%1, %2, %3)")
                           .arg(id)
                           .arg(sqlText(QStringLiteral("Корпус %1 'к%2'").arg(n).arg(k)))
                           .arg(k + 1);
        }
        run(sql);
        sql.clear();
        for (const auto& [table, owner, ownerKey] :
             {std::tuple{QStringLiteral("S7"), QStringLiteral("LANDS"), QStringLiteral("LAND_ID")},
              std::tuple{QStringLiteral("S8"), QStringLiteral("BUILDINGS"), QStringLiteral("BUILDING_ID")}})
            sql << QStringLiteral("insert into %1 (PASSPORT_ID, %3, POK_NAME, NUM_ROW, FIXED, ORDR, POK_VERSION, "
                                  "TABLE_VERSION) select o.PASSPORT_ID, o.%3, p.NAME, p.STR_NUM, p.TITLE, "
                                  "p.\"ORDER\", p.\"VERSION\", p.TABLE_VER from %2 o "
                                  "cross join TBL_POK p join TBL_RAZDEL_TABLES t on t.TABLE_VERSION = p.TABLE_VER "
                                  "join TBL_RAZDEL r on r.RAZDEL_VER = t.RAZDEL_VER "
                                  "where r.NAME_SYS = '%1' and o.PASSPORT_ID in (%4)")
                       .arg(table, owner, ownerKey, in);
        // Added rows: none, one or two of section 2 and one of section 6 on some.
        for (int n = 0; n < kCount; ++n) {
            for (int k = 0; k < (n + 2) % 3; ++k)
                sql << QStringLiteral("insert into S2 (PASSPORT_ID, POK_NAME, NUM_ROW, FIXED, ORDR, POK_VERSION, "
                                      "TABLE_VERSION) select %1, %2, null, 0, max(ORDR) + 1, 7720, max(TABLE_VERSION) "
                                      "from S2 where PASSPORT_ID = %1")
                           .arg(ids[n])
                           .arg(sqlText(QStringLiteral("Отделение «%1.%2» & <Ко>").arg(n).arg(k)));
            if (n % 4 == 2)
                sql << QStringLiteral("insert into S6 (PASSPORT_ID, POK_NAME, FIXED, ORDR, POK_VERSION, TABLE_VERSION) "
                                      "select %1, %2, 0, max(ORDR) + 1, 11062, max(TABLE_VERSION) from S6 "
                                      "where PASSPORT_ID = %1")
                           .arg(ids[n])
                           .arg(sqlText(QStringLiteral("Услуга \"прокат %1\"").arg(n)));
        }
        run(sql);
        sql.clear();
        // Every value column: numbers, and the texts of the value lists; empty on
        // some rows of each passport, other rows on the next.
        for (const QString& table : passportTables()) {
            if (table == QLatin1String("PASSPORTS"))
                continue;
            const QStringList numeric = rows(QStringLiteral(
                "select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                "rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = '%1' and f.RDB$FIELD_TYPE in (7, 8, 16) and "
                "f.RDB$FIELD_SCALE < 0 order by rf.RDB$FIELD_POSITION")
                                                 .arg(table));
            for (int i = 0; i < numeric.size(); ++i)
                sql << QStringLiteral("update %1 set %2 = iif(mod(POK_VERSION + PASSPORT_ID + %3, 4) = 0, null, "
                                      "mod(POK_VERSION * 7 + PASSPORT_ID * 13 + %3 * 5, 991) + 0.5) where PASSPORT_ID in (%4)")
                           .arg(table, numeric[i])
                           .arg(i)
                           .arg(in);
            if (!rows(QStringLiteral("select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' and "
                                     "RDB$FIELD_NAME = 'POK_VAL'")
                          .arg(table))
                     .isEmpty())
                sql << QStringLiteral("update %1 set POK_VAL = iif(mod(POK_VERSION + PASSPORT_ID, 4) = 0, null, "
                                      "cast(mod(POK_VERSION + PASSPORT_ID * 3, 2) as varchar(10))) where PASSPORT_ID in (%2)")
                           .arg(table, in);
        }
        run(sql);
        return ids;
    }

    // Closes the program's connection and puts a copy of source in place of the
    // database, then opens the main window on it again.
    void useCopyOf(const QString& source, const QString& name)
    {
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
        dbPath = dir.file(name);
        QFile::remove(dbPath);
        ASSERT_TRUE(QFile::copy(source, dbPath));
        QFile(dbPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        DbFile = dbPath;
        data = std::make_unique<TData>();
        data->DataModuleCreate();
        openMain();
        decideCompleteness();
    }
    void closeDatabase()
    {
        SetAppMainForm(nullptr);
        main.reset();
        data.reset();
        Data = nullptr;
    }
    // The exchange files of an archive, generator ids renumbered.
    QMap<QString, QByteArray> comparable(const QMap<QString, QByteArray>& files)
    {
        QMap<QString, QByteArray> out;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            out.insert(it.key(), withoutGeneratorIds(it.value()));
        return out;
    }
    static void expectSameRows(const QStringList& actual, const QStringList& expected, const char* what)
    {
        QStringList missing, extra;
        for (const QString& r : expected)
            if (!actual.contains(r))
                missing << r;
        for (const QString& r : actual)
            if (!expected.contains(r))
                extra << r;
        EXPECT_EQ(actual.size(), expected.size()) << what;
        EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
            << what << ": expected but missing:\n  " << missing.mid(0, 15).join(QStringLiteral("\n  ")).toStdString()
            << "\nfound instead:\n  " << extra.mid(0, 15).join(QStringLiteral("\n  ")).toStdString();
    }

    QMap<QString, Card> cards;
};

// Two organisations of one branch with their own codes: the second's are not
// the first's after a pooled export, nor after the import of that archive. The
// first has no KPP and a form of ownership without an owner.
TEST_F(ArchiveEquivalenceTest, TwoOrganisationsOfOneBranchKeepTheirCodes)
{
    const QString first = QStringLiteral("11111111111111111111111111111111");
    const QString second = QStringLiteral("22222222222222222222222222222222");
    const int a = headerPassport(1, dashed(first), QStringLiteral("Первая"));
    const int b = headerPassport(1, dashed(second), QStringLiteral("Вторая"));
    exec(QStringLiteral("update ORG set INN = 7701234567, KPP = null, OKFS_ID = 3, OKTMO_ID = null "
                        "where ORG_ID = (select ORG_ID from PASSPORTS where PASSPORT_ID = %1)")
             .arg(a));
    exec(QStringLiteral("update ORG set INN = 500100732259, KPP = 502401001, OKFS_ID = 14, OKTMO_ID = 45301000 "
                        "where ORG_ID = (select ORG_ID from PASSPORTS where PASSPORT_ID = %1)")
             .arg(b));
    const QStringList expected = {first + QStringLiteral(" 7701234567 - 3 -"),
                                  second + QStringLiteral(" 500100732259 502401001 14 45301000")};
    ASSERT_EQ(orgCodes(), expected);

    openMain();
    decideCompleteness();
    markAll();
    exportMarked(dir.file(QStringLiteral("two.z")));
    EXPECT_EQ(orgCodes(), expected) << "after the export";
    const QMap<QString, QByteArray> files = filesOf(dir.file(QStringLiteral("two.z")));
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files.value(second).contains("<VAL>500100732259"));
    EXPECT_TRUE(files.value(second).contains("<VAL>502401001</VAL>"));
    EXPECT_TRUE(files.value(second).contains("<VAL>45301000</VAL>"));
    EXPECT_FALSE(files.value(second).contains("<VAL>7701234567"));

    freshDatabase();
    asked.clear();
    importArchive(dir.file(QStringLiteral("two.z")));
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    EXPECT_EQ(orgCodes(), expected) << "after the import";
}

// The pooled run over many passports (one editor per branch, each passport in
// one transaction) against each passport alone through a fresh editor: the same
// exchange files and the same rows, for the export and for the import into an
// empty database and into one holding some of them.
TEST_F(ArchiveEquivalenceTest, PooledExportAndImportEqualFreshEditorPerPassport)
{
    const QList<int> ids = seed();
    closeDatabase();
    const QString seeded = dir.file(QStringLiteral("seeded.fdb"));
    ASSERT_TRUE(QFile::copy(dbPath, seeded));

    // Each alone through a fresh editor of its own, as the plain path does it:
    // opened, written, saved and freed (its transactions commit as it goes).
    useCopyOf(seeded, QStringLiteral("lone.fdb"));
    QMap<QString, QByteArray> lone;
    for (int n = 0; n < kCount; ++n) {
        {
            auto editor = CreateForm<TPassportEditForm>();
            editor->SetId(ids[n]);
            editor->ExportActionExecute();
            editor->Save();
        }
        const QString folder = work + QLatin1Char('/') + codeFor(n);
        lone.insert(codeFor(n), testing_support::readFile(folder + QStringLiteral("/Passport.xml")));
        ASSERT_FALSE(lone.value(codeFor(n)).isEmpty()) << n;
        QDir(folder).removeRecursively();
    }
    // The list's export stamps what it put into its archive.
    run({QStringLiteral("update PASSPORTS set IS_EXPORT = 1")});
    const QStringList loneRows = dump();

    useCopyOf(seeded, QStringLiteral("pooled.fdb"));
    markAll();
    exportMarked(dir.file(QStringLiteral("all.z")));
    const QMap<QString, QByteArray> pooled = filesOf(dir.file(QStringLiteral("all.z")));
    ASSERT_EQ(pooled.keys(), lone.keys());
    const QMap<QString, QByteArray> loneFiles = comparable(lone), pooledFiles = comparable(pooled);
    for (const QString& code : lone.keys())
        EXPECT_TRUE(pooledFiles.value(code) == loneFiles.value(code)) << "exchange file of " << code.toStdString();
    expectSameRows(dump(), loneRows, "rows after the export");

    // The files carry the fixture's card, each its own.
    for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
        const QByteArray file = pooled.value(it.key());
        for (const QString& value : {it->inn, it->kpp, it->okpo, it->oktmo}) {
            if (!value.isEmpty())
                EXPECT_TRUE(file.contains(QStringLiteral("<VAL>%1").arg(value).toUtf8())) // INN: with its mask's blanks
                    << it.key().toStdString() << " lacks " << value.toStdString();
        }
    }
    for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
        const QString code = it.key();
        QStringList columns;
        for (const char* c : {"ORG_NAME", "INN", "KPP", "OKPO_CODE", "OKVED_ID", "OKFS_ID", "OKATO_ID", "OKTMO_ID",
                              "TYPE_ORG_ID", "KIND_ORG_ID", "OPF_ID"})
            columns << QStringLiteral("coalesce(cast(o.%1 as varchar(255)), '')").arg(QLatin1String(c));
        const QStringList org = rows(QStringLiteral("select %1 from PASSPORTS p join ORG o on o.ORG_ID = p.ORG_ID "
                                                    "where replace(uuid_to_char(p.PASSPORT_UUID), '-', '') = '%2'")
                                         .arg(columns.join(QStringLiteral(", ")), code));
        const QString expected = QStringList{it->name, it->inn, it->kpp, it->okpo, it->okved, it->okfs, it->okato,
                                             it->oktmo, it->type, it->kind, it->opf}
                                     .join(QLatin1Char('|'));
        EXPECT_EQ(org.value(0), expected) << code.toStdString();
    }

    // Each file alone into an empty database, through an import of its own.
    const QString extracted = dir.file(QStringLiteral("x_all"));
    useCopyOf(testing_support::copyTemplateDatabase(dir.path(), QStringLiteral("empty.fdb")), QStringLiteral("i_lone.fdb"));
    for (const QString& code : lone.keys()) {
        TPassportImport import;
        EXPECT_TRUE(import.ImportPassport(extracted + QLatin1Char('/') + code + QStringLiteral("/Passport.xml")))
            << code.toStdString() << ": " << import.Failures.join(QLatin1Char(' ')).toStdString();
    }
    const QStringList importedAlone = dump();
    ASSERT_FALSE(importedAlone.isEmpty());

    useCopyOf(dir.file(QStringLiteral("empty.fdb")), QStringLiteral("i_pooled.fdb"));
    asked.clear();
    importArchive(dir.file(QStringLiteral("all.z")));
    expectSameRows(dump(), importedAlone, "rows after the import into an empty database");

    // Some of the passports are there already: they are skipped, the others go in.
    useCopyOf(dir.file(QStringLiteral("empty.fdb")), QStringLiteral("i_some.fdb"));
    QList<QPair<QString, QByteArray>> some;
    for (int n = 0; n < kCount; n += 3)
        some << qMakePair(codeFor(n) + QStringLiteral("/Passport.xml"), pooled.value(codeFor(n)));
    importArchive(packFiles(QStringLiteral("some"), some));
    ASSERT_EQ(count(QStringLiteral("select count(*) from PASSPORTS")), int(some.size()));
    asked.clear();
    importArchive(dir.file(QStringLiteral("all.z")));
    EXPECT_EQ(messagesWith(ui::MsgIcon::Warning).size() >= (kCount + 2) / 3, true);
    expectSameRows(dump(), importedAlone, "rows after the import into a database holding some");
}

} // namespace
