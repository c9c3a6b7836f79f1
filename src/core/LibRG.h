#pragma once
// Stock figures of one product for a register, from the stock movements
// (SF1/SF2) and the opening stock (OpStk). Errors reach the caller.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>

namespace LibRG {

// Quantity received ("REC") or issued ("ISS", any case) from..to, both days
// included, rounded to a whole number (a half to the even neighbour).
qint32 GetRGMoveQty(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn, const QString& kind,
                    int newId, int oldId);
// Stock before `from` ("OP") or up to and including `to` ("CL"): opening
// stock + kind 147 of the whole year + receipts - issues.
qint32 GetRGStock(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn, const QString& kind,
                  int newId, int oldId);

} // namespace LibRG
