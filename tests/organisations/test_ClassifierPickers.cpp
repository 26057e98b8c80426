// The classifier picker, the browser and the territory picker, driven through the
// modal seam: what OK, Cancel and Enter hand back, the rows that cannot be handed
// back, the shared place-of-location picker, the fonts, and the main window's
// classifier actions.
#include "ClassifierFixture.h"

#include "core/MainFormFactory.h"
#include "core/MainFormUnit.h"
#include "organisations/DictFindFormUnit.h"
#include "organisations/DictViewFormUnit.h"
#include "organisations/FindTerrFormUnit.h"
#include "organisations/KindOrgViewFrameUnit.h"
#include "organisations/OKATOViewFrameUnit.h"
#include "organisations/OKFSViewFrameUnit.h"
#include "organisations/OKOFViewFrameUnit.h"
#include "organisations/OKTMOViewFpUnit.h"
#include "organisations/OKTMOViewFrameUnit.h"
#include "organisations/OKVEDViewFrameUnit.h"
#include "organisations/OrganisationsModule.h"
#include "organisations/TypeOrgViewFrameUnit.h"
#include "platform/ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

namespace {

// Tests of the classifier picker, the browser and the territory picker. TearDown restores the
// globals these tests change: the main-window extensions, the picker factory, DictFindResult and
// TerritoryId. This way each test starts from the same values.
class PickerTest : public ClassifierFixture {
protected:
    void TearDown() override
    {
        MainFormExt = MainFormExtensions();
        TData::DictFindFormFactory = nullptr;
        DictFindResult = QVariant();
        TerritoryId = -1;
        ClassifierFixture::TearDown();
    }

    // Shows the window through the seam; the step runs while it is shown and
    // returns its result (or, with -1, the result the window ended with).
    static int show(QDialog* dialog, const std::function<int(QDialog*)>& step)
    {
        ui::DialogSeam::setModalDriver(step);
        const int r = ui::ExecModal(dialog);
        ui::DialogSeam::setModalDriver(nullptr);
        return r;
    }
    // Clicks a footer button; the window's result, or 0 while it stays open.
    static int click(QDialog* dialog, const char* button)
    {
        // The result is zeroed first, so a window that stays open is not mistaken for one that
        // kept an earlier result.
        dialog->setResult(0);
        dialog->findChild<ui::ModalButton*>(QString::fromUtf8(button))->click();
        return dialog->isVisible() ? 0 : dialog->result();
    }
    // The current row's ID as text, used to see which row a picker is showing.
    static QString currentId(TDictViewBaseFrame* f) { return f->Query->field(QStringLiteral("ID")).asString(); }

    // Point size of the application font, the base that the font growth checks measure from.
    static double appFont() { return QApplication::font().pointSizeF(); }
};

TEST_F(PickerTest, OkHandsBackTheRowsIdAndCancelKeepsTheCallersValue)
{
    createData();
    // CreateWithFrame takes a frame made with new; the form labels its actions for choosing a row.
    auto form = TDictFindForm::CreateWithFrame(nullptr, new TOKVEDViewFrame);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Поиск в справочнике"));
    EXPECT_EQ(form->SaveAction->text(), QStringLiteral("Выбрать"));
    EXPECT_EQ(form->SaveAction->toolTip(), QStringLiteral("Подтвердить выбор"));
    EXPECT_EQ(form->CancelAction->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(form->CancelAction->toolTip(), QStringLiteral("Отменить выбор"));
    EXPECT_EQ(form->GetFrame(), form->ViewFrame());

    // A caller's value is set before showing, so OK must replace it with the chosen row's ID.
    DictFindResult = 5;
    int r = show(form.get(), [&](QDialog* d) {
        moveTo(*form->ViewFrame(), QStringLiteral("CODE"), QStringLiteral("55.23"));
        return click(d, "SaveBtn");
    });
    EXPECT_EQ(r, ui::mrOk);
    // The test expects 37 as the ID of the row whose CODE is 55.23.
    EXPECT_EQ(DictFindResult.toLongLong(), 37);

    // Cancel after moving to another row keeps the value from the previous OK.
    r = show(form.get(), [&](QDialog* d) {
        moveTo(*form->ViewFrame(), QStringLiteral("CODE"), QStringLiteral("80"));
        return click(d, "CancelBtn");
    });
    EXPECT_EQ(r, ui::mrCancel);
    EXPECT_EQ(DictFindResult.toLongLong(), 37);
}

TEST_F(PickerTest, GroupingRowsAndNoRowAreNeverHandedBack)
{
    // Rows of TBL_FORM_SOB are removed before the data module opens its queries.
    exec("delete from TBL_FORM_SOB");
    createData();
    struct Case {
        const char* what;
        std::function<TDictViewBaseFrame*()> frame;
        const char* id; // nullptr: stay where the frame opened
        bool handedBack;
    };
    // Most frames and rows here must keep the window open on Save and leave DictFindResult
    // unchanged. Only the last two cases are handed back.
    const QList<Case> cases = {
        {"all territories", [] { return new TOKTMOViewFrame; }, "0", false},
        {"municipal districts", [] { return new TOKTMOViewFrame; }, "460", false},
        {"city districts", [] { return new TOKTMOViewFrame; }, "461", false},
        {"other subjects", [] { return new TOKTMOViewFrame; }, "99999999", false},
        {"place: city districts", [] { return new TOKTMOViewFpFrame; }, "461", false},
        {"empty classifier", [] { return new TOKFSViewFrame; }, nullptr, false},
        {"types have no id", [] { return new TTypeOrgViewFrame; }, nullptr, false},
        {"a heading is a real row", [] { return new TOKTMOViewFrame; }, "45300000", true},
        {"a district", [] { return new TOKTMOViewFrame; }, "46603000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A string sentinel shows whether anything was written; handed-back IDs are compared as
        // text.
        DictFindResult = QStringLiteral("caller's");
        auto form = TDictFindForm::CreateWithFrame(nullptr, c.frame());
        bool stayedOpen = false;
        show(form.get(), [&](QDialog* d) {
            if (c.id)
                moveTo(*form->ViewFrame(), QStringLiteral("ID"), QString::fromUtf8(c.id));
            const int r = click(d, "SaveBtn");
            stayedOpen = r == 0 && d->isVisible();
            // When Save leaves the window open, Cancel ends the modal loop; otherwise Save's own
            // result is returned.
            return stayedOpen ? click(d, "CancelBtn") : r;
        });
        EXPECT_EQ(stayedOpen, !c.handedBack);
        const QString expected = c.handedBack ? QString::fromUtf8(c.id) : QStringLiteral("caller's");
        EXPECT_EQ(DictFindResult.toString(), expected);
    }
}

TEST_F(PickerTest, SharedPlacePickerIsMadeByTheDataModuleAndKeepsItsCursor)
{
    // RegisterOrganisationsModule runs before createData, so the data module builds the shared
    // picker DictFindForm: a window with no parent, holding the place frame.
    RegisterOrganisationsModule();
    createData();
    auto* picker = qobject_cast<TDictFindForm*>(DictFindForm);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->parent(), nullptr);
    auto* frame = qobject_cast<TOKTMOViewFpFrame*>(picker->ViewFrame());
    ASSERT_NE(frame, nullptr);

    DictFindResult = 46606000;
    show(picker, [&](QDialog* d) {
        moveTo(*frame, QStringLiteral("ID"), QStringLiteral("46603151"));
        return click(d, "SaveBtn");
    });
    EXPECT_EQ(DictFindResult.toLongLong(), 46603151);
    DictFindResult = 46606000; // not where the picker opens
    QString shownOn;
    // Showing the picker again reveals that it stays on the row chosen before, not on the row
    // named by DictFindResult.
    show(picker, [&](QDialog* d) {
        shownOn = currentId(frame);
        return click(d, "CancelBtn");
    });
    EXPECT_EQ(shownOn, QStringLiteral("46603151"));
    EXPECT_EQ(DictFindResult.toLongLong(), 46606000);

    // QPointer watches the picker. Destroying the data module must delete the picker and set
    // DictFindForm back to null.
    QPointer<QWidget> watch(picker);
    data.reset();
    Data = nullptr;
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(DictFindForm, nullptr);
}

TEST_F(PickerTest, APickerWhoseStatementFailsIsStillAUsableEmptyWindow)
{
    data = std::make_unique<TData>(); // never connected: every statement fails
    // CreateSharedDictFindForm is called directly on a module that DataModuleCreate never ran on.
    // The failure goes through the message seam, and a window is still returned.
    std::unique_ptr<QWidget> picker(CreateSharedDictFindForm());
    auto* form = qobject_cast<TDictFindForm*>(picker.get());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(messages.isEmpty()); // the failure was shown
    DictFindResult = 7;
    const int r = show(form, [&](QDialog* d) {
        // With no row to hand back, Save returns 0 and the window stays open.
        EXPECT_EQ(click(d, "SaveBtn"), 0);
        return click(d, "CancelBtn");
    });
    EXPECT_EQ(r, ui::mrCancel);
    EXPECT_EQ(DictFindResult.toInt(), 7);
}

// With FontInc at 2, the classifier grids, trees and buttons grow by 4 points, the step applied
// twice. In the territory picker the grid and tree also grow by 4, while the Save button and the
// info panel grow by 2.
TEST_F(PickerTest, FontsGrowTwiceInClassifierWindowsAndOnceMoreInTheTerritoryGrid)
{
    createData();
    FontInc = 2;
    const double base = appFont();
    auto find = TDictFindForm::CreateWithFrame(nullptr, new TOKVEDViewFrame);
    auto view = TDictViewForm::CreateWithFrame(nullptr, new TOKATOViewFrame);
    for (TBaseEditForm* form : QList<TBaseEditForm*>{find.get(), view.get()}) {
        auto* frame = qobject_cast<TDictViewBaseFrame*>(form->GetFrame());
        EXPECT_EQ(frame->DataGrid->view()->font().pointSizeF(), base + 4);
        EXPECT_EQ(frame->TerrTreeView->font().pointSizeF(), base + 4);
        EXPECT_EQ(form->CancelBtn->font().pointSizeF(), base + 4);
    }
    std::unique_ptr<TFindTerrForm> terr(CreateFindTerrForm(nullptr));
    EXPECT_EQ(terr->TerrGrid->font().pointSizeF(), base + 4);
    EXPECT_EQ(terr->TerrGrid->view()->font().pointSizeF(), base + 4);
    EXPECT_EQ(terr->TerrTreeView->font().pointSizeF(), base + 4);
    EXPECT_EQ(terr->SaveBtn->font().pointSizeF(), base + 2);
    EXPECT_EQ(terr->InfoPanel->font().pointSizeF(), base + 2);
}

TEST_F(PickerTest, TerritoryPickerListsTheTerritoryOrder)
{
    createData();
    std::unique_ptr<TFindTerrForm> form(CreateFindTerrForm(nullptr));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Выбор территории "));
    // The territory grid shows two columns, the OKTMO code and the name.
    EXPECT_EQ(form->TerrGrid->column(0).title, QStringLiteral("Код ОКТМО"));
    EXPECT_EQ(form->TerrGrid->column(1).title, QStringLiteral("Наименование"));
    const QStringList ids = column(*form->TerrQuery, QStringLiteral("ID"));
    const auto at = [&](const char* id) { return ids.indexOf(QString::fromUtf8(id)); };
    EXPECT_LT(at("45300000"), at("45")); // no key: first
    EXPECT_LT(at("45"), at("46"));
    EXPECT_LT(at("46"), at("46603000"));
    EXPECT_LT(at("46603151"), at("17")); // grandchildren of 46 before the other subjects
    EXPECT_LT(at("17"), at("78"));
    // The text key hangs under the numeric owner.
    const int settlement = rowOf(*form->TerrQuery, QStringLiteral("ID"), QStringLiteral("46603151"));
    QTreeWidgetItem* node = form->TerrTreeView->nodeOfRow(settlement);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->parent(), nullptr);
    // rowOfNode maps the parent node back to its dataset row, so that row's CODE can be read.
    EXPECT_EQ(textAt(*form->TerrQuery, form->TerrTreeView->rowOfNode(node->parent()), QStringLiteral("CODE")),
              QStringLiteral("46603000"));
    EXPECT_EQ(form->TerrTreeView->topLevelItemCount(), 8); // 45, 46 and six other subjects
}

TEST_F(PickerTest, TerritoryPickerOkEnterAndCancel)
{
    createData();
    // A caller's value of 5 before the first showing, so the OK check shows it was replaced.
    TerritoryId = 5;
    std::unique_ptr<TFindTerrForm> form(CreateFindTerrForm(nullptr));
    auto moveTerr = [&](const char* id) {
        form->TerrQuery->setRecNo(rowOf(*form->TerrQuery, QStringLiteral("ID"), QString::fromUtf8(id)));
    };
    // OK by the button.
    int r = show(form.get(), [&](QDialog* d) {
        moveTerr("46603000");
        return click(d, "SaveBtn");
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_EQ(TerritoryId, 46603000);
    // Enter in the grid chooses the row, not the next cell.
    r = show(form.get(), [&](QDialog* d) {
        moveTerr("46606000");
        form->TerrGrid->view()->setFocus();
        // Only a KeyPress is sent to the grid's view. The step reads the result right after it,
        // since Return is one of SaveAction's shortcuts, as checked below.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form->TerrGrid->view(), &enter);
        return d->isVisible() ? 0 : d->result();
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_EQ(TerritoryId, 46606000);
    EXPECT_TRUE(form->SaveAction->shortcuts().contains(QKeySequence(Qt::Key_Return)));
    EXPECT_EQ(form->CancelAction->shortcut(), QKeySequence(Qt::Key_Escape));
    // Cancel after an earlier choice puts back the value from before this showing.
    r = show(form.get(), [&](QDialog* d) {
        moveTerr("17");
        return click(d, "CancelBtn");
    });
    EXPECT_EQ(r, ui::mrCancel);
    EXPECT_EQ(TerritoryId, 46606000);
}

TEST_F(PickerTest, TerritoryPickerWithoutRowsLeavesTheTerritory)
{
    // With TBL_OKTMO emptied, OK still ends with mrOk but leaves TerritoryId as it was.
    exec("delete from TBL_OKTMO");
    createData();
    TerritoryId = 46603000;
    std::unique_ptr<TFindTerrForm> form(CreateFindTerrForm(nullptr));
    const int r = show(form.get(), [&](QDialog* d) { return click(d, "SaveBtn"); });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_EQ(TerritoryId, 46603000);
}

TEST_F(PickerTest, MainWindowOpensEachClassifierInTheBrowser)
{
    // The fixture's dataModuleOnCopy supplies the data module. Resetting MainFormExt and
    // registering the module lets CreateMainForm create the territory picker as a child of the
    // main window.
    data = dataModuleOnCopy();
    MainFormExt = MainFormExtensions();
    RegisterOrganisationsModule();
    std::unique_ptr<TMainForm> main(static_cast<TMainForm*>(CreateMainForm()));
    ASSERT_NE(FindTerrForm.data(), nullptr);
    EXPECT_NE(qobject_cast<TFindTerrForm*>(FindTerrForm.data()), nullptr);
    EXPECT_EQ(FindTerrForm->parent(), main.get());

    const QList<QPair<QAction*, const char*>> actions = {
        {main->OKTMOViewAction, "TOKTMOViewFrame"},     {main->OKATOViewAction, "TOKATOViewFrame"},
        {main->OKFSViewAction, "TOKFSViewFrame"},       {main->OKVEDViewAction, "TOKVEDViewFrame"},
        {main->OKOFViewAction, "TOKOFViewFrame"},       {main->OrgTypeViewAction, "TTypeOrgViewFrame"},
        {main->OrgKindViewAction, "TKindOrgViewFrame"},
    };
    for (const auto& [action, frameClass] : actions) {
        SCOPED_TRACE(frameClass);
        QString shownFrame, caption;
        bool saveHidden = false;
        int rows = -1;
        int result = -1;
        // The driver records what the browser showed, then triggers CancelAction as Esc would and
        // returns the window's result.
        ui::DialogSeam::setModalDriver([&](QDialog* d) {
            auto* form = qobject_cast<TDictViewForm*>(d);
            // Any other window shown meanwhile is simply cancelled.
            if (!form)
                return int(ui::mrCancel);
            caption = form->windowTitle();
            shownFrame = QString::fromLatin1(form->GetFrame()->metaObject()->className());
            saveHidden = form->SaveBtn->isHidden();
            rows = form->ViewFrame()->Query->recordCount();
            form->CancelAction->trigger(); // Esc
            result = d->result();
            return result;
        });
        action->trigger();
        EXPECT_EQ(shownFrame, QString::fromLatin1(frameClass));
        EXPECT_EQ(caption, QStringLiteral("Просмотр справочника"));
        EXPECT_TRUE(saveHidden);
        EXPECT_GT(rows, 0);
        EXPECT_EQ(result, ui::mrCancel);
    }
    // Clearing the seam's history lets the OKOPF check show that this action opens no window and
    // shows no message.
    ui::DialogSeam::clearHistory();
    main->OKOPFViewAction->trigger();
    EXPECT_TRUE(ui::DialogSeam::history().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    // Deleting the main window also deletes its child FindTerrForm, which the QPointer then
    // reports as null.
    main.reset();
    EXPECT_TRUE(FindTerrForm.isNull());
}

} // namespace
