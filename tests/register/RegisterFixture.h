/*
 * Extends the editor fixture with the register's passport modules, opens the main window and
 * reaches its passports list, and adds helpers that insert organisations, mark rows of the list
 * and read back what the list and the database hold. SetUp registers both modules before any test
 * calls openMain, and mark and listedNames use the list that openMain sets, so openMain must come
 * first.
 */
#pragma once
// The main window with the register's passports list over a database copy:
// organisations with territory codes, their passports, marks, and a stand-in
// territory picker installed through the main window's hook.
#include "tests/passport/EditorFixture.h"

#include "core/MainFormFactory.h"
#include "passport/PassportModule.h"
#include "register/PassportsFrameUnit.h"
#include "register/RegisterModule.h"

#include <QDialog>

class RegisterFixture : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        RegisterPassportModule();
        RegisterPassportRegister();
        TerritoryId = 0;
        PresentYear = 2013;
    }
    void TearDown() override
    {
        // The application's main form is cleared before the window is destroyed, so nothing keeps
        // pointing at a deleted form.
        SetAppMainForm(nullptr);
        main.reset();
        EditorFixture::TearDown();
    }

    void openMain()
    {
        main.reset(static_cast<TMainForm*>(CreateMainForm()));
        SetAppMainForm(main.get());
        main->show();
        main->FormActivate();
        // qobject_cast gives null when the frame is not a TPassportsFrame; the assertion then ends
        // the test before list is used.
        list = qobject_cast<TPassportsFrame*>(main->PassportsFrame);
        ASSERT_NE(list, nullptr);
    }

    // An organisation with a name, branch and codes (0: none).
    int addOrgWith(const QString& name, int branch, qlonglong oktmo, qlonglong okato)
    {
        // Ids follow lastOrg, so lastOrg 3 gives the new organisation id 4, and the next call 5.
        const int id = ++lastOrg;
        // A code of 0 is written as SQL null, so the organisation has no such code.
        auto code = [](qlonglong c) { return c == 0 ? QStringLiteral("null") : QString::number(c); };
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, OKTMO_ID, OKATO_ID) values "
                            "(%1, '%2', 1, %3, %4, %5)")
                 .arg(id)
                 .arg(name)
                 .arg(branch)
                 .arg(code(oktmo), code(okato)));
        return id;
    }

    void mark(int passportId)
    {
        db::Dataset* rowsOfList = list->PassportMemTable;
        // The assertion fails the test when the passport is not among the listed rows.
        ASSERT_TRUE(rowsOfList->locate(QStringLiteral("PASSPORT_ID"), {passportId}));
        rowsOfList->edit();
        rowsOfList->field(QStringLiteral("IS_CHECK")).setAsInteger(1);
        rowsOfList->post();
    }

    // The listed passports' organisation names, sorted.
    QStringList listedNames() const
    {
        QStringList names;
        db::Dataset* d = list->PassportMemTable;
        // The column index is looked up once and then read by row number for every record.
        const int f = d->field(QStringLiteral("ORG_NAME")).index();
        for (int r = 0; r < d->recordCount(); ++r)
            names << d->rowValue(r, f).toString();
        names.sort();
        return names;
    }

    int passportsOf(int org, int year) const
    {
        // The query yields one row, the count; value(0) is that row as text.
        return rows(QStringLiteral("select count(*) from PASSPORTS where ORG_ID = %1 and PRESENT_YEAR = %2")
                        .arg(org)
                        .arg(year))
            .value(0)
            .toInt();
    }

    std::unique_ptr<TMainForm> main;
    TPassportsFrame* list = nullptr;
};
