// The organisation card's checks: within the region, the completeness rules as
// IsValid and check lines, the edit-time checks of INN, KPP, form, owner and place,
// and the organisation window that saves only a complete card.
#include "OrgFixture.h"

#include "organisations/OrgChecks.h"
#include "organisations/OrgEditFormUnit.h"
#include "organisations/OrgEditFrameUnit.h"

namespace {

// The organisation row that the card tests insert and open.
constexpr int kOrg = 7101;
// IsValidInn accepts this 10-digit INN and rejects it with the last digit changed, as the INN test
// asserts.
const QString kValidInn = QStringLiteral("7707083893");

// The cases show a text comparison, not a numeric one. "4612" and "46000000" fall between "46" and
// "47" as text, while 46 and 47 themselves, 45, 4 and null fall outside.
TEST(OrgRegionTest, WithinTheRegionIsTheTextStrictlyBetween46And47)
{
    const QList<QPair<QVariant, bool>> cases{
        {46, false}, {460, true}, {4612, true}, {46000000, true}, {47, false}, {45, false}, {4, false},
        {QVariant(), false}, {QStringLiteral("4605"), true},
    };
    for (const auto& [id, within] : cases)
        EXPECT_EQ(orgcheck::WithinRegion(id), within) << id.toString().toStdString();
}

class OrgChecksTest : public OrgFixture {
protected:
    // The card is destroyed before the base fixture's own teardown runs.
    void TearDown() override
    {
        frame.reset();
        OrgFixture::TearDown();
    }
    // A complete, consistent organisation.
    void insertValidOrg(int id = kOrg)
    {
        // Fills every required field: OKFS 5, owner OKTMO 46606000 and place OKATO 46603151.
        // Together these give no check lines, as the "all met" case requires.
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID, OPF_ID, "
                            "OKFS_ID, INN, OKATO_ID, OKTMO_ID) values (%1, 'Больница', 1, 10100, 1001, 5, 5, %2, "
                            "46603151, 46606000)")
                 .arg(id)
                 .arg(kValidInn));
    }
    // Replaces any earlier card and loads the row. When the card is shown, it is made the active
    // window and events are processed, so focus changes, and the checks tied to them, take place.
    TOrgEditFrame* openCard(int id, bool shown)
    {
        frame = std::make_unique<TOrgEditFrame>();
        frame->Open(id);
        if (shown) {
            frame->show();
            QApplication::setActiveWindow(frame.get());
            QApplication::processEvents();
        }
        return frame.get();
    }
    db::Field& field(const char* name) const { return frame->Query->field(QString::fromLatin1(name)); }
    // Each message line ends with LineBreak, so split leaves a trailing empty element that
    // removeLast drops. Empty text splits to one empty element and ends as an empty list.
    QStringList checkLines()
    {
        QString text;
        frame->GetCheckMessages(text);
        QStringList lines = text.split(orgcheck::LineBreak);
        EXPECT_TRUE(text.isEmpty() || text.endsWith(orgcheck::LineBreak));
        lines.removeLast();
        return lines;
    }
    std::unique_ptr<TOrgEditFrame> frame;
};

TEST_F(OrgChecksTest, CompletenessRulesGiveIsValidAndTheExactLines)
{
    createData();
    insertValidOrg();
    // The standard multi-line texts are split into lines so the expected lists can be built from
    // them.
    const QStringList municipal = orgcheck::OwnerMunicipalText.split(orgcheck::LineBreak);
    const QStringList subject = orgcheck::OwnerSubjectText.split(orgcheck::LineBreak);
    const QStringList place = orgcheck::PlaceText.split(orgcheck::LineBreak);
    const QString line9 = QStringLiteral("Для организаций находящихся в муниципальной собственности или собственности "
                                         "субъекта РФ обязательно указание кода собственника организации");
    struct Case {
        const char* name;
        QVariantMap fields;
        QStringList lines;
    };
    const QList<Case> cases{
        {"all met", {}, {}},
        {"only the kind missing", {{"KIND_ORG_ID", QVariant()}}, {QStringLiteral("Не заполнен вид организации")}},
        {"a kind of another type", {{"KIND_ORG_ID", 2001}}, {QStringLiteral("Не заполнен вид организации")}},
        {"a type of another branch", {{"TYPE_ORG_ID", 20100}, {"KIND_ORG_ID", 2001}},
         {QStringLiteral("Не заполнен тип организации")}},
        {"form 5, no owner", {{"OKTMO_ID", QVariant()}},
         QStringList{line9} + municipal + QStringList{QStringLiteral("Код собственника: ")}},
        {"form 5, owner 46", {{"OKTMO_ID", 46}},
         municipal + QStringList{QStringLiteral("Код собственника: Верхнеградская область")}},
        {"form 5, owner 46603151", {{"OKTMO_ID", 46603151}}, {}},
        {"form 4, owner 45", {{"OKFS_ID", 4}, {"OKTMO_ID", 45}}, {}},
        {"form 4, owner 46603000", {{"OKFS_ID", 4}, {"OKTMO_ID", 46603000}},
         subject + QStringList{QStringLiteral("Код собственника: Березовский муниципальный район")}},
        {"form 3, no owner", {{"OKFS_ID", 3}, {"OKTMO_ID", QVariant()}}, {}},
        {"place 45", {{"OKATO_ID", 45}}, {}},
        {"place 46630000", {{"OKATO_ID", 46630000}}, {}},
        {"place 46", {{"OKATO_ID", 46}},
         place + QStringList{QStringLiteral("Место фактического расположения: Верхнеградская область")}},
        {"place 46603000", {{"OKATO_ID", 46603000}},
         place + QStringList{QStringLiteral("Место фактического расположения: Березовский муниципальный район")}},
        {"place 17", {{"OKATO_ID", 17}},
         place + QStringList{QStringLiteral("Место фактического расположения: Владимирская область")}},
        {"the other fields",
         {{"ORG_NAME", QVariant()}, {"OPF_ID", QVariant()}, {"OKFS_ID", QVariant()}, {"INN", QVariant()},
          {"OKATO_ID", QVariant()}},
         {QStringLiteral("Не заполнено название организации"), QStringLiteral("Не заполнена ОПФ организации"),
          QStringLiteral("Не заполнен код формы собственности по ОКФС"), QStringLiteral("Не заполнен ИНН"),
          QStringLiteral("Не заполнен код места фактического расположения организации")}},
    };
    // Each case reopens the card from the stored row, so field changes made in one case do not
    // carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openCard(kOrg, false);
        for (auto it = c.fields.cbegin(); it != c.fields.cend(); ++it)
            field(it.key().toLatin1().constData()).setValue(it.value());
        EXPECT_EQ(checkLines(), c.lines);
        // IsValid is true exactly when there are no check lines.
        EXPECT_EQ(frame->IsValid(), c.lines.isEmpty());
        // messages collects the dialogs the code requests. A card that is not on screen requests
        // none.
        EXPECT_TRUE(messages.isEmpty()) << "a card not on screen shows nothing";
    }
}

TEST_F(OrgChecksTest, InnAndKppAreCheckedWhenTakenOver)
{
    createData();
    insertValidOrg();
    ASSERT_TRUE(IsValidInn(kValidInn));
    ASSERT_FALSE(IsValidInn(QStringLiteral("7707083894")));
    // The card is shown so that moving focus from INN to KPP runs the INN check.
    TOrgEditFrame* f = openCard(kOrg, true);
    struct Case {
        const char* name;
        QString typed;
        QString message; // empty: taken
        ui::MsgIcon icon;
        QString stored;
    };
    // A rejected entry leaves the previous valid INN in the field, followed by two blanks. An
    // accepted entry, including an empty one, is stored as typed.
    const QList<Case> cases{
        {"9 digits", "770708389", orgcheck::InnFormatText, ui::MsgIcon::Error, kValidInn + "  "},
        {"wrong check digit", "7707083894", orgcheck::InnChecksumText, ui::MsgIcon::Warning, kValidInn + "  "},
        {"12 digits", "500100732259", {}, ui::MsgIcon::None, "500100732259"},
        {"10 digits", kValidInn, {}, ui::MsgIcon::None, kValidInn},
        {"blanks", "", {}, ui::MsgIcon::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        typeInto(f->INNEdit, c.typed);
        f->KPPEdit->setFocus();
        // Events are processed twice to let the focus-out handler and the message it raises both
        // run.
        QApplication::processEvents();
        QApplication::processEvents();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].text, c.message);
            EXPECT_EQ(messages[0].icon, c.icon);
            EXPECT_EQ(messages[0].caption, QStringLiteral("Внимание!"));
            // On rejection the focus returns to the INN edit. reset clears the typed text before
            // the next case.
            EXPECT_TRUE(f->INNEdit->hasFocus()) << "the focus goes back";
            f->INNEdit->reset();
        }
        EXPECT_EQ(field("INN").asString(), c.stored);
    }

    messages.clear();
    // A valid KPP is set first, then five digits are typed. The save stops silently after one
    // warning and empties KPP, and the second save goes through.
    field("KPP").setValue(QStringLiteral("770101001"));
    typeInto(f->KPPEdit, QStringLiteral("12345"));
    EXPECT_THROW(f->SaveData(), db::SilentAbort);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, orgcheck::KppFormatText);
    EXPECT_EQ(messages[0].icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(field("KPP").isNull()) << "the KPP ends empty";
    EXPECT_EQ(f->KPPEdit->text().trimmed(), QString());
    EXPECT_NO_THROW(f->SaveData());
}

TEST_F(OrgChecksTest, FormOwnerAndPlaceWarnAndKeepTheValueOnlyOnScreen)
{
    createData();
    insertValidOrg();
    // The same steps are run on a shown card and on a hidden card, to separate the stored values
    // from the warnings.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        TOrgEditFrame* f = openCard(kOrg, shown);
        messages.clear();
        // The chosen value is kept even when a warning is raised.
        choose(f->OKTMOEdit, 46); // form 5, owner outside the region
        EXPECT_EQ(field("OKTMO_ID").asInteger(), 46);
        choose(f->OKFSEdit, 4); // form 4, owner 46 is not within: no warning
        choose(f->OKTMOEdit, 46603000); // form 4, owner within
        EXPECT_EQ(field("OKTMO_ID").asInteger(), 46603000);
        choose(f->OKFSEdit, 5); // now fine
        // A district with settlements (the drop-down lacks it; a picker may write it).
        f->OKATOEdit->setValue(46603000);
        // Setting the OKATO editor's value directly writes the field just as choosing from the
        // list would.
        EXPECT_EQ(field("OKATO_ID").asInteger(), 46603000);
        QStringList texts;
        for (const ui::DialogRequest& r : messages) {
            texts << r.text;
            EXPECT_EQ(r.icon, ui::MsgIcon::Warning);
        }
        // On screen there are exactly three warnings, in this order. Off screen there are none,
        // yet the values are still stored.
        if (shown)
            EXPECT_EQ(texts, QStringList({orgcheck::OwnerMunicipalText, orgcheck::OwnerSubjectText, orgcheck::PlaceText}));
        else
            EXPECT_TRUE(texts.isEmpty());
    }
}

TEST_F(OrgChecksTest, OrganisationWindowSavesOnlyACompleteCard)
{
    createData();
    insertValidOrg();
    // Removing the kind makes the card incomplete before the window opens.
    exec(QStringLiteral("update ORG set KIND_ORG_ID = null where ORG_ID = %1").arg(kOrg));
    auto form = CreateForm<TOrgEditForm>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Редактирование данных организации"));
    form->SetId(kOrg);
    int firstTry = -1;
    // The callback runs while the dialog is modal. The first save returns 0 and the window stays
    // open. After the kind is chosen, the second save closes the window with the returned result.
    const int r = showModal(form.get(), [&](QDialog* d) {
        typeInto(form->OrgEditFrame->NameEdit, QStringLiteral("Новое имя"));
        firstTry = click(d, "SaveBtn");
        choose(form->OrgEditFrame->KindOrgLookup, 1001);
        return click(d, "SaveBtn");
    });
    EXPECT_EQ(firstTry, 0) << "an incomplete card keeps the window";
    ASSERT_GE(messages.size(), 1);
    // The error text is a heading followed by each missing rule, each part ending with LineBreak.
    EXPECT_EQ(messages[0].text, QStringLiteral("В паспорте организации заполнены не все обязательные поля!")
                                    + orgcheck::LineBreak + QStringLiteral("Не заполнен вид организации")
                                    + orgcheck::LineBreak);
    EXPECT_EQ(messages[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(r, ui::mrOk);
    // The row saved on the second try has the new name and the chosen kind.
    EXPECT_EQ(rows(QStringLiteral("select ORG_NAME, KIND_ORG_ID from ORG where ORG_ID = %1").arg(kOrg)),
              QStringList{QStringLiteral("Новое имя|1001")});
}

TEST_F(OrgChecksTest, OrganisationWindowKeepsARefusedSaveOpenWithTheServersMessage)
{
    createData();
    insertValidOrg();
    exec(QStringLiteral("create exception E_NO_ORG 'Организации не меняются'"));
    // A trigger that raises the exception on every update of ORG makes the server refuse the save.
    exec(QStringLiteral("create trigger T_NO_ORG for ORG before update as begin exception E_NO_ORG; end"));
    auto form = CreateForm<TOrgEditForm>();
    form->SetId(kOrg);
    int firstTry = -1;
    const int r = showModal(form.get(), [&](QDialog* d) {
        typeInto(form->OrgEditFrame->NameEdit, QStringLiteral("Другое"));
        firstTry = click(d, "SaveBtn");
        // Cancel closes the window after the refused save.
        return click(d, "CancelBtn");
    });
    EXPECT_EQ(firstTry, 0);
    EXPECT_EQ(r, ui::mrCancel);
    ASSERT_EQ(messages.size(), 1);
    // The server's exception text reaches the user within the warning's text.
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Организации не меняются")));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Внимание!"));
}

TEST_F(OrgChecksTest, AnOrganisationDeletedMeanwhileIsNotOpenedAsANewOne)
{
    createData();
    const int before = rows(QStringLiteral("select ORG_ID from ORG")).size();
    auto form = CreateForm<TOrgEditForm>();
    // Opening an id that has no row raises one warning and disables saving. The Save call that
    // follows adds no row to ORG.
    form->SetId(98765);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Внимание!"));
    EXPECT_FALSE(form->SaveAction->isEnabled());
    form->Save();
    EXPECT_EQ(rows(QStringLiteral("select ORG_ID from ORG")).size(), before);
}

} // namespace
