// Passports of several branches with every section filled travel through an
// exchange archive into a fresh database: every header column is the same there,
// and the exchange files written again from the imported passports are the same
// bytes as the ones that travelled.
#include "ArchiveFixture.h"

namespace {

const QString kCodes[] = {QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0"),
                          QStringLiteral("1234567890ABCDEF1234567890ABCDEF"),
                          QStringLiteral("FEDCBA0987654321FEDCBA0987654321")};
const int kBranches[] = {1, 2, 7};

QString dashed(const QString& code)
{
    return code.mid(0, 8) + '-' + code.mid(8, 4) + '-' + code.mid(12, 4) + '-' + code.mid(16, 4) + '-' + code.mid(20);
}

class ArchiveRoundTripTest : public ArchiveFixture {
protected:
    // The header of every passport keyed by its code: every column of PASSPORTS,
    // ORG and both addresses but the keys, the links and the row stamps.
    QStringList headers() const
    {
        const auto columnsOf = [this](const QString& table, const QStringList& skip) {
            QStringList out;
            for (const QString& c : rows(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                                        "where RDB$RELATION_NAME = '%1' order by RDB$FIELD_POSITION")
                                             .arg(table)))
                if (!skip.contains(c))
                    out << c;
            return out;
        };
        QStringList select;
        for (const QString& c : columnsOf(QStringLiteral("PASSPORTS"),
                                          {"PASSPORT_ID", "PASSPORT_UUID", "ORG_ID", "PASSPORT_INSDT", "PASSPORT_UPDDT",
                                           "IS_EXPORT", "EXPORT_PATH"}))
            select << QStringLiteral("p.") + c;
        for (const QString& c :
             columnsOf(QStringLiteral("ORG"), {"ORG_ID", "J_ADDRESS_ID", "F_ADDRESS_ID", "ORG_INSDT", "ORG_UPDDT"}))
            select << QStringLiteral("o.") + c;
        for (const QString& c : columnsOf(QStringLiteral("ADDRESS"), {"ADDRESS_ID"}))
            select << QStringLiteral("ja.") + c << QStringLiteral("fa.") + c;
        return rows(QStringLiteral("select replace(uuid_to_char(p.PASSPORT_UUID), '-', ''), %1 from PASSPORTS p "
                                   "join ORG o on o.ORG_ID = p.ORG_ID "
                                   "left join ADDRESS ja on ja.ADDRESS_ID = o.J_ADDRESS_ID "
                                   "left join ADDRESS fa on fa.ADDRESS_ID = o.F_ADDRESS_ID order by 1")
                        .arg(select.join(QStringLiteral(", "))));
    }
};

TEST_F(ArchiveRoundTripTest, PassportsTravelWhole)
{
    QList<int> ids;
    const QString names[] = {QStringLiteral("Больница д'Арк \"№ 1\" & <Ко>"), QStringLiteral("Школа «Знание» & 'Ко'"),
                             QStringLiteral("Турфирма <Вояж> \"Д'Артаньян\"")};
    for (int i = 0; i < 3; ++i)
        ids << headerPassport(kBranches[i], dashed(kCodes[i]), names[i]);
    // Every section's rows, then a value in every numeric column of them.
    for (int id : ids) {
        TPassportEditFrame editor;
        editor.Open(id);
    }
    QStringList idList;
    for (int id : ids)
        idList << QString::number(id);
    int filled = 0;
    for (const QString& table : passportTables()) {
        if (table == QLatin1String("PASSPORTS"))
            continue;
        const QStringList numeric = rows(QStringLiteral(
            "select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = "
            "rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = '%1' and f.RDB$FIELD_TYPE in (7, 8, 16) and "
            "f.RDB$FIELD_SCALE < 0")
                                             .arg(table));
        for (const QString& column : numeric) {
            exec(QStringLiteral("update %1 set %2 = mod(POK_VERSION, 97) + 1 where PASSPORT_ID in (%3)")
                     .arg(table, column, idList.join(',')));
            ++filled;
        }
    }
    ASSERT_GT(filled, 10);

    // Values in rows without an exchange cell cannot travel: one trip through an
    // archive into this database first leaves what an archive carries.
    openMain();
    decideCompleteness();
    markAll();
    exportMarked(dir.file(QStringLiteral("x0.z")));
    markAll();
    list->DeleteChecked();
    asked.clear();
    importArchive(dir.file(QStringLiteral("x0.z")));
    ASSERT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    ASSERT_EQ(count(QStringLiteral("select count(*) from PASSPORTS")), 3);

    markAll();
    exportMarked(dir.file(QStringLiteral("x1.z")));
    const QStringList sent = headers();
    const QMap<QString, QByteArray> files = filesOf(dir.file(QStringLiteral("x1.z")));
    ASSERT_EQ(files.keys(), QStringList({kCodes[0], kCodes[1], kCodes[2]}));
    EXPECT_TRUE(files.value(kCodes[0]).contains(
        QStringLiteral("Больница д&apos;Арк &quot;№ 1&quot; &amp; &lt;Ко&gt;").toUtf8()));
    EXPECT_TRUE(files.value(kCodes[0]).contains("<VAL>"));

    freshDatabase();
    asked.clear();
    importArchive(dir.file(QStringLiteral("x1.z")));
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    EXPECT_EQ(headers(), sent);

    markAll();
    exportMarked(dir.file(QStringLiteral("x2.z")));
    const QMap<QString, QByteArray> again = filesOf(dir.file(QStringLiteral("x2.z")));
    ASSERT_EQ(again.keys(), files.keys());
    for (const QString& code : files.keys())
        EXPECT_EQ(again.value(code), files.value(code)) << code.toStdString();
}

} // namespace
