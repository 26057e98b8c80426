// The save of a section writes its totals once, in the save's own transaction:
// the stored rows after one save are the rows that six committed runs of the
// totals gave, on sections with row sums, nested groups, averages, text numbers
// and renumbered added rows.
#include "PassportFixture.h"

#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/S11FKSFrameUnit.h"
#include "passport/sections/SectionFactory.h"

#include <QWidget>

namespace {

class SectionSaveTest : public PassportFixture {
protected:
    // Values in every row that is not a title (group rows get stale ones the
    // totals must replace): some empty, the rest spread by the row's order.
    void seed(const QString& table, const QStringList& fields, int passport, bool text) const
    {
        QStringList sets;
        for (int k = 0; k < fields.size(); ++k) {
            const QString number = QStringLiteral("mod(ORDR * %1 + 11, 17) + %2").arg(k + 3).arg(0.5 * (k % 2));
            const QString value = text ? QStringLiteral("replace(cast(cast(%1 as numeric(18, 2)) as varchar(20)), '.', ',')").arg(number)
                                       : number;
            sets << QStringLiteral("%1 = case when mod(ORDR + %2, 5) = 0 then null else %3 end").arg(fields[k]).arg(k).arg(value);
        }
        exec(QStringLiteral("update %1 set %2 where PASSPORT_ID = %3 and FIXED = 0").arg(table, sets.join(QStringLiteral(", "))).arg(passport));
        if (text) // a text that is no number, left out of the sums
            exec(QStringLiteral("update %1 set %2 = 'нет данных' where PASSPORT_ID = %3 and ORDR = 12").arg(table, fields[0]).arg(passport));
    }
    QStringList stored(const QString& table, const QStringList& fields, int passport) const
    {
        return rows(QStringLiteral("select ORDR, NUM_ROW, %1 from %2 where PASSPORT_ID = %3 order by ORDR, POK_VERSION")
                        .arg(fields.join(QStringLiteral(", ")), table)
                        .arg(passport));
    }
};

TEST_F(SectionSaveTest, OneSaveStoresTheTotalsThatSixRunsGave)
{
    struct Case {
        int branch;
        QString frame, table;
        QStringList fields;
        bool text = false;
        int addedRows = 0;
    };
    const Case cases[] = {
        // nested groups, three levels
        {1, "TS4_UNIVERSALFrame", "S4_UNIVERSAL",
         {"POST_COUNT", "POST_COUNT_FACT", "POST_COUNT_FACT_GOV", "WAGE_FUND_ALL", "WAGE_FUND_BUDGET", "WAGE_FUND_NOT_BUDGET",
          "WAGE_FUND_PAY"}},
        // row sums across columns, then groups over them
        {1, "TS5Frame", "S5",
         {"SPEND_ALL", "SPEND_ALL_FIN_TASK", "SPEND_BUD_ALL", "SPEND_RF", "SPEND_RB", "SPEND_MUNICIPAL", "PRIB_PREDPR",
          "PRIB_PLAT", "VNEBUD_FOND", "PRIB_OTHER"}},
        // a total row over added rows that are renumbered with the totals, an average
        {5, "TS11_FKSFrame", "S11_FKS",
         {"NUMBER_MEST", "POTOK", "NUMBER_VISIT", "TIME_VISIT", "NUMBER_HOURS", "NUMBER_SECTION", "NUMBER_PEOPLE",
          "NUMBER_MEROP"},
         false, 4},
        // text values summed as whole numbers
        {7, "TS12_TURFrame", "S12_TUR", {"POK_VAL"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.toStdString());
        const int sixRuns = newPassport(c.branch), oneSave = newPassport(c.branch);
        QWidget host;
        std::unique_ptr<TBaseFrame> a(CreateSectionFrame(c.frame, &host)), b(CreateSectionFrame(c.frame, &host));
        auto* fa = qobject_cast<TFRGridBaseFrame*>(a.get());
        auto* fb = qobject_cast<TFRGridBaseFrame*>(b.get());
        ASSERT_TRUE(fa && fb);
        fa->Open(sixRuns);
        fb->Open(oneSave);
        for (int n = 0; n < c.addedRows; ++n) {
            fa->AddActionExecute();
            fb->AddActionExecute();
        }
        for (int p : {sixRuns, oneSave}) {
            // A gap in the added rows' orders, which the renumbering closes.
            if (c.addedRows > 1)
                exec(QStringLiteral("update %1 set ORDR = ORDR + 5, NUM_ROW = '77' where PASSPORT_ID = %2 and POK_VERSION = %3 and ORDR = 2")
                         .arg(c.table)
                         .arg(p)
                         .arg(TS11_FKSFrame::AddedRowIndicator));
            seed(c.table, c.fields, p, c.text);
        }
        const QStringList seeded = stored(c.table, c.fields, oneSave);
        ASSERT_EQ(stored(c.table, c.fields, sixRuns), seeded);
        fa->OpenQuery();
        fb->OpenQuery();
        fa->Query->edit();
        fb->Query->edit();

        for (int run = 0; run < 6; ++run)
            fa->Calculate(); // each run committed on its own
        fb->SaveData();

        EXPECT_FALSE(fb->UpdTran->active());
        const QStringList once = stored(c.table, c.fields, oneSave);
        EXPECT_EQ(stored(c.table, c.fields, sixRuns), once);
        EXPECT_NE(once, seeded); // the totals did change the stored rows
    }
}

} // namespace
