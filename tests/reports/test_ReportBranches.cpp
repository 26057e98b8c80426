// A passport of each branch through the whole report path: the report data module
// fills the branch's template, the private office writes the XLS workbook and the
// PDF document, and the workbook read back holds the passport's values.
#include "reports/ReportDataModule.h"
#include "reports/ReportDataUnit.h"
#include "reports/ReportOutput.h"

#include "core/appUtil.h"
#include "tests/passport/PassportFixture.h"
#include "tests/support/OfficeFiles.h"

#include <QDir>
#include <QFile>

namespace {

class ReportBranchesTest : public PassportFixture {
protected:
    void SetUp() override
    {
        PassportFixture::SetUp();
        ReportData = new TReportData(data.get());
        ReportData->TemplateDir = QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/");
        TmpDir = dir.file(QStringLiteral("work"));
        QDir().mkpath(TmpDir);
    }
    void TearDown() override
    {
        delete ReportData;
        ReportData = nullptr;
        PassportFixture::TearDown();
    }
};

} // namespace

TEST_F(ReportBranchesTest, EachBranchGivesAWorkbookWithItsValuesAndAPdf)
{
    const ReportProducerFor producerFor = ReportDataProducer();
    for (int branch = 1; branch <= 7; ++branch) {
        const int p = newPassport(branch);
        const QString name = QStringLiteral("Учреждение № %1 «Тест»").arg(branch);
        exec(QStringLiteral("update ORG set ORG_NAME = '%1', INN = 7701000%2 where ORG_ID = "
                            "(select ORG_ID from PASSPORTS where PASSPORT_ID = %3)")
                 .arg(name).arg(100 + branch).arg(p));
        const QString xls = dir.file(QStringLiteral("Отчет %1.xls").arg(branch));
        const QString pdf = dir.file(QStringLiteral("Отчет %1.pdf").arg(branch));
        ASSERT_NO_THROW(BuildReport(producerFor(p), xls, pdf)) << branch;

        const QStringList csv = testing_support::readBackCsv(xls, dir.file(QStringLiteral("r%1.csv").arg(branch)));
        const QString text = csv.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(name)) << branch;
        EXPECT_TRUE(text.contains(QStringLiteral("7701000%1").arg(100 + branch))) << branch;
        EXPECT_TRUE(text.contains(QStringLiteral("2013"))) << branch;
        EXPECT_FALSE(text.contains(QStringLiteral("<#"))) << branch; // every tag filled

        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << branch;
        EXPECT_TRUE(f.read(5).startsWith("%PDF")) << branch;
    }
    // The producer of a passport that does not exist writes nothing.
    const QString missing = dir.file(QStringLiteral("none.xls"));
    EXPECT_ANY_THROW(BuildReport(producerFor(-5), missing, QString()));
    EXPECT_FALSE(QFile::exists(missing));
}
