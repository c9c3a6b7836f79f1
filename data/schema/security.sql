-- Security database (S<company>.sdb): users and their menu rights.

CREATE TABLE UserMst (
  UserId      INTEGER PRIMARY KEY,
  UserCode    TEXT COLLATE NOCASE,
  NewId       INTEGER,
  UserName    TEXT COLLATE NOCASE,
  UserSName   TEXT COLLATE NOCASE,
  UserWinName TEXT COLLATE NOCASE,
  UserPass    TEXT                 -- salted hash, never the password itself
);
CREATE INDEX UserMst_NewId ON UserMst (NewId);

CREATE TABLE UserRights (
  UserRightsId INTEGER PRIMARY KEY,
  NewId        INTEGER,
  UserId       INTEGER,
  SecCd        TEXT COLLATE NOCASE,  -- caption of the window whose items the row covers
  MdlName      TEXT COLLATE NOCASE,
  MenuName     TEXT COLLATE NOCASE,  -- name of the menu item; "M" for the root
  Rights       TEXT COLLATE NOCASE
);
CREATE INDEX UserRights_User ON UserRights (UserId, NewId);

CREATE TABLE CompPref1 (
  hidemenu INTEGER
);
