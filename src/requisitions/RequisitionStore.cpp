/*
 * Runs requisitions through the order store by swapping the kinds in the caller's context before
 * the call. The functions that take a context pass it through ReqContext, so a caller may hand in
 * an order context and still reach requisitions only. A new function here must do the same, or it
 * would work on whatever kinds the caller's context holds. Only the save changes more than the
 * context.
 */
#include "requisitions/RequisitionStore.h"

namespace requisitions::br {

// The context is taken by value, so the caller's own keeps its kinds.
OrderContext ReqContext(OrderContext ctx) {
    ctx.kinds = kRequisitions;
    return ctx;
}

qint64 ProposeReqNo(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix) {
    return orders::ProposeDocNo(cnYear, ReqContext(ctx), prefix);
}

QString LatestReqPrefix(db::Connection& cnYear, const OrderContext& ctx) {
    return orders::LatestPrefix(cnYear, ReqContext(ctx));
}

qint32 FindRequisition(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix, qint64 docNo) {
    return orders::FindOrder(cnYear, ReqContext(ctx), prefix, docNo);
}

std::optional<orders::StoredNumber> ReadReqNumber(db::Connection& cnYear, const OrderContext& ctx,
                                                  qint32 spOrdId) {
    return orders::ReadNumber(cnYear, ReqContext(ctx), spOrdId);
}

QList<orders::BrowseRow> ReqBrowseList(db::Connection& cnYear, const OrderContext& ctx,
                                       const QString& prefix) {
    return orders::BrowseList(cnYear, ReqContext(ctx), prefix);
}

QList<orders::ExtraRow> ReqExtraDefinitions(db::Connection& cnMaster, int newId) {
    return orders::ExtraDefinitions(cnMaster, newId, kRequisition);
}

std::optional<OrderDoc> LoadRequisition(db::Connection& cnYear, db::Connection& cnMaster,
                                        const OrderContext& ctx, qint32 spOrdId) {
    return orders::LoadOrder(cnYear, cnMaster, ReqContext(ctx), spOrdId);
}

orders::OrderUse ReadReqUse(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                            qint32 spOrdId) {
    return orders::ReadUse(cnYear, cnMaster, ReqContext(ctx), spOrdId);
}

SaveResult SaveRequisition(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                           const SaveRequest& req, const QDate& today) {
    // Works on a copy, so the caller's request stays as it was filled. The fields below are
    // overwritten whatever the window put there, and on an edit too: a requisition saved again on
    // a later day gets that day as its effective date.
    SaveRequest stamped = req;
    orders::OrderHeader& h = stamped.doc.header;
    h.effDate = today;
    h.ordType.clear();
    h.openQty = false;
    stamped.perLineTax = false;
    return orders::SaveOrder(cnYear, cnMaster, ReqContext(ctx), stamped);
}

StoreResult DeleteRequisition(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                              qint32 spOrdId, const std::optional<docservices::DocNumber>& shown) {
    return orders::DeleteOrder(cnYear, cnMaster, ReqContext(ctx), spOrdId, shown);
}

} // namespace requisitions::br
