// The passports list's report commands hand the marked passports, in list order
// and with their organisation names, to the report exports; without them the
// commands say the function is not available.
#include "RegisterFixture.h"

#include <QAction>

namespace {

// Clears the global PassportReports after each test so the export handlers set here do not reach
// later tests.
class ReportCommandsTest : public RegisterFixture {
protected:
    void TearDown() override
    {
        PassportReports = {};
        RegisterFixture::TearDown();
    }
};

TEST_F(ReportCommandsTest, MarkedPassportsInListOrder)
{
    const int a = addPassport(addOrgWith(QStringLiteral("Школа"), 2, 0, 0));
    addPassport(addOrgWith(QStringLiteral("Больница"), 1, 0, 0));
    const int c = addPassport(addOrgWith(QStringLiteral("Музей"), 4, 0, 0));
    openMain();

    // With no handlers set, each of the two commands shows "Функция пока недоступна" once.
    PassportReports = {};
    main->ExportXLSAction->trigger();
    main->ExportPDFAction->trigger();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("Функция пока недоступна"));
    EXPECT_EQ(asked[1].text, QStringLiteral("Функция пока недоступна"));

    QStringList calls;
    QList<ReportPassport> handed;
    PassportReports.ExportXls = [&](QWidget* parent, const QList<ReportPassport>& p) {
        // The XLS handler receives the passports list as its parent widget.
        EXPECT_EQ(parent, list);
        calls << QStringLiteral("xls");
        handed = p;
    };
    PassportReports.ExportPdf = [&](QWidget*, const QList<ReportPassport>& p) {
        calls << QStringLiteral("pdf");
        handed = p;
    };
    // Marking c before a checks that the handed order follows the list's rows, not the order of
    // marking.
    mark(c);
    mark(a);
    QList<int> inListOrder;
    db::Dataset* d = list->PassportMemTable;
    // The expected order is read from the list's own rows, whatever its sort.
    for (int r = 0; r < d->recordCount(); ++r) {
        const int id = d->rowValue(r, d->field(QStringLiteral("PASSPORT_ID")).index()).toInt();
        if (id == a || id == c)
            inListOrder << id;
    }
    main->ExportXLSAction->trigger();
    ASSERT_EQ(handed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(handed[i].passportId, inListOrder[i]);
        EXPECT_EQ(handed[i].orgName, inListOrder[i] == a ? QStringLiteral("Школа") : QStringLiteral("Музей"));
    }
    main->ExportPDFAction->trigger();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("xls"), QStringLiteral("pdf")}));
    EXPECT_EQ(handed.size(), 2);
    // With handlers set, no further message appears: still the two from the start.
    EXPECT_EQ(asked.size(), 2);
}

} // namespace
