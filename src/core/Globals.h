#pragma once
// Process-wide shared state: paths, connections, the current company, year
// and user, the company letterhead and the values windows hand each other.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Globals {

// Paths and fixed values (InitGlobals; company selection sets the per-company ones)
inline QString strSysDbPath, strWorkDbPath, strDatSetDbPath, strSettingsDbPath;
inline QString strEngnDat, strSttsId;
inline QString strDbPass, strDbPass2, strDbPass3;
inline QString strMasterDbPath, strYearDbPath, strFmtDbPath, strFormDbPath, strSecDbPath;
inline QString strLocFldr, strIconPath;

// Connections
inline db::Connection cnSysDb, cnSysDb2, cnDatSet;
inline db::Connection cnMaster, cnYear, cnFmt, cnFormDef, cnSecurity, cnWork;

// Current company, year and user
inline int intNewId = 0;
inline int intOldId = 0;
inline QDate dtYearFrDt, dtYearToDt;
inline int intUserId = 0; // 0 nobody, -1 the super user, else UserMst.UserId
inline bool bLoggedIn = false;
inline int intLocId = 0;

// Company letterhead
inline QString strCompName, strCompAdd1, strCompAdd2, strCompCity, strCompPin, strCompState, strCompExtra,
    strCompPhone, strCompPhone2, strCompEccNo, strCompCstNo, strCompSstNo;

// Hand-over values
inline int intDocId = 0;
inline qint32 lngPrnTrnId = 0;
inline QString strAmtWords;
inline int intSelNewId = 0, intSelOldId = 0;
inline QDate dtLastDocDate; // null until an invoice is saved: before every year
inline bool bFormsOpen = false;
inline QStringList arrOpenForms;

// The raw key of the configured database password (derived once).
db::Key dbKey();

} // namespace Globals
