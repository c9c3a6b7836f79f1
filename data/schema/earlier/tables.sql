-- Tables and indexes as files of earlier releases hold them, where the schema
-- has changed since (a column added at the end, an index over other columns,
-- a work table given up): the data layer takes these texts as the program's
-- own, so that such a file still opens. Nothing is made from them.

-- from system.sql
CREATE TABLE VLCompSettings (
  usPass TEXT
);

-- from work.sql
CREATE INDEX PurRegTmp_Bill ON PurRegTmp (TmpId, SPId);

-- from work.sql
CREATE INDEX PurRegTmp_Date ON PurRegTmp (TmpId, DocDate, SPId, SrNo, SPDetId);

-- from work.sql
CREATE INDEX PurRegTmp_Line ON PurRegTmp (SPDetId);

-- from work.sql
CREATE INDEX PurRegTmp_Order ON PurRegTmp (TmpId, SortKey, DocDate, SPId, SrNo, SPDetId);

-- from work.sql
CREATE INDEX PurRegTmp_Run ON PurRegTmp (TmpId);

-- from work.sql
CREATE TABLE PurRegTmp (
  PurRegTmpId INTEGER PRIMARY KEY,
  TmpId       INTEGER,
  SPId        INTEGER,
  SPDetId     INTEGER,
  DocNoText   TEXT COLLATE NOCASE,
  Qty         REAL,     -- as stored on the line
  Amt         REAL,     -- quantity x rate
  AssVal      REAL,     -- amount - discount + packing
  Duty        REAL,
  Cess        REAL,     -- education and higher-education cess
  TaxVal      REAL,
  LineAmt     REAL,     -- assessable value + duty + cesses + tax
  DocTotal    REAL,     -- the bill's figures, on each of its lines
  DocChrg     REAL,     -- add other + less other + insurance
  DocRound    REAL,
  DocNet      REAL,
  DocCount    INTEGER,  -- 1 on the bill's first line, else 0
  NetOnce     REAL,     -- the bill's figures on its first line only, for sums
  ChrgOnce    REAL,
  RoundOnce   REAL
);

-- from work.sql
CREATE TABLE PurRegTmp (
  PurRegTmpId INTEGER PRIMARY KEY,
  TmpId       INTEGER,
  SPId        INTEGER,
  SPDetId     INTEGER,
  DocNoText   TEXT COLLATE NOCASE,
  Qty         REAL,     -- as stored on the line
  Amt         REAL,     -- quantity x rate
  AssVal      REAL,     -- amount - discount + packing
  Duty        REAL,
  Cess        REAL,     -- education and higher-education cess
  TaxVal      REAL,
  LineAmt     REAL,     -- assessable value + duty + cesses + tax
  DocTotal    REAL,     -- the bill's figures, on each of its lines: its line amounts with
                        -- the excise and cess charged on the bill (charges layout)
  DocChrg     REAL,     -- its other charges
  DocRound    REAL,
  DocNet      REAL,
  BillDuty    REAL,     -- all duty and cess of the bill: its lines' and the bill's own
  BillCess    REAL,
  DocCount    INTEGER,  -- 1 on the bill's first line, else 0
  NetOnce     REAL,     -- the bill's figures on its first line only, for sums
  ChrgOnce    REAL,
  RoundOnce   REAL,
  TotalOnce   REAL,
  DutyOnce    REAL,
  CessOnce    REAL
);

-- from work.sql
CREATE TABLE PurRegTmp (
  PurRegTmpId INTEGER PRIMARY KEY,
  TmpId       INTEGER,
  SPId        INTEGER,
  SPDetId     INTEGER,
  DocNoText   TEXT COLLATE NOCASE,
  Qty         REAL,     -- as stored on the line
  Amt         REAL,     -- quantity x rate
  AssVal      REAL,     -- amount - discount + packing
  Duty        REAL,
  Cess        REAL,     -- education and higher-education cess
  TaxVal      REAL,
  LineAmt     REAL,     -- assessable value + duty + cesses + tax
  DocTotal    REAL,     -- the bill's figures, on each of its lines: its line amounts with
                        -- the excise and cess charged on the bill (charges layout)
  DocChrg     REAL,     -- its other charges
  DocRound    REAL,
  DocNet      REAL,
  BillDuty    REAL,     -- all duty and cess of the bill: its lines' and the bill's own
  BillCess    REAL,
  DocCount    INTEGER,  -- 1 on the bill's first line, else 0
  NetOnce     REAL,     -- the bill's figures on its first line only, for sums
  ChrgOnce    REAL,
  RoundOnce   REAL,
  TotalOnce   REAL,
  DutyOnce    REAL,
  CessOnce    REAL,
  SortKey     TEXT COLLATE NOCASE, -- the register's first order: the party's or product's name, or 
  DocDate     TEXT,                -- the bill's date and the line's serial, for the order
  SrNo        INTEGER
);

-- from work.sql
CREATE TABLE TmpDStock (
  TmpId   INTEGER,
  PrdId   INTEGER,
  DocDate TEXT,
  Balance REAL,
  Qty1    REAL,
  Qty2    REAL,
  TQty1   REAL,
  Amt1    REAL,
  ExRate  REAL,
  ExAmt   REAL,
  TQty2   REAL,
  Amt2    REAL,
  Remark  TEXT COLLATE NOCASE
);

-- from year.sql
CREATE INDEX EX1_KindDay ON EX1 (ExDocId, substr(ExDocDate, 1, 10));

-- from year.sql
CREATE INDEX LnkNew1_Step ON LnkNew1 (AgQDefId, ActId, NewId, OldId, DocId);

-- from year.sql
CREATE INDEX LnkNew2_Offer ON LnkNew2 (LnkNew1Id, PrdId);

-- from year.sql
CREATE INDEX LnkTrn3_Source ON LnkTrn3 (LnkTrn2Id, PrdId);

-- from year.sql
CREATE INDEX SP_Prefix ON SP (NewId, OldId, DocId, upper(trim(ifnull(DocPref, ''))), DocNo);

-- from year.sql
CREATE TABLE LnkTrn3 (
  LnkTrn3Id  INTEGER PRIMARY KEY,
  LnkTrn2Id  INTEGER,
  LnkTrn1Id  INTEGER,
  SrNo       INTEGER,
  PrdId      INTEGER,
  Qty        REAL,
  Rate       REAL,
  Amt        REAL,
  LnkTrn3Ext TEXT COLLATE NOCASE
);
