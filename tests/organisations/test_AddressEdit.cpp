// The address editor: the one-line text, the region's districts, a new, an
// edited and an untouched address, a refused save, and Enter as Tab.
#include "OrgFixture.h"

#include "organisations/AddressEditFormUnit.h"
#include "organisations/AddressEditFrameUnit.h"

#include <QPlainTextEdit>

namespace {

// Tests of the address editor. Each test calls createData before building a form, so the form's
// queries open on the fixture's database copy. AddressId, reset by OrgFixture, is where a save
// leaves the key of the stored row.
class AddressEditTest : public OrgFixture {
protected:
    // Creates the editor. With any id other than -1 it opens that ADDRESS row through SetId; with
    // -1 the form is left as created, which the tests treat as a new address.
    std::unique_ptr<TAddressEditForm> newForm(int id = -1)
    {
        auto form = CreateForm<TAddressEditForm>();
        if (id != -1)
            form->SetId(id);
        return form;
    }
    // The frame holds the queries and edits that the tests set and type into directly.
    static TAddressEditFrame* frameOf(TAddressEditForm* form) { return form->AddressEditFrame; }
    // Counts ADDRESS rows with the fixture's scalar query, so a test can check that a save added
    // exactly one row or none.
    int addressCount() const { return scalar(QStringLiteral("select count(*) from ADDRESS")).toInt(); }
};

// Each case inserts a field set and checks the stored one-line text. The parts are joined in the
// order ZIP, region, district, town, street, house with "; " between them and a trailing space.
// Region and district appear by their names, and the text is null when every part is empty. For
// example, "street only" gives four empty parts, then Ленина, then an empty house and the space:
// "; ; ; ; Ленина;  ".
TEST_F(AddressEditTest, OneLineTextIsBuiltFromThePartsAsShownAndStoredBeforePost)
{
    createData();
    struct Case {
        const char* name;
        QVariantMap fields;
        QVariant stored; // ADDRESS_ADDRESS
    };
    // The region's name is read from TBL_REG_RF rather than written out, so the full case expects
    // whatever name that row holds.
    const QString region = scalar(QStringLiteral("select NAME from TBL_REG_RF where ID = 35")).toString();
    const QList<Case> cases{
        {"full",
         {{"ZIP", "143100"}, {"REGION", 35}, {"SUBREGION", 7}, {"TOWN", "Ивановка"}, {"STREET", "Ленина"}, {"HOUSE", "5а"}},
         QStringLiteral("143100; %1; Лесной городской округ; Ивановка; Ленина; 5а ").arg(region)},
        {"street only", {{"STREET", "Ленина"}}, QStringLiteral("; ; ; ; Ленина;  ")},
        {"all empty", {{"STREET", ""}}, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form per case keeps one case's record from carrying into the next.
        auto form = newForm();
        TAddressEditFrame* frame = frameOf(form.get());
        // Inserting on the frame's query puts the form in the new-record state that Save then
        // posts.
        frame->Query->insert();
        for (auto it = c.fields.cbegin(); it != c.fields.cend(); ++it)
            frame->Query->field(it.key()).setValue(it.value());
        // Save must post without throwing. AddressId then holds the new row's key, and the checks
        // below query by it.
        ASSERT_NO_THROW(form->Save());
        const QString id = QString::number(AddressId);
        EXPECT_EQ(scalar("select ADDRESS_ADDRESS from ADDRESS where ADDRESS_ID = " + id), c.stored);
        // Only cases that give no TOWN run this check; the full case sets a town.
        if (c.fields.value("TOWN").toString().isEmpty())
            EXPECT_EQ(scalar("select TOWN from ADDRESS where ADDRESS_ID = " + id), QVariant()) << "an empty settlement is null";
    }
}

// Types into the street, town and house edits as a user would. It then saves with the save action
// while focus is still in the house edit, so the edit's pending text must reach the record before
// it is posted.
TEST_F(AddressEditTest, NewAddressTypedAndSavedWithCtrlSFromTheHouseEdit)
{
    createData();
    const int before = addressCount();
    auto form = newForm();
    TAddressEditFrame* frame = frameOf(form.get());
    // The whole step runs while the window is shown, so the row is checked after the save action
    // and before the footer button closes the window.
    const int r = showModal(form.get(), [&](QDialog* d) {
        typeInto(frame->StreetEdit, QStringLiteral("Мира"));
        frame->TownEdit->setFocus();
        QApplication::processEvents();
        // The town box is focused first, then its line edit receives the keys directly.
        keyClicks(frame->TownEdit->lineEdit(), QStringLiteral("Хутор"));
        typeInto(frame->HouseEdit, QStringLiteral("12"));
        // Ctrl+S while the house edit still holds the typed text.
        form->SaveAction->trigger();
        QApplication::processEvents();
        EXPECT_GT(AddressId, 0);
        EXPECT_EQ(rows("select TOWN, STREET, HOUSE, ADDRESS_ADDRESS from ADDRESS where ADDRESS_ID = "
                       + QString::number(AddressId)),
                  QStringList{QStringLiteral("Хутор|Мира|12|; ; ; Хутор; Мира; 12 ")});
        // Closing with SaveBtn after the save action must not insert a second time; the count
        // check after showModal confirms this.
        return click(d, "SaveBtn");
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_EQ(addressCount(), before + 1) << "one row, saved once";
}

TEST_F(AddressEditTest, ExistingAddressIsEditedAndAnUntouchedNewOneStoresNothing)
{
    createData();
    // A stored row whose one-line text is 'old', so the check can tell whether a save rebuilt the
    // text.
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, STREET, HOUSE, ADDRESS_ADDRESS) values (9001, 'Садовая', '1', 'old')"));
    {
        // Opening by id loads the row: the title switches to editing, and the text and street
        // edits show the stored values.
        auto form = newForm(9001);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Редактирование адреса"));
        TAddressEditFrame* frame = frameOf(form.get());
        EXPECT_EQ(frame->AddressEdit->toPlainText(), QStringLiteral("old"));
        EXPECT_EQ(frame->StreetEdit->text(), QStringLiteral("Садовая"));
        // AddressId is set to the row's key before showing, so the later check shows that the save
        // left it on the edited row.
        AddressId = 9001;
        const int r = showModal(form.get(), [&](QDialog* d) {
            typeInto(frame->HouseEdit, QStringLiteral("3"));
            return click(d, "SaveBtn");
        });
        EXPECT_EQ(r, ui::mrOk);
        EXPECT_EQ(AddressId, 9001);
        // Changing only the house rebuilds the whole one-line text from the parts, replacing
        // 'old'.
        EXPECT_EQ(rows("select HOUSE, ADDRESS_ADDRESS from ADDRESS where ADDRESS_ID = 9001"),
                  QStringList{QStringLiteral("3|; ; ; ; Садовая; 3 ")});
    }
    // A new address left empty: OK stores nothing and AddressId keeps the caller's value.
    const int before = addressCount();
    // The values -1 and 9001 cover a caller with no address and a caller with one.
    for (int callers : {-1, 9001}) {
        AddressId = callers;
        auto form = newForm();
        EXPECT_EQ(showModal(form.get(), [&](QDialog* d) { return click(d, "SaveBtn"); }), ui::mrOk);
        EXPECT_EQ(AddressId, callers);
        EXPECT_EQ(addressCount(), before);
    }
}

TEST_F(AddressEditTest, RefusedSaveKeepsTheWindowOpenWithTheServersMessageAndAddressIdUnchanged)
{
    createData();
    // A trigger that raises a database exception before every insert makes the server refuse the
    // save.
    exec(QStringLiteral("create exception E_NO_ADDRESS 'Адреса не принимаются'"));
    exec(QStringLiteral("create trigger T_NO_ADDRESS for ADDRESS before insert as begin exception E_NO_ADDRESS; end"));
    AddressId = -1;
    const int before = addressCount();
    auto form = newForm();
    TAddressEditFrame* frame = frameOf(form.get());
    int stillOpen = -1;
    const int r = showModal(form.get(), [&](QDialog* d) {
        typeInto(frame->StreetEdit, QStringLiteral("Мира"));
        // click returns 0 while the window stays open. stillOpen becomes 1 only if that and
        // isVisible agree, and the step then leaves through Cancel.
        stillOpen = click(d, "SaveBtn") == 0 && d->isVisible();
        return click(d, "CancelBtn");
    });
    EXPECT_EQ(stillOpen, 1);
    EXPECT_EQ(r, ui::mrCancel);
    EXPECT_EQ(AddressId, -1);
    // Exactly one message reaches the fixture's answerer, and its text carries the exception's
    // message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Адреса не принимаются"))) << messages[0].text.toStdString();
    EXPECT_EQ(frame->StreetEdit->text(), QStringLiteral("Мира")) << "the typed address stays";
    EXPECT_EQ(addressCount(), before);
}

// The stored SUBREGION 7 must show by its district name. That name appears as "Лесной городской
// округ" and never as "городской округ Лесной", and the list is in sorted order.
TEST_F(AddressEditTest, DistrictsOnlyForRegion35SortedByTheMovedName)
{
    createData();
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, REGION, SUBREGION) values (9002, 35, 7)"));
    auto form = newForm(9002);
    TAddressEditFrame* frame = frameOf(form.get());
    EXPECT_EQ(frame->RegionQuery->field(QStringLiteral("ID")).asInteger(), 35) << "35 first";
    // Row 1 of RegionQuery, the second row, must be region 34.
    frame->RegionQuery->setRecNo(1);
    EXPECT_EQ(frame->RegionQuery->field(QStringLiteral("ID")).asInteger(), 34) << "then 34";

    const QStringList names = column(*frame->SubRegionQuery, QStringLiteral("NAME"));
    EXPECT_TRUE(names.contains(QStringLiteral("Лесной городской округ")));
    EXPECT_FALSE(names.contains(QStringLiteral("городской округ Лесной")));
    // Comparing with a copy sorted by std::sort checks that the list is in plain QString order.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(frame->SubRegionEdit->text(), QStringLiteral("Лесной городской округ"));

    // Another region: no districts, and the district the list can no longer show goes.
    choose(frame->RegionEdit, 34);
    EXPECT_EQ(frame->SubRegionQuery->recordCount(), 0);
    EXPECT_TRUE(frame->Query->field(QStringLiteral("SUBREGION")).isNull());
    // Choosing 35 again brings back the same number of districts, so the list is requeried for the
    // region.
    choose(frame->RegionEdit, 35);
    EXPECT_EQ(frame->SubRegionQuery->recordCount(), names.size());
}

// A new address with no region lists every TBL_MUN_AREA row, in both the query and the combo;
// choosing region 34 empties the list.
TEST_F(AddressEditTest, ANewAddressOffersEveryMunicipalAreaUntilARegionIsChosen)
{
    createData();
    const int areas = scalar(QStringLiteral("select count(*) from TBL_MUN_AREA")).toInt();
    ASSERT_GT(areas, 0);
    auto form = newForm();
    // SetId(-1) is called explicitly to check that it keeps the unfiltered list.
    form->SetId(-1);
    TAddressEditFrame* frame = frameOf(form.get());
    EXPECT_EQ(frame->SubRegionQuery->recordCount(), areas);
    EXPECT_EQ(frame->SubRegionEdit->comboBox()->count(), areas);
    choose(frame->RegionEdit, 34);
    EXPECT_EQ(frame->SubRegionQuery->recordCount(), 0);
}

// The district list follows the row's region, also where the region box does
// not follow the row.
TEST_F(AddressEditTest, DistrictsFollowTheRowsRegionWhenTheBoxDoesNot)
{
    createData();
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, REGION, SUBREGION) values (9002, 35, 7)"));
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, REGION) values (9003, 34)"));
    auto form = newForm(9003);
    TAddressEditFrame* frame = frameOf(form.get());
    EXPECT_EQ(frame->SubRegionQuery->recordCount(), 0);
    // Disabling controls on every dataset in the frame stops the region box from following the
    // row. Any change in the district list must then come from the record's REGION field.
    for (db::Dataset* ds : frame->findChildren<db::Dataset*>())
        ds->disableControls();
    // Open moves to row 9002, whose region 35 has districts.
    frame->Open(9002);
    EXPECT_GT(frame->SubRegionQuery->recordCount(), 0) << "region 35 has districts";
    // Setting REGION on the record alone, with controls still disabled, must empty the list again.
    frame->Query->field(QStringLiteral("REGION")).setValue(34);
    EXPECT_EQ(frame->SubRegionQuery->recordCount(), 0);
}

TEST_F(AddressEditTest, EnterOnAFocusedButtonPressesIt)
{
    createData();
    auto form = newForm();
    form->SetId(-1);
    TAddressEditFrame* frame = frameOf(form.get());
    bool movedToSave = false;
    const int r = showModal(form.get(), [&](QDialog* d) {
        typeInto(frame->StreetEdit, QStringLiteral("Мира"));
        // Tab from the house reaches "Сохранить".
        frame->HouseEdit->setFocus();
        QApplication::processEvents();
        // Tab from the house edit must land on the Save button, so the button is next in the tab
        // order.
        keyClick(frame->HouseEdit, Qt::Key_Tab);
        QApplication::processEvents();
        movedToSave = QApplication::focusWidget() == form->SaveBtn;
        form->SaveBtn->setFocus();
        // Return on the focused button presses it rather than moving focus, so the window closes
        // with mrOk.
        keyClick(form->SaveBtn, Qt::Key_Return);
        QApplication::processEvents();
        // mrNone marks a window that is still shown, as distinct from one that has closed.
        return d->isVisible() ? int(ui::mrNone) : d->result();
    });
    EXPECT_TRUE(movedToSave);
    EXPECT_EQ(r, ui::mrOk);
    // After the save AddressId is the new row's key, so its STREET must hold the typed text.
    EXPECT_EQ(scalar(QStringLiteral("select STREET from ADDRESS where ADDRESS_ID = %1").arg(AddressId)).toString(),
              QStringLiteral("Мира"));
}

TEST_F(AddressEditTest, EnterMovesToTheNextControl)
{
    createData();
    auto form = newForm();
    TAddressEditFrame* frame = frameOf(form.get());
    QWidget* after = nullptr;
    showModal(form.get(), [&](QDialog*) {
        frame->ZIPEdit->setFocus();
        QApplication::processEvents();
        // Return in the ZIP edit must move focus to the region box or to a widget inside it, such
        // as the combo's editor. The step then cancels without saving.
        keyClick(frame->ZIPEdit, Qt::Key_Return);
        QApplication::processEvents();
        after = QApplication::focusWidget();
        return int(ui::mrCancel);
    });
    EXPECT_TRUE(after && (after == frame->RegionEdit || frame->RegionEdit->isAncestorOf(after)))
        << (after ? after->objectName().toStdString() : "none");
}

} // namespace
