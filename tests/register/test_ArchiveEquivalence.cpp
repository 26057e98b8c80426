// Bulk export and import reuse one hidden editor per branch; what each passport
// leaves (its exchange file, its rows) must be what a fresh editor per passport
// leaves. The expected values come from the fixture, never from files the
// program wrote.
#include "ArchiveFixture.h"

#include "organisations/OrgExchangeXml.h"
#include "passport/PassportEditorPool.h"

#include <QRegularExpression>

#include <iterator>

namespace {

QString dashed(const QString& code)
{
    return code.mid(0, 8) + '-' + code.mid(8, 4) + '-' + code.mid(12, 4) + '-' + code.mid(16, 4) + '-' + code.mid(20);
}

// The pooled runs: each is one export (one archive) and one import with a pool
// of its own, every branch twice in it, met again right after itself and after
// others; the branches take turns at the front from run to run.
constexpr int kRuns = 3;
constexpr int kPerRun = 14;
constexpr int kCount = kRuns * kPerRun;

int branchAt(int n)
{
    static const int pattern[kPerRun] = {0, 0, 1, 2, 1, 3, 4, 5, 6, 6, 2, 3, 4, 5};
    return 1 + (pattern[n % kPerRun] + 3 * (n / kPerRun)) % 7;
}

// Whether passport n is the first of its branch in its run (its pool's editor is new).
bool firstInRun(int n)
{
    for (int m = n - n % kPerRun; m < n; ++m)
        if (branchAt(m) == branchAt(n))
            return false;
    return true;
}

// The values of one field along the passports: every value of the list comes.
// The values that switch a rule on (rules; all values when none are named and
// the list is short enough) come both on a passport that is the first of its
// branch in its run and on one that follows another of its branch.
QStringList drawn(const QStringList& values, const QStringList& rules = {})
{
    const QStringList lead = rules.isEmpty() ? values : rules;
    QStringList rest;
    for (const QString& v : values)
        if (!lead.contains(v))
            rest << v;
    const QStringList first = lead + rest;
    // What the first passports leave out comes first on the later ones.
    int firsts = 0;
    for (int n = 0; n < kCount; ++n)
        firsts += firstInRun(n) ? 1 : 0;
    const QStringList later = first.mid(firsts) + lead + rest;
    QStringList out;
    int f = 0, l = 0;
    for (int n = 0; n < kCount; ++n)
        out << (firstInRun(n) ? first[f++ % first.size()] : later[l++ % later.size()]);
    return out;
}

QString codeFor(int n)
{
    return QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0')) + QStringLiteral("AB").repeated(15);
}

// Field k of passport n is empty on every third passport, shifted per field: each
// field goes from filled to empty and back along the list (k < 0: never).
bool emptyAt(int n, int k)
{
    return k >= 0 && (n + k) % 3 == 0;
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

    // kCount passports in kRuns runs: every card field, both addresses (one of
    // them missing on some), the header, every section value, added rows, land
    // plots and buildings differ from passport to passport. Every coded field of
    // the card and every dictionary value of the header and addresses is drawn
    // from its whole dictionary and empty on some; the values that switch a rule
    // of the card on (each form of ownership, an owner given to a form that has
    // none, every level of territory as owner and as place) come both first in
    // their branch and after another passport of it.
    QList<int> seed()
    {
        // A dictionary's ids and none.
        const auto dictionary = [this](const QString& table) {
            return QStringList{QString()} + rows(QStringLiteral("select ID from %1 order by ID").arg(table));
        };
        // One territory of each level: the city and the region, the city's groups
        // and districts, the region's districts with and without settlements, a
        // settlement, a city district, one joined to the city from 2012 on, and
        // another subject.
        QStringList levels{QString()}, levelKeys;
        for (const QString& r : rows(QStringLiteral(
                 "select o.ID, coalesce(o.OWNER, 0), coalesce(p.OWNER, 0), iif(o.NAME starting with '*', 1, 0), "
                 "(select count(*) from TBL_OKTMO c where c.OWNER = o.ID), "
                 "(select count(*) from TBL_TER_VRG_OWN t where t.ID = o.ID), "
                 "iif(o.NAME starting with 'городской округ', 1, 0) "
                 "from TBL_OKTMO o left join TBL_OKTMO p on p.ID = o.OWNER order by o.ID"))) {
            const QStringList c = r.split(QLatin1Char('|'));
            const QString key = c[0] == QLatin1String("45") || c[0] == QLatin1String("46")
                                    ? c[0]
                                    : QStringList{c[1] == QLatin1String("0") ? QStringLiteral("top") : QString(),
                                                  c[1] == QLatin1String("45") || c[2] == QLatin1String("45") ? QStringLiteral("city") : QString(),
                                                  c[1] == QLatin1String("46") ? QStringLiteral("region") : QString(), c[3],
                                                  c[4] == QLatin1String("0") ? QStringLiteral("leaf") : QStringLiteral("parent"),
                                                  c[5], c[6]}
                                          .join(QLatin1Char(','));
            if (!levelKeys.contains(key)) {
                levelKeys << key;
                levels << c[0];
            }
        }
        const QStringList territories = dictionary(QStringLiteral("TBL_OKTMO"));
        const QStringList forms = drawn(dictionary(QStringLiteral("TBL_FORM_SOB")));
        QStringList owners = drawn(territories, levels);
        // The place of location goes its own way through the same territories.
        QStringList places = drawn(territories, levels);
        std::rotate(places.begin(), places.begin() + 5, places.end());
        const QStringList okved = drawn(dictionary(QStringLiteral("TBL_OKVED")));
        const QStringList legalForms = drawn(dictionary(QStringLiteral("TBL_LEGAL_FORM")));
        // An OKPO code without an entry names nothing.
        const QStringList okpo = drawn(dictionary(QStringLiteral("TBL_OKPO")) << QStringLiteral("87654321"));
        const QStringList holders = drawn(dictionary(QStringLiteral("TBL_REG_PASP_HOLDER")));
        const QStringList regions = drawn(dictionary(QStringLiteral("TBL_REG_RF")));
        const QStringList districts = drawn(dictionary(QStringLiteral("TBL_MUN_AREA")));
        // Kinds of any type; every other passport's type is its kind's, the others
        // any type, of the branch or not.
        const QStringList kinds = drawn(dictionary(QStringLiteral("TBL_KIND_ORG")));
        const QStringList types = drawn(dictionary(QStringLiteral("TBL_TYPE_ORG")));
        QHash<QString, QString> typeOfKind;
        for (const QString& r : rows(QStringLiteral("select ID, TYPE_ORG_ID from TBL_KIND_ORG")))
            typeOfKind.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
        QList<int> ids;
        QStringList sql;
        for (int n = 0; n < kCount; ++n) {
            const int branch = branchAt(n);
            const int org = ++lastOrg, passport = ++lastPassport;
            const auto v = [n](int k, const QString& value) { return emptyAt(n, k) || value.isEmpty() ? QStringLiteral("null") : value; };
            Card card;
            card.name = emptyAt(n, 0) ? QString() : QStringLiteral("Учреждение №%1 «Д'Арк» & <Ко> \"%2\"").arg(n + 1).arg(branch);
            card.inn = emptyAt(n, 1) ? QString() : QString::number(7700000000LL + 1237LL * n);
            card.kpp = emptyAt(n, 2) ? QString() : QString::number(770100000 + 31 * n);
            card.okpo = okpo[n];
            card.okved = okved[n];
            card.okfs = forms[n];
            card.okato = places[n];
            card.oktmo = owners[n];
            // A form without an owner always comes with one: the rule has it to empty.
            const bool ownerless = card.okfs == QLatin1String("3") || card.okfs == QLatin1String("6") || card.okfs == QLatin1String("7");
            if (ownerless && card.oktmo.isEmpty())
                card.oktmo = QStringLiteral("45");
            card.kind = kinds[n];
            card.type = n % 2 == 0 && !card.kind.isEmpty() ? typeOfKind.value(card.kind) : types[n];
            card.opf = legalForms[n];
            cards.insert(codeFor(n), card);

            QString legal = QStringLiteral("null"), actual = QStringLiteral("null");
            if (n % 4 != 1) {
                legal = QString::number(1000 + 2 * n);
                sql << QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE, "
                                      "ADDRESS_ADDRESS) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                           .arg(legal, v(13, sqlText(QString::number(190000 + n))), v(-1, regions[n]),
                                v(-1, districts[n]), v(16, sqlText(QStringLiteral("Город-%1").arg(n))),
                                v(17, sqlText(QStringLiteral("ул. \"Мира\" & <%1>").arg(n))),
                                v(18, sqlText(QStringLiteral("%1'А").arg(n + 1))),
                                v(19, sqlText(QStringLiteral("юридический адрес %1").arg(n))));
            }
            if (n % 4 != 3) {
                actual = QString::number(1001 + 2 * n);
                sql << QStringLiteral("insert into ADDRESS (ADDRESS_ID, ZIP, REGION, SUBREGION, TOWN, STREET, HOUSE, "
                                      "ADDRESS_ADDRESS) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                           .arg(actual, v(14, sqlText(QString::number(180000 + 3 * n))),
                                v(-1, regions[(n + 7) % kCount]), v(-1, districts[(n + 3) % kCount]),
                                v(17, sqlText(QStringLiteral("Село %1").arg(n))),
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
                            v(-1, holders[n]));
            ids << passport;
        }
        run(sql);
        sql.clear();

        // Every section's indicator rows, as a new passport's first opening makes
        // them (in one hidden editor per branch, as the import makes them).
        {
            TPassportEditorPool editors;
            for (int id : ids)
                editors.Release(editors.Open(id));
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

    // Only these passports of the list marked.
    void markOnly(const QList<int>& ids)
    {
        db::Dataset* d = list->PassportMemTable;
        for (d->first(); !d->eof(); d->next()) {
            d->edit();
            d->field(QStringLiteral("IS_CHECK")).setAsInteger(ids.contains(int(d->field(QStringLiteral("PASSPORT_ID")).asInteger())) ? 1 : 0);
            d->post();
        }
    }

    // The title section records its own checks' answer and text by passport
    // into *checks and lets the passport pass; section 2 passes.
    class RecordingTitle : public TS0Frame {
    public:
        RecordingTitle(QWidget* page, QMap<int, QString>* checks) : TS0Frame(page), checks_(checks) {}
        bool IsValid() override
        {
            QString text;
            TS0Frame::GetCheckMessages(text);
            checks_->insert(GetId(), (TS0Frame::IsValid() ? QStringLiteral("valid\n") : QStringLiteral("invalid\n")) + text);
            return true;
        }

    private:
        QMap<int, QString>* checks_;
    };
    static std::function<TBaseFrame*(const QString&, QWidget*)> recordingChecks(QMap<int, QString>* checks)
    {
        return [checks](const QString& cls, QWidget* page) -> TBaseFrame* {
            if (cls == QLatin1String("TS0Frame"))
                return new RecordingTitle(page, checks);
            if (cls == QLatin1String("TS2Frame"))
                return new CheckedFrame<TS2Frame>(page, nullptr);
            return TPassportEditFrame::CreateDefaultFrame(cls, page);
        };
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

// Forms of ownership 3, 6 and 7 have no owner: the card empties it as it shows
// the passport. A pooled editor that showed another passport of the branch
// before does the same: pairs of one branch in run order, alone and with
// another branch's passport between them, through the export and the import,
// give the files and rows of a fresh editor per passport.
TEST_F(ArchiveEquivalenceTest, OwnerOfAFormWithoutOwnerIsEmptiedAfterAnotherPassportOfTheBranch)
{
    struct Org {
        int branch, form;
        qlonglong owner;
    };
    const QList<Org> orgs = {
        {1, 2, 45},       {1, 3, 45},                                   // a pair alone
        {2, 7, 46603000}, {2, 6, 46603000},                             //
        {3, 2, 45},       {5, 4, 45},       {3, 3, 45},                 // another branch between
        {4, 7, 46603151}, {6, 2, 46704000}, {4, 6, 46603151},
    };
    const auto ownerKept = [](const Org& o) { return o.form != 3 && o.form != 6 && o.form != 7; };
    QStringList expected; // code, form and owner of each organisation, as orgCodes gives them
    QList<int> ids;
    for (int n = 0; n < orgs.size(); ++n) {
        ids << headerPassport(orgs[n].branch, dashed(codeFor(n)), QStringLiteral("Организация %1").arg(n));
        exec(QStringLiteral("update ORG set OKFS_ID = %1, OKTMO_ID = %2 where ORG_ID = "
                            "(select ORG_ID from PASSPORTS where PASSPORT_ID = %3)")
                 .arg(orgs[n].form)
                 .arg(orgs[n].owner)
                 .arg(ids.last()));
        expected << codeFor(n) + QStringLiteral(" 7701234567 770101001 %1 %2")
                                     .arg(orgs[n].form)
                                     .arg(ownerKept(orgs[n]) ? QString::number(orgs[n].owner) : QStringLiteral("-"));
    }
    closeDatabase();
    const QString seeded = dir.file(QStringLiteral("owners.fdb"));
    ASSERT_TRUE(QFile::copy(dbPath, seeded));

    // Export: each passport through a fresh editor of its own, then all through the pool.
    useCopyOf(seeded, QStringLiteral("lone.fdb"));
    QMap<QString, QByteArray> lone;
    for (int n = 0; n < orgs.size(); ++n) {
        {
            auto editor = CreateForm<TPassportEditForm>();
            editor->SetId(ids[n]);
            editor->ExportActionExecute();
            editor->Save();
        }
        const QString folder = work + QLatin1Char('/') + codeFor(n);
        lone.insert(codeFor(n), testing_support::readFile(folder + QStringLiteral("/Passport.xml")));
        QDir(folder).removeRecursively();
    }
    run({QStringLiteral("update PASSPORTS set IS_EXPORT = 1")});
    EXPECT_EQ(orgCodes(), expected) << "after each passport's export through a fresh editor";
    const QStringList loneRows = dump();

    useCopyOf(seeded, QStringLiteral("pooled.fdb"));
    markAll();
    exportMarked(dir.file(QStringLiteral("owners.z")));
    const QMap<QString, QByteArray> pooled = filesOf(dir.file(QStringLiteral("owners.z")));
    ASSERT_EQ(pooled.keys(), lone.keys());
    for (const QString& code : lone.keys())
        EXPECT_TRUE(pooled.value(code) == lone.value(code)) << "exchange file of " << code.toStdString();
    EXPECT_EQ(orgCodes(), expected) << "after the pooled export";
    expectSameRows(dump(), loneRows, "rows after the export");

    // Import: files that carry the owner with such a form (another installation's)
    // and the organisation's type and kind in section 1 (the card takes them and
    // stores its row), each into an empty database through an import of its own,
    // then all as one archive.
    QList<QPair<QString, QByteArray>> files;
    for (int n = 0; n < orgs.size(); ++n) {
        const QList<int> attr = OrgAttrVersions(orgs[n].branch);
        const QString type = QString::number(orgs[n].branch * 10000 + 100);
        QByteArray file = exchangeFile(rootOf(codeFor(n), QStringLiteral("01.03.2013"), QString::number(orgs[n].branch)),
                                       {{attr[0], QStringLiteral("Организация %1").arg(n)},
                                        {attr[2], QStringLiteral("7701234567")},
                                        {attr[3], QStringLiteral("770101001")},
                                        {attr[17], QString::number(orgs[n].form)},
                                        {attr[19], QString::number(orgs[n].owner)}});
        file.replace("<POK_VAL/>", QStringLiteral("<POK_VAL><CELL><VAL>%1</VAL><CELL_VERSION>7394</CELL_VERSION><TYPE>5</TYPE>"
                                                  "<SPRAV_CODE>17</SPRAV_CODE><ADDIT_POK>0</ADDIT_POK><TABLE_EX>0</TABLE_EX>"
                                                  "</CELL></POK_VAL>")
                                       .arg(type)
                                       .toUtf8());
        files << qMakePair(codeFor(n) + QStringLiteral("/Passport.xml"), file);
    }
    const QString archive = packFiles(QStringLiteral("owners_in"), files);
    useCopyOf(testing_support::copyTemplateDatabase(dir.path(), QStringLiteral("empty.fdb")), QStringLiteral("i_lone.fdb"));
    for (const auto& [path, bytes] : files) {
        const QString file = dir.file(QStringLiteral("lone_in/") + path);
        testing_support::writeFile(file, bytes);
        TPassportImport import;
        EXPECT_TRUE(import.ImportPassport(file)) << path.toStdString() << ": "
                                                  << import.Failures.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(orgCodes(), expected) << "after each file's import through a fresh editor";
    const QStringList importedAlone = dump();

    useCopyOf(dir.file(QStringLiteral("empty.fdb")), QStringLiteral("i_pooled.fdb"));
    asked.clear();
    importArchive(archive);
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    EXPECT_EQ(orgCodes(), expected) << "after the pooled import";
    expectSameRows(dump(), importedAlone, "rows after the import");
}

// The pooled runs over many passports (one editor per branch, each passport in
// one transaction) against each passport alone through a fresh editor: the same
// exchange files, the same checks of the title section and the same rows, for
// the export and for the import into an empty database and into one holding
// some of them.
TEST_F(ArchiveEquivalenceTest, PooledExportAndImportEqualFreshEditorPerPassport)
{
    const QList<int> ids = seed();
    closeDatabase();
    const QString seeded = dir.file(QStringLiteral("seeded.fdb"));
    ASSERT_TRUE(QFile::copy(dbPath, seeded));

    // Each alone through a fresh editor of its own, as the plain path does it:
    // checked, opened, written, saved and freed (its transactions commit as it goes).
    useCopyOf(seeded, QStringLiteral("lone.fdb"));
    QMap<QString, QByteArray> lone;
    QMap<int, QString> loneChecks;
    for (int n = 0; n < kCount; ++n) {
        {
            auto editor = CreateForm<TPassportEditForm>();
            editor->PassportEditFrame->CreateFrame = recordingChecks(&loneChecks);
            editor->SetId(ids[n]);
            editor->PassportEditFrame->IsValid();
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
    // The owner of a form without one is emptied; any other stays as given.
    for (auto it = cards.begin(); it != cards.end(); ++it)
        if (it->okfs == QLatin1String("3") || it->okfs == QLatin1String("6") || it->okfs == QLatin1String("7"))
            it->oktmo.clear();

    useCopyOf(seeded, QStringLiteral("pooled.fdb"));
    QMap<int, QString> pooledChecks;
    list->CreatePassportEditor = [this, &pooledChecks] {
        auto form = CreateForm<TPassportEditForm>();
        form->PassportEditFrame->CreateFrame = recordingChecks(&pooledChecks);
        return form;
    };
    QMap<QString, QByteArray> pooled;
    QStringList archives;
    for (int r = 0; r < kRuns; ++r) {
        markOnly(ids.mid(r * kPerRun, kPerRun));
        archives << dir.file(QStringLiteral("run%1.z").arg(r));
        exportMarked(archives.last());
        pooled.insert(filesOf(archives.last()));
    }
    ASSERT_EQ(pooled.keys(), lone.keys());
    const QMap<QString, QByteArray> loneFiles = comparable(lone), pooledFiles = comparable(pooled);
    for (const QString& code : lone.keys())
        EXPECT_TRUE(pooledFiles.value(code) == loneFiles.value(code)) << "exchange file of " << code.toStdString();
    expectSameRows(dump(), loneRows, "rows after the export");
    for (int id : ids)
        EXPECT_EQ(pooledChecks.value(id), loneChecks.value(id)) << "checks of passport " << id;

    // The files carry the fixture's card, each its own.
    for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
        const QByteArray file = pooled.value(it.key());
        if (!it->inn.isEmpty()) // with its mask's blanks
            EXPECT_TRUE(file.contains(QStringLiteral("<VAL>%1").arg(it->inn).toUtf8())) << it.key().toStdString();
        for (const QString& value : {it->kpp, it->oktmo, it->okfs, it->okato})
            if (!value.isEmpty())
                EXPECT_TRUE(file.contains(QStringLiteral("<VAL>%1</VAL>").arg(value).toUtf8()))
                    << it.key().toStdString() << " lacks " << value.toStdString();
        if (!it->okpo.isEmpty()) // with leading zeros
            EXPECT_TRUE(file.contains(QStringLiteral("%1</VAL>").arg(it->okpo).toUtf8())) << it.key().toStdString();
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

    // Files that still carry the owner of a form without one, as another
    // installation may write them: the import empties it as the export does.
    QList<QPair<QString, QByteArray>> all;
    QMap<QString, QByteArray> files = pooled;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const Card& card = cards.value(it.key());
        const int branch = branchAt(it.key().left(2).toInt() - 1);
        if (card.oktmo.isEmpty() && (card.okfs == QLatin1String("3") || card.okfs == QLatin1String("6") ||
                                     card.okfs == QLatin1String("7"))) {
            const QRegularExpression empty(QStringLiteral("<VAL(?:/>|></VAL>)(\\s*<VERSION>%1</VERSION>)")
                                               .arg(OrgAttrVersions(branch).value(19)));
            QString text = QString::fromUtf8(it.value());
            ASSERT_TRUE(text.contains(empty)) << it.key().toStdString();
            text.replace(empty, QStringLiteral("<VAL>46603000</VAL>\\1"));
            it.value() = text.toUtf8();
        }
        all << qMakePair(it.key() + QStringLiteral("/Passport.xml"), it.value());
    }
    QStringList runArchives;
    for (int r = 0; r < kRuns; ++r)
        runArchives << packFiles(QStringLiteral("in%1").arg(r), all.mid(r * kPerRun, kPerRun));

    // Each file alone into an empty database, through an import of its own.
    useCopyOf(testing_support::copyTemplateDatabase(dir.path(), QStringLiteral("empty.fdb")), QStringLiteral("i_lone.fdb"));
    for (const auto& [path, bytes] : all) {
        const QString file = dir.file(QStringLiteral("in_lone/") + path);
        testing_support::writeFile(file, bytes);
        TPassportImport import;
        EXPECT_TRUE(import.ImportPassport(file)) << path.toStdString() << ": "
                                                  << import.Failures.join(QLatin1Char(' ')).toStdString();
    }
    const QStringList importedAlone = dump();
    ASSERT_FALSE(importedAlone.isEmpty());
    useCopyOf(dir.file(QStringLiteral("empty.fdb")), QStringLiteral("i_pooled.fdb"));
    asked.clear();
    for (const QString& archive : runArchives)
        importArchive(archive);
    expectSameRows(dump(), importedAlone, "rows after the import into an empty database");

    // Some of the passports are there already: they are skipped, the others go in.
    useCopyOf(dir.file(QStringLiteral("empty.fdb")), QStringLiteral("i_some.fdb"));
    QList<QPair<QString, QByteArray>> some;
    for (int n = 0; n < kCount; n += 3)
        some << all[n];
    importArchive(packFiles(QStringLiteral("some"), some));
    ASSERT_EQ(count(QStringLiteral("select count(*) from PASSPORTS")), int(some.size()));
    asked.clear();
    for (const QString& archive : runArchives)
        importArchive(archive);
    EXPECT_EQ(messagesWith(ui::MsgIcon::Warning).size() >= (kCount + 2) / 3, true);
    expectSameRows(dump(), importedAlone, "rows after the import into a database holding some");
}

} // namespace
