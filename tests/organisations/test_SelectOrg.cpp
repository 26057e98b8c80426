// The organisation list and chooser: deleting with and without passports and a
// refused delete, the actions of an empty list, returning to the organisation
// after New and Edit, choosing, and the main window's organisation action.
#include "OrgFixture.h"

#include "core/MainFormUnit.h"
#include "organisations/OrgEditFormUnit.h"
#include "organisations/OrgEditFrameUnit.h"
#include "organisations/OrganisationsModule.h"
#include "organisations/SelectOrgFormUnit.h"
#include "organisations/SelectOrgFrameUnit.h"
#include "platform/ui/DataGrid.h"

#include <QAction>
#include "platform/db/Statements.h"

namespace {

// Adds helpers over OrgFixture that put organisations and passports into the database, open the
// chooser form, and read back its current organisation and the number of ORG rows.
class SelectOrgTest : public OrgFixture {
protected:
    void SetUp() override
    {
        OrgFixture::SetUp();
        // OrgId starts at -1 in each test, so a test that expects a chosen organisation sees a
        // value the chooser itself wrote.
        OrgId = -1;
    }
    void TearDown() override
    {
        // One test registers the organisations module into MainFormExt, so the extensions are
        // cleared to keep the next test from finding that action already set.
        MainFormExt = MainFormExtensions();
        OrgId = -1;
        OrgFixture::TearDown();
    }
    void insertOrgs(const QList<int>& ids)
    {
        // Each id gets the name "Организация <id>" and the same INN, so the rows differ only in id
        // and name.
        for (int id : ids)
            exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, INN) values (%1, 'Организация %1', 7707083893)").arg(id));
    }
    void addPassports(int org, int count)
    {
        // One passport per year from 2020 on, so a count of 2 inserts the years 2020 and 2021 for
        // that organisation.
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("insert into PASSPORTS (ORG_ID, PRESENT_YEAR, SCHEMA_ID) values (%1, %2, 1)")
                     .arg(org)
                     .arg(2020 + i));
    }
    std::unique_ptr<TSelectOrgForm> chooser()
    {
        auto form = CreateForm<TSelectOrgForm>();
        return form;
    }
    // The ORG_ID of the frame query's current record, which is the row the grid stands on.
    static qlonglong currentOrg(TSelectOrgFrame* f) { return f->Query->field(QStringLiteral("ORG_ID")).asInteger(); }
    int orgCount() const { return scalar(QStringLiteral("select count(*) from ORG")).toInt(); }
};

TEST_F(SelectOrgTest, DeleteIsRefusedForAnOrganisationWithPassportsAndDoneAtOnceWithout)
{
    createData();
    insertOrgs({501, 502, 503});
    addPassports(501, 2);
    auto form = chooser();
    TSelectOrgFrame* f = form->SelectOrgFrame;
    EXPECT_EQ(f->OrgGrid->column(0).title, QStringLiteral("Название организации"));
    EXPECT_FALSE(f->OrgGrid->column(2).visible);

    // With two passports there must be exactly one warning, quoting the count 2, and all three ORG
    // rows stay.
    ASSERT_TRUE(f->LocateOrg(501));
    f->DeleteAction->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("Внимание! На данную организацию заведено \n\rпаспортов в количестве: 2 шт."
                                               "\n\rПеред удалением организации удалите заведенные на нее паспорта"));
    EXPECT_EQ(messages[0].icon, ui::MsgIcon::Warning);
    EXPECT_EQ(orgCount(), 3);

    messages.clear();
    ASSERT_TRUE(f->LocateOrg(502));
    f->DeleteAction->trigger();
    // An organisation without passports is deleted without any question, and the grid's query is
    // reread to two rows.
    EXPECT_TRUE(messages.isEmpty()) << "no question";
    EXPECT_EQ(orgCount(), 2);
    EXPECT_EQ(f->Query->recordCount(), 2);

    // A refusal of the database: the error box, the row stays.
    exec(QStringLiteral("create exception E_KEEP_ORG 'Организация нужна'"));
    // The trigger raises the exception on any delete from ORG, so the next delete fails in the
    // database and its error text must reach the message box.
    exec(QStringLiteral("create trigger T_KEEP_ORG for ORG before delete as begin exception E_KEEP_ORG; end"));
    db::dropStatements(Data->Db); // the metadata changed: the kept statements go
    ASSERT_TRUE(f->LocateOrg(503));
    f->DeleteAction->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Организация нужна"))) << messages[0].text.toStdString();
    EXPECT_EQ(orgCount(), 2);
    EXPECT_EQ(f->Query->recordCount(), 2);
    // After the refusal the grid keeps both rows and stays on 503.
    EXPECT_EQ(currentOrg(f), 503);
}

TEST_F(SelectOrgTest, AnEmptyListDisablesEditAndDeleteAndChooseDoesNothing)
{
    createData();
    ASSERT_EQ(orgCount(), 0);
    auto form = chooser();
    TSelectOrgFrame* f = form->SelectOrgFrame;
    EXPECT_FALSE(f->EditAction->isEnabled());
    EXPECT_FALSE(f->DeleteAction->isEnabled());
    EXPECT_TRUE(f->NewAction->isEnabled());
    // Called directly, because the disabled action would not fire; with no current record it must
    // show nothing.
    f->DeleteActionExecute(); // nothing to delete: nothing happens
    EXPECT_TRUE(messages.isEmpty());
    // 77 is a marker: choosing on an empty list must leave it unchanged.
    OrgId = 77;
    int stays = -1;
    // Save on the empty list must return 0 from click; Cancel then closes the window.
    showModal(form.get(), [&](QDialog* d) {
        stays = click(d, "SaveBtn");
        return click(d, "CancelBtn");
    });
    EXPECT_EQ(stays, 0);
    EXPECT_EQ(OrgId, 77);
}

TEST_F(SelectOrgTest, NewAndEditReturnToTheSameOrganisation)
{
    createData();
    insertOrgs({601, 602, 603});
    auto form = chooser();
    TSelectOrgFrame* f = form->SelectOrgFrame;
    ASSERT_TRUE(f->LocateOrg(602));

    // New: an organisation is added; the list comes back on 602.
    onModal([&](QDialog* d) {
        // The edit form gets a name meant to come first by alphabet and saves it, so the chooser
        // must find 602 again rather than keep the row position. Any other dialog is cancelled.
        auto* org = qobject_cast<TOrgEditForm*>(d);
        if (!org)
            return int(ui::mrCancel);
        org->OrgEditFrame->Query->field(QStringLiteral("ORG_NAME")).setValue(QStringLiteral("А первая по алфавиту"));
        org->OrgEditFrame->SaveData();
        return int(ui::mrOk);
    });
    f->NewAction->trigger();
    EXPECT_EQ(f->Query->recordCount(), 4);
    EXPECT_EQ(currentOrg(f), 602);

    // Edit opens the current organisation and comes back to it.
    int edited = -1;
    onModal([&](QDialog* d) {
        // The edit form must be opened on the current organisation, read through GetId; Cancel
        // then returns to the list.
        edited = qobject_cast<TOrgEditForm*>(d)->GetId();
        return int(ui::mrCancel);
    });
    f->EditAction->trigger();
    EXPECT_EQ(edited, 602);
    EXPECT_EQ(currentOrg(f), 602);
}

TEST_F(SelectOrgTest, ChooseAndDoubleClickSetTheCurrentOrganisation)
{
    createData();
    insertOrgs({701, 702});
    auto form = chooser();
    TSelectOrgFrame* f = form->SelectOrgFrame;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Выбор организации"));
    EXPECT_EQ(form->SaveBtn->text(), QStringLiteral("Выбрать"));
    int afterDoubleClick = -1;
    // A double click on 702 must set OrgId while the dialog stays visible. If the dialog closed,
    // mrAbort makes r fail the mrOk check; otherwise Save on 701 closes it with mrOk.
    const int r = showModal(form.get(), [&](QDialog* d) {
        f->LocateOrg(702);
        emit f->OrgGrid->doubleClicked();
        afterDoubleClick = OrgId;
        if (!d->isVisible())
            return int(ui::mrAbort);
        f->LocateOrg(701);
        return click(d, "SaveBtn");
    });
    EXPECT_EQ(afterDoubleClick, 702) << "a double click chooses and the window stays";
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_EQ(OrgId, 701);
}

TEST_F(SelectOrgTest, MainWindowsOrganisationActionOpensTheChooserOnOrgId)
{
    createData();
    insertOrgs({801, 802, 803});
    // Registering must fill MainFormExt.ShowOrganisations, the handler that the main window's
    // action calls.
    RegisterOrganisationsModule();
    ASSERT_TRUE(MainFormExt.ShowOrganisations);
    OrgId = 802;
    qlonglong shownOn = -1;
    // The chooser opened by the action must stand on OrgId, 802, when it appears.
    onModal([&](QDialog* d) {
        shownOn = currentOrg(qobject_cast<TSelectOrgForm*>(d)->SelectOrgFrame);
        return int(ui::mrCancel);
    });
    MainFormExt.ShowOrganisations(nullptr);
    EXPECT_EQ(shownOn, 802);
}

} // namespace
