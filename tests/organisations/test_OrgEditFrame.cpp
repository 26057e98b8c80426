// The organisation card: colouring, the lists that follow the record, the owner
// lock, INN and KPP through a save and a reopening, the name boxes, the address
// buttons, the pickers, the schema stamp and the typed text taken by a save.
#include "OrgFixture.h"

#include "organisations/AddressEditFormUnit.h"
#include "organisations/AddressEditFrameUnit.h"
#include "organisations/DictFindFormUnit.h"
#include "organisations/OrgEditFrameUnit.h"
#include "organisations/OrganisationsModule.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int kOrg = 7001;

// Fixture that keeps at most one card alive at a time; each openCard replaces the previous card,
// and TearDown destroys the current one.
class OrgEditFrameTest : public OrgFixture {
protected:
    void TearDown() override
    {
        // The card and its datasets are destroyed before the base fixture's teardown runs, so the
        // card never outlives the fixture's own cleanup.
        frame.reset();
        OrgFixture::TearDown();
    }

    // A card shown on screen and opened on the organisation (-1: a new one).
    TOrgEditFrame* openCard(int id)
    {
        // Assigning a new card destroys the previous one, so any pointer returned by an earlier
        // openCard stops being valid here.
        frame = std::make_unique<TOrgEditFrame>();
        frame->Open(id);
        frame->show();
        // The card is made the active window and pending events are processed, so focus changes
        // and typed keys reach its controls before the caller checks anything.
        QApplication::setActiveWindow(frame.get());
        QApplication::processEvents();
        return frame.get();
    }
    void insertOrg(const QString& columns, const QString& values, int id = kOrg)
    {
        // Column list and values are pasted in as raw SQL, so text values need their own quotes.
        // For example, insertOrg("ORG_NAME", "'x'") runs "insert into ORG (ORG_ID, ORG_NAME)
        // values (7001, 'x')".
        exec(QStringLiteral("insert into ORG (ORG_ID, %1) values (%2, %3)").arg(columns).arg(id).arg(values));
    }
    QVariant orgValue(const QString& column, int id = kOrg) const
    {
        // The column is pasted in as SQL, so it may also be an expression over several columns, as
        // in the codes test that joins INN, KPP and OKPO_CODE.
        return scalar(QStringLiteral("select %1 from ORG where ORG_ID = %2").arg(column).arg(id));
    }
    // A field of the current card's main query, looked up by name; it needs a card opened first.
    db::Field& field(const char* name) const { return frame->Query->field(QString::fromLatin1(name)); }
    // A control counts as required when its colour is exactly RequiredColor; any other colour
    // counts as plain.
    static bool required(ui::DbLookupCombo* c) { return c->color() == RequiredColor; }
    static bool required(ui::DbEdit* e) { return e->color() == RequiredColor; }
    // Leaves the focused control by focusing the name edit (or the INN edit).
    void leaveTo(QWidget* w)
    {
        // The control that had focus loses it. Processing events lets its focus-out handling run
        // before the next check.
        w->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<TOrgEditFrame> frame;
};

TEST_F(OrgEditFrameTest, RequiredFieldsAreColouredAtEachMoment)
{
    createData();
    TOrgEditFrame* f = openCard(-1);
    ASSERT_EQ(f->Query->state(), db::DataState::Insert);
    EXPECT_FALSE(field("ORG_ID").isNull()) << "the key is taken when the card is created";

    // The steps run in order on the same new card, so each case starts from the state the previous
    // case left.
    struct Case {
        const char* name;
        std::function<void()> step;
        QList<QWidget*> coloured, plain;
    };
    const QList<Case> cases{
        {"new card", [] {},
         {f->NameEdit, f->SocSystemLookup, f->OKATOEdit, f->OKFSEdit, f->TypeOrgLookup, f->OPFLookup, f->INNEdit},
         {f->KindOrgLookup, f->KPPEdit, f->OKTMOEdit}},
        {"name filled",
         [&] {
             // Filling the name and moving focus away must clear the name's colour.
             typeInto(f->NameEdit, QStringLiteral("Школа"));
             leaveTo(f->INNEdit);
         },
         {f->SocSystemLookup, f->TypeOrgLookup}, {f->NameEdit}},
        {"type with kinds, no kind",
         [&] {
             choose(f->SocSystemLookup, 1);
             choose(f->TypeOrgLookup, 10100);
             // After the two choices, MarkRequiredFields is called directly so the colours are
             // recomputed for the new branch and type.
             f->MarkRequiredFields();
         },
         {f->KindOrgLookup}, {f->SocSystemLookup, f->TypeOrgLookup}},
        {"kind chosen", [&] { choose(f->KindOrgLookup, 1001); }, {}, {f->KindOrgLookup}},
        {"type 70300 has no kinds",
         [&] {
             choose(f->SocSystemLookup, 7);
             choose(f->TypeOrgLookup, 70300);
             f->MarkRequiredFields();
             // The kind lookup's exit handler is called by hand, as if focus had left it, so the
             // kind colour is checked after that path too.
             f->KindOrgLookupExit();
         },
         {}, {f->KindOrgLookup, f->TypeOrgLookup}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        // Each widget's Base colour is compared with RequiredColor, and the widget name is printed
        // when a check fails.
        for (QWidget* w : c.coloured)
            EXPECT_EQ(w->palette().color(QPalette::Base), RequiredColor) << w->objectName().toStdString();
        for (QWidget* w : c.plain)
            EXPECT_NE(w->palette().color(QPalette::Base), RequiredColor) << w->objectName().toStdString();
    }
    // The kind 1001 chosen earlier must survive the switch to a type that has no kinds.
    EXPECT_TRUE(field("KIND_ORG_ID").asInteger() == 1001) << "a kind is not emptied by another type";
}

TEST_F(OrgEditFrameTest, AnEditableListIsNeverShadedLikeADisabledOne)
{
    createData();
    TOrgEditFrame* f = openCard(-1);
    // The text area of every drop-down is painted in its input colour, the ОКВЭД
    // code (never coloured by a check) included.
    for (ui::DbLookupCombo* c : f->findChildren<ui::DbLookupCombo*>()) {
        // Read-only drop-downs are skipped; only editable ones must look the same as an edit box.
        if (c->isReadOnly())
            continue;
        SCOPED_TRACE(c->objectName().toStdString());
        const QPalette p = c->comboBox()->palette();
        // The inner combo's Button colour must match both the outer control's Base and its own
        // Base, so no part of an editable list is shaded.
        EXPECT_EQ(p.color(QPalette::Button), c->palette().color(QPalette::Base));
        EXPECT_EQ(p.color(QPalette::Button), p.color(QPalette::Base));
    }
    // OKVED is never coloured by a check, so its Button colour must equal the application's plain
    // Base colour.
    EXPECT_EQ(f->OKVEDEdit->comboBox()->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Base));
}

TEST_F(OrgEditFrameTest, ListsFollowTheRecordsBranchAndType)
{
    createData();
    // A type of branch 2 on a branch-1 card, and a kind of another type.
    insertOrg(QStringLiteral("SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID"), QStringLiteral("1, 20100, 1001"));
    TOrgEditFrame* f = openCard(kOrg);
    const QStringList branches = column(*f->TypeOrgQuery, QStringLiteral("BRANCH_ID"));
    EXPECT_FALSE(branches.isEmpty());
    // Every BRANCH_ID in the type list is "1" when the count of "1" equals the list size.
    EXPECT_EQ(branches.count(QStringLiteral("1")), branches.size());
    // The kind list is filtered by the record's type 20100, even though that type is missing from
    // the branch-1 type list.
    EXPECT_EQ(column(*f->KindOrgQuery, QStringLiteral("TYPE_ORG_ID")).count(QStringLiteral("20100")),
              f->KindOrgQuery->recordCount());
    EXPECT_EQ(f->TypeOrgLookup->text(), QString()) << "a type not of the branch shows empty";
    EXPECT_TRUE(required(f->TypeOrgLookup));
    EXPECT_EQ(f->KindOrgLookup->text(), QString());
    EXPECT_TRUE(required(f->KindOrgLookup));
    // The field still holds 20100 even though the lookup shows nothing.
    EXPECT_EQ(field("TYPE_ORG_ID").asInteger(), 20100) << "nothing is emptied by itself";

    // The lists follow the record, not a list's current row.
    f->SocSystemQuery->last();
    f->TypeOrgQuery->last();
    // Choosing branch 2 refilters the types to branch 2, where 20100 exists, so the type lookup
    // shows a text again.
    choose(f->SocSystemLookup, 2);
    EXPECT_EQ(column(*f->TypeOrgQuery, QStringLiteral("BRANCH_ID")).count(QStringLiteral("2")), f->TypeOrgQuery->recordCount());
    EXPECT_FALSE(f->TypeOrgLookup->text().isEmpty());
    EXPECT_EQ(column(*f->KindOrgQuery, QStringLiteral("TYPE_ORG_ID")).count(QStringLiteral("20100")),
              f->KindOrgQuery->recordCount());
    EXPECT_EQ(field("KIND_ORG_ID").asInteger(), 1001);
    // Choosing a kind from the type's own list clears the kind's required colour.
    choose(f->KindOrgLookup, 2001);
    EXPECT_FALSE(required(f->KindOrgLookup));
}

TEST_F(OrgEditFrameTest, Forms3_6_7LockTheOwnerAndAnotherFormUnlocksItEmpty)
{
    createData();
    // The record starts with form 4, under which the owner OKTMO_ID may be set.
    insertOrg(QStringLiteral("OKFS_ID, OKTMO_ID"), QStringLiteral("4, 46606000"));
    TOrgEditFrame* f = openCard(kOrg);
    EXPECT_FALSE(f->OKTMOEdit->isReadOnly());
    // Before each form the owner is set again, so the emptying is checked anew for every one of
    // forms 3, 6 and 7.
    for (int form : {3, 6, 7}) {
        SCOPED_TRACE(form);
        field("OKTMO_ID").setValue(46606000);
        choose(f->OKFSEdit, form);
        EXPECT_TRUE(field("OKTMO_ID").isNull());
        EXPECT_TRUE(f->OKTMOEdit->isReadOnly());
        EXPECT_TRUE(f->OKTMOEdit->editButton(0)->isHidden());
        EXPECT_FALSE(f->OKTMOEdit->isDropDownButtonVisible());
        // A locked owner is painted MenuColor, not the required or plain colour.
        EXPECT_EQ(f->OKTMOEdit->color(), TOrgEditFrame::MenuColor);
    }
    // Read-only on and off again: still locked.
    f->SetReadOnly(true);
    f->SetReadOnly(false);
    EXPECT_TRUE(f->OKTMOEdit->isReadOnly());
    EXPECT_TRUE(f->JAddressEdit->isReadOnly()) << "the address edits stay read-only";

    // Form 4 unlocks the owner and shows its buttons again, but the value emptied by the earlier
    // forms stays null.
    choose(f->OKFSEdit, 4);
    EXPECT_FALSE(f->OKTMOEdit->isReadOnly());
    EXPECT_FALSE(f->OKTMOEdit->editButton(0)->isHidden());
    EXPECT_TRUE(f->OKTMOEdit->isDropDownButtonVisible());
    EXPECT_TRUE(field("OKTMO_ID").isNull()) << "the emptied owner is not brought back";
}

// A card whose datasets no longer drive its controls (a reused hidden editor's)
// applies what a fresh card applies as it shows a record, from the row: opened
// on another organisation, and when a field is set by code.
TEST_F(OrgEditFrameTest, ACardWhoseControlsDoNotFollowItsRowsAppliesItsRulesFromTheRow)
{
    createData();
    // First record has form 4 and an owner. Record kOrg+1 has branch 2 and form 3. Record kOrg+2
    // has no type and form 5.
    insertOrg(QStringLiteral("SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID, OKFS_ID, OKTMO_ID, OKATO_ID, OKVED_ID, OKPO_CODE"),
              QStringLiteral("1, 10100, 1001, 4, 46606000, 46603151, 37, 1928374"));
    insertOrg(QStringLiteral("SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID, OKFS_ID, OKTMO_ID, OKATO_ID, OKVED_ID, OKPO_CODE"),
              QStringLiteral("2, 20100, 2001, 3, 46606000, 45, 2, 43827160"), kOrg + 1);
    insertOrg(QStringLiteral("SOC_SYSTEM_ID, OKFS_ID, OKTMO_ID"), QStringLiteral("2, 5, 46603000"), kOrg + 2);
    TOrgEditFrame* f = openCard(kOrg);
    EXPECT_FALSE(f->OKTMOEdit->isReadOnly());
    // Every dataset of the card stops driving its controls, so what follows can only pass if the
    // card applies its rules from the row itself.
    for (db::Dataset* ds : f->findChildren<db::Dataset*>())
        ds->disableControls();
    const auto name = [&](const QString& sql) { return scalar(sql).toString(); };

    // Opening record kOrg+1 with form 3 must empty and lock the owner, fill every name box from
    // its dictionary, and filter the types by branch 2.
    f->Open(kOrg + 1);
    EXPECT_TRUE(field("OKTMO_ID").isNull()) << "form 3 has no owner";
    EXPECT_TRUE(f->OKTMOEdit->isReadOnly());
    EXPECT_FALSE(f->OKTMOEdit->isDropDownButtonVisible());
    EXPECT_EQ(f->StaticText30->text(), name(QStringLiteral("select NAME from TBL_OKVED where ID = 2")));
    EXPECT_EQ(f->StaticText31->text(), name(QStringLiteral("select NAME from TBL_SOC_SYSTEM where ID = 2")));
    EXPECT_EQ(f->StaticText32->text(), name(QStringLiteral("select NAME from TBL_FORM_SOB where ID = 3")));
    EXPECT_EQ(f->StaticText33->text(), name(QStringLiteral("select NAME from TBL_OKTMO where ID = 45")));
    // The owner box is empty because form 3 emptied OKTMO_ID.
    EXPECT_EQ(f->StaticText34->text(), QString());
    EXPECT_EQ(f->StaticText35->text(), name(QStringLiteral("select NAME from TBL_OKPO where ID = 43827160")));
    EXPECT_EQ(column(*f->TypeOrgQuery, QStringLiteral("BRANCH_ID")).count(QStringLiteral("2")), f->TypeOrgQuery->recordCount());
    EXPECT_FALSE(required(f->TypeOrgLookup));
    EXPECT_FALSE(required(f->KindOrgLookup));
    // The save must succeed and write the emptied owner as null to the table.
    ASSERT_NO_THROW(f->SaveData());
    EXPECT_EQ(orgValue(QStringLiteral("OKTMO_ID"), kOrg + 1), QVariant());

    // Fields set by code, as the import sets the type: the rules follow them.
    f->Open(kOrg + 2);
    EXPECT_FALSE(f->OKTMOEdit->isReadOnly());
    EXPECT_EQ(f->StaticText34->text(), name(QStringLiteral("select NAME from TBL_OKTMO where ID = 46603000")));
    EXPECT_EQ(f->StaticText32->text(), name(QStringLiteral("select NAME from TBL_FORM_SOB where ID = 5")));
    // Setting the type by code must refilter the kinds to type 20200; that type has kinds and the
    // record has none, so the kind turns required.
    field("TYPE_ORG_ID").setValue(20200);
    EXPECT_EQ(column(*f->KindOrgQuery, QStringLiteral("TYPE_ORG_ID")).count(QStringLiteral("20200")),
              f->KindOrgQuery->recordCount());
    EXPECT_GT(f->KindOrgQuery->recordCount(), 0);
    EXPECT_TRUE(required(f->KindOrgLookup)) << "the type has kinds and the card none";
    // Setting form 7 by code must empty and lock the owner and clear its name box.
    field("OKFS_ID").setValue(7);
    EXPECT_TRUE(field("OKTMO_ID").isNull());
    EXPECT_TRUE(f->OKTMOEdit->isReadOnly());
    EXPECT_EQ(f->StaticText34->text(), QString());
}

TEST_F(OrgEditFrameTest, ReadOnlyCardsButtonsOpenNothing)
{
    createData();
    // The record has no legal address, so the address buttons would have to create one if they
    // were active.
    insertOrg(QStringLiteral("J_ADDRESS_ID"), QStringLiteral("null"));
    TOrgEditFrame* f = openCard(kOrg);
    f->SetReadOnly(true);
    int shown = 0;
    // Every modal dialog shown is counted and accepted; the five button clicks on a read-only card
    // must open none.
    onModal([&](QDialog*) {
        ++shown;
        return int(ui::mrOk);
    });
    f->JAddressEditEditButtons0Click();
    f->FAddressEditEditButtons1Click();
    f->OKVEDEditEditButtons0Click();
    f->OKATOEditEditButtons0Click();
    f->OKTMOEditEditButtons0Click();
    EXPECT_EQ(shown, 0);
    // None of the clicks may have changed the card's record.
    EXPECT_EQ(f->Query->modified(), false);
}

TEST_F(OrgEditFrameTest, InnAndKppKeepTheirDigitsThroughSaveAndReopen)
{
    createData();
    struct Case {
        const char* name;
        QString inn, kpp;              // put into the fields
        QVariant storedInn, storedKpp; // in the table
        QString shownInn, shownKpp;    // the fields after reopening
    };
    // Numbers lose leading zeros in the table: "0274062111" is stored as 274062111 and shown
    // padded again as "0274062111". Ten-digit INNs come back with two trailing blanks, and blank
    // inputs are stored as null.
    const QList<Case> cases{
        {"10 digits", "7701234567", "770101001", "7701234567", "770101001", "7701234567  ", "770101001"},
        {"12 digits", "500100732259", "", "500100732259", QVariant(), "500100732259", ""},
        {"leading zeros", "0274062111", "012345678", "274062111", "12345678", "0274062111  ", "012345678"},
        {"blanks", "            ", "         ", QVariant(), QVariant(), "", ""},
    };
    // Each case inserts its own row, with id counting up from kOrg+1.
    int id = kOrg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        insertOrg(QStringLiteral("ORG_NAME"), QStringLiteral("'x'"), ++id);
        {
            // This card only sets and saves the fields; the openCard after the block replaces it
            // with a fresh card that reads the stored values.
            TOrgEditFrame* f = openCard(id);
            field("INN").setAsString(c.inn);
            field("KPP").setAsString(c.kpp);
            ASSERT_NO_THROW(f->SaveData());
        }
        EXPECT_EQ(orgValue(QStringLiteral("INN"), id), c.storedInn);
        EXPECT_EQ(orgValue(QStringLiteral("KPP"), id), c.storedKpp);
        TOrgEditFrame* f = openCard(id);
        EXPECT_EQ(field("INN").asString(), c.shownInn);
        EXPECT_EQ(field("KPP").asString(), c.shownKpp);
        // The edit's text is compared trimmed, since the field may carry trailing blanks.
        EXPECT_EQ(f->INNEdit->text().trimmed(), c.shownInn.trimmed());
    }
}

// Codes that lost their leading zeros in the number columns, and codes longer
// than their usual length (as an import may bring them): shown padded, never
// cut, and a save of the card writes them back unchanged. One card shows the
// records one after the other, so a mask widened for a long value goes back.
TEST_F(OrgEditFrameTest, CodesAreShownWithTheirZerosAndNeverCut)
{
    createData();
    struct Case {
        const char* name;
        const char* inn;
        const char* kpp;
        const char* okpo; // stored numbers
        QString shownInn, shownKpp, shownOkpo;
    };
    // "longer": a 13-digit INN and a 10-digit KPP are shown whole, and a 9-digit OKPO is padded to
    // 10. "longest OKPO": KPP 1 is shown as "000000001" and the 18-digit OKPO is kept whole.
    const QList<Case> cases{
        {"leading zeros", "123456789", "12301033", "1234567", "0123456789", "012301033", "01234567"},
        {"longer", "1234567890123", "1234567890", "123456789", "1234567890123", "1234567890", "0123456789"},
        {"usual", "500100732259", "770101001", "43827160", "500100732259", "770101001", "43827160"},
        {"longest OKPO", "7701234567", "1", "123456789012345678", "7701234567", "000000001", "123456789012345678"},
    };
    int id = kOrg;
    // One new card shows every record through Open; its input masks at this point are the baseline
    // the later records are compared with.
    TOrgEditFrame* f = openCard(-1);
    const QString innMask = f->INNEdit->inputMask(), kppMask = f->KPPEdit->inputMask();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        insertOrg(QStringLiteral("ORG_NAME, INN, KPP, OKPO_CODE"),
                  QStringLiteral("'x', %1, %2, %3").arg(QLatin1String(c.inn), QLatin1String(c.kpp), QLatin1String(c.okpo)),
                  ++id);
        f->Open(id);
        EXPECT_EQ(f->INNEdit->text().trimmed(), c.shownInn);
        EXPECT_EQ(f->KPPEdit->text().trimmed(), c.shownKpp);
        EXPECT_EQ(f->OKPOEdit->text(), c.shownOkpo);
        // The mask must be back to the baseline only when the value fits the usual 12 or 9
        // characters; a longer value may widen it.
        if (c.shownInn.size() <= 12)
            EXPECT_EQ(f->INNEdit->inputMask(), innMask);
        if (c.shownKpp.size() <= 9)
            EXPECT_EQ(f->KPPEdit->inputMask(), kppMask);
        // Changing the name makes the record modified, so SaveData really writes it and the three
        // codes must come back unchanged.
        field("ORG_NAME").setAsString(QStringLiteral("y"));
        ASSERT_NO_THROW(f->SaveData());
        // The three stored numbers are joined with '|' in SQL and compared with the inserted
        // texts, e.g. "123456789|12301033|1234567".
        EXPECT_EQ(orgValue(QStringLiteral("INN || '|' || KPP || '|' || OKPO_CODE"), id).toString(),
                  QStringLiteral("%1|%2|%3").arg(QLatin1String(c.inn), QLatin1String(c.kpp), QLatin1String(c.okpo)));
    }
}

TEST_F(OrgEditFrameTest, NameBoxesShowTheChosenEntriesNames)
{
    createData();
    TOrgEditFrame* f = openCard(-1);
    const auto name = [&](const QString& sql) { return scalar(sql).toString(); };
    struct Case {
        const char* name;
        std::function<void()> step;
        QLabel* box;
        QString expected;
    };
    // The cases run in order on one new card; each step sets one field and checks its name box.
    const QList<Case> cases{
        {"OKVED", [&] { choose(f->OKVEDEdit, 37); }, f->StaticText30, name("select NAME from TBL_OKVED where ID = 37")},
        {"unknown OKVED", [&] { field("OKVED_ID").setValue(99999); }, f->StaticText30, QString()},
        {"branch", [&] { choose(f->SocSystemLookup, 1); }, f->StaticText31, QStringLiteral("Здравоохранение")},
        {"form", [&] { choose(f->OKFSEdit, 5); }, f->StaticText32, QStringLiteral("Муниципальная собственность")},
        {"place", [&] { choose(f->OKATOEdit, 46603151); }, f->StaticText33,
         name("select NAME from TBL_OKTMO where ID = 46603151")},
        {"owner", [&] { choose(f->OKTMOEdit, 46606000); }, f->StaticText34, QStringLiteral("Ивановский муниципальный район")},
        {"OKPO typed", [&] { typeInto(f->OKPOEdit, QStringLiteral("1928374")); }, f->StaticText35,
         name("select NAME from TBL_OKPO where ID = 1928374")},
        {"OKPO partial", [&] { keyClick(f->OKPOEdit, Qt::Key_Backspace); }, f->StaticText35, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        EXPECT_EQ(c.box->text(), c.expected);
        // The tooltip repeats the box's text, so a long name cut by the box width can still be
        // read.
        EXPECT_EQ(c.box->toolTip(), c.expected);
    }
    EXPECT_FALSE(f->StaticText30->text().isEmpty() && f->StaticText34->text().isEmpty());
}

TEST_F(OrgEditFrameTest, OkpoOtherThanDigitsIsRefusedWithAMessageAndTheFocusStays)
{
    createData();
    insertOrg(QStringLiteral("OKPO_CODE"), QStringLiteral("1928374"));
    TOrgEditFrame* f = openCard(kOrg);
    // A code with a letter and a 19-digit code are both refused; 19 digits is one more than the
    // longest OKPO kept in the codes test.
    for (const QString& typed : {QStringLiteral("12a4"), QStringLiteral("1234567890123456789")}) {
        SCOPED_TRACE(typed.toStdString());
        // Messages are cleared per input, so exactly one warning is expected for each refusal.
        messages.clear();
        typeInto(f->OKPOEdit, typed);
        // SilentAbort stops the save without it counting as a failure.
        EXPECT_THROW(f->SaveData(), db::SilentAbort) << "a refusal, never a failed save";
        QApplication::processEvents();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].caption, QStringLiteral("Внимание!"));
        EXPECT_TRUE(f->OKPOEdit->hasFocus());
        // The stored OKPO keeps its previous value after each refusal.
        EXPECT_EQ(orgValue(QStringLiteral("OKPO_CODE")), QVariant(QStringLiteral("1928374")));
    }
    // A valid 8-digit code saves normally once the wrong inputs are replaced.
    typeInto(f->OKPOEdit, QStringLiteral("43827160"));
    f->SaveData();
    EXPECT_EQ(orgValue(QStringLiteral("OKPO_CODE")), QVariant(QStringLiteral("43827160")));
}

TEST_F(OrgEditFrameTest, AddressButtonsMakeEditAndDropTheReference)
{
    createData();
    insertOrg(QStringLiteral("ORG_NAME"), QStringLiteral("'x'"));
    TOrgEditFrame* f = openCard(kOrg);
    // Takes the address frame out of the dialog being shown, so the handlers can type into its
    // edits.
    const auto addressWindow = [](QDialog* d) { return qobject_cast<TAddressEditForm*>(d)->AddressEditFrame; };

    // New: a typed address is stored and referenced.
    onModal([&](QDialog* d) {
        typeInto(addressWindow(d)->StreetEdit, QStringLiteral("Мира"));
        return click(d, "SaveBtn");
    });
    // In these steps button 0 of an address edit makes a new address, button 1 edits the
    // referenced one and button 2 drops the reference.
    f->JAddressEditEditButtons0Click();
    const qlonglong first = field("J_ADDRESS_ID").asInteger();
    ASSERT_GT(first, 0);
    // The address is shown as semicolon-separated parts, with the street in the fifth place and
    // the house after it.
    EXPECT_EQ(f->JAddressEdit->text(), QStringLiteral("; ; ; ; Мира;  "));

    // Edit: the same row, changed.
    onModal([&](QDialog* d) {
        EXPECT_EQ(addressWindow(d)->StreetEdit->text(), QStringLiteral("Мира"));
        typeInto(addressWindow(d)->HouseEdit, QStringLiteral("7"));
        return click(d, "SaveBtn");
    });
    f->JAddressEditEditButtons1Click();
    // Editing keeps the same ADDRESS_ID and changes that row's text.
    EXPECT_EQ(field("J_ADDRESS_ID").asInteger(), first);
    EXPECT_EQ(f->JAddressEdit->text(), QStringLiteral("; ; ; ; Мира; 7 "));

    // New with nothing typed: the reference stays.
    onModal([&](QDialog* d) { return click(d, "SaveBtn"); });
    // Saving an empty new address leaves the existing reference untouched.
    f->JAddressEditEditButtons0Click();
    EXPECT_EQ(field("J_ADDRESS_ID").asInteger(), first);
    // New on the actual address of a card without one, left empty: stays null.
    f->FAddressEditEditButtons0Click();
    EXPECT_TRUE(field("F_ADDRESS_ID").isNull());

    // Delete: only the reference goes.
    f->JAddressEditEditButtons2Click();
    // Dropping clears the reference and the shown text at once, before any save.
    EXPECT_TRUE(field("J_ADDRESS_ID").isNull());
    EXPECT_EQ(f->JAddressEdit->text(), QString());
    f->SaveData();
    EXPECT_EQ(orgValue(QStringLiteral("J_ADDRESS_ID")), QVariant());
    // After the save the address row itself is still in ADDRESS; only the card's reference to it
    // is gone.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ADDRESS where ADDRESS_ID = %1").arg(first)).toInt(), 1);
}

TEST_F(OrgEditFrameTest, PickersCancelKeepsOkWritesThroughTheEditsUpdateData)
{
    // The shared picker factory is set before createData; the check after it expects the shared
    // picker to exist.
    TData::DictFindFormFactory = CreateSharedDictFindForm;
    createData();
    ASSERT_NE(DictFindForm, nullptr);
    insertOrg(QStringLiteral("OKVED_ID, OKATO_ID, OKTMO_ID"), QStringLiteral("1, 45, 46603000"));
    TOrgEditFrame* f = openCard(kOrg);
    QList<QVariant> ownersChecked;
    // The owner's update-data hook records every key passed to it and accepts each one by
    // returning true.
    f->OnOKTMOEditUpdateData = [&](QVariant& key) {
        ownersChecked << key;
        return true;
    };
    // Registers a dialog handler that moves the picker's view to the row whose codeField equals
    // code and presses Save; any other dialog is cancelled.
    const auto pick = [&](const char* codeField, const QString& code) {
        onModal([=](QDialog* d) {
            auto* picker = qobject_cast<TDictFindForm*>(d);
            if (!picker)
                return int(ui::mrCancel);
            moveTo(*picker->ViewFrame(), QString::fromLatin1(codeField), code);
            return click(d, "SaveBtn");
        });
    };
    const auto cancel = [&] { onModal([](QDialog* d) { return click(d, "CancelBtn"); }); };

    // One cancel handler is registered before all three buttons; each cancelled picker must leave
    // its field's value as it was.
    cancel();
    f->OKVEDEditEditButtons0Click();
    f->OKATOEditEditButtons0Click();
    f->OKTMOEditEditButtons0Click();
    EXPECT_EQ(field("OKVED_ID").asInteger(), 1);
    EXPECT_EQ(field("OKATO_ID").asInteger(), 45);
    EXPECT_EQ(field("OKTMO_ID").asInteger(), 46603000);

    // OKVED is found by its code "55.23", which gives the row with ID 37.
    pick("CODE", QStringLiteral("55.23"));
    f->OKVEDEditEditButtons0Click();
    EXPECT_EQ(field("OKVED_ID").asInteger(), 37);
    pick("ID", QStringLiteral("46603151"));
    f->OKATOEditEditButtons0Click();
    EXPECT_EQ(field("OKATO_ID").asInteger(), 46603151);
    // The OKATO edit shows the picked ID itself as its text.
    EXPECT_EQ(f->OKATOEdit->text(), QStringLiteral("46603151"));
    pick("ID", QStringLiteral("46606000"));
    f->OKTMOEditEditButtons0Click();
    EXPECT_EQ(field("OKTMO_ID").asInteger(), 46606000);
    // Only the accepted OKTMO pick reaches the hook, so exactly one key is recorded, and it is the
    // picked value.
    ASSERT_EQ(ownersChecked.size(), 1) << "the value written back passes the owner's update-data";
    EXPECT_EQ(ownersChecked[0].toLongLong(), 46606000);
}

TEST_F(OrgEditFrameTest, SaveStampsTheSchemaOnEditOnlyAndTakesTheTypedText)
{
    createData();
    // SchemaId is the stamp a save writes into SCHEMA_ID of an edited record.
    SchemaId = 5;
    insertOrg(QStringLiteral("ORG_NAME, SCHEMA_ID"), QStringLiteral("'old', 2"));
    TOrgEditFrame* f = openCard(kOrg);
    typeInto(f->NameEdit, QStringLiteral("Новое имя"));
    // Saved while the name edit still has the focus (Ctrl+S inside the edit).
    f->SaveData();
    EXPECT_EQ(orgValue(QStringLiteral("ORG_NAME")), QVariant(QStringLiteral("Новое имя")));
    // The existing record, stored with schema 2, now holds 5.
    EXPECT_EQ(orgValue(QStringLiteral("SCHEMA_ID")), QVariant(QStringLiteral("5")));

    f = openCard(-1);
    // A new card already has its key, so the row can be found after the save.
    const qlonglong id = field("ORG_ID").asInteger();
    typeInto(f->NameEdit, QStringLiteral("Новая"));
    f->SaveData();
    EXPECT_EQ(orgValue(QStringLiteral("ORG_NAME"), int(id)), QVariant(QStringLiteral("Новая")));
    // A new record is not stamped; its SCHEMA_ID stays null.
    EXPECT_EQ(orgValue(QStringLiteral("SCHEMA_ID"), int(id)), QVariant()) << "a new card keeps the schema it has";
}

} // namespace

// How many rows of an open drop-down lie wholly inside its visible area.
int readableRows(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    const QRect visible = view->viewport()->rect();
    // The last model column is used as the shown column whose cells are measured.
    const int column = box->model()->columnCount() - 1; // a shown column
    int rows = 0;
    for (int r = 0; r < box->model()->rowCount(); ++r) {
        const QRect cell = view->visualRect(box->model()->index(r, column));
        // A row counts when its cell is at least one text line tall and both its left corners lie
        // in the viewport. With a viewport 100 high and rows 20 high from y=0, rows at 0–80 count
        // (bottom 99), so 5 rows are counted.
        if (cell.height() >= view->fontMetrics().height() && visible.contains(cell.topLeft())
            && visible.contains(cell.bottomLeft()))
            ++rows;
    }
    return rows;
}

TEST_F(OrgEditFrameTest, ColumnedDropDownsOpenWithSeveralReadableRows)
{
    createData();
    TOrgEditFrame* f = openCard(-1);
    for (ui::DbLookupCombo* box : {f->OKVEDEdit, f->OKFSEdit, f->OKATOEdit, f->OKTMOEdit}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // At least three entries are needed, or three readable rows could not be reached.
        ASSERT_GE(box->comboBox()->count(), 3);
        box->comboBox()->showPopup();
        QApplication::processEvents();
        ASSERT_TRUE(box->comboBox()->view()->isVisible());
        EXPECT_GE(readableRows(box->comboBox()), 3);
        // The popup is closed and events are processed, so the next box opens alone.
        box->comboBox()->hidePopup();
        QApplication::processEvents();
    }
}

TEST_F(OrgEditFrameTest, EachAddressButtonHasItsOwnIcon)
{
    createData();
    TOrgEditFrame* f = openCard(-1);
    for (ui::DbEdit* edit : {f->JAddressEdit, f->FAddressEdit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Both address edits must have exactly three buttons, each with an icon set.
        ASSERT_EQ(edit->editButtonCount(), 3);
        for (int i = 0; i < 3; ++i)
            ASSERT_FALSE(edit->editButton(i)->icon().isNull());
        // Each icon is rendered at 16×16 and compared pairwise, so no two buttons may share the
        // same image.
        const QImage images[] = {edit->editButton(0)->icon().pixmap(16, 16).toImage(),
                                 edit->editButton(1)->icon().pixmap(16, 16).toImage(),
                                 edit->editButton(2)->icon().pixmap(16, 16).toImage()};
        EXPECT_NE(images[0], images[1]);
        EXPECT_NE(images[1], images[2]);
        EXPECT_NE(images[0], images[2]);
    }
}
