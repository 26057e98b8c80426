/*
 * Builds the expenditure section with a name column, an article code column and a row number
 * column, then ten value columns. Three of those columns are row sums of others and get no format
 * rule; the rest must match the one-decimal pattern. FillMissingRows first runs the base fill. It
 * then sets each row's ARTICLE_CODE from the article code table by NUM_ROW, commits, and reopens
 * the query, keeping Busy set for the whole run.
 */
#include "S5FrameUnit.h"

#include "core/appUtil.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

const QString TS5Frame::FormatMsg = QStringLiteral("Значение не соотвествует формату\n\r числа с одним знаком после запятой");
const QString TS5Frame::UnitNote = QStringLiteral("\n\rЕдиница измерения - тысячи рублей\n\r"
                                                  "Показатель заполняется как целое число с одним знаком после запятой");

namespace {

const QStringList kValueColumns = {"SPEND_ALL", "SPEND_ALL_FIN_TASK", "SPEND_BUD_ALL", "SPEND_RF", "SPEND_RB",
                                   "SPEND_MUNICIPAL", "PRIB_PREDPR", "PRIB_PLAT", "VNEBUD_FOND", "PRIB_OTHER"};

} // namespace

RowRoles TS5Frame::Roles()
{
    RowRoles roles;
    roles.Groups = {
        {0, Orders({4, 5, 7, 10, 12, 13, 14, 15, 19, 22, 23, 27, 32, 33, 34, 40})},
        {2, Orders({4, 5, 7})},
        {8, Orders({10, 12, 13, 14, 15, 19})},
        {25, Orders({27, 32, 33, 34})},
    };
    roles.Locked = {0, 1, 2, 3, 8, 9, 25, 26};
    roles.Shaded = {0, 2, 8, 25};
    // These three columns are exactly the keys of RowSums in Totals.
    roles.Computed = {QStringLiteral("SPEND_ALL"), QStringLiteral("SPEND_BUD_ALL"), QStringLiteral("PRIB_PREDPR")};
    return roles;
}

SectionTotals TS5Frame::Totals()
{
    SectionTotals totals;
    const QString rf = QStringLiteral("SPEND_RF"), rb = QStringLiteral("SPEND_RB"), mun = QStringLiteral("SPEND_MUNICIPAL"),
                  plat = QStringLiteral("PRIB_PLAT"), fond = QStringLiteral("VNEBUD_FOND"), other = QStringLiteral("PRIB_OTHER");
    // For example, SPEND_RF 1.5, SPEND_RB 2, SPEND_MUNICIPAL 0.5, PRIB_PLAT 1, VNEBUD_FOND 0 and
    // PRIB_OTHER 0 give SPEND_BUD_ALL 4, PRIB_PREDPR 1 and SPEND_ALL 5.
    totals.RowSums = {{QStringLiteral("SPEND_ALL"), {rf, rb, mun, plat, fond, other}},
                      {QStringLiteral("SPEND_BUD_ALL"), {rf, rb, mun}},
                      {QStringLiteral("PRIB_PREDPR"), {plat, fond, other}}};
    for (const QString& c : kValueColumns)
        totals.Columns << TotalColumn{c, 2, false};
    totals.LogErrors = true;
    return totals;
}

TS5Frame::TS5Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    ui::GridColumn name = NameColumn(185, true, true);
    name.minWidth = 180;
    ui::GridColumn numRow = NumRowColumn(QStringLiteral("Номер строки| 3"));
    numRow.width = 40;
    numRow.minWidth = 40;
    layout.Columns = {FixedColumn(),
                      name,
                      {.field = QStringLiteral("ARTICLE_CODE"), .title = QStringLiteral("Код статьи| 2"), .width = 60,
                       .minWidth = 50, .alignment = Qt::AlignHCenter, .readOnly = true, .toolTips = true, .wordWrap = true},
                      numRow};
    // The roles must be set before the loop below, because IsComputed reads them to skip the rule
    // on the sum columns.
    layout.Roles = Roles();
    layout.Totals = Totals();
    for (const QString& f : kValueColumns) {
        layout.Columns << ValueColumn(f);
        if (!layout.Roles.IsComputed(f))
            layout.Rules << ValueRule{f, &Decimal1Regex, FormatMsg, RowKey::Any, {}};
    }
    layout.FrozenColumns = 3;
    layout.TitleHeight = 50;
    layout.FitColumns = false;
    layout.InfoNote = ThousandsNote;
    layout.ColumnNote = UnitNote;
    layout.ColumnNoteOnValueColumnsOnly = true;
    SetUpSection(layout);
    CalcAction->setEnabled(true);
    CalcAction->setVisible(true);
}

void TS5Frame::FillMissingRows()
{
    Busy = true;
    // The base fill runs for every Id. The article code update below runs only when Id is
    // positive.
    TFRGridBaseFrame::FillMissingRows();
    if (Id > 0) {
        try {
            // A transaction that is already running is reused rather than started again.
            if (!UpdTran->active())
                UpdTran->start();
            db::Dataset q(Query->database(), UpdTran);
            // Only rows whose code differs are written.
            q.setSQL(QStringLiteral("update S5 s set s.ARTICLE_CODE = (select min(a.ARTICLE_CODE) from TBL_ARTICLE_CODES a "
                                    "where a.STR_NUM = s.NUM_ROW) where s.PASSPORT_ID = :ID and s.ARTICLE_CODE is distinct from "
                                    "(select min(a.ARTICLE_CODE) from TBL_ARTICLE_CODES a where a.STR_NUM = s.NUM_ROW)"));
            q.setParam(QStringLiteral("ID"), Id);
            q.execSQL();
            UpdTran->commit();
            // The query is reopened so the grid shows the codes just written.
            OpenQuery();
        } catch (const db::EngineError& e) {
            // A database error is logged and rolled back, and Busy is still cleared below.
            WriteLog(e.message());
            if (UpdTran->active())
                UpdTran->rollback();
        }
    }
    Busy = false;
}
