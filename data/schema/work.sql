-- Work database (DataWork.mdb): tables that report runs fill; rows carry their run id.

CREATE TABLE TrnTmp (
  TmpId     INTEGER,
  TrnId     INTEGER PRIMARY KEY,
  IdMark1   TEXT COLLATE NOCASE,
  IdMark2   TEXT COLLATE NOCASE,
  ActId     INTEGER,
  CustId    INTEGER,
  OrdNo     TEXT COLLATE NOCASE,
  DocDate   TEXT,
  LnkNew1Id INTEGER
);
CREATE INDEX TrnTmp_TmpId ON TrnTmp (TmpId);

CREATE TABLE TrnDetTmp (
  TrnDetTmpId INTEGER PRIMARY KEY,
  TrnId       INTEGER,
  TmpId       INTEGER,
  PrdId       INTEGER,
  Qty         REAL,
  Rate        REAL
);
CREATE INDEX TrnDetTmp_TmpId ON TrnDetTmp (TmpId, TrnId);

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
  Remark  TEXT COLLATE NOCASE,
  SrNo    INTEGER
);
CREATE INDEX TmpDStock_TmpId ON TmpDStock (TmpId);

-- Purchase registers and the bill print: one row per bill line with the
-- figures no table holds, and one row without a line (SPDetId NULL) that
-- reserves each run's id.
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
-- A run's rows in the registers' order, which the reports read them in (the
-- registers in date order find theirs under an empty SortKey).
CREATE INDEX PurRegTmp_Order ON PurRegTmp (TmpId, SortKey, DocDate, SPId, SrNo, SPDetId);
