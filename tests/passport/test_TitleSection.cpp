// The title section: the year and holder checks with the embedded organisation
// card, the 2012 city rule (check lines and the choice warnings), the post of a
// row without a year, and the passport's UUID kept through a save.
#include "EditorFixture.h"

#include "organisations/OrgEditFrameUnit.h"
#include "platform/ui/DbLookupCombo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kLb = QStringLiteral("\n\r");
const QString kJoined = QStringLiteral("городское поселение Приозерный Приозерного муниципального района");
constexpr int kJoinedId = 46618151;

} // namespace

class TitleSectionTest : public EditorFixture {
protected:
    void TearDown() override
    {
        title.reset();
        EditorFixture::TearDown();
    }
    // A complete organisation (form of ownership as given) and its passport.
    int addPassportOf(int year, int owner = 46606000, int form = 5)
    {
        const int org = ++lastOrg;
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID, TYPE_ORG_ID, KIND_ORG_ID, "
                            "OPF_ID, OKFS_ID, INN, OKATO_ID, OKTMO_ID) values (%1, 'Больница', 1, 1, 10100, 1001, 5, %2, "
                            "7707083893, 46603151, %3)")
                 .arg(org)
                 .arg(form)
                 .arg(owner));
        OrgId = org;
        return addPassport(org, year);
    }
    TS0Frame* openTitle(int passport, bool shown = false)
    {
        title = std::make_unique<TS0Frame>();
        title->Open(passport);
        if (shown) {
            title->show();
            QApplication::setActiveWindow(title.get());
            QApplication::processEvents();
        }
        return title.get();
    }
    db::Field& row(const char* name) const { return title->Query->field(QString::fromLatin1(name)); }
    db::Field& org(const char* name) const { return title->OrgEditFrame->Query->field(QString::fromLatin1(name)); }
    QString checkText() const
    {
        QString text;
        title->GetCheckMessages(text);
        return text;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const ui::DialogRequest& r : asked)
            out << r.text;
        return out;
    }
    static void choose(ui::DbLookupCombo* box, const QVariant& key)
    {
        QComboBox* c = box->comboBox();
        const int i = c->findData(key, Qt::UserRole);
        ASSERT_GE(i, 0) << key.toString().toStdString();
        emit c->activated(i);
    }

    std::unique_ptr<TS0Frame> title;
};

TEST_F(TitleSectionTest, ChecksAndTheirTextWithTheCard)
{
    const QString ownerLine =
        QStringLiteral("Собственник: \"") + kJoined + QStringLiteral("\" с 2012г. вошел в состав г. Верхнеград") + kLb;
    struct Case {
        const char* name;
        int year;        // 0: emptied in the row
        bool holder;
        int owner;
        bool cardBroken; // the organisation's name emptied
        bool valid;
        QString text;    // without the card's own lines
    };
    const Case cases[] = {
        {"complete", 2013, true, 46606000, false, true, {}},
        {"year missing", 0, true, 46606000, false, false, QStringLiteral("Не заполнен отчетный год") + kLb},
        {"holder missing", 2013, false, 46606000, false, false, QStringLiteral("Не заполнен держатель реестра") + kLb},
        {"both missing", 0, false, 46606000, false, false,
         QStringLiteral("Не заполнен отчетный год") + kLb + QStringLiteral("Не заполнен держатель реестра") + kLb},
        {"2012, joined owner", 2012, true, kJoinedId, false, true, {}},
        {"2013, joined owner", 2013, true, kJoinedId, false, false, ownerLine},
        {"no year, joined owner", 0, true, kJoinedId, false, false, QStringLiteral("Не заполнен отчетный год") + kLb},
        {"invalid card", 2013, true, 46606000, true, false, {}},
        {"invalid card, no holder", 2013, false, 46606000, true, false,
         QStringLiteral("Не заполнен держатель реестра") + kLb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int passport = addPassportOf(c.year ? c.year : 2013, c.owner);
        openTitle(passport);
        if (!c.year)
            row("PRESENT_YEAR").setValue(QVariant());
        if (!c.holder)
            row("REG_PASP_HOLDER_ID").setValue(QVariant());
        if (c.cardBroken)
            org("ORG_NAME").setValue(QVariant());
        QString cardText;
        title->OrgEditFrame->GetCheckMessages(cardText);
        EXPECT_EQ(cardText.isEmpty(), !c.cardBroken) << cardText.toStdString();
        EXPECT_EQ(title->IsValid(), c.valid);
        EXPECT_EQ(checkText(), c.text + cardText);
        EXPECT_TRUE(asked.isEmpty());
    }
}

TEST_F(TitleSectionTest, JoinedTerritoryRefusedFrom2013)
{
    const QString warning = QStringLiteral("Ошибка выбора территории!") + kLb + QStringLiteral("Территория: \"") + kJoined
                            + QStringLiteral("\" с 2012г. вошла в состав г. Верхнеграда") + kLb;
    struct Case {
        int year; // 0: emptied in the row
        bool owner; // the owner's edit, else the place's
        bool refused;
    };
    const Case cases[] = {{2014, false, true}, {2014, true, true}, {2013, true, true},
                          {2012, false, false}, {2012, true, false}, {0, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.year).arg(c.owner ? "owner" : "place").toStdString());
        asked.clear();
        openTitle(addPassportOf(c.year ? c.year : 2013));
        if (!c.year)
            row("PRESENT_YEAR").setValue(QVariant());
        TOrgEditFrame* card = title->OrgEditFrame;
        choose(c.owner ? card->OKTMOEdit : card->OKATOEdit, kJoinedId);
        const char* field = c.owner ? "OKTMO_ID" : "OKATO_ID";
        if (c.refused) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0].text, warning);
            EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(asked[0].icon, ui::MsgIcon::Error);
            EXPECT_TRUE(org(field).isNull());
        } else {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(org(field).asInteger(), kJoinedId);
        }
    }
}

// The card's own update-data check runs once, before the city rule (a shown
// card with a form of ownership of the subject warns about a municipal owner).
TEST_F(TitleSectionTest, RebindsRunTheCardsHandlersOnce)
{
    openTitle(addPassportOf(2014, 46606000, 4), true);
    choose(title->OrgEditFrame->OKTMOEdit, kJoinedId);
    ASSERT_EQ(asked.size(), 2) << messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_NE(asked[0].text, asked[1].text);
    EXPECT_TRUE(asked[1].text.startsWith(QStringLiteral("Ошибка выбора территории!")));
    EXPECT_TRUE(org("OKTMO_ID").isNull());

    // The change events: the card's name box follows the choice once re-bound.
    asked.clear();
    choose(title->OrgEditFrame->OKATOEdit, 46603151);
    EXPECT_FALSE(title->OrgEditFrame->StaticText33->text().isEmpty());
    EXPECT_EQ(org("OKATO_ID").asInteger(), 46603151);
}

TEST_F(TitleSectionTest, PostWithoutYearOrHolder)
{
    const int passport = addPassportOf(2013);
    openTitle(passport, true);
    row("PRESENT_YEAR").setValue(QVariant());
    EXPECT_THROW(title->SaveData(), db::SilentAbort);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Не заполнен отчетный год!"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(asked[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(QApplication::focusWidget(), title->PresentYearEdit);
    title->UpdTran->rollback();
    EXPECT_EQ(rows(QStringLiteral("select PRESENT_YEAR from PASSPORTS where PASSPORT_ID = %1").arg(passport)),
              QStringList{QStringLiteral("2013")});

    // An empty holder is posted and painted required.
    asked.clear();
    openTitle(passport);
    row("REG_PASP_HOLDER_ID").setValue(QVariant());
    title->SaveData();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(title->RegPaspHolderLookup->color(), RequiredColor);
    EXPECT_EQ(rows(QStringLiteral("select REG_PASP_HOLDER_ID from PASSPORTS where PASSPORT_ID = %1").arg(passport)),
              QStringList{QStringLiteral("<null>")});
    EXPECT_FALSE(title->IsValid());
}

TEST_F(TitleSectionTest, LeavingTheTabWithoutYearKeepsItUnsaved)
{
    const int passport = addPassportOf(2013);
    auto form = openEditor(passport);
    auto* titleFrame = qobject_cast<TS0Frame*>(form->PassportEditFrame->TabFrames(0).value(0));
    ASSERT_NE(titleFrame, nullptr);
    titleFrame->Query->field(QStringLiteral("PRESENT_YEAR")).setValue(QVariant());
    titleFrame->Query->field(QStringLiteral("REG_PASP_HOLDER_ID")).setValue(1);
    form->PassportEditFrame->PassportSectionPageControl->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(messages().contains(QStringLiteral("Не заполнен отчетный год!")));
    EXPECT_EQ(form->PassportEditFrame->PassportSectionPageControl->currentIndex(), 0);
    form.reset();
    EXPECT_EQ(rows(QStringLiteral("select PRESENT_YEAR, REG_PASP_HOLDER_ID from PASSPORTS where PASSPORT_ID = %1")
                       .arg(passport)),
              QStringList{QStringLiteral("2013|3")});
}

TEST_F(TitleSectionTest, UuidKeptAsItsOctets)
{
    const int passport = addPassportOf(2013);
    exec(QStringLiteral("update PASSPORTS set PASSPORT_UUID = x'00983F7F80FF0198000102030405FE98' where PASSPORT_ID = %1")
             .arg(passport));
    openTitle(passport);
    row("PRESENT_YEAR").setValue(2014);
    title->SaveData();
    EXPECT_EQ(rows(QStringLiteral("select PRESENT_YEAR, uuid_to_char(PASSPORT_UUID) from PASSPORTS where PASSPORT_ID = %1")
                       .arg(passport)),
              QStringList{QStringLiteral("2014|00983F7F-80FF-0198-0001-02030405FE98")});

    // A new passport's UUID comes from the database.
    openTitle(-1);
    row("PRESENT_YEAR").setValue(2013);
    row("SCHEMA_ID").setValue(1);
    title->SaveData();
    const QStringList uuids = rows(QStringLiteral("select count(*) from PASSPORTS where ORG_ID = %1 and PASSPORT_UUID is not null")
                                       .arg(OrgId));
    EXPECT_EQ(uuids, QStringList{QStringLiteral("2")});
}

// Leaving the section saves it; a refused save is shown under "Внимание!", rolled
// back, and the typed value stays for the next save.
TEST_F(TitleSectionTest, LeavingTheSectionSavesAndShowsARefusal)
{
    exec(QStringLiteral("create exception E_NO_UPDATE 'Passport closed for changes'"));
    exec(QStringLiteral("create trigger PASSPORTS_NO_UPDATE for PASSPORTS active before update position 10 as "
                        "begin if (new.PRESENT_YEAR = 2020) then exception E_NO_UPDATE; end"));
    const int passport = addPassportOf(2013);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    title = std::make_unique<TS0Frame>(&window);
    layout->addWidget(title.get());
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    title->Open(passport);
    window.show();
    QApplication::setActiveWindow(&window);
    title->PresentYearEdit->setFocus();
    QApplication::processEvents();

    row("PRESENT_YEAR").setValue(2015);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select PRESENT_YEAR from PASSPORTS where PASSPORT_ID = %1").arg(passport)),
              QStringList{QStringLiteral("2015")});

    title->PresentYearEdit->setFocus();
    QApplication::processEvents();
    row("PRESENT_YEAR").setValue(2020);
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Passport closed for changes"))) << asked[0].text.toStdString();
    EXPECT_FALSE(title->UpdTran->active());
    EXPECT_EQ(row("PRESENT_YEAR").asInteger(), 2020);
    EXPECT_EQ(rows(QStringLiteral("select PRESENT_YEAR from PASSPORTS where PASSPORT_ID = %1").arg(passport)),
              QStringList{QStringLiteral("2015")});
    title.reset();
}

// The title frame closed while one of its controls (its own or the card's) holds
// the focus: the focus handlers of the frame, which go with it, are not run on
// its parts already destroyed (the sanitizer build sees that), and nothing asks.
TEST_F(TitleSectionTest, ClosedWhileItsControlsHoldTheFocus)
{
    const int passport = addPassportOf(2013);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    const std::function<QWidget*(TS0Frame*)> holders[] = {
        [](TS0Frame* f) -> QWidget* { return f->PresentYearEdit; },
        [](TS0Frame* f) -> QWidget* { return f->RegPaspHolderLookup; },
        [](TS0Frame* f) -> QWidget* { return f->OrgEditFrame->INNEdit; },
        [](TS0Frame* f) -> QWidget* { return f->OrgEditFrame->OKATOEdit; },
    };
    for (const auto& holder : holders) {
        title = std::make_unique<TS0Frame>(&window);
        layout->insertWidget(0, title.get());
        title->Open(passport);
        QWidget* w = holder(title.get());
        SCOPED_TRACE(w->metaObject()->className());
        w->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(title->isAncestorOf(QApplication::focusWidget()));
        title.reset();
        QApplication::processEvents();
        EXPECT_TRUE(asked.isEmpty()) << messages().join(QStringLiteral(" | ")).toStdString();
    }
}

namespace {

// The width a line edit needs to show text whole: its size hint is made for 17
// "x" (the toolkit's rule), with its frame, margins and side buttons around.
int WidthToShow(const QLineEdit* edit, const QString& text)
{
    const QFontMetrics fm(edit->font());
    return edit->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x')) + fm.horizontalAdvance(text);
}

// Whether a look-up box shows its text whole in its text field.
bool ShowsWhole(const ui::DbLookupCombo* box)
{
    const QComboBox* c = box->comboBox();
    if (c->lineEdit())
        return c->lineEdit()->width() >= WidthToShow(c->lineEdit(), c->currentText());
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.currentText = c->currentText();
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return QFontMetrics(c->font()).horizontalAdvance(c->currentText()) <= field.width() - 2;
}

} // namespace

// At the smallest size of the passport window (820 x 545) the title tab shows
// every code with all its digits, the address text beside its buttons and the
// names under the codes whole: what does not fit the window scrolls.
TEST_F(TitleSectionTest, AtTheSmallestSizeNothingIsCut)
{
    exec(QStringLiteral("insert into ADDRESS (ADDRESS_ID, ADDRESS_ADDRESS) values (9001, '%1')")
             .arg(QStringLiteral("Верхнеградская область, город Верхнеград, улица Первой Пятилетки, дом 125, корпус 4")));
    const int passport = addPassportOf(2013);
    const QString okved = rows(QStringLiteral("select first 1 ID from TBL_OKVED order by char_length(CODE) desc")).value(0);
    exec(QStringLiteral("update ORG set OKPO_CODE = 12345678, KPP = 770701001, J_ADDRESS_ID = 9001, OKVED_ID = %1, "
                        "ORG_NAME = '%2' where ORG_ID = %3")
             .arg(okved.isEmpty() ? QStringLiteral("null") : okved,
                  QStringLiteral("Государственное бюджетное учреждение здравоохранения Верхнеградской области "
                                 "«Областная клиническая больница имени первого главного врача»"))
             .arg(OrgId));
    // The room the title tab has in the passport window at its smallest size:
    // the window's size less what the window puts around the tab (measured on
    // the window as the screen lets it be).
    QSize room;
    {
        auto form = openEditor(passport);
        form->show();
        form->PassportEditFrame->PassportSectionPageControl->setCurrentIndex(0);
        QApplication::processEvents();
        auto* inForm = form->findChild<TS0Frame*>();
        ASSERT_NE(inForm, nullptr);
        room = QSize(820, 545) - (form->size() - inForm->size());
    }
    ASSERT_GT(room.width(), 600);
    ASSERT_GT(room.height(), 300);
    TS0Frame* t = openTitle(passport, true);
    t->resize(room);
    QApplication::processEvents();
    TOrgEditFrame* card = t->OrgEditFrame;

    // Every code shows all its digits.
    EXPECT_EQ(card->OKPOEdit->text().trimmed(), QStringLiteral("12345678"));
    for (ui::DbEdit* e : {card->OKPOEdit, card->INNEdit, card->KPPEdit}) {
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_GE(e->width(), WidthToShow(e, e->QLineEdit::displayText()));
    }
    for (ui::DbLookupCombo* box : {card->OKVEDEdit, card->OKATOEdit, card->OKTMOEdit}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->comboBox()->currentText().isEmpty());
        EXPECT_TRUE(ShowsWhole(box)) << box->comboBox()->currentText().toStdString() << " in " << box->width();
    }
    // The address text has its room beside its three buttons.
    EXPECT_GE(card->JAddressEdit->width(), WidthToShow(card->JAddressEdit, QStringLiteral("Верхнеградская")));
    // The names under the codes are whole: each label is as high as its text needs.
    for (QLabel* name : {card->StaticText30, card->StaticText31, card->StaticText32, card->StaticText33,
                         card->StaticText34, card->StaticText35}) {
        SCOPED_TRACE(name->objectName().toStdString());
        EXPECT_GE(name->height(), name->heightForWidth(name->width()));
    }
    // No control of the card lies over another.
    QList<QWidget*> controls;
    for (QWidget* w : card->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->isWindow())
            controls << w;
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " / " << controls[j]->objectName().toStdString();
    // What the window cannot show scrolls into view.
    auto* scroll = t->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}
