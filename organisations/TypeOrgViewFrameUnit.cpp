/*
 * Type-of-organisation viewer as a two-level tree. Branches from TBL_SOC_SYSTEM are the top rows,
 * with PARENT_CODE 0, and each type from TBL_TYPE_ORG sits under its BRANCH_ID. Sorting by BRANCH
 * and then CODE places each branch directly before its own types, since a branch's BRANCH is its
 * own id. CODE is the tree key and PARENT_CODE the parent link.
 */
#include "TypeOrgViewFrameUnit.h"

#include "platform/ui/DataGrid.h"

TTypeOrgViewFrame::TTypeOrgViewFrame(QWidget* parent)
    : TDictViewBaseFrame(parent)
{
    setObjectName(QStringLiteral("TypeOrgViewFrame"));
    // BRANCH: the branch a row belongs to (its own key for a branch).
    SetUpView(QStringLiteral("select CODE, NAME, PARENT_CODE, BRANCH from (\n"
                             " select ID as CODE, NAME, cast(0 as bigint) as PARENT_CODE, ID as BRANCH\n"
                             " from TBL_SOC_SYSTEM\n"
                             " union\n"
                             " select ID, NAME, BRANCH_ID, BRANCH_ID from TBL_TYPE_ORG\n"
                             ") r\n"
                             "where -1=:ID\n"
                             "order by BRANCH, CODE"),
              {
                  {.field = QStringLiteral("CODE"), .title = QStringLiteral("Код"), .width = 70,
                   .alignment = Qt::AlignCenter},
                  {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 400},
              },
              QStringLiteral("CODE"), QStringLiteral("PARENT_CODE"));
    // A row whose PARENT_CODE reads "0", meaning a branch row, is a title row. Rows with a missing
    // or null value are not.
    TitleRowRule = [this](int row) {
        const QVariant parent = RowValue(row, QStringLiteral("PARENT_CODE"));
        return parent.isValid() && !parent.isNull() && parent.toString() == QLatin1String("0");
    };
}
