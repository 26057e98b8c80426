/*
 * Shows TBL_SOC_SYSTEM rows as tree roots, TBL_TYPE_ORG rows under their branch and TBL_KIND_ORG
 * rows under their TBL_TYPE_ORG row, all from one statement. Title rows are chosen by parent key,
 * not by a leading "*".
 */
#include "KindOrgViewFrameUnit.h"

#include "platform/ui/DataGrid.h"

bool TKindOrgViewFrame::IsTitleParent(const QVariant& parentKey)
{
    const QString text = parentKey.isValid() && !parentKey.isNull() ? parentKey.toString() : QString();
    // A parent key of 0 gives a title row, and so does 12345, whose characters 4 and 5 are "45";
    // 12300 does not. A null key reads as empty, and its empty slice also gives a title row.
    return text == QLatin1String("0") || text.mid(3, 2) != QLatin1String("00");
}

TKindOrgViewFrame::TKindOrgViewFrame(QWidget* parent)
    : TDictViewBaseFrame(parent)
{
    setObjectName(QStringLiteral("KindOrgViewFrame"));
    // BRANCH: the branch a row belongs to (its own key for a branch).
    SetUpView(QStringLiteral("select CODE, NAME, PARENT_CODE, BRANCH from (\n"
                             " select ID as CODE, NAME, cast(0 as bigint) as PARENT_CODE, ID as BRANCH\n"
                             " from TBL_SOC_SYSTEM\n"
                             " union\n"
                             " select ID, NAME, BRANCH_ID, BRANCH_ID from TBL_TYPE_ORG\n"
                             " union\n"
                             " select ID, NAME, TYPE_ORG_ID, BRANCH_ID from TBL_KIND_ORG where ID <> 9001\n"
                             ") r\n"
                             "where -1=:ID\n"
                             "order by BRANCH, CODE"),
              {
                  {.field = QStringLiteral("CODE"), .title = QStringLiteral("Код"), .width = 70},
                  {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 400},
              },
              QStringLiteral("CODE"), QStringLiteral("PARENT_CODE"));
    // Replaces only the grid's title rule; the tree's node and click rules still look for a
    // leading "*".
    TitleRowRule = [this](int row) { return IsTitleParent(RowValue(row, QStringLiteral("PARENT_CODE"))); };
}
