/*
 * Shows TBL_OKVED as a tree keyed by CODE, with the parent cut from the code by its length. Rows
 * come only while :ID is -1.
 */
#include "OKVEDViewFrameUnit.h"

#include "platform/ui/DataGrid.h"

TOKVEDViewFrame::TOKVEDViewFrame(QWidget* parent)
    : TDictViewBaseFrame(parent)
{
    setObjectName(QStringLiteral("OKVEDViewFrame"));
    // Traced: 01.11.1 (7 characters) hangs under 01.11, 01.11 (5) hangs under 01, and 01 (2) hangs
    // under '0'. distinct drops rows that are identical in every column.
    SetUpView(QStringLiteral(
                  "select distinct ID, CODE, NAME,\n"
                  " case\n"
                  "  when char_length(CODE) <= 2 then '0'\n"
                  "  when char_length(CODE) <= 5 then substring(CODE from 1 for 2)\n"
                  "  else substring(CODE from 1 for 5)\n"
                  " end as PARENT_CODE\n"
                  "from TBL_OKVED\n"
                  "where -1=:ID\n"
                  "order by CODE, ID"),
              {
                  {.field = QStringLiteral("CODE"), .title = QStringLiteral("Код ОКВЭД"), .width = 90},
                  {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 400},
              },
              QStringLiteral("CODE"), QStringLiteral("PARENT_CODE"));
}
