#pragma once
// A copy of the template database with the data module open on it, and helpers
// to make an organisation with a passport of a branch and to read the metadata.
#include "tests/core/DataModuleFixture.h"
#include "tests/support/QtApp.h"

#include "core/DataUnit.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QMap>
#include <QStringList>
#include <memory>

// The section frames of the passport's tabs by branch (1 HEAL ... 7 TUR).
inline QStringList BranchFrameClasses(int branch)
{
    QStringList shared = {"TS1Frame", "TS2Frame", "TS3Frame", "TS4_UNIVERSALFrame", "TS5Frame", "TS6Frame",
                          "TS7Frame", "TS8Frame", "TS9Frame", "TS10_1Frame", "TS10_2Frame"};
    if (branch == 7)
        shared.removeAll("TS4_UNIVERSALFrame");
    static const QMap<int, QStringList> own = {
        {1, {"TS11_HEALFrame", "TS12_HEALFrame", "TS13_HEALFrame", "TS14_HEALFrame"}},
        {2, {"TS11_EDUXFrame", "TS12_EDUXFrame", "TS13_EDUX_1Frame", "TS13_EDUX_2Frame"}},
        {3, {"TS11_WELFFrame", "TS12_WELFFrame"}},
        {4, {"TS11_CULTFrame", "TS12_CULTFrame", "TS13_CULTFrame", "TS14_CULTFrame", "TS15_CULTFrame", "TS16_CULTFrame"}},
        {5, {"TS11_FKSFrame"}},
        {6, {"TS11_RDMFrame"}},
        {7, {"TS11_TURFrame", "TS12_TURFrame", "TS13_TURFrame"}},
    };
    return shared + own.value(branch);
}

class PassportFixture : public DataModuleFixture {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        DataModuleFixture::SetUp();
        data = std::make_unique<TData>();
        data->DataModuleCreate();
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([](const ui::DialogRequest&) { return int(ui::mrOk); });
    }
    void TearDown() override
    {
        ui::DialogSeam::reset();
        data.reset();
        Data = nullptr;
        DataModuleFixture::TearDown();
    }

    // A new organisation of the branch with a passport of 2013; the passport's id.
    int newPassport(int branch)
    {
        const int org = rows("select gen_id(GEN_ORG_ID, 1) from rdb$database").value(0).toInt();
        const int id = rows("select gen_id(GEN_PASSPORTS_ID, 1) from rdb$database").value(0).toInt();
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Org', 1, %2)").arg(org).arg(branch));
        exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (%1, %2, 2013, 1)")
                 .arg(id)
                 .arg(org));
        return id;
    }

    int count(const QString& sql) const { return rows(sql).value(0).toInt(); }

    std::unique_ptr<TData> data;
};
