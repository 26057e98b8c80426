// Deleting and copying the marked passports from the main window: the question,
// exactly the marked passports, a refused passport left whole and named once,
// the refusal of an existing next-year passport, one copy per organisation and
// year, a copy with a failing section removed whole, and the pop-up copy.
#include "RegisterFixture.h"

#include <QAction>

namespace {

// Adds nothing to RegisterFixture; each test builds its organisations and passports with the
// fixture's helpers, opens the main window, marks rows and then reads the dialogs recorded in
// asked and the database rows.
class BulkOperationsTest : public RegisterFixture {};

TEST_F(BulkOperationsTest, DeleteAsksAndDeletesExactlyTheMarked)
{
    const int a = addPassport(addOrg(1)), b = addPassport(addOrg(2)), c = addPassport(addOrg(7));
    // Passport a gets an S5 row, so deleting it must clear its section rows too, which
    // total(rowCounts(a)) checks across every table.
    addRow(QStringLiteral("S5"), 8702, a, 4, QStringLiteral("SPEND_RF"), QStringLiteral("7.5"));
    openMain();

    // No mark: the question counts 0 and OK deletes nothing.
    main->DeletePassportAction->trigger();
    // Even with no mark the confirmation is shown, counting "(0 шт.)"; the default answer then
    // deletes nothing, so all 3 passports remain.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Вы действительно хотите удалить отмеченые паспорта? (0 шт.)"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS")), QStringList({"3"}));

    // Cancel deletes nothing and clears the marks.
    asked.clear();
    mark(a);
    mark(c);
    // Cancel must both keep the rows and clear the marks, which CheckedCount() == 0 checks.
    answer = ui::mrCancel;
    main->DeletePassportAction->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Вы действительно хотите удалить отмеченые паспорта? (2 шт.)"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS")), QStringList({"3"}));
    EXPECT_EQ(list->CheckedCount(), 0);

    asked.clear();
    mark(a);
    mark(c);
    answer = ui::mrOk;
    main->DeletePassportAction->trigger();
    EXPECT_EQ(asked.size(), 1); // a clean run shows nothing more
    EXPECT_EQ(total(rowCounts(a)), 0);
    EXPECT_EQ(total(rowCounts(c)), 0);
    EXPECT_EQ(rowCounts(b).value(QStringLiteral("PASSPORTS")), 1);
    // The list is reopened after the delete, so only b is left in the in-memory table.
    EXPECT_EQ(list->PassportMemTable->recordCount(), 1);
}

TEST_F(BulkOperationsTest, ARefusedDeleteLeavesThatPassportWholeAndNamesIt)
{
    const int refused = addPassport(addOrgWith(QStringLiteral("Упрямая"), 1, 0, 0));
    const int other1 = addPassport(addOrg(1)), other2 = addPassport(addOrg(3));
    addRow(QStringLiteral("S5"), 8702, refused, 4, QStringLiteral("SPEND_RF"), QStringLiteral("7.5"));
    // The trigger raises only for the refused passport's S5 rows, so its delete fails partway
    // through its sections while the other two passports are deleted.
    exec(QStringLiteral("create exception NO_DELETE 'удаление запрещено'"));
    exec(QStringLiteral("create trigger S5_NO_DELETE for S5 before delete as begin "
                        "if (old.PASSPORT_ID = %1) then exception NO_DELETE; end")
             .arg(refused));
    openMain();
    mark(other1);
    mark(refused);
    mark(other2);
    // Counted before the delete, so the refused passport can be shown to keep at least the S5 rows
    // it had.
    const QMap<QString, int> before = rowCounts(refused);
    main->DeletePassportAction->trigger();

    EXPECT_EQ(total(rowCounts(other1)), 0);
    EXPECT_EQ(total(rowCounts(other2)), 0);
    EXPECT_EQ(rowCounts(refused).value(QStringLiteral("PASSPORTS")), 1);
    // Whole: what it had stays (opening it may have added its missing section rows).
    EXPECT_GE(rowCounts(refused).value(QStringLiteral("S5")), before.value(QStringLiteral("S5")));
    // The S5 row carrying 7.5 must survive, showing that the failed delete was rolled back whole
    // and not left half done.
    EXPECT_GE(rows(QStringLiteral("select count(*) from S5 where PASSPORT_ID = %1 and SPEND_RF = 7.5").arg(refused))
                  .value(0)
                  .toInt(),
              1);
    ASSERT_EQ(asked.size(), 2); // the question, then one warning
    EXPECT_EQ(asked[1].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(asked[1].icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("Упрямая")));
    EXPECT_EQ(list->PassportMemTable->recordCount(), 1); // reopened
    // The database's own message goes to the log, not into the warning, which names the
    // organisation.
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("удаление запрещено")));
}

TEST_F(BulkOperationsTest, CopyIsRefusedWhenTheNextYearExists)
{
    const int org = addOrgWith(QStringLiteral("Школа №1"), 2, 0, 0);
    const int p2013 = addPassport(org, 2013);
    // Because the 2014 passport already exists, copying p2013 is refused with an information
    // message, followed by a summary counting 0.
    addPassport(org, 2014);
    openMain();
    mark(p2013);
    main->ClonePassportAction->trigger();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Паспорт на 2014 год уже существует..."));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Паспорт для организации Школа №1 на 2014 год существует! Копирование паспорта отменено!"));
    EXPECT_EQ(asked[0].icon, ui::MsgIcon::Information);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Копирование паспортов завершено..."));
    EXPECT_EQ(asked[1].text, QStringLiteral("Всего скопировано паспортов на следующий год: 0"));
    EXPECT_EQ(passportsOf(org, 2014), 1);
    EXPECT_EQ(list->CheckedCount(), 0);
}

TEST_F(BulkOperationsTest, TwoMarkedOfOneOrganisationAndYearGiveOneCopy)
{
    const int org = addOrgWith(QStringLiteral("Библиотека"), 4, 0, 0);
    // Two marked passports share one organisation and year, so the second copy meets the 2014
    // passport the first copy just made and is refused.
    const int first = addPassport(org, 2013), second = addPassport(org, 2013);
    const int otherOrg = addOrg(6);
    const int other = addPassport(otherOrg, 2013);
    openMain();
    mark(first);
    mark(second);
    mark(other);
    main->ClonePassportAction->trigger();
    EXPECT_EQ(passportsOf(org, 2014), 1);
    EXPECT_EQ(passportsOf(otherOrg, 2014), 1);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Паспорт на 2014 год уже существует..."));
    EXPECT_EQ(asked[1].text, QStringLiteral("Всего скопировано паспортов на следующий год: 2"));
    // 3 originals plus the 2 copies (one for org, one for otherOrg) give 5 rows after the reopen.
    EXPECT_EQ(list->PassportMemTable->recordCount(), 5); // reopened with the copies
}

TEST_F(BulkOperationsTest, ACopyWithAFailingSectionIsRemovedWhole)
{
    const int org = addOrgWith(QStringLiteral("Поликлиника"), 1, 0, 0);
    const int original = addPassport(org, 2013);
    const int fine = addPassport(addOrg(5), 2013);
    addRow(QStringLiteral("S5"), 8702, original, 4, QStringLiteral("SPEND_RF"), QStringLiteral("7.5"));
    exec(QStringLiteral("create exception NO_COPY 'копирование запрещено'"));
    // The trigger refuses any S5 insert into this organisation's 2014 passport, so only the copy
    // of original fails; fine's copy succeeds.
    exec(QStringLiteral("create trigger S5_NO_COPY for S5 before insert as begin "
                        "if (exists(select 1 from PASSPORTS p where p.PASSPORT_ID = new.PASSPORT_ID "
                        "and p.ORG_ID = %1 and p.PRESENT_YEAR = 2014)) then exception NO_COPY; end")
             .arg(org));
    openMain();
    mark(original);
    mark(fine);
    main->ClonePassportAction->trigger();

    EXPECT_EQ(passportsOf(org, 2014), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS where PRESENT_YEAR = 2014")), QStringList({"1"}));
    // No S1 row is left without its passport, so the failed copy's sections written before S5 were
    // removed together with it.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from S1 s where not exists "
                                  "(select 1 from PASSPORTS p where p.PASSPORT_ID = s.PASSPORT_ID)")),
              QStringList({"0"}));
    ASSERT_EQ(asked.size(), 2);
    // The summary of 1 comes first and the warning naming the organisation comes after it; the
    // failing section appears in the log as "(Clone S5)".
    EXPECT_EQ(asked[0].text, QStringLiteral("Всего скопировано паспортов на следующий год: 1"));
    EXPECT_EQ(asked[1].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(asked[1].icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("Поликлиника")));
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("(Clone S5)")));
}

TEST_F(BulkOperationsTest, PopupCopyTakesTheCurrentRowWithTheMarked)
{
    const int orgA = addOrg(2), orgB = addOrg(3), orgC = addOrg(7);
    const int a = addPassport(orgA), b = addPassport(orgB);
    addPassport(orgC);
    openMain();
    mark(a);
    // Makes b the current row without marking it; the pop-up copy takes the current row together
    // with the marked a, while c (neither marked nor current) gets no copy.
    ASSERT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {b}));
    main->ClonePassportsNoSelAction->trigger();
    EXPECT_EQ(passportsOf(orgA, 2014), 1);
    EXPECT_EQ(passportsOf(orgB, 2014), 1);
    EXPECT_EQ(passportsOf(orgC, 2014), 0);
    // No passport is refused here, so the summary is the only dialog.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Всего скопировано паспортов на следующий год: 2"));
}

} // namespace
