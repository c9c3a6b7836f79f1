-- System database (VLSYSDB.MDB): companies, financial years, super-user password.
-- Text compares without regard to letter case, as the program's queries expect.

CREATE TABLE NewMst (
  NewId     INTEGER PRIMARY KEY,
  NewName   TEXT COLLATE NOCASE,
  NewSName  TEXT COLLATE NOCASE,
  NewAdd1   TEXT COLLATE NOCASE,
  NewAdd2   TEXT COLLATE NOCASE,
  NewCity   TEXT COLLATE NOCASE,
  NewZip    TEXT COLLATE NOCASE,
  NewState  TEXT COLLATE NOCASE,
  NewPhone  TEXT COLLATE NOCASE,
  NewFax    TEXT COLLATE NOCASE,
  NewEmail  TEXT COLLATE NOCASE,
  NewURL    TEXT COLLATE NOCASE,
  NewROAdd1 TEXT COLLATE NOCASE,
  NewROAdd2 TEXT COLLATE NOCASE,
  NewROCity TEXT COLLATE NOCASE,
  NewROZip  TEXT COLLATE NOCASE,
  CSTNo     TEXT COLLATE NOCASE,
  SSTNo     TEXT COLLATE NOCASE,
  ExRegNo   TEXT COLLATE NOCASE,
  EccNo     TEXT COLLATE NOCASE,
  ExRange   TEXT COLLATE NOCASE,
  ExDiv     TEXT COLLATE NOCASE,
  ExComm    TEXT COLLATE NOCASE,
  NewRes1   TEXT COLLATE NOCASE,   -- one-character settings by position
  NewRes2   TEXT                   -- salted hash of the edit/delete password, or empty
);

CREATE TABLE OldMst (
  OldId   INTEGER PRIMARY KEY,
  NewId   INTEGER,
  OldFrDt TEXT,                    -- yyyy-MM-dd
  OldToDt TEXT,
  DbName  TEXT COLLATE NOCASE      -- bare file name of the year database
);
CREATE INDEX OldMst_NewId ON OldMst (NewId, OldFrDt);

-- One row: the super user's password as a salted hash, and how it is
-- matched: 1 exactly as typed (every password set by this release), 0 as an
-- earlier release stored it (the text typed, or the same without its blanks
-- at either end).
CREATE TABLE VLCompSettings (
  usPass        TEXT,
  usPassAsTyped INTEGER NOT NULL DEFAULT 0
);
