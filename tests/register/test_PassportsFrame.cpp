// The passports list over a database copy: the filters (year, branch and the
// territory's leading characters), the counts and the status text, the year edit,
// the detail text, the export balloon, the marks and the territory button.
#include "RegisterFixture.h"

#include "platform/ui/BalloonHint.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Each test starts from these seven passports, and the expected lists below follow from the years
// and branches chosen here: 2012 holds Город, Отрицательный and Семизначный, 2013 holds Район,
// Поселение and Без кодов, and 2014 holds only По ОКАТО; branch 1 has Город, Без кодов and
// Отрицательный, branch 2 has Район and Поселение.
class PassportsFrameTest : public RegisterFixture {
protected:
    // Seven organisations, one passport each: the city (45), a region's district
    // (46604000), a settlement of it (46604101051), a 7-digit OKATO code
    // (4660410), no code at all, an OKATO-only settlement and a negative code.
    void SetUp() override
    {
        RegisterFixture::SetUp();
        // One organisation to create: branch is the id the list's branch filter compares, oktmo
        // and okato go to addOrgWith as they are, and 0 leaves that code out, as in "Без кодов".
        struct Org {
            const char* name;
            int branch;
            qlonglong oktmo, okato;
            int year;
        };
        const QList<Org> orgs = {
            {"Город", 1, 45000000, 0, 2012},
            {"Район", 2, 46604000, 0, 2013},
            {"Поселение", 2, 46604101051, 0, 2013},
            {"Семизначный", 3, 0, 4660410, 2012},
            {"Без кодов", 1, 0, 0, 2013},
            {"По ОКАТО", 4, 0, 46604101051, 2014},
            {"Отрицательный", 1, -1000000001, 0, 2012},
        };
        // Keyed by the organisation's name decoded from the UTF-8 literal, so tests reach each
        // passport id by name.
        for (const Org& o : orgs)
            passport[QString::fromUtf8(o.name)] =
                addPassport(addOrgWith(QString::fromUtf8(o.name), o.branch, o.oktmo, o.okato), o.year);
    }
    QMap<QString, int> passport;
};

TEST_F(PassportsFrameTest, FiltersSelectByYearBranchAndTerritoryPrefix)
{
    openMain();
    // noYear is the state of the check that turns the year filter off, so year counts only when
    // noYear is false; -1 in branch or territory is the "Все" value, which filters nothing.
    struct Case {
        bool noYear;
        int year;
        int branch;
        qlonglong territory;
        QStringList names;
    };
    const QStringList all = {"Без кодов", "Город", "Отрицательный", "По ОКАТО", "Поселение", "Район", "Семизначный"};
    // Territory 46 keeps two characters, so it matches Район, Поселение, Семизначный's OKATO
    // 4660410 and По ОКАТО's OKATO 46604101051, but not Город's 45000000; 46604000 keeps "46604"
    // and matches the same four; the last case, year 2030 with the year filter on, matches no
    // passport.
    const QList<Case> cases = {
        {true, 2013, -1, -1, all},
        {true, 2013, -1, 45, {"Город"}},
        {true, 2013, -1, 46, {"По ОКАТО", "Поселение", "Район", "Семизначный"}},
        {true, 2013, -1, 46604000, {"По ОКАТО", "Поселение", "Район", "Семизначный"}},     // first 5
        {true, 2013, -1, 46604101051, {"По ОКАТО", "Поселение"}},                         // first 11
        {true, 2013, -1, 4660410, {"Семизначный"}},                                       // equal only
        {true, 2013, -1, 0, all},                                                          // 0 is "all"
        {true, 2013, -1, -1000000000, {"Отрицательный"}},                                 // a code too
        {false, 2013, -1, -1, {"Без кодов", "Поселение", "Район"}},
        {false, 2012, 1, -1, {"Город", "Отрицательный"}},
        {false, 2013, 2, 46604101051, {"Поселение"}},
        {true, 2013, 1, -1, {"Без кодов", "Город", "Отрицательный"}},
        {false, 2030, -1, -1, {}},
    };
    for (const Case& c : cases) {
        // Names the four inputs so a failure shows which case broke.
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.noYear).arg(c.year).arg(c.branch).arg(c.territory).toStdString());
        // No open is called between these setters and listedNames, so each setter must reapply the
        // filter on its own.
        list->NotYearCheck->setChecked(c.noYear);
        list->PresentYearEdit->setValue(c.year);
        list->SocSystemLookup->setValue(c.branch);
        list->TerrLookup->setValue(c.territory);
        EXPECT_EQ(listedNames(), c.names);
        // TotalCount stays 7 whatever the filter, while the status line's second number is the
        // filtered count, e.g. "Всего паспортов: 7 после фильтрации: 2" for Город and
        // Отрицательный.
        EXPECT_EQ(list->TotalCount, 7);
        EXPECT_EQ(list->GetStatus(), QStringLiteral("Всего паспортов: 7 после фильтрации: %1").arg(c.names.size()));
        // The main window's second status panel carries the same text as GetStatus.
        EXPECT_EQ(main->StatusPanel2->text(), list->GetStatus());
        // Choosing 0 is turned back into -1, the "Все" value, which is why that case lists every
        // passport.
        if (c.territory == 0)
            EXPECT_EQ(list->TerrLookup->value().toLongLong(), -1);
    }
    // The values go in as parameters; the line only names them.
    EXPECT_EQ(list->FilterLine(), QStringLiteral(" and PASSPORTS.PRESENT_YEAR = :PRESENT_YEAR"));
    // The parameter still holds 2030 from the last case; branch and territory are -1 there, so
    // only the year term is in the line.
    EXPECT_EQ(list->FilterParams().value(QStringLiteral("PRESENT_YEAR")).toInt(), 2030);
    // The filter line is appended at the very end of the list's SQL.
    EXPECT_TRUE(list->PassportMemTable->sql().endsWith(list->FilterLine()));
    // Nothing listed: the actions that need a passport are off.
    EXPECT_FALSE(main->DeletePassportAction->isEnabled());
}

TEST_F(PassportsFrameTest, TerritoryPrefixLength)
{
    // Two-character codes compare 2 characters; 46604000 and -1000000000 compare 5 (so "-1000"
    // matches Отрицательный's -1000000001); 11-digit codes compare 11; the 7- and 3-character
    // codes also get 11, more than they have, so only an equal code passes.
    const QList<QPair<QString, int>> cases = {
        {"45", 2}, {"46", 2}, {"46604000", 5}, {"46604101051", 11}, {"4660410", 11}, {"-1000000000", 5}, {"466", 11}};
    for (const auto& [code, n] : cases)
        EXPECT_EQ(TPassportsFrame::TerritoryPrefixLength(code), n) << code.toStdString();
}

TEST_F(PassportsFrameTest, YearEditFollowsPresentYearAndReopensOnce)
{
    openMain();
    // The edit starts at the program's present year, 2013 here, limited to 2000..2030, with the
    // year filter off.
    EXPECT_EQ(list->PresentYearEdit->value(), 2013);
    EXPECT_EQ(list->PresentYearEdit->minimum(), 2000);
    EXPECT_EQ(list->PresentYearEdit->maximum(), 2030);
    EXPECT_TRUE(list->NotYearCheck->isChecked());
    EXPECT_EQ(list->NotYearCheck->text(), QStringLiteral("отключить фильтр по году"));

    int openings = 0;
    // Wrapping afterOpen keeps the frame's own after-open handler running while each opening is
    // counted.
    const auto previous = list->Query->afterOpen;
    list->Query->afterOpen = [&](db::Dataset& d) {
        ++openings;
        previous(d);
    };
    // The year has not moved, so the edit fires no change and no second opening follows.
    list->OpenQuery(); // unchanged year: one opening
    EXPECT_EQ(openings, 1);
    openings = 0;
    PresentYear = 2012;
    // Blocking signals switches the year filter on without the check's own reopening, so the two
    // counted openings come from OpenQuery and the edit's move to 2012.
    list->NotYearCheck->blockSignals(true);
    list->NotYearCheck->setChecked(false);
    list->NotYearCheck->blockSignals(false);
    list->OpenQuery(); // the edit moves to 2012: its change filters and opens once more
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(list->PresentYearEdit->value(), 2012);
    EXPECT_EQ(listedNames(), QStringList({"Город", "Отрицательный", "Семизначный"}));

    // The edit writes back to the global PresentYear, and with the year filter on, 2014 lists only
    // По ОКАТО.
    list->PresentYearEdit->setValue(2014); // the user's choice becomes the program's year
    EXPECT_EQ(PresentYear, 2014);
    EXPECT_EQ(listedNames(), QStringList({"По ОКАТО"}));
}

TEST_F(PassportsFrameTest, LookupsOfferTheirRows)
{
    openMain();
    EXPECT_EQ(list->SocSystemLookup->text(), QStringLiteral("Все"));
    EXPECT_EQ(list->TerrLookup->text(), QStringLiteral("Все"));
    QComboBox* soc = list->SocSystemLookup->comboBox();
    // At least the "Все" row plus the branches; its data -1 is the value the filter treats as no
    // branch.
    ASSERT_GE(soc->count(), 8);
    EXPECT_EQ(soc->itemText(0), QStringLiteral("Все"));
    EXPECT_EQ(soc->itemData(0).toLongLong(), -1);
    QComboBox* terr = list->TerrLookup->comboBox();
    ASSERT_GE(terr->count(), 1);
    EXPECT_EQ(terr->itemText(0), QStringLiteral("Все"));
    for (int i = 1; i < terr->count(); ++i)
        EXPECT_FALSE(terr->itemText(i).contains(QStringLiteral("городской округ ")));
    // The territory box's first edit button opens the territory picker and is reached with Ctrl+F.
    QToolButton* button = list->TerrLookup->editButton(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Поиск территории (Ctrl+F)"));
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
}

// A filter box whose rows cannot be read says so; the others still load.
TEST_F(PassportsFrameTest, AFilterBoxThatCannotLoadShowsTheError)
{
    openMain();
    // Both filter queries are closed so that Init opens them again, and only the branch query gets
    // a select of a table that does not exist.
    list->SocSystemQuery->close();
    list->TerrQuery->close();
    list->SocSystemQuery->setSQL(QStringLiteral("select ID, NAME from NO_SUCH_TABLE"));
    asked.clear();
    list->Init();
    // Exactly one message: an error whose text carries the engine's words naming the missing
    // table.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].icon, ui::MsgIcon::Error);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("NO_SUCH_TABLE"), Qt::CaseInsensitive)) << asked[0].text.toStdString();
    // The branch failure does not stop the territory box from loading.
    EXPECT_TRUE(list->TerrQuery->active());
}

TEST_F(PassportsFrameTest, TerritoryButtonClearsAndTakesThePickersChoice)
{
    int created = 0;
    // The factory counts creations; one creation over two clicks shows the frame keeps its picker
    // between uses.
    MainFormExt.CreateTerritoryPicker = [&](QWidget* owner) -> QDialog* {
        ++created;
        auto* d = new QDialog(owner);
        d->setObjectName(QStringLiteral("TFindTerrForm"));
        return d;
    };
    openMain();
    list->TerrLookup->setValue(45);
    // Starts as a valid value so the check below proves the territory was cleared to an invalid
    // QVariant while the picker was up.
    QVariant duringPicker = 1;
    ui::DialogSeam::setModalDriver([&](QDialog*) {
        duringPicker = list->TerrLookup->value();
        EXPECT_EQ(listedNames().size(), 7); // cleared: no territory while choosing
        // The picker hands its choice back through the global TerritoryId, which the frame reads
        // once the dialog returns.
        TerritoryId = 46604000;
        return int(ui::mrOk);
    });
    list->TerrLookup->editButton(0)->click();
    EXPECT_FALSE(duringPicker.isValid());
    EXPECT_EQ(list->TerrLookup->value().toLongLong(), 46604000);
    EXPECT_EQ(listedNames(), QStringList({"По ОКАТО", "Поселение", "Район", "Семизначный"}));

    // Cancel: whatever the picker left in TerritoryId is taken too.
    ui::DialogSeam::setModalDriver([&](QDialog*) {
        // On cancel the 0 left in TerritoryId is still taken and, as in the filter test, becomes
        // -1, "Все".
        TerritoryId = 0;
        return int(ui::mrCancel);
    });
    list->TerrLookup->editButton(0)->click();
    EXPECT_EQ(list->TerrLookup->value().toLongLong(), -1);
    EXPECT_EQ(listedNames().size(), 7);
    EXPECT_EQ(created, 1); // one picker for the whole run
}

TEST_F(PassportsFrameTest, OpenFindsAPassportAndTheListReturnsToIt)
{
    openMain();
    // Open moves the list to that passport; moving to the first row and reopening must land on the
    // opened passport again.
    list->Open(passport["Поселение"]);
    EXPECT_EQ(list->GetId(), passport["Поселение"]);
    list->PassportMemTable->first();
    list->OpenQuery();
    EXPECT_EQ(list->PassportMemTable->field(QStringLiteral("PASSPORT_ID")).asInteger(), passport["Поселение"]);
    // An id not in the list leaves no current passport, reported as -1.
    list->Open(999999);
    EXPECT_EQ(list->GetId(), -1);
}

TEST_F(PassportsFrameTest, DetailTextShowsTheFilterYearAndTheRow)
{
    openMain();
    ASSERT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passport["Район"]}));
    const QStringList lines = list->DetailEdit->toPlainText().split(QLatin1Char('\n'));
    // Five lines: the year, a rule of 75 dashes, the title, the passport code and the
    // organisation's name.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Отчетный год: 2013"));
    EXPECT_EQ(lines[1], QString(75, QLatin1Char('-')));
    EXPECT_EQ(lines[2], QStringLiteral("Паспорт организации социальной сферы"));
    const QString code = list->PassportMemTable->field(QStringLiteral("PASSPORT_CODE")).asString();
    // The stored passport code is 32 characters long.
    EXPECT_EQ(code.size(), 32);
    EXPECT_EQ(lines[3], QStringLiteral("Код паспорта: ") + code);
    EXPECT_EQ(lines[4], QStringLiteral("Наименование организации: Район"));
    EXPECT_TRUE(list->DetailEdit->isReadOnly());

    // The year is the filter's, not the row's.
    PresentYear = 2020;
    // Moving to another row rewrites the text, taking the year from the global PresentYear, not
    // Город's 2012.
    ASSERT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passport["Город"]}));
    EXPECT_TRUE(list->DetailEdit->toPlainText().startsWith(QStringLiteral("Отчетный год: 2020\n")));
}

TEST_F(PassportsFrameTest, ExportBalloonOnlyWithFocusOnAnExportedRowsStar)
{
    // The export path carries markup so the balloon can be checked to show it as plain text.
    exec(QStringLiteral("update PASSPORTS set IS_EXPORT = 1, EXPORT_PATH = '/archives/<b>2013</b>.z' "
                        "where PASSPORT_ID = %1")
             .arg(passport["Район"]));
    openMain();
    ui::DataGrid* grid = list->PassportsGrid;
    const int star = grid->columnIndex(QStringLiteral("IS_EXPORT"));
    const int name = grid->columnIndex(QStringLiteral("ORG_NAME"));
    // The star is the second column, index 1.
    ASSERT_EQ(star, 1);
    // Making the main window active lets the focus calls inside click take effect.
    QApplication::setActiveWindow(main.get());
    // Cancels any shown hint, moves to the row, selects the column and gives focus to the grid or,
    // when focused is false, to the year edit, then emits the grid's cell click.
    auto click = [&](int passportId, int column, bool focused) {
        list->BalloonHint->CancelHint();
        ASSERT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passportId}));
        grid->setSelectedColumn(column);
        if (focused)
            grid->view()->setFocus();
        else
            list->PresentYearEdit->setFocus();
        emit grid->cellClicked(column);
    };

    click(passport["Район"], star, true);
    ASSERT_TRUE(list->BalloonHint->shown());
    EXPECT_EQ(list->BalloonHint->anchor(), main.get());
    // The text is "Экспортировано:", then "\n\r", then the path unchanged.
    EXPECT_EQ(list->BalloonHint->text(), QStringLiteral("Экспортировано:\n\r/archives/<b>2013</b>.z"));
    EXPECT_TRUE(list->BalloonHint->header().isEmpty());
    EXPECT_EQ(list->BalloonHint->visibleTime(), 5000);
    const QRect cell = grid->currentCellRect();
    // The anchor is the main window, so the cell's top-left is shifted by the list's and the
    // grid's offsets, plus 11 across and 4 down.
    EXPECT_EQ(list->BalloonHint->position(),
              QPoint(cell.left() + list->x() + grid->x() + 11, cell.top() + list->y() + grid->y() + 4));
    // The path is shown as it is, not as markup.
    auto* text = list->BalloonHint->window()->findChild<QLabel*>(QStringLiteral("BalloonText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text->text().contains(QStringLiteral("<b>2013</b>")));
    EXPECT_TRUE(list->BalloonHint->hideTimer()->isActive());
    EXPECT_EQ(list->BalloonHint->hideTimer()->interval(), 5000);

    // Each click below changes one condition of the shown case: focus, a null IS_EXPORT, then
    // another column.
    click(passport["Район"], star, false);
    EXPECT_FALSE(list->BalloonHint->shown()) << "without focus";
    click(passport["Город"], star, true);
    EXPECT_FALSE(list->BalloonHint->shown()) << "IS_EXPORT is null";
    click(passport["Район"], name, true);
    EXPECT_FALSE(list->BalloonHint->shown()) << "another column";
    // A click writes the detail text of the clicked row.
    EXPECT_TRUE(list->DetailEdit->toPlainText().endsWith(QStringLiteral("Наименование организации: Район")));
}

TEST_F(PassportsFrameTest, MarksLiveUntilTheListReopens)
{
    openMain();
    db::Dataset* d = list->PassportMemTable;
    mark(passport["Город"]);
    mark(passport["Район"]);
    // Counting marks must leave the current row where it was.
    d->setRecNo(4);
    EXPECT_EQ(list->CheckedCount(), 2);
    EXPECT_EQ(d->recNo(), 4);
    // Reopening the list drops every mark.
    list->OpenQuery();
    EXPECT_EQ(list->CheckedCount(), 0);

    d->setRecNo(3);
    // Select all marks all seven rows and keeps the current row at 3.
    main->SelectAllAction->trigger();
    EXPECT_EQ(list->CheckedCount(), 7);
    EXPECT_EQ(d->recNo(), 3);
    main->RefreshAction->trigger(); // F5
    EXPECT_EQ(list->CheckedCount(), 0);

    main->SelectAllAction->trigger();
    main->DeSelectAllAction->trigger();
    EXPECT_EQ(list->CheckedCount(), 0);
}

TEST_F(PassportsFrameTest, MarksSurviveComingBackFromAnotherApplication)
{
    openMain();
    db::Dataset* d = list->PassportMemTable;
    // Reads IS_CHECK row by row through rowValue, so the current row is not moved.
    auto marked = [&] {
        QStringList names;
        for (int r = 0; r < d->recordCount(); ++r)
            if (d->rowValue(r, d->field(QStringLiteral("IS_CHECK")).index()).toInt() == 1)
                names << d->rowValue(r, d->field(QStringLiteral("ORG_NAME")).index()).toString();
        names.sort();
        return names;
    };
    mark(passport["Город"]);
    mark(passport["Район"]);
    mark(passport["Поселение"]);
    // Meanwhile another workstation deletes one of them; the user looks at another
    // program and comes back: the list is read again, the marks of the passports
    // still listed stay.
    exec(QStringLiteral("delete from PASSPORTS where PASSPORT_ID = %1").arg(passport["Поселение"]));
    // Focus leaves the application and comes back to the main window, which reads the list again
    // while keeping the marks of the rows still listed.
    emit qGuiApp->focusWindowChanged(nullptr);
    emit qGuiApp->focusWindowChanged(main->windowHandle());
    // Six rows remain because the deleted passport is gone, and its mark with it.
    EXPECT_EQ(d->recordCount(), 6);
    EXPECT_EQ(marked(), (QStringList{QStringLiteral("Город"), QStringLiteral("Район")}));
    EXPECT_EQ(list->CheckedCount(), 2);

    // The other reopenings clear them: a filter change, F5.
    list->NotYearCheck->click();
    // Clicking the check turns the year filter on, which reopens the list and clears the marks.
    EXPECT_EQ(list->CheckedCount(), 0);
    // A second click turns the filter off again so all seven rows are back before F5 is tried.
    list->NotYearCheck->click();
    mark(passport["Город"]);
    main->RefreshAction->trigger();
    EXPECT_EQ(list->CheckedCount(), 0);
}

TEST_F(PassportsFrameTest, GridColumnsAsTheMainWindowHasThem)
{
    openMain();
    ui::DataGrid* grid = list->PassportsGrid;
    const QStringList fields = {"IS_CHECK", "IS_EXPORT", "PRESENT_YEAR", "SOC_SYSTEM_NAME", "ORG_NAME",
                                "J_ADDRESS_ADDRESS", "F_ADDRESS_ADDRESS", "PASSPORT_CODE", "INN", "KPP",
                                "OKTMO_NAME", "TYPE_ORG_NAME", "KIND_ORG_NAME", "OPF_NAME", "REG_PASP_HOLDER_NAME"};
    // Fifteen columns, in exactly this order.
    ASSERT_EQ(grid->columnCount(), fields.size());
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(grid->column(i).field, fields[i]);
    // The star column's header hint explains what the star marks.
    EXPECT_EQ(grid->column(1).titleHint, QStringLiteral("Отметка экспортированых паспортов"));
    // Every column's field is in the list's select, and the star shows no number.
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_NE(list->PassportMemTable->findField(fields[i]), nullptr) << fields[i].toStdString();
    exec(QStringLiteral("update PASSPORTS set IS_EXPORT = 1 where PASSPORT_ID = %1").arg(passport["Город"]));
    list->OpenQuery();
    ASSERT_TRUE(list->PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {passport["Город"]}));
    // After IS_EXPORT is set to 1 and the list reopened, the star column's cell holds the stored
    // value 1.
    EXPECT_EQ(grid->cellValue(list->PassportMemTable->recNo(), 1).toInt(), 1);
}

} // namespace
