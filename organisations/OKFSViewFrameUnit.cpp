/*
 * Shows the ownership forms of TBL_FORM_SOB as a grid of ID and name in ID order. Rows come only
 * while :ID is -1, and no key or parent field is given.
 */
#include "OKFSViewFrameUnit.h"

#include "platform/ui/DataGrid.h"

TOKFSViewFrame::TOKFSViewFrame(QWidget* parent)
    : TDictViewBaseFrame(parent)
{
    setObjectName(QStringLiteral("OKFSViewFrame"));
    SetUpView(QStringLiteral("select ID, NAME from TBL_FORM_SOB\n"
                             "where -1=:ID\n"
                             "order by ID"),
              {
                  {.field = QStringLiteral("ID"), .title = QStringLiteral("Код"), .width = 60},
                  {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 400},
              },
              QString(), QString());
}
