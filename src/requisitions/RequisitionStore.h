#pragma once
// Buying requisitions (SPOrd kind 5) through the order store: the same
// numbering, display, edit rules, save and delete, restricted to the company,
// year and kind 5. What the requisition keeps its own way: it has no
// cancelled kind, its save stamps EffDate with the day of the save, and a
// number taken meanwhile is replaced without a message (the window's entry
// shows none).

#include "orders/OrderStore.h"

namespace requisitions::br {

constexpr int kRequisition = 5;
inline constexpr orders::OrderKinds kRequisitions{kRequisition, 0, "requisition"};

using orders::OrderContext;
using orders::OrderDoc;
using orders::SaveRequest;
using orders::SaveResult;
using orders::StoreResult;

// The context with the requisition's kind.
OrderContext ReqContext(OrderContext ctx);

qint64 ProposeReqNo(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix);
QString LatestReqPrefix(db::Connection& cnYear, const OrderContext& ctx);
qint32 FindRequisition(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix, qint64 docNo);
std::optional<orders::StoredNumber> ReadReqNumber(db::Connection& cnYear, const OrderContext& ctx,
                                                  qint32 spOrdId);
QList<orders::BrowseRow> ReqBrowseList(db::Connection& cnYear, const OrderContext& ctx,
                                       const QString& prefix);
QList<orders::ExtraRow> ReqExtraDefinitions(db::Connection& cnMaster, int newId);
std::optional<OrderDoc> LoadRequisition(db::Connection& cnYear, db::Connection& cnMaster,
                                        const OrderContext& ctx, qint32 spOrdId);
orders::OrderUse ReadReqUse(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                            qint32 spOrdId);

// orders::SaveOrder with EffDate = `today`, no order type, no open quantity
// and the document-level tax layout.
SaveResult SaveRequisition(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                           const SaveRequest& req, const QDate& today);
StoreResult DeleteRequisition(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                              qint32 spOrdId,
                              const std::optional<docservices::DocNumber>& shown = std::nullopt);

} // namespace requisitions::br
