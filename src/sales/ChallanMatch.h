#pragma once
// A delivery challan named by its prefix and number run together ("DC No"),
// as the sales bill and the challan copy take it. One text can name more
// than one challan ("Q/11" is "Q/1" number 1 and "Q/" number 11); the user
// then chooses which.

#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sales {

struct ChallanMatch {
    qint32 spId = 0;
    QString prefix;
    qint64 no = 0;
    QDate date;
    QString party; // the party's name, when the masters were given
};

// The challans of the company and year whose prefix and number run together
// read as the text (compared trimmed and without regard to case), by prefix
// and number. `cnMaster` (may be null) names their parties. Throws db::DbError.
QList<ChallanMatch> MatchChallans(db::Connection& cnYear, db::Connection* cnMaster, int newId, int oldId,
                                  const QString& prefixAndNo);

} // namespace sales
