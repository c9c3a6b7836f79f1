-- Template list (Settings.mdb): files copied from their templates at start-up when missing.

CREATE TABLE Files (
  MdlId    INTEGER,
  FileType TEXT COLLATE NOCASE,
  Ext1     TEXT COLLATE NOCASE,    -- "0": copy when the target is missing
  FrFile   TEXT COLLATE NOCASE,    -- template, bare name in the program folder
  ToFile   TEXT COLLATE NOCASE     -- target, bare name in the program folder
);
