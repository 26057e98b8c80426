/*
 * Sets up the OKATO grid and tree from one statement over TBL_OKATO, with CODE as the tree key and
 * the computed PARENT_CODE as each row's parent. The statement returns rows only while its :ID
 * parameter is bound to -1.
 */
#include "OKATOViewFrameUnit.h"

#include "platform/ui/DataGrid.h"

TOKATOViewFrame::TOKATOViewFrame(QWidget* parent)
    : TDictViewBaseFrame(parent)
{
    setObjectName(QStringLiteral("OKATOViewFrame"));
    // The outer CASE takes the first level that matches, from the top. Traced on 45293554000: the
    // 3rd digit is 2, digits 4-5 are 93, the 6th is 5, digits 7-8 are 54 and digits 9-11 are 000,
    // so the parent is 452935 followed by 00000, that is 45293500000. A code whose 3rd digit is 0
    // hangs under '0'.
    SetUpView(QStringLiteral(
                  "select ID, CODE, NAME,\n"
                  " case\n"
                  "  when substring(CODE from 3 for 1) = '0' then '0'\n"
                  "  when substring(CODE from 4 for 2) = '00' then substring(CODE from 1 for 2) || '000000000'\n"
                  "  when substring(CODE from 6 for 1) = '0' then substring(CODE from 1 for 3) || '00000000'\n"
                  "  when substring(CODE from 7 for 2) = '00' then substring(CODE from 1 for 5) || '000000'\n"
                  "  when substring(CODE from 9 for 3) = '000' then substring(CODE from 1 for 6) || '00000'\n"
                  "  else substring(CODE from 1 for 8) || '000'\n"
                  " end as PARENT_CODE\n"
                  "from (\n"
                  " select ID, NAME,\n"
                  "  case when char_length(cast(CODE as varchar(20))) < 11\n"
                  "   then lpad(cast(CODE as varchar(20)), 11, '0') else cast(CODE as varchar(20)) end as CODE\n"
                  " from TBL_OKATO\n"
                  ") o\n"
                  "where CODE is distinct from '46550000000' and -1=:ID\n"
                  "order by CODE, ID"),
              {
                  // An 11-digit code is always shown whole, however narrow the window.
                  {.field = QStringLiteral("CODE"), .title = QStringLiteral("Код ОКАТО"), .width = 100,
                   .minWidthText = QStringLiteral("00000000000")},
                  {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 400},
              },
              QStringLiteral("CODE"), QStringLiteral("PARENT_CODE"));
}
