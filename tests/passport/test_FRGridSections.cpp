// Every section frame of every branch on a new passport: the frame opens over its
// own table with a row per indicator of its metadata, a value typed into the grid
// is saved, and a new frame on the same passport shows it again without creating
// rows twice.
#include "PassportFixture.h"

#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/S1FrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "passport/sections/ValueList.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"

#include <QSet>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class SectionFramesTest : public PassportFixture {
protected:
    // The indicators the frame creates: the rows of its metadata section (and
    // table) that are not added-row indicators.
    int indicatorCount(const TFRGridBaseFrame& f) const
    {
        QString sql = QStringLiteral("select count(*) from tbl_pok p join tbl_razdel_tables t on t.table_version = p.table_ver "
                                     "join tbl_razdel r on r.razdel_ver = t.razdel_ver where r.name_sys = '%1'")
                          .arg(f.MetaSectionName());
        if (f.MetaTableVersion())
            sql += QStringLiteral(" and t.table_version = %1").arg(f.MetaTableVersion());
        for (int added : {7720, 11062, 14880, 18042})
            sql += QStringLiteral(" and p.\"VERSION\" <> %1").arg(added);
        return count(sql);
    }

    // A text the column's field takes, by its type.
    static QString sampleFor(const db::Field& f)
    {
        switch (f.type()) {
        case db::FieldType::Integer:
        case db::FieldType::BigInt:
            return QStringLiteral("7");
        case db::FieldType::Numeric:
        case db::FieldType::Double:
            return QStringLiteral("12,5");
        case db::FieldType::Date:
            return QStringLiteral("05.03.2012");
        default:
            return QStringLiteral("значение 1");
        }
    }
};

TEST_F(SectionFramesTest, TheFactoryKnowsEveryTabFrameAndNothingElse)
{
    QSet<QString> tabs;
    for (int branch = 1; branch <= 7; ++branch)
        for (const QString& c : BranchFrameClasses(branch))
            tabs.insert(c);
    EXPECT_EQ(tabs.size(), 32);
    const QStringList classes = SectionFrameClasses();
    EXPECT_EQ(classes.size(), 32);
    EXPECT_EQ(QSet<QString>(classes.begin(), classes.end()), tabs);
    QWidget host;
    for (const QString& c : SectionFrameClasses()) {
        std::unique_ptr<TBaseFrame> f(CreateSectionFrame(c, &host));
        ASSERT_TRUE(f) << c.toStdString();
        EXPECT_EQ(QString::fromLatin1(f->metaObject()->className()), c);
        EXPECT_TRUE(qobject_cast<TFRGridBaseFrame*>(f.get()));
    }
    EXPECT_EQ(CreateSectionFrame(QStringLiteral("TS0Frame"), &host), nullptr);
    EXPECT_EQ(CreateSectionFrame(QStringLiteral("TS4_EDUXFrame"), &host), nullptr);
}

TEST_F(SectionFramesTest, EveryTabOfEveryBranchFillsTakesSavesAndShowsItsValues)
{
    for (int branch = 1; branch <= 7; ++branch) {
        const int passport = newPassport(branch);
        for (const QString& cls : BranchFrameClasses(branch)) {
            SCOPED_TRACE(QStringLiteral("branch %1 %2").arg(branch).arg(cls).toStdString());
            QWidget host;
            QString typed, field;
            int typedRow = -1, rowCount = 0;
            {
                std::unique_ptr<TBaseFrame> base(CreateSectionFrame(cls, &host));
                auto* f = qobject_cast<TFRGridBaseFrame*>(base.get());
                ASSERT_TRUE(f);
                f->Open(passport);
                f->RefreshActionExecute();
                ASSERT_TRUE(f->Query->active());
                rowCount = f->Query->recordCount();
                // Plots and buildings carry their own rows: a new passport has none.
                const bool owned = cls == "TS7Frame" || cls == "TS8Frame";
                EXPECT_EQ(rowCount, owned ? 0 : indicatorCount(*f));
                EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where passport_id = %2").arg(f->GetSectionName()).arg(passport)),
                          rowCount);
                // Type into the first editable text column of the first value row that takes typing.
                ui::DataGrid* grid = f->DataGrid;
                // A value list and section 1 take typing through the edit laid over their value column.
                auto* list = qobject_cast<TValueListFrame*>(f);
                auto* s1 = qobject_cast<TS1Frame*>(f);
                ui::DbEdit* valEdit = list ? list->ValEdit : s1 ? s1->ValEdit : nullptr;
                for (int row = 0; valEdit && row < rowCount && typedRow < 0; ++row) {
                    f->Query->setRecNo(row);
                    if ((list ? list->EditorForRow(row) : s1->EditorForRow(row)) != valEdit || f->IsDictionaryRow())
                        continue;
                    field = QStringLiteral("POK_VAL");
                    typed = f->RuleFor(field, RulePost, row) ? QStringLiteral("7") : sampleFor(f->Query->field(field));
                    valEdit->setText(typed);
                    emit valEdit->textEdited(typed);
                    typedRow = row;
                }
                for (int row = 0; row < rowCount && typedRow < 0; ++row) {
                    f->Query->setRecNo(row);
                    if (f->IsTitleRow() || f->IsDictionaryRow())
                        continue;
                    for (int c = f->GetFirstValueColumn(); c < grid->columnCount(); ++c) {
                        const ui::GridColumn& col = grid->column(c);
                        if (!col.visible || !f->CellEditable(row, c) || col.kind != ui::ColumnKind::Text)
                            continue;
                        field = col.field;
                        // A column with a number rule takes a whole number.
                        typed = f->RuleFor(field, RulePost | RuleClearTyped | RuleRestoreTyped, row)
                                    ? QStringLiteral("7")
                                    : sampleFor(f->Query->field(field));
                        ASSERT_TRUE(grid->model()->setData(grid->model()->index(row, c), typed, Qt::EditRole));
                        typedRow = row;
                        break;
                    }
                }
                f->SaveData();
                EXPECT_FALSE(f->UpdTran->active());
            }
            std::unique_ptr<TBaseFrame> base(CreateSectionFrame(cls, &host));
            auto* f = qobject_cast<TFRGridBaseFrame*>(base.get());
            f->Open(passport);
            f->RefreshActionExecute();
            EXPECT_EQ(f->Query->recordCount(), rowCount); // nothing created twice
            if (typedRow < 0) {
                // Only sections without a typed value row: licences, plots, buildings, suppliers, new
                // routes, and the facility tables, whose only row is their locked total row.
                EXPECT_TRUE(QStringList({"TS3Frame", "TS7Frame", "TS8Frame", "TS10_2Frame", "TS13_TURFrame", "TS11_FKSFrame",
                                         "TS13_EDUX_2Frame"})
                                .contains(cls))
                    << cls.toStdString();
                continue;
            }
            f->Query->setRecNo(typedRow);
            const db::Field& stored = f->Query->field(field);
            EXPECT_EQ(stored.asString().replace(QLatin1Char('.'), QLatin1Char(',')), typed) << field.toStdString();
        }
    }
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join('\n').toStdString();
}

} // namespace

namespace {

// Rows as high as their longest word-wrapped text needs at its column's width: a
// one-line name in a one-line row, a long name whole. The grid is shown, saved,
// opened again and made narrower.
TEST_F(SectionFramesTest, RowsAreAsHighAsTheirWrappedNamesNeedAtTheColumnsWidth)
{
    const struct {
        int branch;
        const char* cls;
    } cases[] = {{1, "TS4_UNIVERSALFrame"}, {2, "TS12_EDUXFrame"}, {3, "TS11_WELFFrame"},
                 {3, "TS12_WELFFrame"},     {1, "TS10_1Frame"},    {4, "TS15_CULTFrame"}};
    // Each row against the height of its wrapped texts: never clipped, never a line more.
    auto check = [](TFRGridBaseFrame* f, const char* when) {
        SCOPED_TRACE(when);
        ui::DataGrid* grid = f->DataGrid;
        QTableView* view = grid->view();
        const QFontMetrics fm(view->font());
        int wrapped = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            int text = fm.height();
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (view->isColumnHidden(c) || !grid->column(c).wordWrap)
                    continue;
                ++wrapped;
                const int width = view->columnWidth(c) - 4; // the cell's text margins
                const QString shown = view->model()->index(row, c).data().toString();
                text = std::max(text, fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, shown).height());
            }
            const int height = view->rowHeight(row);
            EXPECT_GE(height, text + 4) << "row " << row << " is clipped";
            EXPECT_LT(height, text + 4 + fm.lineSpacing()) << "row " << row << " has a line too many";
        }
        EXPECT_GT(wrapped, 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        const int passport = newPassport(c.branch);
        QWidget window;
        window.resize(1000, 700);
        auto* layout = new QVBoxLayout(&window);
        auto* f = qobject_cast<TFRGridBaseFrame*>(CreateSectionFrame(QLatin1String(c.cls), &window));
        ASSERT_TRUE(f);
        layout->addWidget(f);
        f->Open(passport);
        f->RefreshActionExecute();
        window.show();
        QApplication::processEvents();
        check(f, "shown");
        f->SaveData();
        QApplication::processEvents();
        check(f, "saved");
        f->Open(passport);
        f->RefreshActionExecute();
        QApplication::processEvents();
        check(f, "opened again");
        window.resize(640, 700);
        QApplication::processEvents();
        check(f, "narrower");
    }
}

} // namespace
