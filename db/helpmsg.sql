/* Help texts of the section grid cells: the texts, and the cell coordinates
   (section table version, indicator, grid column) each text is shown for.
   A coordinate has at most one row; a text may be referenced by several
   coordinates or by none (a new save adds a text and re-points the coordinate).
   No foreign key: a coordinate may point to an identifier whose text is missing. */

CREATE TABLE TBL_HELPMSG (
  MSG_ID INTEGER NOT NULL,
  MSG    BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_TBL_HELPMSG PRIMARY KEY (MSG_ID)
);

CREATE TABLE TBL_HELPMSG_COORD (
  TABLE_VERSION INTEGER NOT NULL,
  POK_VERSION   INTEGER NOT NULL,
  COL_NAME      VARCHAR(63) NOT NULL,
  MSG_ID        INTEGER,
  CONSTRAINT PK_TBL_HELPMSG_COORD PRIMARY KEY (TABLE_VERSION, POK_VERSION, COL_NAME)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TBL_HELPMSG TO ROLE USERS;
GRANT SELECT, INSERT, UPDATE, DELETE ON TBL_HELPMSG_COORD TO ROLE USERS;
