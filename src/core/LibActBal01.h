#pragma once
// The balance of one account from its opening balance (OPBal) and the
// vouchers (File1/File2). Errors reach the caller.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace LibActBal01 {

// Debit-positive balance: "OP" counts vouchers before the date, "CL" up to
// and including it, any other kind the whole year.
double GetActBal(qint32 actId, const QDate& date, const QString& kind, db::Connection& cn,
                 const QVariant& unused, int newId, int oldId, const QString& sttsId);

} // namespace LibActBal01
