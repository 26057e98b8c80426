#pragma once
// The texts of the statements the section frames send about a section's own
// metadata (its columns and cells), as the grid frame builds them, for the floors
// that send the frames' statements through the minimal client. Their parameter is
// the section's name (and for a section kept in a shared table, its table version).
#include <QString>

namespace bench {

// Section 5's article codes set from the codes' table, as the frame does after a fill.
inline QString articleCodesSql()
{
    return QStringLiteral("update S5 s set s.ARTICLE_CODE = (select min(a.ARTICLE_CODE) from TBL_ARTICLE_CODES a "
                          "where a.STR_NUM = s.NUM_ROW) where s.PASSPORT_ID = :ID and s.ARTICLE_CODE is distinct from "
                          "(select min(a.ARTICLE_CODE) from TBL_ARTICLE_CODES a where a.STR_NUM = s.NUM_ROW)");
}

// The metadata condition: the section by its name, and by its table version for a
// section kept in a shared table.
inline QString sectionCondition(bool byTable)
{
    return byTable ? QStringLiteral("r.NAME_SYS = :NAME_SYS and t.TABLE_VERSION = :META_TABLE") : QStringLiteral("r.NAME_SYS = :NAME_SYS");
}

// The section's columns with their names, read when the grid is laid out.
inline QString sectionColumnsSql(bool byTable = false)
{
    return QStringLiteral("select col.TABLE_VER, col.COLUMN_VER, col.NAME, col.\"ORDER\" from tbl_table_columns col"
                          " join tbl_razdel_tables t on t.table_version = col.table_ver join tbl_razdel r on r.razdel_ver = t.razdel_ver where ")
        + sectionCondition(byTable) + QStringLiteral(" order by col.\"ORDER\", col.COLUMN_VER");
}

// The section's indicators (its rows' template), read when a frame makes the rows
// a passport lacks.
inline QString sectionIndicatorsSql(bool byTable = false)
{
    return QStringLiteral("select p.\"VERSION\", p.TABLE_VER, p.NAME, p.STR_NUM, p.TITLE, p.\"ORDER\" from tbl_pok p"
                          " join tbl_razdel_tables t on t.table_version = p.table_ver join tbl_razdel r on r.razdel_ver = t.razdel_ver where ")
        + sectionCondition(byTable) + QStringLiteral(" order by p.\"ORDER\", p.\"VERSION\"");
}

// The section's value columns by their order, read by the export.
inline QString sectionValueColumnsSql(bool byTable = false)
{
    return QStringLiteral("select col.COLUMN_VER, col.\"ORDER\" from tbl_table_columns col"
                          " join tbl_razdel_tables t on t.table_version = col.table_ver join tbl_razdel r on r.razdel_ver = t.razdel_ver where ")
        + sectionCondition(byTable) + QStringLiteral(" order by col.\"ORDER\", col.COLUMN_VER");
}

// The section's exchange cells, read by the export.
inline QString sectionCellsSql(bool byTable = false)
{
    return QStringLiteral("select c.POK_VERSION, c.COLUMN_VERSION, c.CELL_VERSION, c.\"TYPE\", c.SPRAV_CODE "
                          "from TBL_TABLE_CELLS c join tbl_table_columns col on col.column_ver = c.column_version"
                          " join tbl_razdel_tables t on t.table_version = col.table_ver join tbl_razdel r on r.razdel_ver = t.razdel_ver where ")
        + sectionCondition(byTable) + QStringLiteral(" order by c.CELL_VERSION");
}

} // namespace bench
