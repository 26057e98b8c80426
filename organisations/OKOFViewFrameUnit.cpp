/*
 * Shows TBL_OKOF as a tree whose key and parent are computed from the id's text. Rows come only
 * while :ID is -1.
 */
#include "OKOFViewFrameUnit.h"

#include "platform/ui/DataGrid.h"

TOKOFViewFrame::TOKOFViewFrame(QWidget* parent)
    : TDictViewBaseFrame(parent)
{
    setObjectName(QStringLiteral("OKOFViewFrame"));
    // Traced: id 123456070 has 0 as its 7th digit, so its CODE becomes 123456700 and it is a root
    // under '0'. Id 123456789 has 7 there, so its CODE stays 123456789 and its parent is
    // 123456700, the root just built.
    SetUpView(QStringLiteral(
                  "select ID, NAME,\n"
                  " case when substring(S from 7 for 1) = '0'\n"
                  "  then substring(S from 1 for 6) || substring(S from 8 for 1) || '00' else S end as CODE,\n"
                  " case when substring(S from 7 for 1) = '0'\n"
                  "  then '0' else substring(S from 1 for 7) || '00' end as PARENT_CODE\n"
                  "from (select ID, NAME, substring(cast(ID as varchar(20)) from 1 for 9) as S from TBL_OKOF) o\n"
                  "where -1=:ID\n"
                  "order by CODE, ID"),
              {
                  {.field = QStringLiteral("ID"), .title = QStringLiteral("Код"), .width = 90},
                  {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 400},
              },
              QStringLiteral("CODE"), QStringLiteral("PARENT_CODE"));
}
