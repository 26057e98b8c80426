// Editors over one grid column with plain widgets that copy their text on leaving
// (the form other sections use): which row gets which editor, the keys that
// open one, Enter handing the text to the row it was opened for and the focus
// back to the grid, a read-only row, leaving the editor, the row changing under it.
#include "GridFixture.h"

#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using grid_test::memoryTable;

class CellEditorHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        rows = memoryTable({{QStringLiteral("NAME"), db::FieldType::String, 20}, {QStringLiteral("VAL"), db::FieldType::String, 20}},
                           {{QStringLiteral("a"), QString()}, {QStringLiteral("title"), QString()}, {QStringLiteral("locked"), QString()},
                            {QStringLiteral("d"), QString()}});
        window = std::make_unique<QWidget>();
        window->resize(500, 300);
        auto* layout = new QVBoxLayout(window.get());
        grid = new ui::DataGrid(window.get());
        grid->setDataset(rows.get());
        grid->setColumns({{.field = QStringLiteral("NAME"), .width = 100, .readOnly = true},
                          {.field = QStringLiteral("VAL"), .width = 150, .readOnly = true}});
        layout->addWidget(grid);
        host = new ui::CellEditorHost(grid, QStringLiteral("VAL"), window.get());
        edit = new QLineEdit(window.get());
        host->addEditor(edit);
        host->editorFor = [this](int row) { return row == 1 ? nullptr : edit; };
        host->rowReadOnly = [](int row) { return row == 2; };
        host->onCommit = [this](QWidget* e, int row) {
            commits << row;
            rows->setRecNo(row);
            rows->field(QStringLiteral("VAL")).setValue(static_cast<QLineEdit*>(e)->text());
            rows->post();
            return true;
        };
        host->onPlace = [this](QWidget* e, int row) { static_cast<QLineEdit*>(e)->setText(rows->rowValue(row, 1).toString()); };
        grid->onKeyDown = [this](QKeyEvent* e) { return host->keyDown(e); };
        window->show();
        QApplication::setActiveWindow(window.get());
        grid->view()->setFocus();
        QApplication::processEvents();
    }

    void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents();
    }
    void at(int row, const char* field = "VAL")
    {
        host->hideEditors();
        rows->setRecNo(row);
        grid->setSelectedField(QLatin1String(field));
        grid->view()->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<db::Dataset> rows;
    std::unique_ptr<QWidget> window;
    ui::DataGrid* grid = nullptr;
    ui::CellEditorHost* host = nullptr;
    QLineEdit* edit = nullptr;
    QList<int> commits;
};

TEST_F(CellEditorHostTest, KeysOpenTheRowsEditorOnTheColumnOnly)
{
    const struct {
        int row;
        const char* field;
        int key;
        Qt::KeyboardModifiers mods;
        bool opens;
    } cases[] = {
        {0, "VAL", Qt::Key_F2, Qt::NoModifier, true},
        {0, "VAL", Qt::Key_F2, Qt::ControlModifier, true},
        {0, "VAL", Qt::Key_Alt, Qt::AltModifier, true},
        {0, "VAL", Qt::Key_Alt, Qt::NoModifier, true}, // the Alt key's own event may report its bit either way
        {0, "VAL", Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier, false},
        {0, "VAL", Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier, false},
        {0, "VAL", Qt::Key_A, Qt::NoModifier, false},
        {0, "NAME", Qt::Key_F2, Qt::NoModifier, false},
        {1, "VAL", Qt::Key_F2, Qt::NoModifier, false}, // a row without an editor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("row %1 %2 key %3").arg(c.row).arg(c.field).arg(c.key).toStdString());
        at(c.row, c.field);
        key(grid->view(), c.key, c.mods);
        EXPECT_EQ(QApplication::focusWidget() == edit, c.opens);
    }
}

TEST_F(CellEditorHostTest, EnterHandsTheTextToItsRowAndMovesOn)
{
    at(0);
    key(grid->view(), Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Over the focused cell: its left and top, its width + 2.
    const QRect cell = grid->view()->visualRect(grid->model()->index(0, 1));
    EXPECT_EQ(edit->geometry().topLeft(), grid->view()->viewport()->mapTo(window.get(), cell.topLeft()));
    EXPECT_EQ(edit->width(), cell.width() + 2);
    EXPECT_FALSE(edit->isReadOnly());
    edit->setText(QStringLiteral("typed"));
    key(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(commits, QList<int>{0});
    EXPECT_EQ(rows->rowValue(0, 1).toString(), QStringLiteral("typed"));
    EXPECT_EQ(QApplication::focusWidget(), grid->view());
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(rows->recNo(), 1); // Enter moved on as Tab from the last column
}

TEST_F(CellEditorHostTest, ALockedRowsEditorIsReadOnlyAndLeavingHidesIt)
{
    at(2);
    ASSERT_TRUE(host->openEditor());
    EXPECT_TRUE(edit->isReadOnly());
    at(3);
    ASSERT_TRUE(host->openEditor());
    EXPECT_FALSE(edit->isReadOnly());
    host->setReadOnly(true);
    EXPECT_TRUE(edit->isReadOnly());
    host->setReadOnly(false);
    // Leaving the editor hands its text over and hides it; the grid takes the focus.
    edit->setText(QStringLiteral("left"));
    edit->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(commits, QList<int>{3});
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), grid->view());
}

TEST_F(CellEditorHostTest, TextWaitingForAnotherRowIsNeverWrittenThere)
{
    at(0);
    ASSERT_TRUE(host->openEditor());
    edit->setText(QStringLiteral("for row 0"));
    // The row changes under the open editor without a hand-over.
    rows->setRecNo(3);
    QApplication::processEvents();
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(rows->rowValue(3, 1).toString(), QString());
    ASSERT_TRUE(host->openEditor());
    EXPECT_EQ(edit->text(), QString()); // the editor shows the row it lies over
    // Hiding before the move (the owner's before-scroll) hands it to its own row.
    at(0);
    ASSERT_TRUE(host->openEditor());
    edit->setText(QStringLiteral("kept"));
    EXPECT_TRUE(host->hideEditors());
    EXPECT_EQ(commits.last(), 0);
    EXPECT_EQ(rows->rowValue(0, 1).toString(), QStringLiteral("kept"));
}

} // namespace
