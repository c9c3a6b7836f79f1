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
