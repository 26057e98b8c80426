#include "OKTMOViewFrameUnit.h"

#include "platform/ui/DataGrid.h"

QString TOKTMOViewFrame::ViewSql(bool placeOfLocation)
{
    // The tree's parent (OWNER): 0 for the city and the region, 99999999 for the
    // other subjects, 461 for every city district (also one a district owns), 460
    // for the region's municipal districts, else the real owner. The sort key puts
    // the region, its districts, the city districts, the city and the other
    // subjects in that order; rows without a key come first, by id.
    const QString otherSubjects = placeOfLocation ? QString()
                                                  : QStringLiteral("  union all select 99999999, 'Иные субъекты РФ', 0 "
                                                                   "from RDB$DATABASE\n");
    const QString restriction = placeOfLocation ? QStringLiteral("  where t.ID > 100 or t.ID in (45, 46)\n") : QString();
    return QStringLiteral(
               "select ID, NAME, OWNER, SORT_KEY from (\n"
               " select ID, NAME, OWNER,\n"
               "  case\n"
               "   when ID = 45 then '4'\n"
               "   when ID = 46 then '1'\n"
               "   when ID = 460 then '2'\n"
               "   when ID = 461 then '3'\n"
               "   when OWNER > 46 and OWNER <> 461 then '2' || ID\n"
               "   when OWNER = 461 then '3' || ID\n"
               "   when ID = 99999999 then '5'\n"
               "  end as SORT_KEY\n"
               " from (\n"
               "  select cast(0 as bigint) as ID, cast('Все территории' as varchar(200)) as NAME,\n"
               "   cast(-1 as bigint) as OWNER from RDB$DATABASE\n"
               "  union all select 460, 'Муниципальные районы', 46 from RDB$DATABASE\n"
               "  union all select 461, 'Городские округа', 46 from RDB$DATABASE\n"
               "%1"
               "  union all\n"
               "  select t.ID, t.NAME,\n"
               "   case\n"
               "    when t.OWNER is null then case when t.ID in (45, 46) then 0 else 99999999 end\n"
               "    when t.NAME starting with 'городской округ' or t.NAME starting with '*городской округ' then 461\n"
               "    when t.OWNER = 46 then 460\n"
               "    else t.OWNER\n"
               "   end\n"
               "  from TBL_OKTMO t\n"
               "%2"
               " ) r\n"
               " where -1=:ID\n"
               ") s\n"
               "order by SORT_KEY nulls first, ID")
        .arg(otherSubjects, restriction);
}

TOKTMOViewFrame::TOKTMOViewFrame(QWidget* parent)
    : TDictViewBaseFrame(parent)
{
    setObjectName(QStringLiteral("OKTMOViewFrame"));
    InfoPanel->show();
    SetUpView(ViewSql(false),
              {
                  {.field = QStringLiteral("ID"), .title = QStringLiteral("Код ОКТМО"), .width = 90},
                  {.field = QStringLiteral("NAME"), .title = QStringLiteral("Муниципальное образование"), .width = 400},
              },
              QStringLiteral("ID"), QStringLiteral("OWNER"));
    SyntheticIds = {0, 460, 461, 99999999};
}
