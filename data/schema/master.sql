-- Masters database (M<company>.sdb): accounts, products, units, terms, rates, taxes,
-- link steps, mandatory-field switches and the masters that the import brings over.
-- Account and group ids up to 30 are reserved for fixed entries.

CREATE TABLE ActGrpMst (
  ActGrpId   INTEGER PRIMARY KEY,
  NewId      INTEGER,
  OldId      INTEGER,
  ActGrpName TEXT COLLATE NOCASE,
  ActGrpType TEXT COLLATE NOCASE,  -- ASST, LIAB, EMPLY, PRTY, CASH, SUPL, CUST, PURC ...
  ActGrpCode TEXT COLLATE NOCASE
);
CREATE INDEX ActGrpMst_NewId ON ActGrpMst (NewId, ActGrpName);

CREATE TABLE ActMst (
  ActId       INTEGER PRIMARY KEY,
  NewId       INTEGER,
  OldId       INTEGER,
  ActName     TEXT COLLATE NOCASE,
  ActType     TEXT COLLATE NOCASE,
  ActGrpId    INTEGER,
  ActUsrCode1 TEXT COLLATE NOCASE,
  ActUsrCode2 INTEGER,
  MStts       INTEGER
);
CREATE INDEX ActMst_Name ON ActMst (NewId, ActName);
CREATE INDEX ActMst_Code ON ActMst (NewId, ActUsrCode1);
CREATE INDEX ActMst_Group ON ActMst (ActGrpId);

-- At most one row per account.
CREATE TABLE ActDet (
  ActId    INTEGER PRIMARY KEY,
  MAdd1    TEXT COLLATE NOCASE,
  MAdd2    TEXT COLLATE NOCASE,
  MCity    TEXT COLLATE NOCASE,
  MPin     TEXT COLLATE NOCASE,
  MState   TEXT COLLATE NOCASE,
  MCountry TEXT COLLATE NOCASE,
  MPhoneR  TEXT COLLATE NOCASE,
  MPhoneO  TEXT COLLATE NOCASE,
  MMobile  TEXT COLLATE NOCASE,
  MEmail   TEXT COLLATE NOCASE,
  MURL     TEXT COLLATE NOCASE,
  CSTNo    TEXT COLLATE NOCASE,
  BSTNo    TEXT COLLATE NOCASE,
  ExRegNo  TEXT COLLATE NOCASE,
  EccNo    TEXT COLLATE NOCASE,
  ExRng    TEXT COLLATE NOCASE,
  ExDiv    TEXT COLLATE NOCASE,
  ExCom    TEXT COLLATE NOCASE,
  MType    INTEGER                 -- 1 manufacturer, 2 importer, 3 supplier, 4 none
);

CREATE TABLE PrdMst (
  PrdId        INTEGER PRIMARY KEY,
  NewId        INTEGER,
  PrdName      TEXT COLLATE NOCASE,
  PrdSpec      TEXT COLLATE NOCASE,
  PrdCode      TEXT COLLATE NOCASE,
  Prdtype      TEXT COLLATE NOCASE,
  PrdGrpId     INTEGER,
  PrdUnit1Id   INTEGER,
  PrdMinLevel  REAL,
  PrdMaxLevel  REAL,
  PrdReOrd     REAL,
  PrdTerifCls  TEXT COLLATE NOCASE,
  PrdIdMark    TEXT COLLATE NOCASE,
  PrdChaptHead TEXT COLLATE NOCASE,
  PrdNoCtrl    TEXT COLLATE NOCASE,
  PrdExt1      TEXT COLLATE NOCASE,
  PrdExt2      TEXT COLLATE NOCASE,
  PrdId1       INTEGER,
  PrdId2       INTEGER,
  PrdId3       INTEGER,
  PrdId4       INTEGER,
  PrdId5       INTEGER,
  UserId       INTEGER
);
CREATE INDEX PrdMst_Name ON PrdMst (NewId, PrdName);
CREATE INDEX PrdMst_Code ON PrdMst (NewId, PrdCode);

-- Tax of a product from a date: TaxId 1 excise, 2 sales tax (VAT/LST), 3 CST, 4 RST,
-- 5 surcharge, 6 turnover tax, 7 education cess.
CREATE TABLE PrdTax (
  NewId      INTEGER,
  PrdId      INTEGER,
  TaxId      INTEGER,
  PrdTaxDate TEXT,
  PrdTaxRate REAL,
  PrdTaxVal  REAL
);
CREATE INDEX PrdTax_Key ON PrdTax (PrdId, TaxId, PrdTaxDate);

-- Dated rates: RateType '1' general, '2' for one party.
CREATE TABLE PrtyWRate (
  PrtyWRateId INTEGER PRIMARY KEY,
  NewId       INTEGER,
  PrdId       INTEGER,
  DefType     TEXT COLLATE NOCASE,  -- level: 1 product, 2 product group, 3 main group
  RateType    TEXT COLLATE NOCASE,
  ActId       INTEGER,
  RateDate    TEXT,
  PurRate     REAL,
  SalRate     REAL,
  MRP         REAL,
  MarkRate    REAL,
  DiscRate    REAL,
  WSMethod    TEXT COLLATE NOCASE,
  WSRate      REAL,
  WSQty       REAL,
  TaxType     INTEGER,
  TaxRate     REAL
);
CREATE INDEX PrtyWRate_Key ON PrtyWRate (PrdId, RateType, RateDate);

CREATE TABLE UnitMst (
  UnitId    INTEGER PRIMARY KEY,
  UnitName  TEXT COLLATE NOCASE,
  UnitSName TEXT COLLATE NOCASE,    -- short name shown in lists and grids
  Unit2Id   INTEGER,
  UnitConv  REAL,
  MOut      TEXT COLLATE NOCASE,
  WID       INTEGER,
  EDT       TEXT,
  MDT       TEXT,
  LocIdD    INTEGER,
  LocIdS    INTEGER,
  LocId     INTEGER,
  UnitIdOL  INTEGER
);

CREATE TABLE UnitCnv (
  NewId    INTEGER,
  PrdId    INTEGER,
  FrUnitId INTEGER,
  ToUnitId INTEGER,
  Factor   REAL
);
CREATE INDEX UnitCnv_Prd ON UnitCnv (NewId, PrdId);

CREATE TABLE TermMst (
  TermId   INTEGER PRIMARY KEY,
  TermName TEXT COLLATE NOCASE
);

-- Extra fields a company wants on a kind of document.
CREATE TABLE SpFldMst (
  SPFldId      INTEGER PRIMARY KEY,
  SpFldNewId   INTEGER,
  SpFldDocType TEXT COLLATE NOCASE,
  SpFldDocId   INTEGER,
  SpFldName    TEXT COLLATE NOCASE,
  SpFldValid   TEXT COLLATE NOCASE    -- 0 none, 1 not blank, 2 not below zero, 3 above zero, 4 none
);
CREATE INDEX SpFldMst_Doc ON SpFldMst (SpFldNewId, SpFldDocId);

-- Link steps from one kind of document to another.
CREATE TABLE AgQDef (
  AgQDefId   INTEGER PRIMARY KEY,
  NewId      INTEGER,
  DocType1   TEXT COLLATE NOCASE,
  DocId1     INTEGER,
  DocType2   TEXT COLLATE NOCASE,
  DocId2     INTEGER,
  LinkName   TEXT COLLATE NOCASE,
  BaseEdit   TEXT COLLATE NOCASE,     -- 1 no delete, 2 no edit, 4 neither, once drawn on
  AgQDefExt1 TEXT COLLATE NOCASE      -- character 1 "2": the target only from a link
);
CREATE INDEX AgQDef_Source ON AgQDef (NewId, DocId1);
CREATE INDEX AgQDef_Target ON AgQDef (NewId, DocId2);

-- One mandatory-field switch per company and kind.
CREATE TABLE DocValid (
  NewId    INTEGER,
  DocType  TEXT COLLATE NOCASE,
  DocId    INTEGER,
  DocValid TEXT COLLATE NOCASE,       -- character 1 "1": strict entry
  DocNote  TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX DocValid_Key ON DocValid (NewId, DocType, DocId);

CREATE TABLE PackMst (
  TypeId   INTEGER PRIMARY KEY,
  PackType TEXT COLLATE NOCASE
);

CREATE TABLE ExGood (
  ExGoodId   INTEGER PRIMARY KEY,
  ExGoodName TEXT COLLATE NOCASE
);

-- The five lists of product-name parts.
CREATE TABLE PrdMst1 (PrdId1 INTEGER PRIMARY KEY, NewId INTEGER, PrdName1 TEXT COLLATE NOCASE);
CREATE TABLE PrdMst2 (PrdId2 INTEGER PRIMARY KEY, NewId INTEGER, PrdName2 TEXT COLLATE NOCASE);
CREATE TABLE PrdMst3 (PrdId3 INTEGER PRIMARY KEY, NewId INTEGER, PrdName3 TEXT COLLATE NOCASE);
CREATE TABLE PrdMst4 (PrdId4 INTEGER PRIMARY KEY, NewId INTEGER, PrdName4 TEXT COLLATE NOCASE);
CREATE TABLE PrdMst5 (PrdId5 INTEGER PRIMARY KEY, NewId INTEGER, PrdName5 TEXT COLLATE NOCASE);

CREATE TABLE PrdGrpMn (
  PrdGrpMnId   INTEGER PRIMARY KEY,
  NewId        INTEGER,
  PrdGrpMnName TEXT COLLATE NOCASE,
  PrdGrpMnCode TEXT COLLATE NOCASE,
  PrdGrpMnRmk  TEXT COLLATE NOCASE
);

CREATE TABLE PrdGrpMst (
  PrdGrpId   INTEGER PRIMARY KEY,
  NewId      INTEGER,
  PrdGrpName TEXT COLLATE NOCASE,
  PrdGrpMnId INTEGER,
  PrdGrpCode TEXT COLLATE NOCASE,
  PrdGrpRmk  TEXT COLLATE NOCASE
);

CREATE TABLE PrdFld (
  PrdFldId    INTEGER PRIMARY KEY,
  NewId       INTEGER,
  PrdFldName  TEXT COLLATE NOCASE,
  PrdFldValId TEXT COLLATE NOCASE
);

CREATE TABLE PrdDetFld (
  PrdDetFldId INTEGER PRIMARY KEY,
  PrdId       INTEGER,
  PrdFldId    INTEGER,
  PrdFldVal   TEXT COLLATE NOCASE
);
CREATE INDEX PrdDetFld_Prd ON PrdDetFld (PrdId);

CREATE TABLE PrdSource (
  PrdSourceId INTEGER PRIMARY KEY,
  PrdSourceDt TEXT,
  PrdId       INTEGER,
  ActId       INTEGER,
  SupplCode   TEXT COLLATE NOCASE
);
CREATE INDEX PrdSource_Prd ON PrdSource (PrdId);

CREATE TABLE CountryMst (
  CountryId   INTEGER PRIMARY KEY,
  CountryCode TEXT COLLATE NOCASE,
  CountryName TEXT COLLATE NOCASE
);

CREATE TABLE StateMst (
  StateId   INTEGER PRIMARY KEY,
  StateCode TEXT COLLATE NOCASE,
  StateName TEXT COLLATE NOCASE,
  CountryId INTEGER
);

CREATE TABLE CityMst (
  CityId   INTEGER PRIMARY KEY,
  CityCode TEXT COLLATE NOCASE,
  CityName TEXT COLLATE NOCASE,
  StateId  INTEGER
);

CREATE TABLE LocMst (
  LocId        INTEGER PRIMARY KEY,
  NewId        INTEGER,
  LocCode      TEXT COLLATE NOCASE,
  LocName      TEXT COLLATE NOCASE,
  LocRmk       TEXT COLLATE NOCASE,
  LocAdd1      TEXT COLLATE NOCASE,
  LocAdd2      TEXT COLLATE NOCASE,
  LocAdd3      TEXT COLLATE NOCASE,
  LocPin       TEXT COLLATE NOCASE,
  LocPhone1    TEXT COLLATE NOCASE,
  LocPhone2    TEXT COLLATE NOCASE,
  LocFax       TEXT COLLATE NOCASE,
  LocEmail     TEXT COLLATE NOCASE,
  LocHead1     TEXT COLLATE NOCASE,
  LocHead2     TEXT COLLATE NOCASE,
  LocCityId    INTEGER,
  LocStateId   INTEGER,
  LocCountryId INTEGER
);

CREATE TABLE StoreMst (
  StoreId   INTEGER PRIMARY KEY,
  NewId     INTEGER,
  StoreCode TEXT COLLATE NOCASE,
  StoreName TEXT COLLATE NOCASE,
  StoreRmk  TEXT COLLATE NOCASE,
  LocId     INTEGER
);

CREATE TABLE GdnMst (
  GdnId   INTEGER PRIMARY KEY,
  NewId   INTEGER,
  GdnCode TEXT COLLATE NOCASE,
  GdnName TEXT COLLATE NOCASE,
  GdnRmk  TEXT COLLATE NOCASE,
  LocId   INTEGER
);

CREATE TABLE CngeeCat (
  CatId    INTEGER PRIMARY KEY,
  Category TEXT COLLATE NOCASE
);

CREATE TABLE NatRmvMst (
  NatRmvId INTEGER PRIMARY KEY,
  NatOfRmv TEXT COLLATE NOCASE
);

-- Bill-number series by transaction code and starting date.
CREATE TABLE TblNo (
  BillNoId INTEGER PRIMARY KEY,
  TrnCode  INTEGER,
  StDate   TEXT
);

-- Bills of materials.
CREATE TABLE BOM1 (
  BOM1Id INTEGER PRIMARY KEY,
  OpQty  REAL
);

CREATE TABLE BOM2 (
  BOM1Id  INTEGER,
  IPPrdId INTEGER,
  IPQty   REAL,
  NewId   INTEGER
);
CREATE INDEX BOM2_Parent ON BOM2 (BOM1Id);

-- Sales targets by party or party group, optionally by product, group or main group.
CREATE TABLE Target (
  ActId      INTEGER,
  ActGrpId   INTEGER,
  PrdId      INTEGER,
  PrdGrpId   INTEGER,
  PrdGrpMnId INTEGER,
  FrDt       TEXT,
  ToDt       TEXT,
  TrgtVal    REAL
);
