// A set of passports of every branch, with values in every numeric column, added
// rows, land plots and buildings and both addresses, exported from the list into
// one archive and imported into a fresh database. The exchange files must be the
// very bytes kept in archive_bytes/ (written by the export as it stood before it
// reused its editors), and the imported database must hold the rows kept in
// archive_bytes/imported.txt; the database exported from must hold the rows kept
// in archive_bytes/exported.txt (the totals the export ran, the stamps).
//
// TESSARO_ARCHIVE_BYTES_OUT names a folder that receives the files this run wrote.
#include "ArchiveFixture.h"

#include <algorithm>
#include <iterator>

namespace {

const QString kFolder = QStringLiteral(TESSARO_SOURCE_DIR "/tests/register/archive_bytes");

// Every branch, then more passports of three branches: the export and the import
// meet a branch again after others and right after itself.
const int kBranches[] = {1, 2, 3, 4, 5, 6, 7, 1, 2, 2, 1};
constexpr int kPassports = int(std::size(kBranches));

QString codeFor(int n)
{
    return QStringLiteral("%1A0B1C2D3E4F5061728394A5B6C7D8E").arg(n, 2, 10, QLatin1Char('0')).left(32);
}

QString dashed(const QString& code)
{
    return code.mid(0, 8) + '-' + code.mid(8, 4) + '-' + code.mid(12, 4) + '-' + code.mid(16, 4) + '-' + code.mid(20);
}

class ArchiveBytesTest : public ArchiveFixture {
protected:
    // The passports of kBranches with their rows, filled.
    void seed()
    {
        QList<int> ids;
        for (int n = 0; n < kPassports; ++n) {
            const int branch = kBranches[n];
            const int id = headerPassport(branch, dashed(codeFor(n + 1)),
                                          QStringLiteral("Учреждение \"%1\" & <Ко> д'Арк").arg(n + 1));
            ids << id;
            exec(QStringLiteral("update ORG set TYPE_ORG_ID = (select min(ID) from TBL_TYPE_ORG where BRANCH_ID = %1) "
                                "where ORG_ID = (select ORG_ID from PASSPORTS where PASSPORT_ID = %2)")
                     .arg(branch)
                     .arg(id));
        }
        for (int id : ids) {
            TPassportEditFrame editor;
            editor.Open(id);
        }
        QStringList idList;
        for (int id : ids)
            idList << QString::number(id);
        const QString in = idList.join(',');
        // Two land plots and a building, with their rows, on the first two passports
        // and the last; the health passport after the first has none.
        for (int n : {0, 1, kPassports - 1}) {
            const int id = ids[n];
            exec(QStringLiteral("insert into LANDS (PASSPORT_ID, LAND_NAME, ORDR) values (%1, 'Участок \"А\" %2', 1)")
                     .arg(id)
                     .arg(n));
            exec(QStringLiteral("insert into LANDS (PASSPORT_ID, LAND_NAME, ORDR) values (%1, 'Участок <Б>', 2)").arg(id));
            exec(QStringLiteral("insert into BUILDINGS (PASSPORT_ID, BUILDING_NAME, ORDR) values (%1, 'Корпус & 1', 1)")
                     .arg(id));
            for (const auto& [table, owner, ownerKey] :
                 {std::tuple{QStringLiteral("S7"), QStringLiteral("LANDS"), QStringLiteral("LAND_ID")},
                  std::tuple{QStringLiteral("S8"), QStringLiteral("BUILDINGS"), QStringLiteral("BUILDING_ID")}})
                exec(QStringLiteral("insert into %1 (PASSPORT_ID, %3, POK_NAME, NUM_ROW, FIXED, ORDR, POK_VERSION, "
                                    "TABLE_VERSION, POK_VAL) select o.PASSPORT_ID, o.%3, p.NAME, p.STR_NUM, p.TITLE, "
                                    "p.\"ORDER\", p.\"VERSION\", p.TABLE_VER, mod(p.\"VERSION\", 89) + o.ORDR from %2 o "
                                    "cross join TBL_POK p join TBL_RAZDEL_TABLES t on t.TABLE_VERSION = p.TABLE_VER "
                                    "join TBL_RAZDEL r on r.RAZDEL_VER = t.RAZDEL_VER "
                                    "where r.NAME_SYS = '%1' and o.PASSPORT_ID = %4")
                         .arg(table, owner, ownerKey)
                         .arg(id));
        }
        for (const QString& table : passportTables()) {
            if (table == QLatin1String("PASSPORTS"))
                continue;
            for (const QString& column : rows(QStringLiteral(
                     "select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                     "rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = '%1' and f.RDB$FIELD_TYPE in (7, 8, 16) and "
                     "f.RDB$FIELD_SCALE < 0")
                                                  .arg(table)))
                exec(QStringLiteral("update %1 set %2 = mod(POK_VERSION + PASSPORT_ID, 97) + 1 where PASSPORT_ID in (%3)")
                         .arg(table, column, in));
        }
        // Added rows of section 2 (the branch's own names) on every passport, and of
        // section 6 on the first.
        for (int n = 0; n < ids.size(); ++n)
            exec(QStringLiteral("insert into S2 (PASSPORT_ID, POK_NAME, NUM_ROW, FIXED, ORDR, POK_VERSION, TABLE_VERSION, "
                                "POK_UNIT, POK_PLAN, POK_FACT) select %1, 'Отделение «%2» & <Ко>', '03', 0, "
                                "max(ORDR) + 1, 7720, max(TABLE_VERSION), 1, 1%2.5, %2 from S2 where PASSPORT_ID = %1")
                     .arg(ids[n])
                     .arg(n + 1));
        exec(QStringLiteral("insert into S6 (PASSPORT_ID, POK_NAME, FIXED, ORDR, POK_VERSION, TABLE_VERSION) "
                            "select %1, 'Услуга \"прокат\"', 0, max(ORDR) + 1, 11062, max(TABLE_VERSION) "
                            "from S6 where PASSPORT_ID = %1")
                 .arg(ids[0]));
    }

    static void keep(const QString& name, const QByteArray& bytes)
    {
        const QString out = qEnvironmentVariable("TESSARO_ARCHIVE_BYTES_OUT");
        if (!out.isEmpty())
            testing_support::writeFile(out + QLatin1Char('/') + name, bytes);
    }
};

TEST_F(ArchiveBytesTest, ExportAndImportOfManyPassportsKeepTheirBytesAndRows)
{
    seed();
    openMain();
    decideCompleteness();
    markAll();
    asked.clear();
    exportMarked(dir.file(QStringLiteral("all.z")));
    const QMap<QString, QByteArray> files = filesOf(dir.file(QStringLiteral("all.z")));
    ASSERT_EQ(files.size(), kPassports);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        keep(it.key() + QStringLiteral(".xml"), it.value());
        const QByteArray expected = testing_support::readFile(kFolder + QLatin1Char('/') + it.key() + QStringLiteral(".xml"));
        EXPECT_FALSE(expected.isEmpty()) << it.key().toStdString();
        EXPECT_TRUE(it.value() == expected) << "exchange file of " << it.key().toStdString() << " differs";
    }
    // What the export left in the database: the totals it ran, the stamps.
    const QByteArray exported = dump().join(QLatin1Char('\n')).toUtf8() + '\n';
    keep(QStringLiteral("exported.txt"), exported);
    const QByteArray expectedExport = testing_support::readFile(kFolder + QStringLiteral("/exported.txt"));
    EXPECT_FALSE(expectedExport.isEmpty());
    EXPECT_TRUE(exported == expectedExport) << "the rows after the export differ";

    freshDatabase();
    asked.clear();
    importArchive(dir.file(QStringLiteral("all.z")));
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    const QByteArray imported = dump().join(QLatin1Char('\n')).toUtf8() + '\n';
    keep(QStringLiteral("imported.txt"), imported);
    const QByteArray expected = testing_support::readFile(kFolder + QStringLiteral("/imported.txt"));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_TRUE(imported == expected) << "the imported rows differ";
}

} // namespace
