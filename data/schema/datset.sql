-- Data-settings database (VLDATSet1.mdb): document kinds, printable documents, report formats.

CREATE TABLE DocIdDef (
  DocId      INTEGER NOT NULL,
  ERPDocType TEXT COLLATE NOCASE,  -- family: 1 bill, 2 order, 3 schedule
  DocName    TEXT COLLATE NOCASE,
  ERPMdlName TEXT COLLATE NOCASE,
  MdlId      INTEGER,              -- 19: the purchase module
  DocType    TEXT COLLATE NOCASE   -- kind word: SALE, DLCH, MRNS, PURC, SLRT, PRRT ...
);
CREATE UNIQUE INDEX DocIdDef_Kind ON DocIdDef (DocId, ERPDocType);

CREATE TABLE FormList (
  FormListId  INTEGER PRIMARY KEY,
  FormUsrName TEXT COLLATE NOCASE,
  DocId       INTEGER,
  ERPDocType  TEXT COLLATE NOCASE
);

CREATE TABLE FrmtList (
  FrmtListId  INTEGER PRIMARY KEY,
  DocId       INTEGER,
  WinText     TEXT COLLATE NOCASE,  -- W report definition, T plain text
  FrmtUsrName TEXT COLLATE NOCASE,
  FrmtName    TEXT COLLATE NOCASE,  -- bare file name in the program folder
  FrmtDesc    TEXT COLLATE NOCASE,
  DocName     TEXT COLLATE NOCASE   -- heading the report prints
);
CREATE INDEX FrmtList_DocId ON FrmtList (DocId);
