-- Form-definition database (X<company>.sdb): entry-form choice, document settings,
-- print formats, printer set-up and link-chain lengths.

CREATE TABLE FormDef (
  FormDefId    INTEGER PRIMARY KEY,
  NewId        INTEGER,
  OldId        INTEGER,
  MenuListId   INTEGER,
  MenuName     TEXT COLLATE NOCASE,
  FormListId   INTEGER,
  FormName     TEXT,                -- compared exactly with the window names
  Ext1         TEXT COLLATE NOCASE, -- positional flags
  Ext2         INTEGER,
  CapQty1      TEXT COLLATE NOCASE,
  CapQty2      TEXT COLLATE NOCASE,
  CapQty3      TEXT COLLATE NOCASE,
  CapQty4      TEXT COLLATE NOCASE,
  CapQty5      TEXT COLLATE NOCASE,
  CapUnit      TEXT COLLATE NOCASE,
  CapRate      TEXT COLLATE NOCASE,
  CapAmt       TEXT COLLATE NOCASE,
  CapDisc1Rate TEXT COLLATE NOCASE,
  CapDisc1Val  TEXT COLLATE NOCASE,
  CapDisc2Rate TEXT COLLATE NOCASE,
  CapDisc2Val  TEXT COLLATE NOCASE,
  CapEXRate    TEXT COLLATE NOCASE,
  CapEXVal     TEXT COLLATE NOCASE,
  CapECRate    TEXT COLLATE NOCASE,
  CapECVal     TEXT COLLATE NOCASE,
  CapTaxType   TEXT COLLATE NOCASE,
  CapTaxRate   TEXT COLLATE NOCASE,
  CapTaxVal    TEXT COLLATE NOCASE,
  CapCol1      TEXT COLLATE NOCASE,
  CapCol2      TEXT COLLATE NOCASE,
  CapCol3      TEXT COLLATE NOCASE,
  CapRmk1      TEXT COLLATE NOCASE,
  CapRmk2      TEXT COLLATE NOCASE
);
CREATE INDEX FormDef_Menu ON FormDef (NewId, OldId, MenuName);

-- One settings string per company, kind, family and stock location.
CREATE TABLE DocSet (
  NewId      INTEGER,
  DocId      INTEGER,
  ERPDocType TEXT COLLATE NOCASE,
  LocId      INTEGER,
  Set1       TEXT COLLATE NOCASE    -- positional flags
);
CREATE UNIQUE INDEX DocSet_Key ON DocSet (NewId, DocId, ERPDocType, LocId);

-- OldId is the format kind here: 1 report definition, 2 plain text.
CREATE TABLE PrnFrmt (
  PrnFrmtId  INTEGER PRIMARY KEY,
  NewId      INTEGER,
  OldId      INTEGER,
  DocId      INTEGER,
  ERPDocType TEXT COLLATE NOCASE,
  FrmtName   TEXT COLLATE NOCASE,   -- bare file name in the program folder
  FrmtListId INTEGER,
  FormListId INTEGER,
  RptHdng    TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX PrnFrmt_Key ON PrnFrmt (NewId, DocId, OldId);

CREATE TABLE PrintSet (
  NewId     INTEGER PRIMARY KEY,
  PrintName TEXT COLLATE NOCASE,    -- printer name, or LPT1
  LocFldr   TEXT COLLATE NOCASE     -- folder for plain-text print files; empty: the program folder
);

CREATE TABLE LinkStepSN (
  NewId   INTEGER,
  DocId   INTEGER,
  DocType TEXT COLLATE NOCASE,
  Steps   INTEGER
);
CREATE UNIQUE INDEX LinkStepSN_Key ON LinkStepSN (NewId, DocId, DocType);

-- One 0/1 flag per header field of an entry form.
CREATE TABLE EntFrmDef (
  EntFrmDefId   INTEGER PRIMARY KEY,
  NewId         INTEGER,
  DocId         INTEGER,
  DueDate       INTEGER,
  DocAct        INTEGER,
  DCNo          INTEGER,
  GRNNo         INTEGER,
  PONo          INTEGER,
  BillNo        INTEGER,
  DispDocNo     INTEGER,
  DispThrough   INTEGER,
  Destination   INTEGER,
  TermsDelevary INTEGER,
  DiscVal       INTEGER,
  STaxVal       INTEGER,
  SurVal        INTEGER,
  TOTVal        INTEGER,
  AddOthVal     INTEGER,
  LessOthVal    INTEGER,
  IssDate       INTEGER,
  RemvDate      INTEGER,
  DocRmk        INTEGER,
  VehNo         INTEGER,
  LRNo          INTEGER,
  FreightVal    INTEGER,
  TPTName       INTEGER,
  SMan          INTEGER
);

-- Customisation of entry windows: which controls and grid columns show.
CREATE TABLE FormDef1 (
  FormDef1Id INTEGER PRIMARY KEY,
  NewId      INTEGER,
  DocId      INTEGER
);

CREATE TABLE FormDef2 (
  FormDef1Id  INTEGER,
  CtrlType    TEXT COLLATE NOCASE,
  CtrlName    TEXT COLLATE NOCASE,
  CtrlLblName TEXT COLLATE NOCASE,
  Ctrlname2   TEXT COLLATE NOCASE,
  Required    INTEGER
);
CREATE INDEX FormDef2_Parent ON FormDef2 (FormDef1Id);
