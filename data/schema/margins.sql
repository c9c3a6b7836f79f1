-- Margin database (F<company>.sdb): top and bottom margins of plain-text prints.

CREATE TABLE Frmt1 (
  FrmtId    INTEGER PRIMARY KEY,
  DocId     INTEGER,
  FrmtName  TEXT COLLATE NOCASE,
  TopMargin INTEGER,                -- lines
  BotMargin INTEGER
);
CREATE INDEX Frmt1_DocId ON Frmt1 (DocId);
