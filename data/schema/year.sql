-- Year database (the file named in OldMst.DbName): documents of one company and
-- financial year, their link records, stock, excise register and vouchers.

-- Order family: sales orders (1), purchase orders (2), buying requisitions (5),
-- cancelled purchase orders (6).
CREATE TABLE SPOrd (
  SPOrdId      INTEGER PRIMARY KEY,
  DocPref      TEXT COLLATE NOCASE,
  DocNo        INTEGER,
  NewId        INTEGER,
  OldId        INTEGER,
  LocId        INTEGER,
  SManId       INTEGER,
  DocId        INTEGER,
  DocDate      TEXT,
  GrpId        INTEGER,
  ActId        INTEGER,
  CNTId        INTEGER,
  IdMark1      TEXT COLLATE NOCASE,
  IdMark2      TEXT COLLATE NOCASE,
  OrdType      TEXT COLLATE NOCASE,
  EffDate      TEXT,
  STaxType     TEXT COLLATE NOCASE,
  PackChrgRate REAL,
  PackChrgVal  REAL,
  DiscRate     REAL,
  DiscVal      REAL,
  ExcRate      REAL,
  ExcVal       REAL,
  ETRate       REAL,
  ETVal        REAL,
  STaxRate     REAL,
  STaxVal      REAL,
  AddOthRate   REAL,
  AddOthVal    REAL,
  LessOthRate  REAL,
  LessOthVal   REAL,
  TransIns     REAL,
  OctrRate     REAL,
  OctrVal      REAL,
  AORate2      REAL,
  AOVal2       REAL,
  LORate2      REAL,
  LOVal2       REAL,
  Ext1         TEXT COLLATE NOCASE,
  Ext2         REAL,
  Ext3         TEXT COLLATE NOCASE,
  ChptNo       TEXT COLLATE NOCASE,
  ExGoodsId    INTEGER,
  RoundUp      REAL,
  LinkId       INTEGER,
  DocAmt       REAL,
  DocRmk       TEXT COLLATE NOCASE,
  SttsId       TEXT COLLATE NOCASE,  -- 1 entered directly, 2 built from links
  UserId       INTEGER,
  OrdIsOpen    TEXT COLLATE NOCASE,  -- 1 open quantity, 2 fixed quantities
  DRemark      TEXT COLLATE NOCASE
);
CREATE INDEX SPOrd_DocNo ON SPOrd (NewId, OldId, DocId, DocPref, DocNo);
CREATE INDEX SPOrd_Date ON SPOrd (NewId, OldId, DocId, DocDate);
-- Numbers of a prefix as the stores compare prefixes (blanks and letter case aside).
CREATE INDEX SPOrd_Prefix ON SPOrd (NewId, OldId, DocId, upper(trim(ifnull(DocPref, ''))), DocNo);
-- A number of a kind, whatever form its prefix is compared in.
CREATE INDEX SPOrd_No ON SPOrd (NewId, OldId, DocId, DocNo);
-- The rows without a prefix, which choosing a year blanks.
CREATE INDEX SPOrd_NoPref ON SPOrd (DocPref) WHERE DocPref IS NULL;

CREATE TABLE SPOrdDet (
  SPOrdDetId   INTEGER PRIMARY KEY,
  SPOrdId      INTEGER,
  SrNo         INTEGER,
  PrdId        INTEGER,
  Qty          REAL,                 -- -1: open quantity
  UnitId       INTEGER,
  Rate         REAL,
  Disc1Rate    REAL,
  Disc1Val     REAL,
  Disc2Rate    REAL,
  Disc2Val     REAL,
  ExRate       REAL,
  ExPUnit      REAL,
  EDRate       REAL,
  EDVal        REAL,
  STax1Rate    REAL,
  STax1Val     REAL,
  RgEntNo      TEXT COLLATE NOCASE,
  RgPgNo       TEXT COLLATE NOCASE,
  PrdExt3      TEXT COLLATE NOCASE,  -- character 1: 2 LST, 3 CST, 0 other
  Qty1         REAL,
  PrdAmt       REAL,
  DRemark      TEXT COLLATE NOCASE,
  PackChrgRate REAL,
  PackChrgVal  REAL
);
CREATE INDEX SPOrdDet_Order ON SPOrdDet (SPOrdId, SrNo);
CREATE INDEX SPOrdDet_Prd ON SPOrdDet (PrdId);

CREATE TABLE SPOrdTerm (
  SPOrdTermId INTEGER PRIMARY KEY,
  SPOrdId     INTEGER,
  TermId      INTEGER,
  TermVal     TEXT COLLATE NOCASE
);
CREATE INDEX SPOrdTerm_Order ON SPOrdTerm (SPOrdId);

CREATE TABLE SpFldDet (
  SpFldDetId   INTEGER PRIMARY KEY,
  SPId         INTEGER,              -- the document's key (SPOrdId for the order family)
  SpFldDocType TEXT COLLATE NOCASE,
  SPFldId      INTEGER,
  SpFldVal     TEXT COLLATE NOCASE
);
CREATE INDEX SpFldDet_Doc ON SpFldDet (SPId, SpFldDocType);

-- Purchase-order amendments.
CREATE TABLE SPOA (
  SPOAId  INTEGER PRIMARY KEY,
  SPOrdId INTEGER,
  AmdPref TEXT COLLATE NOCASE
);
CREATE INDEX SPOA_NoPref ON SPOA (AmdPref) WHERE AmdPref IS NULL;

-- Delivery schedules of open-quantity purchase orders.
CREATE TABLE SPOrdSch (
  SPOrdSchId INTEGER PRIMARY KEY,
  SchPref    TEXT COLLATE NOCASE,
  SchNo      INTEGER,
  SPOrdId    INTEGER,
  DocId      INTEGER,
  SchDate    TEXT,
  SchFrDt    TEXT,
  SchToDt    TEXT,
  SchRmk     TEXT COLLATE NOCASE,
  SchExt     TEXT COLLATE NOCASE
);
CREATE INDEX SPOrdSch_Order ON SPOrdSch (SPOrdId);
CREATE INDEX SPOrdSch_No ON SPOrdSch (DocId, SchNo);
CREATE INDEX SPOrdSch_NoPref ON SPOrdSch (SchPref) WHERE SchPref IS NULL;

CREATE TABLE SPOrdSchD (
  SPOrdSchDId INTEGER PRIMARY KEY,
  SPOrdSchId  INTEGER,
  SrNo        INTEGER,
  DetPrdId    INTEGER,
  SchType     TEXT COLLATE NOCASE,   -- 1 annual, 2 monthly, 3 weekly, 4 daily
  PrdQty      REAL,
  PrdRate     REAL,
  PrdDRmk     TEXT COLLATE NOCASE,
  PrdDExt     TEXT COLLATE NOCASE
);
CREATE INDEX SPOrdSchD_Sch ON SPOrdSchD (SPOrdSchId, SrNo);

CREATE TABLE PrdSch (
  PrdSchId    INTEGER PRIMARY KEY,
  SPOrdSchDId INTEGER,
  SPOrdSchId  INTEGER,
  SchPrdId    INTEGER,
  SchMonth    INTEGER,
  SchFrDt     TEXT,
  SchToDt     TEXT,
  SchQty      REAL,
  PrdSchRmk   TEXT COLLATE NOCASE
);
CREATE INDEX PrdSch_Line ON PrdSch (SPOrdSchDId);
CREATE INDEX PrdSch_Sch ON PrdSch (SPOrdSchId);

-- Link offers: what a saved document offers to each link step whose source is its kind.
CREATE TABLE LnkNew1 (
  LnkNew1Id   INTEGER PRIMARY KEY,
  NewId       INTEGER,
  OldId       INTEGER,
  AgQDefId    INTEGER,
  LocId       INTEGER,
  DocType     TEXT COLLATE NOCASE,   -- family of the source: 1 bill, 2 order, 3 schedule
  TrnId       INTEGER,               -- SPId, SPOrdId or SPOrdSchId by family
  SF1Id       INTEGER,
  DocId       INTEGER,
  DocPref     TEXT COLLATE NOCASE,
  DocNo       INTEGER,
  DocDate     TEXT,
  GrpId       INTEGER,
  ActId       INTEGER,
  DocAmt      REAL,
  LnkNew1Ext  TEXT COLLATE NOCASE,
  Carried     INTEGER,
  UserId      INTEGER,
  LnkNew1FrDt TEXT,
  LnkNew1ToDt TEXT
);
CREATE INDEX LnkNew1_Source ON LnkNew1 (TrnId, DocType);
-- A document's offer to one step, which its save and delete replace.
CREATE INDEX LnkNew1_Offer ON LnkNew1 (TrnId, AgQDefId, DocType, NewId, OldId);
-- Covers the match of an offer by step, party, year, kind, number, prefix,
-- family and date, and gives its TrnId, without reading the table.
CREATE INDEX LnkNew1_Step ON LnkNew1 (AgQDefId, ActId, NewId, OldId, DocId, DocNo, DocPref, DocType, DocDate, TrnId);

CREATE TABLE LnkNew2 (
  LnkNew2Id  INTEGER PRIMARY KEY,
  LnkNew1Id  INTEGER,
  SrNo       INTEGER,
  PrdId      INTEGER,
  Qty        REAL,
  Rate       REAL,
  Amt        REAL,
  LnkNew2Ext TEXT COLLATE NOCASE
);
CREATE INDEX LnkNew2_Offer ON LnkNew2 (LnkNew1Id, PrdId, Qty);

-- Link uses: what a document made from links took.
CREATE TABLE LnkTrn1 (
  LnkTrn1Id  INTEGER PRIMARY KEY,
  NewId      INTEGER,
  OldId      INTEGER,
  AgQDefId   INTEGER,
  LocId      INTEGER,
  DocType    TEXT COLLATE NOCASE,    -- family of the target
  TrnId      INTEGER,                -- row id of the target
  DocId      INTEGER,
  DocPref    TEXT COLLATE NOCASE,
  DocNo      INTEGER,
  DocDate    TEXT,
  GrpId      INTEGER,
  ActId      INTEGER,
  DocAmt     REAL,
  LnkTrn1Ext TEXT COLLATE NOCASE,
  Carried    INTEGER,
  UserId     INTEGER
);
CREATE INDEX LnkTrn1_Target ON LnkTrn1 (TrnId, DocType);

-- One row per source offer a link use drew on; the source fields are copied from its offer.
CREATE TABLE LnkTrn2 (
  LnkTrn2Id  INTEGER PRIMARY KEY,
  LnkTrn1Id  INTEGER,
  NewId      INTEGER,
  OldId      INTEGER,
  AgQDefId   INTEGER,
  LocId      INTEGER,
  DocType    TEXT COLLATE NOCASE,
  TrnId      INTEGER,
  SF1Id      INTEGER,
  DocId      INTEGER,
  DocPref    TEXT COLLATE NOCASE,
  DocNo      INTEGER,
  DocDate    TEXT,
  GrpId      INTEGER,
  ActId      INTEGER,
  DocAmt     REAL,
  UserId     INTEGER,
  LnkTrn2Ext TEXT COLLATE NOCASE
);
CREATE INDEX LnkTrn2_Use ON LnkTrn2 (LnkTrn1Id);
CREATE INDEX LnkTrn2_Source ON LnkTrn2 (TrnId, DocType, AgQDefId);

-- SrcSrNo: the offered line taken from (its LnkNew2.SrNo, the line's position
-- in the source); NULL in rows that name no line, which files made before
-- the column hold.
CREATE TABLE LnkTrn3 (
  LnkTrn3Id  INTEGER PRIMARY KEY,
  LnkTrn2Id  INTEGER,
  LnkTrn1Id  INTEGER,
  SrNo       INTEGER,
  PrdId      INTEGER,
  Qty        REAL,
  Rate       REAL,
  Amt        REAL,
  LnkTrn3Ext TEXT COLLATE NOCASE,
  SrcSrNo    INTEGER
);
CREATE INDEX LnkTrn3_Source ON LnkTrn3 (LnkTrn2Id, PrdId, Qty);
CREATE INDEX LnkTrn3_Use ON LnkTrn3 (LnkTrn1Id);

-- Bill family: purchase invoices (170), sales bills (165), delivery challans (164),
-- quotations received (198) and the other bill kinds.
CREATE TABLE SP (
  SPId          INTEGER PRIMARY KEY,
  DocPref       TEXT COLLATE NOCASE,
  DocNo         INTEGER,
  NewId         INTEGER,
  OldId         INTEGER,
  LocId         INTEGER,
  SttsId        TEXT COLLATE NOCASE,
  GdnId         INTEGER,
  SManId        INTEGER,
  DocId         INTEGER,
  DocDate       TEXT,
  DueDays       TEXT COLLATE NOCASE,
  Grp1Id        INTEGER,
  Act1Id        INTEGER,
  Grp2Id        INTEGER,
  Act2Id        INTEGER,
  CNTId         INTEGER,
  CustId        INTEGER,
  NatRmvId      INTEGER,
  CatId         INTEGER,
  File1Id       INTEGER,
  LinkId        INTEGER,
  DCGRN         INTEGER,
  CostId        INTEGER,
  UserId        INTEGER,
  IdMark1       TEXT COLLATE NOCASE,
  IdMark2       TEXT COLLATE NOCASE,
  DCNo          TEXT COLLATE NOCASE,
  DCDate        TEXT,
  LRNo          TEXT COLLATE NOCASE,
  LRDate        TEXT,
  PONo          TEXT COLLATE NOCASE,
  PODate        TEXT,
  BillNo        TEXT COLLATE NOCASE,
  BillDate      TEXT,
  DispThrough   TEXT COLLATE NOCASE,
  DispDocNo     TEXT COLLATE NOCASE,
  DispDocDate   TEXT,
  Destination   TEXT COLLATE NOCASE,
  TermsDelevary TEXT COLLATE NOCASE,
  DocRmk        TEXT COLLATE NOCASE,
  VehNo         TEXT COLLATE NOCASE,
  TPTName       TEXT COLLATE NOCASE,
  UpStk         TEXT COLLATE NOCASE,  -- 1 stock posted, 2 not
  Ext1          TEXT COLLATE NOCASE,
  Ext2          REAL,
  Ext3          TEXT COLLATE NOCASE,
  IssDate       TEXT,
  IssTime       TEXT,
  RemvDate      TEXT,
  RemvTime      TEXT,
  STaxType      INTEGER,
  DiscRate      REAL,
  DiscVal       REAL,
  PackChrgRate  REAL,
  PackChrgVal   REAL,
  ExcRate       REAL,
  ExcVal        REAL,
  ETRate        REAL,
  ETVal         REAL,
  STaxRate      REAL,
  STaxVal       REAL,
  SurRate       REAL,
  SurVal        REAL,
  TOTRate       REAL,
  TOTVal        REAL,
  AddOthRate    REAL,
  AddOthVal     REAL,
  LessOthRate   REAL,
  LessOthVal    REAL,
  OctrRate      REAL,
  OctrVal       REAL,
  AORate2       REAL,
  AOVal2        REAL,
  LORate2       REAL,
  LOVal2        REAL,
  TransIns      REAL,
  RoundUp       REAL,
  AmtRct        REAL,
  FreightType   TEXT COLLATE NOCASE,
  FreightVal    REAL
);
CREATE INDEX SP_DocNo ON SP (NewId, OldId, DocId, DocPref, DocNo);
CREATE INDEX SP_Date ON SP (NewId, OldId, DocId, DocDate);
CREATE INDEX SP_Party ON SP (Act1Id);
-- Numbers of a prefix as the stores compare prefixes (blanks and letter case
-- aside). fold() is the data layer's function: a connection without it can
-- not write SP.
CREATE INDEX SP_Prefix ON SP (NewId, OldId, DocId, fold(trim(ifnull(DocPref, ''))), DocNo);
-- A number of a kind, whatever form its prefix is compared in.
CREATE INDEX SP_No ON SP (NewId, OldId, DocId, DocNo);
-- The rows without a prefix, which choosing a year blanks.
CREATE INDEX SP_NoPref ON SP (DocPref) WHERE DocPref IS NULL;
-- The sales bill made from a challan.
CREATE INDEX SP_Challan ON SP (DCGRN, DocId, NewId, OldId);

CREATE TABLE SPDet (
  SPDetId      INTEGER PRIMARY KEY,
  SPId         INTEGER,
  SrNo         INTEGER,
  PrdId        INTEGER,              -- -1: "As per DC detail"
  Qty          REAL,
  UnitId       INTEGER,
  Rate         REAL,
  MRPRate      REAL,
  RetlCode     TEXT COLLATE NOCASE,
  ArtNo        REAL,
  PackId       INTEGER,
  Disc1Rate    REAL,
  Disc1Val     REAL,
  Disc2Rate    REAL,
  Disc2Val     REAL,
  ExRate       REAL,
  ExPUnit      REAL,
  EDRate       REAL,
  EDVal        REAL,
  ECessRate    REAL,
  EcessVal     REAL,
  HECessRate   REAL,
  HECessVal    REAL,
  STax1Rate    REAL,
  STax1Val     REAL,
  PackChrgRate REAL,
  PackChrgVal  REAL,
  PrdExt3      TEXT COLLATE NOCASE,
  PrdExt4      TEXT COLLATE NOCASE,  -- serial of the line in its source document
  PrdExt5      TEXT COLLATE NOCASE,
  DRemark      TEXT COLLATE NOCASE,
  SPDetExt     TEXT COLLATE NOCASE,
  Qty1         REAL,
  Qty2         REAL,
  Qty3         REAL,
  Qty4         REAL,
  Qty5         REAL,
  Unit2Id      INTEGER,
  Add1Rate     REAL,
  Add1Val      REAL,
  LessVal1     REAL,
  STVal        REAL,
  AddVal1      REAL,
  RgEntNo      TEXT COLLATE NOCASE,
  RgPgNo       TEXT COLLATE NOCASE
);
CREATE INDEX SPDet_Bill ON SPDet (SPId, SrNo);
CREATE INDEX SPDet_Prd ON SPDet (PrdId);

-- Terms of a quotation received (kind 198), in grid order by key.
CREATE TABLE SPTerm (
  SPTermId INTEGER PRIMARY KEY,
  SPId     INTEGER,
  TermId   INTEGER,
  TermVal  TEXT COLLATE NOCASE
);
CREATE INDEX SPTerm_Bill ON SPTerm (SPId);

-- Tax deducted at source of an invoice.
CREATE TABLE SP1 (
  SP1Id  INTEGER PRIMARY KEY,
  SPId   INTEGER,
  F1Rate REAL,
  F1Val  REAL,
  F2Rate REAL,
  F2Val  REAL,
  F3Rate REAL,
  F3Val  REAL,
  F4Rate REAL,
  F4Val  REAL
);
CREATE INDEX SP1_Bill ON SP1 (SPId);

-- Stock movements.
CREATE TABLE SF1 (
  SF1Id     INTEGER PRIMARY KEY,
  DocPrefix TEXT COLLATE NOCASE,
  DocNo     INTEGER,
  NewId     INTEGER,
  OldId     INTEGER,
  LocId     INTEGER,
  SManId    INTEGER,
  GdnId     INTEGER,
  SttsId    INTEGER,
  DocId     INTEGER,
  DocDate   TEXT,
  PartyId   INTEGER,
  LinkId    INTEGER,
  UserId    INTEGER
);
CREATE INDEX SF1_Kind ON SF1 (NewId, OldId, DocId, DocDate);
CREATE INDEX SF1_NoPref ON SF1 (DocPrefix) WHERE DocPrefix IS NULL;

CREATE TABLE SF2 (
  SF2Id  INTEGER PRIMARY KEY,
  SF1Id  INTEGER,
  SrNo   INTEGER,
  PrdId  INTEGER,
  Qty    REAL,
  UnitId INTEGER,
  Rate   REAL
);
CREATE INDEX SF2_Head ON SF2 (SF1Id);
CREATE INDEX SF2_Prd ON SF2 (PrdId);

CREATE TABLE OpStk (
  PrdId INTEGER,
  NewId INTEGER,
  OldId INTEGER,
  Qty   REAL
);
CREATE INDEX OpStk_Prd ON OpStk (PrdId);

-- Excise register: one row per bill and product.
CREATE TABLE EX1 (
  EX1Id     INTEGER PRIMARY KEY,
  NewId     INTEGER,
  OldId     INTEGER,
  LocId     INTEGER,
  CostId    INTEGER,
  DocType   TEXT COLLATE NOCASE,
  ExSrNo    INTEGER,
  ExDocId   INTEGER,
  ExTrnId   INTEGER,
  ExDocPref TEXT COLLATE NOCASE,
  ExDocNo   INTEGER,
  ExPrdId   INTEGER,
  ExDocDate TEXT,
  EXActId   INTEGER,
  ExQty     REAL,
  ExUnitId  INTEGER,
  Rate      REAL,
  AssVal    REAL,
  ExRate    REAL,
  ExAmt     REAL,
  ETRate    REAL,
  ETAmt     REAL,
  HERate    REAL,
  HEAmt     REAL,
  IsPay     TEXT COLLATE NOCASE,
  ExExt     TEXT COLLATE NOCASE
);
CREATE INDEX EX1_Bill ON EX1 (ExTrnId, ExPrdId);
-- A document's rows, which its save and delete replace.
CREATE INDEX EX1_Doc ON EX1 (ExTrnId, ExDocId, ExPrdId);
CREATE INDEX EX1_Kind ON EX1 (NewId, OldId, ExDocId, ExDocDate);
-- The register's next serial number of a kind, read for every new row.
CREATE INDEX EX1_SrNo ON EX1 (ExDocId, ExSrNo);
-- The bills of a kind marked for the excise returns, in the register's order.
CREATE INDEX EX1_Pay ON EX1 (ExDocId, IsPay, NewId, OldId);
-- The register day by day, as the credit account reads it.
CREATE INDEX EX1_Day ON EX1 (NewId, OldId, substr(ExDocDate, 1, 10));
-- A kind's rows day by day, as the credit balance at a date sums them: it holds
-- all the sum reads, so the rows themselves are not visited.
CREATE INDEX EX1_KindDay ON EX1 (ExDocId, substr(ExDocDate, 1, 10), IsPay, ExAmt, ETAmt, ExDocDate);

-- Opening CENVAT credit and the excise current account.
CREATE TABLE ExOpBal (
  NewId  INTEGER,
  OldId  INTEGER,
  ExAmt  REAL,
  ETAmt  REAL,
  OpDate TEXT
);

CREATE TABLE PLA (
  NewId   INTEGER,
  OldId   INTEGER,
  PLADate TEXT,
  DrAmtEX REAL,
  DrAmtET REAL,
  DrAmtHE REAL,
  CrAmtEX REAL,
  CrAmtET REAL,
  CrAmtHE REAL
);

-- Form ER-1 run table: one row per chapter head and run.
CREATE TABLE ER1 (
  ER1Id     INTEGER,
  FrDate    TEXT,
  ToDate    TEXT,
  ChptHdNo  TEXT COLLATE NOCASE,
  Unit      TEXT COLLATE NOCASE,
  TotQty    REAL,
  TotAssVal REAL,
  ExRate    REAL,
  ExVal     REAL,
  ETRate    REAL,
  ETVal     REAL
);
CREATE INDEX ER1_Run ON ER1 (ER1Id);

-- Vouchers. ActEffect: 1 debit, 2 credit.
CREATE TABLE File1 (
  File1Id   INTEGER PRIMARY KEY,
  DocPref   TEXT COLLATE NOCASE,
  DocNo     INTEGER,
  NewId     INTEGER,
  OldId     INTEGER,
  SttsId    TEXT COLLATE NOCASE,
  SManId    INTEGER,
  LocId     INTEGER,
  DocDate   TEXT,
  DocTime   TEXT,
  DocId     TEXT COLLATE NOCASE,
  GrpId     INTEGER,
  ActId     INTEGER,
  ActEffect TEXT COLLATE NOCASE,
  DocAmt    REAL,
  DocRmk    TEXT COLLATE NOCASE,
  ChqNo     TEXT COLLATE NOCASE,
  ChqDate   TEXT,
  DrawnBank INTEGER,
  LnId      INTEGER,
  LinkId    INTEGER,
  UserId    INTEGER
);
CREATE INDEX File1_DocNo ON File1 (NewId, OldId, DocPref, DocNo);
CREATE INDEX File1_NoPref ON File1 (DocPref) WHERE DocPref IS NULL;

CREATE TABLE File2 (
  File2Id   INTEGER PRIMARY KEY,
  File1Id   INTEGER,
  GrpId     INTEGER,
  ActId     INTEGER,
  ActEffect TEXT COLLATE NOCASE,
  Amt       REAL,
  ChqNo     TEXT COLLATE NOCASE,
  ChqDate   TEXT,
  DrawnBank INTEGER,
  DocRmk    TEXT COLLATE NOCASE
);
CREATE INDEX File2_Head ON File2 (File1Id);

CREATE TABLE OPBal (
  ActId   INTEGER,
  NewId   INTEGER,
  OldId   INTEGER,
  SttsId  TEXT COLLATE NOCASE,
  DocPref TEXT COLLATE NOCASE,
  OpAmt   REAL
);
CREATE INDEX OPBal_NoPref ON OPBal (DocPref) WHERE DocPref IS NULL;

-- Posting links from a document to its voucher (EngnId 1) and stock (EngnId 2).
CREATE TABLE MdlsDefM (
  MdlDefMId   INTEGER PRIMARY KEY,
  MdlId       INTEGER,
  MdlEntType  TEXT COLLATE NOCASE,
  MdlFrDate   TEXT,
  MdlToDate   TEXT,
  MdlFrTrnId  INTEGER,
  MdlToTrnId  INTEGER,
  EngnId      INTEGER,
  EngnDat     TEXT COLLATE NOCASE,
  EngnEntType TEXT COLLATE NOCASE,
  EngnFrTrnId INTEGER,
  EngnToTrnId INTEGER
);
CREATE INDEX MdlsDefM_Doc ON MdlsDefM (MdlFrTrnId, MdlId, EngnId);

-- Tie between an invoice and its automatic journal.
CREATE TABLE System (
  SystemId INTEGER PRIMARY KEY,
  ScrType  TEXT COLLATE NOCASE,
  ScrId    INTEGER,
  ScrDocId INTEGER,
  DstType  TEXT COLLATE NOCASE,
  DstId    INTEGER,
  DstDocId INTEGER,
  SysExt   TEXT COLLATE NOCASE
);
CREATE INDEX System_Source ON System (ScrId, ScrDocId);

-- Document-number tables that the renumbering routine updates.
CREATE TABLE AgA1 (
  DocPref TEXT COLLATE NOCASE,
  DocNo   INTEGER,
  NewId   INTEGER,
  OldId   INTEGER,
  DocId   INTEGER
);

CREATE TABLE AgA2 (
  DocPref TEXT COLLATE NOCASE,
  DocNo   INTEGER,
  NewId   INTEGER,
  OldId   INTEGER,
  DocId   INTEGER
);
