#pragma once
// Buying requisitions (SPOrd kind 5) in the year file: numbering, finding,
// reading for display, the edit rules of a requisition that a later document
// drew on, the save (header, lines, terms, extra fields, link offer and link
// use in one transaction) and the delete. Every read and write is restricted
// to the company, year and kind 5. The order types and results of
// orders/OrderStore.h are reused.

#include "orders/OrderStore.h"

namespace requisitions::br {

constexpr int kRequisition = 5;

using orders::OrderContext;
using orders::OrderDoc;
using orders::SaveRequest;
using orders::SaveResult;
using orders::StoreResult;

// Highest number of the prefix plus one (1 when none); the prefix is compared
// trimmed and upper-cased.
qint64 ProposeReqNo(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix);
// The prefix of the latest requisition by date; empty when none.
QString LatestReqPrefix(db::Connection& cnYear, const OrderContext& ctx);
// The requisition with that prefix and number; 0 when none.
qint32 FindRequisition(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix, qint64 docNo);
std::optional<orders::StoredNumber> ReadReqNumber(db::Connection& cnYear, const OrderContext& ctx,
                                                  qint32 spOrdId);
// Requisitions of the prefix (every prefix when empty) in key order.
QList<orders::BrowseRow> ReqBrowseList(db::Connection& cnYear, const OrderContext& ctx,
                                       const QString& prefix);

// The company's extra-field definitions for requisitions, values empty.
QList<orders::ExtraRow> ReqExtraDefinitions(db::Connection& cnMaster, int newId);

// The requisition with its lines, terms and extra fields and the footer of
// its stored charges (rounded net = net + stored difference). nullopt when it
// is not a requisition of the company and year, or has no lines.
std::optional<OrderDoc> LoadRequisition(db::Connection& cnYear, db::Connection& cnMaster,
                                        const OrderContext& ctx, qint32 spOrdId);

// used: a later document took lines; forbidEdit / forbidDelete: used, and a
// step from requisitions says so by its BaseEdit; scheduled: a schedule names it.
orders::OrderUse ReadReqUse(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                            qint32 spOrdId);

// Saves req.doc (isNew: a new number, else replaces doc.header.spOrdId). The
// typed number is checked again inside the transaction and replaced by the
// next free one when taken. EffDate is `today`. Any failure rolls back.
SaveResult SaveRequisition(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                           const SaveRequest& req, const QDate& today);

// Deletes the requisition with its rows and link records, after checking
// again inside the transaction that no schedule and no link rule forbids it.
StoreResult DeleteRequisition(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                              qint32 spOrdId);

} // namespace requisitions::br
